// The main window's part that talks with the voice program: its notices
// (the voice screen shown and hidden, ready, active, the microphone) and
// its commands, each a row of the command table turned into a kernel
// action or the screen shown once the voice screen hides.
#include "Source/shell/MainWnd.h"

#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "Source/screens/settings/RearViewSheet.h"
#include "Source/shell/LumoBridge.h"
#include "Source/shell/NaviReport.h"
#include "Source/shell/PlayerFrame.h"
#include "Source/shell/ViewCenter.h"
#include "Source/ui/GateUiLayer.h"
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

namespace {

// The voice program's commands

enum class VoiceStep : BYTE {
    View,   // the group's screen, shown once the voice screen hides
    Post,   // the action queued
    Notify, // the action at once
    Search, // the search action queued, then the voice request 1
};

// One spoken command: the code the voice program sends, how it is carried out, and the kernel id
// and event kind it becomes. A View row uses only id, as the screen to remember, and its kind is
// ignored.
struct VoiceCommandRow {
    int code;
    VoiceStep step;
    int id;
    int kind;
};

// Builds a command code the way the voice program numbers them: Cmd(VOICE_GROUP_FM, 6) is 215 *
// 100 + 6 = 21506, the FM seek row.
constexpr int Cmd(int group, int command)
{
    return group * 100 + command;
}

using VS = VoiceStep;
// Most rows are plain presses. The rows that start a hold (the DMB scan, the iPod repeat) and the
// volume rows' short presses name their own kind.
constexpr int kPress = AEV_DEFAULT;

// DoVoiceCommand scans these rows in order and acts on the first whose code matches, so a code
// listed twice only ever reaches its first row, and a code with no row is ignored. The volume
// codes sit outside the group numbering: 21700 would read as group 217, command 0.
constexpr VoiceCommandRow kVoiceCommands[] = {
    {Cmd(VOICE_GROUP_DMB, 1), VS::View, FID_DMB, kPress},
    {Cmd(VOICE_GROUP_DMB, 2), VS::Post, BTN_PREV, kPress},
    {Cmd(VOICE_GROUP_DMB, 3), VS::Post, BTN_NEXT, kPress},
    {Cmd(VOICE_GROUP_DMB, 4), VS::Post, FID_EXT_SCANKEY, AEV_HOLDSTART},
    {Cmd(VOICE_GROUP_DMB, 5), VS::Search, FID_EXT_LISTBUTTON, kPress},
    {Cmd(VOICE_GROUP_DMB, 6), VS::Notify, FID_DMB, kPress},
    {Cmd(VOICE_GROUP_DMB, 7), VS::Notify, FID_DAB, kPress},
    {Cmd(VOICE_GROUP_DMB, 8), VS::Post, FID_EXT_VOICELAST, kPress},
    {Cmd(VOICE_GROUP_MUSIC, 1), VS::View, FID_MUSIC, kPress},
    {Cmd(VOICE_GROUP_MUSIC, 2), VS::Post, BTN_PREV, kPress},
    {Cmd(VOICE_GROUP_MUSIC, 3), VS::Post, BTN_NEXT, kPress},
    {Cmd(VOICE_GROUP_MUSIC, 6), VS::Post, BTN_PAUSE, kPress},
    {Cmd(VOICE_GROUP_MUSIC, 7), VS::Post, BTN_PLAYPAUSE, kPress},
    {Cmd(VOICE_GROUP_MUSIC, 8), VS::Post, BTN_REPEAT, kPress},
    {Cmd(VOICE_GROUP_MUSIC, 9), VS::Post, FID_EXT_VOICERANDOM, kPress},
    {Cmd(VOICE_GROUP_MUSIC, 10), VS::Post, BTN_NAVI, kPress},
    {Cmd(VOICE_GROUP_MUSIC, 11), VS::Search, FID_EXT_LISTBUTTON, kPress},
    {Cmd(VOICE_GROUP_MUSIC, 12), VS::Post, FID_EXT_VOICELAST, kPress},
    {Cmd(VOICE_GROUP_MOVIE, 1), VS::View, FID_MOVIE, kPress},
    {Cmd(VOICE_GROUP_MOVIE, 2), VS::Post, BTN_PREV, kPress},
    {Cmd(VOICE_GROUP_MOVIE, 3), VS::Post, BTN_NEXT, kPress},
    {Cmd(VOICE_GROUP_MOVIE, 6), VS::Post, BTN_PAUSE, kPress},
    {Cmd(VOICE_GROUP_MOVIE, 7), VS::Post, BTN_PLAYPAUSE, kPress},
    {Cmd(VOICE_GROUP_MOVIE, 8), VS::Post, BTN_REPEAT, kPress},
    {Cmd(VOICE_GROUP_MOVIE, 9), VS::Post, FID_EXT_VOICERANDOM, kPress},
    {Cmd(VOICE_GROUP_MOVIE, 10), VS::Post, BTN_NAVI, kPress},
    {Cmd(VOICE_GROUP_MOVIE, 11), VS::Search, FID_EXT_LISTBUTTON, kPress},
    {Cmd(VOICE_GROUP_MOVIE, 12), VS::Post, FID_EXT_VOICELAST, kPress},
    {Cmd(VOICE_GROUP_206, 2), VS::Post, FID_EXT_VOICELAST, kPress},
    {Cmd(VOICE_GROUP_BLUETOOTH, 1), VS::View, FID_BLUETOOTH, kPress},
    {Cmd(VOICE_GROUP_BLUETOOTH, 2), VS::Post, FID_EXT_BTPREVIOUS, kPress},
    {Cmd(VOICE_GROUP_BLUETOOTH, 3), VS::Post, FID_EXT_BTNEXT, kPress},
    {Cmd(VOICE_GROUP_BLUETOOTH, 6), VS::Post, FID_EXT_BTREDIAL, kPress},
    {Cmd(VOICE_GROUP_BLUETOOTH, 7), VS::Post, FID_EXT_BTPHONEBOOK, kPress},
    {Cmd(VOICE_GROUP_BLUETOOTH, 9), VS::Post, FID_EXT_BTPLAYPAUSE, kPress},
    {Cmd(VOICE_GROUP_BLUETOOTH, 10), VS::Post, FID_EXT_VOICELAST, kPress},
    {Cmd(VOICE_GROUP_PHOTO, 1), VS::View, FID_PHOTO, kPress},
    {Cmd(VOICE_GROUP_PHOTO, 2), VS::Post, BTN_PREV, kPress},
    {Cmd(VOICE_GROUP_PHOTO, 3), VS::Post, BTN_NEXT, kPress},
    {Cmd(VOICE_GROUP_PHOTO, 6), VS::Post, BTN_PAUSE, kPress},
    {Cmd(VOICE_GROUP_PHOTO, 7), VS::Post, BTN_PLAYPAUSE, kPress},
    {Cmd(VOICE_GROUP_PHOTO, 11), VS::Search, FID_EXT_LISTBUTTON, kPress},
    {Cmd(VOICE_GROUP_DVD, 1), VS::View, FID_DVD, kPress},
    {Cmd(VOICE_GROUP_DVD, 2), VS::Post, BTN_PREV, kPress},
    {Cmd(VOICE_GROUP_DVD, 3), VS::Post, BTN_NEXT, kPress},
    {Cmd(VOICE_GROUP_DVD, 4), VS::Post, BTN_PAUSE, kPress},
    {Cmd(VOICE_GROUP_DVD, 5), VS::Post, BTN_PLAYPAUSE, kPress},
    {Cmd(VOICE_GROUP_DVD, 6), VS::Post, BTN_REPEAT, kPress},
    {Cmd(VOICE_GROUP_DVD, 7), VS::Post, FID_EXT_VOICERANDOM, kPress},
    {Cmd(VOICE_GROUP_DVD, 8), VS::Post, FID_EXT_DVDSCAN, kPress},
    {Cmd(VOICE_GROUP_DVD, 9), VS::Post, FID_EXT_VOICELAST, kPress},
    {Cmd(VOICE_GROUP_IPOD, 1), VS::View, FID_IPOD, kPress},
    {Cmd(VOICE_GROUP_IPOD, 2), VS::Post, BTN_PREV, kPress},
    {Cmd(VOICE_GROUP_IPOD, 3), VS::Post, BTN_NEXT, kPress},
    {Cmd(VOICE_GROUP_IPOD, 4), VS::Post, BTN_PAUSE, kPress},
    {Cmd(VOICE_GROUP_IPOD, 5), VS::Post, BTN_PLAYPAUSE, kPress},
    {Cmd(VOICE_GROUP_IPOD, 6), VS::Post, FID_EXT_REPEATKEY, AEV_HOLDSTART},
    {Cmd(VOICE_GROUP_IPOD, 7), VS::Post, FID_EXT_VOICERANDOM, kPress},
    {Cmd(VOICE_GROUP_IPOD, 8), VS::Post, FID_EXT_IPODSHUFFLEALBUMS, kPress},
    {Cmd(VOICE_GROUP_IPOD, 9), VS::Post, FID_EXT_VOICELAST, kPress},
    {Cmd(VOICE_GROUP_FM, 1), VS::View, FID_FM, kPress},
    {Cmd(VOICE_GROUP_FM, 2), VS::Post, BTN_PREV, kPress},
    {Cmd(VOICE_GROUP_FM, 3), VS::Post, BTN_NEXT, kPress},
    {Cmd(VOICE_GROUP_FM, 4), VS::Post, FID_EXT_PREVPRESET, kPress},
    {Cmd(VOICE_GROUP_FM, 5), VS::Post, FID_EXT_NEXTPRESET, kPress},
    {Cmd(VOICE_GROUP_FM, 6), VS::Post, FID_EXT_RADIOSEEK, kPress},
    {Cmd(VOICE_GROUP_FM, 7), VS::Post, FID_EXT_VOICELAST, kPress},
    {Cmd(VOICE_GROUP_AM, 1), VS::View, FID_AM, kPress},
    {Cmd(VOICE_GROUP_AM, 2), VS::Post, BTN_PREV, kPress},
    {Cmd(VOICE_GROUP_AM, 3), VS::Post, BTN_NEXT, kPress},
    {Cmd(VOICE_GROUP_AM, 4), VS::Post, FID_EXT_PREVPRESET, kPress},
    {Cmd(VOICE_GROUP_AM, 5), VS::Post, FID_EXT_NEXTPRESET, kPress},
    {Cmd(VOICE_GROUP_AM, 6), VS::Post, FID_EXT_RADIOSEEK, kPress},
    {Cmd(VOICE_GROUP_AM, 7), VS::Post, FID_EXT_VOICELAST, kPress},
    {VOICE_CMD_VOLUMEUP, VS::Post, ACMD_VOLUMEUP, AEV_SHORTPRESS},
    {VOICE_CMD_VOLUMEDOWN, VS::Post, ACMD_VOLUMEDOWN, AEV_SHORTPRESS},
};

} // namespace

// ---------------------------------------------------------------------------
// The voice program

void CMainWnd::AudioCall(DWORD code, DWORD value, const WCHAR* name, int line, BOOL* ok)
{
    // One byte-sized control call to the audio driver through the unit link's handle; its result
    // decides both the log line and *ok.
    const BOOL result = GetUnitLink().m_hAudio.IoctlByte(code, value);
    // A failure is logged only when a message is given. name is a format that takes the error
    // number, printed after a prefix carrying the caller's line. Calls that pass null fail without
    // a trace.
    if (!result && name) {
        const DWORD error = GetLastError();
        NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\MainWnd", line);
        NKDbgPrintfW(name, error);
    }
    // ok may be null for callers that do not read the result.
    if (ok)
        *ok = result;
}

// Handles the codes VoiceNotice names, setting the unit state flags before the kernel hears of the
// change. It returns false for any other code, so that DoFromVoice tries its own codes and then
// the command table.
bool CMainWnd::DoVoiceNotice(int code, int value)
{
    BOOL ok = TRUE;
    switch (static_cast<VoiceNotice>(code)) {
    case VoiceNotice::Show:
        NKDbgPrintfW(u"[CMainWnd] DoFromVoice()  BM_NOTIFY_SHOW \n\r");
        // The flag is written before the notification, so a handler reading the unit state already
        // sees the voice screen shown.
        CUnitStateWriter::Set(UnitState::VoiceShown, 1);
        Notify(FID_EXT_VC_SHOW, AEV_DEFAULT, 0);
        return true;
    case VoiceNotice::Hide:
        NKDbgPrintfW(u"[CMainWnd] DoFromVoice()  BM_NOTIFY_HIDE \n\r");
        CUnitStateWriter::Set(UnitState::VoiceShown, 0);
        Notify(FID_EXT_VC_HIDE, AEV_DEFAULT, 0);
        // A View command only remembers its screen; that screen is shown here once the voice
        // screen hides. The pending value is cleared before the notification, and 0 or less means
        // nothing waits.
        if (m_nPendingVoiceView >= 1) {
            const int view = m_nPendingVoiceView;
            m_nPendingVoiceView = 0;
            Notify(FID_EXT_VC_SHOWVIEW, AEV_DEFAULT, view);
        }
        return true;
    case VoiceNotice::Ready:
        CUnitStateWriter::Set(UnitState::VoiceReady, 1);
        Notify(FID_EXT_VC_READY, AEV_DEFAULT, 0);
        return true;
    case VoiceNotice::Request:
        Post(FID_EXT_VC_REQUEST, AEV_DEFAULT, value);
        return true;
    case VoiceNotice::Active:
        CUnitStateWriter::Set(UnitState::VoiceActive, 1);
        // The order is: voice path on, a 100 ms pause, the broadcast, and last the microphone, so
        // the microphone is switched on only after the path.
        AudioCall(IoctlCode(AudioIoctl::VoicePath), 1, nullptr, __LINE__, nullptr);
        Sleep(100);
        IxBroadcast(FID_EXT_VC_ACTIVE, AEV_DEFAULT, 1);
        AudioCall(IoctlCode(AudioIoctl::Microphone), 1, u"TAMRO ASP: DeviceIoControl IOCTL_MIC_ON [Error:%d] \r\n",
                  __LINE__, nullptr);
        return true;
    case VoiceNotice::Inactive:
        CUnitStateWriter::Set(UnitState::VoiceActive, 0);
        IxBroadcast(FID_EXT_VC_ACTIVE, AEV_DEFAULT, 0);
        // This is Active in reverse: the microphone goes off first and the voice path after 100
        // ms. If switching the microphone off fails, the voice path stays on and the pause is
        // skipped.
        AudioCall(IoctlCode(AudioIoctl::Microphone), 0, u"TAMRO ASP: DeviceIoControl IOCTL_MIC_OFF [Error:%d] \r\n",
                  __LINE__, &ok);
        if (!ok)
            return true;
        Sleep(100);
        AudioCall(IoctlCode(AudioIoctl::VoicePath), 0, nullptr, __LINE__, nullptr);
        return true;
    case VoiceNotice::MicMute:
        // The driver's setting is the inverse of the notice's value: value 1 sends 0, value 0
        // sends 1. The broadcast carries the notice's own value and goes out only when the driver
        // call succeeded.
        AudioCall(IoctlCode(AudioIoctl::MicMute), value ? 0 : 1,
                  u"TAMRO ASP: DeviceIoControl IOCTL_MIC_SOUND_CONTROL [Error:%d] \r\n", __LINE__, &ok);
        if (ok)
            IxBroadcast(FID_EXT_VC_MICMUTE, AEV_DEFAULT, value);
        return true;
    case VoiceNotice::Result:
        Post(FID_EXT_VC_RESULT, AEV_DEFAULT, value);
        return true;
    case VoiceNotice::Test:
        NKDbgPrintfW(u"[CMainWnd] DoFromVoice()  VOICE_NOTIFY_TEST lParam[%d]  Time[%d]   \n\r", value,
                     static_cast<int>(GetTickCount()));
        return true;
    }
    // Any code outside VoiceNotice falls through to here.
    return false;
}

// Entry for the voice program's message: wParam is the code and lParam its value. Every path
// returns 0.
LRESULT CMainWnd::DoFromVoice(WPARAM wParam, LPARAM lParam)
{
    NKDbgPrintfW(u"[CMainWnd] DoFromVoice()  wParam[%d] lParam[%d] [%d]\n\r", static_cast<int>(wParam),
                 static_cast<int>(lParam), static_cast<int>(GetTickCount()));
    IxKernelFrame* frame = GetKernelFrame();
    // The busy scope is held for the whole handler only when a kernel frame exists; the optional
    // skips it otherwise and releases it on return.
    std::optional<IxBusyScope> busy;
    if (frame)
        busy.emplace(frame);
    const int code = static_cast<int>(wParam);
    const int value = static_cast<int>(lParam);
    // Notices take precedence: a code handled here never reaches the switch or the command table.
    if (DoVoiceNotice(code, value))
        return 0;
    switch (code) {
    case VOICE_NOTIFY_MENU:
        Notify(FID_EXT_MODEBUTTON, AEV_DEFAULT, 0);
        break;
    case VOICE_NOTIFY_NAVIGATION:
        Notify(ACMD_NAVIMAP, AEV_DEFAULT, 0);
        break;
    // Blocks the window's thread for 500 ms before the mute is queued.
    case VOICE_CMD_MUTE:
        Sleep(500);
        Post(ACMD_MASTERMUTE, AEV_DEFAULT, 0);
        break;
    default:
        DoVoiceCommand(code);
        break;
    }
    return 0;
}

// Looks the code up in kVoiceCommands. For example, 20401 (music, command 1) matches the FID_MUSIC
// View row and only sets m_nPendingVoiceView, while 20402 posts BTN_PREV as a press.
void CMainWnd::DoVoiceCommand(int code)
{
    for (const VoiceCommandRow& row : kVoiceCommands) {
        if (row.code != code)
            continue;
        switch (row.step) {
        case VoiceStep::View:
            m_nPendingVoiceView = row.id;
            break;
        case VoiceStep::Post:
            Post(row.id, row.kind, 0);
            break;
        case VoiceStep::Notify:
            Notify(row.id, row.kind, 0);
            break;
        // Both actions are queued, so the kernel gets the list button first and then the voice
        // request with value 1.
        case VoiceStep::Search:
            Post(row.id, row.kind, 0);
            Post(FID_EXT_VC_REQUEST, AEV_DEFAULT, 1);
            break;
        }
        // Only the first matching row runs.
        return;
    }
}
