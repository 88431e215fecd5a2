/*
 * Tests three platform wrappers against fakes the test registers by name. IxDeviceHandle talks to
 * a RecordingDevice whose call log the tests read back. IxSerialComm talks to a serial peer that
 * keeps what the unit wrote and can send bytes back. IxSharedMemory is checked against the
 * platform's counts of open handles and mapped views. Each fixture registers its fake in SetUp and
 * removes it in TearDown, so every test starts with an empty call log and a free port.
 */
#include "Lib_cpp/core/DeviceHandle.h"

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/Handle.h"
#include "platform/io/Device.h"
#include "platform/io/Io.h"
#include "platform/io/Serial.h"
#include "platform/os/Mapping.h"
#include "platform/os/Sync.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using platform::RecordingDevice;
using Kind = RecordingDevice::CallKind;

// Name the RecordingDevice is registered under; "NON1:" is never registered, so opening it fails.
constexpr const WCHAR* kDriver = u"TST1:";
constexpr const WCHAR* kPort = u"COM3:";

// ---- IxDeviceHandle ----

class DeviceHandleTest : public testing::Test {
protected:
    // A fresh device is registered per test, so call counts such as CountOf(Kind::Open) start at
    // zero; TearDown removes it so no later test reaches this device.
    void SetUp() override { platform::RegisterDevice(kDriver, m_device); }
    void TearDown() override { platform::UnregisterDevice(kDriver); }

    // Shared with the platform registry, which routes the handle's calls to it; the test reads its
    // log through CountOf and CallsOf.
    std::shared_ptr<RecordingDevice> m_device = std::make_shared<RecordingDevice>();
};

// A second Open on an open handle succeeds without reaching the device. The one real open asks for
// read and write access with no sharing, and CloseHandleSafe closes at most once.
TEST_F(DeviceHandleTest, OpenTwiceKeepsOneHandle)
{
    IxDeviceHandle device;
    EXPECT_FALSE(device.IsOpen());
    ASSERT_TRUE(device.Open(kDriver));
    HANDLE first = device.Handle();
    EXPECT_TRUE(device.Open(kDriver));
    EXPECT_EQ(device.Handle(), first);
    // A single recorded Open is what proves the second Open reused the handle rather than
    // reopening.
    ASSERT_EQ(m_device->CountOf(Kind::Open), 1u);
    RecordingDevice::Call open = m_device->CallsOf(Kind::Open)[0];
    EXPECT_EQ(open.access, GENERIC_READ | GENERIC_WRITE);
    EXPECT_EQ(open.share, 0u);

    device.CloseHandleSafe();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(m_device->CountOf(Kind::Close), 1u);
    device.CloseHandleSafe(); // closing again does nothing
    EXPECT_EQ(m_device->CountOf(Kind::Close), 1u);
}

TEST_F(DeviceHandleTest, ControlCalls)
{
    // Every control call with code 0x20 is answered with the two bytes 0xAA, 0xBB and success, so
    // both IoctlOut and Ioctl below receive them.
    m_device->SetDefaultReply(0x20, {{0xAA, 0xBB}, TRUE, 0});
    IxDeviceHandle device;
    ASSERT_TRUE(device.Open(kDriver));

    // Only the low byte of the value goes to the device: 0x101 arrives as the single byte 0x01, as
    // checked on the input of calls[0].
    EXPECT_TRUE(device.IoctlByte(0x10, 0x101));
    BYTE in[3] = {1, 2, 3};
    EXPECT_TRUE(device.IoctlIn(0x11, in, 3));
    BYTE out[2] = {};
    EXPECT_TRUE(device.IoctlOut(0x20, out, 2));
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[1], 0xBB);
    DWORD returned = 0;
    // With both buffers given, the returned count is the size of the device's reply (2), not the
    // input size (1).
    EXPECT_TRUE(device.Ioctl(0x20, in, 1, out, 2, &returned));
    EXPECT_EQ(returned, 2u);

    // The four calls are logged in issue order: byte, input only, output only, then both.
    std::vector<RecordingDevice::Call> calls = m_device->CallsOf(Kind::IoControl);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].code, 0x10u);
    EXPECT_EQ(calls[0].input, std::vector<BYTE>{0x01}); // the low byte only
    EXPECT_EQ(calls[1].input, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(calls[1].outSize, 0u);
    EXPECT_TRUE(calls[2].input.empty());
    EXPECT_EQ(calls[2].outSize, 2u);
}

// A handle that was never opened and one that was opened and closed behave alike. Every control
// call fails before reaching the device.
TEST_F(DeviceHandleTest, ClosedHandleAnswersZeroWithoutTheDevice)
{
    IxDeviceHandle never;
    IxDeviceHandle closed;
    ASSERT_TRUE(closed.Open(kDriver));
    closed.CloseHandleSafe();
    // Drops the open and close just recorded, so the final check sees only calls made by the loop.
    m_device->ClearCalls();

    for (IxDeviceHandle* device : {&never, &closed}) {
        BYTE buffer[4] = {};
        DWORD returned = 99;
        // Returning before the device is reached also leaves the caller's returned count at its
        // sentinel 99.
        EXPECT_FALSE(device->Ioctl(1, buffer, 4, buffer, 4, &returned));
        EXPECT_EQ(returned, 99u); // not even the returned count is touched
        EXPECT_FALSE(device->IoctlIn(1, buffer, 4));
        EXPECT_FALSE(device->IoctlOut(1, buffer, 4));
        EXPECT_FALSE(device->IoctlByte(1, 1));
    }
    // The empty log proves none of the eight calls reached the device.
    EXPECT_TRUE(m_device->Calls().empty());
}

TEST_F(DeviceHandleTest, FailedOpenStaysClosedAndDestructorCloses)
{
    IxDeviceHandle missing;
    EXPECT_FALSE(missing.Open(u"NON1:"));
    EXPECT_FALSE(missing.IsOpen());
    // A failed open leaves the handle at INVALID_HANDLE_VALUE, not at null.
    EXPECT_EQ(missing.Handle(), INVALID_HANDLE_VALUE);

    // Snapshot of the platform-wide handle count; the scoped device's destructor must bring it
    // back to this number.
    std::size_t handles = platform::OpenHandleCount();
    {
        IxDeviceHandle device;
        ASSERT_TRUE(device.Open(kDriver));
    }
    EXPECT_EQ(m_device->CountOf(Kind::Close), 1u);
    EXPECT_EQ(platform::OpenHandleCount(), handles);
}

// ---- IxSerialComm ----

// A serial peer that keeps what the unit wrote.
class EchoPeer : public platform::SerialPeer {
public:
    // Appends under m_lock, the same lock Received takes, so a copy never sees a half-appended
    // buffer.
    void OnReceive(const BYTE* data, std::size_t size) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_received.insert(m_received.end(), data, data + size);
    }
    // Returns a copy under the lock, so the caller can compare it after the lock is released.
    std::vector<BYTE> Received()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }

private:
    std::mutex m_lock;
    std::vector<BYTE> m_received;
};

class SerialCommTest : public testing::Test {
protected:
    // The peer must register, or the test stops here. TearDown registers null to free the port for
    // the next test.
    void SetUp() override { ASSERT_TRUE(platform::RegisterSerialPeer(kPort, m_peer)); }
    void TearDown() override { platform::RegisterSerialPeer(kPort, nullptr); }

    std::shared_ptr<EchoPeer> m_peer = std::make_shared<EchoPeer>();
};

// Of the rate bits set, the lowest rate wins: 9600|115200 gives 9600 and 110|256000 gives 110.
// Open applies that rate with 8 data bits, no parity, one stop bit and binary mode.
TEST_F(SerialCommTest, LowestBaudBitDecides)
{
    struct Case {
        DWORD flags;
        DWORD baud;
    };
    const Case cases[] = {
        {IXCOMM_9600 | IXCOMM_115200, 9600}, {IXCOMM_115200, 115200},
        {IXCOMM_110 | IXCOMM_256000, 110},   {IXCOMM_256000, 256000},
        {IXCOMM_57600 | 0xFFFF, 57600}, // bits below 16 are not rates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(IxSerialComm::BaudFromFlags(c.flags), c.baud);
        IxSerialComm comm;
        ASSERT_TRUE(comm.Open(kPort, c.flags));
        DCB dcb = {};
        ASSERT_TRUE(GetCommState(comm.Handle(), &dcb));
        EXPECT_EQ(dcb.BaudRate, c.baud);
        EXPECT_EQ(dcb.ByteSize, 8);
        EXPECT_EQ(dcb.Parity, NOPARITY);
        EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
        EXPECT_EQ(dcb.fBinary, 1u);
    }
    // 0xC000FFFF sets no rate bit, so no rate is chosen and the result is 0.
    EXPECT_EQ(IxSerialComm::BaudFromFlags(0xC000FFFF), 0u); // no rate bit
}

// Open with no rate bit leaves the port at its current rate, 9600 for a new port. A second Open on
// an open port keeps the handle and applies nothing, so the 38400 set by hand survives the
// IXCOMM_115200 flag.
TEST_F(SerialCommTest, NoRateBitKeepsThePortsRateAndOpenTwiceChangesNothing)
{
    IxSerialComm comm;
    ASSERT_TRUE(comm.Open(kPort, 0));
    DCB dcb = {};
    ASSERT_TRUE(GetCommState(comm.Handle(), &dcb));
    EXPECT_EQ(dcb.BaudRate, 9600u); // a new port's rate
    HANDLE handle = comm.Handle();
    dcb.BaudRate = 38400;
    ASSERT_TRUE(SetCommState(comm.Handle(), &dcb));

    EXPECT_TRUE(comm.Open(kPort, IXCOMM_115200));
    EXPECT_EQ(comm.Handle(), handle);
    ASSERT_TRUE(GetCommState(comm.Handle(), &dcb));
    EXPECT_EQ(dcb.BaudRate, 38400u);
}

// SetTimeouts(a, b) sets only the read fields. Any a below -1 means return at once. a == -1 means
// wait up to b ms for the first byte, so (-1, 250) gives MAXDWORD, MAXDWORD, 250. Any a of 0 or
// more gives interval a and multiplier b with constant 0, so (20, 5) gives 20, 5, 0.
TEST_F(SerialCommTest, Timeouts)
{
    struct Case {
        int a, b;
        DWORD interval, multiplier, constant;
    };
    const Case cases[] = {
        {-2, 500, MAXDWORD, 0, 0}, // return at once; b ignored
        {-1000, 7, MAXDWORD, 0, 0},
        {-1, 250, MAXDWORD, MAXDWORD, 250}, // wait up to b for the first byte
        {0, 3, 0, 3, 0},
        {20, 5, 20, 5, 0},
    };
    IxSerialComm comm;
    ASSERT_TRUE(comm.Open(kPort, IXCOMM_9600));
    // Fields in order are read interval, read multiplier, read constant, write multiplier and
    // write constant. Writing them all first lets the loop see that only the three read fields
    // change.
    COMMTIMEOUTS write = {1, 2, 3, 44, 55};
    ASSERT_TRUE(SetCommTimeouts(comm.Handle(), &write));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        ASSERT_TRUE(comm.SetTimeouts(c.a, c.b));
        COMMTIMEOUTS t = {};
        ASSERT_TRUE(GetCommTimeouts(comm.Handle(), &t));
        EXPECT_EQ(t.ReadIntervalTimeout, c.interval);
        EXPECT_EQ(t.ReadTotalTimeoutMultiplier, c.multiplier);
        EXPECT_EQ(t.ReadTotalTimeoutConstant, c.constant);
        EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 44u); // write time-outs stay
        EXPECT_EQ(t.WriteTotalTimeoutConstant, 55u);
    }
}

TEST_F(SerialCommTest, ReadAndWrite)
{
    IxSerialComm comm;
    ASSERT_TRUE(comm.Open(kPort, IXCOMM_115200));
    // Return-at-once reads keep the empty Read below from blocking.
    ASSERT_TRUE(comm.SetTimeouts(-2, 0));
    const BYTE frame[] = {0x02, 0x10, 0x03};
    EXPECT_EQ(comm.Write(frame, 3), 3u);
    EXPECT_EQ(m_peer->Received(), (std::vector<BYTE>{0x02, 0x10, 0x03}));

    BYTE buffer[8] = {};
    EXPECT_EQ(comm.Read(buffer, 8), 0u); // nothing buffered: at once
    const BYTE reply[] = {0x06, 0x07};
    // The peer's Send queues bytes that the unit's next Read takes.
    ASSERT_EQ(m_peer->Send(reply, 2), 2u);
    EXPECT_EQ(comm.Read(buffer, 8), 2u);
    EXPECT_EQ(buffer[0], 0x06);
    EXPECT_EQ(buffer[1], 0x07);

    // A failing platform call reports 0xFFFFFFFF.
    CloseHandle(comm.Handle());
    EXPECT_EQ(comm.Read(buffer, 8), IxSerialComm::kFailed);
    EXPECT_EQ(comm.Write(frame, 3), IxSerialComm::kFailed);
}

TEST_F(SerialCommTest, FailedOpenLeavesItClosed)
{
    IxSerialComm missing;
    EXPECT_FALSE(missing.Open(u"COM7:", IXCOMM_9600)); // no peer, no device
    EXPECT_FALSE(missing.IsOpen());

    IxSerialComm first;
    ASSERT_TRUE(first.Open(kPort, IXCOMM_9600));
    IxSerialComm second;
    // While first holds the port, a second open of the same port is refused.
    EXPECT_FALSE(second.Open(kPort, IXCOMM_9600)); // one handle per port
    EXPECT_FALSE(second.IsOpen());

    // A closed port answers 0 without reaching the platform.
    BYTE buffer[2] = {};
    EXPECT_EQ(second.Read(buffer, 2), 0u);
    EXPECT_EQ(second.Write(buffer, 2), 0u);
    EXPECT_FALSE(second.SetTimeouts(-2, 0));

    // Closing also closes the peer's side, which frees the port for second.
    first.Close();
    EXPECT_FALSE(first.IsOpen());
    EXPECT_FALSE(m_peer->IsOpen());
    EXPECT_TRUE(second.Open(kPort, IXCOMM_9600));
}

// A Read on a thread of its own: whether it has ended, and what it answered.
class ReadOnThread {
public:
    // The thread starts in the initializer. m_thread is declared after the buffer and the atomics,
    // so they are initialized before the lambda runs.
    ReadOnThread(IxSerialComm& comm, DWORD size)
        : m_thread([this, &comm, size] {
              m_answer = comm.Read(m_buffer, size);
              m_ended = true;
          })
    {
    }
    // The join blocks until the read returns, so a test whose read may hang closes the port before
    // this object goes out of scope.
    ~ReadOnThread() { m_thread.join(); }
    // Whether the read ended within the suites' limit.
    bool Ends()
    {
        // Polls m_ended until WaitUntil's limit runs out and returns false if the read is still
        // under way.
        return WaitUntil([this] { return m_ended.load(); });
    }
    DWORD Answer() const { return m_answer; }

private:
    BYTE m_buffer[8] = {};
    std::atomic<bool> m_ended{false};
    std::atomic<DWORD> m_answer{0};
    std::thread m_thread;
};

TEST_F(SerialCommTest, StoppedReadingEndsTheReadUnderWayAndEveryLaterOneUntilResumed)
{
    // The port's default time-outs: a read waits for all its bytes, without
    // limit, and under a test's clock nothing else would end it.
    platform::ManualClock clock;
    IxSerialComm comm;
    ASSERT_TRUE(comm.Open(kPort, IXCOMM_115200));
    BYTE buffer[4] = {};
    {
        ReadOnThread blocked(comm, 4);
        // Waiting until the platform counts one blocked reader makes the stop hit a read already
        // under way, not one yet to start.
        ASSERT_TRUE(WaitUntil([] { return platform::BlockedSerialReaderCount() == 1; }));
        ASSERT_TRUE(comm.StopReading());
        EXPECT_TRUE(blocked.Ends());
        EXPECT_EQ(blocked.Answer(), IxSerialComm::kFailed);
    }
    // A stop that came before the read ends that read too: the stop of a
    // worker that was about to read.
    {
        // The stop from above still holds, so this fresh read fails at once with kFailed.
        ReadOnThread late(comm, 4);
        const bool ended = late.Ends();
        // Without the close, the destructor's join would wait forever; the EXPECT below still
        // reports the failure.
        if (!ended)
            comm.Close(); // an old port forgot the stop: let the read go
        EXPECT_TRUE(ended);
        EXPECT_EQ(late.Answer(), IxSerialComm::kFailed);
    }
    // Resumed, the port reads as before.
    comm.ResumeReading();
    ASSERT_TRUE(comm.SetTimeouts(-2, 0));
    const BYTE reply[] = {0x06, 0x07};
    ASSERT_EQ(m_peer->Send(reply, 2), 2u);
    EXPECT_EQ(comm.Read(buffer, 4), 2u);
    // A port opened again has forgotten a stop.
    ASSERT_TRUE(comm.StopReading());
    EXPECT_EQ(comm.Read(buffer, 4), IxSerialComm::kFailed);
    comm.Close();
    ASSERT_TRUE(comm.Open(kPort, IXCOMM_115200));
    ASSERT_TRUE(comm.SetTimeouts(-2, 0));
    ASSERT_EQ(m_peer->Send(reply, 2), 2u);
    EXPECT_EQ(comm.Read(buffer, 4), 2u);
}

// An aborted read answers the bytes it had already taken. With the reply's 2 bytes taken out of
// the 4 asked for, the answer is 2. With none taken, the answer is kFailed.
TEST_F(SerialCommTest, AnAbortedReadAnswersTheBytesItHadTaken)
{
    // The port's default time-outs: the read waits for all its bytes.
    platform::ManualClock clock;
    IxSerialComm comm;
    ASSERT_TRUE(comm.Open(kPort, IXCOMM_115200));
    const BYTE reply[] = {0x06, 0x07};
    ASSERT_EQ(m_peer->Send(reply, 2), 2u);
    // The 2 queued bytes are taken at once, and the read then blocks waiting for the other 2.
    ReadOnThread reading(comm, 4);
    // Blocked again, it has taken the two bytes off the port.
    ASSERT_TRUE(WaitUntil([] { return platform::BlockedSerialReaderCount() == 1; }));
    ASSERT_TRUE(comm.AbortRead());
    EXPECT_TRUE(reading.Ends());
    EXPECT_EQ(reading.Answer(), 2u);
    // With nothing taken, an aborted read fails.
    ReadOnThread empty(comm, 4);
    ASSERT_TRUE(WaitUntil([] { return platform::BlockedSerialReaderCount() == 1; }));
    ASSERT_TRUE(comm.AbortRead());
    EXPECT_TRUE(empty.Ends());
    EXPECT_EQ(empty.Answer(), IxSerialComm::kFailed);
}

// 200 rounds with a fresh port each; the stop and the read start as close together as the threads
// allow.
TEST_F(SerialCommTest, AStopRacingTheReadsStartAlwaysEndsIt)
{
    // The stop and the read begin together, round after round: whichever
    // comes first, the read ends.
    platform::ManualClock clock;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        IxSerialComm comm;
        ASSERT_TRUE(comm.Open(kPort, IXCOMM_115200));
        std::atomic<bool> go{false};
        std::atomic<bool> ended{false};
        std::thread reader([&] {
            // The reader spins until go is set, so its Read starts about when StopReading does.
            while (!go)
                std::this_thread::yield();
            BYTE buffer[4];
            comm.Read(buffer, 4);
            ended = true;
        });
        go = true;
        ASSERT_TRUE(comm.StopReading());
        // Real-time wait, checked every 1 ms up to the suites' limit.
        const bool done = WaitUntil([&] { return ended.load(); }, testwait::kLimit, std::chrono::milliseconds(1));
        // A stuck reader is released by closing the port so join returns; the ASSERT then fails
        // the round.
        if (!done)
            comm.Close();
        reader.join();
        ASSERT_TRUE(done);
    }
}

// ---- IxSharedMemory ----

TEST(SharedMemoryTest, CreateShareAndRelease)
{
    // Both counts are taken before the block is created; once all three objects are destroyed,
    // they must be back at these numbers.
    std::size_t handles = platform::OpenHandleCount();
    std::size_t views = platform::MappedViewCount();
    {
        IxSharedMemory first;
        BOOL existed = TRUE;
        // existed starts TRUE so the FALSE check shows that Create wrote it for a new block.
        ASSERT_TRUE(first.Create(u"DeviceHandleTest.Block", 256, &existed));
        EXPECT_FALSE(existed);
        EXPECT_EQ(first.Size(), 256u);
        std::strcpy(static_cast<char*>(first.Data()), "status");

        IxSharedMemory second;
        // The same name and size open the same block: existed is TRUE and first's bytes are
        // visible through second.
        ASSERT_TRUE(second.Create(u"DeviceHandleTest.Block", 256, &existed));
        EXPECT_TRUE(existed);
        EXPECT_STREQ(static_cast<const char*>(second.Data()), "status");
        // A larger view of the same block would overrun it: refused.
        IxSharedMemory larger;
        // A failed Create leaves Data() null.
        EXPECT_FALSE(larger.Create(u"DeviceHandleTest.Block", 4096, &existed));
        EXPECT_EQ(larger.Data(), nullptr);

        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // The attached handle belongs to second from here on, and Release closes it with the
        // mapping.
        ASSERT_TRUE(second.AttachHandle(event));
        EXPECT_EQ(second.Attached(), event);
        second.Release();
        EXPECT_EQ(second.Data(), nullptr);
        EXPECT_EQ(second.Mapping(), nullptr);
        EXPECT_EQ(second.Attached(), nullptr);
        EXPECT_EQ(second.Size(), 0u);
        // WAIT_FAILED on the event shows Release closed it.
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED); // the attached handle is closed
        second.Release();                                      // twice is harmless

        // The first holder still sees the block.
        EXPECT_STREQ(static_cast<const char*>(first.Data()), "status");
    } // destructors release
    // The destructors of first and larger, and the second Release, leave no handle or view behind.
    EXPECT_EQ(platform::OpenHandleCount(), handles);
    EXPECT_EQ(platform::MappedViewCount(), views);
}

} // namespace
