// The level meter: the level of a level word by its decibels, the frames a
// measurement sends and reads from the simulated audio processor, the
// columns it lights (with a screenshot at known levels), the start and stop
// actions, and a meter without its driver.
#include "Source/ui/Spectrum.h"

#include "platform/io/AudioMeter.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/ui/AudioWidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using audiotest::WordOfDb;

// Maps a level word to 0..20 by decibels. Below -54 dB gives 0, with tiny words held at -100. Each
// threshold must be exceeded, so -24.5 stays 19 and -23.5 reaches 20. Unity and anything louder
// give 20.
TEST(SpectrumLevel, FollowsTheThresholds)
{
    const struct {
        DWORD word;
        int level;
    } cases[] = {
        {0, 0},                // silence: the floor
        {1, 0},                // -138 dB, held at -100
        {WordOfDb(-60), 0},    //
        {WordOfDb(-54.5), 1},  // -54 reaches the first threshold
        {WordOfDb(-40.5), 10}, //
        {WordOfDb(-36.5), 14}, //
        {WordOfDb(-30.5), 17}, //
        {WordOfDb(-26.5), 19}, //
        {WordOfDb(-24.5), 19}, // -24 is not above -24
        {WordOfDb(-23.5), 20}, //
        {kMeterUnity, 20},     // 0 dB
        {0xFFFFFFFF, 20},      // louder than 0 dB
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.level, SpectrumLevelOf(c.word)) << std::hex << c.word;
}

class SpectrumTest : public audiotest::AudioWidgetTest {
protected:
    CSpectrum* ShowMeter(int columns = kSpectrumColumns)
    {
        // The bars span 700 px, whatever the column count.
        meter = Show(new CSpectrum(audiotest::SegmentNames(), columns, kSpectrumIntervalMs), RECT{50, 140, 750, 340});
        return meter;
    }
    // Band levels 10, 20, 5, 17, 0, 14, 19.
    void SetKnownLevels()
    {
        // The -200 entry is below -150, so band 5 gets the word 0 (silence) instead of a converted
        // value.
        const double db[] = {-40.5, -20, -45.5, -30.5, -200, -36.5, -26.5};
        for (int band = 1; band <= 7; ++band)
            audio->SetLevelWord(band, db[band - 1] < -150 ? 0 : WordOfDb(db[band - 1]));
    }
    std::vector<int> Columns()
    {
        std::vector<int> out;
        for (int i = 0; i < kSpectrumColumns; ++i) {
            IxElement* bar = meter->FindElement(IXFIND_ID, SPECTRUM_BAR_FIRST + i, nullptr, meter, meter);
            // -99 marks a column with no bar element; a bar that is shown but dark reads -1.
            out.push_back(bar ? bar->Query(IXQ_CURFRAME, nullptr) : -99);
        }
        return out;
    }
    CSpectrum* meter = nullptr;
};

TEST_F(SpectrumTest, AMeasurementSelectsAndReadsEveryBandAndLightsTheColumns)
{
    SetKnownLevels();
    ShowMeter();
    EXPECT_TRUE(meter->IsOpen());
    // Opening the meter is not enough to light it; every column stays at -1 until a measurement
    // runs.
    EXPECT_EQ((std::vector<int>(kSpectrumColumns, -1)), Columns());
    Send(ACMD_METERSTART, AEV_DEFAULT);
    EXPECT_TRUE(meter->IsRunning());
    audio->ClearMeterLog();
    Tick(kSpectrumIntervalMs);

    std::vector<std::string> expected;
    auto band = [&](int b) {
        expected.push_back("select " + std::to_string(b));
        expected.push_back("read " + std::to_string(b));
    };
    // Columns go in pairs: pair k selects and reads bands k/2+1 and k/2+2, so bands 1-2, 2-3 and
    // on to 6-7. Column 12 then reads band 7, and the virtual eighth band reads 7 and 1.
    for (int k = 0; k < 12; k += 2) {
        band(k / 2 + 1);
        band(k / 2 + 2);
    }
    band(7); // column 12
    band(7); // the virtual eighth band: band 7 less band 1
    band(1);
    EXPECT_EQ(expected, audio->MeterLog());
    // Even columns are a band's level less 1, such as 10-1 = 9; odd columns are the mean of their
    // neighbours less 1, such as (10+20)/2-1 = 14. The eighth band is 19-10 = 9, giving column 13
    // = (19+9)/2-1 = 13.
    EXPECT_EQ((std::vector<int>{9, 14, 19, 11, 4, 10, 16, 7, -1, 6, 13, 15, 18, 13}), Columns());
    EXPECT_TRUE(screenshot::ScreenMatchesReference());

    // A louder band 5 on the next tick lights its columns.
    audio->SetLevelWord(5, kMeterUnity);
    Tick(kSpectrumIntervalMs);
    // Band 5 at unity lifts column 8 from -1 to 20-1 = 19, and column 7 to (17+20)/2-1 = 17.
    EXPECT_EQ(19, Columns()[8]);
    EXPECT_EQ((17 + 20) / 2 - 1, Columns()[7]);
}

TEST_F(SpectrumTest, StopClearsTheColumnsAndEndsTheTimer)
{
    SetKnownLevels();
    ShowMeter();
    Send(ACMD_METERSTART, AEV_DEFAULT);
    Tick(kSpectrumIntervalMs);
    ASSERT_EQ(9, Columns()[0]);
    // Stop darkens every column at once and ends the timer; three more intervals then cause no
    // exchange at all.
    Send(ACMD_METERSTOP, AEV_DEFAULT);
    EXPECT_FALSE(meter->IsRunning());
    EXPECT_EQ((std::vector<int>(kSpectrumColumns, -1)), Columns());
    audio->ClearMeterLog();
    Tick(kSpectrumIntervalMs * 3);
    EXPECT_TRUE(audio->MeterLog().empty()) << "no measurement after the stop";
}

TEST_F(SpectrumTest, AnOddColumnCountLeavesTheLastPairHalf)
{
    SetKnownLevels();
    // With three columns, band 2 is read a second time for the last column, giving 9, (10+20)/2-1
    // = 14 and 20-1 = 19, and no fourth bar exists.
    ShowMeter(3);
    Send(ACMD_METERSTART, AEV_DEFAULT);
    audio->ClearMeterLog();
    Tick(kSpectrumIntervalMs);
    EXPECT_EQ((std::vector<std::string>{"select 1", "read 1", "select 2", "read 2", "select 2", "read 2"}),
              audio->MeterLog());
    EXPECT_EQ(9, Columns()[0]);
    EXPECT_EQ(14, Columns()[1]);
    EXPECT_EQ(19, Columns()[2]);
    EXPECT_EQ(-99, Columns()[3]) << "no fourth column";
}

TEST_F(SpectrumTest, ABandOutsideOneToSevenIsNotSelected)
{
    ShowMeter();
    audio->ClearMeterLog();
    // Only bands 1 to 7 can be selected; 0 and 8 fail without any exchange with the processor.
    EXPECT_FALSE(meter->SelectionLevelMeter(0));
    EXPECT_FALSE(meter->SelectionLevelMeter(8));
    EXPECT_TRUE(audio->MeterLog().empty());
    EXPECT_TRUE(meter->SelectionLevelMeter(4));
    EXPECT_EQ(4, audio->SelectedBand());
}

TEST_F(SpectrumTest, WithoutItsDriverTheMeterStaysDark)
{
    SetKnownLevels();
    // Uninstalled before the meter is made, so it never opens. Starting and ticking leave all
    // fourteen columns dark, and reads give 0.
    sim::CAudioProcessor::Uninstall();
    ShowMeter();
    EXPECT_FALSE(meter->IsOpen());
    Send(ACMD_METERSTART, AEV_DEFAULT);
    Tick(kSpectrumIntervalMs);
    EXPECT_EQ((std::vector<int>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}), Columns());
    EXPECT_EQ(0, meter->ReadLevelMeter());
}

TEST_F(SpectrumTest, AFailedExchangeGivesZero)
{
    SetKnownLevels();
    ShowMeter();
    ASSERT_TRUE(meter->SelectionLevelMeter(2));
    // Band 2 was set to -20 dB, which is level 20.
    EXPECT_EQ(20, meter->ReadLevelMeter());
    audio->SetMeterSilent(true);
    // While the processor is silent, selecting fails and reads give 0, so a tick lights nothing;
    // the next tick after it answers again lights column 0 at 9.
    EXPECT_FALSE(meter->SelectionLevelMeter(3));
    EXPECT_EQ(0, meter->ReadLevelMeter());
    Send(ACMD_METERSTART, AEV_DEFAULT);
    Tick(kSpectrumIntervalMs);
    EXPECT_EQ((std::vector<int>(kSpectrumColumns, -1)), Columns());
    audio->SetMeterSilent(false);
    Tick(kSpectrumIntervalMs);
    EXPECT_EQ(9, Columns()[0]);
}

} // namespace
