// The kernel services: the numbered requests that elements send up to the
// root (IxElement::Control) and that code holding only the kernel sends
// through IxKernel::Service. Unknown codes answer 0 and do nothing.
#include "Lib_cpp/frame/KernelFrame.h"

#include "Lib_cpp/core/Diag.h"
#include "platform/gfx/Gdi.h"
#include "platform/os/Thread.h"
#include "platform/ui/Window.h"

#include <new>

namespace {

// The LPARAM is reinterpreted as a pointer; null stays null, and callers test for it before use.
template <class T> T* RecordOf(LPARAM record)
{
    return reinterpret_cast<T*>(record);
}

} // namespace

IxDC* IxKernelFrame::OpenWindowDC(LPARAM size)
{
    // The DC is heap-allocated and returned to the caller as the LRESULT; IXSVC_ENDDC or
    // IXSVC_ENDDCKEEP later releases and deletes it.
    auto* dc = new (std::nothrow) IxDC(&m_fonts, 0);
    if (!dc)
        return nullptr;
    HWND hwnd = GetWindowHandle();
    if (!dc->Attach(hwnd)) {
        delete dc;
        return nullptr;
    }
    // The size packs the width in the low 16 bits and the height in the high 16 bits, each read as
    // signed through SHORT. 0x00C80140 gives width 320 and height 200; an offscreen buffer is
    // started only when both are positive.
    int width = static_cast<SHORT>(size & 0xFFFF);
    int height = static_cast<SHORT>((size >> 16) & 0xFFFF);
    if (width > 0 && height > 0)
        dc->BeginOffscreen(dc->GetDC(), RECT{0, 0, width, height}, TRUE);
    SetBkMode(dc->GetDC(), TRANSPARENT);
    SetTextAlign(dc->GetDC(), TA_BASELINE);
    return dc;
}

LRESULT IxKernelFrame::PushFromRecord(LPARAM record, int priority)
{
    // Queued events are drained before the stack changes. The answer is 1 even for a null record.
    DrainEventQueue();
    auto* layer = RecordOf<IxLayerRecord>(record);
    if (layer)
        PushLayer(layer->pView, layer->pOwner, priority);
    return 1;
}

void IxKernelFrame::RemoveModalLayer()
{
    RemoveLayerAt(m_layers.LastWithPriority(IXLAYER_MODAL));
}

BOOL IxKernelFrame::ShowPopup(IxElement* view, IxElement* owner)
{
    // Only one popup at a time: the request is refused while IXFS_POPUP is set or a popup layer is
    // on the stack.
    if (!view || (m_dwState & IXFS_POPUP) || m_layers.LastWithPriority(IXLAYER_POPUP) >= 0)
        return FALSE;
    m_dwState |= IXFS_POPUP;
    RECT rc;
    view->GetRect(&rc);
    int width = rc.right - rc.left;
    int height = rc.bottom - rc.top;
    // The view is centred in the frame: a frame 800 wide and a view 200 wide give x = 300.
    int x = (Width() - width) / 2;
    int y = (Height() - height) / 2;
    view->SetRect(x, y, 0, x + width, y + height, 0, FALSE);
    // The flag is cleared when the push fails, so that it does not block later popups.
    if (!PushLayer(view, owner, IXLAYER_POPUP)) {
        m_dwState &= ~IXFS_POPUP;
        return FALSE;
    }
    return TRUE;
}

void IxKernelFrame::RestackTopLayers()
{
    // The stack is sorted by magnitude: walking it bottom up raises the
    // lowest priority first, so the highest ends in front.
    for (int i = 0; i < m_layers.Count(); ++i) {
        DWORD m = IxLayerMagnitude(m_layers[i].nPriority);
        IxElement* view = m_layers[i].pView;
        // Only visible views whose priority magnitude lies between IXLAYER_KEEP and IXLAYER_TOP,
        // and that have a child window, are raised.
        if (m < static_cast<DWORD>(IXLAYER_KEEP) || m > static_cast<DWORD>(IXLAYER_TOP) || view->HasFlag(IXF_HIDDEN))
            continue;
        if (HWND child = view->GetChildWindow())
            SetWindowPos(child, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

LRESULT IxKernelFrame::Control(int code, LPARAM record, LPARAM value)
{
    IxKernel* k = m_pKernel;
    switch (code) {
    case IXSVC_NOP:
        return 1;
    case IXSVC_BROADCAST:
        if (auto* action = RecordOf<IxActionRecord>(record))
            Deliver(action->dwAction, action->lValue);
        return 1;
    case IXSVC_KEYEDEVENT:
        // The event goes to the element whose id the drag owner record holds; nothing is sent when
        // there is no kernel, no record or no such element.
        if (IxKeyedRecord* keyed = k ? k->GetRecord(kIxDragOwnerRecord, FALSE) : nullptr) {
            if (IxElement* element = FindElement(IXFIND_ID, keyed->nElementId, nullptr, nullptr, nullptr))
                element->OnEvent(IXEV_KEYEDEVENT, value);
        }
        return 1;
    case IXSVC_CURSORPOS:
        if (auto* point = RecordOf<POINT>(record))
            *point = GetPointerPos();
        return 1;
    case IXSVC_DRAGONSOURCE:
        return m_gesture.IsDragOnSource();
    case IXSVC_ISDRAGSOURCE:
        return m_gesture.IsDragSource(RecordOf<IxElement>(record));
    case IXSVC_NOTICE1:
    case IXSVC_NOTICE2:
    case IXSVC_NOTICE3:
        // Framework notices 1, 2 and 3 to the frame window.
        PostAction(IXA_WINDOWNOTICE, code - IXSVC_NOTICE1 + IXNOTICE_SERVICE1, code == IXSVC_NOTICE1 ? value : 0);
        return 1;
    case IXSVC_FOCUS:
        SetFocus(RecordOf<IxElement>(record));
        return 1;
    case IXSVC_BEGINGESTURE:
    case IXSVC_SCROLLLIMITS:
    case IXSVC_ENDGESTURE:
    case IXSVC_SCROLLRUNNING:
        // The four scroll codes go to the gesture engine unchanged, and its answer is returned.
        return m_gesture.ScrollService(code, RecordOf<void>(record), value);
    case IXSVC_MOVED:
        return m_gesture.HasMoved();
    case IXSVC_DRAIN:
        DrainEventQueue();
        return 1;
    default:
        // Codes not handled here are tried as layer services, then as paint services; the first
        // that gives a value wins, and otherwise the answer is 0.
        if (std::optional<LRESULT> result = LayerService(code, record, value))
            return *result;
        if (std::optional<LRESULT> result = PaintService(code, record, value))
            return *result;
        return 0;
    }
}

// The services of the layer stack: pushes, pops, modal loops, popups and
// the views attached to the frame; nothing when the code is not one of them.
std::optional<LRESULT> IxKernelFrame::LayerService(int code, LPARAM record, LPARAM value)
{
    switch (code) {
    case IXSVC_CHILDWINDOWSHOWN:
    case IXSVC_RESTACK:
        RestackTopLayers();
        return 1;
    case IXSVC_DRAGLAYER:
        DrainEventQueue();
        RemoveLayerAt(m_layers.LastWithPriority(IXLAYER_DRAG));
        if (auto* layer = RecordOf<IxLayerRecord>(record))
            PushLayer(layer->pView, layer->pOwner, IXLAYER_DRAG);
        return 1;
    case IXSVC_DRAGVIEW:
        return reinterpret_cast<LRESULT>(DragView());
    case IXSVC_MODAL: {
        auto* layer = RecordOf<IxLayerRecord>(record);
        // A value of 0 selects modal priority. A null record or a failed push answers -1 without
        // running a loop; otherwise the answer is the modal loop's result.
        if (!layer || !PushLayer(layer->pView, layer->pOwner, value ? static_cast<int>(value) : IXLAYER_MODAL))
            return -1;
        return RunModalLoop();
    }
    case IXSVC_ENDMODAL:
        EndModalLoop(static_cast<int>(value));
        return 1;
    case IXSVC_PUSH:
        return PushFromRecord(record, static_cast<int>(value));
    case IXSVC_PUSHSCREEN:
        return PushFromRecord(record, IXLAYER_SCREEN);
    case IXSVC_PUSHOVERLAY:
        return PushFromRecord(record, IXLAYER_OVERLAY);
    case IXSVC_PUSHTOP:
        return PushFromRecord(record, IxTopLayerPriority(static_cast<int>(value)));
    case IXSVC_POP:
        DrainEventQueue();
        PopLayer(static_cast<int>(value));
        return 1;
    case IXSVC_REMOVEOWNED:
        RemoveLayersOwnedBy(RecordOf<IxElement>(record));
        return 1;
    case IXSVC_ISSHOWN:
        return reinterpret_cast<LRESULT>(IsLayerShown(static_cast<int>(value)));
    case IXSVC_ATTACH:
        AttachView(RecordOf<IxElement>(record));
        return 1;
    case IXSVC_DETACH:
        // Only the first attached view whose id matches is detached and deleted; the break stops
        // the loop from walking on over the list after the detach.
        for (int i = 0; i < m_attached.Count(); ++i) {
            IxElement* view = m_attached[i];
            if (view->GetId() == static_cast<int>(value)) {
                DetachView(view);
                delete view;
                break;
            }
        }
        return 1;
    case IXSVC_POPUP:
        if (auto* layer = RecordOf<IxLayerRecord>(record))
            return ShowPopup(layer->pView, layer->pOwner);
        // A null record answers 0.
        return 0;
    case IXSVC_CLOSEPOPUP:
        RemoveLayerAt(m_layers.LastWithPriority(IXLAYER_POPUP));
        return 1;
    default:
        return std::nullopt;
    }
}

// The services of drawing: DCs, repaints and the font table; nothing when
// the code is not one of them.
std::optional<LRESULT> IxKernelFrame::PaintService(int code, LPARAM record, LPARAM value)
{
    HWND hwnd = GetWindowHandle();
    switch (code) {
    case IXSVC_OPENDC:
    case IXSVC_OPENDC2:
        return reinterpret_cast<LRESULT>(OpenWindowDC(value));
    case IXSVC_ENDDCKEEP: {
        auto* dc = RecordOf<IxDC>(record);
        HBITMAP bitmap = nullptr;
        if (dc) {
            // The offscreen bitmap is kept and returned to the caller; a null DC returns a null
            // bitmap.
            dc->EndOffscreenKeep(&bitmap);
            dc->Release();
            delete dc;
        }
        return reinterpret_cast<LRESULT>(bitmap);
    }
    case IXSVC_ENDDC:
        if (auto* dc = RecordOf<IxDC>(record)) {
            if (dc->IsOffscreen())
                dc->EndOffscreen();
            dc->Release();
            delete dc;
        }
        return 1;
    case IXSVC_FLAGFRAME:
        m_dwFlags |= IXF_INVALIDATEALL;
        return 1;
    case IXSVC_REPAINTNOTICE:
        // The flag is read by IXSVC_REPAINTNOW, which then calls OnRecall when a repaint is due.
        m_bRepaintNotice = TRUE;
        PostAction(IXA_WINDOWNOTICE, IXNOTICE_EXTERNAL, 0);
        return 1;
    case IXSVC_NODEFAULTDRAW:
        if (value)
            m_dwState |= IXFS_NODEFAULTDRAW;
        else
            m_dwState &= ~IXFS_NODEFAULTDRAW;
        return 1;
    case IXSVC_GETFONT: {
        auto* out = RecordOf<IxFontEntry>(record);
        const IxFontEntry* entry = m_fonts.At(static_cast<int>(value));
        if (out && entry) {
            out->dwStyle = entry->dwStyle;
            out->nSize = entry->nSize;
            out->pFace = entry->pFace;
            out->crText = entry->crText;
        }
        return 1;
    }
    case IXSVC_SETFONT: {
        auto* entry = RecordOf<IxFontEntry>(record);
        int index = static_cast<int>(value);
        if (entry && m_fonts.At(index)) {
            BOOL changed = m_fonts.SetEntry(index, *entry);
            // The event is IXA_FONTCHANGED when SetEntry reports a change, else
            // IXA_FONTCOLORCHANGED. Unknown indexes are ignored.
            PushGlobalAction(changed ? IXA_FONTCHANGED : IXA_FONTCOLORCHANGED, AEV_DEFAULT, index);
        }
        // The index is returned whether or not the entry was set.
        return value;
    }
    case IXSVC_PAINTLOCK:
        SetPaintLock(value != 0);
        return 1;
    case IXSVC_REPAINTNOW:
        // A nonzero value drains the event queue before painting.
        if (value)
            DrainEventQueue();
        if (m_bRepaintNotice && IsRepaintDue())
            OnRecall(static_cast<WPARAM>(m_nId), IXRECALL_REPAINTNOTICE);
        // Without a window handle, pending invalidation is neither flushed nor painted.
        if (hwnd) {
            FlushPendingInvalidation();
            UpdateWindow(hwnd);
        }
        return 1;
    default:
        return std::nullopt;
    }
}
