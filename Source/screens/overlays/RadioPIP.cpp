/*
 * Builds and drives the FM and AM page of the picture-in-picture layer from one class: the first
 * build picks the band's model by the page's id, and every later build reuses it. OnCreate lays
 * out the pictures, texts, equaliser panel and buttons; BindChildren and the model's notifications
 * refresh the band title and the preset counter. Keys and buttons reach the page through the
 * listen scope filled in the constructor; ActionIsInvoked routes them through OnHeardKey to one
 * handler per key family. The seek buttons' pressed look is the shared state that tells OnSeekDone
 * whether to seek on or stop.
 */
#include "Source/screens/overlays/RadioPIP.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/FMRadioModel.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/EqPresetPanel.h"
#include "Source/ui/PIPParts.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/RadioCodes.h"
#include "Source/ui/StatusIndicators.h"

#include <new>
#include <string>

namespace {

// One title picture per band index 0 to 2; their order is the image's frame order that
// ShowBandTitle selects.
constexpr const WCHAR* kRadioPipFmTitles[] = {u"pip_title_fm1.bmp", u"pip_title_fm2.bmp", u"pip_title_fm3.bmp"};
constexpr const WCHAR* kRadioPipAmTitles[] = {u"pip_title_am1.bmp", u"pip_title_am2.bmp", u"pip_title_am3.bmp"};
// The equaliser preset's pictures in the panel's order.
constexpr const WCHAR* kRadioPipEqPictures[] = {
    u"pip_req_flat_all.bmp",    u"pip_req_pop_all.bmp",  u"pip_req_rock_all.bmp", u"pip_req_jazz_all.bmp",
    u"pip_req_classic_all.bmp", u"pip_req_user_all.bmp", u"pip_req_srs_all.bmp",
};

// The texts' fonts (slots of the unit's font table).
enum : int {
    FONT_FREQUENCY = 80, // 50 px white
    FONT_COUNTER = 70,   // 30 px white
    FONT_UNIT = 61,      // 24 px white
    FONT_STEREO = 52,    // 22 px white
};

// Widens the digits one character at a time, which works because std::to_string gives only ASCII
// digits and a minus sign.
IxString RadioPipDecimal(int value)
{
    const std::string digits = std::to_string(value);
    return IxString(std::u16string(digits.begin(), digits.end()).c_str());
}

// The buttons and keys the page hears (any kind), beside the preset keys.
constexpr int kRadioPipHeard[] = {
    PIPR_SEEKUP,     PIPR_SEEKDOWN,   PIPK_SEEKUP, PIPK_SEEKDOWN, PIPK_SWNEXT,
    PIPK_SWPREVIOUS, FID_EXT_SCANKEY, PIPK_NEXT,   PIPK_PREVIOUS,
};

} // namespace

CRadioPIP::CRadioPIP(RadioModel* model) : CRadioPIPView(model)
{
    // Every listed code is heard for any kind (0), beside the remote's held keys below.
    for (int code : kRadioPipHeard)
        m_keys.Hear(code, 0);
    // The whole range of held remote keys is heard; OnHeardKey turns each into a preset index by
    // its distance from KEY_REMOTE_DISPLAYHELD.
    for (int code = KEY_REMOTE_DISPLAYHELD; code <= KEY_REMOTE_SUBTITLEHELD; ++code)
        m_keys.Hear(code, 0);
}

BOOL CRadioPIP::IsFm() const
{
    // With a model the band comes from its id, so a model handed in overrides the page id; m_bFm
    // only answers while no model is held.
    return m_pModel ? m_pModel->GetModelId() == MODELID_FM : m_bFm;
}

int CRadioPIP::OnCreate(const IxElementParams* params)
{
    const int r = CRadioPIPView::OnCreate(params);
    // Any id other than FID_AM counts as FM.
    m_bFm = GetId() != FID_AM;
    // Only taken when none is held, so rebuilding at each activation keeps the model of the first
    // build.
    if (!m_pModel)
        m_pModel = IxRef<RadioModel>::Adopt(m_bFm ? static_cast<RadioModel*>(GetFMRadioModel()) : GetAMRadioModel());
    const BOOL fm = IsFm();

    AddPipPicture(this, 0, PipBox(0, 0, PIP_WIDTH, PIP_BARHEIGHT), u"pip_top_bar.bmp");
    IxStringArray titles{3};
    // Three frames in band order, so the frame index equals the model's band index.
    for (const WCHAR* name : fm ? kRadioPipFmTitles : kRadioPipAmTitles)
        titles.AddText(PipPicturePath(name).Text());
    if (auto* title = new (std::nothrow) IxImageElement) {
        IxElementParams place{};
        place.Clear();
        place.Set(1, 14, 146, 62, PIPR_TITLE, 0);
        place.nContentKind = IXCONTENT_IMAGE;
        // The frames are loaded at once (IXLM_NOW) rather than on first draw.
        place.lContentValue = reinterpret_cast<LPARAM>(IxImageRef::CreateFromList(nullptr, titles, IXLM_NOW));
        title->Create(&place);
        AddChild(title);
    }
    AddPipPicture(this, 0, PipBox(0, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT), u"pip_radio_middle_bg.bmp");

    const DWORD centred = IXF_VCENTER | IXF_HCENTER;
    // Starts empty; ShowPresetPosition fills it once the children are bound.
    AddPopupRow(this, PIPR_PRESETPOS, PipBox(103, 142, 102, 40), centred, PopupFont(FONT_COUNTER), u"");
    IxArray<IxImage*> pictures{8};
    for (const WCHAR* name : kRadioPipEqPictures)
        pictures.Add(PipPicture(PipPicturePath(name).Text(), 2));
    if (auto* eq = new (std::nothrow) CEqPresetPanel(0, pictures)) {
        IxElementParams place{};
        place.Clear();
        place.Set(214, 142, 144, 40, 0, 0);
        eq->Create(&place);
        AddChild(eq);
    }
    // The references this method took are dropped once the panel has been built from the array;
    // null entries, where a picture could not be had, are skipped.
    for (int i = 0; i < pictures.Count(); ++i)
        if (pictures[i])
            pictures[i]->Release();
    AddPipMute(this, POINT{39, 135});
    AddPipMarquee(this, RVC_CHANNELNAME, PipBox(44, 200, 218, 42), PIPF_WHITE);
    const RECT stereo = PipBox(264, 200, 92, 42);
    // FM shows both labels in one box, with RVC_STEREO and RVC_MONO as their ids; AM shows a fixed
    // "MONO" with id 0, which nothing addresses.
    if (fm) {
        AddPopupRow(this, RVC_STEREO, stereo, centred, PopupFont(FONT_STEREO), u"STEREO");
        AddPopupRow(this, RVC_MONO, stereo, centred, PopupFont(FONT_STEREO), u"MONO");
    } else {
        AddPopupRow(this, 0, stereo, centred, PopupFont(FONT_STEREO), u"MONO");
    }
    AddPopupRow(this, RVC_FREQUENCY, PipBox(44, 250, 222, 78), IXF_VCENTER | IXF_HEND, PopupFont(FONT_FREQUENCY), u"");
    AddPopupRow(this, 0, PipBox(275, 280, 79, 40), IXF_VCENTER, PopupFont(FONT_UNIT), fm ? u"MHz" : u"kHz");

    AddPipPicture(this, 0, PipBox(0, 390, PIP_WIDTH, PIP_BARHEIGHT), u"pip_bottom_bar.bmp");
    AddPipPicture(this, 0, PipBox(8, 403, 240, 61), u"pip_radio_ctrl_bg.bmp");
    // Both seek buttons repeat while held, every PIPR_REPEATMS, so a hold yields the hold and
    // repeat kinds handled in OnSeekButton.
    AddPipButtonOf(this, PIPR_SEEKDOWN, PipBox(10, 405, 79, 58), PipPicturePath(u"pip_radio_ctrl_re_all.bmp").Text(),
                   PIPR_REPEATMS);
    AddPipButtonOf(this, PIPR_SEEKUP, PipBox(167, 405, 79, 58), PipPicturePath(u"pip_radio_ctrl_ff_all.bmp").Text(),
                   PIPR_REPEATMS);
    AddPipButton(this, PIP_FULLSCREEN, PipBox(269, 407, 125, 54), u"pip_dmb_zoom_all.bmp", FALSE);
    ShowBandTitle();
    return r;
}

LRESULT CRadioPIP::OnEvent(int code, LPARAM param)
{
    // Lets the listen scope follow attach and detach before the base class sees the event.
    m_keys.Follow(this, code);
    return CRadioPIPView::OnEvent(code, param);
}

void CRadioPIP::BindChildren()
{
    CRadioPIPView::BindChildren();
    ShowBandTitle();
    ShowPresetPosition();
}

void CRadioPIP::ShowBandTitle()
{
    // Without a model, or with a band outside 0 to 2, frame 0 shows; a band of 5, for example,
    // shows the first title.
    const int band = m_pModel ? m_pModel->GetBandIndex() : 0;
    SetChildProperty(this, PIPR_TITLE, IXP_FRAME, band >= 0 && band < 3 ? band : 0);
}

IxString CRadioPIP::PresetPosition() const
{
    // Each unknown (no model, no preset list, negative frequency, frequency not a preset) gives an
    // empty text, which clears the counter.
    if (!m_pModel)
        return IxString();
    const std::vector<int>* presets = m_pModel->GetPresets();
    const int frequency = m_pModel->GetFrequency();
    if (!presets || frequency < 0)
        return IxString();
    const int at = m_pModel->GetPresetIndexOf(frequency);
    if (at < 0)
        return IxString();
    // The index is 0-based: a frequency at index 3 of 6 presets reads "4/6".
    std::u16string text(RadioPipDecimal(at + 1).Text());
    text += u'/';
    text += RadioPipDecimal(static_cast<int>(presets->size())).Text();
    return IxString(text.c_str());
}

void CRadioPIP::ShowPresetPosition()
{
    SetChildText(this, PIPR_PRESETPOS, PresetPosition(), TRUE);
}

void CRadioPIP::FormatFrequency(int frequency, IxString& text) const
{
    // Cleared first, so a negative frequency leaves an empty text instead of a stale one.
    text = IxString();
    if (frequency >= 0)
        FormatTimeText(IsFm() ? kFmPattern : kAmPattern, static_cast<DWORD>(frequency), text);
}

void CRadioPIP::ShowStationName(int frequency)
{
    IxString name;
    if (frequency >= 0 && m_pModel)
        m_pModel->GetStationName(frequency, name);
    SetChildText(this, RVC_CHANNELNAME, name, TRUE);
}

int CRadioPIP::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Only notifications from this page's own model are handled here; they go on to the base class
    // too, except a finished seek.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        switch (kind) {
        case RN_SEEKDONE:
            // Consumed here: the seek either goes on or ends by the seek buttons' look, and the
            // base class does not see it.
            OnSeekDone();
            return 1;
        case RN_BAND:
        case RN_REBIND:
            ShowBandTitle();
            break;
        case RN_FREQUENCY:
        case RN_PRESET:
        case RN_PRESETSTORED:
        case RN_PRESETADDED:
        case RN_PRESETREMOVED:
        case RN_PRESETSCLEARED:
            // A stored or removed preset moves the counter as a new
            // frequency does.
            ShowPresetPosition();
            break;
        default:
            break;
        }
        return CRadioPIPView::ActionIsInvoked(code, kind, param);
    }
    // A tune start also refreshes the counter; the code then still goes through the key check
    // below.
    if (code == RKE_TUNESTART && kind == AEV_DEFAULT)
        ShowPresetPosition();
    if (m_keys.Hears(code, kind)) {
        // Some keys repaint even when there is no model to act on.
        if (PipKeyRepaints(code, kind))
            MarkUpdate();
        if (m_pModel)
            OnHeardKey(code, kind);
        return 0; // the other listeners hear the key too
    }
    return CRadioPIPView::ActionIsInvoked(code, kind, param);
}

BOOL CRadioPIP::AutoStoreRuns() const
{
    // Dereferences the model without a check: callers reach here only through OnHeardKey, which
    // runs only while a model is held.
    return m_pModel->Search().IsBsmRunning();
}

BOOL CRadioPIP::EndRunningSeek()
{
    if (!m_pModel->Search().IsSeeking())
        return FALSE;
    // Ends the seek with the old frequency back, which makes a second press or hold cancel a
    // running seek.
    m_pModel->Search().EndSeek(TRUE, TRUE);
    return TRUE;
}

void CRadioPIP::PressSeekButton(BOOL up, BOOL on)
{
    SetChildPressed(this, up ? PIPR_SEEKUP : PIPR_SEEKDOWN, on, TRUE);
}

BOOL CRadioPIP::SeekButtonPressed(BOOL up) const
{
    // const_cast only because the child lookup takes a non-const view; the pressed flag is only
    // read.
    return ChildHasFlags(const_cast<CRadioPIP*>(this), up ? PIPR_SEEKUP : PIPR_SEEKDOWN, IXF_PRESSED);
}

BOOL CRadioPIP::OnHeardKey(int code, int kind)
{
    switch (code) {
    case PIPR_SEEKUP:
    case PIPK_NEXT:
        OnSeekButton(TRUE, kind);
        return TRUE;
    case PIPR_SEEKDOWN:
    case PIPK_PREVIOUS:
        OnSeekButton(FALSE, kind);
        return TRUE;
    case PIPK_SEEKUP:
    case PIPK_SEEKDOWN:
        OnStationKey(code == PIPK_SEEKUP, kind);
        return TRUE;
    case PIPK_SWNEXT:
    case PIPK_SWPREVIOUS:
        OnPresetStepKey(code == PIPK_SWNEXT, kind);
        return TRUE;
    case FID_EXT_SCANKEY:
        // Only a short press counts; both seek buttons lose their pressed look first so a stop in
        // the store does not start another seek.
        if (kind == AEV_SHORTPRESS) {
            PressSeekButton(TRUE, FALSE);
            PressSeekButton(FALSE, FALSE);
            // Toggles: the same key stops a running automatic store or starts one.
            PushGlobalAction(AutoStoreRuns() ? BTN_RADIO_SCANSTOP : BTN_RADIO_SCAN, AEV_DEFAULT, 0);
        }
        return TRUE;
    default:
        if (code >= KEY_REMOTE_DISPLAYHELD && code <= KEY_REMOTE_SUBTITLEHELD) {
            // The first held remote key recalls or stores preset 0, the next preset 1, and so on.
            OnPresetKey(code - KEY_REMOTE_DISPLAYHELD, kind);
            return TRUE;
        }
        return FALSE;
    }
}

void CRadioPIP::OnSeekButton(BOOL up, int kind)
{
    // While the automatic store runs, every gesture on the seek buttons is dropped.
    if (AutoStoreRuns())
        return;
    switch (kind) {
    case AEV_HOLDSTART:
        PressSeekButton(up, TRUE);
        break;
    case AEV_SHORTPRESS:
        // The look is reset before anything else so a short press never leaves the button looking
        // held.
        PressSeekButton(up, FALSE);
        if (!EndRunningSeek())
            if (IxListedStations* radio = ListedStationsOf(m_pModel))
                radio->TuneNextListed(up);
        break;
    case AEV_LONGPRESS:
        // The button keeps its pressed look: the seek goes on from each
        // station it stops on until the button is let go.
        if (!EndRunningSeek())
            m_pModel->Search().StartSeek(up);
        break;
    case AEV_LONGRELEASE:
        PressSeekButton(up, FALSE);
        break;
    default:
        break;
    }
}

void CRadioPIP::OnStationKey(BOOL up, int kind)
{
    switch (kind) {
    case AEV_HOLDSTART:
        PressSeekButton(up, TRUE);
        break;
    case AEV_SHORTPRESS:
        if (IxListedStations* radio = ListedStationsOf(m_pModel))
            radio->TuneNextListed(up);
        PressSeekButton(up, FALSE);
        break;
    case AEV_LONGRELEASE:
        // Let go after a hold: the button's look goes back too, or the
        // next seek that stops would take it as held and seek on.
        PressSeekButton(up, FALSE);
        // After a hold the step goes out once more on release, beside the steps pushed by the long
        // press and each repeat.
        PushGlobalAction(up ? BTN_NEXT : BTN_PREV, AEV_DEFAULT, 0);
        break;
    case AEV_LONGPRESS:
    case AEV_HOLDREPEAT:
        PushGlobalAction(up ? BTN_NEXT : BTN_PREV, AEV_DEFAULT, 0);
        break;
    default:
        break;
    }
}

void CRadioPIP::OnPresetStepKey(BOOL up, int kind)
{
    switch (kind) {
    case AEV_SHORTPRESS:
        // A short press while a seek runs only ends it; it does not step the preset.
        if (EndRunningSeek())
            break;
        if (up)
            m_pModel->SelectNextPreset();
        else
            m_pModel->SelectPrevPreset();
        break;
    case AEV_LONGPRESS:
        if (EndRunningSeek())
            break;
        m_pModel->Search().StartSeek(up);
        // Pressed after the start so that OnSeekDone, seeing the button held, starts the next seek
        // from each station found.
        PressSeekButton(up, TRUE);
        break;
    case AEV_LONGRELEASE:
        PressSeekButton(up, FALSE);
        break;
    default:
        break;
    }
}

void CRadioPIP::OnPresetKey(int index, int kind)
{
    // A short press recalls the preset with wrap-around; a long press, unless the automatic store
    // runs, stores the current frequency there and selects it.
    if (kind == AEV_SHORTEND) {
        m_pModel->SelectPresetWrapped(index);
    } else if (kind == AEV_LONGPRESS && !AutoStoreRuns()) {
        m_pModel->StorePreset(index, -1);
        m_pModel->SelectPreset(index, TRUE);
    }
}

void CRadioPIP::OnSeekDone()
{
    // The up button is checked first, so if both look pressed the seek goes on upward.
    if (SeekButtonPressed(TRUE))
        m_pModel->Search().ContinueSeek(TRUE);
    else if (SeekButtonPressed(FALSE))
        m_pModel->Search().ContinueSeek(FALSE);
    else
        m_pModel->Search().FinishSeek();
}
