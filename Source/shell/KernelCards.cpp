// CKernelCards: storage 10, the card that holds the navigation and voice
// programs, came or went.
#include "Source/shell/KernelCards.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/SettingModel.h"
#include "Source/shell/KernelObj.h"
#include "Source/ui/WindowedMessagePopup.h"
#include "platform/ui/Window.h"

#include <new>

namespace {

constexpr int kSaverPictures = 1;
constexpr int kCardPulledPopupMs = 5000;

const WCHAR kMapPulledText[]
    = u"루모3D 맵을 종료하지 않고 SD CARD를 제거하여\n안전한 동작을 위하여 5초 뒤 재부팅 합니다.";
const WCHAR kVoicePulledText[]
    = u"음성인식을 종료하지 않고 SD CARD를 제거하여\n안전한 동작을 위하여 5초 뒤 재부팅 합니다.";

} // namespace

void CKernelCards::CardIsPulled(int device, int kind)
{
    if (device != DEVNO_SD0)
        return;
    if (kind == AEV_DEFAULT) {
        m_shell.NaviIsAvailable();
        return;
    }
    if (kind != AEV_DETACH)
        return;
    if (m_shell.m_navi.nMode >= NAVI_LAUNCHING) {
        ShowCardPulledPopup(kMapPulledText);
    } else if (FindWindowW(nullptr, u"VoiceController")) {
        // The voice controller ran from the card: it is asked to close.
        m_shell.Voice().CloseVoiceController();
        ShowCardPulledPopup(kVoicePulledText);
    }
    if (BYTE* setting = GetSettingStatus()) {
        if (SettingWord(setting, SETTING_SAVERTYPE) == kSaverPictures) {
            // The pictures of the screen saver were on the card.
            if (m_shell.GetActiveView() == FID_PICTURESAVER)
                PushGlobalAction(IXA_BACK, AEV_DEFAULT, 0);
            PutSettingWord(setting, SETTING_SAVERTYPE, 0);
        }
    }
    NaviCardIsPulled();
}

void CKernelCards::NaviCardIsPulled()
{
    if (m_shell.m_navi.nMode == NAVI_NONE)
        return;
    if (!m_shell.m_screen.HasStarted())
        m_shell.Navi().NaviIsFailed(1);
    else
        m_shell.Navi().NaviIsClosed();
    m_shell.m_navi.nMode = NAVI_NONE;
}

void CKernelCards::ShowCardPulledPopup(const WCHAR* text)
{
    // The box stands over the navigation program's window; when it closes,
    // its answer (kind 4102 after the time-out) restarts the unit.
    auto* popup = new (std::nothrow) CWindowedMessagePopup(text, MPS_INFORMATION, 0, MPB_CANCEL, kCardPulledPopupMs);
    if (!popup) {
        IxRecordError(IXERR_NOMEMORY);
        return;
    }
    if (!popup->Show(&m_shell, FID_NAVI_DETACH_POPUP, kMessageBox, 1))
        delete popup;
}
