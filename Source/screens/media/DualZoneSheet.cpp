/*
 * Builds and runs the dual-zone screen, which chooses the source, volume and mute of the second
 * zone. CDualZoneSheet builds its title bar and a source panel, with one control strip page per
 * source, when it is first created. The panel and the sheet share the selected-button word through
 * a pointer. A click on the panel asks for its page through a delayed DZ_SHOWPAGE action. ShowPage
 * may refuse the disc or multimedia page; Refuse then clicks the zone owner's button again.
 * FollowZoneOwner reconciles the selection with the zone's actual owner on attach and on source
 * changes, but leaves a choice still waiting on the timer alone.
 */
#include "Source/screens/media/DualZoneSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/DVDModel.h"
#include "Source/models/MediaModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/MovieModel.h"
#include "Source/screens/media/DualZoneStrips.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/OkPopup.h"
#include "platform/base/Debug.h"

#include <initializer_list>
#include <new>

namespace {

using namespace mediafont;

// A source button's id, its top-left corner on the panel, and the picture file name that
// DualZonePicture resolves.
struct SourceButton {
    int id;
    int x, y;
    const WCHAR* picture;
};

// The source buttons, relative to the source panel.
constexpr SourceButton kSourceButtons[] = {
    {DZ_SRC_BROADCAST, 94, 15, u"dz_dmb_off_all.bmp"}, {DZ_SRC_DISC, 304, 15, u"dz_dvd_off_all.bmp"},
    {DZ_SRC_AUX, 514, 15, u"dz_aux_off_all.bmp"},      {DZ_SRC_MULTIMEDIA, 94, 134, u"dz_mm_off_all.bmp"},
    {DZ_SRC_IPOD, 304, 134, u"dz_ipod_off_all.bmp"},   {DZ_SRC_OFF, 514, 134, u"dz_dualoff_off_all.bmp"},
};
constexpr int kSourceWidth = 193;
constexpr int kSourceHeight = 102;

// The panel covers the area under the 75-pixel title bar; every strip page is placed at kStripBox
// below it.
constexpr RECT kPanelBox = MediaBox(0, 75, 800, 338);
constexpr RECT kStripBox = MediaBox(168, 413, 465, 67);

// Normal, pressed, (disabled not drawn), selected, selected and pressed.
constexpr int kTwoStateFrames[6] = {0, 1, -1, 2, 3, -1};
// Each button picture holds four frames, and kTwoStateFrames maps the six states onto them; -1
// means that state is not drawn.
constexpr int kStateFrames = 4;

constexpr WCHAR kNoDisc[] = u"디스크가 없습니다.";
// Each refusal popup has its own lines and timeout: 3 s for the disc and 5 s for the two
// multimedia lines.
constexpr int kNoDiscMs = 3000;
constexpr WCHAR kNotMultimedia1[] = u"AVN의 모드가 멀티미디어 이외의 모드이면";
constexpr WCHAR kNotMultimedia2[] = u"듀얼죤의 멀티미디어를 선택할 수 없습니다.";
constexpr int kNotMultimediaMs = 5000;

// A picture element, or a state image over a picture's four state frames;
// toggle: a click flips its selected state.
IxStateImage* AddStateButton(IxView* view, int id, const RECT& box, const IxString& path, BOOL toggle, DWORD flags)
{
    // IxAdopt takes the picture's reference, and Detach releases it from the local holder when it
    // is passed as the button's content value.
    auto image = IxAdopt(MediaPicture(path.Text(), kStateFrames));
    IxStateImage* button
        = toggle ? new (std::nothrow) IxToggleImage(kTwoStateFrames) : new (std::nothrow) IxStateImage(kTwoStateFrames);
    if (!button)
        return nullptr;
    IxElementParams place{};
    place.Clear();
    // The box is turned into x, y, width and height. IXF_HITCLIENT is always added to the caller's
    // flags.
    place.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, IXF_HITCLIENT | flags);
    place.nContentKind = IXCONTENT_IMAGE;
    place.lContentValue = reinterpret_cast<LPARAM>(image.Detach());
    button->Create(&place);
    view->AddChild(button);
    return button;
}

IxModelCenter* DualZoneCenter()
{
    return IxModelCenter::GetInstance();
}

// Without a model center the owner is 0, and DualZoneButtonOf maps that to the off button.
int SecondZoneOwner()
{
    IxModelCenter* center = DualZoneCenter();
    return center ? center->Sources().GetSourceOwnerId(ZONE_SECOND) : 0;
}

// Adds a page built by make (skipped when it cannot be allocated).
template <class T, class... Args> void AddStrip(IxSheet* sheet, int id, Args... args)
{
    // The arguments are copied into the strip's constructor; an allocation failure adds no page
    // for that id.
    auto* page = new (std::nothrow) T(args...);
    if (!page)
        return;
    IxElementParams place{};
    place.Clear();
    place.Set(kStripBox.left, kStripBox.top, kStripBox.right - kStripBox.left, kStripBox.bottom - kStripBox.top, id, 0);
    page->Create(&place);
    sheet->AddPage(page);
}

} // namespace

// For example, MODELID_DAB maps to DZ_SRC_BROADCAST; any id not listed, including 0, maps to
// DZ_SRC_OFF.
int DualZoneButtonOf(int owner)
{
    switch (owner) {
    case MODELID_DMB:
    case MODELID_DAB:
        return DZ_SRC_BROADCAST;
    case MODELID_DVD:
        return DZ_SRC_DISC;
    case MODELID_AUX:
        return DZ_SRC_AUX;
    case MODELID_MOVIE:
        return DZ_SRC_MULTIMEDIA;
    case MODELID_IPOD:
    case MODELID_IPODVIDEO:
    case MODELID_IPODAUDIO:
        return DZ_SRC_IPOD;
    default:
        return DZ_SRC_OFF;
    }
}

// ---------------------------------------------------------------------------
// The source panel

CDualZoneSourcePanel::CDualZoneSourcePanel(int* selected) : m_pSelected(selected)
{
    for (const SourceButton& b : kSourceButtons)
        m_listen.Hear(b.id, AEV_CLICK);
}

void CDualZoneSourcePanel::CheckSelected(BOOL repaint)
{
    // Exactly the button equal to the shared word is selected; every other one is cleared.
    for (const SourceButton& b : kSourceButtons)
        SetChildSelected(this, b.id, b.id == *m_pSelected, repaint);
}

LRESULT CDualZoneSourcePanel::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        // Each showing starts with the current selection drawn and no page waiting.
        CheckSelected(FALSE);
        m_nPendingPage = 0;
        break;
    case IXEV_DETACHED:
        // Leaving kills the timer, so a choice made just before it is never asked for.
        KillElementTimer(this, kDualZonePageTimer);
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) == kDualZonePageTimer) {
            KillElementTimer(this, kDualZonePageTimer);
            if (m_nPendingPage != 0)
                PushGlobalAction(DZ_SHOWPAGE, AEV_DEFAULT, m_nPendingPage);
            m_nPendingPage = 0;
            return 1;
        }
        break;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

int CDualZoneSourcePanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The six source ids are consecutive (13005 to 13010), so one range test covers them; anything
    // else, or a non-click, goes to the base view.
    if (code < DZ_SRC_BROADCAST || code > DZ_SRC_OFF || kind != AEV_CLICK)
        return IxView::ActionIsInvoked(code, kind, param);
    // Killing the timer lets a newer press replace an older one. Disc then AUX within 800 ms asks
    // only for AUX's page.
    KillElementTimer(this, kDualZonePageTimer);
    *m_pSelected = code;
    CheckSelected(TRUE);
    if (code == DZ_SRC_OFF) {
        // Off acts at once.
        m_nPendingPage = 0;
        PushGlobalAction(DZ_SHOWPAGE, AEV_DEFAULT, DZ_PAGE_OFF);
        return 0;
    }
    // For example, DZ_SRC_AUX (13007) plus 16 gives 13023, which is DZ_PAGE_AUX.
    m_nPendingPage = code + DZ_PAGEOFFSET;
    SetElementTimer(this, kDualZonePageTimer, kDualZonePageDelayMs);
    return 0;
}

// ---------------------------------------------------------------------------
// The screen

CDualZoneSheet::CDualZoneSheet()
{
    SetId(FID_DUALZONE);
    SetFlags(IXF_CREATEONACTIVATE, 0); // built when it is first shown
    for (int id : std::initializer_list<int>{DZ_MUTE, DZ_BACK, DZ_VOLUMEDOWN, DZ_VOLUMEUP, DZ_SHOWPAGE,
                                             static_cast<int>(BTN_PREV), static_cast<int>(BTN_LEFTDOWN),
                                             static_cast<int>(BTN_PAUSE), static_cast<int>(BTN_PLAYPAUSE),
                                             static_cast<int>(BTN_LEFTUP), static_cast<int>(BTN_NEXT), DZ_STRIPMESSAGE})
        m_listen.Hear(id, AEV_PRESS);
    // Besides the keys, the screen hears the model center, the movie model and source changes.
    m_listen.Hear({{MODELID_CENTER, 0}, {MODELID_MOVIE, 0}, {MCA_SOURCECHANGED, AEV_DEFAULT}});
}

int CDualZoneSheet::OnCreate(const IxElementParams* params)
{
    const int r = IxSheet::OnCreate(params);
    m_nSelected = DualZoneButtonOf(SecondZoneOwner());
    BuildLayout();
    BuildPages();
    SetActivePageById(m_nSelected + DZ_PAGEOFFSET, 0, 0);
    return r;
}

void CDualZoneSheet::BuildLayout()
{
    AddMediaPicture(this, 0, MediaBox(0, 0, 800, 75), MediaPicture(MultiMediaPath(u"top_bar_bg.bmp").Text(), 1));
    AddMediaPicture(this, 0, MediaBox(0, 6, 183, 62),
                    MediaPicture(DualZonePicture(u"dualzone_title_bg.bmp").Text(), 1));
    // The panel points at m_nSelected, so its presses and this sheet's changes share one word. If
    // allocation fails, m_pPanel stays null and OnEvent skips its attach refresh.
    if (auto* panel = new (std::nothrow) CDualZoneSourcePanel(&m_nSelected)) {
        IxElementParams place{};
        place.Clear();
        place.Set(kPanelBox.left, kPanelBox.top, kPanelBox.right - kPanelBox.left, kPanelBox.bottom - kPanelBox.top, 0,
                  0);
        panel->Create(&place);
        AddChild(panel);
        AddMediaPicture(panel, 0, MediaBox(0, 0, 800, 338),
                        MediaPicture(DualZonePicture(u"dualzone_subimg.bmp").Text(), 1));
        for (const SourceButton& b : kSourceButtons)
            AddStateButton(panel, b.id, MediaBox(b.x, b.y, kSourceWidth, kSourceHeight), DualZonePicture(b.picture),
                           FALSE, IXF_DIRECTNOTIFY | IXF_INVALIDATEALL);
        // This runs after the buttons exist, so the group shows the selection from the start.
        panel->CheckSelected(FALSE);
        m_pPanel = panel;
    }
    AddMediaButton(this, DZ_MODE, MediaBox(669, 11, 125, 54),
                   MediaPicture(u"\\NAND\\Wren\\Images\\DVD\\Mode_all.bmp", 2));
    // The volume keys sit over the panel's lower edge, so they come after it.
    AddMediaButton(this, DZ_VOLUMEDOWN, MediaBox(270, 334, 89, 58),
                   MediaPicture(DualZonePicture(u"dz_vol_-_all.bmp").Text(), 2));
    AddMediaButton(this, DZ_VOLUMEUP, MediaBox(440, 334, 89, 58),
                   MediaPicture(DualZonePicture(u"dz_vol_+_all.bmp").Text(), 2));
    IxModelCenter* center = DualZoneCenter();
    if (IxStateImage* mute
        = AddStateButton(this, DZ_MUTE, MediaBox(534, 11, 125, 54), DualZonePicture(u"rmute_all.bmp"), TRUE,
                         IXF_DIRECTNOTIFY | IXF_INVALIDATEALL))
        mute->SetProperty(IXP_FRAME, center && center->GetSecondMute() ? 1 : 0); // selected: muted
    AddMediaText(this, DZ_VOLUMETEXT, MediaBox(369, 344, 63, 38), FONT_ALBUMTITLE, IXF_HCENTER | IXF_VCENTER);
    ShowVolume(center ? center->GetVolumeStep(ZONE_SECOND) : 0, FALSE);
}

void CDualZoneSheet::BuildPages()
{
    // The broadcast and iPod strips take their models when first shown.
    AddStrip<CDualZoneBroadcastStrip>(this, DZ_PAGE_BROADCAST);
    // disc holds the DVD model's reference only inside this block; the strip receives the plain
    // pointer. Without the model there is no disc page.
    if (auto disc = IxAdopt<IxSourceModel>(GetDVDModel()))
        AddStrip<CDualZoneDVDPanel>(this, DZ_PAGE_DISC, static_cast<int>(ZONE_SECOND), disc.Get());
    AddStrip<CDualZoneAUXPanel>(this, DZ_PAGE_AUX, static_cast<int>(ZONE_SECOND), static_cast<IxSourceModel*>(nullptr));
    if (MMediaModel* movie = GetMovieModel())
        AddStrip<CDualZoneMediaPanel>(this, DZ_PAGE_MULTIMEDIA, static_cast<int>(ZONE_SECOND), movie);
    AddStrip<CDualZoneIpodStrip>(this, DZ_PAGE_IPOD);
    AddStrip<CDualZoneOffPage>(this, DZ_PAGE_OFF);
}

// For example, step 7 shows "07" and step 15 shows "15".
void CDualZoneSheet::ShowVolume(int step, BOOL repaint)
{
    // Two digits always, at build and after every change.
    SetChildText(this, DZ_VOLUMETEXT, IxString(platform::Format(u"%02d", step).c_str()), repaint);
}

BOOL CDualZoneSheet::IsDiscIn() const
{
    return GetUnitLink().IsDiscInSlot();
}

LRESULT CDualZoneSheet::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    // The base sheet handles the event first; the attach refresh follows.
    const LRESULT result = IxSheet::OnEvent(code, param);
    if (code == IXEV_ATTACHED && m_pPanel) {
        // The volume and the mute as they stand now: they may have changed
        // while the screen was away (the ignition, the steering wheel).
        IxModelCenter* center = DualZoneCenter();
        ShowVolume(center ? center->GetVolumeStep(ZONE_SECOND) : 0, FALSE);
        SetChildSelected(this, DZ_MUTE, center && center->GetSecondMute(), FALSE);
        // With showing TRUE, the selection follows the zone owner whatever changed while the
        // screen was away.
        FollowZoneOwner(TRUE);
    }
    return result;
}

int CDualZoneSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    IxModelCenter* center = DualZoneCenter();
    switch (code) {
    case DZ_MUTE:
        if (kind == AEV_PRESS)
            // The second zone's own mute (the value names the zone).
            PushGlobalAction(ACMD_ATTENUATE, center && center->GetSecondMute() ? AEV_DETACH : AEV_ATTACH, ZONE_SECOND);
        return 0;
    case DZ_BACK:
        PushGlobalAction(FID_EXT_BACKKEY, AEV_PRESS, 0);
        return 0;
    case DZ_VOLUMEDOWN:
    case DZ_VOLUMEUP:
        // Up steps by +1 and down by -1.
        PushGlobalAction(ACMD_STEPSECONDVOLUME, AEV_PRESS, code == DZ_VOLUMEUP ? 1 : -1);
        return 0;
    case MODELID_CENTER:
        // For this notice the value is the new volume step; the mute notices set or clear the
        // button directly.
        if (kind == MCN_SECONDVOLUME)
            ShowVolume(static_cast<int>(param), TRUE);
        else if (kind == MCN_SECONDMUTEON || kind == MCN_SECONDMUTEOFF)
            SetChildSelected(this, DZ_MUTE, kind == MCN_SECONDMUTEON, TRUE);
        return 0;
    case MODELID_MOVIE:
        if (kind == MVN_LARGEVIDEO && center)
            if (auto* movie = center->Models().FindModelAs<MMediaModel>(MODELID_MOVIE))
                movie->TargetScanTimerStep();
        return 0;
    case DZ_STRIPMESSAGE:
        ShowDualZoneMessage(this, param);
        return 0;
    case DZ_SHOWPAGE:
        // The source panel pushes this code, either from its timer or at once for the off button.
        ShowPage(static_cast<int>(param));
        return 0;
    case MCA_SOURCECHANGED:
        FollowZoneOwner(FALSE);
        return 0;
    default:
        return IxSheet::ActionIsInvoked(code, kind, param);
    }
}

void CDualZoneSheet::ShowPage(int page)
{
    // The refusal does not change pages; the selection is moved back by Refuse instead.
    if (page == DZ_PAGE_DISC && !IsDiscIn()) {
        Refuse({kNoDisc}, kNoDiscMs, TRUE);
        return;
    }
    if (page == DZ_PAGE_MULTIMEDIA) {
        IxModelCenter* center = DualZoneCenter();
        // Multimedia is allowed only while the main zone's owner is the movie model; a missing
        // center refuses too.
        if (!center || center->Sources().GetSourceOwnerId(ZONE_MAIN) != MODELID_MOVIE) {
            Refuse({kNotMultimedia1, kNotMultimedia2}, kNotMultimediaMs, FALSE);
            return;
        }
    }
    // Showing the page that is already active is skipped.
    if (GetActivePageId() != page)
        SetActivePageById(page, 0, 0);
}

void CDualZoneSheet::FollowZoneOwner(BOOL showing)
{
    // A choice still waiting on the panel's timer wins over the zone's current owner.
    if (m_pPanel && m_pPanel->GetPendingPage() != 0)
        return;
    const int owner = DualZoneButtonOf(SecondZoneOwner());
    // Whether the strip of the selected button is the one showing.
    const BOOL shown = GetActivePageId() == m_nSelected + DZ_PAGEOFFSET;
    if (owner == m_nSelected && shown)
        return;
    // While the screen shows, only a zone gone off under its strip, or the
    // disc's strip without the disc, moves the selection: a strip about to
    // take the zone is left alone.
    if (!showing && (!shown || (owner != DZ_SRC_OFF && m_nSelected != DZ_SRC_DISC)))
        return;
    // While the screen shows, this runs only if the strip is up and the owner is off or the disc
    // was selected. For example, disc selected with the owner AUX moves to AUX, but AUX selected
    // with the owner broadcast stays.
    m_nSelected = owner;
    if (m_pPanel)
        m_pPanel->CheckSelected(!showing);
    SetActivePageById(owner + DZ_PAGEOFFSET, 0, 0);
}

void CDualZoneSheet::Refuse(std::initializer_list<LPCWSTR> lines, int timeoutMs, BOOL discRefused)
{
    if (auto* popup = new (std::nothrow) COkPopup(lines, timeoutMs))
        popup->Show(this, DZ_REFUSALPOPUP, RECT{0, 0, 800, 480}, -1);
    // The selection is put back by clicking the owner's button as a global action, the same code
    // and kind the source panel's ActionIsInvoked handles.
    const int owner = DualZoneButtonOf(SecondZoneOwner());
    // Without a disc the disc's own button is not put back.
    if (discRefused && owner == DZ_SRC_DISC)
        return;
    PushGlobalAction(owner, AEV_CLICK, 0);
}
