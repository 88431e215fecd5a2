// The run-time drivers of the board: every control code with its sizes and
// ranges, the micom's status block across a restart, and the messages the
// drivers post to the main window.
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/car/RemoteControl.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"
#include "sim/micom/Micom.h"

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/io/AudioMeter.h"
#include "platform/io/Io.h"
#include "platform/io/RawDisk.h"
#include "platform/ui/Sound.h"
#include "platform/ui/Window.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Opens a board device by name for reading and writing, with no sharing and only if it already
// exists; on failure the result is INVALID_HANDLE_VALUE, which RunCases asserts against before
// running any case.
HANDLE Open(LPCWSTR name)
{
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The result of one call: 0 on success, else the last error.
DWORD Call(HANDLE device, DWORD code, std::vector<BYTE> in, DWORD outSize, std::vector<BYTE>* out = nullptr)
{
    // Sized to outSize, so a case with outSize 0 leaves it empty and the call below passes a null
    // output pointer with length 0.
    std::vector<BYTE> buffer(outSize);
    DWORD returned = 0;
    // An empty input vector goes in as a null pointer with size 0, so a case written as {} tests
    // the driver's handling of no input at all, not of a zero-length buffer.
    const BOOL ok = DeviceIoControl(device, code, in.empty() ? nullptr : in.data(), static_cast<DWORD>(in.size()),
                                    buffer.empty() ? nullptr : buffer.data(), outSize, &returned, nullptr);
    // Only the bytes the driver reports as returned are kept. For example, GetStatus with outSize
    // 4 yields a 4-byte vector when the driver fills the word.
    if (out)
        *out = std::vector<BYTE>(buffer.begin(), buffer.begin() + returned);
    // GetLastError is read straight after the call fails, before any other API call can replace
    // the error.
    return ok ? 0 : GetLastError();
}

// Builds a buffer of size bytes, all set to value. Most cases only check sizes, so the content is
// zero; Bytes(block, 1) fills a whole block with ones, so its sum word cannot match its other
// bytes.
std::vector<BYTE> Bytes(DWORD size, BYTE value = 0)
{
    return std::vector<BYTE>(size, value);
}

// One driver request and its expected outcome: the code, the input bytes, the size of the output
// buffer, and the error the call must end with.
struct Case {
    DWORD code;
    std::vector<BYTE> in;
    DWORD outSize;
    DWORD error; // 0: taken
};

// Opens the driver once and runs every case in order on that same handle, so state left by one
// case, such as a written block, is seen by the cases after it. If the open fails, ASSERT_NE
// leaves the function before any case runs.
void RunCases(LPCWSTR driver, const std::vector<Case>& cases)
{
    HANDLE device = Open(driver);
    ASSERT_NE(INVALID_HANDLE_VALUE, device);
    // The failure message shows the code in hex and both sizes, since several cases share a code
    // and differ only in size.
    for (const Case& c : cases)
        EXPECT_EQ(c.error, Call(device, c.code, c.in, c.outSize))
            << std::hex << "code 0x" << c.code << std::dec << " in " << c.in.size() << " out " << c.outSize;
    CloseHandle(device);
}

// The main window the drivers post to, and what reached it.
class PlayerWindow {
public:
    // The class uses DefWindowProcW, so the window handles nothing itself. Posted messages wait in
    // the queue until Take removes them.
    PlayerWindow()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        // Class and title are both "PLAYER". The before-registration test needs the micom to reach
        // this window without ever being given its handle.
        wc.lpszClassName = u"PLAYER";
        RegisterClassW(&wc);
        // No style is given, so the window is never shown. It belongs to the creating thread, and
        // PeekMessageW in Take only sees it when called from that same thread.
        m_hwnd = CreateWindowExW(0, u"PLAYER", u"PLAYER", 0, 0, 0, 800, 480, nullptr, nullptr, nullptr, nullptr);
    }
    // The class goes with the window: a later test registers its own.
    ~PlayerWindow()
    {
        // The window goes first: UnregisterClassW fails while any window of the class still
        // exists, and a class left registered would clash with the next test's PlayerWindow.
        DestroyWindow(m_hwnd);
        UnregisterClassW(u"PLAYER", nullptr);
    }
    HWND Handle() const { return m_hwnd; }

    // A posted message as the tests compare it. code is the wParam and value the lParam. The
    // defaulted == lets a whole expected vector be compared with what Take returns.
    struct Message {
        UINT message;
        WPARAM code;
        LPARAM value;
        bool operator==(const Message&) const = default;
    };
    // Drains every queued message for this window, in arrival order, without dispatching any. The
    // tests also call it to throw away notices from setup before the steps they check.
    std::vector<Message> Take()
    {
        std::vector<Message> seen;
        MSG msg;
        while (PeekMessageW(&msg, m_hwnd, 0, 0, PM_REMOVE))
            seen.push_back({msg.message, msg.wParam, msg.lParam});
        return seen;
    }

private:
    HWND m_hwnd = nullptr;
};

// The handle's raw bytes in memory order, sizeof(HWND) of them. RegisterWindow and the connection
// status Register take this as input; other sizes are tested for refusal.
std::vector<BYTE> HandleBytes(HWND hwnd)
{
    std::vector<BYTE> bytes(sizeof(HWND));
    std::memcpy(bytes.data(), &hwnd, sizeof(HWND));
    return bytes;
}

// Turns the enum into the DWORD control code. There is one overload per driver's enum, so a case
// list reads Code(MicomIoctl::...), Code(AudioIoctl::...) and so on.
DWORD Code(MicomIoctl code)
{
    return static_cast<DWORD>(code);
}

// Each micom code is tried with its exact input and output sizes and with sizes one off. The
// unknown code 0xC1000FFC must answer ERROR_INVALID_FUNCTION.
TEST(MicomRunTime, EveryCodeTakesItsSizesOnly)
{
    auto micom = sim::CMicom::Install();
    const DWORD block = kMicomBlock0Size, text = kMicomTextBlockSize;
    // Order matters here: ReadBlock0Checked comes before any WriteBlock0, so it meets an empty
    // store and fails with ERROR_CRC. The zero block written later is valid because its sum, zero,
    // matches its all-zero bytes.
    const std::vector<Case> cases = {
        {Code(MicomIoctl::RegisterWindow), Bytes(sizeof(HWND)), 4, 0},
        // A 32-bit input is the tuner port's start word (or a window where
        // a window is 32 bits): taken either way.
        {Code(MicomIoctl::RegisterWindow), Bytes(4), 4, 0},
        {Code(MicomIoctl::RegisterWindow), Bytes(2), 4, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::TunerPower), Bytes(1), 0, 0},
        {Code(MicomIoctl::TunerPower), Bytes(4), 0, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::RegisterWindow), Bytes(sizeof(HWND)), 3, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::GetStatus), {}, 4, 0},
        {Code(MicomIoctl::GetStatus), {}, 3, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::GetStatus), Bytes(1), 4, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::SetRtc), {}, 0, 0},
        {Code(MicomIoctl::SetRtc), Bytes(4), 0, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::Alive), {}, 0, 0},
        {Code(MicomIoctl::Alive), Bytes(1), 0, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::Init), {}, 0, 0},
        {Code(MicomIoctl::Backlight), Bytes(1, 1), 0, 0},
        {Code(MicomIoctl::Backlight), {}, 0, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::Backlight), Bytes(2), 0, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::AmpMute), Bytes(1), 0, 0},
        {Code(MicomIoctl::AmpMute), Bytes(4), 0, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::Setting), Bytes(1), 0, 0},
        {Code(MicomIoctl::Intro), Bytes(1), 0, 0},
        {Code(MicomIoctl::Intro), {}, 0, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::SetState), {255, 0}, 0, 0},
        {Code(MicomIoctl::SetState), Bytes(1), 0, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::SetState), Bytes(3), 0, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::ReadBlock0), {}, block, 0},
        {Code(MicomIoctl::ReadBlock0), {}, block - 1, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::ReadBlock0Checked), {}, block, ERROR_CRC}, // nothing kept yet
        {Code(MicomIoctl::ReadTextBlock), {}, text, 0},
        {Code(MicomIoctl::ReadTextBlockOld), {}, text, 0},
        {Code(MicomIoctl::ReadTextBlock), {}, text - 1, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::WriteBlock0), Bytes(block), 0, 0}, // zero block, zero sum
        {Code(MicomIoctl::WriteBlock0), Bytes(block - 1), 0, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::WriteBlock0), Bytes(block + 1), 0, ERROR_INVALID_PARAMETER},
        {Code(MicomIoctl::WriteBlock0), Bytes(block, 1), 0, ERROR_CRC},
        {Code(MicomIoctl::WriteTextBlock), Bytes(text), 0, 0},
        {Code(MicomIoctl::WriteTextBlock), Bytes(text - 2), 0, ERROR_INVALID_PARAMETER},
        {0xC1000FFC, {}, 0, ERROR_INVALID_FUNCTION},
    };
    // All micom cases run on one handle to NEC1:.
    RunCases(u"NEC1:", cases);
}

// Writes block 0 and the text block to a state file, has one bad write refused, then installs a
// second micom on the same file and reads both blocks back through every read code.
TEST(MicomRunTime, KeepsItsBlocksAcrossARestartAndChecksTheSum)
{
    TempFolder folder("micom-state");
    // The path must be the same for both installs below; that shared file is the only thing
    // carried across the restart.
    const std::string stateFile = folder.Path() + "/board/NEC1.state";
    sim::CMicom::Block0 block{};
    // The two bytes hold the value low byte first: 0x09C4 is 2500.
    block[20] = 0xC4; // main volume 2500
    block[21] = 0x09;
    block[64] = 1;
    // The sum word is stored before the write. Without it WriteBlock0 answers ERROR_CRC, as it
    // does for the altered copy below.
    platform::PutRawWord(&block[kMicomBlock0SumOffset], sim::CMicom::Block0Sum(block));
    // The sum is 0xC4 + 0x09 + 1 = 206. Block0Sum still gives 206 after the sum word has been
    // stored, so the sum word's own bytes are left out of the sum.
    EXPECT_EQ(0xC4u + 0x09u + 1u, sim::CMicom::Block0Sum(block));
    std::vector<BYTE> textBlock(kMicomTextBlockSize);
    textBlock[0] = 'W';
    {
        auto micom = sim::CMicom::Install(stateFile);
        HANDLE nec = Open(u"NEC1:");
        EXPECT_EQ(0u, Call(nec, Code(MicomIoctl::WriteBlock0), std::vector<BYTE>(block.begin(), block.end()), 0));
        EXPECT_EQ(0u, Call(nec, Code(MicomIoctl::WriteTextBlock), textBlock, 0));
        // A block with a wrong sum is refused and the kept one stays.
        std::vector<BYTE> wrong(block.begin(), block.end());
        // Zeroing a byte that counts toward the sum makes the stored sum wrong, so the micom must
        // refuse the block and keep the earlier one.
        wrong[20] = 0;
        EXPECT_EQ(ERROR_CRC, Call(nec, Code(MicomIoctl::WriteBlock0), wrong, 0));
        EXPECT_EQ(block, micom->StoredBlock0());
        CloseHandle(nec);
    }
    // A new micom on the same state file: the unit restarted.
    auto restarted = sim::CMicom::Install(stateFile);
    HANDLE nec = Open(u"NEC1:");
    std::vector<BYTE> read;
    // Both reads must succeed after the restart. This includes the checked read, which failed with
    // ERROR_CRC in the sizes test when nothing was kept.
    for (MicomIoctl code : {MicomIoctl::ReadBlock0Checked, MicomIoctl::ReadBlock0}) {
        EXPECT_EQ(0u, Call(nec, Code(code), {}, kMicomBlock0Size, &read));
        EXPECT_EQ(std::vector<BYTE>(block.begin(), block.end()), read);
    }
    for (MicomIoctl code : {MicomIoctl::ReadTextBlock, MicomIoctl::ReadTextBlockOld}) {
        EXPECT_EQ(0u, Call(nec, Code(code), {}, kMicomTextBlockSize, &read));
        EXPECT_EQ(textBlock, read);
    }
    CloseHandle(nec);
}

// Changes board state and checks both the status word and the notices posted to the window, in the
// order of the calls.
TEST(MicomRunTime, StatusWordAndNoticesFollowTheBoard)
{
    PlayerWindow player;
    auto micom = sim::CMicom::Install();
    HANDLE nec = Open(u"NEC1:");
    std::vector<BYTE> out;
    const auto status = [&] {
        EXPECT_EQ(0u, Call(nec, Code(MicomIoctl::GetStatus), {}, 4, &out));
        return platform::GetRawWord(out.data());
    };
    // Right after install, the status word is the ACC bit alone.
    EXPECT_EQ(static_cast<DWORD>(MicomStatusBit::Acc), status()) << "the board starts with ACC on";
    // Besides registering the window, the call returns the driver version as a 4-byte word.
    EXPECT_EQ(0u, Call(nec, Code(MicomIoctl::RegisterWindow), HandleBytes(player.Handle()), 4, &out));
    EXPECT_EQ(sim::CMicom::kDefaultDriverVersion, platform::GetRawWord(out.data()));

    micom->SetAcc(false);
    micom->SetAcc(false); // no change, no notice
    micom->SetReverseGear(true);
    micom->SetTailLamp(true);
    // With ACC off, reverse gear shows as the RearCamera bit next to TailLamp.
    EXPECT_EQ(static_cast<DWORD>(MicomStatusBit::RearCamera) | static_cast<DWORD>(MicomStatusBit::TailLamp), status());
    micom->SetAcc(true);
    micom->KeyDown(MicomKey::VolumeUp);
    micom->KeyUp(MicomKey::VolumeUp);
    micom->Encoder(false);
    micom->TiltMoveEnd(6);

    const UINT id = RegisterWindowMessageW(kMicomMessageName);
    // One notice per change, in call order: ACC off, reverse, tail lamp, ACC on, key press, key
    // release, encoder, tilt end. The repeated SetAcc(false) adds none. A key notice packs the key
    // into the high 16 bits and its state into the low ones, as the key test's notice lambda
    // builds them.
    const std::vector<PlayerWindow::Message> expected = {
        {id, 104, 0},
        {id, 116, 1},
        {id, 115, 1},
        {id, 105, 0},
        {id, 107, 18 << 16 | 0x31},
        {id, 107, 18 << 16 | 0x30},
        {id, 107, 29 << 16 | 0x33},
        {id, 122, 6},
    };
    EXPECT_EQ(expected, player.Take());
    // Posts() records each notice the micom sent, along with whether it reached a window.
    ASSERT_EQ(expected.size(), micom->Posts().size());
    EXPECT_TRUE(micom->Posts()[0].delivered);
    CloseHandle(nec);
}

// A notice sent while no window exists is recorded as undelivered. Once the window exists, notices
// reach it even though RegisterWindow was never called.
TEST(MicomRunTime, PostsToTheMainWindowBeforeAnyRegistrationAndRecordsUndelivered)
{
    auto micom = sim::CMicom::Install();
    // No PlayerWindow exists yet, so this post has nowhere to go.
    micom->SetTailLamp(true); // no window at all
    PlayerWindow player;
    micom->SetTailLamp(false);
    const UINT id = RegisterWindowMessageW(kMicomMessageName);
    // Only the second tail lamp notice is in the queue; the first was never delivered.
    EXPECT_EQ((std::vector<PlayerWindow::Message>{{id, 115, 0}}), player.Take());
    ASSERT_EQ(2u, micom->Posts().size());
    EXPECT_FALSE(micom->Posts()[0].delivered);
    EXPECT_TRUE(micom->Posts()[1].delivered);
}

// Holds the board's scheduler busy while it lives: its thread runs work that
// waits until the stall ends.
class SchedulerStall {
public:
    // Schedules one task, keyed by this object, for the current time. Once that task runs on the
    // scheduler's thread, it blocks there until the destructor ends the wait.
    SchedulerStall()
    {
        sim::CBoardScheduler::Shared().At(this, platform::NowMs(), [this] {
            // Running is set under the lock. The wait then releases the lock, so Running() and the
            // destructor can take it while the task is blocked.
            std::unique_lock<std::mutex> lock(m_lock);
            m_running = true;
            m_changed.wait(lock, [this] { return m_over; });
        });
    }
    // m_over is set under the lock so the waiting predicate sees it. The notify comes after the
    // lock is released. Cancel then withdraws anything still scheduled under this key.
    ~SchedulerStall()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_over = true;
        }
        m_changed.notify_all();
        sim::CBoardScheduler::Shared().Cancel(this);
    }
    // The key test waits for this to turn true, so the scheduler is already blocked before the
    // first console key is sent.
    bool Running()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_running;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Set by the task once it holds the scheduler's thread.
    bool m_running = false;
    // Set only by the destructor; it is the condition that ends the task's wait.
    bool m_over = false;
};

// The console's key reaches the unit as it was pressed: its release comes
// its hold after the unit took its going down, never sooner and never
// later, with the board's scheduler stalled all along and the unit's
// thread coming to the key late.
TEST(MicomRunTime, TheConsolesKeyIsLetGoItsHoldAfterTheUnitTookIt)
{
    // Time moves only through clock.Advance, so the lateness and the hold below are exact
    // millisecond steps.
    platform::ManualClock clock;
    PlayerWindow player;
    auto micom = sim::CMicom::Install();
    sim::CConsoleRegistry console;
    const auto entries = micom->AddConsole(console);
    // The stall is created after the micom is installed. The key presses below therefore go out
    // while the scheduler's thread is held by this task.
    SchedulerStall stall;
    ASSERT_TRUE(WaitUntil([&] { return stall.Running(); }));
    const UINT id = RegisterWindowMessageW(kMicomMessageName);
    // Builds the single message a key notice should be: wParam the Key notice, lParam the key in
    // the high 16 bits and the state in the low ones.
    const auto notice = [id](MicomKey key, MicomKeyState state) {
        return std::vector<PlayerWindow::Message>{
            {id, static_cast<WPARAM>(MicomNotice::Key),
             static_cast<LPARAM>(static_cast<DWORD>(key) << 16 | static_cast<DWORD>(state))}};
    };
    // The first two rows differ only in lateness. The third sets its hold with --hold. The fourth
    // reaches the same steering key through the swkey word and its own key name.
    const struct {
        std::vector<std::string> words;
        MicomKey key;
        std::uint64_t holdMs;
        std::uint64_t lateMs; // before the unit takes the key
    } cases[] = {
        {{"key", "sw-vol-down"}, MicomKey::SteeringVolumeDown, 100, 0},
        {{"key", "sw-vol-down"}, MicomKey::SteeringVolumeDown, 100, 2000},
        {{"key", "vol-down", "--hold", "1500"}, MicomKey::VolumeDown, 1500, 700},
        {{"swkey", "voldown"}, MicomKey::SteeringVolumeDown, 100, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[1] + " held " + std::to_string(c.holdMs) + ", taken " + std::to_string(c.lateMs)
                     + " ms late");
        // The console's answer must begin with OK.
        EXPECT_EQ(0u, console.Run(c.words).rfind("OK", 0));
        // After the lateness passes, the press must be in the queue.
        clock.Advance(c.lateMs);
        EXPECT_EQ(notice(c.key, MicomKeyState::Down), player.Take());
        // The release is timed from when the unit took the press, not from when the console ran.
        // With lateness 2000 and hold 100, nothing may arrive at 2099 ms, and the release must
        // arrive at 2100 ms.
        clock.Advance(c.holdMs - 1);
        EXPECT_TRUE(player.Take().empty()) << "let go before its hold";
        clock.Advance(1);
        EXPECT_EQ(notice(c.key, MicomKeyState::Up), player.Take());
    }
}

// FailNext makes only the next call of the named code fail with the given error. That failed call
// is still recorded, along with the two normal calls after it.
TEST(MicomRunTime, RecordsEveryCallAndFailsOnDemand)
{
    auto micom = sim::CMicom::Install();
    HANDLE nec = Open(u"NEC1:");
    micom->FailNext(Code(MicomIoctl::ReadBlock0Checked), ERROR_TIMEOUT);
    EXPECT_EQ(ERROR_TIMEOUT, Call(nec, Code(MicomIoctl::ReadBlock0Checked), {}, kMicomBlock0Size));
    EXPECT_EQ(0u, Call(nec, Code(MicomIoctl::Backlight), {0}, 0));
    EXPECT_EQ(0u, Call(nec, Code(MicomIoctl::SetState), {1, 0}, 0));
    const auto calls = micom->Calls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(ERROR_TIMEOUT, calls[0].error);
    EXPECT_EQ(Code(MicomIoctl::SetState), calls[2].code);
    EXPECT_EQ((std::vector<BYTE>{1, 0}), calls[2].input);
    // Backlight and State2 hold the values from the last accepted calls: 0, and the pair {1, 0}.
    EXPECT_EQ(0, micom->Backlight());
    EXPECT_EQ((std::array<BYTE, 2>{1, 0}), micom->State2());
    CloseHandle(nec);
}

// Fills the call record past its limit, then plans faults for particular status reads.
TEST(MicomRunTime, KeepsTheLastCallsOnlyAndAnswersThePlansFaults)
{
    auto micom = sim::CMicom::Install();
    HANDLE nec = Open(u"NEC1:");
    // Twenty Backlight calls, then kRecordLimit Alive calls. If the record keeps only the newest
    // kRecordLimit calls, every Backlight entry has been dropped.
    for (BYTE i = 0; i < 20; ++i)
        EXPECT_EQ(0u, Call(nec, Code(MicomIoctl::Backlight), {static_cast<BYTE>(i % 2)}, 0));
    for (std::size_t i = 0; i < sim::CBoardDevice::kRecordLimit; ++i)
        EXPECT_EQ(0u, Call(nec, Code(MicomIoctl::Alive), {}, 0));
    const auto calls = micom->Calls();
    ASSERT_EQ(sim::CBoardDevice::kRecordLimit, calls.size());
    EXPECT_EQ(Code(MicomIoctl::Alive), calls.front().code) << "the oldest went first";

    // The second status read answers garbled, the next one not at all.
    const DWORD status = Code(MicomIoctl::GetStatus);
    // The third field picks which status call is hit, counted only among GetStatus calls: 2 is the
    // garbled one and 3 the silent one, even though many other calls came first.
    micom->Faults().Add({sim::FaultWhen::Call, status, 2, 1, sim::FaultWhat::Garble, 0});
    micom->Faults().Add({sim::FaultWhen::Call, status, 3, 1, sim::FaultWhat::Silence, 0});
    std::vector<BYTE> first, second;
    EXPECT_EQ(0u, Call(nec, status, {}, 4, &first));
    EXPECT_EQ(0u, Call(nec, status, {}, 4, &second));
    ASSERT_EQ(4u, second.size());
    // The check only requires the garbled answer's first byte to be the clean answer's first byte
    // with every bit flipped.
    EXPECT_EQ(first[0] ^ 0xFF, second[0]);
    // A silenced call fails with ERROR_TIMEOUT, and the call after it answers normally again.
    EXPECT_EQ(ERROR_TIMEOUT, Call(nec, status, {}, 4));
    EXPECT_EQ(0u, Call(nec, status, {}, 4));
    CloseHandle(nec);
}

DWORD Code(AudioIoctl code)
{
    return static_cast<DWORD>(code);
}

// Builds its cases from a table of one-byte codes and their highest values, adds the two-byte
// codes by hand, and then checks what the processor kept.
TEST(AudioProcessor, EveryCodeTakesItsSizeAndRange)
{
    auto asp = sim::CAudioProcessor::Install();
    std::vector<Case> cases;
    // {code, highest value of the first byte (second for two-byte codes)}.
    const std::vector<std::pair<AudioIoctl, int>> oneByte = {
        {AudioIoctl::SecondVolume, 50}, {AudioIoctl::SecondSource, 9},
        {AudioIoctl::MainSource, 9},    {AudioIoctl::MainVolume, 50},
        {AudioIoctl::CameraAudio, 1},   {AudioIoctl::Microphone, 1},
        {AudioIoctl::Intro, 5},         {AudioIoctl::Mute, 1},
        {AudioIoctl::AudioValue, 255},  {AudioIoctl::SrsOnOff, 1},
        {AudioIoctl::SrsValue6, 7},     {AudioIoctl::SrsValue1, 20},
        {AudioIoctl::SrsValue2, 20},    {AudioIoctl::SrsValue3, 20},
        {AudioIoctl::SrsValue4, 20},    {AudioIoctl::SrsValue5, 20},
        {AudioIoctl::ButtonGain, 4},    {AudioIoctl::Effect, 3},
        {AudioIoctl::GuidanceAudio, 1}, {AudioIoctl::GuidanceLevel, 255},
        {AudioIoctl::VoicePath, 1},     {AudioIoctl::MicMute, 1},
        {AudioIoctl::ButtonType, 255},  {AudioIoctl::CallAudio, 1},
    };
    // Each code gets four cases: its highest value is taken, one more is refused, an empty input
    // is refused, and two bytes are refused. For example, MainVolume 50 gives {50} taken, {51}
    // refused, {} refused and {0, 0} refused. When the highest value is 255, no byte can be one
    // more, so that case is skipped.
    for (const auto& [code, max] : oneByte) {
        cases.push_back({Code(code), {static_cast<BYTE>(max)}, 0, 0});
        if (max < 255)
            cases.push_back({Code(code), {static_cast<BYTE>(max + 1)}, 0, ERROR_INVALID_PARAMETER});
        cases.push_back({Code(code), {}, 0, ERROR_INVALID_PARAMETER});
        cases.push_back({Code(code), {0, 0}, 0, ERROR_INVALID_PARAMETER});
    }
    // EqBand takes two bytes: a band from 1 to 7 and a value up to 20. Band 0, band 8, value 21
    // and a single byte are all refused.
    cases.push_back({Code(AudioIoctl::EqBand), {7, 20}, 0, 0});
    cases.push_back({Code(AudioIoctl::EqBand), {1, 3}, 0, 0});
    cases.push_back({Code(AudioIoctl::EqBand), {0, 3}, 0, ERROR_INVALID_PARAMETER});
    cases.push_back({Code(AudioIoctl::EqBand), {8, 3}, 0, ERROR_INVALID_PARAMETER});
    cases.push_back({Code(AudioIoctl::EqBand), {1, 21}, 0, ERROR_INVALID_PARAMETER});
    cases.push_back({Code(AudioIoctl::EqBand), {1}, 0, ERROR_INVALID_PARAMETER});
    // BalanceFader takes exactly two bytes; a third byte gets the call refused.
    cases.push_back({Code(AudioIoctl::BalanceFader), {3, 250}, 0, 0});
    cases.push_back({Code(AudioIoctl::BalanceFader), {3, 250, 1}, 0, ERROR_INVALID_PARAMETER});
    cases.push_back({0xC4000FFC, {0}, 0, ERROR_INVALID_FUNCTION});
    RunCases(u"ASP1:", cases);

    // The bands keep only accepted values. Band 2 was never set, so it reads -1.
    EXPECT_EQ(20, asp->EqBand(7));
    EXPECT_EQ(3, asp->EqBand(1));
    EXPECT_EQ(-1, asp->EqBand(2));
    EXPECT_EQ((std::vector<BYTE>{3, 250}), asp->Last(AudioIoctl::BalanceFader));
    // MainSource was last accepted at 9. The cases after it, {10}, {} and {0, 0}, were all
    // refused.
    EXPECT_EQ(9, asp->Value(AudioIoctl::MainSource)) << "a refused request changes nothing";
    // Only the accepted Intro value appears among the steps; the refused 6 does not.
    EXPECT_EQ((std::vector<BYTE>{5}), asp->IntroSteps());
}

// The second zone's line tells its input and volume as the processor took
// them; a refused request leaves it as it was.
TEST(AudioProcessor, TellsTheSecondZoneAsItReceivedIt)
{
    auto processor = sim::CAudioProcessor::Install();
    HANDLE asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(asp, INVALID_HANDLE_VALUE);
    // Before any request, both parts of the second zone's line read none.
    EXPECT_EQ(processor->SecondZone(), "input none, volume none");
    const struct {
        AudioIoctl code;
        BYTE value;
        const char* status;
    } steps[] = {
        {AudioIoctl::SecondSource, 5, "input 5, volume none"},
        {AudioIoctl::SecondVolume, 12, "input 5, volume 12"},
        {AudioIoctl::MainVolume, 30, "input 5, volume 12"},
        {AudioIoctl::SecondVolume, 51, "input 5, volume 12"}, // refused
        {AudioIoctl::SecondVolume, 0, "input 5, volume 0 (silent)"},
        {AudioIoctl::SecondSource, 9, "input 9, volume 0 (silent)"},
    };
    // The call's result is not checked here. A refused step shows only as the line staying the
    // same, as with SecondVolume 51.
    for (const auto& step : steps) {
        Call(asp, Code(step.code), {step.value}, 0);
        EXPECT_EQ(processor->SecondZone(), step.status) << step.status;
    }
    CloseHandle(asp);
}

// The media player's sound reaches the desktop only on the player's input
// with no call switched through; without a processor it always does.
TEST(AudioProcessor, ThePlayerIsHeardOnItsInputWhileNoCallIsSwitchedThrough)
{
    // The handle is declared outside the block but closed inside it, before the processor's scope
    // ends.
    HANDLE asp = INVALID_HANDLE_VALUE;
    {
        auto processor = sim::CAudioProcessor::Install();
        asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(asp, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(platform::GetSoundMix().playerHeard) << "no input picked yet";
        // Step by step: the player's input makes it heard, and a call switched through silences
        // it. Mute 1 does not change the result, since ending the call brings the player back
        // while mute is still set. SecondSource has no effect; only MainSource picks the player's
        // input.
        const struct {
            AudioIoctl code;
            BYTE value;
            bool heard;
        } steps[] = {
            {AudioIoctl::MainSource, sim::CAudioProcessor::kPlayerInput, true},
            {AudioIoctl::CallAudio, 1, false},
            {AudioIoctl::Mute, 1, false},
            {AudioIoctl::CallAudio, 0, true},
            {AudioIoctl::SecondSource, 3, true},
            {AudioIoctl::MainSource, 3, false},
            {AudioIoctl::MainSource, sim::CAudioProcessor::kPlayerInput, true},
        };
        for (const auto& step : steps) {
            BYTE value = step.value;
            DWORD returned = 0;
            // Each step sends one byte with no output buffer, and the call must succeed for the
            // check to mean anything.
            ASSERT_TRUE(DeviceIoControl(asp, Code(step.code), &value, 1, nullptr, 0, &returned, nullptr));
            EXPECT_EQ(platform::GetSoundMix().playerHeard, step.heard)
                << std::hex << Code(step.code) << " " << int(step.value);
        }
        CloseHandle(asp);
    }
    // With the processor gone, the player is heard.
    EXPECT_TRUE(platform::GetSoundMix().playerHeard);
}

// A selection frame for band (1-7); gain replaces the band's 1.0 when given.
std::vector<BYTE> SelectFrame(int band, DWORD gain = kMeterUnity)
{
    // A zero-filled frame with the header copied in. A band outside 1 to 7 leaves every word zero,
    // which gives SelectFrame(0), a frame that selects no band.
    std::vector<BYTE> frame(kMeterSelectSize, 0);
    std::copy_n(kMeterSelectHeader, kMeterHeaderSize, frame.begin());
    if (band >= 1 && band <= 7) {
        BYTE* word = frame.data() + kMeterHeaderSize + (band - 1) * kMeterWordSize;
        // The word is written most significant byte first, so gain 0x00123456 goes in as 00 12 34
        // 56.
        word[0] = static_cast<BYTE>(gain >> 24);
        word[1] = static_cast<BYTE>(gain >> 16);
        word[2] = static_cast<BYTE>(gain >> 8);
        word[3] = static_cast<BYTE>(gain);
    }
    return frame;
}

TEST(AudioProcessor, LevelMeterFollowsTheSelectedBandAndRefusesBadFrames)
{
    auto asp = sim::CAudioProcessor::Install();
    // Bands 3 and 7 get known level words before any selection, so the reads below can tell which
    // band is selected.
    asp->SetLevelWord(3, 0x00123456);
    asp->SetLevelWord(7, kMeterUnity);
    HANDLE device = Open(u"ASP1:");
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    auto write = [&](const std::vector<BYTE>& frame) -> DWORD {
        DWORD written = 0;
        return WriteFile(device, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr) ? 0
                                                                                                    : GetLastError();
    };
    // The buffer is one byte longer than a full read and filled with 0xEE. The read header is
    // placed at its start before reading, as MeterLevel does.
    auto read = [&](DWORD* word, DWORD size = kMeterReadSize) -> DWORD {
        std::vector<BYTE> buffer(kMeterReadSize + 1, 0xEE);
        std::memcpy(buffer.data(), kMeterReadHeader, kMeterHeaderSize);
        DWORD got = 0;
        if (!ReadFile(device, buffer.data(), size, &got, nullptr))
            return GetLastError();
        EXPECT_EQ(kMeterWordSize, got);
        // The byte just past kMeterReadSize must still hold the marker, so the driver wrote
        // nothing outside the read.
        EXPECT_EQ(0xEE, buffer[kMeterReadSize]) << "nothing written past the read";
        const BYTE* p = buffer.data() + kMeterHeaderSize;
        *word = (DWORD{p[0]} << 24) | (DWORD{p[1]} << 16) | (DWORD{p[2]} << 8) | p[3];
        return 0;
    };
    // The word starts at 1, so a 0 can only come from the read itself.
    DWORD word = 1;
    EXPECT_EQ(0u, read(&word));
    EXPECT_EQ(0u, word) << "no band selected yet";
    EXPECT_EQ(0u, write(SelectFrame(3)));
    EXPECT_EQ(0u, read(&word));
    EXPECT_EQ(0x00123456u, word);
    EXPECT_EQ(0u, write(SelectFrame(7)));
    EXPECT_EQ(0u, read(&word));
    EXPECT_EQ(kMeterUnity, word);

    // Five frames are refused: a changed header byte, band 2 with the last byte of band 1's word
    // set, a frame one byte short, a frame with no band, and band 2 with a gain other than the
    // unity default.
    std::vector<BYTE> badHeader = SelectFrame(2);
    badHeader[2] = 0x5E;
    std::vector<BYTE> twoBands = SelectFrame(2);
    twoBands[kMeterHeaderSize + 3] = 1;
    std::vector<BYTE> shortFrame = SelectFrame(2);
    shortFrame.pop_back();
    for (const auto& frame : {badHeader, twoBands, shortFrame, SelectFrame(0), SelectFrame(2, 0x00400000)})
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), write(frame));
    // Band 7, from the last accepted frame, stays selected.
    EXPECT_EQ(7, asp->SelectedBand()) << "a refused frame changes nothing";
    // A read shorter than kMeterReadSize is refused.
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), read(&word, kMeterWordSize));
    // The log holds only accepted operations, with the first read done before any selection. The
    // refused writes and the short read leave no entries.
    EXPECT_EQ((std::vector<std::string>{"read 0", "select 3", "read 3", "select 7", "read 7"}), asp->MeterLog());
    CloseHandle(device);
}

// The band's level word as the unit reads it: its selection, then a read;
// minus the error when either fails.
long long MeterLevel(HANDLE device, int band)
{
    // Selects the band, then reads its word, on the same handle. This is the same pair of steps
    // the meter test writes by hand.
    const std::vector<BYTE> frame = SelectFrame(band);
    DWORD done = 0;
    if (!WriteFile(device, frame.data(), static_cast<DWORD>(frame.size()), &done, nullptr))
        return -static_cast<long long>(GetLastError());
    BYTE buffer[kMeterReadSize];
    std::memcpy(buffer, kMeterReadHeader, kMeterHeaderSize);
    if (!ReadFile(device, buffer, kMeterReadSize, &done, nullptr))
        return -static_cast<long long>(GetLastError());
    const BYTE* p = buffer + kMeterHeaderSize;
    // The word is read most significant byte first. The result is never negative, so it cannot be
    // mistaken for a negated error code.
    return (DWORD{p[0]} << 24) | (DWORD{p[1]} << 16) | (DWORD{p[2]} << 8) | p[3];
}

TEST(AudioProcessor, TheConsoleSetsTheMeterLevelsAndItsSilence)
{
    auto asp = sim::CAudioProcessor::Install();
    sim::CConsoleRegistry console;
    auto entries = asp->AddConsole(console);
    HANDLE device = Open(u"ASP1:");
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    auto levelOf = [&](int band) { return MeterLevel(device, band); };
    // "all 0" sets every band to 0 dB, which reads as kMeterUnity; band 1 below shows it.
    EXPECT_EQ("OK", console.Run({"meter", "all", "0"}));
    EXPECT_EQ("OK", console.Run({"meter", "3", "-20"}));
    EXPECT_EQ(kMeterUnity, levelOf(1));
    EXPECT_EQ(0x000CCCCD, levelOf(3)) << "-20 dB is a tenth";
    EXPECT_EQ("OK", console.Run({"meter", "all", "-100"}));
    EXPECT_EQ(0, levelOf(7)) << "-100 dB is silence";
    // Each line is refused with a usage error: band 8, a positive dB value, a missing value, and
    // silent with a word other than on or off.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{{"meter", "8", "-3"},
                                                                                       {"meter", "1", "3"},
                                                                                       {"meter", "1"},
                                                                                       {"meter", "silent", "maybe"}})
        EXPECT_EQ(0u, console.Run(words).rfind("ERR usage: meter", 0)) << words[1];
    EXPECT_EQ("OK", console.Run({"meter", "silent", "on"}));
    // While silent, every read fails with ERROR_TIMEOUT, which MeterLevel returns negated.
    EXPECT_EQ(-static_cast<long long>(ERROR_TIMEOUT), levelOf(1));
    EXPECT_EQ("OK", console.Run({"meter", "silent", "off"}));
    // After silence ends, the -100 dB set for all bands reads as 0.
    EXPECT_EQ(0, levelOf(1));
    CloseHandle(device);
}

// 16-bit stereo at 44,100 Hz: ms milliseconds of a sine of the frequency at
// the amplitude (of full scale).
std::vector<std::int16_t> Tone(double hz, double amplitude, int ms)
{
    // The frame count is 44100 * ms / 1000 in integer arithmetic, with two samples per frame. For
    // example, 500 ms gives 22050 frames and 44100 samples.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(44100 * ms / 1000) * 2);
    for (std::size_t i = 0; i < samples.size() / 2; ++i)
        samples[2 * i] = samples[2 * i + 1]
            = static_cast<std::int16_t>(32767 * amplitude * std::sin(2 * std::numbers::pi * hz * i / 44100.0));
    return samples;
}

// The meter reads the sound the processor plays, headless too: each band
// the loudness of its part of the sound, while it plays, on the input the
// processor takes and unmuted; the console's level stands in for a band's.
TEST(AudioProcessor, TheMeterReadsTheBandsOfTheSoundPlayed)
{
    // The clock starts at 1000 ms and moves only by Advance, so a tone's playing window is exact.
    platform::ManualClock clock(1000);
    auto asp = sim::CAudioProcessor::Install();
    sim::CConsoleRegistry console;
    auto entries = asp->AddConsole(console);
    HANDLE device = Open(u"ASP1:");
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    auto control = [&](AudioIoctl code, BYTE value) { EXPECT_EQ(0u, Call(device, Code(code), {value}, 0)); };
    // Returns the band with the highest positive level. It returns 0 when every band reads 0, and
    // negated errors never win.
    auto loudest = [&] {
        int band = 0;
        long long best = 0;
        for (int b = 1; b <= 7; ++b) {
            const long long level = MeterLevel(device, b);
            if (level > best) {
                best = level;
                band = b;
            }
        }
        return band;
    };
    // The player's input must be the main source, or its sound is not measured.
    control(AudioIoctl::MainSource, sim::CAudioProcessor::kPlayerInput);
    const struct {
        double hz;
        int band;
    } tones[] = {{60, 1}, {170, 2}, {380, 3}, {1000, 4}, {2600, 5}, {6000, 6}, {15000, 7}};
    for (const auto& tone : tones) {
        const std::vector<std::int16_t> song = Tone(tone.hz, 0.5, 500);
        platform::QueuePlayerSound(song.data(), song.size());
        // 300 ms into a 500 ms tone, it is still playing.
        clock.Advance(300);
        EXPECT_EQ(loudest(), tone.band) << tone.hz << " Hz";
        // By 600 ms the tone has ended, so its band must read 0.
        clock.Advance(300); // played
        EXPECT_EQ(0, MeterLevel(device, tone.band)) << tone.hz << " Hz";
    }
    // A sine at half of full scale in its band: about -9 dB.
    const std::vector<std::int16_t> song = Tone(1000, 0.5, 1000);
    platform::QueuePlayerSound(song.data(), song.size());
    // 0.354 is 0.5 / √2, the RMS of a sine at half of full scale.
    EXPECT_NEAR(static_cast<double>(MeterLevel(device, 4)) / kMeterUnity, 0.354, 0.03);
    EXPECT_LT(MeterLevel(device, 1), MeterLevel(device, 4) / 10) << "four octaves off its band: 20 dB lower";
    // A console level replaces the measured one for that band only.
    EXPECT_EQ("OK", console.Run({"meter", "4", "-20"}));
    EXPECT_EQ(0x000CCCCD, MeterLevel(device, 4)) << "the console's level stands in";
    // "all sound" gives every band back to the measured sound, which here is above the -20 dB
    // word.
    EXPECT_EQ("OK", console.Run({"meter", "all", "sound"}));
    EXPECT_GT(MeterLevel(device, 4), 0x000CCCCD);
    control(AudioIoctl::Mute, 1);
    EXPECT_EQ(0, MeterLevel(device, 4)) << "muted";
    control(AudioIoctl::Mute, 0);
    EXPECT_GT(MeterLevel(device, 4), 0);
    // The tuner's input: the player's sound goes, and is not taken any more;
    // the stream's other sounds (the tuner's, the phone's) are.
    control(AudioIoctl::MainSource, 3);
    EXPECT_EQ(0, MeterLevel(device, 4));
    platform::QueuePlayerSound(song.data(), song.size());
    EXPECT_EQ(0, MeterLevel(device, 4));
    const std::vector<std::int16_t> station = Tone(380, 0.3, 300);
    platform::QueueStreamSound(station.data(), station.size());
    // The 380 Hz station tone lands in band 3, as in the player's table.
    EXPECT_EQ(loudest(), 3);
    platform::ClearStreamSound(); // another station
    EXPECT_EQ(0, MeterLevel(device, 3));
    CloseHandle(device);
}

DWORD Code(ConnectionIoctl code)
{
    return static_cast<DWORD>(code);
}

// Register needs exactly a window handle in and 24 bytes out. VideoControl takes one or four bytes
// with value 0 or 1. GiveUp takes no input. Afterwards the kept values come from the accepted
// cases only.
TEST(ConnectionStatus, EveryCodeTakesItsSizes)
{
    auto cst = sim::CConnectionStatus::Install();
    const std::vector<Case> cases = {
        {Code(ConnectionIoctl::Register), Bytes(sizeof(HWND)), 24, 0},
        {Code(ConnectionIoctl::Register), Bytes(sizeof(HWND)), 23, ERROR_INVALID_PARAMETER},
        {Code(ConnectionIoctl::Register), Bytes(sizeof(HWND) + 1), 24, ERROR_INVALID_PARAMETER},
        {Code(ConnectionIoctl::TiltStatus), {}, 24, 0},
        {Code(ConnectionIoctl::TiltStatus), {}, 23, ERROR_INVALID_PARAMETER},
        {Code(ConnectionIoctl::VideoControl), {1}, 0, 0},
        {Code(ConnectionIoctl::VideoControl), {1, 0, 0, 0}, 0, 0},
        {Code(ConnectionIoctl::VideoControl), {1, 0}, 0, ERROR_INVALID_PARAMETER},
        {Code(ConnectionIoctl::VideoControl), {2}, 0, ERROR_INVALID_PARAMETER},
        {Code(ConnectionIoctl::TunerFilter), {0}, 0, 0},
        {Code(ConnectionIoctl::TunerFilter), {}, 0, ERROR_INVALID_PARAMETER},
        {Code(ConnectionIoctl::GiveUp), {}, 0, 0},
        {Code(ConnectionIoctl::GiveUp), {0}, 0, ERROR_INVALID_PARAMETER},
        {0xC2000FFC, {}, 0, ERROR_INVALID_FUNCTION},
    };
    RunCases(u"CST1:", cases);
    EXPECT_EQ(1, cst->VideoControl());
    EXPECT_EQ(0, cst->TunerFilter());
    // Only the GiveUp call without input is counted.
    EXPECT_EQ(1, cst->GiveUps());
}

TEST(ConnectionStatus, WordsTiltRecordAndNoticesFollowTheBoard)
{
    PlayerWindow player;
    auto cst = sim::CConnectionStatus::Install();
    // The board state is set before the window registers, so the registration's answer has to
    // report it.
    cst->SetSd1(true);
    cst->SetParked(true);
    cst->SetIpod(true);
    cst->SetDisc(BoardDiscValue::Inserted);
    HANDLE device = Open(u"CST1:");
    std::vector<BYTE> out;
    // The answer is six 4-byte words, read below at offsets 0, 4, 8, 12, 16 and 20.
    ASSERT_EQ(0u, Call(device, Code(ConnectionIoctl::Register), HandleBytes(player.Handle()), 24, &out));
    ASSERT_EQ(24u, out.size());
    const std::vector<DWORD> words
        = {platform::GetRawWord(&out[0]),  platform::GetRawWord(&out[4]),  platform::GetRawWord(&out[8]),
           platform::GetRawWord(&out[12]), platform::GetRawWord(&out[16]), platform::GetRawWord(&out[20])};
    EXPECT_EQ((std::vector<DWORD>{0, 1, 0, 1, 1, 1}), words) << "SD1, disc, iPod; park signal high when parked";
    ASSERT_EQ(0u, Call(device, Code(ConnectionIoctl::TiltStatus), {}, 24, &out));
    EXPECT_EQ(1u, platform::GetRawWord(&out[kTiltDiscWordOffset]));
    EXPECT_EQ(1u, platform::GetRawWord(&out[kTiltIpodWordOffset])) << "the fifth word: the iPod";
    // The tilt status follows the iPod at once. Setting it back afterward restores the earlier
    // state for the notices below.
    cst->SetIpod(false);
    ASSERT_EQ(0u, Call(device, Code(ConnectionIoctl::TiltStatus), {}, 24, &out));
    EXPECT_EQ(0u, platform::GetRawWord(&out[kTiltIpodWordOffset]));
    cst->SetIpod(true);

    // Drops whatever registration and the earlier changes posted, so only the four changes below
    // are checked.
    player.Take();
    cst->SetDisc(BoardDiscValue::Removed);
    cst->SetSd1(false);
    cst->SetUsb(true);
    cst->SetUsb(true); // no change
    cst->SetParked(false);
    ASSERT_EQ(0u, Call(device, Code(ConnectionIoctl::TiltStatus), {}, 24, &out));
    EXPECT_EQ(0u, platform::GetRawWord(&out[kTiltDiscWordOffset]));
    const UINT id = RegisterWindowMessageW(kBoardMessageName);
    // One notice per change, in call order: disc removed, SD1 out, USB in, parked off. The
    // repeated SetUsb(true) adds nothing.
    EXPECT_EQ((std::vector<PlayerWindow::Message>{{id, 2, 0}, {id, 1, 0}, {id, 3, 1}, {id, 6, 0}}), player.Take());
    CloseHandle(device);
}

// A USB disk in before the unit's window registers comes to that window as
// the disk's arrival, once; without a disk the registration posts nothing.
TEST(ConnectionStatus, AUsbDiskInBeforeTheRegistrationArrivesAfterIt)
{
    PlayerWindow player;
    auto cst = sim::CConnectionStatus::Install();
    HANDLE device = Open(u"CST1:");
    const UINT id = RegisterWindowMessageW(kBoardMessageName);
    std::vector<BYTE> out;
    // In the second pass, the change from USB in to USB out is itself a notice, which the Take
    // below drops before registering again.
    for (const bool in : {true, false}) {
        SCOPED_TRACE(in);
        cst->SetUsb(in);
        player.Take();
        ASSERT_EQ(0u, Call(device, Code(ConnectionIoctl::Register), HandleBytes(player.Handle()), 24, &out));
        // The third word, at offset 8, reports the USB disk.
        EXPECT_EQ(in ? 1u : 0u, platform::GetRawWord(&out[8]));
        const std::vector<PlayerWindow::Message> arrival = {{id, 3, 1}};
        EXPECT_EQ(in ? arrival : std::vector<PlayerWindow::Message>{}, player.Take());
    }
    CloseHandle(device);
}

// Two-byte registration is refused. Press with 2 repeats posts a press, two repeats and a release.
// Send posts the Mute press alone and leaves that key held.
TEST(RemoteControl, PostsPressRepeatsAndReleaseToTheRegisteredWindow)
{
    PlayerWindow player;
    auto remote = sim::CRemoteControl::Install();
    HANDLE device = Open(u"RMT1:");
    EXPECT_EQ(ERROR_INVALID_PARAMETER, Call(device, static_cast<DWORD>(RemoteIoctl::Register), Bytes(2), 0));
    EXPECT_EQ(0u, Call(device, static_cast<DWORD>(RemoteIoctl::Register), HandleBytes(player.Handle()), 0));
    EXPECT_EQ(player.Handle(), remote->Window());
    remote->Press(RemoteKey::VolumeUp, 2);
    remote->Send(RemoteKeyState::Down, RemoteKey::Mute);
    EXPECT_EQ(249u, remote->HeldKey());
    EXPECT_EQ(ERROR_INVALID_PARAMETER, Call(device, static_cast<DWORD>(RemoteIoctl::Clean), Bytes(1), 0));
    // Clean empties the held key without posting a release, so the last message is still the Mute
    // press.
    EXPECT_EQ(0u, Call(device, static_cast<DWORD>(RemoteIoctl::Clean), {}, 0));
    EXPECT_EQ(0u, remote->HeldKey());
    EXPECT_EQ(1, remote->Cleans());
    const UINT id = RegisterWindowMessageW(kRemoteMessageName);
    EXPECT_EQ(
        (std::vector<PlayerWindow::Message>{{id, 0, 137}, {id, 1, 137}, {id, 1, 137}, {id, 2, 137}, {id, 0, 249}}),
        player.Take());
    CloseHandle(device);
}

} // namespace
