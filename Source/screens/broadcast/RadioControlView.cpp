/*
 * Builds the FM or AM control page and turns keys, buttons and model notices into model calls,
 * queued commands or repainting of its own children. The constructor only records which ids and
 * which model to hear. Attach and Detach start and stop that listening on the attach and detach
 * events, and they also start and stop the level meter. ActionIsInvoked handles model notices
 * first, then the scan button and key, and then dispatches the arrow and key handlers. The pressed
 * look these handlers give the seek arrows is shared state: the sheet's OnSeekDone reads it to
 * decide whether a finished seek step goes on.
 */
#include "Source/screens/broadcast/RadioControlView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/models/FMRadioModel.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"
#include "Source/screens/broadcast/RadioPresetStrip.h"
#include "Source/ui/AudioWidgetCodes.h"
#include "Source/ui/EngineeringAccess.h"
#include "Source/ui/EqPresetPanel.h"
#include "Source/ui/Spectrum.h"
#include "Source/ui/StatusIndicators.h"

#include <new>
#include <string>

namespace {

// These are indexed by the model's band index, which ShowBandTitle checks against kRadioBandCount
// before using it.
constexpr const WCHAR* kRadioControlFmTitles[] = {
    u"\\NAND\\Wren\\Images\\Radio\\radio_title_fm1.bmp",
    u"\\NAND\\Wren\\Images\\Radio\\radio_title_fm2.bmp",
    u"\\NAND\\Wren\\Images\\Radio\\radio_title_fm3.bmp",
};
constexpr const WCHAR* kRadioControlAmTitles[] = {
    u"\\NAND\\Wren\\Images\\Radio\\radio_title_am1.bmp",
    u"\\NAND\\Wren\\Images\\Radio\\radio_title_am2.bmp",
    u"\\NAND\\Wren\\Images\\Radio\\radio_title_am3.bmp",
};
// These are passed to CEqPresetPanel in this order, as two-state pictures.
constexpr const WCHAR* kRadioControlEqPictures[] = {
    u"\\NAND\\Wren\\Images\\Radio\\Radio_flat_all.bmp",    u"\\NAND\\Wren\\Images\\Radio\\Radio_pop_all.bmp",
    u"\\NAND\\Wren\\Images\\Radio\\Radio_rock_all.bmp",    u"\\NAND\\Wren\\Images\\Radio\\Radio_jazz_all.bmp",
    u"\\NAND\\Wren\\Images\\Radio\\Radio_classic_all.bmp", u"\\NAND\\Wren\\Images\\Radio\\Radio_user_all.bmp",
    u"\\NAND\\Wren\\Images\\Radio\\Radio_srs_all.bmp",
};
constexpr const WCHAR* kMeterFolder = u"\\NAND\\Wren\\Images\\Radio\\box\\";
// The number of meter columns and the refresh interval in milliseconds given to CSpectrum.
constexpr int kRadioControlMeterColumns = 14;
constexpr int kRadioControlMeterIntervalMs = 100;

// The keys and buttons the page listens to (any kind).
constexpr int kRadioControlHeard[] = {
    BCC_SEEKUP,      BCC_SEEKDOWN,    BCK_SEEKUP,      BCK_SEEKDOWN,    BCK_FREQUP,      BCK_FREQDOWN,
    BCK_NEXTPRESET,  BCK_PREVPRESET,  BCK_SCAN,        BCK_PRESET1,     BCK_PRESET1 + 1, BCK_PRESET1 + 2,
    BCK_PRESET1 + 3, BCK_PRESET1 + 4, BCK_PRESET1 + 5, BCK_PRESET1 + 6, BCK_PRESET8,     BTN_RADIO_SCAN,
};

// Builds one path per spectrum level, numbered from 01. Level 3, for example, gives the box folder
// followed by "Radio_box_03.bmp".
IxStringArray MeterPictures()
{
    IxStringArray names;
    for (int i = 1; i <= kSpectrumLevels; ++i) {
        std::u16string path(kMeterFolder);
        path += FormatText("Radio_box_%02d.bmp", i).Text();
        names.AddText(path.c_str());
    }
    return names;
}

} // namespace

// Listening is only prepared here. Nothing is heard until Attach calls Listen, so a page that is
// created but never attached gets no actions.
CRadioControlView::CRadioControlView(BOOL fm, CFmAmRadioModel* model)
    : m_bFm(fm), m_pModel(IxRef<CFmAmRadioModel>::Share(model))
{
    for (int id : kRadioControlHeard)
        m_listen.Hear(id, 0);
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

// Detaching here stops the listening and the meter for a page destroyed while still attached.
// Detach does nothing if the page was never attached.
CRadioControlView::~CRadioControlView()
{
    Detach();
}

// ---------------------------------------------------------------------------
// Building

int CRadioControlView::OnCreate(const IxElementParams* params)
{
    // The base view is created first, so that the children and labels have a created parent to be
    // placed in.
    const int result = IxView::OnCreate(params);
    AddChildren();
    AddLabels();
    return result;
}

void CRadioControlView::AddChildren()
{
    BcPlace(this, new (std::nothrow) CIndicatorBar, 0, BcBox(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight));
    BcAddPicture(this, BCC_TITLE, BcBox(0, 6, 183, 62), nullptr);
    // The title's mode button opens the 3D menu.
    BcAddButton(this, FID_EXT_MODEBUTTON, BcBox(669, 11, 125, 54),
                BcPicture(u"\\NAND\\Wren\\Images\\Multi media\\title_mode_all.bmp", 2));
    // This background covers the same box as the four right-hand buttons below it, which are
    // stacked at y 75, 141, 209 and 277.
    BcAddPicture(this, 0, BcBox(661, 75, 139, 405),
                 BcPicture(u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_1.bmp", 1));
    BcAddButton(this, BCC_PIP, BcBox(661, 75, 139, 66), BcPicture(u"\\NAND\\Wren\\Images\\Radio\\pip_all.bmp", 2));
    // The page shows the button for the band it is not. An FM page gets FID_AM, which the sheet
    // treats as the switch to the other band.
    BcAddButton(
        this, m_bFm ? FID_AM : FID_FM, BcBox(661, 141, 139, 68),
        BcPicture(m_bFm ? u"\\NAND\\Wren\\Images\\Radio\\am_all.bmp" : u"\\NAND\\Wren\\Images\\Radio\\fm_all.bmp", 2));
    BcAddButton(this, MSC_SHOWPAGEC, BcBox(661, 209, 139, 68),
                BcPicture(u"\\NAND\\Wren\\Images\\Radio\\clist_all.bmp", 2));
    BcAddButton(this, BTN_RADIO_SCAN, BcBox(661, 277, 139, 68),
                BcPicture(u"\\NAND\\Wren\\Images\\Radio\\Autos_all.bmp", 2));
    BcAddPicture(this, 0, BcBox(0, 75, 661, 405), BcPicture(u"\\NAND\\Wren\\Images\\Radio\\Radio_basicbg.bmp", 1));
    // The up and down buttons only report a hold, with a repeat of 0. The seek arrows below repeat
    // every kRepeatMs once they have been held for kHoldMs.
    BcAddHeldButton(this, MSC_NEXT, BcBox(91, 100, 73, 69),
                    BcPicture(u"\\NAND\\Wren\\Images\\Radio\\Radio_control_up_all.bmp", 2), kHoldMs, 0);
    BcAddHeldButton(this, MSC_PREVIOUS, BcBox(91, 248, 73, 69),
                    BcPicture(u"\\NAND\\Wren\\Images\\Radio\\Radio_control_down_all.bmp", 2), kHoldMs, 0);
    BcAddHeldButton(this, BCC_SEEKUP, BcBox(167, 172, 69, 73),
                    BcPicture(u"\\NAND\\Wren\\Images\\Radio\\Radio_control_right_all.bmp", 2), kHoldMs, kRepeatMs);
    BcAddHeldButton(this, BCC_SEEKDOWN, BcBox(19, 172, 69, 73),
                    BcPicture(u"\\NAND\\Wren\\Images\\Radio\\Radio_control_left_all.bmp", 2), kHoldMs, kRepeatMs);
}

void CRadioControlView::AddLabels()
{
    const DWORD centred = IXF_VCENTER | IXF_HCENTER;
    BcAddLabel(this, RVC_CHANNELNAME, BcBox(264, 102, 159, 20), IXF_VCENTER, bcfont::FONT_NAME, u"");
    // Only the FM page gives its stereo and mono labels ids, so they can be addressed. The AM page
    // has a fixed "MONO" label with id 0.
    if (m_bFm) {
        BcAddLabel(this, RVC_STEREO, BcBox(440, 102, 84, 20), centred, bcfont::FONT_STEREO, u"STEREO");
        BcAddLabel(this, RVC_MONO, BcBox(440, 102, 84, 20), centred, bcfont::FONT_STEREO, u"MONO");
    } else {
        BcAddLabel(this, 0, BcBox(440, 102, 84, 20), centred, bcfont::FONT_STEREO, u"MONO");
    }
    BcAddLabel(this, BCC_PRESETPOS, BcBox(538, 102, 106, 22), centred, bcfont::FONT_LISTTITLE, u"");
    BcAddLabel(this, RVC_FREQUENCY, BcBox(264, 129, 185, 60), IXF_VCENTER | IXF_HEND, bcfont::FONT_FREQUENCY, u"");
    BcAddLabel(this, 0, BcBox(457, 155, 67, 30), IXF_VCENTER, bcfont::FONT_UNIT, m_bFm ? u"MHz" : u"kHz");
    // Seven pictures are loaded into room for eight. After the panel is placed, the loop below
    // gives back this function's own references.
    IxArray<IxImage*> pictures{8};
    for (const WCHAR* path : kRadioControlEqPictures)
        pictures.Add(BcPicture(path, 2));
    BcPlace(this, new (std::nothrow) CEqPresetPanel(0, pictures), 0, BcBox(538, 140, 106, 53));
    for (int i = 0; i < pictures.Count(); ++i)
        if (pictures[i])
            pictures[i]->Release();
    BcPlace(this, new (std::nothrow) CRadioPresetPanel(m_pModel), 0, BcBox(9, 349, 642, 124));
    // The meter gets one picture per level. ACMD_METERSTART and ACMD_METERSTOP, pushed on attach
    // and detach, bracket its use.
    BcPlace(this,
            new (std::nothrow) CSpectrum(MeterPictures(), kRadioControlMeterColumns, kRadioControlMeterIntervalMs),
            BCC_SPECTRUM, BcBox(256, 204, 388, 118));
}

// ---------------------------------------------------------------------------
// Attach and detach

LRESULT CRadioControlView::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        Attach();
    else if (code == IXEV_DETACHED)
        Detach();
    return IxView::OnEvent(code, param);
}

void CRadioControlView::Attach()
{
    // Returning early when the page is already listening means a second attach event neither
    // registers the gesture twice nor queues a second meter start.
    if (!IxGetKernel() || m_listen.IsListening())
        return;
    RegisterEngineeringAccessGesture();
    m_listen.Listen(this, TRUE);
    if (m_pModel)
        ShowBandTitle();
    ShowPresetPosition();
    PushGlobalAction(ACMD_METERSTART, AEV_DEFAULT, 0);
}

void CRadioControlView::Detach()
{
    if (!IxGetKernel() || !m_listen.IsListening())
        return;
    // Detach mirrors Attach step by step: the gesture is removed, listening stops and the
    // meter-stop command is queued.
    RemoveEngineeringAccessGesture();
    m_listen.Listen(this, FALSE);
    PushGlobalAction(ACMD_METERSTOP, AEV_DEFAULT, 0);
}

void CRadioControlView::ShowBandTitle()
{
    // Without a model the band is -1. An out-of-range band leaves the title picture as it was.
    const int band = m_pModel ? m_pModel->GetBandIndex() : -1;
    if (band < 0 || band >= kRadioBandCount)
        return;
    IxImage* picture = BcPicture(m_bFm ? kRadioControlFmTitles[band] : kRadioControlAmTitles[band], 1);
    // The title takes the picture's reference.
    if (!SetChildProperty(this, BCC_TITLE, IXP_IMAGENOW, reinterpret_cast<LPARAM>(picture)) && picture)
        picture->Release();
}

void CRadioControlView::ShowPresetPosition()
{
    // The text starts empty, so the label is cleared when there is no model, no preset list or no
    // matching preset.
    IxString text;
    const std::vector<int>* presets = m_pModel ? m_pModel->GetPresets() : nullptr;
    if (presets) {
        const int frequency = m_pModel->GetFrequency();
        // The first matching preset wins. With presets {875, 981, 981} and a frequency of 981, the
        // text is "2/3".
        for (std::size_t k = 0; k < presets->size(); ++k) {
            if ((*presets)[k] == frequency) {
                text = FormatText("%d/%d", static_cast<int>(k) + 1, static_cast<int>(presets->size()));
                break;
            }
        }
    }
    SetChildText(this, BCC_PRESETPOS, text, TRUE);
}

// ---------------------------------------------------------------------------
// Keys and buttons

int CRadioControlView::ActionIsInvoked(int code, int kind, LPARAM)
{
    // A notice from the model only refreshes the preset position or the band title. The page
    // returns there, before any key handling.
    if (m_pModel && code == m_pModel->GetModelId()) {
        if (kind == RN_FREQUENCY || kind == RN_TUNED || kind == RN_SEEKEND || kind == RN_PRESET
            || kind == RN_PRESETSTORED)
            ShowPresetPosition();
        if (kind == RN_BAND)
            ShowBandTitle();
        return 0;
    }
    // Key actions trigger a repaint at hold start, at a long press and at the default kind, so the
    // arrows' pressed look is redrawn.
    if (IsKeyAction(code) && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        if (IxKernel* kernel = IxGetKernel())
            kernel->RequestRepaint();
    // Starting the automatic store clears the pressed look of all four arrows. Returning 0 lets
    // the button's action still reach the screen.
    if (code == BTN_RADIO_SCAN) {
        for (int id : {int(BCC_SEEKUP), int(BCC_SEEKDOWN), int(MSC_NEXT), int(MSC_PREVIOUS)})
            Press(id, FALSE);
        return 0;
    }
    if (!m_pModel)
        return 0;
    // A short press of the scan key toggles the automatic store. It queues the stop command while
    // the store runs and the start command otherwise.
    if (code == BCK_SCAN) {
        if (kind == AEV_SHORTPRESS)
            PushGlobalAction(m_pModel->Search().IsBsmRunning() ? BTN_RADIO_SCANSTOP : BTN_RADIO_SCAN, AEV_DEFAULT, 0);
        return 0;
    }
    // While the automatic store runs, the arrows and presets are not heard.
    if (m_pModel->Search().IsBsmRunning())
        return 0;
    // Dispatches the arrows and keys. The direct preset keys queue BCA_PRESET with their index:
    // BCK_PRESET1 + 2 gives index 2. A short end is queued as a recall (default kind) and a long
    // press as a store.
    if (code == BCC_SEEKUP || code == BCK_SEEKUP || code == BCC_SEEKDOWN || code == BCK_SEEKDOWN)
        OnSeekArrow(code == BCC_SEEKUP || code == BCK_SEEKUP, kind);
    else if (code == BCK_FREQUP || code == BCK_FREQDOWN)
        OnFrequencyKey(code == BCK_FREQUP, kind);
    else if (code == BCK_NEXTPRESET || code == BCK_PREVPRESET)
        OnPresetKey(code == BCK_NEXTPRESET, kind);
    else if (code >= BCK_PRESET1 && code <= BCK_PRESET8 && (kind == AEV_SHORTEND || kind == AEV_LONGPRESS))
        PushGlobalAction(BCA_PRESET, kind == AEV_SHORTEND ? AEV_DEFAULT : AEV_LONGPRESS, code - BCK_PRESET1);
    return 0;
}

void CRadioControlView::OnSeekArrow(BOOL up, int kind)
{
    // A long press leaves the arrow pressed until the long release. The sheet's OnSeekDone reads
    // that flag to continue the seek, so releasing the arrow ends the seek at its next stop.
    const int id = up ? BCC_SEEKUP : BCC_SEEKDOWN;
    switch (kind) {
    case AEV_HOLDSTART:
        Press(id, TRUE);
        break;
    case AEV_SHORTPRESS:
        Press(id, FALSE);
        if (Seeking())
            CancelSeek();
        else
            NextListed(up);
        break;
    case AEV_LONGPRESS:
        if (Seeking())
            CancelSeek();
        else
            m_pModel->Search().StartSeek(up);
        break;
    case AEV_LONGRELEASE:
        Press(id, FALSE);
        break;
    default:
        break;
    }
}

void CRadioControlView::OnFrequencyKey(BOOL up, int kind)
{
    // A short press briefly shows the arrow pressed around the step. A long press moves the
    // pressed look from the arrow to the up or down button and queues one step, and each hold
    // repeat queues another step.
    const int arrow = up ? BCC_SEEKUP : BCC_SEEKDOWN;
    const int step = up ? MSC_NEXT : MSC_PREVIOUS;
    switch (kind) {
    case AEV_SHORTPRESS:
        Press(arrow, TRUE);
        NextListed(up);
        Press(arrow, FALSE);
        break;
    case AEV_LONGPRESS:
        if (IsPressed(arrow))
            Press(arrow, FALSE);
        Press(step, TRUE);
        PushGlobalAction(step, AEV_DEFAULT, 0);
        break;
    case AEV_HOLDREPEAT:
        PushGlobalAction(step, AEV_DEFAULT, 0);
        break;
    case AEV_LONGRELEASE:
        Press(step, FALSE);
        break;
    default:
        break;
    }
}

void CRadioControlView::OnPresetKey(BOOL up, int kind)
{
    // A long press starts a seek and presses the matching arrow. This lets OnSeekDone continue the
    // seek until the long release clears the arrow.
    const int arrow = up ? BCC_SEEKUP : BCC_SEEKDOWN;
    if (kind == AEV_SHORTPRESS) {
        if (Seeking())
            CancelSeek();
        else if (up)
            m_pModel->SelectNextPreset();
        else
            m_pModel->SelectPrevPreset();
    } else if (kind == AEV_LONGPRESS) {
        if (Seeking()) {
            CancelSeek();
        } else {
            m_pModel->Search().StartSeek(up);
            Press(arrow, TRUE);
        }
    } else if (kind == AEV_LONGRELEASE) {
        Press(arrow, FALSE);
    }
}

void CRadioControlView::Press(int id, BOOL on)
{
    // Skipping the call when the state already matches avoids setting a flag, and asking for a
    // repaint, that changes nothing.
    if (IsPressed(id) == on)
        return;
    SetChildPressed(this, id, on, TRUE);
}

BOOL CRadioControlView::IsPressed(int id)
{
    return ChildHasFlags(this, id, IXF_PRESSED);
}

BOOL CRadioControlView::Seeking() const
{
    // Seeking and CancelSeek use the model without checking it. They are only reached after
    // ActionIsInvoked has returned early for a null model.
    return m_pModel->Search().IsSeeking();
}

void CRadioControlView::CancelSeek()
{
    m_pModel->Search().EndSeek(TRUE, TRUE);
}

void CRadioControlView::NextListed(BOOL up)
{
    // With no stations found yet the band has no list to step through: the
    // key seeks to the next station instead of doing nothing.
    const std::vector<int>* found = m_pModel->GetFoundList();
    if (found && !found->empty())
        m_pModel->TuneNextListed(up);
    else
        m_pModel->Search().StartSeek(up);
}
