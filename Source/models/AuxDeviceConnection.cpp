// The connection of a device-source model: open, connect, their time-outs
// and outcomes.
#include "Source/models/AuxDeviceConnection.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/AuxModel.h"
#include "Source/models/ModelCenterBase.h"

namespace {

// Device states of the device table: below kDevicePresent the device is not
// there (kDeviceAbsent: the table knows it and holds it absent; 0: no table
// knows it), kDeviceReady it is connected already.
constexpr int kDeviceAbsent = 1;
constexpr int kDevicePresent = 2;
constexpr int kDeviceReady = 3;
// The states at and above which the device is busy with a play step.
constexpr int kConnectLimit = 6;

} // namespace

int AuxDeviceConnection::DeviceState() const
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    return center ? center->Devices().GetState(m_model.m_nDevice) : 0;
}

BOOL AuxDeviceConnection::OnTimer(UINT_PTR id)
{
    devices::IxDeviceBridge* bridge = m_model.m_pBridge;
    if (id == IxTimerId(&m_nOpenInterval)) {
        if (bridge)
            bridge->Connect(0, 0);
        return TRUE;
    }
    if (id == IxTimerId(&m_nConnectInterval)) {
        if (bridge)
            bridge->Initialize(0, 0);
        return TRUE;
    }
    return FALSE;
}

int AuxDeviceConnection::ActivateDevice(int interval)
{
    devices::IxDeviceBridge* bridge = m_model.m_pBridge;
    if (!bridge || m_model.m_nDevice == 0 || DeviceState() >= kDevicePresent
        || m_model.m_playback.GetState() >= kConnectLimit)
        return 0;
    if (interval != 0)
        m_nOpenInterval = interval;
    m_model.m_playback.SetState(AUXS_OPENING);
    const IxApp* app = IxGetApp();
    const auto window = reinterpret_cast<LPARAM>(app ? app->GetMainWindow() : nullptr);
    if (!bridge->Connect(window, 0))
        return 0;
    if (m_nOpenInterval != 0)
        m_model.ArmTimer(&m_nOpenInterval, m_nOpenInterval);
    return 1;
}

int AuxDeviceConnection::ConnectDevice()
{
    // A model that connects on its device's attach connects only to a
    // device the table holds: asked while the table holds it absent (a page
    // shown again over a disc the deck was not opened for), it opens the
    // device, whose attach then connects. Connected without it, the model
    // would never hear the device go (the table tells no detach of a device
    // it does not hold): it would stay connected past its disc, to every
    // later one.
    if ((m_model.m_dwOptions & AUXO_CONNECTONATTACH) && m_nConnection != 1 && DeviceState() == kDeviceAbsent)
        return ActivateDevice(0);
    return Connect();
}

int AuxDeviceConnection::Connect()
{
    devices::IxDeviceBridge* bridge = m_model.m_pBridge;
    if (!bridge || m_model.m_playback.GetState() >= kConnectLimit)
        return 0;
    if (m_nConnection == 1)
        return 1;
    if (DeviceState() == kDeviceReady) {
        m_nConnection = 1;
        return 1;
    }
    m_nConnection = 0;
    m_model.m_playback.SetState(AUXS_CONNECTING);
    const IxApp* app = IxGetApp();
    const auto window = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(app ? app->GetMainWindow() : nullptr));
    if (!bridge->Initialize(window, 0)) {
        Failed();
        return 0;
    }
    if (m_nConnectInterval != 0)
        m_model.ArmTimer(&m_nConnectInterval, m_nConnectInterval);
    return 1;
}

void AuxDeviceConnection::CancelOpen()
{
    if (m_model.m_playback.GetState() != AUXS_OPENING)
        return;
    m_model.KillTimer(&m_nOpenInterval);
    m_model.m_playback.SetState(AUXS_IDLE);
}

void AuxDeviceConnection::Failed()
{
    m_model.KillTimer(&m_nConnectInterval);
    m_nConnection = -1;
    m_model.m_playback.SetState(AUXS_FAILED);
    m_model.PostDeviceAction(AEV_DETACH);
    m_bFailedAway = TRUE;
    m_model.Notify(AUXN_FAILED, AUXF_CONNECTION);
}

void AuxDeviceConnection::Opened()
{
    m_model.KillTimer(&m_nOpenInterval);
    if (m_model.m_playback.GetState() != AUXS_OPENING)
        return;
    m_model.m_playback.SetState(AUXS_IDLE);
    m_model.PostDeviceAction(AEV_ATTACH);
}

void AuxDeviceConnection::Initialized()
{
    m_model.KillTimer(&m_nConnectInterval);
    if (m_model.m_playback.GetState() != AUXS_CONNECTING)
        return;
    m_model.m_playback.SetState(AUXS_IDLE);
    m_nDeviceInfo = m_model.m_pBridge->DeviceInfo();
    // A failed connection told the table the device went; a connection made
    // again without its attach (the model's own new try) proves it there:
    // the table holds it ready once more, with no attach told (an attach
    // would set the device up anew and bring its first page).
    const BOOL restore = m_bFailedAway && DeviceState() == kDeviceAbsent;
    m_bFailedAway = FALSE;
    m_model.PostDeviceAction(AEV_DEFAULT, restore ? IXA_FORCENOTICE : IXA_DEVICENOTICE);
    m_nConnection = 1;
    m_model.Notify(AUXN_CONNECTION, AUXC_CONNECTED);
}

void AuxDeviceConnection::Detached()
{
    m_model.KillTimer(&m_nConnectInterval);
}
