// CKernelObj's action table: every code the object hears through its own
// filter, the kind the filter lets through and the branch of the central
// handler that takes it. The listener filter is made from these rows.
// ViewCenter's fixed filter holds none of these codes (a code in both would
// be heard twice).
#include "Source/shell/KernelObj.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"

namespace {

// Rows with kClick pass only AEV_DEFAULT events of their code to the handler.
constexpr int kClick = AEV_DEFAULT;
// Rows with kAnyKind pass every kind. The volume buttons, KEY_VOLUP, the card-removal popup and
// the model broadcast use it, and NaviActionIsInvoked reads the broadcast's kind as a key state.
constexpr int kAnyKind = 0;

// The load-complete notice starts the voice controller only for its voice.
bool LoadsVoice(int, LPARAM param)
{
    return param == FID_EXT_VC_LOADVOICE;
}

} // namespace

// Each row holds the code, the kind it admits, an optional guard that gets the kind and param
// (null means none), and the member handler. Several codes share one handler, which tells them
// apart by code.
const ActionRoute<CKernelObj> CKernelObj::s_routes[] = {
    // Voice notice, the popups and the setting screens.
    {FID_EXT_MODEBUTTON, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_EXT_GATEKEY, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_EXT_BACKKEY, kClick, nullptr, &CKernelObj::MenuKeyIsInvoked},
    {FID_BTCALLSMALL, kClick, nullptr, &CKernelObj::CallPopupIsInvoked},
    {ACMD_BTCALLPOPUP, kClick, nullptr, &CKernelObj::CallPopupIsInvoked},
    {FID_SET_AUDIO, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_SET_DISPLAY, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_SET_DVD, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_SET_SYSTEM, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_SET_BUTTONLIGHT, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_DUALZONE, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_TILTSCREEN, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {FID_ENGINEERING, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_CAMERA_FIRST, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_FRONTCAMERA, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_REARCAMERA, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {MCA_REQUESTB, kClick, nullptr, &CKernelObj::AudioKeyIsInvoked},
    // The broadcast target of the models.
    {IXA_MODELBROADCAST, kAnyKind, nullptr, &CKernelObj::NaviActionIsInvoked},
    {FID_EXT_MODEPOPUP, kClick, nullptr, &CKernelObj::MenuKeyIsInvoked},
    {FID_EXT_FACTORYRESET, kClick, nullptr, &CKernelObj::NoticeIsInvoked},
    {FID_EXT_NAVIMODEPOPUP, kClick, nullptr, &CKernelObj::MenuKeyIsInvoked},
    // The volume buttons.
    {BTN_VOLUP, kAnyKind, nullptr, &CKernelObj::AudioKeyIsInvoked},
    {BTN_VOLDOWN, kAnyKind, nullptr, &CKernelObj::AudioKeyIsInvoked},
    // Screen savers, user activity, popups, the remote's stop, voice.
    {FID_PICTURESAVER, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_SPECTRUMSAVER, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_OCCUR_USER_EVENT, kClick, nullptr, &CKernelObj::NoticeIsInvoked},
    {FID_EXT_SCREENSAVER, kClick, nullptr, &CKernelObj::ScreenSaverIsDue},
    {FID_EXT_3DMENU, kClick, nullptr, &CKernelObj::ScreenKeyIsInvoked},
    {FID_EXT_REMOTESTOP, kClick, nullptr, &CKernelObj::MenuKeyIsInvoked},
    {KEY_REMOTE_RANDOMHELD, kClick, nullptr, &CKernelObj::NaviActionIsInvoked},
    {KEY_REMOTE_SEARCHHELD, kClick, nullptr, &CKernelObj::NaviActionIsInvoked},
    {MCA_SECONDZONEMOVED, kClick, nullptr, &CKernelObj::NoticeIsInvoked},
    {FID_EXT_VC_RECOG, kClick, nullptr, &CKernelObj::NaviActionIsInvoked},
    // The volume key and the card-removal popup.
    {KEY_VOLUP, kAnyKind, nullptr, &CKernelObj::BaseActionIsInvoked},
    {FID_NAVI_DETACH_POPUP, kAnyKind, nullptr, &CKernelObj::NoticeIsInvoked},
    // Navigation close, the tilt and disc events, voice, load complete and
    // the micom's notices.
    {FID_EXT_VC_SHOWVIEW, kClick, nullptr, &CKernelObj::NaviActionIsInvoked},
    {FID_EXT_TILT_MOVE_END, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {TILT_FULLOPEN, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {TILTLASTANGLE, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {FID_EXT_TILT_REMOVEDISC, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {TILTDVDANGLE, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {FID_EXT_TILT_DVDOPER, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {FID_EXT_TILT_UPGRADE, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {FID_EXT_TILT_INSERT, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {FID_EXT_TILT_EXTINSERT, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {FID_EXT_TILT_INSERTDONE, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {FID_EXT_TILT_EXTRELOAD, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {TILTDVDANGLE2, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {FID_EXT_TILT_DVDERROR, kClick, nullptr, &CKernelObj::TiltEventIsInvoked},
    {FID_EXT_VC_SHOW, kClick, nullptr, &CKernelObj::NaviActionIsInvoked},
    {FID_EXT_VC_HIDE, kClick, nullptr, &CKernelObj::NaviActionIsInvoked},
    {FID_EXT_VC_MICMUTE, kClick, nullptr, &CKernelObj::NaviActionIsInvoked},
    {FID_EXT_LOOPBACK, kClick, nullptr, &CKernelObj::NoticeIsInvoked},
    {FID_EXT_VC_NOCARD, kClick, nullptr, &CKernelObj::NaviActionIsInvoked},
    {FID_EXT_VC_READY, kClick, nullptr, &CKernelObj::AudioKeyIsInvoked},
    {FID_EXT_VOICERANDOM, kClick, nullptr, &CKernelObj::MenuKeyIsInvoked},
    {FID_EXT_KEYPRESS, kClick, nullptr, &CKernelObj::MenuKeyIsInvoked},
    {FID_EXT_TAIL, kClick, nullptr, &CKernelObj::AudioKeyIsInvoked},
    {FID_EXT_PARKSIGNAL, kClick, nullptr, &CKernelObj::NoticeIsInvoked},
    {ACMD_NAVIWARNINGCLOSED, kClick, nullptr, &CKernelObj::NaviActionIsInvoked},
    {FID_ALIVEINVOKE, kClick, nullptr, &CKernelObj::NoticeIsInvoked},
    {FID_EXT_WAIT_NAVICLOSE, kClick, nullptr, &CKernelObj::NoticeIsInvoked},
    {FID_EXT_POWEROFF, kClick, nullptr, &CKernelObj::AudioKeyIsInvoked},
    {FID_EXT_VC_LOADVOICE, kClick, nullptr, &CKernelObj::BaseActionIsInvoked},
    {FID_EXT_LOADCOMPLETE, kClick, LoadsVoice, &CKernelObj::NaviActionIsInvoked},
    {FID_EXT_VC_NOTREADY, kClick, nullptr, &CKernelObj::NaviActionIsInvoked},
    {FID_EXT_ACC_CHECK, kClick, nullptr, &CKernelObj::NoticeIsInvoked},
};

std::span<const ActionRoute<CKernelObj>> CKernelObj::Routes()
{
    // The table's row count must equal kFilterRows. A row added or removed without changing that
    // constant stops the build.
    static_assert(std::size(s_routes) == kFilterRows);
    return s_routes;
}

const DWORD* CKernelObj::ListenerFilter()
{
    // The filter is built from the rows once, on the first call. The function-local static makes
    // that start-up safe under C++11 and keeps the returned pointer valid for the rest of the
    // program.
    static const std::vector<DWORD> filter = BuildActionFilter(Routes());
    return filter.data();
}

int CKernelObj::BaseActionIsInvoked(int code, int kind, LPARAM param)
{
    // Rows routed here (KEY_VOLUP and FID_EXT_VC_LOADVOICE) go to ViewCenter's own handler,
    // although its fixed filter does not list them.
    return ViewCenter::ActionIsInvoked(code, kind, param);
}

int CKernelObj::TiltEventIsInvoked(int code, int kind, LPARAM param)
{
    // Tilt, disc and upgrade events are handed whole to m_tilt, and its result is returned
    // unchanged.
    return m_tilt.TiltEventIsInvoked(code, kind, param);
}
