/*
 * Binds a list screen to a browse model. CModelListCtrl counts the entries of one node: the node
 * set through MLC_SETNODE, else the model's current node. It maps list indices to entries around
 * an optional leading up entry and binds each CModelListRow through a packed value word that
 * carries the icon and the playing mark. CModelListSheet finds the list by id and turns list
 * clicks and its buttons into Select, GoUp and SelectEntry. Those move the model's current node
 * and call UpdateList. Both list and sheet listen to the model's id only between attach and
 * detach, and each Refresh ends by telling the sheet which buttons to enable.
 */
#include "Source/ui/ModelListSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/DataNode.h"
#include "Source/models/AuxModel.h"

#include <new>

namespace {

// The row's value word: never 0 (a row with a value is enabled), and
// different whenever the icon or the playing mark changes, so that the row
// is drawn again then.
LPARAM RowValue(int icon, BOOL playing)
{
    // Bit 0 is set, bits 1 to 7 hold icon + 1 and bit 8 holds the playing mark. A playing folder
    // (icon 1) gives 1 | 2 << 1 | 1 << 8 = 261; icon -1 leaves bits 1 to 7 at 0.
    return 1 | static_cast<LPARAM>(icon + 1) << 1 | static_cast<LPARAM>(playing ? 1 : 0) << 8;
}

int IconOf(LPARAM value)
{
    // Undoes RowValue's icon field: 261 >> 1 is 130, masked to 2, minus 1 gives icon 1; a field of
    // 0 gives -1, meaning no icon.
    return static_cast<int>((value >> 1) & 0x7F) - 1;
}

BOOL PlayingOf(LPARAM value)
{
    return (value >> 8) & 1;
}

} // namespace

// ---------------------------------------------------------------------------
// The row

void CModelListRow::Build(const RECT& icon, const RECT& label, int font, int playingFont)
{
    m_nFont = font;
    m_nPlayingFont = playingFont;
    // A failed allocation skips that child; ShowTextValue looks each child up and does nothing for
    // one that is absent.
    if (auto* image = new (std::nothrow) IxStaticImage) {
        image->SetId(IXID_ROWICON);
        image->SetRectNow(icon);
        AddChild(image);
    }
    if (auto* text = new (std::nothrow) IxStaticText) {
        text->SetId(IXID_ROWTEXT);
        text->SetRectNow(label);
        text->SetFlags(IXF_VCENTER, 0);
        text->SetProperty(IXP_FONT, font);
        AddChild(text);
    }
}

void CModelListRow::ShowEntry(const IxString& text, int icon, BOOL playing)
{
    SetElementText(this, text, RowValue(icon, playing), FALSE);
}

BOOL CModelListRow::PlaysIn(LPARAM value)
{
    return PlayingOf(value);
}

void CModelListRow::ShowNone()
{
    SetElementText(this, IxString(), 0, FALSE);
}

void CModelListRow::ShowTextValue(const IxString& text, LPARAM value)
{
    const int icon = IconOf(value);
    if (IxElement* label = FindChildDeep(IXID_ROWTEXT)) {
        // The playing bit picks the font before the text is set, so the playing entry is written
        // in m_nPlayingFont.
        label->SetProperty(IXP_FONT, PlayingOf(value) ? m_nPlayingFont : m_nFont);
        label->SetProperty(IXP_TEXTLATER, reinterpret_cast<LPARAM>(&text));
    }
    if (icon >= 0) {
        // At once: a row bound after the list's layout gets no other one.
        PutIcon(IXID_ROWICON, icon, TRUE);
        return;
    }
    // A row without an icon hides the image left from an earlier binding.
    if (IxElement* icon = FindChildDeep(IXID_ROWICON))
        icon->Show(FALSE, FALSE);
}

// ---------------------------------------------------------------------------
// The list

CModelListCtrl::CModelListCtrl(AuxModel* model, int rows, DWORD style)
    : IxDataListView(rows, 1, 0, 0, style, 0, 0, 0, 0, 1000, 20, 20), m_pModel(IxRef<AuxModel>::Share(model)),
      m_nRowsShown(rows)
{
    // With a null model the list has no entries and passes every action to the base.
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CModelListCtrl::~CModelListCtrl() {}

LRESULT CModelListCtrl::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        // The base handles attach first; listening starts only then, and the first Refresh counts
        // the node's entries.
        const LRESULT result = IxDataListView::OnEvent(code, param);
        m_listen.Listen(this, TRUE);
        Refresh();
        return result;
    }
    if (code == IXEV_DETACHED)
        m_listen.Listen(this, FALSE);
    return IxDataListView::OnEvent(code, param);
}

int CModelListCtrl::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (!m_pModel || code != IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        return IxDataListView::ActionIsInvoked(code, kind, param);
    switch (kind) {
    case AUXN_NODECOMPLETE:
    case AUXN_NODEPARTIAL:
    case AUXN_NODECHANGED:
        Refresh();
        break;
    case AUXN_PLAYOUTCOME: {
        // A new entry plays: the list marks it and brings it into view.
        Refresh();
        // Refresh runs first so the count already holds the playing entry before its index is made
        // current.
        const int playing = PlayingEntry();
        if (playing >= 0)
            SetCurrentIndex(IndexOfEntry(playing), TRUE, TRUE);
        break;
    }
    case AUXN_TRACKNUMBER:
    case AUXN_TITLE:
        Refresh();
        break;
    default:
        break;
    }
    // The model's notices go on to the sheet and the other parts.
    return 0;
}

int CModelListCtrl::SetProperty(int id, LPARAM value)
{
    if (id != MLC_SETNODE)
        return IxDataListView::SetProperty(id, value);
    // A null value clears m_bOwnNode, so the list follows the model's current node again; any
    // value resets the scroll to the top.
    m_pNode = reinterpret_cast<CDataNode*>(value);
    m_bOwnNode = m_pNode != nullptr;
    ScrollTo(kIxListReset, 0, FALSE, FALSE);
    Refresh();
    return 1;
}

CDataNode* CModelListCtrl::GetNode() const
{
    if (m_bOwnNode)
        return m_pNode;
    return m_pModel ? m_pModel->GetCurrentNode() : nullptr;
}

BOOL CModelListCtrl::CanGoUp() const
{
    const CDataNode* node = GetNode();
    return node && m_pModel && node != m_pModel->GetRoot();
}

BOOL CModelListCtrl::ShowsUpEntry() const
{
    return m_bUpEntry && (!m_strLabel.IsEmpty() || CanGoUp());
}

int CModelListCtrl::GetItemCount() const
{
    CDataNode* node = GetNode();
    const devices::IxBrowseTree* tree = m_pModel ? m_pModel->Browse().GetTree() : nullptr;
    // No node or no tree gives 0 entries, leaving at most the up entry.
    const int entries = node && tree ? tree->EntryCount(node) : 0;
    return entries + (ShowsUpEntry() ? 1 : 0);
}

int CModelListCtrl::EntryOf(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return -2;
    // With the up entry shown and 5 entries (6 items): index 0 gives -1, index 3 gives entry 2 and
    // index 6 gives -2.
    return index - (ShowsUpEntry() ? 1 : 0);
}

int CModelListCtrl::PlayingEntry() const
{
    if (!m_pModel || !m_pModel->IsActiveState())
        return -1;
    CDataNode* node = GetNode();
    // -1 when the model is inactive or plays in another node, so no row of this node is marked.
    return node && m_pModel->GetTargetNode() == node ? m_pModel->Browse().GetTargetIndex() : -1;
}

void CModelListCtrl::Refresh()
{
    SetCount(GetItemCount(), FALSE);
    Rebind();
    Redraw();
    // The page display follows the count as it follows a scroll.
    SendScrollNotice();
    // Only a CModelListSheet parent hears the states: page when entries outnumber the rows shown,
    // play when anything besides the up entry exists.
    if (auto* sheet = dynamic_cast<CModelListSheet*>(GetParent())) {
        const int entries = GetItemCount();
        sheet->EnableButtons(CanGoUp(), entries > m_nRowsShown, entries > (ShowsUpEntry() ? 1 : 0));
    }
}

void CModelListCtrl::BindItem(IxElement* element, int index)
{
    auto* row = dynamic_cast<CModelListRow*>(element);
    if (!row)
        return;
    const int entry = EntryOf(index);
    if (entry == -2) {
        row->ShowNone();
        return;
    }
    CDataNode* node = GetNode();
    if (entry == -1) {
        // The up entry: the list's label, else the name of the level above.
        IxString text = m_strLabel;
        if (text.IsEmpty() && node && node->GetParent())
            text = node->GetParent()->GetName();
        if (text.IsEmpty())
            text = IxString(u"..");
        row->ShowEntry(text, MLI_FOLDER, FALSE);
        return;
    }
    IxString name;
    const devices::IxBrowseTree* tree = m_pModel ? m_pModel->Browse().GetTree() : nullptr;
    // A failed name lookup empties the row rather than leaving earlier text.
    if (!tree || !tree->EntryName(node, entry, name)) {
        row->ShowNone();
        return;
    }
    // A child node is a further list; the items are what plays.
    const int icon = node && entry < node->GetChildCount() ? MLI_FOLDER : MLI_ITEM;
    row->ShowEntry(name, icon, entry == PlayingEntry());
}

// ---------------------------------------------------------------------------
// The sheet

CModelListSheet::CModelListSheet(AuxModel* model)
    : m_pModel(IxRef<AuxModel>::Share(model)), m_listen{{MLS_PLAYCURRENT, 0},
                                                        {MLS_SETFOLDERTEXT, 0},
                                                        {MLS_SETSECONDTEXT, 0},
                                                        {MLS_LIST, 0},
                                                        {MLS_RELOADBUTTON, AEV_DEFAULT},
                                                        {MLS_UPBUTTON, AEV_DEFAULT},
                                                        {MLS_PLAYBUTTON, AEV_DEFAULT}}
{
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CModelListSheet::~CModelListSheet() {}

CModelListCtrl* CModelListSheet::GetList() const
{
    // FindElement needs a non-const sheet; the cast gives null when MLS_LIST is missing or of
    // another class, and every caller checks for that.
    auto* self = const_cast<CModelListSheet*>(this);
    return dynamic_cast<CModelListCtrl*>(self->FindElement(IXFIND_ID, MLS_LIST, nullptr, self, self));
}

LRESULT CModelListSheet::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        const LRESULT result = IxView::OnEvent(code, param);
        m_listen.Listen(this, TRUE);
        Recompute();
        return result;
    }
    if (code == IXEV_DETACHED)
        m_listen.Listen(this, FALSE);
    return IxView::OnEvent(code, param);
}

void CModelListSheet::MarkKeyRepaint(int code, int kind)
{
    // Only actions in the key range with one of these three kinds repaint.
    if (code >= KEY_ACTION_FIRST && code <= KEY_ACTION_LAST
        && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        IxKernel::MarkUpdateAll(this);
}

void CModelListSheet::MoveCurrent(int step)
{
    if (CModelListCtrl* list = GetList())
        list->SetProperty(IXP_LISTCURRENT, step);
}

int CModelListSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        // A finished load with param 0 reloads from the top, and one for the current node keeps
        // the scroll. Loads of other nodes are ignored, and every model notice returns 0 so the
        // model's other listeners still hear it.
        if (kind == AUXN_NODECOMPLETE && param == 0)
            Reload(TRUE);
        else if (kind == AUXN_NODECOMPLETE && param == reinterpret_cast<LPARAM>(m_pModel->GetCurrentNode()))
            Reload(FALSE);
        else if (kind == AUXN_CONNECTION)
            UpdateList();
        return 0;
    }
    switch (code) {
    case MLS_PLAYCURRENT:
        Select(IXLI_CURRENTITEM);
        return 1;
    case MLS_SETFOLDERTEXT:
    case MLS_SETSECONDTEXT:
        // A null string pointer is ignored, but the command still counts as handled.
        if (const auto* text = reinterpret_cast<const IxString*>(param)) {
            if (code == MLS_SETFOLDERTEXT)
                SetFolderText(*text);
            else
                SetSecondText(*text);
        }
        return 1;
    case MLS_LIST:
        // Only a click carrying a row index is taken; other list actions return 0 without reaching
        // the base.
        if (kind == AEV_CLICK && param >= 0) {
            Select(static_cast<int>(param));
            return 1;
        }
        return 0;
    case MLS_RELOADBUTTON:
        UpdateList();
        return 1;
    case MLS_UPBUTTON:
        GoUp();
        return 1;
    case MLS_PLAYBUTTON:
        Select(IXLI_CURRENTITEM);
        return 1;
    default:
        return IxView::ActionIsInvoked(code, kind, param);
    }
}

void CModelListSheet::Select(int index)
{
    CModelListCtrl* list = GetList();
    if (!list)
        return;
    if (index == IXLI_CURRENTITEM)
        index = list->GetCurrentIndex() >= 0 ? list->GetCurrentIndex() : list->GetTopIndex();
    else if (index < 0)
        index = list->GetItemCount() - 1;
    const int entry = list->EntryOf(index);
    if (entry == -1) {
        GoUp();
        return;
    }
    // -2 (no entry) does nothing.
    if (entry < 0)
        return;
    SelectEntry(FALSE, entry);
}

void CModelListSheet::EnableButtons(BOOL up, BOOL, BOOL play)
{
    SetChildEnabled(this, MLS_UPBUTTON, up, TRUE);
    SetChildEnabled(this, MLS_PLAYBUTTON, play, TRUE);
}

void CModelListSheet::Recompute()
{
    // The mask is cleared before each check, so a child added since the last check is written
    // again.
    m_dwMissing = 0;
    if (!FindElement(IXFIND_ID, MLS_FOLDERTEXT, nullptr, this, this))
        m_dwMissing |= MLS_NOFOLDERTEXT;
    if (!FindElement(IXFIND_ID, MLS_SECONDTEXT, nullptr, this, this))
        m_dwMissing |= MLS_NOSECONDTEXT;
    UpdateList();
}

void CModelListSheet::UpdateList()
{
    CModelListCtrl* list = GetList();
    if (list)
        list->Refresh();
    CDataNode* node = list ? list->GetNode() : nullptr;
    // Without a list or a node, the folder text is cleared.
    SetFolderText(node ? node->GetName() : IxString());
}

void CModelListSheet::SelectEntry(BOOL toParent, int index)
{
    if (!m_pModel)
        return;
    // Works on the model's current node, not on the list's GetNode.
    CDataNode* node = m_pModel->GetCurrentNode();
    if (toParent) {
        if (node && node->GetParent())
            m_pModel->SetCurrentNode(node->GetParent());
        // At the root only the list is refreshed.
        UpdateList();
        return;
    }
    // Only child-node indices move the model; an item entry (index at or past the child count)
    // does nothing here.
    if (node && index >= 0 && index < node->GetChildCount()) {
        // A further list: the model stands on it and loads it.
        CDataNode* child = node->ChildAt(index);
        m_pModel->SetCurrentNode(child);
        m_pModel->Browse().LoadNode(child);
        if (CModelListCtrl* list = GetList()) {
            // The new list starts at its top: the row the old one stood on
            // (a page down) is no entry of it, and would be kept in view.
            list->SetCurrentIndex(-1, FALSE, FALSE);
            list->ScrollTo(IxListView::kIxListReset, 0, FALSE, FALSE);
        }
        UpdateList();
    }
}

void CModelListSheet::Reload(BOOL all)
{
    CModelListCtrl* list = GetList();
    if (list && all)
        list->ScrollTo(IxListView::kIxListReset, 0, FALSE, FALSE);
    UpdateList();
}

void CModelListSheet::SetFolderText(const IxString& text)
{
    // Skips a folder text child that Recompute recorded as missing.
    if (!(m_dwMissing & MLS_NOFOLDERTEXT))
        SetChildText(this, MLS_FOLDERTEXT, text, TRUE);
}

void CModelListSheet::SetSecondText(const IxString& text)
{
    if (!(m_dwMissing & MLS_NOSECONDTEXT))
        SetChildText(this, MLS_SECONDTEXT, text, TRUE);
}
