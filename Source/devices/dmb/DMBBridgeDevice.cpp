/*
 * Drives one band of a module, DMB or DAB by m_bDmb, through a link that Initialize acquires and
 * Cleanup releases, and that the other band's bridge may share. Tuning, status reads and scans
 * claim the bridge by setting m_busy under m_lock, answer Busy when it is already claimed, and
 * send their commands with the link's Line lock held. A scan runs on the worker thread: ScanFreq
 * marks Scanning and starts it, and each Execute runs one begin, next, end or cancel step.
 * SetVideo either defers moving a shown picture to ApplyPendingVideo or hands the placement
 * straight to SetVideoCore and the filter.
 */
#include "Source/devices/dmb/DMBBridgeDevice.h"

#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/dmb/DmbChannelStore.h"
#include "Source/devices/dmb/ExDeviceDMB.h"
#include "Source/devices/tuner/TunerPort.h"
#include "Source/devices/video/VideoOutput.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/WeakRef.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/io/DmbDriver.h"
#include "platform/io/File.h"

#include <utility>

namespace devices {

namespace {

// The band id GetBand reports for both DMB and DAB.
constexpr int kDmbBandNumber = 3;

// Text for the debug log: any nonzero value prints TRUE.
const char16_t* YesNo(int value)
{
    return value ? u"TRUE" : u"FALSE";
}

// How the bridge reads a video request: `when` in mode, hidden and paused
// in hideA and hideB, the plane in layout, the video mode in planeState.
// The picture is to be on when it is neither hidden nor paused; the plane
// may be switched for a `when` of 0, 1 or 2.
bool PictureOn(const XxVideoPlacement& request)
{
    return request.hideA == 0 && request.hideB == 0;
}
bool SwitchesPlane(const XxVideoPlacement& request)
{
    return request.mode == 0 || request.mode == 1 || request.mode == 2;
}

} // namespace

// Joins the family so ReportScanComplete reaches this bridge too; the destructor leaves it again.
XxDMBBridgeDevice::XxDMBBridgeDevice(bool dmb, int mode, IxNotifyTarget* target, int threadPriority,
                                     std::shared_ptr<DmbFamily> family)
    : XxBridgeDevice(mode, target), m_bDmb(dmb), m_family(std::move(family)), m_nThreadPriority(threadPriority)
{
    m_family->Join(this);
}

// Removes the bridge from the pending-video list and the family first, runs Cleanup only if a link
// from Initialize is still held, and releases the filter last.
XxDMBBridgeDevice::~XxDMBBridgeDevice()
{
    LeavePendingVideo(this);
    m_family->Leave(this);
    if (m_pLink)
        Cleanup();
    m_pFilter.Release(true);
}

// Sets m_bStopping and cuts a read the worker may be waiting in; unlike Cleanup it neither waits
// for the worker nor releases the link.
void XxDMBBridgeDevice::PrepareToEnd()
{
    m_bStopping = true;
    if (m_pLink)
        m_pLink->AbortRead();
}

// Read under m_lock because the worker thread and callers both change m_busy.
DmbBusy XxDMBBridgeDevice::Busy() const
{
    IxLockGuard guard(m_lock);
    return m_busy;
}

int XxDMBBridgeDevice::Channel() const
{
    IxLockGuard guard(m_lock);
    return m_nChannel;
}

void XxDMBBridgeDevice::SetBusy(DmbBusy busy)
{
    IxLockGuard guard(m_lock);
    m_busy = busy;
}

bool XxDMBBridgeDevice::LineTakenByOther() const
{
    return m_pLink && m_pLink->HeldByOther(this);
}

// The first argument is ignored. After loading the stores it gives the range 0..count-1 of this
// bridge's band, or -1..-1 when neither band has a channel. Example: 5 DMB channels on the DMB
// bridge give 0..4; if only the other band has channels, count here is 0, so first is 0 and last
// is -1.
bool XxDMBBridgeDevice::GetBand(int, TunerBandPlan* plan)
{
    NKDbgPrintfW(u"[XxDMBBridgeDevice] Try GetBand() \r\n");
    plan->bandId = kDmbBandNumber;
    plan->step = 1;
    LoadChannelStores();
    const int count = ChannelCount(m_bDmb);
    if (ChannelCount(true) > 0 || ChannelCount(false) > 0) {
        plan->first = 0;
        plan->last = count - 1;
    } else {
        plan->first = -1;
        plan->last = -1;
    }
    NKDbgPrintfW(u"[XxDMBBridgeDevice] End GetBand() \r\n");
    return true;
}

int XxDMBBridgeDevice::GetChannelName(int frequency, IxString* name)
{
    return GetChannelLabel(m_bDmb, frequency, name);
}

// A bridge already holding a link returns Done without touching it; without a free link it answers
// Busy. Otherwise it clears the stopping flag so a later scan can run, and passes the start word
// and the bridge's mode to the link.
TunerResult XxDMBBridgeDevice::Initialize(DWORD startWord)
{
    if (m_pLink)
        return TunerResult::Done;
    XxExDeviceDMB* link = AcquireDmbLink();
    if (!link)
        return TunerResult::Busy;
    m_bStopping = false;
    m_pLink = link;
    m_pLink->SetStartParameters(static_cast<int>(startWord), 0, Mode());
    NKDbgPrintfW(u"[XxDMBBridgeDevice] Initialize() \r\n");
    return TunerResult::Done;
}

// The pending video is dropped first, the worker is stopped before the scan hold is ended and the
// bridge freed, and the link is released last, so no step of the worker uses it after release.
void XxDMBBridgeDevice::Cleanup()
{
    NKDbgPrintfW(u"[XxDMBBridgeDevice] Cleanup() \r\n");
    {
        IxLockGuard guard(m_lock);
        m_pending.Forget();
    }
    Stop();
    // The worker ends after its current exchange: a read it waits in is cut
    // short, and it starts no other.
    m_bStopping = true;
    if (m_pLink)
        m_pLink->AbortRead();
    // A false return means the worker did not end within kDmbCleanupWaitMs.
    if (!IxThread::Stop(kDmbCleanupWaitMs) && m_pLink) {
        // It began a read after the first cut: cut that one too; it starts
        // none after it.
        m_pLink->AbortRead();
        IxThread::Stop(INFINITE);
    }
    // Ends a scan hold this bridge may still have, so the line is not left held after the bridge
    // is gone.
    if (m_pLink)
        m_pLink->EndScanHold(this);
    SetBusy(DmbBusy::Free);
    // The link is the other bridge's too: it goes (its driver closed) with
    // its last user, not with this bridge.
    if (m_pLink) {
        ReleaseDmbLink();
        m_pLink = nullptr;
    }
}

// Clears the radio text and announces attach or detach for this band's model id; the second
// argument is ignored. On attach, when this band has no stored channels and the other bridge does
// not hold the line, the band is selected on the module: success posts VideoReady then VideoOff,
// failure posts Error.
void XxDMBBridgeDevice::Activate(bool on, int)
{
    const DWORD modelId = m_bDmb ? MODELID_DMB : MODELID_DAB;
    if (on) {
        {
            IxLockGuard guard(m_lock);
            m_strText.Release();
        }
        IxPostEvent(IXA_MODELBROADCAST, AEV_ATTACH, modelId);
        if (m_pLink && ChannelCount(m_bDmb) == 0 && !LineTakenByOther()) {
            BOOL selected = 0;
            {
                IxLockGuard line(m_pLink->Line());
                selected = m_pLink->SelectBand(m_bDmb);
            }
            if (selected) {
                Post(TunerReport::VideoReady);
                Post(TunerReport::VideoOff);
                NKDbgPrintfW(u"[XxDMBBridgeDevice] Activate()\r\n");
            } else {
                Post(TunerReport::Error);
            }
        }
    } else {
        IxPostEvent(IXA_MODELBROADCAST, AEV_DETACH, modelId);
    }
    NKDbgPrintfW(u"[XxDMBBridgeDevice] Activate(), state=[%s] \r\n", on ? u"Active" : u"Deactive");
}

void XxDMBBridgeDevice::Place(const XxVideoPlacement& where)
{
    // A planeState of 0 keeps the requested rectangle; any other value takes this band's fixed
    // rectangle. Only planeState and the rectangle are kept, so mode, hideA, hideB and layout are
    // dropped. Callers in this file hold m_lock around it.
    const XxVideoPlacement& rect = where.planeState == 0 ? where : m_bDmb ? kDmbFixedPlacement : kDabFixedPlacement;
    m_placed = {.planeState = where.planeState, .x = rect.x, .y = rect.y, .width = rect.width, .height = rect.height};
}

// Tunes again with the last placement, copied under m_lock so a concurrent SetVideoCore cannot
// change it halfway.
TunerResult XxDMBBridgeDevice::SetFreq(int channel)
{
    XxVideoPlacement placed;
    {
        IxLockGuard guard(m_lock);
        placed = m_placed;
    }
    return SetFreq(channel, placed.planeState, placed.x, placed.y, placed.width, placed.height);
}

void XxDMBBridgeDevice::ResetModule()
{
    // Resets the module through the unit link's driver handle, not through m_pLink.
    GetUnitLink().m_hDmb.Ioctl(static_cast<DWORD>(DmbIoctl::Reset), nullptr, 0, nullptr, 0, nullptr);
}

void XxDMBBridgeDevice::ReportReset()
{
    // Posts ModuleReset and then Tuned, in that order.
    Post(TunerReport::ModuleReset);
    NKDbgPrintfW(u"[XxDMBBridgeDevice] !Module Reset!, at [%ld]\r\n", static_cast<long>(GetTickCount()));
    Post(TunerReport::Tuned);
}

// Claims the bridge as Tuning, then sends the channel up to kDmbRetryCount times. Failure resets
// the module, frees the bridge and returns DeviceFailure; success posts Tuned and drops the radio
// text of the previous channel before freeing the bridge.
TunerResult XxDMBBridgeDevice::SetFreq(int channel, int mode, int x, int y, int cx, int cy)
{
    NKDbgPrintfW(u"[XxDMBBridgeDevice] try SetFreq(), Freq=[%d] \r\n", channel);
    {
        IxLockGuard guard(m_lock);
        if (!m_pLink || m_busy != DmbBusy::Free || LineTakenByOther())
            return TunerResult::Busy;
        // A channel outside the store (a stale one of the record, say) is
        // never sent: the module would refuse it and be reset for nothing.
        if (channel < 0 || channel >= ChannelCount(m_bDmb))
            return TunerResult::Busy;
        m_busy = DmbBusy::Tuning;
        m_nAttempt = 0;
        m_nChannel = channel;
        Place({.planeState = mode, .x = x, .y = y, .width = cx, .height = cy});
    }
    int error = DMBR_FAILED;
    for (; m_nAttempt < kDmbRetryCount; ++m_nAttempt) {
        NKDbgPrintfW(u"[XxDMBBridgeDevice] SetFreq() : try to set channel, dmb=[%d], channel=[%d], "
                     u"video=[%d:%d,%d,%d,%d], at [%ld]\r\n",
                     m_bDmb ? 1 : 0, channel, m_placed.planeState, m_placed.x, m_placed.y, m_placed.width,
                     m_placed.height, static_cast<long>(GetTickCount()));
        {
            IxLockGuard line(m_pLink->Line());
            error = m_pLink->SetChannel(m_bDmb, channel, m_placed.planeState);
            // A failed try discards the link's received bytes, so the next try starts with none
            // left over.
            if (error != DMBR_DONE)
                m_pLink->Received().clear();
        }
        NKDbgPrintfW(u"[XxDMBBridgeDevice] SetFreq() : end to set channel, error=[%d], dmb=[%d], channel=[%d], "
                     u"video=[%d:%d,%d,%d,%d], at [%ld]\r\n",
                     error, m_bDmb ? 1 : 0, channel, m_placed.planeState, m_placed.x, m_placed.y, m_placed.width,
                     m_placed.height, static_cast<long>(GetTickCount()));
        if (error == DMBR_DONE)
            break;
    }
    if (error != DMBR_DONE) {
        NKDbgPrintfW(u"[XxDMBBridgeDevice] SetFreq(), Set Frequency fail, at [%ld]\r\n",
                     static_cast<long>(GetTickCount()));
        // Without a notify target the module is not reset either.
        if (m_pNotify) {
            ResetModule();
            ReportReset();
        }
        SetBusy(DmbBusy::Free);
        return TunerResult::DeviceFailure;
    }
    Post(TunerReport::Tuned);
    {
        IxLockGuard guard(m_lock);
        m_strText.Release();
        m_busy = DmbBusy::Free;
    }
    NKDbgPrintfW(u"[XxDMBBridgeDevice] end SetFreq(), Freq=[%d] \r\n", channel);
    return TunerResult::Done;
}

// Posts VideoReady then VideoOn; always returns 0.
int XxDMBBridgeDevice::TuneCompleted()
{
    Post(TunerReport::VideoReady);
    Post(TunerReport::VideoOn);
    return 0;
}

// Sends nothing to the module; Cleanup calls it before stopping the worker.
TunerResult XxDMBBridgeDevice::Stop()
{
    NKDbgPrintfW(u"[XxDMBBridgeDevice] Stop() \r\n");
    return TunerResult::Done;
}

// Turns width and height into right and bottom edges: x 10 with width 320 gives left 10, right
// 330.
int XxDMBBridgeDevice::GetVideoRect(RECT* rect)
{
    IxLockGuard guard(m_lock);
    *rect = {m_placed.x, m_placed.y, m_placed.x + m_placed.width, m_placed.y + m_placed.height};
    return 1;
}

// Claims the bridge as Status, sets c to -1 and reads a and b from the module. A read error posts
// Tuned and returns the link's error code as the result. The bridge is freed before the DAB-only
// text read below.
TunerResult XxDMBBridgeDevice::GetStatus(TunerStatus* status)
{
    {
        IxLockGuard guard(m_lock);
        if (m_busy != DmbBusy::Free || LineTakenByOther())
            return TunerResult::Busy;
        m_busy = DmbBusy::Status;
    }
    status->c = -1;
    if (!m_pLink) {
        SetBusy(DmbBusy::Free);
        return TunerResult::Busy;
    }
    int error = DMBR_FAILED;
    {
        IxLockGuard line(m_pLink->Line());
        error = m_pLink->ReadStatus(&status->a, &status->b);
    }
    if (error != DMBR_DONE) {
        Post(TunerReport::Tuned);
        SetBusy(DmbBusy::Free);
        return static_cast<TunerResult>(error);
    }
    SetBusy(DmbBusy::Free);
    if (m_bDmb)
        return TunerResult::Done;
    bool changed = false;
    {
        // m_lock is taken before the line lock here. Empty text never replaces the held one, and
        // text differing only in case posts no TextChanged.
        IxLockGuard guard(m_lock);
        IxLockGuard line(m_pLink->Line());
        IxString text;
        if (m_pLink->ReadText(&text) == DMBR_DONE && !text.IsEmpty() && lstrcmpiW(text.Text(), m_strText.Text()) != 0) {
            m_strText = text;
            changed = true;
        }
    }
    if (changed)
        Post(TunerReport::TextChanged);
    return TunerResult::Done;
}

// Both arguments are ignored. The channel and plane mode are copied under m_lock; then the file
// named by FileName, if any, is deleted, and the channel is sent once and set again on the module.
void XxDMBBridgeDevice::AudioIsChanged(int, int)
{
    NKDbgPrintfW(u"[XxDMBBridgeDevice] Try AudioIsChanged() \r\n");
    int channel = 0;
    int mode = 0;
    {
        IxLockGuard guard(m_lock);
        // Its own tune, status read or scan is on the line now; the module
        // is tuned again by it.
        if (!m_pLink || m_busy != DmbBusy::Free || LineTakenByOther())
            return;
        channel = m_nChannel;
        mode = m_placed.planeState;
    }
    const IxString file = FileName();
    if (!file.IsEmpty())
        DeleteFileW(file.Text());
    {
        IxLockGuard line(m_pLink->Line());
        m_pLink->SendChannelOnce(m_bDmb, channel);
        m_pLink->SetChannel(m_bDmb, channel, mode);
    }
    NKDbgPrintfW(u"[XxDMBBridgeDevice] End AudioIsChanged() \r\n");
}

// Shares the held radio text rather than reading the module; Busy only when there is no link.
TunerResult XxDMBBridgeDevice::GetTextData(IxString* text)
{
    NKDbgPrintfW(u"[XxDMBBridgeDevice] GetTextData() \r\n");
    if (!m_pLink)
        return TunerResult::Busy;
    IxLockGuard guard(m_lock);
    text->Share(m_strText);
    return TunerResult::Done;
}

// The scan hold is taken inside the same m_lock section as the Scanning mark, so a refused hold
// leaves m_busy Free. Every scan field is reset to -1; Execute and ScanProgress read a first of -1
// as a scan not yet begun.
TunerResult XxDMBBridgeDevice::ScanFreq()
{
    NKDbgPrintfW(u"[XxDMBBridgeDevice] try ScanFreq() \r\n");
    if (!m_pLink)
        return TunerResult::Busy;
    {
        IxLockGuard guard(m_lock);
        if (m_busy != DmbBusy::Free)
            return TunerResult::Busy;
        if (!m_pLink->HoldForScan(this))
            return TunerResult::Busy;
        m_strText.Release();
        m_busy = DmbBusy::Scanning;
        m_nAttempt = 0;
        m_nScanFirst = -1;
        m_nScanLast = -1;
        m_nScanPos = -1;
        m_nScanFound = -1;
    }
    NKDbgPrintfW(u"[XxDMBBridgeDevice] end ScanFreq() \r\n");
    if (!Start(m_nThreadPriority)) {
        // Left scanning, the bridge would refuse everything until restart.
        m_pLink->EndScanHold(this);
        SetBusy(DmbBusy::Free);
        return TunerResult::NotWoken;
    }
    return TunerResult::Done;
}

// A nonzero argument cancels silently and zero reports ScanCancelled; only a running scan is
// marked, and the worker's next Execute acts on it.
void XxDMBBridgeDevice::ScanFreqCancel(int argument, int)
{
    NKDbgPrintfW(u"[XxDMBBridgeDevice] try ScanFreqCancel() \r\n");
    {
        IxLockGuard guard(m_lock);
        if (m_busy == DmbBusy::Scanning)
            m_busy = argument ? DmbBusy::CancelSilent : DmbBusy::CancelReported;
    }
    NKDbgPrintfW(u"[XxDMBBridgeDevice] end ScanFreqCancel() \r\n");
}

// Before the range is known only the found count is given. After that the first two values are
// last-first and position-first: first 5, last 20, position 8 give 15 and 3.
TunerScanProgress XxDMBBridgeDevice::ScanProgress()
{
    IxLockGuard guard(m_lock);
    if (m_nScanFirst < 0)
        return TunerScanProgress{.found = m_nScanFound};
    return TunerScanProgress{m_nScanLast - m_nScanFirst, m_nScanPos - m_nScanFirst, m_nScanFound};
}

// Works on a copy of the scan fields taken under m_lock. A cancel mark, or a scan while the bridge
// is stopping, runs the cancel step; a state other than Scanning runs nothing and returns 0;
// otherwise begin, next or end is chosen by first and position.
int XxDMBBridgeDevice::Execute()
{
    if (!m_pLink) {
        NKDbgPrintfW(u"[XxDMBBridgeDevice] Do() : there is No Object\n");
        return 0;
    }
    DmbBusy busy = DmbBusy::Free;
    int first = -1;
    int position = -1;
    int last = -1;
    {
        IxLockGuard guard(m_lock);
        busy = m_busy;
        first = m_nScanFirst;
        position = m_nScanPos;
        last = m_nScanLast;
    }
    int again = 0;
    if (busy == DmbBusy::CancelReported || busy == DmbBusy::CancelSilent || (busy == DmbBusy::Scanning && Stopping()))
        again = ScanCancelStep(busy, first, position, last);
    else if (busy != DmbBusy::Scanning)
        return 0;
    else if (first < 0)
        again = ScanBeginStep();
    else if (position < last)
        again = ScanNextStep(first, position, last);
    else
        again = ScanEndStep();
    // Busy() is read again because the step itself may have freed the bridge; the hold is ended
    // only when the step ended the scan and left the bridge Free.
    if (!again && m_pLink && Busy() == DmbBusy::Free)
        m_pLink->EndScanHold(this);
    return again;
}

// While stopping, ScanEnd is not sent since the link's reads are being cut; the bridge is freed
// either way, and only a reported cancel posts ScanCancelled.
int XxDMBBridgeDevice::ScanCancelStep(DmbBusy busy, int first, int position, int last)
{
    NKDbgPrintfW(u"[XxDMBBridgeDevice] stateScanCancel : try to cancel scan, cur=[%d], min=[%d], max=[%d], at "
                 u"[%ld]\r\n",
                 position, first, last, static_cast<long>(GetTickCount()));
    if (!Stopping()) {
        IxLockGuard line(m_pLink->Line());
        m_pLink->ScanEnd();
    }
    NKDbgPrintfW(u"[XxDMBBridgeDevice] stateScanCancel : end to cancel scan, cur=[%d], min=[%d], max=[%d], at "
                 u"[%ld]\r\n",
                 position, first, last, static_cast<long>(GetTickCount()));
    if (busy == DmbBusy::CancelReported)
        Post(TunerReport::ScanCancelled);
    SetBusy(DmbBusy::Free);
    return 0;
}

// Asks the module for the scan range, up to kDmbRetryCount tries with a kDmbScanRetryWaitMs pause
// before each retry, and gives up early when stopping. Success stores the range, sets the position
// to its first channel, posts ScanCount and returns 1 so the next Execute steps through it.
int XxDMBBridgeDevice::ScanBeginStep()
{
    int first = -1;
    int last = -1;
    int error = DMBR_FAILED;
    for (int attempt = 0; attempt < kDmbRetryCount && !Stopping(); ++attempt) {
        if (attempt > 0)
            Sleep(kDmbScanRetryWaitMs);
        NKDbgPrintfW(u"[XxDMBBridgeDevice] stateScan : try to begin scan, at [%ld]\r\n",
                     static_cast<long>(GetTickCount()));
        {
            IxLockGuard line(m_pLink->Line());
            error = m_pLink->ScanBegin(&first, &last);
        }
        NKDbgPrintfW(u"[XxDMBBridgeDevice] stateScan : end to begin scan, error=[%d], min=[%d], max=[%d], at "
                     u"[%ld]\r\n",
                     error, first, last, static_cast<long>(GetTickCount()));
        if (error == DMBR_DONE)
            break;
    }
    if (error != DMBR_DONE && Stopping()) {
        // Cut short by the clean-up: the module is not at fault.
        SetBusy(DmbBusy::Free);
        return 0;
    }
    // A failure not caused by stopping ends the scan on the module, resets it when a notify target
    // exists, and frees the bridge.
    if (error != DMBR_DONE) {
        NKDbgPrintfW(u"[XxDMBBridgeDevice] Scan Begin fail, at [%ld]\r\n", static_cast<long>(GetTickCount()));
        {
            IxLockGuard line(m_pLink->Line());
            m_pLink->ScanEnd();
        }
        if (m_pNotify) {
            ResetModule();
            ReportReset();
        }
        SetBusy(DmbBusy::Free);
        return 0;
    }
    {
        IxLockGuard guard(m_lock);
        m_nScanFirst = first;
        m_nScanLast = last;
        m_nScanPos = first;
    }
    Post(TunerReport::ScanCount);
    return 1;
}

// Each success moves the position one forward and posts ScanChannel. Example: first 0, last 10,
// position 3: success sets 4, and Execute keeps stepping until the position reaches 10.
int XxDMBBridgeDevice::ScanNextStep(int first, int position, int last)
{
    for (int attempt = 0; attempt < kDmbRetryCount && !Stopping(); ++attempt) {
        NKDbgPrintfW(u"[XxDMBBridgeDevice] stateScan : try to do scan, cur=[%d], min=[%d], max=[%d], at [%ld]\r\n",
                     position, first, last, static_cast<long>(GetTickCount()));
        int error = DMBR_FAILED;
        {
            IxLockGuard line(m_pLink->Line());
            error = m_pLink->ScanStep();
        }
        if (error == DMBR_DONE) {
            NKDbgPrintfW(u"[XxDMBBridgeDevice] stateScan : end to do scan, cur=[%d], min=[%d], max=[%d], at "
                         u"[%ld]\r\n",
                         position, first, last, static_cast<long>(GetTickCount()));
            {
                IxLockGuard guard(m_lock);
                m_nScanPos = position + 1;
            }
            Post(TunerReport::ScanChannel);
            return 1;
        }
        NKDbgPrintfW(u"[XxDMBBridgeDevice] stateScan : end to do scan fail, cur=[%d], min=[%d], max=[%d], at "
                     u"[%ld]\r\n",
                     position, first, last, static_cast<long>(GetTickCount()));
    }
    // Two failed steps: the scan goes to its end.
    IxLockGuard guard(m_lock);
    // With the position at last, the next Execute runs ScanEndStep, or the cancel step if the
    // bridge is stopping.
    m_nScanPos = last;
    return 1;
}

// Reports to every bridge of the family, not only this one. Each gets its own band's channel count
// as found, or 0 when no list came, set under that bridge's lock, and a ScanComplete report
// carrying a weak reference word to it.
void XxDMBBridgeDevice::ReportScanComplete(bool listed)
{
    m_family->ForEach([this, listed](XxDMBBridgeDevice* bridge) {
        // A scan whose end brought no list found nothing, whatever the
        // stores kept from before.
        const int found = listed ? ChannelCount(bridge->m_bDmb) : 0;
        {
            IxLockGuard guard(bridge->m_lock);
            bridge->m_nScanFound = found;
        }
        ReportValue(static_cast<WORD>(TunerReport::ScanComplete),
                    IxWeakRef<IxWorkerThread>(static_cast<IxWorkerThread*>(bridge)).Word());
    });
}

// A stopping bridge is only freed. Otherwise a failed ScanEnd still counts as done when the
// channel list can be fetched afterwards; without a list every bridge of the family sees 0 found,
// and a reset is reported though the module is not reset here.
int XxDMBBridgeDevice::ScanEndStep()
{
    int position = 0;
    int last = 0;
    {
        IxLockGuard guard(m_lock);
        position = m_nScanPos;
        last = m_nScanLast;
    }
    NKDbgPrintfW(u"[XxDMBBridgeDevice] stateScan : try to end scan, cur=[%d], max=[%d], at [%ld]\r\n", position, last,
                 static_cast<long>(GetTickCount()));
    if (Stopping()) {
        SetBusy(DmbBusy::Free);
        return 0;
    }
    int error = DMBR_FAILED;
    {
        IxLockGuard line(m_pLink->Line());
        error = m_pLink->ScanEnd();
        NKDbgPrintfW(u"[XxDMBBridgeDevice] stateScan : end to end scan, cur=[%d], max=[%d], at [%ld]\r\n", position,
                     last, static_cast<long>(GetTickCount()));
        if (error != DMBR_DONE && m_pLink->GetChannelList(true))
            error = DMBR_DONE;
    }
    ReportScanComplete(error == DMBR_DONE);
    if (error != DMBR_DONE) {
        NKDbgPrintfW(u"[XxDMBBridgeDevice] Scan End fail, at [%ld]\r\n", static_cast<long>(GetTickCount()));
        ReportReset();
    }
    SetBusy(DmbBusy::Free);
    return 0;
}

// Refuses while the bridge is claimed or when the filter shows no picture; captures at the fixed
// capture size.
TunerResult XxDMBBridgeDevice::Capture(LPCWSTR target)
{
    if (Busy() != DmbBusy::Free)
        return TunerResult::Busy;
    if (!m_pFilter.Shown()) {
        NKDbgPrintfW(u"[XxDMBBridgeDevice] : Error doNOT call Capture() in DIRTY state\n");
        return TunerResult::Busy;
    }
    return static_cast<TunerResult>(m_pFilter.Capture(target, kDmbCaptureWidth, kDmbCaptureHeight, 0));
}

// Only a `when` of 0, 1, 2, 4 or 5 is accepted; others return Busy. A request to show the picture
// while the filter already shows one, with a `when` other than 5, becomes the pending placement;
// any other request drops a pending one and is applied at once.
int XxDMBBridgeDevice::SetVideo(const XxVideoPlacement& placement)
{
    const int when = placement.mode;
    const int hidden = placement.hideA;
    const int paused = placement.hideB;
    const int plane = placement.layout;
    const int mode = placement.planeState;
    NKDbgPrintfW(u"[XxDMBBridgeDevice] SetVideo() when=[%s], vid=[%s], ext-pause=[%s], Video Plane=[%d], "
                 u"OriginVideo=[%s], x=[%d], y=[%d], cx=[%d], cy=[%d]\r\n",
                 platform::Format(u"%d", when).c_str(), YesNo(hidden == 0), YesNo(paused), plane, YesNo(mode == 0),
                 placement.x, placement.y, placement.width, placement.height);
    if (when != 0 && when != 1 && when != 2 && when != 4 && when != 5)
        return static_cast<int>(TunerResult::Busy);
    if (PictureOn(placement) && when != 5 && m_pFilter.Shown()) {
        {
            IxLockGuard guard(m_lock);
            m_pending = {this, SwitchesPlane(placement) ? TRUE : FALSE, placement};
        }
        JoinPendingVideo(this);
        // The running picture is moved after the current message.
        RequestDeferredPlacement();
        return 0;
    }
    {
        IxLockGuard guard(m_lock);
        m_pending.Forget();
    }
    return SetVideoCore(placement);
}

// Reports whether a deferred placement waits, as 1 or 0.
BOOL XxDMBBridgeDevice::HasPendingVideo()
{
    IxLockGuard guard(m_lock);
    return m_pending.Waits() ? 1 : 0;
}

// Takes the pending placement under m_lock, leaving none behind, and applies it outside the lock;
// nothing happens when it has no owner.
void XxDMBBridgeDevice::ApplyPendingVideo()
{
    XxWaitingPlacement<XxDMBBridgeDevice> taken;
    {
        IxLockGuard guard(m_lock);
        taken = m_pending.Take();
    }
    if (taken.owner)
        SetVideoCore(taken.placement);
}

// Only a request that shows the picture updates m_placed, so a hide keeps the last rectangle for
// the next show or tune. The steps are callbacks for the filter's stages; most only log, while
// broughtUp and stopping post VideoOn and VideoOff.
int XxDMBBridgeDevice::SetVideoCore(const XxVideoPlacement& request)
{
    XxVideoShow show{PictureOn(request) ? TRUE : FALSE, SwitchesPlane(request) ? TRUE : FALSE, request.layout, {}};
    if (show.on) {
        IxLockGuard guard(m_lock);
        Place(request);
        show.where = m_placed;
    }
    XxVideoSteps steps;
    steps.planeOn = [](bool) {
        NKDbgPrintfW(u"[XxDMBBridgeDevice] SetVideo() : Set Video Plane 1, at [%ld]\r\n",
                     static_cast<long>(GetTickCount()));
    };
    steps.moved = [] { NKDbgPrintfW(u"[XxDMBBridgeDevice] SetVideoRegionCore() \r\n"); };
    steps.bringUpFailed = [](DWORD result) {
        if (result == static_cast<DWORD>(BridgeResult::Refused))
            NKDbgPrintfW(u"[XxDMBBridgeDevice] TurnVideo(), ConnectCAPFilter fail \r\n");
    };
    steps.broughtUp = [this](BOOL) {
        Post(TunerReport::VideoOn);
        NKDbgPrintfW(u"[XxDMBBridgeDevice] SetVideoCore(), mmnVideoOn \r\n");
        NKDbgPrintfW(u"[XxDMBBridgeDevice] TurnVideo() : turn on CAM filter\r\n");
    };
    steps.planeOff = [] {
        NKDbgPrintfW(u"[XxDMBBridgeDevice] SetVideo() : Set Video Plane 0, at [%ld]\r\n",
                     static_cast<long>(GetTickCount()));
    };
    steps.hidePlaneSet = [](BOOL on) {
        NKDbgPrintfW(on ? u"[XxDMBBridgeDevice] SetVideo() : set Render Layer 1\r\n"
                        : u"[XxDMBBridgeDevice] SetVideo() : set Render Layer 0\r\n");
    };
    steps.stopping = [this] {
        Post(TunerReport::VideoOff);
        NKDbgPrintfW(u"[XxDMBBridgeDevice] SetVideoCore(), mmnVideoOff \r\n");
    };
    steps.takenDown = [] { NKDbgPrintfW(u"[XxDMBBridgeDevice] TurnVideo() : turn off CAM filter\r\n"); };
    return static_cast<int>(m_pFilter.Show(show, steps));
}

} // namespace devices
