// CKernelSignals: the park and tail-lamp inputs, the user's activity and
// the screen saver's delay, and the micom's state words.
#include "Source/shell/KernelSignals.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/SettingModel.h"
#include "Source/shell/KernelObj.h"
#include "platform/base/Debug.h"
#include "platform/gfx/DisplayDriver.h"
#include "platform/gfx/Gdi.h"
#include "platform/io/MicomDriver.h"
#include "platform/io/RawDisk.h"

namespace {

bool KernelSignalsIsSaverView(int view)
{
    return view == FID_SPECTRUMSAVER || view == FID_PICTURESAVER;
}

} // namespace

void CKernelSignals::SourceStateIsChanged(int modelId)
{
    if (!m_shell.InRun())
        return;
    // FM and AM both map to 1, so a switch from FM to AM sends nothing; any other model maps to 0.
    const int state = modelId == MODELID_FM || modelId == MODELID_AM ? 1 : 0;
    if (state == m_nRadioSource)
        return;
    m_nRadioSource = state;
    // The micom is sent 1 for a tuner but 2, not 0, for any other source.
    SendMicomState(state == 1 ? 1 : 2, 0);
}

void CKernelSignals::SendMicomState(BYTE first, BYTE second)
{
    BYTE bytes[2] = {first, second};
    GetUnitLink().m_hMicom.IoctlIn(IoctlCode(MicomIoctl::SetState), bytes, sizeof(bytes));
}

void CKernelSignals::TailLampIsChanged(BOOL on)
{
    m_bTailLamp = on;
    // The flag and unit state are updated before the DC is fetched, so they stay current even when
    // no DC is available.
    CUnitStateWriter::Set(UnitState::TailLamp, on ? 1 : 0);
    HDC dc = GetDC(nullptr);
    if (!dc)
        return;
    // Day mode while the lamps are off, then the stored level for day or
    // night.
    BYTE day[4] = {};
    // Day-mode word 1 while the lamps are off, 0 while they are on.
    platform::PutRawWord(day, on ? 0 : 1);
    ExtEscape(dc, static_cast<int>(DisplayEscape::DayMode), sizeof(day), reinterpret_cast<LPCSTR>(day), 0, nullptr);
    BYTE level[4] = {};
    // The contrast setting is read with index 1 at night and 0 by day.
    platform::PutRawWord(level, static_cast<DWORD>(SettingGetContrastValue(on ? 1 : 0)));
    ExtEscape(dc, static_cast<int>(DisplayEscape::Brightness), sizeof(level), reinterpret_cast<LPCSTR>(level), 0,
              nullptr);
    ReleaseDC(nullptr, dc);
}

void CKernelSignals::ParkSignal()
{
    const CUnitLink& link = GetUnitLink();
    if (link.Get(UnitState::ParkSignalOff)) {
        NKDbgPrintfW(u"[BSP] Unused Park Signal \r\n");
        m_bPark = FALSE;
    } else {
        m_bPark = link.Get(UnitState::Parked) != 0;
    }
    // AEV_DEFAULT reports parked and AEV_DETACH reports not parked; an unused park input always
    // reports not parked.
    PushGlobalAction(IXA_FORCENOTICE, m_bPark ? AEV_DEFAULT : AEV_DETACH, DEVNO_PARK);
}

void CKernelSignals::UserActivity(LPARAM param)
{
    if (m_shell.IsLayerUp(FID_POPUP_SAVERERROR) || m_shell.IsLayerUp(FID_IPOD_WAITVIEW))
        return;
    if (KernelSignalsIsSaverView(m_shell.GetActiveView()))
        PushGlobalAction(IXA_BACK, AEV_DEFAULT, 0);
    // With param 1 and enable word 1 at 0, every element is marked for redraw.
    if (param == 1 && m_shell.m_center.GetEnableWord(1) == 0)
        IxKernel::MarkUpdateAll(&m_shell);
    const int navi = m_shell.GetNaviState();
    if (navi != 2 && navi != 3) // the navigation map is not shown
        RestartScreenSaver();
}

void CKernelSignals::RestartScreenSaver()
{
    // The timer is ended first, so a missing record or an out-of-range delay leaves the saver
    // stopped.
    m_shell.Timers().EndTimer(TM_SCREENSAVER);
    const BYTE* setting = GetSettingStatus();
    const int seconds = setting ? SettingWord(setting, SETTING_SAVERDELAY) : 0;
    // At most a day: a damaged record must not overflow the milliseconds.
    if (seconds > 0 && seconds <= 24 * 60 * 60)
        m_shell.Timers().BeginTimer(TM_SCREENSAVER, seconds * 1000);
}
