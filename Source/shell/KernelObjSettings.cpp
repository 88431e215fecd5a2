// CKernelObj: the last status and the registry values (once the kernel
// frame exists).
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/SettingModel.h"
#include "Source/shell/KernelObj.h"
#include "platform/base/Debug.h"

namespace {

// ---- The Main record's payload (8 bytes) ----
// Word 0: the navigation view (0 or 3001 ... 3019). Word 1, byte by byte:
// the init-mode plus one and the Activity plus one (0 in either: nothing
// stored yet, so a new unit starts with the defaults: run, Activity as it
// is), Not Load Navi (0 or 1), and a zero byte.
enum : DWORD {
    MAIN_NAVIVIEW = 0,
    MAIN_INITMODE = 4,
    MAIN_NOTLOADNAVI = 5,
    MAIN_ACTIVITY = 6,
};

} // namespace

// ---------------------------------------------------------------------------
// The last status

void CKernelObj::LoadLastStatus()
{
    NKDbgPrintfW(u" [CKernelObj] LoadLastStatus() \r\n");
    // The view history is kept in the micom's status block.
    ViewCenter::LoadLastStatus();
    const BYTE* main = m_center.GetMainStatus();
    int naviView = 0;
    int notLoadNavi = 0;
    if (main) {
        const ViewId view = AsViewId(SettingWord(main, MAIN_NAVIVIEW));
        naviView = IsNaviView(view) ? view : 0;
        if (main[MAIN_INITMODE] == 1 || main[MAIN_INITMODE] == 2)
            m_power.nInitMode = main[MAIN_INITMODE] - 1;
        notLoadNavi = main[MAIN_NOTLOADNAVI] ? 1 : 0;
        const int activity = static_cast<int>(main[MAIN_ACTIVITY]) - 1;
        if (activity >= -1 && activity <= 2)
            m_screen.nActivity = activity;
        m_power.nSavedInitMode = m_power.nInitMode;
    }

    m_settings.LoadSettingReg();

    const BYTE* setting = GetSettingStatus();
    if (setting && SettingWord(setting, SETTING_NAVIEXECUTE) == 0 && !m_power.bPrepared) {
        NKDbgPrintfW(u" [CKernelObj] GetRegistry_Setting()->m_bNaviExecute FALSE \r\n");
        m_screen.fidNavi = 0;
        m_screen.fidPermanent = FID_NONE;
        m_navi.bNotLoad = TRUE;
    } else {
        NKDbgPrintfW(u" [CKernelObj] GetRegistry_Setting()->m_bNaviExecute TRUE %d %d \r\n", naviView, notLoadNavi);
        m_screen.fidNavi = naviView;
        m_screen.fidPermanent = AsViewId(naviView);
        m_navi.bNotLoad = notLoadNavi;
    }
    NKDbgPrintfW(u"[REG] Not Load Navi : [%d]\r\n", static_cast<int>(m_navi.bNotLoad));
}

void CKernelObj::SaveLastStatus(int when)
{
    NKDbgPrintfW(u" [CKernelObj] SaveLastStatus()  when[%d] \r\n", when);
    BYTE* main = m_center.GetMainStatus();
    switch (when) {
    case 0: {
        m_views->StoreHistory();
        if (main) {
            int view = IsNaviView(AsViewId(m_screen.fidPermanent)) ? m_screen.fidPermanent
                : m_screen.fidNavi < 0                             ? -m_screen.fidNavi
                                                                   : m_screen.fidNavi;
            PutSettingWord(main, MAIN_NAVIVIEW, IsNaviView(AsViewId(view)) ? view : 0);
            main[MAIN_INITMODE] = static_cast<BYTE>(m_power.nInitMode == 1 ? 2 : 1);
            main[MAIN_NOTLOADNAVI] = static_cast<BYTE>(m_navi.bNotLoad ? 1 : 0);
            main[MAIN_ACTIVITY]
                = static_cast<BYTE>(m_screen.nActivity >= 0 && m_screen.nActivity <= 2 ? m_screen.nActivity + 1 : 0);
            main[MAIN_ACTIVITY + 1] = 0;
            m_center.SaveMainStatus();
        }
        break;
    }
    case 1:
        // A screen entered or left: the history goes to the micom at once,
        // or a restart (or an ACC cycle, which reads the block again) would
        // bring back the screen before it.
        if (!m_views->StoreHistory())
            return;
        break;
    case 2:
        if (main)
            main[MAIN_INITMODE] = static_cast<BYTE>(m_power.nInitMode == 1 ? 2 : 1);
        break;
    case 3:
        break;
    default:
        return;
    }
    m_center.NecmicomLastStatusSend(when == 0 || when == 1);
}

// ---------------------------------------------------------------------------
// The registry values

void CKernelObj::LoadRegistryValues()
{
    m_settings.SetupKeysOnce();
}
