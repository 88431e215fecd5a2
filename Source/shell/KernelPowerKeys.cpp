// CKernelPowerKeys: the power and screen-off keys (switching the unit off
// behind a black layer, and on again) and the ACC check after ACC went off.
#include "Source/shell/KernelPowerKeys.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/shell/KernelObj.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/gfx/Gdi.h"
#include "platform/io/RemoteDriver.h"

#include <new>

namespace {

// The black full-screen layer while the unit is switched off.
class CScreenOffLayer : public IxElement {
public:
    CScreenOffLayer()
    {
        IxElementParams params;
        params.Clear();
        params.Set(0, 0, 800, 480, FID_SCREENOFF, 0);
        Create(&params);
    }
    void Draw(IxPaintRecord* record) override
    {
        RECT all{0, 0, Width(), Height()};
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(record->dc->GetDC(), &all, black);
        DeleteObject(black);
    }
};

constexpr int kAccCheckMs = 1000;
constexpr DWORD kAccOffWaitMs = 6001;

} // namespace

void CKernelPowerKeys::AccCheck()
{
    NKDbgPrintfW(u"[TM_ACCCHECK]  -------  \r\n");
    const CUnitLink& link = GetUnitLink();
    if (link.Get(UnitState::NecPowerOff)) {
        NKDbgPrintfW(u"[TM_ACCCHECK]  s_fNecPowerOff[TRUE] \r\n");
        m_shell.Power().ToAccOff();
        m_shell.Timers().EndTimer(TM_ACCCHECK);
        return;
    }
    if (!link.Get(UnitState::AccOn) && GetTickCount() - m_shell.m_power.dwAccOffTick < kAccOffWaitMs)
        return; // keep polling
    m_shell.Timers().EndTimer(TM_ACCCHECK);
}

void CKernelPowerKeys::BeginAccCheck()
{
    NKDbgPrintfW(u"[CKernelObj] ActionIsInvoked() FID_EXT_ACC_CHECK \r\n");
    NKDbgPrintfW(u"[CKernelObj] ActionIsInvoked() FID_EXT_ACC_CHECK s_fAccOn[FALSE] \r\n");
    m_shell.m_power.dwAccOffTick = GetTickCount();
    m_shell.Timers().BeginTimer(TM_ACCCHECK, kAccCheckMs);
}

int CKernelPowerKeys::PowerKey(int code, int kind)
{
    const BOOL power = code == ACMD_KEY_POWER;
    if (power && m_shell.m_navi.nMode == NAVI_DESTROY)
        return 1;
    if (!m_shell.InRun())
        return SwitchOn();
    // Kind 4111 mutes (power key) or, with AV off, switches AV on again.
    if (kind == AEV_SHORTPRESS) {
        if (m_shell.Views().IsAvOff())
            m_shell.AvOn();
        if (power)
            PushGlobalAction(ACMD_MASTERMUTE, AEV_DEFAULT, 0);
        return 1;
    }
    return SwitchOff();
}

int CKernelPowerKeys::SwitchOff()
{
    IxKernelFrame* frame = m_shell.GetKernelFrame();
    if (frame && m_shell.m_power.dwPowerKeyTick && frame->IsBusy(m_shell.m_power.dwPowerKeyTick))
        return 1;
    // With the colour-key cover up the power-off only takes the cover away
    // and the unit stays on: no black layer goes up then, and never a second
    // one, so that switching on (which pops one) always shows the screen.
    const BOOL switchesOff = !m_shell.Osd().IsColorKeyCoverUp();
    if (IxKernel* kernel = IxGetKernel(); kernel && switchesOff && !(frame && frame->IsLayerShown(FID_SCREENOFF))) {
        if (auto* layer = new (std::nothrow) CScreenOffLayer)
            kernel->PushLayer(layer, nullptr, 1);
    }
    m_shell.Power().ToPowerOff();
    if (m_shell.GetActiveView() == FID_GATE)
        PushGlobalAction(IXA_BACK, AEV_DEFAULT, 0);
    m_shell.m_power.dwPowerKeyTick = GetTickCount();
    return 1;
}

int CKernelPowerKeys::SwitchOn()
{
    IxKernelFrame* frame = m_shell.GetKernelFrame();
    if (frame && m_shell.m_power.dwPowerKeyTick && frame->IsBusy(m_shell.m_power.dwPowerKeyTick))
        return 1;
    if (GetUnitLink().m_hRemote.IsOpen()
        && !GetUnitLink().m_hRemote.Ioctl(static_cast<DWORD>(RemoteIoctl::Clean), nullptr, 0, nullptr, 0, nullptr)) {
        NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\Main", __LINE__);
        NKDbgPrintfW(u"TAMRO ASP: DeviceIoControl IOCTL_RMT_DEVICE_CLEAN [Error:%d] \r\n",
                     static_cast<int>(GetLastError()));
    }
    if (frame)
        frame->PopLayer(FID_SCREENOFF);
    m_shell.Power().PowerKeyWhileOff();
    m_shell.m_power.dwPowerKeyTick = GetTickCount();
    return 1;
}
