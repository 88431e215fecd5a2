#include "Source/models/BluetoothModel.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/devices/bluetooth/BtProfile.h"
#include "Source/models/BluetoothUnit.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/ModelFactory.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/io/RawDisk.h"

#include <new>

namespace {

constexpr int kRecordValues = 4;
constexpr int kRecordDefaults[kRecordValues] = {12, 12, 11, 0};
constexpr int kReconnectTries = 5;

// The codes the model listens to besides the device-source model's.
const DWORD kBluetoothListen[] = {
    IxActionWord(ACMD_APPPREPARE, AEV_DEFAULT),
    IxActionWord(ACMD_KEY_MODE, AEV_DEFAULT),
    IxActionWord(FID_EXT_VC_ACTIVE, AEV_DEFAULT),
    IxActionWord(FID_EXT_BTREDIAL, AEV_DEFAULT),
    IxActionWord(MCA_SOURCECHANGED, AEV_DEFAULT),
    IxActionWord(BTA_DISCONNECT, AEV_DEFAULT),
    IxActionWord(BTA_UNITREQUEST, 0),
    0,
};

// The sources whose start makes the phone's audio profile give way.
BOOL StopsPhoneAudio(int modelId)
{
    switch (modelId) {
    case MODELID_IPODVIDEO:
    case MODELID_IPODAUDIO:
    case MODELID_AUX:
    case MODELID_DVD:
    case MODELID_MOVIE:
    case MODELID_MUSIC:
    case MODELID_DMB:
    case MODELID_DAB:
        return TRUE;
    default:
        return IsTunerModel(modelId);
    }
}

LPCWSTR BluetoothModelYesNo(BOOL on)
{
    return on ? u"TRUE" : u"FALSE";
}

} // namespace

void CBluetoothModel::CRecord::DefaultPayload(BYTE* payload, DWORD size)
{
    for (int i = 0; i < kRecordValues && static_cast<DWORD>(4 * i + 4) <= size; ++i)
        platform::PutRawWord(payload + 4 * i, static_cast<DWORD>(kRecordDefaults[i]));
}

CBluetoothModel::CBluetoothModel(devices::IxDeviceBridge* bridge, int device)
    : AuxModel(MODELID_BLUETOOTH, bridge, device), m_dialNode(static_cast<int>(devices::BtNode::Dialled), u"")
{
    SetOptions(AUXO_BROADCASTHIDE);
    IxString path;
    if (path.Assign(kRecordFolder) && path.Append(kBluetoothRecordName, lstrlenW(kBluetoothRecordName)))
        m_record.Load(path.Text(), kRecordHeaderA, kRecordHeaderB);
    if (IxKernel* kernel = IxGetKernel())
        kernel->AddListener(kBluetoothListen, this);
    RefreshUnit();
}

CBluetoothModel::~CBluetoothModel()
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->RemoveListener(kBluetoothListen, this);
    // The bridge may still point at the dialled number: it ends first.
    if (m_pBridge) {
        m_pBridge->Cleanup(0, 0);
        delete m_pBridge;
        m_pBridge = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Dialling

BOOL CBluetoothModel::Dial(CDataNode* entry)
{
    // The bridge answers 0 for a refusal, anything else when it took it.
    if (!m_pBridge || !entry || m_pBridge->Play(entry, -1, -1) == 0)
        return FALSE;
    return SendCommand(BTOP_DIAL, 0) != 0;
}

BOOL CBluetoothModel::DialNumber(LPCWSTR number)
{
    if (!number || !number[0])
        return FALSE;
    m_dialNode.SetName(number);
    m_dialNode.SetTotalCount(0);
    return Dial(&m_dialNode);
}

BOOL CBluetoothModel::ConnectPhone(CDataNode* device)
{
    return m_pBridge && device && m_pBridge->Play(device, -1, -1) != 0;
}

// ---------------------------------------------------------------------------
// The record

int CBluetoothModel::RecordValue(int index) const
{
    const BYTE* payload = m_record.GetPayload();
    if (!payload || index < 0 || index >= kRecordValues)
        return 0;
    return static_cast<int>(platform::GetRawWord(payload + 4 * index));
}

void CBluetoothModel::SetRecordValue(int index, int value)
{
    if (BYTE* payload = m_record.GetPayload())
        platform::PutRawWord(payload + 4 * index, static_cast<DWORD>(value));
}

BOOL CBluetoothModel::Reconnects() const
{
    return m_pBridge && m_pBridge->GetInfo(BTP_RECONNECT, 0, 0) != 0;
}

void CBluetoothModel::SystemInit()
{
    NKDbgPrintfW(u"[CBluetoothModel] SystemInit() \r\n");
    m_record.SetDefaults(kRecordHeaderA, kRecordHeaderB);
    m_record.Save();
}

void CBluetoothModel::LoadLastStatus()
{
    if (!m_pBridge)
        return;
    m_pBridge->GetInfo(BTP_RECONNECT + 1, RecordValue(3), 0);
    NKDbgPrintfW(u"[CBluetoothModel] LoadLastStatus(), Reconnect=[%s] \r\n", BluetoothModelYesNo(RecordValue(3) != 0));
}

int CBluetoothModel::ConnectWithRecord()
{
    if (m_pBridge) {
        const int ids[kRecordValues] = {BTP_FIRST + 1, BTP_SECOND + 1, BTP_THIRD + 1, BTP_RECONNECT + 1};
        for (int i = 0; i < kRecordValues; ++i)
            m_pBridge->GetInfo(ids[i], RecordValue(i), 0);
    }
    return Connection().ConnectDevice();
}

void CBluetoothModel::SaveLastStatus(int reason, int)
{
    if (!m_pBridge)
        return;
    if (reason == AUXSAVE_POSITION) {
        SetRecordValue(0, m_pBridge->GetInfo(BTP_FIRST, 0, 0));
        SetRecordValue(1, m_pBridge->GetInfo(BTP_SECOND, 0, 0));
        SetRecordValue(2, m_pBridge->GetInfo(BTP_THIRD, 0, 0));
    } else {
        SetRecordValue(3, m_pBridge->GetInfo(BTP_RECONNECT, 0, 0));
    }
    NKDbgPrintfW(u"[CBluetoothModel] SaveLastStatus(), when=[%d], Reconnect=[%s] \r\n", reason,
                 BluetoothModelYesNo(RecordValue(3) != 0));
    if (!m_record.Save())
        NKDbgPrintfW(u"[CBluetoothModel] SaveLastStatus(), the record was not written \r\n");
}

void CBluetoothModel::Cleanup(LPARAM, LPARAM value)
{
    if (m_pBridge)
        m_pBridge->GetInfo(value ? BTP_CLEANUPALL : BTP_CLEANUP, value, 0);
    SaveLastStatus(AUXSAVE_RELEASED, 0);
}

// ---------------------------------------------------------------------------
// Call audio

void CBluetoothModel::SetHold(BOOL on)
{
    m_bHold = on;
    if (on)
        m_bCallAudio = FALSE;
}

void CBluetoothModel::SwitchAudioTo(int modelId)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    // The bridge mute covers the switch: nothing of the old source is heard
    // on the new input.
    center->SetBridgeMute(TRUE);
    center->Sources().SelectAudioPath(modelId, ZONE_MAIN);
    center->SetBridgeMute(FALSE);
    RefreshUnit();
}

int CBluetoothModel::SwitchCallAudio(BOOL on)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (!center)
        return 0;
    if (!on) {
        if (m_nSavedSource != MODELID_BLUETOOTH) {
            SwitchAudioTo(m_nSavedSource);
            m_bCallAudio = FALSE;
        }
        m_nSavedSource = MODELID_BLUETOOTH;
        return 1;
    }
    if (!m_bHold) {
        PushGlobalAction(ACMD_BTCALLPOPUP, AEV_DEFAULT, 0);
        PushGlobalAction(BTA_CALLIN, AEV_DEFAULT, 0);
        if (m_bCallAudio)
            return 1;
        m_bCallAudio = TRUE;
    }
    PushGlobalAction(FID_OCCUR_USER_EVENT, AEV_DEFAULT, 0);
    PushGlobalAction(FID_EXT_VC_RECOG, AEV_DEFAULT, 0);
    const int owner = center->Sources().GetSourceOwnerId(ZONE_MAIN);
    if (owner != MODELID_BLUETOOTH) {
        m_nSavedSource = owner;
        SwitchAudioTo(MODELID_BLUETOOTH);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Actions

void CBluetoothModel::OnBridgeEvent(int event)
{
    switch (event) {
    case BTE_CALLSTATE: {
        const int audio = GetBridgeStatus(BTP_CALLAUDIO, 0);
        if (audio > 0 && !m_bCallAudio)
            SwitchCallAudio(TRUE);
        else if (audio == 0 && m_bCallAudio)
            SwitchCallAudio(FALSE);
        break;
    }
    case BTE_CALLAUDIO:
    case BTE_OUTGOING:
        SwitchCallAudio(TRUE);
        break;
    case BTE_CALLEND:
    case BTE_CALLAUDIOOFF:
        SwitchCallAudio(FALSE);
        break;
    case static_cast<int>(devices::BtReport::DeviceChanged):
        // The module's bridge never reports the common "connected" event
        // (its code 10 is a missing version answer), so the device-source
        // connection is often down while phones connect, register and go.
        // The phone screens follow the connected phone by the target-started
        // notice: without the connection (which posts it itself) it goes
        // out here.
        if (!Connection().IsDeviceReady())
            Notify(AUXN_PLAYOUTCOME, 1);
        break;
    default:
        break;
    }
}

void CBluetoothModel::OnSourceChanged(int modelId)
{
    if (m_bHold || !StopsPhoneAudio(modelId))
        return;
    if (GetBridgeStatus(BTP_AUDIOSTATE, 0) == 2)
        SendCommand(BTOP_AUDIOSTOP, 0);
}

void CBluetoothModel::DeviceStateIsChanged(int device, int kind)
{
    AuxModel::DeviceStateIsChanged(device, kind);
    if (device == DEVNO_SD0)
        RefreshUnit();
}

void CBluetoothModel::RefreshUnit()
{
    auto* bridge = dynamic_cast<XxBluetoothModelBridge*>(m_pBridge);
    if (!bridge)
        return;
    IxModelCenter* center = IxModelCenter::GetInstance();
    IxString root;
    const BOOL card = ModelCenterGetDevicePath(DEVNO_SD0, root);
    const bool owns = center && center->Sources().GetSourceOwnerId(ZONE_MAIN) == MODELID_BLUETOOTH;
    bridge->Unit().Refresh(owns, center && center->GetBridgeMute() != 0, card ? root.Text() : u"");
}

void CBluetoothModel::StartReconnect()
{
    m_nReconnectTries = 0;
    TryReconnect();
}

void CBluetoothModel::TryReconnect()
{
    ++m_nReconnectTries;
    if (SendCommand(BTOP_RECONNECT, 0) != 0 || m_nReconnectTries >= kReconnectTries) {
        KillTimer(&m_nReconnectInterval);
        return;
    }
    if (m_nReconnectTries == 1)
        ArmTimer(&m_nReconnectInterval, m_nReconnectInterval);
}

LRESULT CBluetoothModel::MessageIsInvoked(int message, LPARAM parameter)
{
    if (message == IXEV_TIMER && static_cast<UINT_PTR>(parameter) == IxTimerId(&m_nReconnectInterval)) {
        TryReconnect();
        return 1;
    }
    return AuxModel::MessageIsInvoked(message, parameter);
}

int CBluetoothModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case MLA_DEVICEREPORT:
        if (!IsOwnBridge(param))
            return 0;
        if (kind == BTE_LOOPBACK) {
            IxBroadcast(FID_EXT_LOOPBACK, AEV_DEFAULT, 0);
            return 1;
        }
        OnBridgeEvent(kind);
        break;
    case ACMD_APPPREPARE:
        NKDbgPrintfW(u"[CBluetoothModel] ActionIsInvoked(), ACMD_APPPREPARE Hit=[%ld] \r\n", static_cast<long>(param));
        if (param != 0) {
            LoadLastStatus();
            if (Reconnects())
                StartReconnect();
        }
        return 1;
    case ACMD_KEY_MODE:
        if (m_bPendingNotify) {
            m_bPendingNotify = FALSE;
            PushGlobalAction(FID_BTCALLSMALL, AEV_DEFAULT, 0);
        }
        return 0;
    case FID_EXT_VC_ACTIVE:
        NKDbgPrintfW(u"[CBluetoothModel] FID_EXT_RECONG Hint[%d] \n\r", static_cast<int>(param));
        SendCommand(BTOP_VOICE, param);
        return 0;
    case FID_EXT_BTREDIAL:
        SendCommand(BTOP_REDIAL, 1);
        return 0;
    case MCA_SOURCECHANGED:
        RefreshUnit();
        OnSourceChanged(static_cast<int>(param));
        return 0;
    case BTA_UNITREQUEST:
        CBluetoothUnit::ApplyRequest(kind);
        RefreshUnit();
        return 1;
    case BTA_DISCONNECT:
        GetBridgeStatus(BTP_CLEANUPALL, 0);
        return 0;
    default:
        break;
    }
    return AuxModel::ActionIsInvoked(code, kind, param);
}

// ---------------------------------------------------------------------------
// Get-or-create

namespace {

IxWorkerThread* MakeBluetoothBridge(IxNotifyTarget* target)
{
    return new (std::nothrow) IxFinalThread<XxBluetoothModelBridge>(target);
}

IxModel* MakeBluetoothModel(IxWorkerThread* device)
{
    auto* bridge = dynamic_cast<devices::IxDeviceBridge*>(device);
    return bridge ? new (std::nothrow) CBluetoothModel(bridge, DEVNO_BLUETOOTH) : nullptr;
}

// A new model hands its record to the bridge and connects the module.
void StartBluetooth(IxModel* model)
{
    if (auto* bluetooth = dynamic_cast<CBluetoothModel*>(model))
        bluetooth->ConnectWithRecord();
}

const ModelFactoryRow kBluetoothRow = {
    MODELID_BLUETOOTH, MFL_DEVICE, MakeBluetoothBridge, MakeBluetoothModel, StartBluetooth, 0,
};

} // namespace

CBluetoothModel* GetBluetoothModel()
{
    return GetOrCreate<CBluetoothModel>(kBluetoothRow);
}
