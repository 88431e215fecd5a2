// CKernelObj's side of the two programs that live on the first SD card (the
// storage 10): the navigation program's start, the guard in front of every
// switch to the navigation map, and the navigation and voice commands of the
// action handler. Every message to a program goes out through
// CKernelVoice::SendToProgram, with its time-out.
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/NaviModel.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/LumoBridge.h"
#include "Source/shell/NaviModelAdapter.h"
#include "Source/ui/MessagePopup.h"
#include "Source/ui/WindowedMessagePopup.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/File.h"
#include "platform/io/ProgramLinks.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

// The messages about the programs on the first card.
constexpr const WCHAR* kNaviCardText = u"SD 1번 슬롯이 비어 있거나 파일이 없습니다.\n내비게이션 프로그램은 \nSD 1번 "
                                       u"슬롯에서만 실행될수 있습니다.";
// Shown when the voice program cannot be started from the card (its path is missing or its launch
// fails) and on the FID_EXT_VC_NOCARD notice.
constexpr const WCHAR* kVoiceCardText
    = u"SD 1번 슬롯이 비어 있습니다.\n 음성인식 프로그램은 \nSD 1번 슬롯에서만 실행될수 있습니다.";
// Shown on FID_EXT_VC_NOTREADY as a windowed popup for kPrepareMs rather than kMessageMs.
constexpr const WCHAR* kVoicePrepareText = u"음성인식 실행 준비중에 있습니다. \n잠시 후에 시도를 해주십시오.";
constexpr const WCHAR* kVideoPhotoText = u"비디오 모드 실행 중에는 포토를 \n실행할 수 없습니다.";

// Time in milliseconds that every message popup here stays up, apart from the voice-prepare
// notice.
constexpr int kMessageMs = 3000;
// The video and photo message stands left of the standard box.
constexpr RECT kVideoPhotoBox{78, 83, 78 + 524, 83 + 314};
// The voice-prepare notice uses this shorter time, so it clears sooner than the card messages.
constexpr int kPrepareMs = 2000;
// Interval of TM_NAVICLOSE. FID_EXT_VC_SHOWVIEW starts the timer only when it carries a nonzero
// close code.
constexpr int kNaviCloseStepMs = 200;
// The states of storage 10 and the global navigation state that matter
// here.
constexpr int kKernelObjNaviMounted = 3;
// Values of GetNaviState() that SwitchVideoPhoto tells apart. With the map full, the video is
// brought back through SetActivity. With the map beside, only the voice controller is told
// FID_NAVI.
constexpr int kNaviShownFull = 2;
constexpr int kNaviShownBeside = 3;

// Looks up a top-level window by its title alone, with no class. A null result means the program
// has no window yet, so callers use it both as a "running" test and as the target of
// SendToProgram.
HWND FindProgram(LPCWSTR title)
{
    return FindWindowW(nullptr, title);
}

// Any attributes count as existing, so a directory with that name also passes.
BOOL FileExists(const IxString& path)
{
    return GetFileAttributesW(path.Text()) != INVALID_FILE_ATTRIBUTES;
}

// True only for the two screen-saver views. VoiceKey treats a voice key on either of them as a
// request to dismiss the saver.
BOOL IsSaverView(int view)
{
    return view == FID_SPECTRUMSAVER || view == FID_PICTURESAVER;
}

} // namespace

// ---------------------------------------------------------------------------
// Paths and sends

BOOL CKernelObj::ProgramPath(LPCWSTR relative, IxString& path)
{
    // Fails when the first card has no device path or its path is empty, so a card that is not
    // present never yields a program path.
    IxString root;
    if (!ModelCenterGetDevicePath(DEVNO_SD0, root) || root.IsEmpty())
        return FALSE;
    path = root;
    // The relative part is appended right after the root with nothing inserted between them, so it
    // must bring its own separator. Its length is counted in char16_t units up to the terminator.
    return path.Append(relative, static_cast<int>(std::char_traits<char16_t>::length(relative)));
}

BOOL CKernelObj::IsNaviOnCard()
{
    IxString path;
    // The mount state is checked first, so no path is built and no file is probed while storage 10
    // is not in state 3.
    return ModelCenterGetAliasState(DEVNO_SD0) == kKernelObjNaviMounted && ProgramPath(kNaviProgramPath, path)
        && FileExists(path);
}

// ---------------------------------------------------------------------------
// The navigation program's start

CNaviModelLink* CKernelObj::LaunchNavi()
{
    NKDbgPrintfW(u"[CKernelObj]LaunchNavi()  \n\r");
    IxString path;
    // No card path means no launch, and the caller gets null.
    if (!ProgramPath(kNaviProgramPath, path))
        return nullptr;
    if (!IxLaunchProcess(path.Text(), nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    // The voice controller is told the map is now active. The screen-saver timer is ended so the
    // saver does not come over the map.
    m_voice.SendCommandToVC(FID_NAVI);
    m_timers.EndTimer(TM_SCREENSAVER);
    // The adapter is made only once and kept in m_navi. Later launches reuse it until
    // ReleaseNaviLink drops it. The link factory is set before the navigation model is fetched.
    if (!m_navi.pAdapter) {
        SetNaviLinkFactory(&LumoBridge::Create);
        IxRef<CNaviModel> model = IxAdopt(::GetNaviModel());
        if (!model)
            return nullptr;
        m_navi.pAdapter = IxMakeRef<CNaviModelAdapter>(std::move(model));
        if (!m_navi.pAdapter) {
            IxRecordError(IXERR_NOMEMORY);
            return nullptr;
        }
    }
    // The caller gets a plain pointer. The reference stays with m_navi.pAdapter.
    return m_navi.pAdapter;
}

void CKernelObj::ReleaseNaviLink()
{
    // After this, NaviBridge returns null, and the key and broadcast forwarding in
    // NaviActionIsInvoked sends nothing.
    m_navi.pAdapter = nullptr;
}

LumoBridge* CKernelObj::NaviBridge() const
{
    CNaviModel* model = m_navi.pAdapter ? m_navi.pAdapter->GetModel() : nullptr;
    // The dynamic_cast yields null when the model's bridge is not a LumoBridge, and callers then
    // skip the send.
    return model ? dynamic_cast<LumoBridge*>(model->GetBridge()) : nullptr;
}

void CKernelObj::NaviIsAvailable()
{
    if (!IsNaviOnCard())
        return;
    // Only a program that does not run yet becomes startable: the card
    // coming again while it runs leaves its state alone.
    if (m_navi.nMode == NAVI_NONE)
        m_navi.nMode = NAVI_STARTABLE;
    // The automatic start happens only when the program is startable, nDaemons is zero or less,
    // and bAtFirst is not set.
    if (m_navi.nMode == NAVI_STARTABLE && m_power.nDaemons <= 0 && !m_navi.bAtFirst)
        m_navi.LaunchNaviSafe();
}

// ---------------------------------------------------------------------------
// ViewCenter's steps

int CKernelObj::SetActivity(int activity, int where, ViewId fid)
{
    // A positive fidNavi means the map is showing.
    const BOOL shown = m_screen.fidNavi > 0;
    // Leaving the map for the AV side (activity 0, toward 1) marks an AV request. Only this
    // request sets ActivityEnter for the base change.
    if (activity == 0 && where == 1 && shown) {
        m_screen.bAvRequested = TRUE;
    } else if (activity == 0 && where == -1 && !shown) {
        m_screen.bNaviRequested = TRUE;
    } else if (activity == 1 && where == -1 && !shown) {
        // Going to the map in activity 1 without the program on the card shows the card message
        // and returns 0 before the base change runs.
        if (!IsNaviOnCard()) {
            ShowMessage(FID_SDSLOTPOPUP, kNaviCardText, MPS_QUESTION, MPB_OK, kMessageMs, FALSE, kMessageBox);
            return 0;
        }
        // With "not load navi" set, the change still goes to the map side, but in activity 0.
        if (m_navi.bNotLoad)
            activity = 0;
    }
    // The screens that come up during the change can tell (the Bluetooth
    // screen opens a running phonebook download).
    if (m_screen.bAvRequested)
        CUnitStateWriter::Set(UnitState::ActivityEnter, 1);
    // Both request flags and ActivityEnter are cleared after the base change whatever it returned,
    // so they only hold during this one change.
    const int result = ViewCenter::SetActivity(activity, where, fid);
    CUnitStateWriter::Set(UnitState::ActivityEnter, 0);
    m_screen.bAvRequested = FALSE;
    m_screen.bNaviRequested = FALSE;
    return result;
}

void CKernelObj::CloseVolumePopup(int value)
{
    // 1 returns to the AV side: the voice controller gets the active view and the saver restarts.
    // -1 goes to the map: the voice controller gets FID_NAVI and the saver timer ends, as in
    // LaunchNavi.
    if (value == 1) {
        m_voice.SendCommandToVC(GetActiveView());
        m_signals.RestartScreenSaver();
    } else if (value == -1) {
        m_voice.SendCommandToVC(FID_NAVI);
        m_timers.EndTimer(TM_SCREENSAVER);
    }
    ViewCenter::CloseVolumePopup(value);
}

void CKernelObj::NaviIsShown()
{
    ViewCenter::NaviIsShown();
    // The map's show took the activation: its step does not run.
    m_nViewActivated = 0;
    // The stamp lets ModeKey ignore the key while the frame is still busy after this show.
    m_screen.dwModeKeyTick = GetTickCount();
}

void CKernelObj::SwitchVideoPhoto(ViewId view, ViewId source)
{
    IxKernelFrame* frame = GetKernelFrame();
    // Any source other than the movie screen simply switches the page, and only if the view is not
    // already active.
    if (source != FID_MOVIE) {
        if (frame && GetActiveView() != view)
            frame->SetActivePageById(view, 0, 0);
        return;
    }
    // The photo screen was asked for while the video plays: the video stays.
    const int state = GetNaviState();
    if (state == kNaviShownBeside) {
        m_voice.SendCommandToVC(FID_NAVI);
    } else if (state == kNaviShownFull) {
        SetActivity(m_screen.nActivity, 1, FID_NONE);
    } else if (frame && GetActiveView() != FID_MOVIE) {
        frame->SetActivePageById(FID_MOVIE, 0, 0);
    }
    // The voice controller is left on the map when it stands beside the video, otherwise on the
    // movie screen.
    m_voice.SendCommandToVC(state == kNaviShownBeside ? FID_NAVI : FID_MOVIE);
    ShowMessage(FID_VIDEOPHOTOPOPUP, kVideoPhotoText, MPS_QUESTION, MPB_CANCEL, kMessageMs, FALSE, kVideoPhotoBox);
}

// ---------------------------------------------------------------------------
// The action handler's navigation and voice rows

BOOL CKernelObj::IsDvdWithoutSource() const
{
    // The DVD screen is showing while another model owns the main zone's source. ModeKey and
    // VoiceKey ignore their key then.
    return GetActiveView() == FID_DVD && m_center.Sources().GetSourceOwnerId(ZONE_MAIN) != MODELID_DVD;
}

int CKernelObj::ModeKey()
{
    NKDbgPrintfW(u">>>>>>>>> ACMD_KEY_MODE  AV/MAIN \r\n");
    IxKernelFrame* frame = GetKernelFrame();
    // Busy only when a stamp exists (set by NaviIsShown and by this key's own map changes) and the
    // frame reports it is still busy since that tick. A zero stamp never blocks.
    const BOOL busy = frame && m_screen.dwModeKeyTick && frame->IsBusy(m_screen.dwModeKeyTick);
    // With AV off, the key toggles the gate screen: back out when on it, otherwise enter it
    // through SetActivity toward the AV side.
    if (m_views->IsAvOff()) {
        IxKernel::MarkUpdateAll(this);
        if (GetActiveView() == FID_GATE)
            ViewIsBack(VCAT_BACK, FID_GATE);
        else
            SetActivity(m_screen.nActivity, 1, FID_GATE);
        return 0;
    }
    // With the map showing, the key returns to the AV side, unless the last change is still busy.
    if (m_screen.fidNavi > 0) {
        if (busy)
            return 0;
        IxKernel::MarkUpdateAll(this);
        SetActivity(m_screen.nActivity, 1, FID_NONE);
        m_screen.dwModeKeyTick = GetTickCount();
        return 0;
    }
    if (busy || IsDvdWithoutSource())
        return 0;
    IxKernel::MarkUpdateAll(this);
    if (IsNaviOnCard()) {
        // Marks the program startable only if it is not already running, as in NaviIsAvailable.
        if (m_navi.nMode == NAVI_NONE)
            m_navi.nMode = NAVI_STARTABLE;
        // Activity is clamped to at least 0. For example, a stored -1 goes in as 0, which
        // SetActivity takes as a map request.
        SetActivity(std::max(m_screen.nActivity, 0), -1, FID_NONE);
        m_screen.dwModeKeyTick = GetTickCount();
        m_voice.SendCommandToVC(FID_NAVI);
    } else if (GetActiveView() != FID_GATE) {
        ShowMessage(FID_SDSLOTPOPUP, kNaviCardText, MPS_QUESTION, MPB_OK, kMessageMs, FALSE, kMessageBox);
    }
    return 0;
}

int CKernelObj::VoiceKey(LPARAM param)
{
    NKDbgPrintfW(u"[CKernelObj] ACMD_VOICE_RECOGNITION  Hint[%d]  \n", static_cast<int>(param));
    // On a screen saver, any voice key only sends a back action and returns 1, without starting or
    // stopping recognition.
    if (IsSaverView(GetActiveView())) {
        NKDbgPrintfW(u"[CKernelObj] ACMD_VOICE_RECOGNITION  SlideCancel   \n");
        PushGlobalAction(IXA_BACK, AEV_DEFAULT, 0);
        return 1;
    }
    if (IsDvdWithoutSource())
        return 0;
    // Only param 1 starts recognition. Every other value stops it.
    const BOOL start = param == 1;
    // A call keeps the microphone: no recognition during it. The call state
    // comes with the Bluetooth model.
    if (!FindProgram(kVoiceWindowTitle) && start) {
        IxString path;
        if (!ProgramPath(kVoiceProgramPath, path)
            || !IxLaunchProcess(path.Text(), nullptr, nullptr, nullptr, nullptr)) {
            ShowMessage(FID_SDSLOTPOPUP, kVoiceCardText, MPS_QUESTION, MPB_OK, kMessageMs, FALSE, kMessageBox);
            return 1;
        }
    }
    // A start from the gate screen first broadcasts a back action.
    if (GetActiveView() == FID_GATE && start)
        IxBroadcast(IXA_BACK, AEV_DEFAULT, 0);
    // The window is looked up again. A program that was just launched and has no window yet gets
    // no command this time.
    if (HWND voice = FindProgram(kVoiceWindowTitle)) {
        const VoiceCommand command = start ? VoiceCommand::RecognitionStart : VoiceCommand::RecognitionStop;
        CKernelVoice::SendToProgram(voice, static_cast<ULONG_PTR>(command), nullptr, 0);
    }
    return 0;
}

int CKernelObj::NaviActionIsInvoked(int code, int kind, LPARAM param)
{
    // Codes not listed below return kActionNotTaken instead of a result.
    int result = 0;
    switch (code) {
    case FID_EXT_LOADCOMPLETE:
        // The table's guard lets only the voice's load through.
        m_voice.StartVoiceController(u"[FID_EXT_LOADCOMPLETE]");
        break;
    case ACMD_NAVIWARNINGCLOSED:
        m_voice.StartVoiceController(u"[FID_NAVI_WARNNINGCLOSE]");
        break;
    case FID_EXT_VC_RECOG:
        result = VoiceKey(param);
        break;
    case FID_EXT_VC_NOCARD:
        ShowMessage(FID_SDSLOTPOPUP, kVoiceCardText, MPS_QUESTION, MPB_OK, kMessageMs, FALSE, kMessageBox);
        break;
    case FID_EXT_VC_NOTREADY:
        // A prepare popup that is still up is removed first, so a repeated notice starts the popup
        // again rather than stacking a second one.
        if (IxKernelFrame* frame = GetKernelFrame()) {
            if (frame->IsLayerShown(FID_VOICEPREPAREPOPUP))
                frame->PopLayer(FID_VOICEPREPAREPOPUP);
        }
        // windowed is TRUE, so ShowMessage uses the windowed popup at level 1.
        ShowMessage(FID_VOICEPREPAREPOPUP, kVoicePrepareText, MPS_INFORMATION, MPB_CANCEL, kPrepareMs, TRUE,
                    kMessageBox);
        break;
    case FID_EXT_VC_SHOW:
    case FID_EXT_VC_HIDE: {
        const BOOL show = code == FID_EXT_VC_SHOW;
        NKDbgPrintfW(show ? u"[CKernelObj] FID_EXT_VC_SHOW %d %d  \n\r" : u"[CKernelObj] FID_EXT_VC_HIDE %d %d  \n\r",
                     kind, static_cast<int>(param));
        // While the map shows outside activity 1, the window order is left as it is.
        if (m_screen.fidNavi > 0 && m_screen.nActivity != 1) {
            NKDbgPrintfW(show ? u"[CKernelObj] FID_EXT_VC_SHOW Not Processing \n\r"
                              : u"[CKernelObj] FID_EXT_VC_HIDE Not Processing \n\r");
            break;
        }
        IxKernelFrame* frame = GetKernelFrame();
        if (HWND hwnd = frame ? frame->GetWindowHandle() : nullptr) {
            // The voice screen comes over the main window while it shows.
            SetWindowPos(hwnd, show ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
            frame->FlushAndUpdate();
        }
        break;
    }
    case FID_EXT_VC_MICMUTE:
        if (HWND voice = FindProgram(kVoiceWindowTitle)) {
            // A four-byte payload whose first byte is 1 to mute and 0 to unmute.
            const BYTE bytes[4] = {static_cast<BYTE>(param ? 1 : 0), 0, 0, 0};
            CKernelVoice::SendToProgram(voice, static_cast<ULONG_PTR>(VoiceCommand::MicMute), bytes, sizeof bytes);
        }
        break;
    case FID_EXT_VC_SHOWVIEW:
        if (HWND navi = FindProgram(kNaviWindowTitle))
            CKernelVoice::SendToProgram(navi, static_cast<ULONG_PTR>(NaviCommand::UpdateScreen), nullptr, 0);
        // A nonzero param is kept as the close code, and TM_NAVICLOSE starts with a 200 ms
        // interval.
        if (param) {
            m_navi.nCloseCode = static_cast<int>(param);
            m_timers.BeginTimer(TM_NAVICLOSE, kNaviCloseStepMs);
        }
        break;
    case KEY_REMOTE_SEARCHHELD:
    case KEY_REMOTE_RANDOMHELD:
        // Only the start of a hold, and only while the map shows, reaches the bridge: search sends
        // KeyA, random sends KeyB.
        if (kind == AEV_HOLDSTART && m_screen.fidNavi > 0) {
            if (LumoBridge* bridge = NaviBridge())
                bridge->SendCommand(code == KEY_REMOTE_SEARCHHELD ? NaviCommand::KeyA : NaviCommand::KeyB, nullptr, 0);
        }
        break;
    case IXA_MODELBROADCAST:
        // The broadcast's kind and param go to the navigation program as a key state. This is why
        // its table row lets every kind through.
        if (LumoBridge* bridge = NaviBridge())
            bridge->SendValue(NaviCommand::KeyState, kind, 0, static_cast<int>(param));
        break;
    case ACMD_KEY_MODE:
        // The key acts when pressed; its release only ends the hold.
        if (kind != AEV_RELEASE)
            result = ModeKey();
        break;
    default:
        return kActionNotTaken;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Messages

void CKernelObj::ShowMessage(int id, LPCWSTR text, int style, int buttons, int ms, BOOL windowed, const RECT& rect)
{
    // The windowed popup stands over the navigation program's window.
    if (windowed) {
        // Windowed popups show at level 1 over the navigation program's window. Plain ones show at
        // level -1. A popup whose Show fails is deleted here, and an allocation failure shows
        // nothing.
        auto* popup = new (std::nothrow) CWindowedMessagePopup(text, style, 0, buttons, ms);
        if (popup && !popup->Show(this, id, rect, 1))
            delete popup;
        return;
    }
    auto* popup = new (std::nothrow) CMessagePopup(text, style, 0, buttons, ms);
    if (popup && !popup->Show(this, id, rect, -1))
        delete popup;
}
