/*
 * Runs the disc player's title bar. It builds the title picture, the name, the TITLE and CHAPTER
 * captions with their counters, and the time, then reshapes them as the deck reports. Disc and
 * title changes arrive as notices on the model's action id and drive ShowDiscKind and
 * ShowTitleCounter. A connection notice claims the main zone and lifts the device mute that
 * OnEvent may set at attach. Keys pass through OsdActsOnSourceKey and the shared skip and play
 * helpers, and the MSC_NEXT and MSC_PREVIOUS commands become a single RequestSkip when the key is
 * let go.
 */
#include "Source/screens/overlays/OSDDiscView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/devices/dvd/DvdDeckStatus.h"
#include "Source/models/AuxModel.h"
#include "Source/models/DVDModel.h"
#include "Source/models/ModelCenter.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/SourceRequest.h"

#include <new>
#include <string>

namespace {

using devices::DvdDisc;
using devices::DvdInfo;
using devices::DvdReport;

// Turns a position and a size into the left, top, right and bottom RECT that the element calls
// take.
constexpr RECT OsdDiscBox(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

// The title pictures by the disc's kind: DVD, VCD, CD, a data disc.
constexpr LPCWSTR kTitles[] = {u"osd_title_dvd.bmp", u"osd_title_vcd.bmp", u"osd_title_cd.bmp", u"osd_title_multi.bmp"};

// Returns -1 when there is no deck. The attach check reads a -1 play state as "not yet reported".
int OsdDiscStatus(IxDeviceControl* deck, DvdInfo info, int which)
{
    return deck ? deck->GetBridgeStatus(static_cast<int>(info), which) : -1;
}

// Compares a raw bridge status with a disc kind of the enum.
bool Is(int value, DvdDisc disc)
{
    return value == static_cast<int>(disc);
}

} // namespace

// The seek keys, the remote's right-hand skip keys and the play key are heard in every phase. The
// deck's cannot-start action is heard only as a plain action.
COSDDiscView::COSDDiscView(AuxModel* deck)
    : COSDSourceView(deck), m_keys({{FID_EXT_SEEKUPHELD, 0},
                                    {FID_EXT_SEEKDOWNHELD, 0},
                                    {KEY_REMOTE_RIGHTUPHELD, 0},
                                    {KEY_REMOTE_RIGHTDOWNHELD, 0},
                                    {KEY_REMOTE_PLAYPAUSEHELD, 0},
                                    {ACMD_DVD_CANNOTSTART, AEV_DEFAULT}})
{
}

IxDeviceControl* COSDDiscView::Deck() const
{
    // Returns the deck behind the held model. Every caller checks the result for null before using
    // it.
    return DeviceControlOf(m_pModel);
}

// The result is an index into kTitles. A VCD gives 1, an audio CD gives 2, any file disc gives 3,
// and a DVD video or an unknown kind gives 0.
int COSDDiscView::TitleFrame(int disc)
{
    if (Is(disc, DvdDisc::VideoCd))
        return 1;
    if (Is(disc, DvdDisc::AudioCd))
        return 2;
    if (Is(disc, DvdDisc::AudioFiles) || Is(disc, DvdDisc::MovieFiles) || Is(disc, DvdDisc::PictureFiles))
        return 3;
    return 0;
}

IxString COSDDiscView::CounterText(int current, int count)
{
    // A current number above the count shows as 0. For example, 2 of 7 gives "2/7", while 9 of 7
    // gives "0/7".
    const std::string text = std::to_string(current > count ? 0 : current) + "/" + std::to_string(count);
    // Digits and the slash are ASCII, so widening each byte to a UTF-16 unit gives the same text.
    return IxString(std::u16string(text.begin(), text.end()).c_str());
}

void COSDDiscView::BuildChildren()
{
    // Adopt keeps the DVD model's reference when no deck model was passed in.
    if (!m_pModel)
        m_pModel = IxRef<IxSourceModel>::Adopt(GetDVDModel());
    AddOsdBackground(this);
    // Only the DVD picture is loaded at build time. ShowDiscKind swaps the picture when the disc's
    // kind calls for another frame.
    AddOsdTitleFrames(this, OSDDISC_TITLE, {kTitles[0]});
    AddOsdMute(this);
    // The name is moved to OSDDISC_TEXTX, the same start as the TITLE caption that replaces it on
    // a video disc.
    if (IxElement* text = AddOsdTitleText(this))
        SetBounds(text, OSDDISC_TEXTX, OSDBAR_TEXTY, OSDBAR_TEXTWIDTH, OSDBAR_TEXTHEIGHT, FALSE);
    // Records that the DVD picture is the one loaded, so ShowDiscKind reloads only on a different
    // frame.
    m_nTitleFrame = 0;
    AddOsdLabel(this, OSDDISC_TITLELABEL,
                OsdDiscBox(OSDDISC_TEXTX, OSDBAR_TEXTY, OSDDISC_TITLELABELWIDTH, OSDBAR_TEXTHEIGHT), u"TITLE:", TRUE);
    AddOsdLabel(this, OSDDISC_COUNTER,
                OsdDiscBox(OSDDISC_COUNTERX, OSDBAR_TEXTY, OSDDISC_COUNTERWIDTH, OSDBAR_TEXTHEIGHT), u"", TRUE);
    AddOsdLabel(this, OSDDISC_CHAPTERLABEL,
                OsdDiscBox(OSDDISC_CHAPTERX, OSDBAR_TEXTY, OSDDISC_CHAPTERWIDTH, OSDBAR_TEXTHEIGHT), u"CHAPTER:", TRUE);
    AddOsdLabel(this, MSC_TRACKNUMBER,
                OsdDiscBox(OSDDISC_CHAPTERCOUNTX, OSDBAR_TEXTY, OSDDISC_COUNTERWIDTH, OSDBAR_TEXTHEIGHT), u"", TRUE);
    // The progress label has an empty box, so it takes no room on the bar even though it is not
    // hidden.
    AddOsdLabel(this, MSC_PROGRESS, OsdDiscBox(0, 0, 0, 0), u"", FALSE);
    AddOsdTimeText(this);
    // The captions in the smaller font, so that they fit beside the counters.
    for (int id : {int{OSDDISC_TITLELABEL}, int{OSDDISC_CHAPTERLABEL}})
        SetChildProperty(this, id, IXP_FONT, PopupFont(OSDBAR_FONTTIME));
}

LRESULT COSDDiscView::OnEvent(int code, LPARAM param)
{
    m_keys.Follow(this, code);
    if (code == IXEV_ATTACHED) {
        // Until the deck tells its play state, it stays silent unless the
        // DVD has the sound already.
        IxDeviceControl* deck = Deck();
        IxModelCenter* center = IxModelCenter::GetInstance();
        // The bar mutes only when there is a deck, the deck has reported no play state (-1), and
        // the DVD does not already own the main zone. A missing model center counts as not owning
        // it, so the bar mutes.
        if (deck && OsdDiscStatus(deck, DvdInfo::PlayState, 0) == -1
            && !(center && center->Sources().GetSourceOwnerId(ZONE_MAIN) == m_pModel->GetModelId()))
            ModelCenterDevMute(TRUE);
    }
    const LRESULT r = COSDSourceView::OnEvent(code, param);
    // ShowDiscKind runs after the base has handled the children's attach, so the children it
    // changes are in place.
    if (code == IXEV_CHILDRENATTACHED)
        ShowDiscKind();
    return r;
}

void COSDDiscView::ShowDiscKind()
{
    IxDeviceControl* deck = Deck();
    if (!deck)
        return;
    // The disc's kind is read with which = 1, the same index the title counter uses for its
    // current value.
    const int disc = OsdDiscStatus(deck, DvdInfo::Disc, 1);
    const int frame = TitleFrame(disc);
    // The picture is reloaded only when the frame changes. A failed bitmap allocation passes null
    // to the title element.
    if (frame != m_nTitleFrame) {
        m_nTitleFrame = frame;
        SetChildProperty(
            this, OSDDISC_TITLE, IXP_IMAGENOW,
            reinterpret_cast<LPARAM>(new (std::nothrow) IxBitmapImage(OsdPicture(kTitles[frame]).Text(), IXLM_NOW)));
    }
    // A DVD video shows all four elements. The CHAPTER caption and both chapter places are
    // restored, because a CD may have moved or renamed them.
    if (Is(disc, DvdDisc::Video)) {
        ShowTitleCounter();
        for (int id : {int{OSDDISC_TITLELABEL}, int{OSDDISC_CHAPTERLABEL}, int{OSDDISC_COUNTER}, int{MSC_TRACKNUMBER}})
            SetChildVisible(this, id, TRUE, FALSE);
        SetChildText(this, OSDDISC_CHAPTERLABEL, IxString(u"CHAPTER:"), FALSE);
        SetChildBounds(this, MSC_TRACKNUMBER, OSDDISC_CHAPTERCOUNTX, OSDBAR_TEXTY, OSDDISC_COUNTERWIDTH,
                       OSDBAR_TEXTHEIGHT, FALSE);
        SetChildBounds(this, OSDDISC_CHAPTERLABEL, OSDDISC_CHAPTERX, OSDBAR_TEXTY, OSDDISC_CHAPTERWIDTH,
                       OSDBAR_TEXTHEIGHT, FALSE);
    } else if (Is(disc, DvdDisc::VideoCd) || Is(disc, DvdDisc::AudioCd)) {
        // On a VCD or an audio CD, the title caption and counter are hidden, the caption reads
        // TRACK at the text's start, and the number moves to the track place.
        SetChildVisible(this, OSDDISC_TITLELABEL, FALSE, FALSE);
        SetChildVisible(this, OSDDISC_COUNTER, FALSE, FALSE);
        SetChildText(this, OSDDISC_CHAPTERLABEL, IxString(u"TRACK"), FALSE);
        SetChildBounds(this, MSC_TRACKNUMBER, OSDDISC_TRACKCOUNTX, OSDBAR_TEXTY, OSDDISC_COUNTERWIDTH,
                       OSDBAR_TEXTHEIGHT, FALSE);
        SetChildBounds(this, OSDDISC_CHAPTERLABEL, OSDBAR_TEXTX, OSDBAR_TEXTY, OSDDISC_CHAPTERWIDTH, OSDBAR_TEXTHEIGHT,
                       FALSE);
        SetChildVisible(this, MSC_TRACKNUMBER, TRUE, FALSE);
        SetChildVisible(this, OSDDISC_CHAPTERLABEL, TRUE, FALSE);
    } else {
        // A data disc or an unknown kind hides every caption and counter.
        for (int id : {int{MSC_TRACKNUMBER}, int{OSDDISC_TITLELABEL}, int{OSDDISC_CHAPTERLABEL}, int{OSDDISC_COUNTER}})
            SetChildVisible(this, id, FALSE, FALSE);
    }
    // The labels and counters stand where the name would: the name shows on
    // a data disc only.
    SetChildVisible(this, MSC_INFO2, !ChildLacksFlags(this, OSDDISC_CHAPTERLABEL, IXF_HIDDEN), FALSE);
    // The changes above were made without repainting (FALSE), so the screen is repainted once
    // here.
    IxKernel::MarkUpdateAll(nullptr);
}

void COSDDiscView::ShowTitleCounter()
{
    IxDeviceControl* deck = Deck();
    if (!deck)
        return;
    // The counter shows the current title (which = 1) over the number of titles (which = 0).
    SetChildText(this, OSDDISC_COUNTER,
                 CounterText(OsdDiscStatus(deck, DvdInfo::Titles, 1), OsdDiscStatus(deck, DvdInfo::Titles, 0)), TRUE);
}

void COSDDiscView::ShowPosition(int seconds)
{
    IxString text;
    // A negative value leaves the text empty and so clears the time. Otherwise the value is
    // formatted with the position pattern.
    if (seconds >= 0)
        FormatTimeText(m_strPositionPattern.Text(), static_cast<DWORD>(seconds), text);
    SetChildText(this, MSC_POSITION, text, TRUE);
}

BOOL COSDDiscView::PlaysForTheSecondZoneOnly() const
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    if (!center || !m_pModel)
        return FALSE;
    const int id = m_pModel->GetModelId();
    // TRUE only when this model owns the second zone and not the main zone.
    return center->Sources().GetSourceOwnerId(ZONE_SECOND) == id && center->Sources().GetSourceOwnerId(ZONE_MAIN) != id;
}

int COSDDiscView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    IxDeviceControl* deck = Deck();
    // These notices are handled here only when a deck exists. Without a deck, they go down the
    // same path as any other action.
    if (deck && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        if (kind == static_cast<int>(DvdReport::TitleChanged))
            ShowTitleCounter();
        else if (kind == static_cast<int>(DvdReport::Disc))
            ShowDiscKind();
        else if (kind == AUXN_CONNECTION && param != AUXC_DETACHED && !PlaysForTheSecondZoneOnly()) {
            // The deck is there: the DVD takes the source and is heard. A
            // deck started for the second zone alone leaves the main zone
            // what it plays, though the bar stays from an earlier disc.
            if (IxModelCenter* center = IxModelCenter::GetInstance())
                center->Sources().RequestSource(m_pModel, SourceRequestFlags(m_pModel), ZONE_MAIN);
            // The mute is lifted whenever the deck is connected and the DVD does not play for the
            // second zone alone, even when no model center exists to take the request.
            ModelCenterDevMute(FALSE);
        }
        return COSDSourceView::ActionIsInvoked(code, kind, param);
    }
    // The cannot-start action is handled like a source key, so it is dropped whenever the bar does
    // not act.
    if (IsOsdSourceKey(code) || code == ACMD_DVD_CANNOTSTART) {
        if (OsdActsOnSourceKey(this, code, kind))
            OnSourceKey(code, kind);
        return 0;
    }
    // Under a running screen the screen's own buttons are the screen's.
    if (!OsdBarActs(this))
        return code == ACMD_PARKBRAKE ? COSDSourceView::ActionIsInvoked(code, kind, param) : 0;
    if (code == MSC_NEXT || code == MSC_PREVIOUS)
        return OnSkipCommand(code, kind, param);
    return COSDSourceView::ActionIsInvoked(code, kind, param);
}

BOOL COSDDiscView::OnSourceKey(int code, int kind)
{
    if (!m_pModel)
        return FALSE;
    if (code == KEY_REMOTE_PLAYPAUSEHELD)
        return PostOsdPlayKey(kind, m_pModel->GetPlayState());
    if (code == ACMD_DVD_CANNOTSTART) {
        // The disc goes out through the tilt; the bar stays as it is.
        PushGlobalAction(FID_EXT_TILT_DVDERROR, AEV_DEFAULT, 0);
        // The action is consumed here and is not passed to the base view.
        return TRUE;
    }
    // The remaining keys go to the shared skip helper, which returns FALSE for a key or phase that
    // is not a skip.
    return PostOsdSkipKey(code, kind);
}

int COSDDiscView::OnSkipCommand(int code, int kind, LPARAM param)
{
    switch (kind) {
    case AEV_DEFAULT:
        // A plain skip command is left to the base view.
        return COSDSourceView::ActionIsInvoked(code, kind, param);
    case AEV_HOLDSTART:
    case AEV_LONGPRESS:
        // While the key is down the title text tells that a step comes.
        SetOsdTitleFont(this, OSDBAR_FONTHIGHLIGHT);
        // Consumed, so the base view does not step on the key's press.
        return 1;
    case AEV_SHORTPRESS:
    case AEV_LONGRELEASE:
        // Let go, short or held, the disc steps once, as on its own screen.
        SetOsdTitleFont(this, OSDBAR_FONTNORMAL);
        // RequestSkip receives 1 for next and 0 for previous.
        RequestSkip(code == MSC_NEXT ? 1 : 0);
        return 1;
    default:
        // Other phases, such as hold repeats, are consumed without stepping, so a held key steps
        // only once.
        return 1;
    }
}
