/*
 * Runs one radio band, FM or AM and fixed at construction, over the shared tuner port: Initialize
 * acquires and opens the port, and Cleanup stops any search and releases it. Caller-thread methods
 * (Activate, SetFreq, Stop, StartSeek, EndSeek) and the worker's Execute share m_state, m_found,
 * m_bStereo and m_bActive under m_lock. Exchange is the atomic swap both sides use to claim or end
 * a search. StartSeek sets a search state and starts the worker, and Execute dispatches on that
 * state. RunSeek or RunBsm then wait on the command-end event and collect one station per report
 * through TakeReport, until the last report, a silence or a cancel, posting each outcome to the
 * model.
 */
#include "Source/devices/tuner/RadioBridgeDevice.h"

#include "Source/devices/tuner/TunerPort.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Notify.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/Io.h"
#include "platform/os/Sync.h"

namespace devices {

namespace {

// AM bands where the noise filter goes off.
constexpr int kAmFilterOffBands[][2] = {{549, 630}, {1125, 1260}};

// Answers 0 (filter off) when the frequency lies in either band, bounds included, else 1; e.g. 603
// is in 549..630 and gives 0, while 531 is below both and gives 1.
BYTE AmFilterFor(int frequency)
{
    for (const auto& band : kAmFilterOffBands) {
        if (frequency >= band[0] && frequency <= band[1])
            return 0;
    }
    return 1;
}

} // namespace

XxRadioBridgeDevice::XxRadioBridgeDevice(bool fm, int mode, IxNotifyTarget* target)
    : XxBridgeDevice(mode, target), m_bFm(fm)
{
}

// Cleanup runs before the events are closed, so a worker that may still wait on them has been
// ended first while a port is held; handles never made are still INVALID_HANDLE_VALUE and are
// skipped.
XxRadioBridgeDevice::~XxRadioBridgeDevice()
{
    Cleanup();
    if (m_hCommandEnd != INVALID_HANDLE_VALUE)
        CloseHandle(m_hCommandEnd);
    if (m_hBsmCancel != INVALID_HANDLE_VALUE)
        CloseHandle(m_hBsmCancel);
}

bool XxRadioBridgeDevice::IsActive() const
{
    IxLockGuard guard(m_lock);
    return m_bActive;
}

SearchState XxRadioBridgeDevice::State() const
{
    IxLockGuard guard(m_lock);
    return m_state;
}

// Used wherever a check and a set must not interleave with the worker: a caller that gets back
// None knows the other side has already ended the search.
SearchState XxRadioBridgeDevice::Exchange(SearchState state)
{
    IxLockGuard guard(m_lock);
    SearchState before = m_state;
    m_state = state;
    return before;
}

bool XxRadioBridgeDevice::GetBand(int bandNumber, TunerBandPlan* plan)
{
    GetRadioBandPlan(m_bFm, bandNumber, plan);
    return true;
}

TunerResult XxRadioBridgeDevice::SetRegion(int region)
{
    if (!m_pPort)
        return TunerResult::Busy;
    return m_pPort->SetRegion(region);
}

// Mixes codes: Busy's integer value without a port, else 1 when the port found a name for the
// frequency in its region and 0 when not.
int XxRadioBridgeDevice::GetStationName(int frequency, IxString* name)
{
    if (!m_pPort)
        return static_cast<int>(TunerResult::Busy);
    return m_pPort->GetStationName(m_bFm, frequency, name) ? 1 : 0;
}

// Does nothing more while a port is held. A port that fails to open is released again, so the user
// count taken by AcquireTunerPort is not left raised; m_pPort is set only after Open succeeds.
TunerResult XxRadioBridgeDevice::Initialize(DWORD startWord)
{
    if (m_pPort)
        return TunerResult::Done;
    XxTunerPort* port = AcquireTunerPort();
    if (!port)
        return TunerResult::Busy;
    TunerResult result = port->Open(startWord);
    if (result != TunerResult::Done) {
        ReleaseTunerPort(port);
        return result;
    }
    m_pPort = port;
    return TunerResult::Done;
}

// The order matters. Setting None makes the worker loops exit at their next check, and the cancel
// event wakes a RunBsm wait at once. Only after EndThread has the worker stopped calling the port,
// so only then is the port released.
void XxRadioBridgeDevice::Cleanup()
{
    if (!m_pPort)
        return;
    // The worker may still run a search on the port: end it first.
    Exchange(SearchState::None);
    if (m_hBsmCancel != INVALID_HANDLE_VALUE)
        SetEvent(m_hBsmCancel);
    EndThread();
    ReleaseTunerPort(m_pPort);
    m_pPort = nullptr;
}

// The attach/detach broadcast goes out even without a port. While the keep-powered flag is set the
// power call is skipped both ways, and an activation clears the flag again. Band selection and,
// for FM, filter value 1 follow only an activation.
void XxRadioBridgeDevice::Activate(bool on, int)
{
    IxLockGuard guard(m_lock);
    IxPostEvent(IXA_MODELBROADCAST, on ? AEV_ATTACH : AEV_DETACH, m_bFm ? kFmModelId : kAmModelId);
    if (!m_pPort)
        return;
    if (!m_pPort->PowerKeptThroughSwitch())
        m_pPort->Power(on);
    m_bActive = on;
    if (!on)
        return;
    m_pPort->SelectBand(m_bFm);
    m_pPort->KeepPoweredThroughSwitch(false);
    if (m_bFm)
        SetTunerFilter(1);
}

void XxRadioBridgeDevice::KeepPoweredThroughSwitch()
{
    IxLockGuard guard(m_lock);
    if (m_pPort)
        m_pPort->KeepPoweredThroughSwitch(true);
}

// Each call opens CST1: with share mode 0 and closes it again; if the open fails the filter stays
// as it was.
void XxRadioBridgeDevice::SetTunerFilter(BYTE value)
{
    HANDLE device = CreateFileW(u"CST1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return;
    DeviceIoControl(device, static_cast<DWORD>(ConnectionIoctl::TunerFilter), &value, 1, nullptr, 0, nullptr, nullptr);
    CloseHandle(device);
}

// A running seek is ended first, state before port command, so the worker stops at its next check;
// -1 is refused only after that stop. The settle sleep runs even when Tune failed. Tuned and the
// AM filter choice follow only an exact answer; e.g. AM 1134 lies in 1125..1260, so the filter is
// set to 0.
TunerResult XxRadioBridgeDevice::SetFreq(int frequency)
{
    if (!m_pPort)
        return TunerResult::Busy;
    if (IsSeek(State())) {
        Exchange(SearchState::None);
        TunerResult stopped = m_pPort->StopSearch();
        if (stopped != TunerResult::Done)
            Fail(stopped);
    }
    if (frequency == -1)
        return TunerResult::OtherValue;
    TunerResult result = m_pPort->Tune(m_bFm, frequency);
    Sleep(kTuneSettleMs);
    if (result != TunerResult::Done)
        return result;
    Post(TunerReport::Tuned);
    if (!m_bFm)
        SetTunerFilter(AmFilterFor(frequency));
    return TunerResult::Done;
}

// Only tuner-event records of at least three words whose second word is the stereo notice count;
// all else, and notices while inactive, are dropped. The flag is set under the lock and the debug
// print runs outside it.
void XxRadioBridgeDevice::Event(int code, const DWORD* data, std::size_t words)
{
    if (code != kMicomTunerEvent || !data || words < 3 || data[1] != kStereoNotice)
        return;
    bool stereo = data[2] == 1;
    {
        IxLockGuard guard(m_lock);
        if (!m_bActive)
            return;
        m_bStereo = stereo;
    }
    NKDbgPrintfW(u"[XxRadioBridgeDevice] Event(), %s %s \r\n", m_bFm ? u"FM" : u"AM", stereo ? u"STEREO" : u"MONO");
}

// Clears the output even without a port, so a Busy answer still leaves a zeroed status; only field
// c is filled, 1 for stereo.
TunerResult XxRadioBridgeDevice::GetStatus(TunerStatus* status)
{
    if (status)
        *status = TunerStatus{};
    if (!m_pPort)
        return TunerResult::Busy;
    if (status) {
        IxLockGuard guard(m_lock);
        status->c = m_bStereo ? 1 : 0;
    }
    return TunerResult::Done;
}

// Both null and INVALID_HANDLE_VALUE count as not made, as CreateEventW answers null on failure;
// the events are manual-reset, so a signal stays until reset.
void XxRadioBridgeDevice::CreateOrReset(HANDLE* event, LPCWSTR name)
{
    // An event made once stays: a search the new one replaces may still
    // wait on it on the worker.
    if (*event == INVALID_HANDLE_VALUE || !*event)
        *event = CreateEventW(nullptr, TRUE, FALSE, name);
    else
        ResetEvent(*event);
}

// The found list is cleared for any kind, even when the start is refused. A seek is refused while
// a seek runs but may start during a BSM, and a BSM stops a running seek first. Busy is also the
// answer once the worker is started; NotWoken means Start failed with the state already set.
TunerResult XxRadioBridgeDevice::StartSeek(SearchKind kind, bool up)
{
    if (!m_pPort)
        return TunerResult::DeviceFailure;
    SearchState state = State();
    {
        IxLockGuard guard(m_lock);
        m_found.clear();
    }
    if (kind == SearchKind::Seek) {
        if (IsSeek(state))
            return TunerResult::Busy;
        CreateOrReset(&m_hCommandEnd, kRadioCommandEndEvent);
        Exchange(up ? SearchState::SeekUp : SearchState::SeekDown);
    } else if (kind == SearchKind::Bsm) {
        if (IsBsm(state))
            return TunerResult::Busy;
        if (IsSeek(state)) {
            TunerResult stopped = m_pPort->StopSearch();
            if (stopped != TunerResult::Done)
                Fail(stopped);
        }
        CreateOrReset(&m_hCommandEnd, kRadioCommandEndEvent);
        CreateOrReset(&m_hBsmCancel, kBsmCancelEvent);
        Exchange(SearchState::BsmRequested);
    } else {
        return TunerResult::DeviceFailure;
    }
    if (!Start())
        return TunerResult::NotWoken;
    return TunerResult::Busy;
}

// Claims the end by swapping in None; if the worker or another call already ended it, nothing is
// sent. A kind that does not match the running search leaves None set and posts nothing. A BSM is
// cancelled through the event and ends with a frequency read, a seek with the stop command.
void XxRadioBridgeDevice::EndSeek(SearchKind kind, bool)
{
    SearchState before = Exchange(SearchState::None);
    if (before == SearchState::None)
        return;
    TunerResult result = TunerResult::Done;
    if (kind == SearchKind::Bsm && IsBsm(before)) {
        SetEvent(m_hBsmCancel);
        result = m_pPort->ReadFrequency();
    } else if (kind == SearchKind::Seek && IsSeek(before)) {
        result = m_pPort->StopSearch();
    } else {
        return;
    }
    if (result != TunerResult::Done)
        Fail(result);
    Post(TunerReport::SearchEnded);
}

// Like EndSeek for whichever search runs, but the port command goes before the state change,
// nothing is posted and the port's results are ignored.
TunerResult XxRadioBridgeDevice::Stop()
{
    if (!m_pPort)
        return TunerResult::Done;
    SearchState state = State();
    if (IsBsm(state)) {
        SetEvent(m_hBsmCancel);
        m_pPort->ReadFrequency();
        Exchange(SearchState::None);
    } else if (IsSeek(state)) {
        m_pPort->StopSearch();
        Exchange(SearchState::None);
    }
    return TunerResult::Done;
}

// Copies and empties the list in one locked step, so a station the worker adds meanwhile lands
// either in this copy or in the next.
TunerResult XxRadioBridgeDevice::TakeFoundList(std::vector<FoundStation>* list, int)
{
    IxLockGuard guard(m_lock);
    if (list)
        *list = m_found;
    m_found.clear();
    return TunerResult::Done;
}

void XxRadioBridgeDevice::EndSearch()
{
    if (Exchange(SearchState::None) != SearchState::None)
        Post(TunerReport::SearchEnded);
}

// A failed read reports the error and ends the search. Each report adds one station, with a
// negative level (the status byte read as signed) stored as 0. True asks the caller to wait for
// another report; false follows the report marked last.
bool XxRadioBridgeDevice::TakeReport()
{
    // Reset before reading: a report the micom signals while this one is
    // read stays signalled for the next wait.
    ResetEvent(m_hCommandEnd);
    TunerSearchReport report;
    TunerResult result = m_pPort->ReadSearchReport(&report);
    if (result != TunerResult::Done) {
        Fail(result);
        EndSearch();
        return false;
    }
    {
        IxLockGuard guard(m_lock);
        m_found.push_back({report.frequency, report.level < 0 ? 0 : report.level});
    }
    Post(TunerReport::StationFound);
    if (report.more)
        return true;
    EndSearch();
    return false;
}

// Answers 0 when the worker is told to stop or the state is already None on entry to a round, and
// 1 on every exit after a wait.
int XxRadioBridgeDevice::RunBsm()
{
    const HANDLE events[] = {m_hCommandEnd, m_hBsmCancel};
    for (;;) {
        if (IsStopRequested() || State() == SearchState::None)
            return 0;
        // WAIT_OBJECT_0 is the command-end event and WAIT_OBJECT_0 + 1 the cancel event; any other
        // result loops back to the checks.
        DWORD waited = WaitForMultipleObjects(2, events, FALSE, kSearchSilenceMs);
        if (waited == WAIT_OBJECT_0) {
            if (!TakeReport())
                return 1;
        } else if (waited == WAIT_OBJECT_0 + 1) {
            ResetEvent(m_hBsmCancel);
            Exchange(SearchState::None);
            return 1;
        } else if (waited == WAIT_TIMEOUT) {
            // The check and the switch to ReadingFinal share one lock, so a None set by a
            // concurrent EndSeek or Stop is not overwritten; Execute then handles ReadingFinal.
            IxLockGuard guard(m_lock);
            if (m_state == SearchState::None)
                return 1;
            m_state = SearchState::ReadingFinal;
            Post(TunerReport::SearchEnded);
            return 1;
        }
    }
}

// Sends the seek command from the worker; a failure ends the search and reports the error. After
// that each command-end signal is one report, and silence for kSearchSilenceMs ends the search
// with SearchEnded.
int XxRadioBridgeDevice::RunSeek(bool up)
{
    TunerResult started = m_pPort->SeekStart(up);
    if (started != TunerResult::Done) {
        Exchange(SearchState::None);
        Fail(started);
        return 0;
    }
    for (;;) {
        if (IsStopRequested() || State() == SearchState::None)
            return 0;
        DWORD waited = WaitForSingleObject(m_hCommandEnd, kSearchSilenceMs);
        if (waited == WAIT_OBJECT_0) {
            if (!TakeReport())
                return 0;
        } else if (waited == WAIT_TIMEOUT) {
            EndSearch();
            return 0;
        }
    }
}

// Dispatches on the state StartSeek left. BsmRequested sends the start and answers 1, BsmRunning
// and the seek states run their wait loops, and ReadingFinal reads the last frequency and ends the
// search.
int XxRadioBridgeDevice::Execute()
{
    if (!m_pPort)
        return 0;
    switch (State()) {
    case SearchState::BsmRequested: {
        TunerResult started = m_pPort->BsmStart();
        if (started != TunerResult::Done) {
            Exchange(SearchState::None);
            Fail(started);
            return 0;
        }
        {
            IxLockGuard guard(m_lock);
            // Checked again under the lock: a Stop or EndSeek during BsmStart has set None, which
            // must stand.
            if (m_state == SearchState::BsmRequested)
                m_state = SearchState::BsmRunning;
        }
        Post(TunerReport::BsmStarted);
        return 1;
    }
    case SearchState::BsmRunning:
        return RunBsm();
    case SearchState::ReadingFinal: {
        TunerResult read = m_pPort->ReadFrequency();
        if (read != TunerResult::Done)
            Fail(read);
        EndSearch();
        return 0;
    }
    case SearchState::SeekUp:
        return RunSeek(true);
    case SearchState::SeekDown:
        return RunSeek(false);
    default:
        return 0;
    }
}

} // namespace devices
