/*
 * Builds the parts shared by the iPod music and video play pages. AddIpodPlayItems fills a panel
 * in drawing order with the indicator bar, the title, the side buttons, the track texts, the
 * progress bar, the times, the equaliser panel, the mode icon and the transport bar; an
 * IpodPanelLook supplies the parts that differ between pages. CiPodProgressBar adapts the model
 * progress bar to the iPod's bar pictures and stores the first positive length the model reports.
 * CiPodInfoPopup is a full-screen layer. Each time it is attached it reads the title, album and
 * artist through the model's device control; its OK button sends an IPI_POPUP notice and queues
 * the layer's removal.
 */
#include "Source/screens/media/IpodMusicParts.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/ipod/IpodBridge.h"
#include "Source/models/SourceModel.h"
#include "Source/screens/media/IpodMusicSheet.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/ui/EqPresetPanel.h"
#include "Source/ui/StatusIndicators.h"

#include <new>
#include <string>

namespace {

using namespace mediafont;

constexpr WCHAR kBarBackground[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_CD_Progress_BG.bmp";
constexpr WCHAR kBarFill[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_CD_Progress_Bar.bmp";
constexpr WCHAR kPopupBackground[] = u"\\NAND\\Wren\\Images\\ipod\\ipod_info_popbg.bmp";
constexpr WCHAR kOkButton[] = u"\\NAND\\Wren\\Images\\Bluetooth\\popup_ok_btn_all.bmp";

constexpr int kTitleDelayMs = 10000;
constexpr int kMarqueeStepMs = 100;

// The index order matters: the sheet maps its repeat-one, shuffle-songs and shuffle-albums
// indicators to frames 0, 1 and 2 of the mode icon.
const WCHAR* const kIpodMusicPartsModeIcons[] = {
    u"\\NAND\\Wren\\Images\\ipod\\ipod_1rpt.bmp",
    u"\\NAND\\Wren\\Images\\ipod\\ipod_rdm.bmp",
    u"\\NAND\\Wren\\Images\\ipod\\ipod_albumrdm.bmp",
};

// The transport bar is its own panel, 67 px high, starting at y 413. Button x positions are
// relative to the bar and tile its width: 0+98 = 98, 98+93 = 191, and so on up to 563+98 = 661.
void AddButtonBar(IxView* panel)
{
    IxView* bar = NewIpodPanel(0, MediaBox(0, 413, 661, 67));
    // If the allocation fails, the page has no transport bar.
    if (!bar)
        return;
    const struct {
        int id;
        int x;
        int width;
        const char16_t* file;
    } buttons[] = {
        {IPM_SEARCH, 0, 98, u"ipod_bbtn_search_all.bmp"}, {IPM_PREVIOUS, 98, 93, u"ipod_bbtn_re_all.bmp"},
        {IPM_REWIND, 191, 93, u"ipod_bbtn_rere_all.bmp"}, {IPM_PLAY, 284, 93, u"ipod_bbtn_play_all.bmp"},
        {IPM_PAUSE, 284, 93, u"ipod_bbtn_pause_all.bmp"}, {IPM_FASTFORWARD, 377, 93, u"ipod_bbtn_ffff_all.bmp"},
        {IPM_NEXT, 470, 93, u"ipod_bbtn_ff_all.bmp"},     {IPM_INFO, 563, 98, u"ipod_bbtn_info_all.bmp"},
    };
    for (const auto& b : buttons)
        AddMediaButton(bar, b.id, MediaBox(b.x, 0, b.width, 67), IpodPicture(b.file, 2));
    // The bar is added after every other play item, so it draws on top of them.
    panel->AddChild(bar);
}

} // namespace

IxImage* IpodPicture(const char16_t* file, int frames)
{
    std::u16string path(u"\\NAND\\Wren\\Images\\ipod\\");
    // file is appended as given, so it must be a bare name inside the iPod image folder.
    path += file;
    return MediaPicture(path.c_str(), frames);
}

IxView* NewIpodPanel(int id, const RECT& box)
{
    // Returns null when memory runs out, and callers check for it.
    auto* view = new (std::nothrow) IxView;
    if (!view)
        return nullptr;
    IxElementParams place{};
    place.Clear();
    place.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, 0);
    view->Create(&place);
    return view;
}

void AddIpodPlayItems(IxView* panel, const IpodPanelLook& look, IxSourceModel* model)
{
    // Children are drawn in the order they are added, so later items cover earlier ones.
    PlaceMediaElement(panel, new (std::nothrow) CIndicatorBar, 0, MediaBox(0, 0, 800, 75));
    AddMediaPicture(panel, 0, MediaBox(0, 6, 183, 62), IpodPicture(look.title, 1));
    AddMediaButton(panel, MUS_TITLEMODE, MediaBox(669, 11, 125, 54),
                   MediaPicture(MultiMediaPath(u"title_mode_all.bmp").Text(), 2));
    // The right column's background goes in before the side buttons that lie over it, which cover
    // y 75 to 345.
    AddMediaPicture(panel, 0, MediaBox(661, 75, 139, 405),
                    MediaPicture(u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_1.bmp", 1));
    AddMediaButton(panel, IPM_PIP, MediaBox(661, 75, 139, 66), MediaPicture(MultiMediaPath(u"pip_all.bmp").Text(), 2));
    AddMediaButton(panel, look.otherPage, MediaBox(661, 141, 139, 68), IpodPicture(look.otherFile, 2));
    AddMediaButton(panel, IPM_REPEAT, MediaBox(661, 209, 139, 68), IpodPicture(u"ipod_rpt_all.bmp", 2));
    // Without shuffle, the slot at y 277 shows only the column background.
    if (look.shuffle)
        AddMediaButton(panel, IPM_SHUFFLE, MediaBox(661, 277, 139, 68), IpodPicture(u"ipod_rdm_all.bmp", 2));
    // The track background is added before the texts, the bar and the icons that sit on top of it.
    AddMediaPicture(panel, 0, look.background, IpodPicture(look.backgroundFile, 1));
    AddMediaText(panel, MSC_INFO1, MediaBox(59, 298, 337, 19), FONT_TITLE);
    // The title starts scrolling after 10 s and moves every 100 ms.
    AddMarquee(panel, IPM_TITLE, MediaBox(59, 332, 337, 19), FONT_TITLE, kTitleDelayMs, kMarqueeStepMs);
    AddMediaText(panel, IPM_COUNTER, MediaBox(407, 332, 87, 20), FONT_SMALL, IXF_VCENTER | IXF_HEND);
    // The bar gets the page's model so it can follow that model's notices.
    PlaceMediaElement(panel, new (std::nothrow) CiPodProgressBar(model), 0, MediaBox(27, 369, 467, 9));
    AddMediaText(panel, MSC_POSITION, MediaBox(26, 382, 200, 19), FONT_SMALL);
    AddMediaText(panel, MSC_LENGTH, MediaBox(294, 382, 200, 19), FONT_SMALL, IXF_VCENTER | IXF_HEND);
    PlaceMediaElement(panel, new (std::nothrow) CEqPresetPanel(0), 0, MediaBox(540, 313, 111, 47));
    // The mode icon starts hidden and can show one of the three pictures.
    AddIconElement(panel, IPM_MODEICON, MediaBox(540, 370, 111, 30), kIpodMusicPartsModeIcons, 3, IXF_HIDDEN);
    AddButtonBar(panel);
}

int CiPodProgressBar::OnCreate(const IxElementParams* params)
{
    // The base is created first, so Width and Height are known when the track and pictures are
    // set.
    const int r = CModelProgressBar::OnCreate(params);
    SetTrack(0, Width());
    // The fill picture comes first and the background second, each one frame and as tall as the
    // bar.
    SetBarImages(MediaPicture(kBarFill, 1), MediaPicture(kBarBackground, 1), nullptr, nullptr, Height());
    return r;
}

int CiPodProgressBar::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Only notices carrying this bar's model id are inspected here, and every notice still goes on
    // to the base.
    if (m_pSource && code == IxActionId(static_cast<DWORD>(m_pSource->GetModelId()))) {
        if (kind == SMN_CONNECTION) {
            Refresh();
        } else if (kind == SMN_POSITION && m_nLength <= 0) {
            const int length = m_pSource->GetLength();
            if (length > 0)
                m_nLength = length;
        }
    }
    return CModelProgressBar::ActionIsInvoked(code, kind, param);
}

// Sharing the model keeps it alive as long as the popup. The listen scope is set up for the OK
// button's default action.
CiPodInfoPopup::CiPodInfoPopup(IxSourceModel* model)
    : m_pModel(IxRef<IxSourceModel>::Share(model)), m_heard{{BTN_POPUP_OK, AEV_DEFAULT}}
{
}

CiPodInfoPopup::~CiPodInfoPopup() = default;

int CiPodInfoPopup::OnCreate(const IxElementParams* params)
{
    // The base view is created first, then the background, the three lines and the button, in
    // drawing order.
    const int r = IxView::OnCreate(params);
    AddMediaPicture(this, 0, MediaBox(138, 83, 524, 314), MediaPicture(kPopupBackground, 1));
    // Each line's y comes from its id: title 147, album 191, artist 235. This depends on the three
    // ids being consecutive.
    for (int id : {int{IPI_TITLE}, int{IPI_ALBUM}, int{IPI_ARTIST}})
        AddMediaText(this, id, MediaBox(268, 147 + (id - IPI_TITLE) * 44, 379, 25), FONT_TITLE);
    AddMediaButton(this, BTN_POPUP_OK, MediaBox(278, 338, 245, 52), MediaPicture(kOkButton, 2));
    return r;
}

LRESULT CiPodInfoPopup::OnEvent(int code, LPARAM param)
{
    // Follow runs first for every event, so listening starts on attach and ends on detach.
    m_heard.Follow(this, code);
    // Because Fill runs on every attach, reopening the popup reads fresh answers.
    if (code == IXEV_ATTACHED)
        Fill();
    return IxView::OnEvent(code, param);
}

void CiPodInfoPopup::Fill()
{
    using devices::IpodInfo;
    const struct {
        int child;
        IpodInfo info;
    } lines[] = {{IPI_TITLE, IpodInfo::Title}, {IPI_ALBUM, IpodInfo::Album}, {IPI_ARTIST, IpodInfo::Artist}};
    for (const auto& line : lines) {
        IxString text;
        // The bridge writes its answer into text through the pointer. Without a device control,
        // the line is set empty.
        if (IxDeviceControl* device = DeviceControlOf(m_pModel))
            device->GetBridgeStatus(static_cast<int>(line.info), reinterpret_cast<LPARAM>(&text));
        SetChildText(this, line.child, text, TRUE);
    }
}

int CiPodInfoPopup::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == BTN_POPUP_OK && kind == AEV_DEFAULT) {
        // The notice goes out before the layer is queued for removal.
        PushGlobalAction(IPI_POPUP, AEV_DEFAULT, 0);
        PopLayerLater(IPI_POPUP);
        return 1;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}

BOOL ShowIpodInfoPopup(IxElement* owner, IxSourceModel* model)
{
    // If the popup cannot be made, FALSE is returned and no layer is pushed.
    auto* popup = new (std::nothrow) CiPodInfoPopup(model);
    if (!popup)
        return FALSE;
    IxElementParams params{};
    params.Clear();
    // The popup covers the full 800x480 screen.
    params.Set(0, 0, 800, 480, IPI_POPUP, IXF_HITCLIENT);
    popup->Create(&params);
    PushLayer(owner, popup, -1, FALSE);
    return TRUE;
}
