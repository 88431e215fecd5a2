// The simulated Bluetooth module's line: it hears only 115200 baud with the
// parity of its mode, answers the wake-up and the H4 vendor commands in
// their order, and its loader opens link establishment once the line is at
// even parity. (The download itself is tested with the updater.)
#include "sim/phone/BluetoothModule.h"
#include "sim/kit/Scheduler.h"

#include "platform/base/Clock.h"
#include "platform/io/Bcsp.h"
#include "platform/io/Io.h"
#include "platform/io/Serial.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using sim::CBluetoothModule;

namespace {

using Bytes = std::vector<BYTE>;
using sim::FaultRule;
using sim::FaultWhat;
using sim::FaultWhen;
const Bytes kWakeUpBytes = {0x01, 0xCD, 0xFF, 0xCD, 0x01, 0x7A};

class BluetoothModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_port = CreateFileW(u"COM3:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(m_port, INVALID_HANDLE_VALUE);
        const COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(m_port, &timeouts));
    }
    void TearDown() override
    {
        CloseHandle(m_port);
        CBluetoothModule::Uninstall();
    }
    // A new module, its port opened again, with its loader started at even
    // parity; its first sync is left unread.
    void FreshLoader(const std::function<void(CBluetoothModule&)>& plan)
    {
        CloseHandle(m_port);
        m_module = CBluetoothModule::Install();
        plan(*m_module);
        SetUp();
        Line(CBR_115200, NOPARITY);
        Exchange(kWakeUpBytes);
        for (const Bytes& command : {Command(0x21, 0), Command(0x41, 7)})
            Exchange(command);
        Line(CBR_115200, EVENPARITY);
    }

    void Line(DWORD baud, BYTE parity)
    {
        DCB dcb{};
        ASSERT_TRUE(GetCommState(m_port, &dcb));
        dcb.BaudRate = baud;
        dcb.Parity = parity;
        ASSERT_TRUE(SetCommState(m_port, &dcb));
    }
    // Writes and returns what the module answered at once.
    Bytes Exchange(const Bytes& out)
    {
        DWORD done = 0;
        EXPECT_TRUE(WriteFile(m_port, out.data(), static_cast<DWORD>(out.size()), &done, nullptr));
        return Take();
    }
    Bytes Take()
    {
        Bytes in(256);
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(m_port, in.data(), static_cast<DWORD>(in.size()), &got, nullptr));
        in.resize(got);
        return in;
    }
    static Bytes Command(BYTE type, BYTE request)
    {
        return {0x01, 0x00, 0xFC, 9, 0xCC, type, request, 0, 0, 0, 0, 0, 0};
    }

    // The module's timers (its link's repeated sync, answers held back) run
    // on this clock, moved only by the test: a loaded machine's slow test
    // meets no sync repeated meanwhile.
    platform::ManualClock clock;
    std::shared_ptr<CBluetoothModule> m_module = CBluetoothModule::Install();
    HANDLE m_port = INVALID_HANDLE_VALUE;
};

const Bytes kWakeUp = {0x01, 0xCD, 0xFF, 0xCD, 0x01, 0x7A};
const Bytes kTaken = {0x04, 0x0F, 0x04, 0x00, 0x01, 0x00, 0xFC};
const Bytes kRefused = {0x04, 0x0F, 0x04, 0x01, 0x01, 0x00, 0xFC};

} // namespace

TEST_F(BluetoothModuleTest, HearsOnlyItsLineSettings)
{
    EXPECT_TRUE(Exchange(kWakeUp).empty()); // 9600 baud
    Line(CBR_115200, EVENPARITY);
    EXPECT_TRUE(Exchange(kWakeUp).empty());
    Line(CBR_115200, NOPARITY);
    EXPECT_EQ(Exchange(kWakeUp), (Bytes{0xCD, 0x02, 0xD4, 0x00}));
    EXPECT_EQ(m_module->CurrentStage(), CBluetoothModule::Stage::Awake);
}

TEST_F(BluetoothModuleTest, TakesTheVendorCommandsInOrderAndStartsItsLoaderAtEvenParity)
{
    Line(CBR_115200, NOPARITY);
    EXPECT_TRUE(Exchange(Command(0xC1, 8)).empty()); // asleep
    Exchange(kWakeUp);
    EXPECT_EQ(Exchange(Command(0x41, 7)), kRefused); // not detached yet
    const Bytes info = Exchange(Command(0xC1, 8));
    ASSERT_EQ(info.size(), 3u + 21);
    EXPECT_EQ(Bytes(info.begin(), info.begin() + 4), (Bytes{0x04, 0xFF, 21, 0xCC}));
    EXPECT_EQ(Exchange(Command(0x21, 0)), kTaken);
    EXPECT_EQ(Exchange(Command(0x41, 7)), kTaken);
    EXPECT_EQ(m_module->CurrentStage(), CBluetoothModule::Stage::Loader);
    // The loader waits for even parity, then sends sync.
    EXPECT_TRUE(Take().empty());
    Line(CBR_115200, EVENPARITY);
    EXPECT_EQ(Take(), (Bytes{0xC0, 0x40, 0x41, 0x00, 0x7E, 0xDA, 0xDC, 0xED, 0xED, 0xA9, 0x7A, 0xC0}));
    EXPECT_EQ(m_module->ParityChanges(), 1);
}

TEST_F(BluetoothModuleTest, DamagedFramesAreRefusedOneEachAndTheLinkStillAnswers)
{
    Line(CBR_115200, NOPARITY);
    Exchange(kWakeUp);
    for (const Bytes& command : {Command(0xC1, 8), Command(0x21, 0), Command(0x41, 7)})
        Exchange(command);
    Line(CBR_115200, EVENPARITY);
    Take(); // sync
    const Bytes good = bcsp::LinkFrame(bcsp::LinkMessage::Sync);
    const auto damaged = [&](std::size_t at, BYTE value) {
        Bytes frame = good;
        frame[at] = value;
        return frame;
    };
    Bytes longer(good.begin(), good.end() - 1);
    longer.insert(longer.end(), {0x00, 0xC0});
    Bytes oversize{0xC0};
    oversize.insert(oversize.end(), bcsp::kMaxPacket + 1, 0x11);
    oversize.push_back(0xC0);
    const Bytes cases[] = {
        damaged(2, good[2] ^ 0x01),    // header checksum
        damaged(6, good[6] ^ 0x01),    // payload under the CRC
        damaged(6, 0xDB),              // an escape of nothing known
        longer,                        // longer than its header says
        oversize,                      // larger than any packet
        Bytes{0xC0, 0x01, 0x02, 0xC0}, // shorter than a header
    };
    const Bytes syncResponse = bcsp::LinkFrame(bcsp::LinkMessage::SyncResponse);
    int refused = m_module->FramesRefused();
    for (const Bytes& bad : cases) {
        EXPECT_TRUE(Exchange(bad).empty()) << bad.size();
        EXPECT_EQ(m_module->FramesRefused(), ++refused) << bad.size();
        EXPECT_EQ(Exchange(good), syncResponse) << bad.size();
    }
}

// The module's own packets under the plan's Frame rules keyed kPacketSent,
// as the unit reads its loader's first sync.
TEST_F(BluetoothModuleTest, RulesOnThePacketsItSendsAsTheUnitSeesThem)
{
    const Bytes sync = bcsp::LinkFrame(bcsp::LinkMessage::Sync);
    const auto checked = [](const Bytes& bytes) {
        bcsp::CBcspDecoder decoder;
        int packets = 0, bad = 0;
        for (BYTE b : bytes) {
            const auto result = decoder.Push(b);
            packets += result == bcsp::CBcspDecoder::Result::Packet;
            bad += result == bcsp::CBcspDecoder::Result::Bad;
        }
        return std::to_string(packets) + " good " + std::to_string(bad) + " bad";
    };
    const struct {
        const char* name;
        FaultWhat what;
        DWORD detail;
        const char* now;   // what the unit reads at once
        const char* later; // and 100 ms later
    } cases[] = {
        {"lost", FaultWhat::Silence, 0, "0 good 0 bad", "0 good 0 bad"},
        {"refused: lost as well", FaultWhat::Refuse, 0, "0 good 0 bad", "0 good 0 bad"},
        {"damaged in one byte", FaultWhat::Garble, 0, "0 good 1 bad", "0 good 0 bad"},
        {"held back 100 ms", FaultWhat::Delay, 100, "0 good 0 bad", "1 good 0 bad"},
    };
    for (const auto& c : cases) {
        FreshLoader([&](CBluetoothModule& module) {
            module.Faults().Add({FaultWhen::Frame, CBluetoothModule::kPacketSent, 1, 1, c.what, c.detail});
        });
        EXPECT_EQ(checked(Take()), c.now) << c.name;
        clock.Advance(100);
        sim::CBoardScheduler::Shared().Settle();
        const Bytes later = Take();
        EXPECT_EQ(checked(later), c.later) << c.name;
        if (c.what == FaultWhat::Delay) {
            EXPECT_EQ(later, sync);
        }
        // The link repeats its sync: the rule has had its one turn.
        clock.Advance(CBluetoothModule::kLinkRepeatMs);
        sim::CBoardScheduler::Shared().Settle();
        EXPECT_EQ(Take(), sync) << c.name;
    }
}

// The unit's packets under rules keyed kPacketReceived, and silence at a
// stage: which of four syncs the unit writes get their answer.
TEST_F(BluetoothModuleTest, RulesOnThePacketsItReceivesAndItsStagesAsTheUnitSeesThem)
{
    const Bytes sync = bcsp::LinkFrame(bcsp::LinkMessage::Sync);
    const Bytes answer = bcsp::LinkFrame(bcsp::LinkMessage::SyncResponse);
    constexpr DWORD kIn = CBluetoothModule::kPacketReceived;
    const struct {
        const char* name;
        FaultRule rule;
        const char* answered; // per sync: A answered, - not
        int refused;          // frames the module refused as damaged
    } cases[] = {
        {"none", {FaultWhen::Frame, 0x7777, 1, 1, FaultWhat::Silence, 0}, "AAAA", 0},
        {"the second lost", {FaultWhen::Frame, kIn, 2, 1, FaultWhat::Silence, 0}, "A-AA", 0},
        {"every second lost", {FaultWhen::Frame, kIn, 2, FaultRule::kForever, FaultWhat::Silence, 0, 2}, "A-A-", 0},
        {"from the third on", {FaultWhen::Frame, kIn, 3, FaultRule::kForever, FaultWhat::Silence, 0}, "AA--", 0},
        {"the first damaged", {FaultWhen::Frame, kIn, 1, 1, FaultWhat::Garble, 0}, "-AAA", 1},
        {"silent in its loader",
         {FaultWhen::Stage, static_cast<DWORD>(CBluetoothModule::Stage::Loader), 1, 1, FaultWhat::Silence, 0},
         "----",
         0},
    };
    for (const auto& c : cases) {
        FreshLoader([&](CBluetoothModule& module) { module.Faults().Add(c.rule); });
        Take(); // its own sync, if any
        const int refused = m_module->FramesRefused();
        std::string answered;
        for (int i = 0; i < 4; ++i)
            answered += Exchange(sync) == answer ? 'A' : '-';
        EXPECT_EQ(answered, c.answered) << c.name;
        EXPECT_EQ(m_module->FramesRefused() - refused, c.refused) << c.name;
        EXPECT_EQ(m_module->IsSilent(), c.rule.when == FaultWhen::Stage) << c.name;
    }
}
