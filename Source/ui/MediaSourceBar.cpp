/*
 * Builds and runs the storage chooser: OnCreate makes one image button per row of
 * kMediaSourceBarButtons over a flat fill, and Refresh greys out, lights and marks the buttons
 * from the device states and the target storage. Listening covers the close, media SD and USB
 * clicks and device events, from attach to detach. A device event redraws through Refresh; a click
 * on a choice goes through Choose, which moves the mark, queues ACMD_STORAGECHOSEN and removes the
 * bar's layer. The close button removes the layer with nothing queued.
 */
#include "Source/ui/MediaSourceBar.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/Model.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/TargetStorage.h"

namespace {

// A storage button's states to frames: inactive, lit, current.
constexpr int kStorageFrames[6] = {0, 1, 0, 1, 2, 2};

constexpr DWORD kCloseFlags = IXF_INVALIDATEALL;
constexpr DWORD kNaviFlags = IXF_INVALIDATEALL | IXF_NOTARGET;
constexpr DWORD kChoiceFlags = IXF_INVALIDATEALL | IXF_CLICKONPRESS;

// One row per button: its id, the device alias it shows (0 for the close button, which Refresh
// skips), its picture strip, the frame count and its place.
const struct Button {
    int id;
    int device; // 0: no storage
    const WCHAR* picture;
    int frames;
    int x, y, width, height;
    DWORD flags;
} kMediaSourceBarButtons[] = {
    {SBAR_CLOSE, 0, u"\\NAND\\Wren\\Images\\DVD\\DVD_cursor_back_all.BMP", 2, 669, 11, 125, 54, kCloseFlags},
    {SBAR_NAVISD, DEVNO_SD0, u"\\NAND\\Wren\\Images\\Multi media\\navisd_inactive_all.bmp", 3, 96, 139, 203, 272,
     kNaviFlags},
    {SBAR_MEDIASD, DEVNO_SD1, u"\\NAND\\Wren\\Images\\Multi media\\mediasd_inactive_all.bmp", 3, 299, 139, 203, 272,
     kChoiceFlags},
    {SBAR_USB, DEVNO_USB, u"\\NAND\\Wren\\Images\\Multi media\\usbs_btn_all.bmp", 3, 501, 139, 304, 272, kChoiceFlags},
};

} // namespace

// The navigation SD button is not in the listen list, so its clicks do not reach ActionIsInvoked
// here.
CMediaSourceBar::CMediaSourceBar(IxModel* model, const IxTargetStorage* storages)
    : m_pModel(IxRef<IxModel>::Share(model)), m_pStorages(storages), m_listen{{SBAR_CLOSE, AEV_CLICK},
                                                                              {SBAR_MEDIASD, AEV_CLICK},
                                                                              {SBAR_USB, AEV_CLICK},
                                                                              {IXA_DEVICEEVENT, 0}}
{
}

CMediaSourceBar::~CMediaSourceBar() = default;

int CMediaSourceBar::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    SetBackground(new IxColorImage(kFill, Width(), Height()));
    // Three-frame buttons map their states to frames through kStorageFrames; the two-frame close
    // button gets no map.
    for (const Button& b : kMediaSourceBarButtons) {
        auto* button = new IxStateImage;
        IxElementParams p{};
        p.Clear();
        p.Set(b.x, b.y, b.width, b.height, b.id, b.flags);
        p.nContentKind = IXCONTENT_IMAGE;
        p.lContentValue = reinterpret_cast<LPARAM>(
            IxImageRef::CreateFrames(b.frames == 3 ? kStorageFrames : nullptr, b.picture, b.frames, IXLM_NOW));
        button->Create(&p);
        AddChild(button);
    }
    // Set the states once at creation; attach calls Refresh again.
    Refresh();
    return r;
}

LRESULT CMediaSourceBar::OnEvent(int code, LPARAM param)
{
    // The IsListening check keeps a second attach from listening twice. The Refresh catches device
    // changes made while the bar was detached.
    if (code == IXEV_ATTACHED && !m_listen.IsListening()) {
        m_listen.Listen(this, TRUE);
        Refresh();
    } else if (code == IXEV_DETACHED) {
        m_listen.Listen(this, FALSE);
    }
    return IxView::OnEvent(code, param);
}

void CMediaSourceBar::Refresh()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    // Buttons without a device, or a missing model center, keep their state. A storage that is
    // present but not mounted also keeps its last state.
    for (const Button& b : kMediaSourceBarButtons) {
        if (!b.device || !center)
            continue;
        const int state = center->Devices().GetAliasState(b.device);
        if (state < IXDEV_PRESENT) {
            SetChildEnabled(this, b.id, FALSE, TRUE);
        } else if (state == IXDEV_MOUNTED) {
            SetChildEnabled(this, b.id, TRUE, TRUE);
            SetChildSelected(this, b.id, TRUE, TRUE);
        }
    }
    // Without storages the target is 0, so neither choice is marked current.
    const int target = m_pStorages ? m_pStorages->GetTargetStorageId() : 0;
    SetChildCurrent(this, SBAR_MEDIASD, target == DEVNO_SD1, TRUE);
    SetChildCurrent(this, SBAR_USB, target == DEVNO_USB, TRUE);
}

void CMediaSourceBar::Choose(int chosen, int other, int device)
{
    // The other choice loses both lit and current, so one choice at most is marked. The repaint
    // shows the new mark before the layer is removed.
    SetChildSelected(this, other, FALSE, TRUE);
    SetChildCurrent(this, other, FALSE, TRUE);
    SetChildCurrent(this, chosen, TRUE, TRUE);
    RepaintNow(FALSE);
    PushGlobalAction(ACMD_STORAGECHOSEN, AEV_DEFAULT, device);
    PopLayerLater(m_nId);
}

int CMediaSourceBar::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // A device event returns 0 after the refresh instead of 1.
    if (code == IXA_DEVICEEVENT) {
        Refresh();
        return 0;
    }
    // Only clicks are taken here; other kinds go to the base view.
    if (kind != AEV_CLICK)
        return IxView::ActionIsInvoked(code, kind, param);
    switch (code) {
    case SBAR_USB:
        Choose(SBAR_USB, SBAR_MEDIASD, DEVNO_USB);
        return 1;
    case SBAR_MEDIASD:
        Choose(SBAR_MEDIASD, SBAR_USB, DEVNO_SD1);
        return 1;
    case SBAR_CLOSE:
        PopLayerLater(m_nId);
        return 1;
    default:
        return IxView::ActionIsInvoked(code, kind, param);
    }
}
