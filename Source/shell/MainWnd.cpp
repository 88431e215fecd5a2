/*
 * Serves the shell's main window. At creation it opens the unit's drivers and reports their start
 * state. After that it turns notices from the micom, the board, the remote control, the navigation
 * program and the voice program into kernel actions, keys and device notices on the kernel frame.
 * Keys are looked up in two tables, kMicomKeys and kRemoteKeys, which give each key's command,
 * button and way of acting; the same tables feed KeyTable. The micom, board and remote handlers
 * hold an IxBusyScope on the frame, so the actions they post are delivered together when the
 * handler ends. Unit state is written through CUnitStateWriter and read back through the unit
 * link, and many handlers first check InitComplete, the power state and VoiceActive.
 */
#include "Source/shell/MainWnd.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/ShellQuery.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/tilt/ExDeviceTilt.h"
#include "Source/models/ModelCenter.h"
#include "Source/screens/settings/RearViewSheet.h"
#include "Source/shell/LumoBridge.h"
#include "Source/shell/NaviReport.h"
#include "Source/shell/PlayerFrame.h"
#include "Source/shell/ViewCenter.h"
#include "Source/ui/GateUiLayer.h"
#include "Source/ui/HangulAutomaton.h"
#include "Source/ui/SoftKeyboardLink.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Handle.h"
#include "platform/gfx/Screen.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/File.h"
#include "platform/io/MicomDriver.h"
#include "platform/io/RawDisk.h"
#include "platform/io/RemoteDriver.h"
#include "platform/os/Sync.h"
#include "platform/os/Thread.h"
#include "platform/unit/Unit.h"
#include "platform/unit/UnitQuery.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

// The shell's registered messages, registered before the entry in this
// order (the driver headers name those of the drivers).
namespace {

// The unit's disc state is the value of the board's last disc notice.
void SetDiscState(BoardDiscValue value)
{
    // The board value is stored unchanged as the DiscState word.
    CUnitStateWriter::Set(UnitState::DiscState, static_cast<int>(value));
}
// Each name is registered once, during static initialisation. Any process registering the same
// name gets the same message number, and the message map below routes on these numbers.
const UINT s_uQmrBroadcast = RegisterWindowMessageW(kNaviNoticeMessageName);
const UINT s_uFromMain = RegisterWindowMessageW(kFromMainName);
const UINT s_uFromMicom = RegisterWindowMessageW(kMicomMessageName);
const UINT s_uFromBoard = RegisterWindowMessageW(kBoardMessageName);
const UINT s_uFromRemote = RegisterWindowMessageW(kRemoteMessageName);
const UINT s_uTdmbResetChannel = RegisterWindowMessageW(kTdmbResetChannelName);
const UINT s_uTdmbAudioChange = RegisterWindowMessageW(kTdmbAudioChangeName);
const UINT s_uTdmbReconfig = RegisterWindowMessageW(kTdmbReconfigName);
[[maybe_unused]] const UINT s_uMainToDual = RegisterWindowMessageW(kMainToDualName); // registered, not handled
const UINT s_uFromVoice = RegisterWindowMessageW(kVoiceMessageName);
const UINT s_uUnitQuery = RegisterWindowMessageW(kUnitQueryMessageName);
} // namespace

IX_BEGIN_MESSAGE_MAP(CMainWnd, IxFrameWnd)
IX_ON_MESSAGE(WM_PAINT, IxSig_WL, OnPaintMessage)
IX_ON_MESSAGE(WM_SHELL_CAMERAREPORT, IxSig_WL, OnCameraReport)
IX_ON_MESSAGE(WM_COPYDATA, IxSig_WL, DoCopyData)
IX_ON_MESSAGE(WM_MOUSEMOVE, IxSig_Mouse, OnMouseMove)
IX_ON_MESSAGE(WM_LBUTTONDOWN, IxSig_Mouse, DoLButtonDown)
IX_ON_MESSAGE(WM_LBUTTONUP, IxSig_Mouse, DoLButtonUp)
IX_ON_MESSAGE(WM_CREATE, IxSig_Create, DoCreate)
IX_ON_MESSAGE(WM_DESTROY, IxSig_Fixed, DoDestroy)
IX_ON_MESSAGE(WM_TIMER, IxSig_Timer, OnTimer)
IX_ON_MESSAGE(s_uFromMain, IxSig_WL, DoFromMain)
IX_ON_MESSAGE(s_uQmrBroadcast, IxSig_WL, OnQmrBroadcast)
IX_ON_MESSAGE(s_uFromMicom, IxSig_WL, DoFromMicom)
IX_ON_MESSAGE(s_uFromBoard, IxSig_WL, DoFromBSP)
IX_ON_MESSAGE(s_uFromRemote, IxSig_WL, DoFromRemocon)
IX_ON_MESSAGE(WM_SHELL_WAVEINOPEN, IxSig_WL, OnWaveInOpen)
IX_ON_MESSAGE(WM_SHELL_WAVEINCLOSE, IxSig_WL, OnWaveInClose)
IX_ON_MESSAGE(WM_SHELL_WAVEINDATA, IxSig_WL, OnWaveInData)
IX_ON_MESSAGE(s_uFromVoice, IxSig_WL, DoFromVoice)
IX_ON_MESSAGE(s_uTdmbResetChannel, IxSig_WL, OnIgnored)
IX_ON_MESSAGE(s_uTdmbAudioChange, IxSig_WL, OnTdmbAudioChange)
IX_ON_MESSAGE(s_uTdmbReconfig, IxSig_WL, OnIgnored)
IX_ON_MESSAGE(s_uUnitQuery, IxSig_WL, OnUnitQuery)
IX_END_MESSAGE_MAP()

namespace {

// ---------------------------------------------------------------------------
// The micom's keys

enum class KeyCondition : BYTE {
    None,
    Blocked,  // while keys are blocked: only the colour-key cover goes (ACMD_COVERREMOVE), and stop
    NoCamera, // nothing while a camera view is shown
};

enum class MicomKeyAction : BYTE {
    Key,           // kernel key press and release
    KeyThenPress,  // kernel key; a press also reports a key press
    AvNavi,        // down: to the kernel application object, then the AV/NAVI key; up: its release
    Voice,         // the voice key
    NotifyOnDown,  // down: the command at once
    EncoderLogged, // the encoder's steps are logged only
};

struct MicomKeyRow {
    // Matched against the high 16 bits of the micom's key word.
    MicomKey key;
    const WCHAR* name; // null: a steering key, logged by its code
    MicomKeyAction action;
    // The kernel key or action id. It is 0 for the voice and encoder rows, whose actions do not
    // use it.
    int command;
    // The button passed with the kernel key; 0 when the key has none.
    int button;
    // Checked in order, first then second. Blocked, with the colour-key cover up, posts
    // ACMD_COVERREMOVE and ends the key. NoCamera, with a camera view up, ends the key silently.
    // The voice rows check NoCamera first, so with a camera shown they never lift the cover.
    KeyCondition first;
    KeyCondition second;
};

using KC = KeyCondition;
using MKA = MicomKeyAction;

// A key with no row is dropped, but only after MicomKeyIsLetThrough has posted its user-activity
// actions. If a key had two rows, the lookup in _doKeyFromBSP would keep the later one.
constexpr MicomKeyRow kMicomKeys[] = {
    {MicomKey::Mute, u"NEC_MSG_HK_MUTE", MKA::KeyThenPress, KEY_MUTE, 0, KC::Blocked, KC::None},
    {MicomKey::VolumeDown, u"NEC_MSG_HK_VOL_DOWN", MKA::Key, KEY_VOLDOWN, BTN_VOLDOWN, KC::Blocked, KC::None},
    {MicomKey::VolumeUp, u"NEC_MSG_HK_VOL_UP", MKA::Key, KEY_VOLUP, BTN_VOLUP, KC::Blocked, KC::None},
    {MicomKey::AvNavi, u"NEC_MSG_HK_AV_NAVI", MKA::AvNavi, ACMD_KEY_MODE, 0, KC::Blocked, KC::None},
    {MicomKey::Voice, u"NEC_MSG_HK_VOICE", MKA::Voice, 0, 0, KC::NoCamera, KC::Blocked},
    {MicomKey::Tilt, u"NEC_MSG_HK_TILT", MKA::Key, KEY_TILT, 0, KC::Blocked, KC::NoCamera},
    {MicomKey::RightEncoder, u"NEC_MSG_HK_RIGHT_ENC", MKA::EncoderLogged, 0, 0, KC::None, KC::None},
    {MicomKey::SteeringSeekUp, nullptr, MKA::Key, KEY_SEEKUP, BTN_NEXT, KC::Blocked, KC::None},
    {MicomKey::SteeringSeekDown, nullptr, MKA::Key, KEY_SEEKDOWN, BTN_PREV, KC::Blocked, KC::None},
    {MicomKey::SteeringMode, nullptr, MKA::Key, KEY_STEERINGMODE, 0, KC::Blocked, KC::None},
    {MicomKey::SteeringMute, nullptr, MKA::Key, KEY_STEERINGMUTE, 0, KC::Blocked, KC::None},
    {MicomKey::SteeringVolumeUp, nullptr, MKA::Key, KEY_VOLUP, BTN_VOLUP, KC::Blocked, KC::None},
    {MicomKey::SteeringVolumeDown, nullptr, MKA::Key, KEY_VOLDOWN, BTN_VOLDOWN, KC::Blocked, KC::None},
    {MicomKey::SteeringPower, nullptr, MKA::KeyThenPress, KEY_POWER, 0, KC::Blocked, KC::None},
    {MicomKey::SteeringVoice, nullptr, MKA::Voice, 0, 0, KC::NoCamera, KC::Blocked},
    {MicomKey::SteeringPhoneOff, nullptr, MKA::NotifyOnDown, FID_EXT_ENDCALLKEY, 0, KC::Blocked, KC::None},
    {MicomKey::SteeringPhoneOn, nullptr, MKA::Key, KEY_PHONEOFF, 0, KC::NoCamera, KC::Blocked},
};

// ---------------------------------------------------------------------------
// The remote control's keys

enum class RemoteAction : BYTE {
    Key,          // kernel key press and release
    NotifyPress,  // press: the command at once
    PostPress,    // press: the command queued
    KeyModeVoice, // kernel key; a press also stops voice recognition
};

struct RemoteKeyRow {
    // Matched against the remote message's lParam.
    RemoteKey key;
    const WCHAR* name; // null: not logged by name
    RemoteAction action;
    int command;
    int button;
    // Sent as FID_OCCUR_USER_EVENT's value each time the key acts as a press.
    int userValue;      // the value of the user activity
    // With this set, a Repeat state is handled like a Down: it posts the user event and presses
    // the key again.
    bool repeatPresses; // a repeat acts as a press
    // Volume rows post no FID_EXT_KEYPRESS on a press.
    bool volume;        // a press reports no key press
};

using RA = RemoteAction;

// A key missing from this table still posts FID_EXT_KEYPRESS on a press and can lift the cover,
// but does nothing else.
constexpr RemoteKeyRow kRemoteKeys[] = {
    {RemoteKey::Display, u"K22_DISP_AV", RA::Key, KEY_REMOTE_DISPLAY, BTN_DISPLAY, 0, false, false},
    {RemoteKey::Pbc, u"K32_PBC_AV", RA::NotifyPress, FID_EXT_REMOTEPBC, 0, 0, false, false},
    {RemoteKey::MenuPlayPause, u"K16_MENU_PLAY_PAUSE_AV_NAVI", RA::Key, KEY_REMOTE_PLAYPAUSE, BTN_PLAYPAUSE, 0, false,
     false},
    {RemoteKey::Angle, u"K30_ANGLE_AV", RA::Key, KEY_REMOTE_ANGLE, BTN_ANGLE, 0, false, false},
    {RemoteKey::Random, u"K24_RANDOM_AV", RA::Key, KEY_REMOTE_RANDOM, BTN_RANDOM, 0, false, false},
    {RemoteKey::Return, u"K4_RETURN_AV", RA::NotifyPress, FID_EXT_REMOTERETURN, 0, 0, false, false},
    {RemoteKey::UpDown, u"K33_UPDOWN_AV", RA::Key, KEY_REMOTE_UPDOWN, 0, 1, false, false},
    {RemoteKey::JogDown, u"K12_JOG_DOWN_AV_NAVI", RA::Key, KEY_REMOTE_JOGDOWN, BTN_JOGDOWN, 0, false, false},
    {RemoteKey::Power, u"K1_POWER_AV", RA::Key, KEY_POWER, 0, 1, false, false},
    {RemoteKey::Zoom, u"K31_ZOOM_AV", RA::Key, KEY_REMOTE_ZOOM, BTN_ZOOM, 0, false, false},
    {RemoteKey::Repeat, nullptr, RA::Key, KEY_REMOTE_REPEAT, BTN_REPEAT, 0, false, false},
    {RemoteKey::VolumeDown, u"K17_VOLUME_DOWN_AV", RA::Key, KEY_VOLDOWN, BTN_VOLDOWN, 1, false, true},
    {RemoteKey::LeftDown, nullptr, RA::Key, KEY_REMOTE_LEFTDOWN, BTN_LEFTDOWN, 0, true, false},
    {RemoteKey::AbRepeat, u"K26_AB_RPT_AV", RA::Key, KEY_REMOTE_ABREPEAT, BTN_ABREPEAT, 0, false, false},
    {RemoteKey::RightDown, nullptr, RA::Key, KEY_REMOTE_RIGHTDOWN, BTN_PREV, 0, false, false},
    {RemoteKey::JogRight, u"K14_JOG_RIGHT_AV_NAVI", RA::Key, KEY_REMOTE_JOGRIGHT, BTN_JOGRIGHT, 0, false, false},
    {RemoteKey::AvNavi, nullptr, RA::NotifyPress, ACMD_KEY_MODE, 0, 0, false, false},
    {RemoteKey::Search, u"K23_SERCH_AV", RA::Key, KEY_REMOTE_SEARCH, BTN_SEARCH, 0, false, false},
    {RemoteKey::VolumeUp, u"K18_VOLUME_UP_AV", RA::Key, KEY_VOLUP, BTN_VOLUP, 1, false, true},
    {RemoteKey::JogLeft, u"K13_JOG_LEFT_AV_NAVI", RA::Key, KEY_REMOTE_JOGLEFT, BTN_JOGLEFT, 0, false, false},
    {RemoteKey::LeftUp, u"K7_LEFT_UP_AV", RA::Key, KEY_REMOTE_LEFTUP, BTN_LEFTUP, 0, true, false},
    {RemoteKey::Menu, u"K25_MENU_AV", RA::Key, KEY_REMOTE_MENU, BTN_MENU, 0, false, false},
    {RemoteKey::RightUp, u"K9_RIGHT_UP_AV", RA::Key, KEY_REMOTE_RIGHTUP, BTN_NEXT, 0, false, false},
    {RemoteKey::Navi, u"K19_BTN_NAVI_AV", RA::Key, KEY_REMOTE_NAVI, BTN_NAVI, 0, false, false},
    {RemoteKey::JogCenter, u"K15_JOG_CENTER_AV_NAVI", RA::Key, KEY_REMOTE_JOGCENTER, BTN_JOGCENTER, 0, false, false},
    {RemoteKey::Stop, u"K6_STOP_AV", RA::PostPress, FID_EXT_REMOTESTOP, 0, 0, false, false},
    {RemoteKey::Audio, u"K28_AUDIO_AV", RA::Key, KEY_REMOTE_AUDIO, BTN_AUDIO, 0, true, false},
    {RemoteKey::JogUp, u"K11_JOG_UP_AV_NAVI", RA::Key, KEY_REMOTE_JOGUP, BTN_JOGUP, 0, false, false},
    {RemoteKey::Mode, u"K5_MODE_AV", RA::KeyModeVoice, KEY_REMOTE_MODE, 0, 1, false, false},
    {RemoteKey::Title, u"K27_TITLE_AV", RA::Key, KEY_REMOTE_TITLE, BTN_TITLE, 0, false, false},
    {RemoteKey::Subtitle, u"K29_SUBTITLE_AV", RA::Key, KEY_REMOTE_SUBTITLE, BTN_SUBTITLE, 0, false, false},
    {RemoteKey::Mute, u"K3_MUTE_AV", RA::Key, KEY_STEERINGMUTE, 0, 1, false, false},
};

// Takes the message first in this thread's queue when it is a key the
// micom reported to the window.
bool TakeNextMicomKey(HWND hwnd, MSG& next)
{
    // The first peek leaves the queue untouched. A message is removed only when the head of the
    // queue is a micom key for this window, so any other message keeps its place ahead of later
    // keys.
    return PeekMessageW(&next, nullptr, 0, 0, PM_NOREMOVE) && next.hwnd == hwnd && next.message == s_uFromMicom
        && next.wParam == static_cast<WPARAM>(MicomNotice::Key)
        && PeekMessageW(&next, hwnd, s_uFromMicom, s_uFromMicom, PM_REMOVE);
}

} // namespace

// Micom rows come first, then remote rows, each in table order. Rows are kept even when their
// command and button repeat.
std::vector<CMainWnd::KeyTableRow> CMainWnd::KeyTable()
{
    std::vector<KeyTableRow> rows;
    for (const MicomKeyRow& row : kMicomKeys)
        rows.push_back({row.command, row.button});
    for (const RemoteKeyRow& row : kRemoteKeys)
        rows.push_back({row.command, row.button});
    return rows;
}

namespace {

// ---------------------------------------------------------------------------
// Steering-key learning results (values 16 ... 27)

struct LearnRow {
    const WCHAR* name;
    int action;
};

// kLearnResults is indexed by the value minus this base, so its order must follow the learned
// values: kFirstLearnValue + 2 picks FID_EXT_LEARN_MODE.
constexpr DWORD kFirstLearnValue = kSteeringLearnedBase;
constexpr LearnRow kLearnResults[] = {
    {u"NEC_D0_SET_SK_SEEK_UP_OK", FID_EXT_LEARN_SEEKUP},
    {u"NEC_D0_SET_SK_SEEK_DOWN_OK", FID_EXT_LEARN_SEEKDOWN},
    {u"NEC_D0_SET_SK_MODE_OK", FID_EXT_LEARN_MODE},
    {u"NEC_D0_SET_SK_MUTE_OK", FID_EXT_LEARN_MUTE},
    {u"NEC_D0_SET_SK_VOLUME_UP_OK", FID_EXT_LEARN_VOLUP},
    {u"NEC_D0_SET_SK_VOLUME_DOWN_OK", FID_EXT_LEARN_VOLDOWN},
    {u"NEC_D0_SET_SK_POWER_OK", FID_EXT_LEARN_POWER},
    {u"NEC_D0_SET_SK_VOICE_ON_OK", FID_EXT_LEARN_VOICEON},
    {u"NEC_D0_SET_SK_PHONE_OFF_OK", FID_EXT_LEARN_PHONEOFF},
    {u"NEC_D0_SET_SK_PHONE_ON_OK", FID_EXT_LEARN_PHONEON},
    {u"NEC_D0_SET_SK_ADD_OK", FID_EXT_LEARN_ADD},
    {u"NEC_D0_SET_SK_ALL_DELETE_OK", FID_EXT_LEARN_ALLDELETE},
};

bool IsDown(DWORD state)
{
    // Every other state, the encoder's included, counts as not down.
    return state == static_cast<DWORD>(MicomKeyState::Down);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and creation

CMainWnd::CMainWnd()
{
    // Both named events are auto-reset and start unsignalled. A null handle is tolerated: every
    // later SetEvent and CloseHandle checks it first.
    m_hShellStart = CreateEventW(nullptr, FALSE, FALSE, kShellStartEvent);
    m_hShellPowerOff = CreateEventW(nullptr, FALSE, FALSE, kShellPowerOffEvent);
    // The soft keyboard composes Hangul syllables from the typed jamo.
    SetHangulInput(&GetHangulAutomaton());
    // Pages that empty their text field empty the composition with it.
    SetSoftKeyboardReset([](void* owner) { static_cast<CMainWnd*>(owner)->ResetSoftKeyboardText(); }, this);
}

CMainWnd::~CMainWnd()
{
    // The reset callback holds this pointer, so it is cleared before anything else goes.
    ClearSoftKeyboardReset(this);
    // Stopped here as well as in DoDestroy, so it is stopped even when the window was never
    // destroyed.
    m_detachSd0.Stop(3000);
    if (m_hShellPowerOff)
        CloseHandle(m_hShellPowerOff);
    if (m_hShellStart)
        CloseHandle(m_hShellStart);
}

IxKernelFrame* CMainWnd::NewKernelFrame(HINSTANCE instance)
{
    // Null when memory runs out.
    return new (std::nothrow) CPlayerFrame(instance, this);
}

LRESULT CMainWnd::DoCreate(CREATESTRUCTW* cs, INT_PTR arg)
{
    CUnitLink& link = GetUnitLink();
    // The unit starts as ACC on, no rear camera and no park brake before any driver answers.
    // ReportMicomState and DoPark overwrite these from the drivers.
    CUnitStateWriter::Set(UnitState::AccOn, 1);
    CUnitStateWriter::Set(UnitState::RearCamera, 0);
    CUnitStateWriter::Set(UnitState::ParkBrake, 0);
    link.m_hAudio.Open(u"ASP1:");
    // The mere presence of the flag file sets ParkSignalOff, which makes DoPark take the park
    // signal as unused.
    if (GetFileAttributesW(kParkSignalOffFlag) != INVALID_FILE_ATTRIBUTES)
        CUnitStateWriter::Set(UnitState::ParkSignalOff, 1);
    // The status block is read as soon as the micom opens, before the base creation makes the
    // frame.
    if (link.m_hMicom.Open(u"NEC1:"))
        CheckStatusBlock();

    // On failure the remaining devices are never opened, and the shell start event is not set.
    if (IxFrameWnd::DoCreate(cs, arg) == -1)
        return -1;

    m_softKeys.Reset();
    // The reports need m_hWnd and the frame, which exist only after the base creation.
    if (link.m_hMicom.IsOpen())
        ReportMicomState();
    if (link.m_hConnection.Open(u"CST1:"))
        ReportConnectionState();
    if (link.m_hRemote.Open(u"RMT1:")) {
        HWND self = m_hWnd;
        // The remote driver is given this window's handle; only success is logged.
        if (link.m_hRemote.IoctlIn(static_cast<DWORD>(RemoteIoctl::Register), &self, sizeof(self)))
            NKDbgPrintfW(u"Remote Control Handle reistered successfully \r\n");
    }
    link.m_hDmb.Open(u"DMB1:");
    // Signalled once every open has been tried, whether or not each open succeeded.
    if (m_hShellStart)
        SetEvent(m_hShellStart);
    m_detachSd0.Run();
    return 0;
}

void CMainWnd::CheckStatusBlock()
{
    IxDeviceHandle& micom = GetUnitLink().m_hMicom;
    BYTE block[kMicomBlock0Size] = {};
    DWORD read = 0;
    // The checked read is tried first and must fill the whole block. Otherwise the block is zeroed
    // and read again without the check, and that block's sum is logged.
    bool ok = micom.Ioctl(IoctlCode(MicomIoctl::ReadBlock0Checked), nullptr, 0, block, kMicomBlock0Size, &read)
        && read == kMicomBlock0Size;
    if (!ok) {
        std::memset(block, 0, sizeof(block));
        read = 0;
        ok = micom.Ioctl(IoctlCode(MicomIoctl::ReadBlock0), nullptr, 0, block, kMicomBlock0Size, &read)
            && read == kMicomBlock0Size;
        NKDbgPrintfW(u"CModelCenter::Create()   CheckSum %d", static_cast<int>(Block0Sum(block)));
    }
    const DWORD sum = Block0Sum(block);
    // A block is kept only when both reads did not fail, its sum is non-zero, and the stored word
    // at kMicomBlock0SumOffset equals that sum. Anything else falls back to the defaults.
    if (!ok || sum == 0 || platform::GetRawWord(block + kMicomBlock0SumOffset) != sum) {
        // Nothing of a refused block is trusted: the decisions below are
        // made on the factory defaults alone.
        std::memset(block, 0, sizeof(block));
        DefaultBlock0(block);
    }
    int lastView = 0;
    // Scans the words at B0_VIEWHISTORY + 16, +12, +8, +4 and +0, and stops at the first non-zero
    // one. With words at +16 and +12 zero and FID_MOVIE at +8, lastView is FID_MOVIE. When all
    // five words are zero, lastView stays 0.
    for (int offset = B0_VIEWHISTORY + 16; offset >= static_cast<int>(B0_VIEWHISTORY) && lastView == 0; offset -= 4)
        lastView = static_cast<int>(platform::GetRawWord(block + offset));
    const int movieStorage = block[73];
    const int musicStorage = block[74];
    NKDbgPrintfW(u" fid : %d,  Movie Storage: %d, Music Storage: %d \r\n", lastView, movieStorage, musicStorage);
    // The first-SD event is signalled only when the last view is the movie or music view and that
    // view's storage byte names DEVNO_SD1.
    if ((lastView == FID_MOVIE && movieStorage == DEVNO_SD1) || (lastView == FID_MUSIC && musicStorage == DEVNO_SD1)) {
        // The named event is created, set and closed at once; a failed create skips it.
        if (HANDLE firstSd = CreateEventW(nullptr, FALSE, FALSE, kFirstSdEvent)) {
            SetEvent(firstSd);
            CloseHandle(firstSd);
        }
        NKDbgPrintfW(u" fid : %d, DEVICE_FIRST_SD..\r\n", lastView);
    }
}

void CMainWnd::ReportMicomState()
{
    CUnitLink& link = GetUnitLink();
    IxDeviceHandle& micom = link.m_hMicom;
    HWND self = m_hWnd;
    DWORD version = 0;
    DWORD returned = 0;
    // Registering the window also returns the micom's version, which is only logged.
    if (micom.Ioctl(IoctlCode(MicomIoctl::RegisterWindow), &self, sizeof(self), &version, sizeof(version), &returned))
        NKDbgPrintfW(u"Micom Version = [0x%lx]\r\n", version);
    DWORD status = 0;
    // A failed status read counts as every bit clear: ACC off, no rear camera and tail lamp off.
    if (!micom.IoctlOut(IoctlCode(MicomIoctl::GetStatus), &status, sizeof(status)))
        status = 0;
    auto has = [status](MicomStatusBit bit) { return (status & static_cast<DWORD>(bit)) != 0; };
    IxKernelFrame* frame = GetKernelFrame();

    if (has(MicomStatusBit::Acc)) {
        NKDbgPrintfW(u"[BSP] NECMICOM_ACC_STATUS_BIT is on \r\n");
        CUnitStateWriter::Set(UnitState::AccOn, 1);
        if (frame)
            frame->NotifyDeviceCheck(AEV_DEFAULT, DEVNO_ACC);
    } else {
        NKDbgPrintfW(u"[DoCreate] ACC Status  ACCOn = FALSE\n\r");
        CUnitStateWriter::Set(UnitState::AccOn, 0);
        // With ACC off, FID_EXT_ACC_CHECK is notified with 1 instead of a device check.
        Notify(FID_EXT_ACC_CHECK, AEV_DEFAULT, 1);
    }
    if (has(MicomStatusBit::RearCamera)) {
        NKDbgPrintfW(u"[BSP] Rear Cam is on\r\n");
        SetRearCamOn();
        if (frame)
            frame->NotifyDeviceCheck(AEV_DEFAULT, DEVNO_REARCAMERA);
    } else {
        NKDbgPrintfW(u"[CMainWnd] IOCTL_DEVICE_NECMICOM_BACKLIGHT_CONTROL Off at [%ld]\r\n", GetTickCount());
        // Without the rear camera, the micom backlight is switched off with byte 0.
        micom.IoctlByte(IoctlCode(MicomIoctl::Backlight), 0);
    }
    if (has(MicomStatusBit::TailLamp)) {
        NKDbgPrintfW(u"[BSP] Tail is on \r\n");
        Notify(FID_EXT_TAIL, AEV_DEFAULT, 1);
    } else {
        NKDbgPrintfW(u"[BSP] Tail is off \r\n");
        Notify(FID_EXT_TAIL, AEV_DEFAULT, 0);
    }
    if (has(MicomStatusBit::Starting))
        NKDbgPrintfW(u"[BSP] STARTING_STATUS is on\r\n");
    if (has(MicomStatusBit::AutoLight))
        NKDbgPrintfW(u"[BSP] Auto Light is on\r\n");
}

void CMainWnd::ReportConnectionState()
{
    CUnitLink& link = GetUnitLink();
    HWND self = m_hWnd;
    DWORD words[kConnectionWords] = {};
    DWORD returned = 0;
    // A failed or short answer skips every report here, the park state included.
    if (!link.m_hConnection.Ioctl(static_cast<DWORD>(ConnectionIoctl::Register), &self, sizeof(self), words,
                                  sizeof(words), &returned)
        || returned != sizeof(words))
        return;
    IxKernelFrame* frame = GetKernelFrame();
    auto word = [&words](ConnectionWord w) { return words[static_cast<DWORD>(w)]; };

    // The SD slots are reported through NotifyDeviceAlias and the iPod through NotifyDeviceCheck,
    // matching DoFromBSP.
    const bool sd0 = word(ConnectionWord::Sd0) != 0;
    NKDbgPrintfW(sd0 ? u"[BSP] SD0 is attached\r\n" : u"[BSP] SD0 is detached\r\n");
    if (frame)
        frame->NotifyDeviceAlias(sd0 ? AEV_ATTACH : AEV_DETACH, DEVNO_SD0);
    const bool sd1 = word(ConnectionWord::Sd1) != 0;
    NKDbgPrintfW(sd1 ? u"[BSP] SD1 is attached\r\n" : u"[BSP] SD1 is detached\r\n");
    if (frame)
        frame->NotifyDeviceAlias(sd1 ? AEV_ATTACH : AEV_DETACH, DEVNO_SD1);
    const bool ipod = word(ConnectionWord::Ipod) != 0;
    NKDbgPrintfW(ipod ? u"[BSP] iPod is attached\r\n" : u"[BSP] iPod is detached\r\n");
    if (frame)
        frame->NotifyDeviceCheck(ipod ? AEV_ATTACH : AEV_DETACH, DEVNO_IPOD);
    // The "CST" prefix also picks DoPark's unused-signal log line.
    DoPark(word(ConnectionWord::Park), u"CST");
}

// ---------------------------------------------------------------------------
// Destruction

void CMainWnd::DoDestroy(INT_PTR second, INT_PTR first)
{
    // WREN_SCREENSHOT is the screen as the program ends: taken now, while
    // the screens and the 3D menu's layer still show; once they are gone
    // the unit's own end-of-run picture would show the empty screen.
    if (const char* screenshot = std::getenv("WREN_SCREENSHOT"); screenshot && *screenshot && platform::OwnsUnit()) {
        // The screenshot is taken only when the variable is set, non-empty, and this process owns
        // the unit. The variable is then unset, so it is used once.
        if (!platform::Screen::Get().SavePng(screenshot))
            NKDbgPrintfW(u"[CMainWnd] screenshot not saved (error %u)\r\n", GetLastError());
        unsetenv("WREN_SCREENSHOT");
    }
    // The frame's destruction runs first; the driver handles are closed after it.
    IxFrameWnd::DoDestroy(second, first);
    CUnitLink& link = GetUnitLink();
    link.m_hConnection.CloseHandleSafe();
    link.m_hAudio.CloseHandleSafe();
    link.m_hMicom.CloseHandleSafe();
    link.m_hRemote.CloseHandleSafe();
    m_detachSd0.Stop(3000);
    m_softKeys.ClearText();
}

// ---------------------------------------------------------------------------
// Handing actions on

void CMainWnd::Post(int id, int kind, LPARAM value)
{
    if (IxKernelFrame* frame = GetKernelFrame()) {
        // The bracket delivers what was queued when it ends, unless a
        // handler holds an outer one.
        IxBusyScope busy(frame);
        // id and kind are cut to 16 bits each.
        IxPostAction(frame->GetQueue(), static_cast<WORD>(id), static_cast<WORD>(kind), value);
    }
}

void CMainWnd::Notify(int id, int kind, LPARAM value)
{
    // Handed to the frame at once, where Post queues the action. Both do nothing without a frame.
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->Notify(id, kind, value);
}

void CMainWnd::Hook(int id, int kind, LPARAM value)
{
    IxKernelFrame* frame = GetKernelFrame();
    // Without a frame or a hook, the action is dropped.
    if (!frame || !frame->GetHook())
        return;
    IxBusyScope busy(frame);
    // The hook's ActionIsInvoked is called directly, inside a busy bracket, so actions it posts
    // wait until the call ends.
    frame->GetHook()->ActionIsInvoked(id, kind, value);
}

void CMainWnd::Args(int id, LPARAM a, LPARAM b, LPARAM c)
{
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->DeliverWithArgs(id, a, b, c);
}

void CMainWnd::Key(int command, int button, BOOL press)
{
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->NotifyExtKey(command, button, press, press ? IXKEY_BUSYTEST | IXKEY_HELD : IXKEY_HELD);
}

// ---------------------------------------------------------------------------
// Plain forwards

LRESULT CMainWnd::OnCameraReport(WPARAM wParam, LPARAM lParam)
{
    // The report's wParam and lParam reach FID_CAMERAGUIDE unchanged.
    Args(IXA_TARGETARGS, FID_CAMERAGUIDE, static_cast<LPARAM>(wParam), lParam);
    return 0;
}

LRESULT CMainWnd::OnWaveInOpen(WPARAM wParam, LPARAM lParam)
{
    Args(IXA_TARGETARGS, ARGTARGET_WAVEINOPEN, static_cast<LPARAM>(wParam), lParam);
    return 0;
}

LRESULT CMainWnd::OnWaveInClose(WPARAM wParam, LPARAM lParam)
{
    Args(IXA_TARGETARGS, ARGTARGET_WAVEINCLOSE, static_cast<LPARAM>(wParam), lParam);
    return 0;
}

LRESULT CMainWnd::OnWaveInData(WPARAM wParam, LPARAM lParam)
{
    Args(IXA_TARGETARGS, ARGTARGET_WAVEINDATA, static_cast<LPARAM>(wParam), lParam);
    return 0;
}

LRESULT CMainWnd::OnQmrBroadcast(WPARAM wParam, LPARAM lParam)
{
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->ForwardBroadcast(0, static_cast<LPARAM>(wParam), lParam);
    return 0;
}

LRESULT CMainWnd::OnTdmbAudioChange(WPARAM wParam, LPARAM)
{
    // Only wParam goes to the hook; lParam is not used.
    Hook(FID_EXT_DMBAUDIOCHANGE, AEV_DEFAULT, static_cast<LPARAM>(wParam));
    return 0;
}

LRESULT CMainWnd::OnIgnored(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CMainWnd::OnUnitQuery(WPARAM wParam, LPARAM)
{
    const ViewCenter* center = ViewCenter::GetInstance();
    // Answers -1 when there is no view center.
    return center ? center->AnswerUnitQuery(static_cast<UnitQuery>(wParam)) : -1;
}

void CMainWnd::OnExternalNotice(WPARAM, LPARAM)
{
    // Another program's window takes the screen: the 3D menu's layer goes,
    // and a rear-view screen's pending restoration runs.
    if (gate::GetGateUILayerFlag())
        gate::SetGateUILayer(1);
    if (CRearViewSheet::IsActive()) {
        NKDbgPrintfW(u"[CMainWnd] OnExternalNotice() : rear view left\r\n");
        CRearViewSheet::Leave();
    }
}

// ---------------------------------------------------------------------------
// "FROM MAIN"

LRESULT CMainWnd::DoFromMain(WPARAM wParam, LPARAM lParam)
{
    NKDbgPrintfW(u"[CMainWnd] DoFromMain() \r\n");
    // Only the backlight command acts. A non-zero lParam sends byte 1 and zero sends byte 0; the
    // result is 0 either way.
    if (wParam == FROMMAIN_BACKLIGHT)
        GetUnitLink().m_hMicom.IoctlByte(IoctlCode(MicomIoctl::Backlight), lParam ? 1 : 0);
    return 0;
}

// ---------------------------------------------------------------------------
// The micom

LRESULT CMainWnd::DoFromMicom(WPARAM wParam, LPARAM lParam)
{
    NKDbgPrintfW(u"[CMainWnd] DoFromMicom() \r\n");
    IxKernelFrame* frame = GetKernelFrame();
    // Actions posted while handling the notice are held by the bracket and delivered when it goes
    // at the end of the handler.
    std::optional<IxBusyScope> busy;
    if (frame)
        busy.emplace(frame);
    CUnitLink& link = GetUnitLink();
    const DWORD value = static_cast<DWORD>(lParam);
    switch (static_cast<MicomNotice>(wParam)) {
    case MicomNotice::PowerOff:
        NKDbgPrintfW(u"SHELL: WPARAM_NECMICOM_POWER_OFF 0x%x 0x%x at %ld \r\n", value, link.Get(UnitState::AccOn),
                     GetTickCount());
        // Without a frame, the power-off notice is only logged and the state words stay as they
        // were.
        if (frame) {
            CUnitStateWriter::Set(UnitState::NecPowerOff, 1);
            CUnitStateWriter::Set(UnitState::AccOn, 0);
            // The forced ACC detach is handed to the hook before the power-off action.
            Hook(IXA_FORCENOTICE, AEV_DETACH, DEVNO_ACC);
            Hook(FID_EXT_POWEROFF, AEV_DEFAULT, 0);
        }
        break;
    case MicomNotice::AccOffWaitOn:
        NKDbgPrintfW(u"SHELL: WPARAM_NECMICOM_ACCOFF_WAITON 0x%x  0x%x \r\n", value, link.Get(UnitState::AccOn));
        // The clock is set on the micom first. A failure is logged, and the ACC detach goes ahead
        // anyway.
        if (!link.m_hMicom.Ioctl(IoctlCode(MicomIoctl::SetRtc), nullptr, 0, nullptr, 0, nullptr))
            NKDbgPrintfW(u"SHELL: IOCTL_DEVICE_NECMICOM_SET_RTC is failed..\r\n");
        CUnitStateWriter::Set(UnitState::AccOn, 0);
        if (frame)
            frame->NotifyDevice(AEV_DETACH, DEVNO_ACC);
        break;
    case MicomNotice::AccOffWaitOff:
        NKDbgPrintfW(u"SHELL: WPARAM_NECMICOM_ACCOFF_WAITOFF 0x%x  0x%x \r\n", value, link.Get(UnitState::AccOn));
        CUnitStateWriter::Set(UnitState::NecPowerOff, 0);
        CUnitStateWriter::Set(UnitState::AccOn, 1);
        if (frame)
            frame->NotifyDevice(AEV_ATTACH, DEVNO_ACC);
        break;
    case MicomNotice::Key:
        // The key word carries the key in its high 16 bits and the key's state in its low 16.
        _doKeyFromBSP(value);
        // The keys the micom reported together (a short press's down and
        // up) go in this one pass of the frame: one frame shows them all.
        for (MSG next{}; frame && TakeNextMicomKey(GetHandle(), next);) {
            NKDbgPrintfW(u"[CMainWnd] DoFromMicom() \r\n");
            // Each message taken here sets the app's last message time to that message's own time.
            if (IxApp* app = IxGetApp())
                app->SetLastMessageTime(next.time);
            _doKeyFromBSP(static_cast<DWORD>(next.lParam));
        }
        break;
    case MicomNotice::AccOffOff:
        NKDbgPrintfW(u"SHELL: WPARAM_NECMICOM_ACCOFF_OFF 0x%x\r\n", value);
        if (m_hShellPowerOff)
            SetEvent(m_hShellPowerOff);
        break;
    default:
        // Every other notice is a status notice.
        DoMicomStatus(static_cast<DWORD>(wParam), value);
        break;
    }
    return 0;
}

void CMainWnd::DoMicomStatus(DWORD notice, DWORD value)
{
    switch (static_cast<MicomNotice>(notice)) {
    case MicomNotice::DiranaCommandEnd:
        NKDbgPrintfW(u"SHELL: WPARAM_NECMICOM_DIRANA_COMMAND_END 0x%08X\r\n", value);
        break;
    case MicomNotice::DiranaInitStatus:
        NKDbgPrintfW(u"SHELL: WPARAM_NECMICOM_DIRANA_INIT_STATUS 0x%08X\r\n", value);
        break;
    case MicomNotice::Speed:
        NKDbgPrintfW(u"SHELL: WPARAM_NECMICOM_SPEED %d\r\n", static_cast<int>(value));
        break;
    case MicomNotice::TailStatus:
        NKDbgPrintfW(value ? u"SHELL: WPARAM_NECMICOM_TAIL_STATUS ON\r\n"
                           : u"SHELL: WPARAM_NECMICOM_TAIL_STATUS OFF\r\n");
        // Any non-zero value reports the tail lamp as on (1).
        Notify(FID_EXT_TAIL, AEV_DEFAULT, value ? 1 : 0);
        break;
    case MicomNotice::BackGearStatus:
        DoReverseGear(value);
        break;
    case MicomNotice::StartingStatus:
        NKDbgPrintfW(value ? u"SHELL: WPARAM_NECMICOM_STARTING_STATUS ON\r\n"
                           : u"SHELL: WPARAM_NECMICOM_STARTING_STATUS OFF\r\n");
        break;
    case MicomNotice::TelMuteStatus:
        NKDbgPrintfW(value ? u"SHELL: WPARAM_NECMICOM_TEL_MUTE_STATUS ON\r\n"
                           : u"SHELL: WPARAM_NECMICOM_TEL_MUTE_STATUS OFF\r\n");
        break;
    case MicomNotice::RadioStMono:
        NKDbgPrintfW(u"SHELL: WPARAM_NECMICOM_RADIO_ST_MONO %d \r\n", static_cast<int>(value));
        // The notice code goes as the second argument and the value as the third, after a 0.
        Args(IXA_MICOMARGS, 0, static_cast<LPARAM>(MicomNotice::RadioStMono), static_cast<LPARAM>(value));
        break;
    case MicomNotice::TiltMoveEnd:
        NKDbgPrintfW(u"SHELL: WPARAM_NECMICOM_TILT_MOVE_NED 0x%x\r\n", value);
        // The tilt device's moved state is cleared before the move-end notice goes out.
        CExDeviceTilt().SetMoved(0);
        Notify(FID_EXT_TILT_MOVE_END, AEV_DEFAULT, static_cast<LPARAM>(value));
        break;
    case MicomNotice::HandleSetOk:
        // Values outside the table are dropped silently. kFirstLearnValue + 11 is the last row and
        // notifies FID_EXT_LEARN_ALLDELETE.
        if (value >= kFirstLearnValue && value < kFirstLearnValue + std::size(kLearnResults)) {
            const LearnRow& row = kLearnResults[value - kFirstLearnValue];
            NKDbgPrintfW(u"SHELL: WPARAM_NECMICOM_HANDLE_SET_OK : %s", row.name);
            Notify(row.action, AEV_DEFAULT, 0);
        }
        break;
    default:
        break;
    }
}

void CMainWnd::DoReverseGear(DWORD value)
{
    CUnitLink& link = GetUnitLink();
    NKDbgPrintfW(u"SHELL: WPARAM_NECMICOM_BACK_GEAR_STATUS 0x%x\r\n", value);
    // Any gear notice, on or off, ends a running voice recognition.
    if (link.Get(UnitState::VoiceActive))
        Notify(FID_EXT_VC_RECOG, AEV_DEFAULT, 0);
    // The thread runs time-critical only for this handler and is put back to normal priority at
    // its end.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    IxKernelFrame* frame = GetKernelFrame();
    if (value) {
        NKDbgPrintfW(u"[BSP] R-Cam is attached\r\n");
        if (frame)
            frame->NotifyDevice(AEV_ATTACH, DEVNO_REARCAMERA);
    } else {
        NKDbgPrintfW(u"[BSP] R-Cam is detached\r\n");
        CUnitStateWriter::Set(UnitState::RearCamera, 0);
        MarkRearCamDetached();
        NKDbgPrintfW(u"[CMainWnd] Invoke  Detach Cam \r\n");
        if (frame)
            frame->NotifyDevice(AEV_DETACH, DEVNO_REARCAMERA);
        IxElement* cameraView = frame ? frame->IsLayerShown(FID_CAMERAREADY) : nullptr;
        // Before InitComplete, the camera audio mode is switched off when the camera-ready layer
        // is missing or hidden.
        if (!link.Get(UnitState::InitComplete) && (!cameraView || cameraView->HasFlag(IXF_HIDDEN))) {
            NKDbgPrintfW(u"[CMainWnd] Camera View is not Ready \r\n");
            SetCameraAudioMode(FALSE);
        }
        ResetRearCamState();
    }
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

void CMainWnd::_doKeyFromBSP(DWORD value)
{
    NKDbgPrintfW(u"[CMainWnd] _doKeyFromBSP() \r\n");
    // A word of 0x00050001 gives key 5 with state 1.
    const DWORD key = value >> 16;
    const DWORD state = value & 0xFFFF;
    const bool down = IsDown(state);
    // The gate runs for every key, even one missing from the table, and posts the user-activity
    // actions itself.
    if (!MicomKeyIsLetThrough(key, down))
        return;

    const MicomKeyRow* row = nullptr;
    for (const MicomKeyRow& r : kMicomKeys) {
        if (static_cast<DWORD>(r.key) == key)
            row = &r;
    }
    if (!row)
        return;
    // Encoder steps are logged by direction only; other encoder states are ignored without a log.
    if (row->action == MicomKeyAction::EncoderLogged) {
        if (state == static_cast<DWORD>(MicomKeyState::EncoderUp))
            NKDbgPrintfW(u"SHELL: NEC_MSG_HK_RIGHT_ENC UP\r\n");
        else if (state == static_cast<DWORD>(MicomKeyState::EncoderDown))
            NKDbgPrintfW(u"SHELL: NEC_MSG_HK_RIGHT_ENC DOWN\r\n");
        return;
    }
    // Apart from Down, only the Up state goes on; every other state ends here.
    if (!down && state != static_cast<DWORD>(MicomKeyState::Up))
        return;
    // Voice rows are logged by DoVoiceKey instead.
    if (row->action != MicomKeyAction::Voice) {
        if (!row->name)
            NKDbgPrintfW(down ? u"SHELL: SKey down 0x%x\r\n" : u"SHELL: SKey up 0x%x\r\n", key);
        else
            NKDbgPrintfW(down ? u"%s = NEC_D0_KEYDOWN\r\n" : u"%s = NEC_D0_KEYUP\r\n", row->name);
    }
    // The conditions apply to releases as well. With the cover up, a key's Up also only posts
    // ACMD_COVERREMOVE.
    for (KeyCondition condition : {row->first, row->second}) {
        if (condition == KeyCondition::Blocked && IsColorKeyCoverUp()) {
            Post(ACMD_COVERREMOVE, AEV_DEFAULT, 0);
            return;
        }
        if (condition == KeyCondition::NoCamera && IsCameraUp())
            return;
    }
    switch (row->action) {
    case MicomKeyAction::Key:
        Key(row->command, row->button, down);
        break;
    case MicomKeyAction::KeyThenPress:
        Key(row->command, row->button, down);
        if (down)
            Post(FID_EXT_KEYPRESS, AEV_DEFAULT, 0);
        break;
    case MicomKeyAction::AvNavi:
        if (down) {
            Hook(FID_ALIVEINVOKE, AEV_DEFAULT, 0);
            if (IxKernelFrame* frame = GetKernelFrame())
                frame->NotifyExtKey(row->command, 0, -1, IXKEY_BUSYTEST | IXKEY_HELD);
        } else if (IxKernelFrame* frame = GetKernelFrame()) {
            // Let go: the key is no longer held, so touches reach the screen
            // again (a held key keeps them from it).
            frame->NotifyExtKey(row->command, 0, FALSE, IXKEY_HELD);
        }
        break;
    case MicomKeyAction::Voice:
        DoVoiceKey(down);
        break;
    case MicomKeyAction::NotifyOnDown:
        // Only a down notifies; the release does nothing.
        if (down)
            Notify(row->command, AEV_DEFAULT, 0);
        break;
    case MicomKeyAction::EncoderLogged:
        break;
    }
}

bool CMainWnd::MicomKeyIsLetThrough(DWORD key, bool down)
{
    const CUnitLink& link = GetUnitLink();
    // Before InitComplete, every micom key is dropped without any user-activity post.
    if (!link.Get(UnitState::InitComplete)) {
        NKDbgPrintfW(u"[CMainWnd] _doKeyFromBSP() Is Not InitComplete \r\n");
        return false;
    }
    // While powered off, only the mute key and the steering power key get through.
    if (IsPoweredOff() && key != static_cast<DWORD>(MicomKey::Mute)
        && key != static_cast<DWORD>(MicomKey::SteeringPower)) {
        NKDbgPrintfW(u"[CMainWnd] _doKeyFromBSP()  PowerOff return  \r\n");
        return false;
    }
    NKDbgPrintfW(u"[CMainWnd] : OccurUserEvent() \r\n");
    // The user event carries 1 only for a down of a key other than AV/NAVI; releases and AV/NAVI
    // carry 0.
    Post(FID_OCCUR_USER_EVENT, AEV_DEFAULT, down && key != static_cast<DWORD>(MicomKey::AvNavi) ? 1 : 0);
    const bool volumeKey = key == static_cast<DWORD>(MicomKey::VolumeDown)
        || key == static_cast<DWORD>(MicomKey::VolumeUp) || key == static_cast<DWORD>(MicomKey::SteeringVolumeUp)
        || key == static_cast<DWORD>(MicomKey::SteeringVolumeDown);
    // Volume keys post no FID_EXT_KEYPRESS, here or through their own rows.
    if (down && !volumeKey)
        Post(FID_EXT_KEYPRESS, AEV_DEFAULT, 0);
    // A down of any key but the voice key ends a running voice recognition.
    if (link.Get(UnitState::VoiceActive) && down && key != static_cast<DWORD>(MicomKey::Voice))
        Notify(FID_EXT_VC_RECOG, AEV_DEFAULT, 0);
    return true;
}

void CMainWnd::DoVoiceKey(BOOL down)
{
    CUnitLink& link = GetUnitLink();
    // While the navigation state is 1, the voice key does nothing, down or up.
    if (GetNaviState() == 1) {
        NKDbgPrintfW(u"[CMainWnd] NEC_MSG_HK_VOICE  Cancel NaviLaunch...  \n");
        return;
    }
    if (!down)
        return;
    NKDbgPrintfW(u"SHELL: NEC_MSG_HK_VOICE = NEC_D0_KEYDOWN \r\n");
    // With the voice program's window present, a ready program gets a hook toggling recognition: 1
    // starts it when inactive, 0 stops it when active.
    if (FindWindowW(nullptr, kVoiceWindowTitle)) {
        if (!link.Get(UnitState::VoiceReady)) {
            NKDbgPrintfW(u"[MainWnd] Voice Is not Ready \n\r");
            Post(FID_EXT_VC_NOTREADY, AEV_DEFAULT, 0);
        } else {
            Hook(FID_EXT_VC_RECOG, AEV_DEFAULT, link.Get(UnitState::VoiceActive) ? 0 : 1);
        }
        return;
    }
    // Otherwise the voice program is started from SD0's folder joined with kVoiceProgramPath, but
    // only when SD0 is at least present. Without the card, FID_EXT_VC_NOCARD is notified.
    if (ModelCenterGetAliasState(DEVNO_SD0) >= IXDEV_PRESENT) {
        IxString folder;
        ModelCenterGetDevicePath(DEVNO_SD0, folder);
        std::u16string program(folder.Text());
        program += kVoiceProgramPath;
        IxLaunchProcess(program.c_str(), nullptr, nullptr, nullptr, nullptr);
    } else {
        Notify(FID_EXT_VC_NOCARD, AEV_DEFAULT, 0);
    }
}

// ---------------------------------------------------------------------------
// The remote control

LRESULT CMainWnd::DoFromRemocon(WPARAM wParam, LPARAM lParam)
{
    NKDbgPrintfW(u"[CMainWnd] DoFromRemocon() \r\n");
    CUnitLink& link = GetUnitLink();
    const DWORD key = static_cast<DWORD>(lParam);
    const auto state = static_cast<RemoteKeyState>(wParam);
    // States other than Down, Repeat and Up are dropped before any check.
    if (state != RemoteKeyState::Down && state != RemoteKeyState::Repeat && state != RemoteKeyState::Up)
        return 0;
    if (!link.Get(UnitState::InitComplete))
        return 0;
    // While powered off, only the power key gets through.
    if (IsPoweredOff() && key != static_cast<DWORD>(RemoteKey::Power))
        return 0;
    IxKernelFrame* frame = GetKernelFrame();
    std::optional<IxBusyScope> busy;
    if (frame)
        busy.emplace(frame);
    const RemoteKeyRow* row = nullptr;
    for (const RemoteKeyRow& r : kRemoteKeys) {
        if (static_cast<DWORD>(r.key) == key)
            row = &r;
    }
    const bool press = state == RemoteKeyState::Down;
    // An unknown key's press posts the key-press action too, since only a volume row suppresses
    // it.
    if (press && !(row && row->volume))
        Post(FID_EXT_KEYPRESS, AEV_DEFAULT, 0);
    // With the cover up, every state, a release included, only lifts the cover; the key itself
    // does nothing.
    if (IsColorKeyCoverUp()) {
        Post(ACMD_COVERREMOVE, AEV_DEFAULT, 0);
        return 0;
    }
    if (link.Get(UnitState::VoiceActive) && press)
        Notify(FID_EXT_VC_RECOG, AEV_DEFAULT, 0);
    if (!row)
        return 0;
    // A Repeat of LeftDown acts as a press: it posts user event 0 and presses KEY_REMOTE_LEFTDOWN
    // again. A Repeat of Display does nothing.
    const bool actsAsPress = press || (state == RemoteKeyState::Repeat && row->repeatPresses);
    if (actsAsPress) {
        if (row->name)
            NKDbgPrintfW(u"%s = WPARAM_REMOCON_DOWN\r\n", row->name);
        NKDbgPrintfW(u"[CMainWnd] : OccurUserEvent() \r\n");
        Post(FID_OCCUR_USER_EVENT, AEV_DEFAULT, row->userValue);
        switch (row->action) {
        case RemoteAction::Key:
            Key(row->command, row->button, TRUE);
            break;
        case RemoteAction::KeyModeVoice:
            if (link.Get(UnitState::VoiceActive))
                Notify(FID_EXT_VC_RECOG, AEV_DEFAULT, 0);
            Key(row->command, row->button, TRUE);
            break;
        case RemoteAction::NotifyPress:
            Notify(row->command, AEV_DEFAULT, 0);
            break;
        case RemoteAction::PostPress:
            Post(row->command, AEV_DEFAULT, 0);
            break;
        }
    } else if (state == RemoteKeyState::Up
               && (row->action == RemoteAction::Key || row->action == RemoteAction::KeyModeVoice)) {
        Key(row->command, row->button, FALSE);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The board

void CMainWnd::DoPark(DWORD value, const WCHAR* prefix)
{
    CUnitLink& link = GetUnitLink();
    int kind = AEV_DETACH;
    // With the park signal unused, Parked is the inverse of the value, the brake is cleared, and a
    // detach is always sent.
    if (link.Get(UnitState::ParkSignalOff)) {
        NKDbgPrintfW(value ? u"[%s] Park is attached\r\n" : u"[%s] Park is detached\r\n", prefix);
        NKDbgPrintfW(std::u16string_view(prefix) == u"CST" ? u"[CST] Unused Parking Signal \r\n"
                                                           : u"[BSP] Unused Park Signal \r\n");
        CUnitStateWriter::Set(UnitState::Parked, value ? 0 : 1);
        CUnitStateWriter::Set(UnitState::ParkBrake, 0);
    } else if (value) {
        NKDbgPrintfW(u"[%s] Park is attached\r\n", prefix);
        CUnitStateWriter::Set(UnitState::ParkBrake, 0);
        CUnitStateWriter::Set(UnitState::Parked, 0);
    } else {
        NKDbgPrintfW(u"[%s] Park is detached\r\n", prefix);
        CUnitStateWriter::Set(UnitState::ParkBrake, 1);
        CUnitStateWriter::Set(UnitState::Parked, 1);
        kind = AEV_ATTACH;
    }
    // The device notice goes out after the state words are written.
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->NotifyDevice(kind, DEVNO_PARK);
}

void CMainWnd::DoDisc(DWORD value)
{
    switch (static_cast<BoardDiscValue>(value)) {
    case BoardDiscValue::Removed:
        NKDbgPrintfW(u"[BSP] Disk is detached\r\n");
        // The slot is empty: the disc state of the disc taken out (opened)
        // must not greet the next disc, whose screen may come before the
        // slot's first operation notice.
        SetDiscState(BoardDiscValue::Removed);
        Notify(FID_EXT_TILT_REMOVEDISC, AEV_DEFAULT, 0);
        break;
    case BoardDiscValue::Inserted: {
        NKDbgPrintfW(u"[BSP] Disk is attached\r\n");
        IxKernelFrame* frame = GetKernelFrame();
        IxElement* view = frame ? frame->IsLayerShown(FID_CAMERAREADY) : nullptr;
        // The external insert action is posted when the camera-ready layer is missing or hidden,
        // the plain insert otherwise.
        Post(!view || view->HasFlag(IXF_HIDDEN) ? FID_EXT_TILT_EXTINSERT : FID_EXT_TILT_INSERT, AEV_DEFAULT, 0);
        break;
    }
    case BoardDiscValue::Reload:
        NKDbgPrintfW(u"[BSP] Disk is reload \r\n");
        // The disc is drawn in again: no longer the opened disc.
        SetDiscState(BoardDiscValue::Operation);
        Post(FID_EXT_TILT_EXTRELOAD, AEV_DEFAULT, 0);
        break;
    case BoardDiscValue::Operation:
        NKDbgPrintfW(u"[BSP] Disk Operation  3 \r\n");
        SetDiscState(BoardDiscValue::Operation);
        Post(FID_EXT_TILT_DVDOPER, AEV_DEFAULT, 1);
        break;
    case BoardDiscValue::OperationEnd:
        NKDbgPrintfW(u"[BSP] Disk Operation  4 \r\n");
        SetDiscState(BoardDiscValue::OperationEnd);
        Post(FID_EXT_TILT_DVDOPER, AEV_DEFAULT, 0);
        break;
    case BoardDiscValue::Opening:
        NKDbgPrintfW(u"[BSP] Disk Openning  5 \r\n");
        // Here the action is posted before the state changes. Under DoFromBSP's bracket, the
        // action is delivered only after this returns, once the state is set.
        Post(FID_EXT_TILT_DVDOPER, AEV_DEFAULT, 5);
        SetDiscState(BoardDiscValue::Opening);
        break;
    case BoardDiscValue::Opened:
        NKDbgPrintfW(u"[BSP] Disk Opened  6 \r\n");
        Post(FID_EXT_TILT_DVDOPER, AEV_DEFAULT, 6);
        SetDiscState(BoardDiscValue::Opened);
        break;
    default:
        break;
    }
}

LRESULT CMainWnd::DoFromBSP(WPARAM wParam, LPARAM lParam)
{
    NKDbgPrintfW(u"[CMainWnd] DoFromBSP() \r\n");
    IxKernelFrame* frame = GetKernelFrame();
    std::optional<IxBusyScope> busy;
    if (frame)
        busy.emplace(frame);
    const DWORD value = static_cast<DWORD>(lParam);
    // Most notices treat any non-zero value as on.
    const bool on = value != 0;
    switch (static_cast<BoardNotice>(wParam)) {
    case BoardNotice::Sd0:
        NKDbgPrintfW(on ? u"[BSP] SD0 is attached\r\n" : u"[BSP] SD0 is detached\r\n");
        if (frame)
            frame->NotifyDeviceAlias(on ? AEV_ATTACH : AEV_DETACH, DEVNO_SD0);
        break;
    case BoardNotice::Sd1:
        NKDbgPrintfW(on ? u"[BSP] SD1 is attached\r\n" : u"[BSP] SD1 is detached\r\n");
        if (frame)
            frame->NotifyDeviceAlias(on ? AEV_ATTACH : AEV_DETACH, DEVNO_SD1);
        break;
    case BoardNotice::Disc:
        DoDisc(value);
        break;
    case BoardNotice::Usb:
        NKDbgPrintfW(on ? u"[BSP] USB is attached\r\n" : u"[BSP] USB is detached\r\n");
        if (frame)
            frame->NotifyDevice(on ? AEV_ATTACH : AEV_DETACH, DEVNO_USB);
        break;
    case BoardNotice::Ipod:
        // The iPod attaches only on a value of exactly 1; a value of 2 reports a detach.
        NKDbgPrintfW(value == 1 ? u"[BSP] iPod is attached\r\n" : u"[BSP] iPod is detached\r\n");
        if (frame)
            frame->NotifyDeviceCheck(value == 1 ? AEV_ATTACH : AEV_DETACH, DEVNO_IPOD);
        break;
    case BoardNotice::Park:
        DoPark(value, u"BSP");
        break;
    case BoardNotice::AuxSignal:
        // The aux signal goes both as arguments to FID_AUX and as a notice carrying the value.
        Args(IXA_TARGETARGS, FID_AUX, static_cast<LPARAM>(BoardNotice::AuxSignal), static_cast<LPARAM>(value));
        Notify(FID_EXT_AUXSIGNAL, AEV_DEFAULT, static_cast<LPARAM>(value));
        NKDbgPrintfW(on ? u"[BSP] Aux is signal \r\n" : u"[BSP] Aux is no signal \r\n");
        break;
    case BoardNotice::IpodVideoSignal:
        Args(IXA_TARGETARGS, FID_IPOD, static_cast<LPARAM>(BoardNotice::IpodVideoSignal), static_cast<LPARAM>(value));
        NKDbgPrintfW(on ? u"[BSP] iPod is signal \r\n" : u"[BSP] iPod is no signal \r\n");
        break;
    case BoardNotice::FrontCameraSignal:
        // The no-signal word is the inverse of the signal: a value of 0 sets it to 1.
        CUnitStateWriter::Set(UnitState::FrontCameraNoSignal, on ? 0 : 1);
        Args(IXA_TARGETARGS, FID_FRONTCAMERA, static_cast<LPARAM>(BoardNotice::FrontCameraSignal),
             static_cast<LPARAM>(value));
        NKDbgPrintfW(on ? u"[BSP] front camera is signal \r\n" : u"[BSP] front camera is no signal \r\n");
        break;
    case BoardNotice::RearCameraSignal:
        CUnitStateWriter::Set(UnitState::RearCameraNoSignal, on ? 0 : 1);
        Args(IXA_TARGETARGS, FID_REARCAMERA, static_cast<LPARAM>(BoardNotice::RearCameraSignal),
             static_cast<LPARAM>(value));
        NKDbgPrintfW(on ? u"[BSP] rear camera is signal \r\n" : u"[BSP] rear camera is no signal \r\n");
        break;
    case BoardNotice::MicPath:
    case BoardNotice::MicPath2:
        NKDbgPrintfW(u"[BSP] MicPath Notification  wParam[%d] lParam[%d] \r\n", static_cast<int>(wParam),
                     static_cast<int>(value));
        break;
    case BoardNotice::VoiceCancel:
        NKDbgPrintfW(u"[BSP] WPARAM_CUSTOMER_VOICE_CANCLE_REQ  \r\n");
        Notify(FID_EXT_VC_RECOG, AEV_DEFAULT, 0);
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The navigation program

LRESULT CMainWnd::DoCopyData(WPARAM, LPARAM lParam)
{
    NKDbgPrintfW(u"[CMainWnd] DoCopyData() \r\n");
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // Only a position report with data is handled; any other copy is ignored with result 0.
    if (!data || data->dwData != kNaviPositionReport || !data->lpData)
        return 0;
    if (HWND navi = FindWindowW(nullptr, kNaviWindowTitle)) {
        // A program that stopped answering costs at most the time-out.
        COPYDATASTRUCT ack{kNaviPositionAck, 0, nullptr};
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(navi, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&ack),
                                 SMTO_ABORTIFHUNG, LumoBridge::kSendTimeoutMs, &result))
            NKDbgPrintfW(u"[CMainWnd] DoCopyData() acknowledgement dropped: error %d\r\n",
                         static_cast<int>(GetLastError()));
    }
    // Only the report's seventh and eighth values are used, as the two arguments to
    // FID_CAMERAGUIDE.
    const NaviReportValues values = ParseNaviReport(static_cast<const BYTE*>(data->lpData), data->cbData);
    Args(IXA_TARGETARGS, FID_CAMERAGUIDE, values.seventh, values.eighth);
    return 0;
}

// ---------------------------------------------------------------------------
// Touch

void CMainWnd::DoLButtonDown(WPARAM keys, int x, int y)
{
    // While voice recognition runs, touches are dropped both down and up.
    if (GetUnitLink().Get(UnitState::VoiceActive)) {
        NKDbgPrintfW(u"CMainWnd::DoLButtonDown  return \n\r");
        return;
    }
    OnLButtonDown(keys, x, y);
    NKDbgPrintfW(u"[CMainWnd] : OccurUserEvent() \r\n");
    // The user event is posted after the frame has handled the touch, and only on the way down.
    Post(FID_OCCUR_USER_EVENT, AEV_DEFAULT, 0);
}

void CMainWnd::DoLButtonUp(WPARAM keys, int x, int y)
{
    if (GetUnitLink().Get(UnitState::VoiceActive)) {
        NKDbgPrintfW(u"CMainWnd::DoLButtonUp  return \n\r");
        return;
    }
    OnLButtonUp(keys, x, y);
}

// ---------------------------------------------------------------------------
// The soft keyboard

void CMainWnd::ResetSoftKeyboardText()
{
    m_softKeys.Reset();
}

BOOL CMainWnd::InvokeSoftKey(WCHAR ch, IxTextInput* first, IxTextInput* second)
{
    // A composed key is answered here. Only a plain key falls through to the frame window's own
    // handling.
    switch (m_softKeys.Compose(ch, first, second)) {
    case SoftKeyResult::Taken:
        return TRUE;
    case SoftKeyResult::Refused:
        return FALSE;
    case SoftKeyResult::Plain:
        break;
    }
    return IxFrameWnd::InvokeSoftKey(ch, first, second);
}
