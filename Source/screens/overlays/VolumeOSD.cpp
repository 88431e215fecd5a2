#include "Source/screens/overlays/VolumeOSD.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/PressWrapper.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellQuery.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PopupParts.h"

#include <new>
#include <string>

namespace {

constexpr COLORREF kVolumeOsdColorKey = 0xF800F8;
constexpr int kStepFont = 68; // 28 px white

struct VolumeButton {
    int id;
    int x;
    const WCHAR* released;
    const WCHAR* pressed;
};

const VolumeButton kVolumeOsdButtons[] = {
    {BTN_VOLDOWN, 24, u"\\NAND\\Wren\\Images\\Basic\\volume_-_off.bmp",
     u"\\NAND\\Wren\\Images\\Basic\\volume_-_on.bmp"},
    {BTN_VOLUP, 376, u"\\NAND\\Wren\\Images\\Basic\\volume_+_off.bmp", u"\\NAND\\Wren\\Images\\Basic\\volume_+_on.bmp"},
};

// The decimal text of a number, at least `digits` digits.
std::u16string VolumeOsdDecimal(int value, int digits)
{
    const std::string narrow = std::to_string(value);
    std::u16string text(narrow.size() < static_cast<std::size_t>(digits) ? digits - narrow.size() : 0, u'0');
    text.append(narrow.begin(), narrow.end());
    return text;
}

IxElementParams VolumeOsdPlace(int x, int y, int width, int height, int id, DWORD flags)
{
    IxElementParams params{};
    params.Clear();
    params.Set(x, y, width, height, id, flags);
    return params;
}

// A button that repeats its id as an action while held: 800 ms, then every
// 100 ms.
void AddRepeatButton(IxView* view, const VolumeButton& b)
{
    auto* button = new (std::nothrow) IxStateButton(0, 0);
    if (!button)
        return;
    IxElementParams params
        = VolumeOsdPlace(b.x, 36, 65, 63, b.id, IXF_HITCLIENT | IXF_DIRECTNOTIFY | IXF_INVALIDATEALL);
    button->Create(&params);
    IxStringArray frames;
    frames.AddText(b.released);
    frames.AddText(b.pressed);
    button->SetProperty(IXP_BUTTONBACKGROUND,
                        reinterpret_cast<LPARAM>(IxImageRef::CreateFromList(nullptr, frames, IXLM_NOW)));
    auto* wrapper = new (std::nothrow) IxPressWrapper(button, VOLOSD_HOLDMS, VOLOSD_REPEATMS);
    if (!wrapper) {
        delete button;
        return;
    }
    // The wrapper took the button's id: its gestures go out as that action.
    wrapper->SetFlags(0, IXF_DIRECTNOTIFY);
    view->AddChild(wrapper);
}

} // namespace

const WCHAR CVolumeOSD::kBackground[] = u"\\NAND\\Wren\\Images\\Basic\\volume_pop_bg.bmp";

CVolumeOSD::CVolumeOSD() : IxListeningAutoHideView(VOLOSD_TIMEOUT, FALSE) {}

int CVolumeOSD::OnCreate(const IxElementParams* params)
{
    const int r = IxListeningAutoHideView::OnCreate(params);
    IxElementParams bg = VolumeOsdPlace(0, 0, VOLOSD_WIDTH, VOLOSD_HEIGHT, 0, 0);
    bg.nContentKind = IXCONTENT_IMAGE;
    bg.lContentValue = reinterpret_cast<LPARAM>(new (std::nothrow) IxBitmapImage(kBackground, IXLM_NOW));
    if (auto* image = new (std::nothrow) IxImageElement) {
        image->Create(&bg);
        AddChild(image);
    }
    AddPopupRow(this, VOLOSD_STEPTEXT, RECT{196, 104, 196 + 72, 104 + 36}, IXF_HCENTER | IXF_VCENTER,
                PopupFont(kStepFont), u"");
    for (const VolumeButton& b : kVolumeOsdButtons)
        AddRepeatButton(this, b);
    if (auto* bar = new (std::nothrow) IxMultiImage) {
        IxElementParams bp = VolumeOsdPlace(108, 51, 249, 33, VOLOSD_BAR, IXF_STRETCH);
        bar->Create(&bp);
        // Of the bar's 26 pictures only those shown are loaded, when first
        // drawn; each fills the bar's place, which it does before it is
        // loaded too.
        for (int i = 0; i < VOLOSD_BARFRAMES; ++i) {
            const std::u16string path = u"\\NAND\\Wren\\Images\\Basic\\mainvol_box_" + VolumeOsdDecimal(i, 2) + u".bmp";
            bar->AddImage(new (std::nothrow) IxBitmapImage(path.c_str(), IXLM_DEMAND));
        }
        AddChild(bar);
    }
    ShowVolume(CurrentStep());
    return r;
}

void CVolumeOSD::ShowVolume(int step)
{
    SetChildText(this, VOLOSD_STEPTEXT, IxString(VolumeOsdDecimal(step, 1).c_str()), TRUE);
    SetChildProperty(this, VOLOSD_BAR, IXP_FRAME, step / 2);
}

void CVolumeOSD::OnRequest(LPARAM value, int)
{
    ShowVolume(static_cast<int>(value));
}

int CVolumeOSD::CurrentStep() const
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    return center ? center->GetVolumeStep(ZONE_MAIN) : 0;
}

int CVolumeOSD::NaviState() const
{
    return GetNaviState();
}

LRESULT CVolumeOSD::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        Reopened();
        if (IsLayerShown(FID_MODEPOPUP))
            if (IxKernel* kernel = IxGetKernel())
                kernel->RequestPopLater(FID_MODEPOPUP);
    } else if (code == IXEV_DETACHED) {
        Detached();
    }
    return IxListeningAutoHideView::OnEvent(code, param);
}

POINT CVolumeOSD::ScreenOrigin() const
{
    // The main window's own place is the whole screen from its top left
    // corner: the box's place in it is its place on the screen.
    return WindowOrigin();
}

void CVolumeOSD::Reopened()
{
    // A kept box hid itself when it closed; it opens shown.
    SetFlags(0, IXF_HIDDEN);
    // A box kept from its last open may have gone in the colour key.
    if (m_bKeyed) {
        for (IxListNode* node = Children().Head(); node; node = node->m_pNext)
            FromNode(node)->SetFlags(0, IXF_HIDDEN);
        SetBackground(nullptr);
        m_bKeyed = FALSE;
    }
    ShowVolume(CurrentStep());
}

void CVolumeOSD::Detached()
{
    PushGlobalAction(ACMD_VOLUMEPOPUPCLOSE, AEV_DEFAULT, 0);
    if (IsLayerShown(FID_TILTSCREEN) || IsLayerShown(FID_MODEPOPUP))
        return;
    switch (NaviState()) {
    case OVNAVI_MAP:
        // The map shows again at once where the box was.
        for (IxListNode* node = Children().Head(); node; node = node->m_pNext)
            FromNode(node)->SetFlags(IXF_HIDDEN, 0);
        SetBackground(new (std::nothrow) IxColorImage(kVolumeOsdColorKey, VOLOSD_WIDTH, VOLOSD_HEIGHT));
        m_bKeyed = TRUE;
        IxKernel::MarkUpdateAll(this);
        if (IxKernel* kernel = IxGetKernel())
            kernel->RequestUpdateNow();
        break;
    case OVNAVI_PIPMAP:
        PushGlobalAction(FID_EXT_VC_SHOWVIEW, AEV_DEFAULT, 0);
        break;
    default:
        break;
    }
}
