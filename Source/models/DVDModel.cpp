#include "Source/models/DVDModel.h"

#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/devices/dvd/DvdBrowseTree.h"
#include "Source/devices/dvd/DvdSendThread.h"
#include "Source/models/DummySourceModel.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/ModelFactory.h"
#include "platform/base/Debug.h"

#include <new>

using devices::DvdOperation;
using devices::DvdReport;

namespace {

constexpr RECT kFullScreen = {0, 0, 800, 480};
constexpr int kDvdLayout = 1;
constexpr int kOpenInterval = 0;
constexpr int kConnectInterval = 60000;
constexpr int kNoScan = 0;

// The deck's loader statuses the tilt hears of (the deck's work at the
// slot): no disc, ejected, ejecting, loaded; inserting is not told.
constexpr int kLoaderInserting = 3;

// The deck's play states of a deck that stands: stopped, and stopped at
// the disc's end.
constexpr int kDeckStopped = 2;
constexpr int kDeckStoppedAtEnd = 3;

// The deck's report of a signal from its receive notifier.
constexpr int kDeckSignal = devices::DVDR_DECKSIGNAL;
// The tilt's target-information code of the title.
constexpr int kTitleInfo = 12;
// The bridge's languages: its status 95, 96 and 97, and the operations
// that select or set one (value: code + which << 16).
constexpr int kLanguageStatus = static_cast<int>(devices::DvdInfo::Language0);

// The kernel's actions the model hears besides the device-source model's.
const DWORD kDvdListen[] = {
    IxActionWord(ACMD_DISC_REMOVED, AEV_DEFAULT),
    IxActionWord(ACMD_DVD_DISCONNECT, AEV_DEFAULT),
    0,
};

void Post(int code, LPARAM value)
{
    PushGlobalAction(code, AEV_DEFAULT, value);
}

} // namespace

IxDVDModel::IxDVDModel(devices::IxDVDBridge* bridge, devices::CDVDSendThread* notifier)
    : AuxModel(MODELID_DVD, bridge, DEVNO_DVD, new (std::nothrow) devices::DvdBrowseTree), m_pNotifier(notifier)
{
    SetOptions(AUXO_OPENONTAKE | AUXO_CONNECTONATTACH | AUXO_BROADCASTHIDE);
    SetIntervals(kOpenInterval, kConnectInterval, kNoScan);
    Video().SetLayoutRect(kDvdLayout, kFullScreen);
    if (IxKernel* kernel = IxGetKernel())
        kernel->AddListener(kDvdListen, this);
}

IxDVDModel::~IxDVDModel()
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->RemoveListener(kDvdListen, this);
    // The notifier stops before the bridge it reports for goes.
    delete m_pNotifier;
}

devices::IxDVDBridge* IxDVDModel::Bridge() const
{
    return static_cast<devices::IxDVDBridge*>(m_pBridge);
}

BOOL IxDVDModel::IsNotifier(LPARAM sender) const
{
    return m_pNotifier && sender != 0 && IxWeakRef<devices::CDVDSendThread>::Adopt(sender).Get() == m_pNotifier;
}

int IxDVDModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case MLA_DEVICEREPORT:
        if (IsNotifier(param)) {
            if (kind == kDeckSignal && m_pBridge)
                Bridge()->ReceiveOnce();
            return 1;
        }
        if (!IsOwnBridge(param))
            return 0;
        OnDeckReport(kind);
        break;
    case ACMD_DISC_REMOVED:
        SendCommand(static_cast<int>(DvdOperation::PowerHold), 0);
        break;
    case ACMD_DVD_DISCONNECT:
        Connection().Drop();
        break;
    default:
        break;
    }
    return AuxModel::ActionIsInvoked(code, kind, param);
}

void IxDVDModel::OnDeckReport(int event)
{
    switch (event) {
    case kDeckSignal:
        Bridge()->ReceiveOnce();
        break;
    case Code(DvdReport::StartUpEnded):
        Requests().PlayModeIsReported(AUXM_A_OFF);
        Requests().PlayModeIsReported(AUXM_B_OFF);
        break;
    case Code(DvdReport::LoaderStatus): {
        // The tilt hears of every loader step but the disc being drawn in.
        const int loader = DiscStatus(0);
        if (loader >= 0 && loader <= 4 && loader != kLoaderInserting)
            Post(FID_EXT_TILT_DVDOPER, loader);
        // The disc going, out or gone: the deck may pass through ejecting
        // between two reports, so each of the three lets the second zone go.
        if (loader >= static_cast<int>(devices::DvdLoader::NoDisc)
            && loader <= static_cast<int>(devices::DvdLoader::Ejecting)) {
            LeaveSecondZone();
            Playback().ForgetLength();
        }
        break;
    }
    case Code(DvdReport::CannotStart):
        Post(ACMD_DVD_CANNOTSTART, 0);
        break;
    case Code(DvdReport::Reconnect):
        Connection().ConnectDevice();
        break;
    case Code(DvdReport::PoweredOff):
        Post(TILTLASTANGLE, 0);
        break;
    case Code(DvdReport::EjectEnded):
        NKDbgPrintfW(u"[IxDVDModel] Custom_22 Restart \n\r");
        Post(FID_EXT_TILT_INSERTDONE, 0);
        Post(FID_EXT_TILT_DVDOPER, 0);
        Post(FID_DVD, 0);
        break;
    case Code(DvdReport::Elapsed): {
        // The deck steps on by itself, by its keys or its repeat and random:
        // once its number changes (read again after this report), the file
        // it plays is the target and the file list marks it. A file chosen
        // stays the target until the deck's number moves to it. A deck
        // that stopped at its end steps on to nothing: asking it for what
        // plays would be taken as a new start.
        XxTargetInfo info;
        CDataNode* node = nullptr;
        int index = -1;
        if (IsStarted() && m_pBridge
            && m_pBridge->GetTargetInfo(static_cast<int>(devices::BridgeReport::InfoChanged), &info)
            && info.trackNumber >= 0 && info.trackNumber != GetTrackNumber()
            && m_pBridge->GetPlayingTarget(GetRoot(), &node, &index) && node && index >= 0)
            Browse().SetTarget(node, index);
        break;
    }
    case Code(DvdReport::Refresh):
        // The disc read, or what plays to be shown again: where the deck
        // stands (a DVD's chapter, a CD's track) and the count are taken,
        // though the model may not have heard its connection yet (ACC on).
        Playback().RefreshTargetInfo(static_cast<int>(devices::BridgeReport::InfoChanged));
        break;
    case Code(DvdReport::ContentKnown): {
        // The disc walk found what plays: it is the target, its title
        // the model's.
        CDataNode* node = nullptr;
        int index = -1;
        if (m_pBridge && m_pBridge->GetPlayingTarget(GetRoot(), &node, &index) && node)
            Browse().SetTarget(node, index);
        Playback().RefreshTargetInfo(kTitleInfo);
        break;
    }
    default:
        break;
    }
}

IxString IxDVDModel::FileName(int part) const
{
    return m_pBridge ? Bridge()->Name(part) : IxString();
}

int IxDVDModel::QueryTargetInfo(int code, XxTargetInfo* info)
{
    return m_pBridge ? m_pBridge->GetTargetInfo(code, info) : 0;
}

BOOL IxDVDModel::ReopensForMainZone(int zone)
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    return zone == ZONE_MAIN && center && center->Sources().GetSourceOwnerId(ZONE_SECOND) == MODELID_DVD
        && DiscStatus(1) < 2;
}

DWORD IxDVDModel::TakeSource(DWORD* granted, DWORD flags, int zone)
{
    const BOOL hadAny = (m_dwStatus & AUXB_ANYRESOURCE) != 0;
    const DWORD result = AuxModel::TakeSource(granted, flags, zone);
    // The first resource opened the deck already; a further one opens it
    // again only for the main screen while the second zone shows the DVD.
    if (hadAny && ReopensForMainZone(zone)) {
        Connection().ActivateDevice(0);
        if (m_pBridge)
            m_pBridge->Activate(TRUE);
    }
    return result;
}

DWORD IxDVDModel::ReleaseSource(DWORD* granted, DWORD flags, int zone)
{
    const BOOL hadAny = (m_dwStatus & AUXB_ANYRESOURCE) != 0;
    const DWORD result = AuxModel::ReleaseSource(granted, flags, zone);
    // Only the last resource going detaches, once.
    if (hadAny && !(m_dwStatus & AUXB_ANYRESOURCE)) {
        NKDbgPrintfW(u"[IxDVDModel] Disable  InvokeDetachAction \n\r");
        PostDetach();
    }
    return result;
}

void IxDVDModel::DisconnectDevice()
{
    if (m_dwStatus & AUXB_ANYRESOURCE) {
        NKDbgPrintfW(u"[IxDVDModel] DisconnectDevice  RES NOT USED \n\r");
        return;
    }
    NKDbgPrintfW(u"[IxDVDModel] DisconnectDevice  RES USED \n\r");
    Connection().CancelOpen();
    Browse().Suspend();
    Requests().DropOptions();
    Playback().BridgeStop();
    if (m_pBridge)
        m_pBridge->Activate(FALSE);
    Video().Released();
    PostDetach();
    ModelCenterDevMute(FALSE);
}

void IxDVDModel::DisconnectUnlessReady()
{
    if (!IsDeviceReady())
        DisconnectDevice();
}

void IxDVDModel::RestoreVideo(int* out, int value, int zone)
{
    if (!(m_dwStatus & AUXB_ANYRESOURCE) || ReopensForMainZone(zone)) {
        m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOHIDDEN);
        LoadLastStatus();
        Connection().ActivateDevice(0);
        if (m_pBridge)
            m_pBridge->Activate(TRUE);
    }
    if (out)
        *out = value;
}

void IxDVDModel::LeaveSecondZone()
{
    // A disc going out leaves the second zone nothing to play: the bare
    // source takes the zone, as the zone's off button does, so the zone
    // leaves the deck's input.
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (!center || center->Sources().GetZoneOwner(ZONE_SECOND) != this)
        return;
    if (IxModel* bare = GetDummySourceModel())
        center->Sources().RequestSource(bare, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
}

void IxDVDModel::EjectDisc()
{
    SendCommand(static_cast<int>(DvdOperation::Loader), static_cast<int>(devices::DvdLoaderOperation::Eject));
}

BOOL IxDVDModel::RequestSkip(int direction)
{
    // The deck's next-track operation steps back with a non-zero value.
    return SendCommand(static_cast<int>(DvdOperation::NextTrack), direction ? 0 : 1) != 0;
}

int IxDVDModel::PlayCurrent()
{
    const int deck = GetBridgeStatus(static_cast<int>(devices::DvdInfo::PlayState), 0);
    if (m_pBridge && (deck == kDeckStopped || deck == kDeckStoppedAtEnd))
        return Playback().BridgePlay(nullptr, -1, -1);
    return AuxModel::PlayCurrent();
}

void IxDVDModel::CloseTray()
{
    SendCommand(static_cast<int>(DvdOperation::Loader), static_cast<int>(devices::DvdLoaderOperation::Load));
}

void IxDVDModel::BeginLanguageSelect(int which)
{
    SendCommand(static_cast<int>(DvdOperation::LanguageQuery), which);
}

void IxDVDModel::SetLanguageCode(int which, int code)
{
    SendCommand(static_cast<int>(DvdOperation::Language), (code & 0xFFFF) + (which << 16));
}

int IxDVDModel::GetLanguageCode(int which)
{
    return which >= 0 && which < 3 ? GetBridgeStatus(kLanguageStatus + which, 0) : 0;
}

IxString IxDVDModel::GetInfoText(int which) const
{
    CDataNode* deck = which == 0 ? GetDeckNode() : nullptr;
    if (!deck)
        return AuxModel::GetInfoText(which);
    IxString name;
    Browse().NodeName(deck, name);
    return name;
}

CDataNode* IxDVDModel::GetDeckNode() const
{
    return m_pBridge ? Bridge()->Browse().CurrentNode() : nullptr;
}

void IxDVDModel::Reset()
{
    Playback().ReleaseTitle();
    AuxModel::Reset();
}

void CDVDModel::InvokeDetachAction()
{
    NKDbgPrintfW(u"[CDVDModel] InvokeDetachAction \n\r ");
    PostDetach();
}

// ---------------------------------------------------------------------------
// The factory

namespace {

IxWorkerThread* MakeDvdBridge(IxNotifyTarget* target)
{
    return new (std::nothrow) IxFinalThread<devices::IxDVDBridge>(target);
}

IxModel* MakeDvdModel(IxWorkerThread* device)
{
    auto* bridge = dynamic_cast<devices::IxDVDBridge*>(device);
    if (!bridge)
        return nullptr;
    // The notifier reports to the model as the bridge does, as its second
    // sender.
    auto target = IxMakeRef<IxNotifyTarget>(MFL_DEVICE);
    if (!target)
        return nullptr;
    auto* notifier = new (std::nothrow) IxFinalThread<devices::CDVDSendThread>(target, bridge->DeckSignals());
    if (!notifier)
        return nullptr;
    auto* model = new (std::nothrow) CDVDModel(bridge, notifier);
    if (!model)
        delete notifier;
    return model;
}

void StartDvd(IxModel* model)
{
    auto* dvd = static_cast<CDVDModel*>(model);
    dvd->InvokeDetachAction();
    if (devices::CDVDSendThread* notifier = dvd->GetNotifier())
        notifier->Start();
}

const ModelFactoryRow kDvdRow = {MODELID_DVD, MFL_DEVICE, MakeDvdBridge, MakeDvdModel, StartDvd, 0};

} // namespace

CDVDModel* GetDVDModel()
{
    return GetOrCreate<CDVDModel>(kDvdRow);
}
