/*
 * Builds the indicator bar and the mute indicator from static picture children and turns the
 * status view's reports into which children are shown. OnCreate places every icon, hidden unless
 * its table id is 0, and the report handlers afterwards only toggle visibility or, for the
 * antenna, pick a frame first. The dual-zone icon is the one state the base view never reports, so
 * the bar reads it from the model center at creation and after each refresh.
 */
#include "Source/ui/StatusIndicators.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/image/Image.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"

namespace {

// The colour the keyed pictures leave unpainted.
constexpr COLORREF kStatusIndicatorsTransparent = 0xFF00FF;

struct StatusIndicatorsBox {
    int x, y, width, height;
};

struct Icon {
    int id; // 0: always shown
    const WCHAR* picture;
    StatusIndicatorsBox box;
};

// Created in table order by CIndicatorBar::OnCreate after the mute icon; every entry but the first
// starts hidden.
const Icon kBarIcons[] = {
    {0, u"\\NAND\\Wren\\Images\\Basic\\tindi_bg.bmp", {327, 17, 201, 41}},
    {IBAR_SD1, u"\\NAND\\Wren\\Images\\Basic\\tindi_sd1.bmp", {338, 26, 20, 24}},
    {IBAR_SD2, u"\\NAND\\Wren\\Images\\Basic\\tindi_sd2.bmp", {365, 26, 20, 24}},
    {IBAR_USB, u"\\NAND\\Wren\\Images\\Basic\\tindi_usb.bmp", {392, 26, 20, 24}},
    {IBAR_BLUETOOTH, u"\\NAND\\Wren\\Images\\Basic\\tindi_bluetooth.bmp", {417, 26, 20, 24}},
    {IBAR_NAVI, u"\\NAND\\Wren\\Images\\Basic\\tindi_navi.bmp", {440, 26, 22, 24}},
    {IBAR_DUALZONE, u"\\NAND\\Wren\\Images\\Basic\\tindi_dual.bmp", {495, 26, 26, 24}},
};

// Frame index 0 to 3, as AntennaFrame answers it, selects the picture at the same position.
const WCHAR* const kAntennaFrames[] = {
    u"\\NAND\\Wren\\Images\\Basic\\tindi_antena_on0.bmp",
    u"\\NAND\\Wren\\Images\\Basic\\tindi_antena_on1.bmp",
    u"\\NAND\\Wren\\Images\\Basic\\tindi_antena_on2.bmp",
    u"\\NAND\\Wren\\Images\\Basic\\tindi_antena_on3.bmp",
};
constexpr StatusIndicatorsBox kAntennaBox{464, 26, 26, 24};
constexpr StatusIndicatorsBox kBarMuteBox{260, 10, 58, 54};

// The sources that take the second zone for themselves.
constexpr int kDualZoneOwners[] = {MODELID_IPOD, MODELID_IPODVIDEO, MODELID_IPODAUDIO, MODELID_AUX,
                                   MODELID_DVD,  MODELID_MOVIE,     MODELID_DMB,       MODELID_DAB};

// The storage devices and their icons.
constexpr struct {
    // Only these three devices get an icon; reports for any other storage device are ignored by
    // the bar.
    int device;
    int icon;
} kStatusIndicatorsStorageIcons[] = {{DEVNO_SD0, IBAR_SD1}, {DEVNO_SD1, IBAR_SD2}, {DEVNO_USB, IBAR_USB}};

// The parameters are cleared before box, id and flags are set, so every other field starts from
// its cleared value.
IxElementParams Params(int id, const StatusIndicatorsBox& box, DWORD flags)
{
    IxElementParams params{};
    params.Clear();
    params.Set(box.x, box.y, box.width, box.height, id, flags);
    return params;
}

// A static picture; a hidden one unless its id is 0.
void AddIcon(IxView* view, int id, IxImage* image, const StatusIndicatorsBox& box)
{
    auto* icon = new IxStaticImage;
    // A zero id never gets a report that would show it, so it must start visible; any other id
    // starts hidden until its report.
    IxElementParams params = Params(id, box, id ? static_cast<DWORD>(IXF_HIDDEN) : 0u);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(image);
    icon->Create(&params);
    view->AddChild(icon);
}

IxImage* StatusIndicatorsKeyedPicture(LPCWSTR path)
{
    auto* image = new IxBitmapImage(path, IXLM_NOW);
    image->Control(IXIC_COLORKEY, kStatusIndicatorsTransparent);
    return image;
}

} // namespace

const WCHAR CIndicatorBar::kBackground[] = u"\\NAND\\Wren\\Images\\Multi media\\top_bar_bg.bmp";
const WCHAR CIndicatorBar::kMutePicture[] = u"\\NAND\\Wren\\Images\\PIP\\pip_radio_mute_nor.bmp";

// Example: a DAB level of 3 is not 0, not at most 2 but at most 4, so frame 2; level 7 gives frame
// 3; any other model, or a negative level such as the -1 ReportSource sends, gives -1.
int AntennaFrame(int modelId, int level)
{
    if ((modelId != MODELID_DMB && modelId != MODELID_DAB) || level < 0)
        return -1;
    if (level == 0)
        return 0;
    if (level <= 2)
        return 1;
    return level <= 4 ? 2 : 3;
}

BOOL IsDualZoneOwner(int modelId)
{
    for (int id : kDualZoneOwners)
        if (id == modelId)
            return TRUE;
    return FALSE;
}

// ---------------------------------------------------------------------------
// CIndicatorBar

int CIndicatorBar::OnCreate(const IxElementParams* params)
{
    const int r = CSystemStatusView::OnCreate(params);
    SetBackground(new IxBitmapImage(kBackground, IXLM_NOW));
    AddIcon(this, IBAR_MUTE, StatusIndicatorsKeyedPicture(kMutePicture), kBarMuteBox);
    for (const Icon& icon : kBarIcons)
        AddIcon(this, icon.id, new IxBitmapImage(icon.picture, IXLM_NOW), icon.box);
    // The antenna is one multi-frame picture, so SourceIsChanged only switches its frame; it
    // starts hidden.
    auto* antenna = new IxMultiImage;
    IxElementParams antennaParams = Params(IBAR_ANTENNA, kAntennaBox, IXF_HIDDEN);
    antenna->Create(&antennaParams);
    for (const WCHAR* frame : kAntennaFrames)
        antenna->AddImage(new IxBitmapImage(frame, IXLM_NOW));
    AddChild(antenna);
    // The dual-zone icon gets its first state here.
    ShowDualZone();
    return r;
}

void CIndicatorBar::Refresh()
{
    // The base refresh calls the virtual report handlers, any of which may destroy the view; the
    // watch keeps ShowDualZone from running on a destroyed one.
    IxElementWatch self(this);
    CSystemStatusView::Refresh();
    if (self.Alive())
        ShowDualZone();
}

void CIndicatorBar::ShowDualZone()
{
    // Without a model center the icon is hidden.
    IxModelCenter* center = IxModelCenter::GetInstance();
    SetChildVisibleInside(this, IBAR_DUALZONE,
                          center && IsDualZoneOwner(center->Sources().GetSourceOwnerId(ZONE_SECOND)), TRUE);
}

// Only SSD_PRESENT shows a storage icon; SSD_ATTACHED (present but not mounted) hides it just as
// SSD_GONE does.
void CIndicatorBar::StorageStateIsChanged(int device, int state)
{
    for (const auto& storage : kStatusIndicatorsStorageIcons)
        if (storage.device == device)
            SetChildVisibleInside(this, storage.icon, state == SSD_PRESENT, TRUE);
}

void CIndicatorBar::MuteIsChanged(int mute)
{
    SetChildVisibleInside(this, IBAR_MUTE, mute != 0, TRUE);
}

void CIndicatorBar::SourceIsChanged(int modelId, int value)
{
    // The frame is set before the icon is made visible, so it never appears with a stale frame; a
    // -1 frame keeps the old frame and hides the icon.
    const int frame = AntennaFrame(modelId, value);
    if (frame >= 0)
        SetChildProperty(this, IBAR_ANTENNA, IXP_FRAME, frame);
    SetChildVisibleInside(this, IBAR_ANTENNA, frame >= 0, TRUE);
}

void CIndicatorBar::BluetoothDeviceIsChanged(int, int state)
{
    // Whichever Bluetooth device reports, present shows the one icon and any other state hides it.
    SetChildVisibleInside(this, IBAR_BLUETOOTH, state == SSD_PRESENT, TRUE);
}

void CIndicatorBar::Device103IsChanged(BOOL on, int)
{
    SetChildVisibleInside(this, IBAR_NAVI, on, TRUE);
}

// ---------------------------------------------------------------------------
// CMuteIndicator

int CMuteIndicator::OnCreate(const IxElementParams* params)
{
    const int r = CSystemStatusView::OnCreate(params);
    // The icon covers the whole indicator, from its origin at the indicator's own size.
    AddIcon(this, MUTEIND_MUTE, StatusIndicatorsKeyedPicture(CIndicatorBar::kMutePicture),
            StatusIndicatorsBox{0, 0, kWidth, kHeight});
    return r;
}

void CMuteIndicator::MuteIsChanged(int mute)
{
    SetChildVisibleInside(this, MUTEIND_MUTE, mute != 0, TRUE);
}
