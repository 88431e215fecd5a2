/*
 * Runs the FM and AM title bars on top of the shared radio bar: the band picture, the mute
 * indicator and the frequency text. Source keys become seeks, steps through the listed stations,
 * or preset selections. A held seek key's direction is kept in m_nSeekDirection, which decides
 * whether a seek that stops on a station goes on. A step through the listed stations paints the
 * new frequency at once. It tunes only when a short timer fires, or earlier if the bar is detached
 * first.
 */
#include "Source/screens/overlays/OSDRadioView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/ShellIds.h"
#include "Source/models/FMRadioModel.h"
#include "Source/screens/overlays/OSDBarParts.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/RadioCodes.h"

#include <new>
#include <string>

namespace {

// From a step to the next station found to its tune: the bar with the
// new frequency is painted first.
constexpr int kStepTuneDelayMs = 10;

// There is one title picture per band index, and ShowBandTitle picks the frame from the model's
// band, 0 to 2.
constexpr const char16_t* kFmTitles[] = {u"osd_title_fm1.bmp", u"osd_title_fm2.bmp", u"osd_title_fm3.bmp"};
constexpr const char16_t* kAmTitles[] = {u"osd_title_am1.bmp", u"osd_title_am2.bmp", u"osd_title_am3.bmp"};

// Widening each character one by one works because to_string yields only digits and a minus sign.
IxString Decimal(int value)
{
    const std::string digits = std::to_string(value);
    return IxString(std::u16string(digits.begin(), digits.end()).c_str());
}

} // namespace

// These keys are heard only while m_keys follows attach and detach in OnEvent. The keys from
// display to subtitle act as preset keys.
COSDRadioView::COSDRadioView(BOOL fm, RadioModel* model)
    : CRadioOSDView(model), m_bFm(fm), m_keys({{FID_EXT_SEEKUPHELD, 0},
                                               {FID_EXT_SEEKDOWNHELD, 0},
                                               {KEY_REMOTE_LEFTUPHELD, 0},
                                               {KEY_REMOTE_LEFTDOWNHELD, 0},
                                               {KEY_REMOTE_RIGHTUPHELD, 0},
                                               {KEY_REMOTE_RIGHTDOWNHELD, 0},
                                               {FID_EXT_SCANKEY, 0},
                                               {KEY_REMOTE_DISPLAYHELD, 0},
                                               {KEY_REMOTE_SEARCHHELD, 0},
                                               {KEY_REMOTE_RANDOMHELD, 0},
                                               {KEY_REMOTE_MENUHELD, 0},
                                               {KEY_REMOTE_ABREPEATHELD, 0},
                                               {KEY_REMOTE_TITLEHELD, 0},
                                               {KEY_REMOTE_AUDIOHELD, 0},
                                               {KEY_REMOTE_SUBTITLEHELD, 0}})
{
}

LRESULT COSDRadioView::OnEvent(int code, LPARAM param)
{
    m_keys.Follow(this, code);
    switch (code) {
    // A step still waiting to tune is tuned before the bar goes, so it is not lost. TunePending
    // does nothing when no step is pending.
    case IXEV_DETACHED:
        TunePending();
        break;
    case IXEV_TIMER:
        // The step's timer fires here and is consumed with 1.
        if (static_cast<UINT_PTR>(param) == TuneTimerId()) {
            TunePending();
            return 1;
        }
        break;
    default:
        break;
    }
    return CRadioOSDView::OnEvent(code, param);
}

int COSDRadioView::OnCreate(const IxElementParams* params)
{
    const int r = CRadioOSDView::OnCreate(params);
    // Without a model given, the band's own model is taken and its reference adopted.
    if (!m_pModel)
        m_pModel = IxRef<RadioModel>::Adopt(m_bFm ? static_cast<RadioModel*>(GetFMRadioModel()) : GetAMRadioModel());
    AddOsdBackground(this);
    if (m_bFm)
        AddOsdTitleFrames(this, RVC_BAND, {kFmTitles[0], kFmTitles[1], kFmTitles[2]});
    else
        AddOsdTitleFrames(this, RVC_BAND, {kAmTitles[0], kAmTitles[1], kAmTitles[2]});
    AddOsdMute(this);
    AddPopupRow(this, RVC_FREQUENCY,
                RECT{OSDBAR_FREQX, OSDBAR_TEXTY, OSDBAR_FREQX + OSDBAR_FREQWIDTH, OSDBAR_TEXTY + OSDBAR_FREQHEIGHT},
                IXF_VCENTER, PopupFont(OSDBAR_FONTFREQUENCY), u"");
    // The band picture shows at once from the model's current band.
    ShowBandTitle();
    return r;
}

void COSDRadioView::BindChildren()
{
    CRadioOSDView::BindChildren();
    // When the children are bound again, they show the model's current band.
    ShowBandTitle();
}

void COSDRadioView::ShowBandTitle()
{
    const int band = m_pModel ? m_pModel->GetBandIndex() : 0;
    // A band outside 0 to 2 falls back to frame 0; for example, 3 or -1 shows the first picture.
    SetChildProperty(this, RVC_BAND, IXP_FRAME, band >= 0 && band < 3 ? band : 0);
}

void COSDRadioView::FormatFrequency(int frequency, IxString& text) const
{
    text = IxString();
    // A negative frequency leaves the text empty.
    if (frequency < 0)
        return;
    // FM splits the value by hundreds and tens: 9790 gives 97, then 9790 / 10 % 10 = 9, so
    // "97.9MHz" (the last digit is dropped). AM shows the number as it is, so 1035 becomes
    // "1035kHz".
    std::u16string out(Decimal(m_bFm ? frequency / 100 : frequency).Text());
    if (m_bFm) {
        out += u'.';
        out += Decimal(frequency / 10 % 10).Text();
        out += u"MHz";
    } else {
        out += u"kHz";
    }
    text = IxString(out.c_str());
}

BOOL COSDRadioView::Seeking() const
{
    // Gives false without a model.
    return m_pModel && m_pModel->Search().IsSeeking();
}

int COSDRadioView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    const BOOL fromModel = m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()));
    if (fromModel) {
        // Band and rebind notices refresh the picture and still go on to the base.
        if (kind == RN_BAND || kind == RN_REBIND)
            ShowBandTitle();
        // The bar that runs the seek decides whether it goes on.
        if (kind == RN_SEEKDONE && OsdBarActs(this)) {
            OnSeekDone();
            return 1;
        }
        return CRadioOSDView::ActionIsInvoked(code, kind, param);
    }
    if (IsOsdSourceKey(code)) {
        // The bar is shown only when a key was acted on; either way, source keys return 0.
        if (OsdActsOnSourceKey(this, code, kind) && OnSourceKey(code, kind))
            ShowOsdBar();
        return 0;
    }
    // Other actions reach the base only when RadioOsdBarPasses lets them through.
    if (!RadioOsdBarPasses(this, code, kind))
        return 0;
    return CRadioOSDView::ActionIsInvoked(code, kind, param);
}

void COSDRadioView::OnSeekDone()
{
    // A direction left by a held seek key continues the seek that way, so 1 seeks up again. A
    // direction of 0, set once the key is let go, finishes the seek.
    if (m_nSeekDirection != 0)
        m_pModel->Search().ContinueSeek(m_nSeekDirection > 0);
    else
        m_pModel->Search().FinishSeek();
}

BOOL COSDRadioView::OnSourceKey(int code, int kind)
{
    if (!m_pModel)
        return FALSE;
    // The scan key acts only on a short press, and it toggles: with the automatic store running it
    // pushes the stop, otherwise the start.
    if (code == FID_EXT_SCANKEY) {
        if (kind != AEV_SHORTPRESS)
            return FALSE;
        PushGlobalAction(m_pModel->Search().IsBsmRunning() ? BTN_RADIO_SCANSTOP : BTN_RADIO_SCAN, AEV_DEFAULT, 0);
        return TRUE;
    }
    // While the automatic store runs only its own key is heard.
    if (m_pModel->Search().IsBsmRunning())
        return FALSE;
    switch (code) {
    case FID_EXT_SEEKUPHELD:
    case FID_EXT_SEEKDOWNHELD:
        return OnSeekKey(code == FID_EXT_SEEKUPHELD, kind);
    case KEY_REMOTE_LEFTUPHELD:
    case KEY_REMOTE_LEFTDOWNHELD:
        return OnStationKey(code == KEY_REMOTE_LEFTUPHELD, kind);
    case KEY_REMOTE_RIGHTUPHELD:
    case KEY_REMOTE_RIGHTDOWNHELD:
        return OnPresetStepKey(code == KEY_REMOTE_RIGHTUPHELD, kind);
    default:
        // The preset index is the offset from the display key, so the display key is preset 0.
        // This relies on those key codes being consecutive.
        if (code >= KEY_REMOTE_DISPLAYHELD && code <= KEY_REMOTE_SUBTITLEHELD)
            return OnPresetKey(code - KEY_REMOTE_DISPLAYHELD, kind);
        return FALSE;
    }
}

BOOL COSDRadioView::OnSeekKey(BOOL up, int kind)
{
    switch (kind) {
    case AEV_LONGPRESS:
        // The direction is set before the seek is pushed, so the first RN_SEEKDONE already knows
        // to continue.
        m_nSeekDirection = up ? 1 : -1;
        PushGlobalAction(up ? BTN_LEFTUP : BTN_LEFTDOWN, AEV_DEFAULT, 0);
        return TRUE;
    // A short press stops a running seek and clears the direction so nothing continues. With no
    // seek running, it steps to the next listed station.
    case AEV_SHORTEND:
        if (Seeking()) {
            m_nSeekDirection = 0;
            m_pModel->Search().EndSeek(TRUE, TRUE);
        } else {
            StepListed(up);
        }
        return TRUE;
    // Repeats while the key is held are swallowed; the seek goes on through OnSeekDone.
    case AEV_HOLDREPEAT:
        return TRUE;
    case AEV_LONGRELEASE:
        // Letting go clears the direction, so the next seek-done notice finishes the seek.
        m_nSeekDirection = 0;
        return TRUE;
    default:
        return FALSE;
    }
}

void COSDRadioView::StepListed(BOOL up)
{
    IxListedStations* radio = ListedStationsOf(m_pModel);
    // When there is no list, or no next station (-1), the frequency and the timer are left
    // untouched.
    const int next = radio ? radio->SelectNextListed(up) : -1;
    if (next < 0)
        return;
    ShowFrequency(next);
    // The tune waits kStepTuneDelayMs so that the painted frequency appears first.
    SetElementTimer(this, TuneTimerId(), kStepTuneDelayMs);
}

void COSDRadioView::TunePending()
{
    IxKernel* kernel = IxGetKernel();
    // A step is pending only while the tune timer is set, which makes the detach call a no-op
    // otherwise.
    if (!kernel || !IxIsTimerSet(this, TuneTimerId()))
        return;
    KillElementTimer(this, TuneTimerId());
    // Mute, tune, settle and unmute, as every tune; one still running is
    // retuned to the current frequency when it is confirmed.
    if (m_pModel)
        m_pModel->TuneCurrent();
}

BOOL COSDRadioView::OnStationKey(BOOL up, int kind)
{
    if (kind == AEV_SHORTEND) {
        StepListed(up);
        return TRUE;
    }
    // Held, the station key pushes next or previous, but not while a seek runs.
    if ((kind == AEV_LONGPRESS || kind == AEV_HOLDREPEAT) && !Seeking()) {
        PushGlobalAction(up ? BTN_NEXT : BTN_PREV, AEV_DEFAULT, 0);
        return TRUE;
    }
    return FALSE;
}

BOOL COSDRadioView::OnPresetStepKey(BOOL up, int kind)
{
    if (kind == AEV_SHORTEND) {
        // A short press first ends a running seek; only when no seek runs does it move to the next
        // or previous preset.
        if (Seeking())
            m_pModel->Search().EndSeek(TRUE, TRUE);
        else if (up)
            m_pModel->SelectNextPreset();
        else
            m_pModel->SelectPrevPreset();
        return TRUE;
    }
    if (kind == AEV_LONGPRESS || kind == AEV_HOLDREPEAT) {
        // Held, the preset step key pushes the same global actions as a long press of the seek
        // key, but without setting a direction.
        PushGlobalAction(up ? BTN_LEFTUP : BTN_LEFTDOWN, AEV_DEFAULT, 0);
        return TRUE;
    }
    return FALSE;
}

BOOL COSDRadioView::OnPresetKey(int index, int kind)
{
    // m_pModel is not checked here because OnSourceKey returns before reaching this without a
    // model. A short press hands the key's offset to SelectPresetWrapped as it is.
    if (kind == AEV_SHORTEND) {
        m_pModel->SelectPresetWrapped(index);
        return TRUE;
    }
    if (kind == AEV_LONGPRESS) {
        // A long press stores into the preset with -1 as the second argument and then selects that
        // preset.
        m_pModel->StorePreset(index, -1);
        m_pModel->SelectPreset(index, TRUE);
        return TRUE;
    }
    return FALSE;
}
