/*
 * Gives handles for "COMn:" ports and the comm calls on them. Each port is backed by a host serial
 * device named in the unit's serial.conf, or else by a SerialPeer registered in the process.
 * OpenSerialPort claims the number in a process-wide table, so a port has at most one open handle,
 * then builds a HostSerialPort over a non-blocking descriptor or a SimSerialPort whose receive
 * queue the peer fills through Send. The comm calls look up the SerialPort behind a handle and
 * dispatch to its virtual methods. PlanRead turns the time-outs into deadlines once per read, and
 * a handle close or PURGE_RXABORT wakes blocked reads through a condition variable or an eventfd.
 */
#include "platform/io/Serial.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/io/HostFile.h"
#include "platform/io/Io.h"
#include "platform/io/SerialInternal.h"
#include "platform/unit/Unit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <linux/serial.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

// Receive side of a simulated port, shared by the port and its peer.
struct SerialQueue {
    // Guards every field below; the peer's Send, the port's reads and event waits, and the line
    // setters all take it.
    std::mutex lock;
    // Notified when bytes are queued, and when a close, PURGE_RXABORT or a mask change must end a
    // wait.
    std::condition_variable_any arrived;
    std::deque<BYTE> bytes;
    // Send takes no more than capacity minus the queued count; Setup only ever raises it from
    // kMinQueue.
    std::size_t capacity = 0;
    // CE_ flags gathered since the last ClearErrors; Send sets CE_RXOVER when it drops bytes.
    DWORD errors = 0;
    // Cleared when the port is destroyed, so a Send that copied the queue pointer just before then
    // takes nothing.
    bool open = true;
    // Line states that the port's Escape sets and the peer reads; both start raised, matching
    // DefaultState's enabled DTR and RTS.
    bool dtr = true;
    bool rts = true;
};

namespace {

// Floor of a simulated receive queue: 64 KiB, 65536 bytes.
constexpr std::size_t kMinQueue = 64 * 1024;
constexpr int kPortCount = 10; // "COM1:" .. "COM9:"; 0 is never a port

// Threads now inside a blocking read or comm-event wait on any port; BlockedSerialReaderCount
// reports it.
std::atomic<std::size_t> g_blockedReaders{0};

// Per port number: the peer registered for it, and whether a handle has it open. Index 0 is
// unused.
struct PortTable {
    std::mutex lock;
    std::array<std::shared_ptr<SerialPeer>, kPortCount> peers;
    std::array<bool, kPortCount> open{};
};

PortTable& GetPortTable()
{
    static PortTable* registry = new PortTable; // outlives late closes at exit
    return *registry;
}

// Port number of "COMn:" (any case), or 0.
int PortNumber(LPCWSTR name)
{
    // name[3] is the digit after "COM": "COM3:" gives u'3' - u'0' = 3.
    return IsSerialPortName(name) ? name[3] - u'0' : 0;
}

// Lets ClaimPort hand the number out again; the port object's destructor calls it, so the number
// comes free when the last reference to the object goes.
void ReleasePort(int number)
{
    PortTable& registry = GetPortTable();
    std::lock_guard guard(registry.lock);
    registry.open[number] = false;
}

// The record a port starts with is 9600 baud, 8 data bits, no parity, one stop bit, with DTR and
// RTS on; OpenHostPort puts it on the device at once.
DCB DefaultState()
{
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = CBR_9600;
    dcb.fBinary = 1;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    return dcb;
}

bool ValidState(const DCB& dcb)
{
    // Rejects a zero baud rate, sizes outside 5 to 8, parity beyond EVENPARITY, and anything but
    // one or two stop bits. XON and XOFF must differ only when software flow control is on in
    // either direction.
    return dcb.BaudRate != 0 && dcb.ByteSize >= 5 && dcb.ByteSize <= 8 && dcb.Parity <= EVENPARITY
        && (dcb.StopBits == ONESTOPBIT || dcb.StopBits == TWOSTOPBITS)
        && (!(dcb.fOutX || dcb.fInX) || dcb.XonChar != dcb.XoffChar);
}

std::uint64_t AddSaturated(std::uint64_t a, std::uint64_t b)
{
    // The sum is capped at UINT64_MAX instead of wrapping: a = UINT64_MAX - 5 with b = 10 gives
    // UINT64_MAX, which the deadline code reads as no deadline.
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

// When a read ends, worked out from the time-outs when it starts.
struct ReadPlan {
    std::uint64_t totalDeadline; // UINT64_MAX: none
    DWORD interval;              // 0: none
    bool firstBytesEnd;          // return as soon as anything has come
};

// There are three cases by the COMMTIMEOUTS fields. An interval of MAXDWORD with both total fields
// zero returns at once with whatever is queued, since the deadline is now. An interval and
// multiplier of MAXDWORD with a constant between them returns when the first bytes come, or after
// the constant. Otherwise the deadline is multiplier × size + constant, e.g. 10 × 20 + 100 = 300
// ms from now, or there is no total limit when that is 0, and the interval applies between bytes.
ReadPlan PlanRead(const COMMTIMEOUTS& t, DWORD size)
{
    const std::uint64_t now = NowMs();
    if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0)
        return {now, 0, true};
    if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD && t.ReadTotalTimeoutConstant != 0
        && t.ReadTotalTimeoutConstant != MAXDWORD)
        return {now + t.ReadTotalTimeoutConstant, 0, true};
    // Widened to 64 bits first, so MAXDWORD × MAXDWORD cannot overflow.
    const std::uint64_t total = std::uint64_t{t.ReadTotalTimeoutMultiplier} * size + t.ReadTotalTimeoutConstant;
    return {total ? AddSaturated(now, total) : UINT64_MAX, t.ReadIntervalTimeout, false};
}

bool ReadDone(const ReadPlan& plan, DWORD done, DWORD size)
{
    // A full buffer always ends the read; under the first-bytes plans any byte does.
    return done == size || (plan.firstBytesEnd && done > 0);
}

// Deadline of the next wait, given the bytes read so far and when the last
// of them was taken.
std::uint64_t NextDeadline(const ReadPlan& plan, DWORD done, std::uint64_t lastByteMs)
{
    // The interval timer starts only after the first byte: with bytes last taken at t = 1000, an
    // interval of 50 and a total deadline of 1300, the wait lasts until 1050.
    if (done && plan.interval)
        return std::min(plan.totalDeadline, AddSaturated(lastByteMs, plan.interval));
    return plan.totalDeadline;
}

std::uint64_t WriteDeadline(const COMMTIMEOUTS& t, DWORD size)
{
    // Uses the same multiplier × size + constant rule as reads; 0 means the write may wait
    // forever.
    const std::uint64_t total = std::uint64_t{t.WriteTotalTimeoutMultiplier} * size + t.WriteTotalTimeoutConstant;
    return total ? AddSaturated(NowMs(), total) : UINT64_MAX;
}

// poll() time-out for a wait until deadline: whole under the real clock
// (bounded to fit an int), short slices under a manual clock, which may be
// moved at any time.
int PollTimeout(std::uint64_t deadline)
{
    // -1 makes poll wait with no time-out.
    if (deadline == UINT64_MAX)
        return -1;
    const std::uint64_t now = NowMs();
    if (now >= deadline)
        return 0;
    // A 1 ms slice, so that a move of the manual clock is seen on the next loop; the callers
    // compare NowMs with the deadline after a time-out and poll again.
    if (ManualClockActive())
        return 1;
    // For example, a deadline 2500 ms away gives 2500; a farther one is cut to INT_MAX and the
    // caller's loop polls again.
    return static_cast<int>(std::min<std::uint64_t>(deadline - now, INT_MAX));
}

} // namespace

// ---- the port object behind a handle ----

class SerialPort : public IoObject {
public:
    // The port starts from DefaultState, zeroed time-outs and an empty event mask.
    SerialPort(int number, DWORD access) : m_number(number), m_access(access), m_dcb(DefaultState()) {}
    ~SerialPort() override { ReleasePort(m_number); }

    // Closing the handle ends a read that another thread is blocked in.
    void OnHandleClosed() override
    {
        // Set before the wake, so a woken reader sees it.
        m_closed = true;
        WakeReaders();
    }
    // Ends the reads that are blocked now (PURGE_RXABORT).
    void AbortReads()
    {
        // Reads compare this count with the one they took at their start, so only reads already
        // under way end; a read started later is not affected.
        ++m_abortCount;
        WakeReaders();
    }

    BOOL Read(void* buffer, DWORD size, DWORD* read) override
    {
        // A handle opened without GENERIC_READ cannot read; Write has the same check for
        // GENERIC_WRITE.
        if (!(m_access & GENERIC_READ)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A zero-byte read returns at once, without touching the time-outs or *read.
        if (size == 0)
            return TRUE;
        // The time-outs are read once here, so a SetCommTimeouts during the read does not change
        // it.
        return ReadBytes(static_cast<BYTE*>(buffer), size, PlanRead(Timeouts(), size), read);
    }

    BOOL Write(const void* data, DWORD size, DWORD* written) override
    {
        if (!(m_access & GENERIC_WRITE)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (size == 0)
            return TRUE;
        // The deadline is fixed before the write starts; the simulated port ignores it.
        return WriteBytes(static_cast<const BYTE*>(data), size, WriteDeadline(Timeouts(), size), written);
    }

    DCB State()
    {
        std::lock_guard guard(m_lock);
        return m_dcb;
    }

    BOOL SetState(const DCB& dcb)
    {
        // Checked before any lock or host call, so a bad record leaves both the line and the
        // stored state as they were.
        if (!ValidState(dcb)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::lock_guard serial(m_setLock); // the line and the record change together
        if (!ApplyState(dcb))
            return FALSE;
        // m_lock is taken only for the copy, so State and the time-out calls are not held up by a
        // slow host call.
        std::lock_guard guard(m_lock);
        m_dcb = dcb;
        // DCBlength is forced to the struct size, whatever the caller passed.
        m_dcb.DCBlength = sizeof(DCB);
        return TRUE;
    }

    COMMTIMEOUTS Timeouts()
    {
        std::lock_guard guard(m_lock);
        return m_timeouts;
    }

    void SetTimeouts(const COMMTIMEOUTS& timeouts)
    {
        std::lock_guard guard(m_lock);
        m_timeouts = timeouts;
    }

    DWORD Mask()
    {
        std::lock_guard guard(m_lock);
        return m_mask;
    }

    // Sets the event mask and ends a comm-event wait that is under way.
    void SetMask(DWORD mask)
    {
        {
            std::lock_guard guard(m_lock);
            m_mask = mask;
            // Every call bumps the count, even with an unchanged mask; WaitEvent compares this
            // count to notice a change.
            ++m_maskChanges;
        }
        // Called after m_lock is released: a simulated port's waiter runs maskChanged, which takes
        // m_lock while it holds the queue lock, so taking the queue lock with m_lock held could
        // deadlock.
        WakeEventWaiters();
    }

    // Snapshots the mask and change count together under m_lock. The wait ends when the count
    // moves, so a SetCommMask from another thread releases it with *event 0.
    BOOL WaitEvent(DWORD* event)
    {
        DWORD mask;
        std::uint64_t changes;
        {
            std::lock_guard guard(m_lock);
            mask = m_mask;
            changes = m_maskChanges;
        }
        // A zero mask has nothing to wait for and fails with ERROR_INVALID_PARAMETER.
        if (!mask) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *event = 0;
        const auto maskChanged = [this, changes] {
            std::lock_guard guard(m_lock);
            return m_maskChanges != changes;
        };
        // The wait is counted as a blocked reader for its whole length, for both port kinds.
        ++g_blockedReaders;
        const BOOL ok = WaitForEvent(mask, event, maskChanged);
        --g_blockedReaders;
        return ok;
    }

    virtual BOOL Purge(DWORD flags) = 0;
    virtual BOOL Setup(DWORD inQueue) = 0;
    virtual BOOL ClearErrors(DWORD* errors, COMSTAT* stat) = 0;
    virtual BOOL Escape(DWORD function) = 0;

protected:
    virtual void WakeReaders() = 0;
    // A read that the closing of the handle ended: what came is handed over.
    static BOOL AbortedRead(DWORD done, DWORD* read)
    {
        *read = done;
        SetLastError(ERROR_OPERATION_ABORTED);
        return FALSE;
    }

    // Set by OnHandleClosed and never cleared; a read or event wait that is not yet satisfied then
    // ends with ERROR_OPERATION_ABORTED.
    std::atomic<bool> m_closed{false};
    std::atomic<unsigned> m_abortCount{0}; // raised by every AbortReads

    virtual BOOL ReadBytes(BYTE* buffer, DWORD size, const ReadPlan& plan, DWORD* read) = 0;
    virtual BOOL WriteBytes(const BYTE* data, DWORD size, std::uint64_t deadline, DWORD* written) = 0;
    // Puts the settings on the line; false with the last error set.
    virtual bool ApplyState(const DCB& dcb) = 0;
    // Waits until an event of the mask is there (stored in *event), the mask
    // changed (TRUE, no event) or the handle closed.
    virtual BOOL WaitForEvent(DWORD mask, DWORD* event, const std::function<bool()>& maskChanged) = 0;
    virtual void WakeEventWaiters() = 0;

private:
    const int m_number;
    const DWORD m_access;
    // Guards the record, time-outs, mask and change count for short copies; m_setLock only orders
    // SetState calls.
    std::mutex m_lock;
    std::mutex m_setLock;
    DCB m_dcb;
    // All zero: PlanRead then sets no total deadline and no interval, so a read waits until its
    // buffer is full.
    COMMTIMEOUTS m_timeouts{};
    DWORD m_mask = 0;
    // Generation count of SetMask calls, compared by waits instead of the mask value.
    std::uint64_t m_maskChanges = 0;
};

// ---- ports bound to a simulated peer ----

class SimSerialPort : public SerialPort {
public:
    // The queue is created here and shared with the peer only once Attach succeeds.
    SimSerialPort(int number, DWORD access, std::shared_ptr<SerialPeer> peer)
        : SerialPort(number, access), m_peer(std::move(peer)), m_queue(std::make_shared<SerialQueue>())
    {
        m_queue->capacity = kMinQueue;
    }

    // Links the peer to this port; false when it serves another port.
    bool Attach()
    {
        std::lock_guard guard(m_peer->m_link);
        // A queue already there means the peer serves another open port; the caller then fails
        // with ERROR_ACCESS_DENIED, and this object's destructor skips the detach.
        if (m_peer->m_queue)
            return false;
        m_peer->m_queue = m_queue;
        // Only an attached port detaches and calls OnClose in its destructor.
        m_attached = true;
        return true;
    }

    // Called after Attach, so inside OnOpen the peer already sees IsOpen true and its Send reaches
    // this queue.
    void Opened()
    {
        std::lock_guard hooks(m_hooks);
        m_peer->OnOpen();
    }

    // Detaches in a fixed order. The peer loses its queue pointer first, so new Sends take
    // nothing. The queue is then marked closed, for a Send that copied the pointer earlier.
    // OnClose runs last.
    ~SimSerialPort() override
    {
        if (!m_attached)
            return;
        {
            std::lock_guard guard(m_peer->m_link);
            m_peer->m_queue.reset();
        }
        {
            std::lock_guard guard(m_queue->lock);
            m_queue->open = false;
        }
        std::lock_guard hooks(m_hooks);
        m_peer->OnClose();
    }

    BOOL Purge(DWORD flags) override
    {
        // Only the receive queue exists here; PURGE_TXCLEAR has nothing to drop.
        if (flags & PURGE_RXCLEAR) {
            std::lock_guard guard(m_queue->lock);
            m_queue->bytes.clear();
        }
        return TRUE; // nothing waits to be sent: writes reach the peer at once
    }

    BOOL Setup(DWORD inQueue) override
    {
        std::lock_guard guard(m_queue->lock);
        // Grows only: a request smaller than the current capacity, kMinQueue included, changes
        // nothing.
        m_queue->capacity = std::max<std::size_t>(m_queue->capacity, inQueue);
        return TRUE;
    }

    BOOL ClearErrors(DWORD* errors, COMSTAT* stat) override
    {
        std::lock_guard guard(m_queue->lock);
        if (errors)
            *errors = m_queue->errors;
        m_queue->errors = 0;
        if (stat)
            *stat = {static_cast<DWORD>(m_queue->bytes.size()), 0};
        return TRUE;
    }

    BOOL Escape(DWORD function) override
    {
        {
            std::lock_guard guard(m_queue->lock);
            // EscapeCommFunction admits only the four line functions, so anything that is not DTR
            // here is SETRTS or CLRRTS.
            if (function == SETDTR || function == CLRDTR)
                m_queue->dtr = function == SETDTR;
            else
                m_queue->rts = function == SETRTS;
        }
        // The line state is stored before the hook runs, so the peer's Dtr or Rts already returns
        // the new state inside OnEscape.
        std::lock_guard hooks(m_hooks);
        m_peer->OnEscape(function);
        return TRUE;
    }

protected:
    void WakeReaders() override
    {
        // Notifying under the queue lock means a reader between its predicate check and its wait
        // cannot miss the close or abort.
        std::lock_guard guard(m_queue->lock);
        m_queue->arrived.notify_all();
    }

    BOOL ReadBytes(BYTE* buffer, DWORD size, const ReadPlan& plan, DWORD* read) override
    {
        SerialQueue& q = *m_queue;
        // The queue lock is held while bytes are copied and erased, so a Send cannot change the
        // deque mid-copy.
        std::unique_lock lock(q.lock);
        // Aborts raised before this read are ignored; only a later AbortReads ends it.
        const unsigned aborts = m_abortCount;
        DWORD done = 0;
        std::uint64_t lastByteMs = 0;
        for (;;) {
            // Takes what fits: with 10 wanted, 4 done and 100 queued, it takes 6.
            const DWORD take = static_cast<DWORD>(std::min<std::size_t>(size - done, q.bytes.size()));
            if (take) {
                std::copy_n(q.bytes.begin(), take, buffer + done);
                q.bytes.erase(q.bytes.begin(), q.bytes.begin() + take);
                done += take;
                // The interval timer restarts from the time each batch is taken.
                lastByteMs = NowMs();
            }
            if (ReadDone(plan, done, size))
                break;
            // Bytes already taken are handed over through *read, even though the call fails.
            if (m_closed || m_abortCount != aborts)
                return AbortedRead(done, read);
            const std::uint64_t deadline = NextDeadline(plan, done, lastByteMs);
            // A time-out is a normal end: TRUE with however many bytes came, possibly zero.
            if (NowMs() >= deadline)
                break;
            ++g_blockedReaders;
            // The wait is given the deadline and ends on new bytes, the close or an abort; the
            // loop then checks everything again.
            WaitUntilMs(q.arrived, lock, deadline,
                        [&] { return !q.bytes.empty() || m_closed || m_abortCount != aborts; });
            --g_blockedReaders;
        }
        *read = done;
        return TRUE;
    }

    // Writes go to the peer's OnReceive synchronously and always count as fully written; the
    // deadline is unused.
    BOOL WriteBytes(const BYTE* data, DWORD size, std::uint64_t, DWORD* written) override
    {
        std::lock_guard hooks(m_hooks);
        m_peer->OnReceive(data, size);
        *written = size;
        return TRUE;
    }

    bool ApplyState(const DCB& dcb) override
    {
        std::lock_guard hooks(m_hooks);
        // The peer only hears of the new settings; nothing can fail, so SetState always stores
        // them.
        m_peer->OnStateChange(dcb);
        return true;
    }

    BOOL WaitForEvent(DWORD mask, DWORD* event, const std::function<bool()>& maskChanged) override
    {
        SerialQueue& q = *m_queue;
        std::unique_lock lock(q.lock);
        const bool rx = mask & EV_RXCHAR;
        // Without EV_RXCHAR in the mask, only a close or a mask change ends this wait.
        q.arrived.wait(lock, [&] { return (rx && !q.bytes.empty()) || m_closed || maskChanged(); });
        if (m_closed)
            return AbortedRead(0, event);
        // A mask change wins over waiting bytes: the call returns TRUE with *event 0, so the
        // caller sees the new mask.
        if (rx && !q.bytes.empty() && !maskChanged())
            *event = EV_RXCHAR;
        return TRUE;
    }

    void WakeEventWaiters() override
    {
        std::lock_guard guard(m_queue->lock);
        m_queue->arrived.notify_all();
    }

private:
    std::shared_ptr<SerialPeer> m_peer;
    std::shared_ptr<SerialQueue> m_queue;
    std::mutex m_hooks; // the peer's hooks run one at a time
    // Set only by Attach and read in the destructor.
    bool m_attached = false;
};

// Copies the queue pointer under m_link, then drops that lock before taking the queue lock, so the
// two are never held together here. With a capacity of 65536 and 65530 bytes queued, a 10-byte
// send takes 6, sets CE_RXOVER and returns 6. With no port attached, a closed queue or a size of
// 0, it returns 0.
std::size_t SerialPeer::Send(const BYTE* data, std::size_t size)
{
    std::shared_ptr<SerialQueue> q;
    {
        std::lock_guard guard(m_link);
        q = m_queue;
    }
    if (!q || !size)
        return 0;
    std::lock_guard guard(q->lock);
    if (!q->open)
        return 0;
    // The inner min keeps the subtraction from wrapping if the queue already holds more than the
    // capacity.
    const std::size_t taken = std::min(size, q->capacity - std::min(q->capacity, q->bytes.size()));
    if (taken < size)
        q->errors |= CE_RXOVER;
    q->bytes.insert(q->bytes.end(), data, data + taken);
    // Readers are woken only when something was added.
    if (taken)
        q->arrived.notify_all();
    return taken;
}

bool SerialPeer::IsOpen() const
{
    std::lock_guard guard(m_link);
    // True from Attach until the port's destructor runs.
    return m_queue != nullptr;
}

bool SerialPeer::Dtr() const
{
    std::lock_guard guard(m_link);
    // False when no port is attached; m_link is taken before the queue lock, as in Rts.
    if (!m_queue)
        return false;
    std::lock_guard lines(m_queue->lock);
    return m_queue->dtr;
}

bool SerialPeer::Rts() const
{
    std::lock_guard guard(m_link);
    if (!m_queue)
        return false;
    std::lock_guard lines(m_queue->lock);
    return m_queue->rts;
}

// ---- ports bound to a host serial device ----

namespace {

struct Speed {
    DWORD baud;
    speed_t speed;
};

// Baud rates the host device accepts; a DCB rate missing from the list, such as 14400, fails
// SetCommState with ERROR_INVALID_PARAMETER.
constexpr Speed kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},         {200, B200},
    {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},     {2400, B2400},       {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},   {230400, B230400},
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

bool HostSpeed(DWORD baud, speed_t* speed)
{
    for (const Speed& s : kSpeeds) {
        if (s.baud == baud) {
            *speed = s.speed;
            return true;
        }
    }
    return false;
}

// The driver's line-error counts; false when it keeps none.
bool ReadLineErrors(int fd, LineErrorCounts* counts)
{
    serial_icounter_struct icount{};
    if (ioctl(fd, TIOCGICOUNT, &icount) != 0)
        return false;
    // The int counters go through unsigned, so a wrapped negative count becomes a large value
    // rather than a sign-extended one.
    auto count = [](int n) { return static_cast<unsigned long>(static_cast<unsigned>(n)); };
    *counts = LineErrorCounts{count(icount.frame), count(icount.parity), count(icount.overrun),
                              count(icount.buf_overrun), count(icount.brk)};
    return true;
}

DWORD SerialErrorFromErrno(int error)
{
    // Open and I/O failures map to three specific Win32 errors; anything unlisted becomes
    // ERROR_IO_DEVICE.
    switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EBUSY:
        return ERROR_ACCESS_DENIED;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_IO_DEVICE;
    }
}

} // namespace

DWORD CommErrorsBetween(const LineErrorCounts& before, const LineErrorCounts& now)
{
    // Each counter that moved since the snapshot raises its CE_ flag once, however much it grew;
    // != rather than > keeps a wrapped counter showing as an error.
    DWORD errors = 0;
    errors |= now.frame != before.frame ? CE_FRAME : 0;
    errors |= now.parity != before.parity ? CE_RXPARITY : 0;
    errors |= now.overrun != before.overrun ? CE_OVERRUN : 0;
    errors |= now.bufferOverrun != before.bufferOverrun ? CE_RXOVER : 0;
    errors |= now.breaks != before.breaks ? CE_BREAK : 0;
    return errors;
}

class HostSerialPort : public SerialPort {
public:
    // Both eventfds are non-blocking, so a drain with nothing pending returns instead of hanging.
    // If eventfd fails, the descriptor is -1 and the wake that uses it does nothing.
    HostSerialPort(int number, DWORD access, int fd)
        : SerialPort(number, access), m_fd(fd), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          m_maskWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        // Errors from before the port was opened are not this handle's.
        ReadLineErrors(m_fd, &m_lineErrors);
    }
    ~HostSerialPort() override
    {
        // m_fd is owned here: OpenHostPort opens it and only this destructor closes it.
        close(m_fd);
        if (m_wake >= 0)
            close(m_wake);
        if (m_maskWake >= 0)
            close(m_maskWake);
    }

    BOOL Purge(DWORD flags) override
    {
        const bool rx = flags & PURGE_RXCLEAR;
        const bool tx = flags & PURGE_TXCLEAR;
        // Both flags flush both queues with TCIOFLUSH; one flag flushes only its own queue;
        // neither flag skips tcflush.
        if ((rx || tx) && tcflush(m_fd, rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH) != 0)
            return Fail(errno);
        return TRUE;
    }

    // The host driver sizes its own queues; the request is accepted and ignored.
    BOOL Setup(DWORD) override { return TRUE; }

    BOOL ClearErrors(DWORD* errors, COMSTAT* stat) override
    {
        LineErrorCounts now;
        DWORD found = 0;
        // The lock keeps two callers from reporting the same errors against one snapshot.
        std::lock_guard guard(m_lineErrorsLock);
        // If the driver keeps no counts, *errors is 0 and the snapshot stays.
        if (ReadLineErrors(m_fd, &now)) {
            found = CommErrorsBetween(m_lineErrors, now);
            m_lineErrors = now;
        }
        if (errors)
            *errors = found;
        if (stat) {
            int in = 0;
            int out = 0;
            // FIONREAD and TIOCOUTQ give the bytes waiting in the input and output queues.
            if (ioctl(m_fd, FIONREAD, &in) != 0 || ioctl(m_fd, TIOCOUTQ, &out) != 0)
                return Fail(errno);
            *stat = {static_cast<DWORD>(in), static_cast<DWORD>(out)};
        }
        return TRUE;
    }

    BOOL Escape(DWORD function) override
    {
        // Only the four line functions reach here, so a function that is not DTR means RTS.
        const int bits = function == SETDTR || function == CLRDTR ? TIOCM_DTR : TIOCM_RTS;
        const bool raise = function == SETDTR || function == SETRTS;
        if (ioctl(m_fd, raise ? TIOCMBIS : TIOCMBIC, &bits) != 0) {
            SetLastError(ERROR_NOT_SUPPORTED); // e.g. a pseudo-terminal has no modem lines
            return FALSE;
        }
        return TRUE;
    }

    // The line's settings as the port's record says; false with the last
    // error set when the host cannot run them.
    bool ApplyState(const DCB& dcb) override
    {
        speed_t speed;
        if (!HostSpeed(dcb.BaudRate, &speed)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        termios t{};
        if (tcgetattr(m_fd, &t) != 0)
            return Fail(errno);
        // Raw mode comes first; then every flag the record governs is cleared and set again, so
        // nothing left from an earlier setting survives.
        cfmakeraw(&t);
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        // CLOCAL makes the line ignore the modem-status lines, and CREAD enables the receiver.
        t.c_cflag |= CLOCAL | CREAD;
        static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        // ValidState holds ByteSize to 5..8, so the index is 0..3: a ByteSize of 7 picks CS7.
        t.c_cflag |= kSizes[dcb.ByteSize - 5];
        // Parity is generated when the DCB names it; incoming bytes are checked only when fParity
        // is set too.
        if (dcb.Parity != NOPARITY) {
            t.c_cflag |= PARENB | (dcb.Parity == ODDPARITY ? PARODD : 0);
            if (dcb.fParity)
                t.c_iflag |= INPCK;
        }
        if (dcb.StopBits == TWOSTOPBITS)
            t.c_cflag |= CSTOPB;
        // Only CTS output flow maps to hardware flow control; the other DCB flow fields are not
        // read here.
        if (dcb.fOutxCtsFlow)
            t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (dcb.fOutX)
            t.c_iflag |= IXON;
        if (dcb.fInX)
            t.c_iflag |= IXOFF;
        t.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
        t.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
        // With VMIN and VTIME at 0 on a non-blocking descriptor, a read returns at once; all
        // waiting is done by poll against the plan's deadlines.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        // Input and output use the same rate.
        if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0 || tcsetattr(m_fd, TCSANOW, &t) != 0)
            return Fail(errno);
        return true;
    }

protected:
    // A read of a non-blocking eventfd resets its counter to zero, so one drain consumes any
    // number of pending wakes.
    void DrainWake()
    {
        std::uint64_t count = 0;
        if (::read(m_wake, &count, sizeof count) < 0) {
            // Nothing to take: another reader took it.
        }
    }

    // Adds to the counter, which stays readable until drained, so after a close every blocked
    // read, and each later one, sees the wake.
    void WakeReaders() override
    {
        const std::uint64_t one = 1;
        if (m_wake >= 0 && ::write(m_wake, &one, sizeof one) < 0) {
            // The counter is only a wake-up: a full one wakes readers too.
        }
    }

    BOOL ReadBytes(BYTE* buffer, DWORD size, const ReadPlan& plan, DWORD* read) override
    {
        // Only an abort after this read started counts.
        const unsigned aborts = m_abortCount;
        DWORD done = 0;
        std::uint64_t lastByteMs = 0;
        while (!ReadDone(plan, done, size)) {
            if (m_closed)
                return AbortedRead(done, read);
            if (m_abortCount != aborts) {
                DrainWake(); // later reads wait again
                return AbortedRead(done, read);
            }
            const std::uint64_t deadline = NextDeadline(plan, done, lastByteMs);
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
            pollfd& p = fds[0];
            ++g_blockedReaders;
            // The eventfd is left out of the poll when it could not be created.
            const int ready = poll(fds, m_wake >= 0 ? 2 : 1, PollTimeout(deadline));
            --g_blockedReaders;
            if (ready > 0 && !(p.revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL))) {
                // Only the wake-up: the loop sees the close or the abort. One
                // of neither is left from an abort that came while no read
                // waited: spent here, so that the poll waits again.
                if (!m_closed && m_abortCount == aborts)
                    DrainWake();
                continue;
            }
            // A signal restarts the wait with a fresh time-out toward the same deadline.
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return FailRead(errno, done, read);
            // A time-out before the deadline comes from the manual clock's 1 ms slices or from a
            // wait cut to INT_MAX; the loop then polls again.
            if (ready == 0) {
                if (NowMs() >= deadline)
                    break;
                continue;
            }
            if (p.revents & POLLIN) {
                // Reads at most the room left: with a size of 64 and 60 done, it reads up to 4.
                const ssize_t n = ::read(m_fd, buffer + done, size - done);
                if (n > 0) {
                    done += static_cast<DWORD>(n);
                    lastByteMs = NowMs();
                    continue;
                }
                // EAGAIN means the bytes were gone by the time of the read; the loop polls again.
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                if (n < 0)
                    return FailRead(errno, done, read);
            }
            // Hung up (device gone, other end closed) or a read of nothing
            // although poll said there was something: give what came.
            return FailRead(EIO, done, read);
        }
        *read = done;
        return TRUE;
    }

    BOOL WaitForEvent(DWORD mask, DWORD* event, const std::function<bool()>& maskChanged) override
    {
        // Without EV_RXCHAR the device is polled with no events, so only its error and hang-up
        // states, the close wake and the mask wake end the wait.
        const bool rx = mask & EV_RXCHAR;
        for (;;) {
            if (m_closed)
                return AbortedRead(0, event);
            if (maskChanged())
                return TRUE;
            pollfd fds[3]
                = {{m_fd, static_cast<short>(rx ? POLLIN : 0), 0}, {m_wake, POLLIN, 0}, {m_maskWake, POLLIN, 0}};
            // There is no time-out: comm-event waits have none.
            const int ready = poll(fds, 3, -1);
            if (ready < 0 && errno != EINTR)
                return Fail(errno);
            if (ready <= 0)
                continue;
            // The mask eventfd is drained, and the loop's maskChanged check then returns TRUE with
            // *event left at 0.
            if (fds[2].revents & POLLIN) {
                std::uint64_t count;
                if (::read(m_maskWake, &count, sizeof count) < 0) {
                    // Drained by another waiter: the loop checks the mask.
                }
                continue;
            }
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
                return Fail(EIO);
            if (rx && (fds[0].revents & POLLIN)) {
                *event = EV_RXCHAR;
                return TRUE;
            }
        }
    }

    void WakeEventWaiters() override
    {
        const std::uint64_t one = 1;
        if (m_maskWake >= 0 && ::write(m_maskWake, &one, sizeof one) < 0) {
            // A full counter wakes the waiters too.
        }
    }

    // The descriptor is non-blocking, so each write takes what the driver's queue can hold; on
    // EAGAIN the loop waits for POLLOUT until the deadline. A deadline of UINT64_MAX waits
    // indefinitely, and a time-out returns TRUE with *written short of size.
    BOOL WriteBytes(const BYTE* data, DWORD size, std::uint64_t deadline, DWORD* written) override
    {
        DWORD done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n > 0) {
                done += static_cast<DWORD>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN) {
                *written = done;
                return Fail(errno);
            }
            if (NowMs() >= deadline)
                break; // timed out: the caller sees how much went
            pollfd p{m_fd, POLLOUT, 0};
            // Only the error and hang-up states fail the write; otherwise the loop tries the write
            // again.
            if (poll(&p, 1, PollTimeout(deadline)) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
                *written = done;
                return Fail(EIO);
            }
        }
        *written = done;
        return TRUE;
    }

private:
    static BOOL Fail(int error)
    {
        // Maps errno to the last error and returns FALSE for the caller to pass on.
        SetLastError(SerialErrorFromErrno(error));
        return FALSE;
    }

    // Bytes already read are handed over; the failure shows on the next read.
    static BOOL FailRead(int error, DWORD done, DWORD* read)
    {
        *read = done;
        if (done)
            return TRUE;
        // Only EINVAL keeps its own meaning; every other read failure becomes ERROR_IO_DEVICE, a
        // narrower mapping than Fail's.
        SetLastError(error == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_IO_DEVICE);
        return FALSE;
    }

    const int m_fd;
    const int m_wake;     // eventfd that wakes a blocked read when the handle closes
    const int m_maskWake; // eventfd that wakes a comm-event wait when the mask changes
    // Guards m_lineErrors across ClearErrors calls.
    std::mutex m_lineErrorsLock;
    LineErrorCounts m_lineErrors; // the driver's counts when the errors were last cleared
};

// ---- binding and opening ----

namespace {

std::string SerialTrim(const std::string& s)
{
    // Strips spaces, tabs and CRs at both ends; an all-blank string gives "".
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Host device configured for the port in <root>/config/serial.conf, or "".
std::string ConfiguredDevice(int number)
{
    // Each line is "COMn: device", where the colon may be left off and # starts a comment: "COM2
    // /dev/ttyS1 # modem" gives port 2 and device "/dev/ttyS1". Malformed lines are logged and
    // skipped.
    const std::string path = UnitRoot() + "/config/serial.conf";
    // Bounded lines, never blocking: whatever the file holds.
    std::string found;
    ReadConfigLines(path, [&](int lineNumber, std::string_view text) {
        std::string line(text);
        // Cut at # before trimming, so a line holding only a comment becomes blank and is skipped.
        line = SerialTrim(line.substr(0, line.find('#')));
        if (line.empty())
            return true;
        const auto split = line.find_first_of(" \t");
        std::string name = line.substr(0, split);
        const std::string device = split == std::string::npos ? std::string() : SerialTrim(line.substr(split));
        if (!name.empty() && name.back() != ':')
            name += ':';
        const std::u16string wide = FromUtf8(name);
        // A name PortNumber does not accept gives 0, and the line counts as malformed.
        const int port = PortNumber(wide.c_str());
        if (!port || device.empty()) {
            NKDbgPrintfW(u"serial.conf:%d: not \"COMn: device\", ignored\n", lineNumber);
            return true;
        }
        if (port != number)
            return true;
        // A match stores the device and returns false; lines for other ports return true.
        found = device;
        return false;
    });
    return found;
}

// Takes the port's one open; false (ERROR_ACCESS_DENIED) when it is open.
bool ClaimPort(int number)
{
    PortTable& registry = GetPortTable();
    std::lock_guard guard(registry.lock);
    // Checked and set under the table lock, so two threads opening the same number cannot both
    // win.
    if (registry.open[number]) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    registry.open[number] = true;
    return true;
}

// Claims first, so a second open fails with ERROR_ACCESS_DENIED before touching the device. Every
// failure after the claim gives the number back: explicitly when open fails, and through
// ~SerialPort when the port object is dropped.
std::shared_ptr<IoObject> OpenHostPort(int number, DWORD access, const std::string& device)
{
    if (!ClaimPort(number))
        return nullptr;
    // O_NOCTTY keeps the device from becoming the process's controlling terminal; O_NONBLOCK keeps
    // open and later I/O from blocking, since poll does the waiting.
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        NKDbgPrintfW(u"COM%d: cannot open %S: %S\n", number, device, std::strerror(error));
        ReleasePort(number);
        SetLastError(SerialErrorFromErrno(error));
        return nullptr;
    }
    auto port = std::make_shared<HostSerialPort>(number, access, fd);
    // Puts the default record on the device; a file that is not a terminal fails tcgetattr here.
    if (!port->ApplyState(port->State())) {
        const DWORD error = GetLastError();
        NKDbgPrintfW(u"COM%d: %S is not a usable serial device\n", number, device);
        port.reset();
        SetLastError(error);
        return nullptr;
    }
    tcflush(fd, TCIOFLUSH); // start with empty queues, as a freshly opened port does
    return port;
}

} // namespace

// A configured host device wins over a registered peer for the same number. The third argument is
// not used.
std::shared_ptr<IoObject> OpenSerialPort(LPCWSTR name, DWORD access, DWORD)
{
    const int number = PortNumber(name);
    if (!number) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    const std::string device = ConfiguredDevice(number);
    if (!device.empty())
        return OpenHostPort(number, access, device);

    std::shared_ptr<SerialPeer> peer;
    {
        PortTable& registry = GetPortTable();
        std::lock_guard guard(registry.lock);
        // The peer pointer is copied out, so the table lock is not held while the port is built.
        peer = registry.peers[number];
    }
    if (!peer) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Claimed only after a peer is found, so an unknown port fails with ERROR_FILE_NOT_FOUND and
    // claims nothing.
    if (!ClaimPort(number))
        return nullptr;
    auto port = std::make_shared<SimSerialPort>(number, access, std::move(peer));
    // On failure the port object is dropped here, and its base destructor gives the number back.
    if (!port->Attach()) {
        SetLastError(ERROR_ACCESS_DENIED); // the peer is busy on another port
        return nullptr;
    }
    port->Opened();
    return port;
}

// Replaces any earlier peer for the number; a null peer makes later opens of a port with no
// configured device fail with ERROR_FILE_NOT_FOUND. Handles already open keep their own reference
// to the old peer.
bool RegisterSerialPeer(LPCWSTR port, std::shared_ptr<SerialPeer> peer)
{
    const int number = PortNumber(port);
    if (!number) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    PortTable& registry = GetPortTable();
    std::lock_guard guard(registry.lock);
    registry.peers[number] = std::move(peer);
    return true;
}

std::size_t BlockedSerialReaderCount()
{
    // A snapshot; threads may enter or leave waits right after.
    return g_blockedReaders.load();
}

} // namespace platform

// ---- the comm calls ----

namespace {

// An empty result means the handle is not a serial port; each comm call then returns FALSE at
// once.
std::shared_ptr<platform::SerialPort> PortOf(HANDLE handle)
{
    return platform::LookupObjectAs<platform::SerialPort>(handle);
}

// Returns true, with ERROR_INVALID_PARAMETER set, for a null pointer, so callers can test the
// object and the argument in one condition.
template <class T> bool NullArgument(const T* p)
{
    if (p)
        return false;
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
}

} // namespace

// Returns the last record stored by SetCommState or the default, not what the device reports.
BOOL GetCommState(HANDLE port, LPDCB dcb)
{
    auto object = PortOf(port);
    if (!object || NullArgument(dcb))
        return FALSE;
    *dcb = object->State();
    return TRUE;
}

BOOL SetCommState(HANDLE port, const DCB* dcb)
{
    auto object = PortOf(port);
    if (!object || NullArgument(dcb))
        return FALSE;
    return object->SetState(*dcb);
}

BOOL GetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts)
{
    auto object = PortOf(port);
    if (!object || NullArgument(timeouts))
        return FALSE;
    *timeouts = object->Timeouts();
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE port, const COMMTIMEOUTS* timeouts)
{
    auto object = PortOf(port);
    if (!object || NullArgument(timeouts))
        return FALSE;
    // Takes effect for reads and writes that start afterwards.
    object->SetTimeouts(*timeouts);
    return TRUE;
}

BOOL PurgeComm(HANDLE port, DWORD flags)
{
    auto object = PortOf(port);
    if (!object)
        return FALSE;
    // Any bit beyond the three handled fails the whole call before anything is purged.
    if (flags & ~(PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXCLEAR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Reads are woken before the queues are cleared; Purge receives only the clear flags.
    if (flags & PURGE_RXABORT)
        object->AbortReads();
    return object->Purge(flags & ~PURGE_RXABORT);
}

// The output size is not used.
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD)
{
    auto object = PortOf(port);
    return object ? object->Setup(inQueue) : FALSE;
}

BOOL ClearCommError(HANDLE port, DWORD* errors, LPCOMSTAT stat)
{
    // Either pointer may be null; that part is then not reported.
    auto object = PortOf(port);
    return object ? object->ClearErrors(errors, stat) : FALSE;
}

BOOL SetCommMask(HANDLE port, DWORD mask)
{
    auto object = PortOf(port);
    if (!object)
        return FALSE;
    // Any mask, zero included, is stored; WaitCommEvent then fails on zero.
    object->SetMask(mask);
    return TRUE;
}

BOOL GetCommMask(HANDLE port, DWORD* mask)
{
    auto object = PortOf(port);
    if (!object || NullArgument(mask))
        return FALSE;
    *mask = object->Mask();
    return TRUE;
}

BOOL WaitCommEvent(HANDLE port, DWORD* event, LPVOID)
{
    auto object = PortOf(port);
    if (!object || NullArgument(event))
        return FALSE;
    // Blocks until an event, a mask change or the handle's close.
    return object->WaitEvent(event);
}

BOOL EscapeCommFunction(HANDLE port, DWORD function)
{
    auto object = PortOf(port);
    if (!object)
        return FALSE;
    // Only the DTR and RTS functions are admitted, which lets the ports' Escape treat everything
    // that is not DTR as RTS.
    if (function != SETDTR && function != CLRDTR && function != SETRTS && function != CLRRTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return object->Escape(function);
}
