/*
 * Runs the engineering diagnostic's five checks and keeps their result rows current. Showing the
 * page switches the audio processor to its diagnostic input and turns video on, and leaving it
 * undoes both. While shown, a 200 ms element timer runs one step per tick through RunStep. The SD
 * card and storage flags are process-wide statics: they are seeded from the device manager when
 * the page is built and updated by SetDevicePresent from the screen's device events. The FM and
 * Bluetooth checks go through whichever probe GetEngineeringProbe returns.
 */
#include "Source/screens/settings/EngineeringDiagnostic.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/ModuleVersions.h"
#include "Source/models/FMRadioModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/settings/EngineeringMode.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Debug.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/File.h"
#include "platform/os/Sync.h"

#include <string>

namespace {

// The unit's own: the FM radio model and the Bluetooth module's version
// text, which the Bluetooth link keeps once the module has told it.
class CUnitProbe : public IEngineeringProbe {
public:
    // A null model makes TuneFm give FALSE and FmFrequency give -1, the interface's no-tuner
    // answers, so the FM check then fails.
    BOOL TuneFm(int frequency) override
    {
        const auto fm = IxAdopt(GetFMRadioModel());
        return fm ? fm->TuneTo(frequency) : FALSE;
    }
    int FmFrequency() override
    {
        const auto fm = IxAdopt(GetFMRadioModel());
        return fm ? fm->GetTunedFrequency() : -1;
    }
    IxString BluetoothVersion() override { return ModuleVersionText(ModuleText::Bluetooth); }
};

IEngineeringProbe* g_probe = nullptr;

// The flags of the cards and the storage, from the device events.
BOOL g_sd1 = FALSE;
BOOL g_sd2 = FALSE;
BOOL g_storage = FALSE;

constexpr WCHAR kSubImage[] = u"\\NAND\\Wren\\Images\\etc\\diagnostic_subimg.bmp";
constexpr WCHAR kClose[] = u"\\NAND\\Wren\\Images\\etc\\cam_close_all.bmp";
constexpr WCHAR kHardDisk[] = u"\\HDD";
constexpr BYTE kAudioDiagnostic = 5; // the audio processor's input while the checks run
constexpr BYTE kAudioNormal = 3;
// Row i has id ID_FM + i and sits at x 460, y 144 + 56 * i, so the five 250 x 32 rows are at y
// 144, 200, 256, 312 and 368.
constexpr int kRowX = 460, kRowY = 144, kRowDy = 56, kRowWidth = 250, kRowHeight = 32;

constexpr WCHAR kChecking[] = u"Checking";
constexpr WCHAR kSuccess[] = u"Success";
constexpr WCHAR kFail[] = u"Fail";
constexpr WCHAR kEnable[] = u"Enable";
constexpr WCHAR kDisable[] = u"Disable";

LPCWSTR EnableText(BOOL on)
{
    return on ? kEnable : kDisable;
}

BOOL IsPresent(int device)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    return center && center->Devices().GetState(device) >= IXDEV_PRESENT;
}

} // namespace

void SetEngineeringProbe(IEngineeringProbe* probe)
{
    g_probe = probe;
}

IEngineeringProbe& GetEngineeringProbe()
{
    static CUnitProbe unit;
    // The installed probe takes precedence. Passing null to SetEngineeringProbe falls back to the
    // unit probe, which is built on first use. The caller must keep an installed probe alive for
    // as long as it stays set.
    return g_probe ? *g_probe : unit;
}

void CEngineering_Diagnostic::SetDevicePresent(int device, BOOL present)
{
    // Devices other than the two cards and USB are ignored. Because the flags are static, events
    // that arrive while no diagnostic page exists still count.
    if (device == DEVNO_SD0)
        g_sd1 = present;
    else if (device == DEVNO_SD1)
        g_sd2 = present;
    else if (device == DEVNO_USB)
        g_storage = present;
}

CEngineering_Diagnostic::CEngineering_Diagnostic()
    : CEngineeringPage(u"\\NAND\\Wren\\Images\\etc\\diagnostic_title.bmp")
{
}

void CEngineering_Diagnostic::AddElements()
{
    AddStateImage(this, EngineeringMode::ID_MENU, Box(669, 11, 125, 54), kClose, 2, kTwoFrameStates);
    AddStateImage(this, 0, Box(115, 144, 254, 257), kSubImage, 1);
    // Row ids follow the step order, from ID_FM to ID_CAMERA, and each row reads Checking until
    // its step runs.
    for (int i = 0; i < kSteps; ++i)
        AddText(this, ID_FM + i, Box(kRowX, kRowY + kRowDy * i, kRowWidth, kRowHeight), IXF_HCENTER | IXF_VCENTER,
                FONTSLOT_POPUPTEXT, kChecking);
    BYTE status[kTiltStatusSize] = {};
    if (GetUnitLink().m_hConnection.IoctlOut(static_cast<DWORD>(ConnectionIoctl::TiltStatus), status, sizeof(status)))
        NKDbgPrintfW(u"[CEngineering_Diagnostic] Get DeviceStatus Success \r\n");
    // The flags start from what the unit knows now: cards put in while the
    // screen was not shown count as present, cards taken out as absent.
    g_sd1 = IsPresent(DEVNO_SD0);
    g_sd2 = IsPresent(DEVNO_SD1);
    g_storage = IsPresent(DEVNO_USB);
}

LRESULT CEngineering_Diagnostic::OnEvent(int code, LPARAM param)
{
    CUnitLink& link = GetUnitLink();
    switch (code) {
    case IXEV_ATTACHED:
        // The audio source is switched before video is turned on, and the 1 s sleep blocks the
        // user-interface thread while the source settles.
        link.m_hAudio.IoctlByte(static_cast<DWORD>(AudioIoctl::MainSource), kAudioDiagnostic);
        Sleep(kAudioSettleMs);
        link.m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 1);
        break;
    case IXEV_PAUSED:
        // Arms the step timer only while steps remain, so a page whose checks have finished does
        // not run them again.
        if (m_nStep < kSteps)
            SetElementTimer(this, TIMER_STEP, kStepMs);
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) != TIMER_STEP)
            break;
        // The timer is killed, one step runs and advances m_nStep, and the timer is re-armed only
        // if another step remains. After the fifth tick m_nStep is 5 and the timer stays off.
        // Handled ticks return 1 without reaching the base class.
        KillElementTimer(this, TIMER_STEP);
        if (m_nStep < kSteps)
            RunStep(m_nStep++);
        if (m_nStep < kSteps)
            SetElementTimer(this, TIMER_STEP, kStepMs);
        return 1;
    case IXEV_DETACHED:
        // Teardown reverses the attach order, killing the timer first so that no step runs after
        // video and audio are put back.
        KillElementTimer(this, TIMER_STEP);
        link.m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 0);
        link.m_hAudio.IoctlByte(static_cast<DWORD>(AudioIoctl::MainSource), kAudioNormal);
        break;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

void CEngineering_Diagnostic::ShowCards(BOOL repaint)
{
    // For example, with SD1 out and SD2 in, the row reads "SD1:Disable  SD2:Enable".
    const std::u16string text = std::u16string(u"SD1:") + EnableText(g_sd1) + u"  SD2:" + EnableText(g_sd2);
    SetChildText(this, ID_SDCARDS, IxString(text.c_str()), repaint);
}

void CEngineering_Diagnostic::ShowStorage(BOOL repaint)
{
    SetChildText(this, ID_STORAGE, IxString(EnableText(g_storage)), repaint);
}

void CEngineering_Diagnostic::ShowCameraSignal(BOOL signaled, BOOL repaint)
{
    SetChildText(this, ID_CAMERA, IxString(signaled ? u"Signaled" : u"NoSignal"), repaint);
}

void CEngineering_Diagnostic::RunStep(int step)
{
    switch (step) {
    case 0: {
        IEngineeringProbe& probe = GetEngineeringProbe();
        int frequency = -1;
        // 9190 in the probe's 10 kHz units is 91.90 MHz. The check passes only when the tuner
        // reports exactly that after the 500 ms settle; a failed tune leaves -1, which reads as
        // Fail.
        if (probe.TuneFm(kFmTestFrequency)) {
            Sleep(kFmSettleMs);
            frequency = probe.FmFrequency();
        }
        SetChildText(this, ID_FM, IxString(frequency == kFmTestFrequency ? kSuccess : kFail), TRUE);
        break;
    }
    case 1: {
        const BOOL known = !GetEngineeringProbe().BluetoothVersion().IsEmpty();
        SetChildText(this, ID_BLUETOOTH, IxString(known ? kSuccess : kFail), TRUE);
        break;
    }
    case 2:
        ShowCards(TRUE);
        break;
    case 3: {
        // This step tests for the \HDD folder directly instead of reading the storage flag, so a
        // missing path or a plain file of that name shows Disable.
        const DWORD attributes = GetFileAttributesW(kHardDisk);
        const BOOL folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        SetChildText(this, ID_STORAGE, IxString(EnableText(folder)), TRUE);
        break;
    }
    default:
        // Step 4, like any other unlisted value, writes Signaled to the camera row; the screen's
        // FID_EXT_AUXSIGNAL actions rewrite that row later.
        ShowCameraSignal(TRUE, TRUE);
        break;
    }
}
