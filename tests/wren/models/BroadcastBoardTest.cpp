// The DMB model end to end on the simulated board: made by its get-or-create
// function over the real bridge and the board's module, it scans the
// region's services, tunes a channel, hears the reception go when the
// service goes off air, and after the unit stops and starts again on the
// same root (the model center and the model made anew, the micom keeping
// its status block, the module reset meanwhile) tunes the same channel
// again.
#include "Source/base/UnitLink.h"
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/devices/dmb/DmbChannelStore.h"
#include "Source/devices/dmb/ExDeviceDMB.h"
#include "Source/models/DMBModel.h"
#include "Source/models/ModelCenter.h"
#include "platform/io/Serial.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/kit/Scheduler.h"
#include "sim/micom/Micom.h"
#include "tests/devices/dmb/DmbBoard.h"
#include "tests/wren/models/RadioFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace radiotest;

constexpr int kPollMs = 500;

class BroadcastBoardTest : public RadioFixture {
protected:
    void SetUp() override
    {
        RadioFixture::SetUp();
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        devices::CloseDmbProgramPort();
        platform::RegisterSerialPeer(u"COM1:", runTime);
        runTime->Faults().Clear();
        runTime->SetSilent(false);
        std::string error;
        ASSERT_TRUE(
            runTime->LoadBroadcasts("region Seoul\nensemble 12\ntv 1 60 KBS1\nensemble 0\ntv 5 50 MBC\n", &error))
            << error;
        OnAir();
        devices::ChannelStore(true).clear();
        devices::ChannelStore(false).clear();
        GetUnitLink().OpenDevices();
        Start();
    }
    void TearDown() override
    {
        Stop();
        sim::CBoardScheduler::Shared().Cancel(runTime.get());
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
        RadioFixture::TearDown();
    }
    void OnAir()
    {
        if (runTime->AirState() != sim::CDmbRunTime::Air::OnAir)
            Reset();
    }
    // The module's reset, and the moment it is silent after it on the
    // board's clock.
    void Reset()
    {
        runTime->Reset();
        clock.Advance(sim::CDmbRunTime::kResetMs);
        sim::CBoardScheduler::Shared().Settle();
        ASSERT_EQ(runTime->AirState(), sim::CDmbRunTime::Air::OnAir);
    }
    // The unit starts: the center, then the DMB model as its screen gets
    // it, which takes the main zone's audio.
    void Start()
    {
        center = std::make_unique<CModelCenter>();
        center->SetInitialMute(TRUE);
        ASSERT_TRUE(center->Create());
        dmb = GetDMBModel();
        ASSERT_NE(dmb, nullptr);
        bridge = dynamic_cast<devices::XxDMBBridgeDevice*>(dmb->GetBridge());
        ASSERT_NE(bridge, nullptr);
        dmb->Reception().SetStatusPoll(kPollMs);
        center->StartSources();
        center->Sources().RequestSource(dmb, MRF_AUDIO, ZONE_MAIN);
        Wait(0);
    }
    // ACC off: the sources stop, the unit ends.
    void Stop()
    {
        if (!center)
            return;
        center->StopSources();
        if (dmb)
            dmb->Release();
        dmb = nullptr;
        bridge = nullptr;
        center->Destroy();
        center.reset();
    }
    // Moves the board's clock while the bridge's worker waits, until the
    // bridge is free, then lets its reports reach the model.
    void RunWorker()
    {
        while (bridge->Busy() != devices::DmbBusy::Free || bridge->GetState() == IXTHREAD_EXECUTING) {
            if (bridge->IsAtRest() && bridge->Busy() != devices::DmbBusy::Free) {
                clock.Advance(20);
                sim::CBoardScheduler::Shared().Settle();
            } else {
                std::this_thread::yield();
            }
        }
        Wait(0);
    }

    std::shared_ptr<sim::CDmbRunTime> runTime = dmbtest::TheBoard().runTime;
    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::unique_ptr<CModelCenter> center;
    CDMBModel* dmb = nullptr;
    devices::XxDMBBridgeDevice* bridge = nullptr;
};

TEST_F(BroadcastBoardTest, AScannedChannelIsTunedHeardAndTunedAgainAfterARestart)
{
    EXPECT_EQ(dmb->GetBandChannelCount(), 0) << "nothing scanned yet";
    ASSERT_EQ(dmb->Scan().StartScan(), 1);
    RunWorker();
    EXPECT_EQ(dmb->GetState(), RADIO_IDLE);
    ASSERT_EQ(dmb->GetBandChannelCount(), 2);
    IxString name;
    ASSERT_TRUE(dmb->GetChannelName(1, name));
    EXPECT_EQ(std::u16string(name.Text()), u"[CH 11] KBS1");

    ASSERT_EQ(dmb->SelectChannel(1), 1);
    Wait(0);
    EXPECT_EQ(dmb->GetState(), RADIO_TUNED);
    EXPECT_EQ(runTime->TunedName(), "KBS1");
    Wait(kPollMs);
    EXPECT_EQ(dmb->GetIndicatorValue(), 60);
    ASSERT_TRUE(runTime->SetLevel("KBS1", 0));
    Wait(kPollMs);
    EXPECT_EQ(dmb->GetIndicatorValue(), 0) << "off air";
    ASSERT_TRUE(runTime->SetLevel("KBS1", 60));

    Stop();
    Reset(); // tuned to nothing when it comes back
    ASSERT_EQ(runTime->TunedName(), "");
    Start();
    EXPECT_EQ(dmb->GetFrequency(), 1);
    EXPECT_EQ(runTime->TunedName(), "KBS1");
}

} // namespace
