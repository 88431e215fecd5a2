// The micom tuner port: its frames byte for byte, the driver call each
// command makes, the band plans, the station names and the shared port.
#include "Source/devices/tuner/TunerPort.h"
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/devices/tuner/StationNames.h"
#include "Source/devices/tuner/TunerFrame.h"

#include "platform/base/Clock.h"
#include "platform/io/Device.h"
#include "platform/io/MicomDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

using namespace devices;

namespace {

using Bytes = std::vector<BYTE>;

// Builds the whole frame and keeps only its first size bytes, the part one command actually
// transfers. For example, Frame(Tune, 8750, 6) gives {0x20, 0, 8, 7, 5, 0}, and SelectBand needs 7
// bytes to include its band byte.
Bytes Frame(TunerCommand command, int frequency, std::size_t size, BYTE param = 0)
{
    TunerFrame frame = BuildTunerFrame(command, frequency, param);
    return Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(size));
}

// A driver that records each read and write with the bytes it was handed
// and answers every read with the next scripted answer.
class FrameDevice : public platform::Device {
public:
    // One read or write. For a read, bytes is what the caller's buffer held before the answer was
    // copied in, so it shows the request frame the port placed there.
    struct Transfer {
        bool read = false;
        Bytes bytes;
    };
    bool Open(DWORD, DWORD) override { return true; }
    BOOL IoControl(DWORD code, const BYTE* in, DWORD inSize, BYTE*, DWORD, DWORD*) override
    {
        std::lock_guard lock(m_lock);
        controls.push_back({code, Bytes(in, in + inSize)});
        return !failAll;
    }
    BOOL Read(BYTE* buffer, DWORD size, DWORD* read) override
    {
        std::lock_guard lock(m_lock);
        // The buffer is recorded before it is overwritten; this is the only way a read transfer
        // exposes the frame the port sent.
        transfers.push_back({true, Bytes(buffer, buffer + size)});
        // With no scripted answer the read fails, so a reading command run without a queued answer
        // reports failure.
        if (failAll || answers.empty())
            return FALSE;
        Bytes answer = answers.front();
        answers.erase(answers.begin());
        // Copies at most the smaller of the two sizes, so bytes beyond a short answer keep the
        // request's values. The full requested size is still reported as read.
        std::copy_n(answer.begin(), std::min<std::size_t>(size, answer.size()), buffer);
        *read = size;
        return TRUE;
    }
    BOOL Write(const BYTE* data, DWORD size, DWORD* written) override
    {
        std::lock_guard lock(m_lock);
        transfers.push_back({false, Bytes(data, data + size)});
        *written = size;
        // The written count is set to the full size even when failAll makes the call fail.
        return !failAll;
    }

    // Each IoControl as its code and input bytes, in call order.
    std::vector<std::pair<DWORD, Bytes>> controls;
    std::vector<Transfer> transfers;
    // Answers are consumed from the front, one per Read.
    std::vector<Bytes> answers;
    bool failAll = false;

private:
    // Every override takes this lock before touching the public vectors.
    std::mutex m_lock;
};

class TunerPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake must be registered under "NEC1:" before the port is acquired, so that Open
        // reaches it. Open(0x1234) produces the RegisterWindow control whose input is {0x34, 0x12,
        // 0, 0}.
        device = std::make_shared<FrameDevice>();
        platform::RegisterDevice(u"NEC1:", device);
        port = AcquireTunerPort();
        ASSERT_NE(port, nullptr);
        ASSERT_EQ(port->Open(0x1234), TunerResult::Done);
    }
    void TearDown() override
    {
        // The port is released before its device is unregistered.
        ReleaseTunerPort(port);
        platform::UnregisterDevice(u"NEC1:");
    }
    std::shared_ptr<FrameDevice> device;
    XxTunerPort* port = nullptr;
};

} // namespace

TEST(TunerFrameTest, FrequenciesAreRightAlignedDigitValues)
{
    // Five digits, right-aligned after the command byte: 10800 fills all five, while 531 becomes
    // 0, 0, 5, 3, 1.
    EXPECT_EQ(Frame(TunerCommand::Tune, 8750, 6), (Bytes{0x20, 0, 8, 7, 5, 0}));
    EXPECT_EQ(Frame(TunerCommand::Tune, 10800, 6), (Bytes{0x20, 1, 0, 8, 0, 0}));
    EXPECT_EQ(Frame(TunerCommand::Tune, 531, 6), (Bytes{0x20, 0, 0, 5, 3, 1}));
    EXPECT_EQ(Frame(TunerCommand::Tune, 1602, 6), (Bytes{0x20, 0, 1, 6, 0, 2}));
    EXPECT_EQ(Frame(TunerCommand::SelectBand, 531, 7, kTunerBandAm), (Bytes{0x28, 0, 0, 5, 3, 1, 1}));
    EXPECT_EQ(Frame(TunerCommand::SelectBand, 8750, 7, kTunerBandFm), (Bytes{0x28, 0, 8, 7, 5, 0, 0}));
}

TEST(TunerFrameTest, AnswersAreReadAsDigitsStatusAndLastByte)
{
    // The digits 0, 9, 5, 1, 0 read as 9510, followed by status 40 and a last byte of 0xED.
    const Bytes report{0, 9, 5, 1, 0, 40, 0xED};
    auto answer = ParseTunerAnswer(report.data(), report.size());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->frequency, 9510);
    EXPECT_EQ(answer->status, 40);
    EXPECT_EQ(answer->last, 0xED);
    // 12 is not a decimal digit, so the parse fails even though six bytes are present.
    const Bytes notDigits{0, 12, 5, 1, 0, 40};
    EXPECT_FALSE(ParseTunerAnswer(notDigits.data(), notDigits.size()));
    EXPECT_FALSE(ParseTunerAnswer(report.data(), 5));
}

TEST_F(TunerPortTest, EveryCommandMakesItsOneTransfer)
{
    struct Case {
        const char* name;
        std::function<TunerResult()> run;
        bool read;
        Bytes sent;
        Bytes answer;
    };
    // The cases run in order and share the port's state. The seek, BSM and stop frames carry the
    // 8910 left by the tune. The report frame carries zeros. The last case selects AM, which
    // leaves 531 with status 2 for the checks after the loop.
    const std::vector<Case> cases = {
        {"select FM", [&] { return port->SelectBand(true); }, true, {0x28, 0, 8, 7, 5, 0, 0}, {0, 8, 7, 5, 0, 3, 0}},
        {"tune", [&] { return port->Tune(true, 8910); }, true, {0x20, 0, 8, 9, 1, 0}, {0, 8, 9, 1, 0, 60}},
        {"seek up", [&] { return port->SeekStart(true); }, false, {0x25, 0, 8, 9, 1, 0}, {}},
        {"seek down", [&] { return port->SeekStart(false); }, false, {0x26, 0, 8, 9, 1, 0}, {}},
        {"BSM", [&] { return port->BsmStart(); }, false, {0x27, 0, 8, 9, 1, 0}, {}},
        {"stop", [&] { return port->StopSearch(); }, false, {0x2E, 0, 8, 9, 1, 0}, {}},
        {"read", [&] { return port->ReadFrequency(); }, true, {0x2F, 0, 8, 9, 1, 0, 0}, {0, 8, 9, 1, 0, 60, 0}},
        {"report",
         [&] { return port->ReadSearchReport(nullptr); },
         true,
         {0x27, 0, 0, 0, 0, 0, 0},
         {0, 9, 5, 1, 0, 40, 0xED}},
        {"select AM", [&] { return port->SelectBand(false); }, true, {0x28, 0, 0, 5, 3, 1, 1}, {0, 0, 5, 3, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->transfers.clear();
        // Only reading commands get a queued answer; writes consume none.
        if (!c.answer.empty())
            device->answers.push_back(c.answer);
        EXPECT_EQ(c.run(), TunerResult::Done);
        ASSERT_EQ(device->transfers.size(), 1u);
        EXPECT_EQ(device->transfers[0].read, c.read);
        EXPECT_EQ(device->transfers[0].bytes, c.sent);
    }
    EXPECT_FALSE(port->IsFm());
    EXPECT_EQ(port->Frequency(), 531);
    EXPECT_EQ(port->Status(), 2);
}

TEST_F(TunerPortTest, OpenAndPowerUseTheMicomCodes)
{
    ASSERT_EQ(device->controls.size(), 1u);
    EXPECT_EQ(device->controls[0].first, static_cast<DWORD>(MicomIoctl::RegisterWindow));
    EXPECT_EQ(device->controls[0].second, (Bytes{0x34, 0x12, 0, 0}));
    platform::ManualClock clock;
    // Sleeping advances the manual clock, so the power settle delay shows up as clock time on top
    // of its starting value of 1000.
    clock.SetSleepAdvances(true);
    EXPECT_EQ(port->Power(true), TunerResult::Done);
    EXPECT_TRUE(port->IsPowered());
    EXPECT_EQ(clock.Now(), 1000u + kTunerPowerSettleMs);
    EXPECT_EQ(device->controls[1], (std::pair<DWORD, Bytes>{static_cast<DWORD>(MicomIoctl::TunerPower), {1}}));
}

TEST_F(TunerPortTest, AnotherFrequencyAnswersOneAndIsStored)
{
    // The answer names 8920 rather than the requested 8910, so the result is OtherValue and the
    // port keeps the answered frequency.
    device->answers.push_back({0, 8, 9, 2, 0, 7});
    EXPECT_EQ(port->Tune(true, 8910), TunerResult::OtherValue);
    EXPECT_EQ(port->Frequency(), 8920);
}

TEST_F(TunerPortTest, AFailedCallOrAGarbledAnswerAnswersThreeAndKeepsTheFrequency)
{
    device->answers.push_back({0, 8, 9, 1, 0, 7});
    ASSERT_EQ(port->Tune(true, 8910), TunerResult::Done);
    // 0xAA is not a digit, so the garbled answer fails like a failed call. Frequency and status
    // keep the 8910 and 7 from the first tune.
    device->answers.push_back({0, 8, 0xAA, 1, 0, 7});
    EXPECT_EQ(port->Tune(true, 9510), TunerResult::DeviceFailure);
    // failAll fails reads (Tune) and writes (StopSearch) alike.
    device->failAll = true;
    EXPECT_EQ(port->Tune(true, 9510), TunerResult::DeviceFailure);
    EXPECT_EQ(port->StopSearch(), TunerResult::DeviceFailure);
    EXPECT_EQ(port->Frequency(), 8910);
    EXPECT_EQ(port->Status(), 7);
}

TEST_F(TunerPortTest, TwoUsersShareOnePortThatTheLastCloses)
{
    // A second acquire returns the same port. Releasing it leaves the port open while the first
    // user still holds it.
    XxTunerPort* second = AcquireTunerPort();
    EXPECT_EQ(second, port);
    ReleaseTunerPort(second);
    EXPECT_TRUE(port->IsOpen());
}

TEST_F(TunerPortTest, StationNamesFollowTheRegion)
{
    IxString name;
    EXPECT_FALSE(port->GetStationName(true, 8910, &name)); // no region yet
    // A negative region is refused.
    EXPECT_EQ(port->SetRegion(-1), TunerResult::DeviceFailure);
    ASSERT_EQ(port->SetRegion(0), TunerResult::Done);
    ASSERT_TRUE(port->GetStationName(true, 8910, &name));
    EXPECT_EQ(std::u16string(name.Text()), u"KBS2 FM");
    // A frequency with no station clears name as well as returning false.
    EXPECT_FALSE(port->GetStationName(true, 8920, &name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_TRUE(port->GetStationName(false, 1530, &name));
    // 1566 on AM is found only once region 23 is set.
    EXPECT_FALSE(port->GetStationName(false, 1566, &name)); // a region 23 station
    ASSERT_EQ(port->SetRegion(23), TunerResult::Done);
    EXPECT_TRUE(port->GetStationName(false, 1566, &name));
}

TEST(StationNamesTest, TheFullTablesCountTheirRowsPerRegion)
{
    const auto& fm = FmStationRowsPerRegion();
    const auto& am = AmStationRowsPerRegion();
    // The per-region row counts sum to the full table sizes: 246 FM rows and 83 AM rows.
    EXPECT_EQ(std::accumulate(fm.begin(), fm.end(), 0), 246);
    EXPECT_EQ(std::accumulate(am.begin(), am.end(), 0), 83);
    for (const auto& row : FmStationNames())
        EXPECT_LT(row.region, kStationRegions);
}

TEST(BandPlanTest, OnlyBandOneIsAnswered)
{
    // The plan is prefilled with -1 to show that a refused band leaves it untouched.
    TunerBandPlan plan{-1, -1, -1, -1};
    EXPECT_FALSE(GetRadioBandPlan(true, 2, &plan));
    EXPECT_EQ(plan.first, -1);
    ASSERT_TRUE(GetRadioBandPlan(true, 1, &plan));
    EXPECT_EQ(plan.bandId, 1);
    EXPECT_EQ(plan.first, 8750);
    EXPECT_EQ(plan.last, 10800);
    EXPECT_EQ(plan.step, 10);
    ASSERT_TRUE(GetRadioBandPlan(false, 1, &plan));
    // The AM plan answers with bandId 2 even though band 1 was asked for.
    EXPECT_EQ(plan.bandId, 2);
    EXPECT_EQ(plan.first, 531);
    EXPECT_EQ(plan.last, 1602);
    EXPECT_EQ(plan.step, 9);
}
