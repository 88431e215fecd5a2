// The FM model end to end on the simulated board: made by its get-or-create
// function over the real radio bridge and the micom's tuner, it seeks to the
// board's stations both ways round the band, fills its presets with a BSM,
// and after the unit stops and starts again on the same root (the model
// center and the model made anew, the micom keeping its status block) comes
// back on the same frequency with the same presets.
#include "Source/base/UnitLink.h"
#include "Source/devices/tuner/RadioBridgeDevice.h"
#include "Source/models/ModelCenter.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/micom/Micom.h"
#include "tests/wren/models/RadioFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace radiotest;

class RadioBoardTest : public RadioFixture {
protected:
    void SetUp() override
    {
        RadioFixture::SetUp();
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        micom->Tuner().SetStations(true, {{8910, 60, true, 0, {}}, {9510, 40, false, 0, {}}, {10490, 30, true, 0, {}}});
        GetUnitLink().OpenDevices();
        Start();
    }
    void TearDown() override
    {
        Stop();
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
        RadioFixture::TearDown();
    }
    // The unit starts: the center, then the FM model as a screen gets it,
    // which takes the main zone's audio.
    void Start()
    {
        center = std::make_unique<CModelCenter>();
        center->SetInitialMute(TRUE);
        ASSERT_TRUE(center->Create());
        model = GetFMRadioModel();
        ASSERT_NE(model, nullptr);
        bridge = dynamic_cast<devices::XxRadioBridgeDevice*>(model->GetBridge());
        ASSERT_NE(bridge, nullptr);
        center->StartSources();
        center->Sources().RequestSource(model, MRF_AUDIO, ZONE_MAIN);
        Settle();
    }
    // ACC off: the sources stop (the source goes), the unit ends.
    void Stop()
    {
        if (!center)
            return;
        center->StopSources();
        Close();
        center->Destroy();
        center.reset();
        bridge = nullptr;
    }
    // Waits until the bridge's worker has no search left, then lets its
    // reports reach the model.
    void Settle()
    {
        while (bridge->State() != devices::SearchState::None || bridge->GetState() == IXTHREAD_EXECUTING
               || bridge->GetState() == IXTHREAD_START_REQUESTED)
            std::this_thread::yield();
        Wait(0);
    }
    // A seek to its end, finished as a screen finishes it when the key is up.
    void Seek(BOOL up)
    {
        ASSERT_EQ(model->Search().StartSeek(up), 1);
        Settle();
        EXPECT_FALSE(model->Search().IsSeeking());
        model->Search().FinishSeek();
        Settle();
    }

    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::unique_ptr<CModelCenter> center;
    devices::XxRadioBridgeDevice* bridge = nullptr;
};

TEST_F(RadioBoardTest, SeekFindsTheBoardsStationsRoundTheBand)
{
    EXPECT_EQ(model->GetState(), RADIO_TUNED);
    EXPECT_EQ(micom->Tuner().Frequency(), 8750);
    for (int expected : {8910, 9510, 10490, 8910}) {
        Seek(TRUE);
        EXPECT_EQ(model->GetFrequency(), expected);
        EXPECT_EQ(micom->Tuner().Frequency(), expected);
        EXPECT_EQ(model->GetState(), RADIO_TUNED);
    }
    Seek(FALSE);
    EXPECT_EQ(model->GetFrequency(), 10490);
    EXPECT_EQ(micom->Tuner().Frequency(), 10490);
    EXPECT_EQ(model->GetMuteWord(), 0);
}

TEST_F(RadioBoardTest, ABsmFillsThePresetsAndARestartComesBackTheSame)
{
    ASSERT_EQ(model->Search().StartBsm(0, 0), 1);
    Settle();
    EXPECT_FALSE(model->Search().IsBsmRunning());
    EXPECT_EQ(Presets(), (std::vector<int>{8910, 9510, 10490, 9590, 9810, 10270, 10770, 10800}));
    EXPECT_EQ(model->GetFrequency(), 8910);
    EXPECT_EQ(micom->Tuner().Frequency(), 8910);
    Seek(TRUE);
    ASSERT_EQ(model->GetFrequency(), 9510);
    const std::vector<int> presets = Presets();
    const std::vector<int> found = *model->GetFoundList();

    Stop();
    micom->Tuner().SetStations(true, {}); // nothing to seek to: only what was kept counts
    Start();
    EXPECT_EQ(model->GetFrequency(), 9510);
    EXPECT_EQ(micom->Tuner().Frequency(), 9510);
    EXPECT_EQ(Presets(), presets);
    EXPECT_EQ(*model->GetFoundList(), found);
}

TEST_F(RadioBoardTest, ARestartAfterABandChangeComesBackOnThatBand)
{
    model->SelectBand(2);
    Settle();
    model->TuneTo(10490);
    Settle();
    Stop();
    Start();
    EXPECT_EQ(model->GetBandIndex(), 2);
    EXPECT_EQ(model->GetFrequency(), 10490);
    EXPECT_EQ(micom->Tuner().Frequency(), 10490);
}

} // namespace
