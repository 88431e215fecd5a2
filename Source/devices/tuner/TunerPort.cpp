/*
 * Owns the one shared tuner port object and the commands it sends. AcquireTunerPort makes the
 * object for its first user, and ReleaseTunerPort deletes it when the count returns to zero; both
 * run under a process-wide lock separate from the port's own. Each command takes the port lock,
 * builds a frame, makes one driver call and stores the answered frequency and status. Commands
 * that expect an answer go through Transfer, which passes the command frame in the read buffer;
 * those that expect none are a 6-byte write.
 */
#include "Source/devices/tuner/TunerPort.h"

#include "Lib_cpp/core/Lock.h"
#include "Source/base/HardwareWaits.h"
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/devices/tuner/StationNames.h"

#include "platform/base/Clock.h"
#include "platform/io/Io.h"

#include <new>

namespace devices {

namespace {

// Made on first use and never deleted, so it is never destroyed before a late acquire or release.
IxLock& PortLock()
{
    static IxLock* lock = new IxLock;
    return *lock;
}

XxTunerPort* g_tunerPort = nullptr;
int g_portUsers = 0;

constexpr LPCWSTR kMicomDriver = u"NEC1:";

} // namespace

// The first user makes the port and later users share it; if allocation fails the count is not
// raised.
XxTunerPort* AcquireTunerPort()
{
    IxLockGuard hold(PortLock());
    if (g_portUsers == 0) {
        g_tunerPort = new (std::nothrow) XxTunerPort();
        if (!g_tunerPort)
            return nullptr;
    }
    ++g_portUsers;
    return g_tunerPort;
}

// Ignores null, any pointer other than the shared port, and releases beyond the count, so extra
// calls cannot drive it below zero; the delete runs the destructor's Close.
void ReleaseTunerPort(XxTunerPort* port)
{
    IxLockGuard hold(PortLock());
    if (!port || port != g_tunerPort || g_portUsers == 0)
        return;
    if (--g_portUsers == 0) {
        delete g_tunerPort;
        g_tunerPort = nullptr;
    }
}

bool GetRadioBandPlan(bool fm, int bandNumber, TunerBandPlan* plan)
{
    if (bandNumber != kTunerBandNumber || !plan)
        return false;
    *plan = fm ? kFmBandPlan : kAmBandPlan;
    return true;
}

// A second open returns Done at once. The start word goes to the driver's register call; if that
// fails the handle is closed again, so IsOpen stays false.
TunerResult XxTunerPort::Open(DWORD startWord)
{
    IxLockGuard hold(m_lock);
    if (IsOpen())
        return TunerResult::Done;
    m_hDevice = CreateFileW(kMicomDriver, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (!IsOpen())
        return TunerResult::DeviceFailure;
    DWORD answer = 0;
    DWORD returned = 0;
    if (!DeviceIoControl(m_hDevice, static_cast<DWORD>(MicomIoctl::RegisterWindow), &startWord, sizeof startWord,
                         &answer, sizeof answer, &returned, nullptr)) {
        Close();
        return TunerResult::DeviceFailure;
    }
    return TunerResult::Done;
}

void XxTunerPort::Close()
{
    IxLockGuard hold(m_lock);
    if (IsOpen())
        CloseHandle(m_hDevice);
    m_hDevice = INVALID_HANDLE_VALUE;
}

bool XxTunerPort::IsOpen() const
{
    IxLockGuard hold(m_lock);
    return m_hDevice != INVALID_HANDLE_VALUE;
}

bool XxTunerPort::IsFm() const
{
    IxLockGuard hold(m_lock);
    return m_bFm;
}

bool XxTunerPort::IsPowered() const
{
    IxLockGuard hold(m_lock);
    return m_bPowered;
}

void XxTunerPort::KeepPoweredThroughSwitch(bool keep)
{
    IxLockGuard hold(m_lock);
    m_bKeepPowered = keep;
}

bool XxTunerPort::PowerKeptThroughSwitch() const
{
    IxLockGuard hold(m_lock);
    return m_bKeepPowered;
}

int XxTunerPort::Region() const
{
    IxLockGuard hold(m_lock);
    return m_nRegion;
}

int XxTunerPort::Frequency() const
{
    IxLockGuard hold(m_lock);
    return m_nFrequency;
}

int XxTunerPort::Status() const
{
    IxLockGuard hold(m_lock);
    return m_nStatus;
}

// Powering on records m_bPowered and holds the lock through the settle wait, so no other command
// reaches the tuner before then.
TunerResult XxTunerPort::Power(bool on)
{
    IxLockGuard hold(m_lock);
    if (!IsOpen())
        return TunerResult::DeviceFailure;
    BYTE value = on ? 1 : 0;
    if (!DeviceIoControl(m_hDevice, static_cast<DWORD>(MicomIoctl::TunerPower), &value, 1, nullptr, 0, nullptr,
                         nullptr))
        return TunerResult::DeviceFailure;
    if (on) {
        m_bPowered = true;
        // Not at the program's end: the tuner is about to go off again.
        HardwareWait(kTunerPowerSettleMs);
    }
    return TunerResult::Done;
}

// Callers hold m_lock. The frame is copied into the buffer ReadFile fills, so the driver gets the
// command and writes the answer over it; a short read or a malformed answer gives none and leaves
// stored values unchanged.
std::optional<TunerAnswer> XxTunerPort::Transfer(const TunerFrame& frame, std::size_t size)
{
    if (!IsOpen())
        return std::nullopt;
    TunerFrame buffer = frame;
    DWORD read = 0;
    if (!ReadFile(m_hDevice, buffer.data(), static_cast<DWORD>(size), &read, nullptr) || read != size)
        return std::nullopt;
    return ParseTunerAnswer(buffer.data(), size);
}

// Every command here is a 6-byte frame carrying the last stored frequency; callers hold the lock.
TunerResult XxTunerPort::WriteCommand(TunerCommand command)
{
    if (!IsOpen())
        return TunerResult::DeviceFailure;
    const TunerFrame frame = BuildTunerFrame(command, m_nFrequency);
    DWORD written = 0;
    if (!WriteFile(m_hDevice, frame.data(), kTunerShortFrame, &written, nullptr) || written != kTunerShortFrame)
        return TunerResult::DeviceFailure;
    return TunerResult::Done;
}

// Moves to the band's first frequency. Done only when the tuner answers that frequency and echoes
// the band byte in byte 6; e.g. FM expects 8750 and 0. m_bFm is stored even when the exchange
// fails.
TunerResult XxTunerPort::SelectBand(bool fm)
{
    IxLockGuard hold(m_lock);
    m_bFm = fm;
    const TunerBandPlan& plan = fm ? kFmBandPlan : kAmBandPlan;
    const BYTE band = fm ? kTunerBandFm : kTunerBandAm;
    auto answer = Transfer(BuildTunerFrame(TunerCommand::SelectBand, plan.first, band), kTunerLongFrame);
    if (!answer)
        return TunerResult::DeviceFailure;
    m_nFrequency = answer->frequency;
    m_nStatus = answer->status;
    return answer->frequency == plan.first && answer->last == band ? TunerResult::Done : TunerResult::OtherValue;
}

// The band argument is not used; the frame carries only the frequency.
TunerResult XxTunerPort::Tune(bool, int frequency)
{
    IxLockGuard hold(m_lock);
    auto answer = Transfer(BuildTunerFrame(TunerCommand::Tune, frequency), kTunerShortFrame);
    if (!answer)
        return TunerResult::DeviceFailure;
    m_nFrequency = answer->frequency;
    m_nStatus = answer->status;
    return answer->frequency == frequency ? TunerResult::Done : TunerResult::OtherValue;
}

TunerResult XxTunerPort::SeekStart(bool up)
{
    IxLockGuard hold(m_lock);
    return WriteCommand(up ? TunerCommand::SeekUp : TunerCommand::SeekDown);
}

TunerResult XxTunerPort::BsmStart()
{
    IxLockGuard hold(m_lock);
    return WriteCommand(TunerCommand::Bsm);
}

TunerResult XxTunerPort::StopSearch()
{
    IxLockGuard hold(m_lock);
    return WriteCommand(TunerCommand::StopSearch);
}

// Asks with the stored frequency and stores whatever comes back, so it never answers OtherValue.
TunerResult XxTunerPort::ReadFrequency()
{
    IxLockGuard hold(m_lock);
    auto answer = Transfer(BuildTunerFrame(TunerCommand::ReadFrequency, m_nFrequency), kTunerLongFrame);
    if (!answer)
        return TunerResult::DeviceFailure;
    m_nFrequency = answer->frequency;
    m_nStatus = answer->status;
    return TunerResult::Done;
}

// Sends a bare Bsm frame with all digits zero. The status byte is read as signed, so a value above
// 127 comes out negative, and more reports follow unless the last byte equals kTunerLastReport.
TunerResult XxTunerPort::ReadSearchReport(TunerSearchReport* report)
{
    IxLockGuard hold(m_lock);
    TunerFrame frame{};
    frame[0] = static_cast<BYTE>(TunerCommand::Bsm);
    auto answer = Transfer(frame, kTunerLongFrame);
    if (!answer)
        return TunerResult::DeviceFailure;
    if (report) {
        report->frequency = answer->frequency;
        report->level = static_cast<signed char>(answer->status);
        report->more = answer->last != kTunerLastReport;
    }
    return TunerResult::Done;
}

// Negative regions are refused; there is no upper bound, so a region without rows simply finds no
// names.
TunerResult XxTunerPort::SetRegion(int region)
{
    IxLockGuard hold(m_lock);
    if (region < 0)
        return TunerResult::DeviceFailure;
    m_nRegion = region;
    return TunerResult::Done;
}

// Uses the region stored by SetRegion, -1 until then, which matches no row of the tables.
bool XxTunerPort::GetStationName(bool fm, int frequency, IxString* name) const
{
    IxLockGuard hold(m_lock);
    if (!name)
        return false;
    *name = FindStationName(fm, m_nRegion, frequency);
    return !name->IsEmpty();
}

} // namespace devices
