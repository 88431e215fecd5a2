// The Bluetooth model on the application's model center and the simulated
// audio processor, against a scripted bridge: the call's audio switches the
// processor's input to the phone and back (exact bytes), the hold flag keeps
// the call screens away, the reconnect command is retried a second apart at
// most five times, source changes stop the phone's audio, and the record
// keeps the bridge's properties.
#include "Source/models/BluetoothModel.h"
#include "Source/models/BluetoothUnit.h"

#include "Lib_cpp/frame/KernelFrame.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/bluetooth/BtProfile.h"
#include "Source/models/DummySourceModel.h"
#include "Source/models/ModelCenter.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/micom/Micom.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/models/DeviceSourceFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace modeltest;
using Bytes = std::vector<BYTE>;
using Calls = std::vector<std::pair<AudioIoctl, Bytes>>;

class BluetoothModelTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        std::filesystem::create_directories(unit.Host("NAND/DATA"));
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        center->SetInitialMute(TRUE);
        ASSERT_TRUE(center->Create());
        center->AudioOn();
        fm = new FakeModel(MODELID_FM, &log);
        center->Sources().RequestSource(fm, MRF_AUDIO, ZONE_MAIN);
        fm->Release();
        bridge = MakeFakeBridge(&log);
        model = new CBluetoothModel(bridge, DEVNO_BLUETOOTH);
        model->Release(); // the center's list holds it
        for (int id : {int(ACMD_BTCALLPOPUP), int(BTA_CALLIN), int(FID_OCCUR_USER_EVENT), int(FID_EXT_VC_RECOG),
                       int(FID_BTCALLSMALL), int(FID_EXT_LOOPBACK)})
            actions.push_back(std::make_unique<frametest::ActionListener>(id));
        kernel->DrainQueue();
        Pump();
        audio->ClearRecord();
        log.clear();
    }
    void TearDown() override
    {
        actions.clear();
        center->Destroy();
        center.reset();
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
        ModelFixture::TearDown();
    }
    void Send(int event)
    {
        bridge->Send(event);
        Pump();
    }
    Calls AudioCalls()
    {
        Calls out;
        for (const auto& call : audio->Calls())
            out.emplace_back(static_cast<AudioIoctl>(call.code), call.input);
        audio->ClearRecord();
        return out;
    }
    // The source switches among the audio processor's calls.
    Calls Switches()
    {
        Calls out;
        for (const auto& call : AudioCalls()) {
            if (call.first == AudioIoctl::MainSource)
                out.push_back(call);
        }
        return out;
    }
    // The actions the model queued, in order of their ids' listeners.
    Log Actions()
    {
        kernel->DrainQueue();
        Log out;
        for (auto& listener : actions) {
            for (const auto& h : listener->heard)
                out.push_back(N(h.code));
            listener->heard.clear();
        }
        return out;
    }
    Log Operations()
    {
        Log out;
        for (const std::string& line : Take(log)) {
            if (line.rfind("SetOperation", 0) == 0)
                out.push_back(line);
        }
        return out;
    }

    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::unique_ptr<CModelCenter> center;
    Log log;
    Log secondLog; // of a second model, which the center keeps to the end
    FakeModel* fm = nullptr;
    FakeBridgeObject* bridge = nullptr;
    CBluetoothModel* model = nullptr;
    std::vector<std::unique_ptr<frametest::ActionListener>> actions;
};

TEST_F(BluetoothModelTest, CallAudioSwitchesTheProcessorToThePhoneAndBack)
{
    Send(BTE_CALLAUDIO);
    const Calls on = AudioCalls();
    // Muted around the switch, the phone's input (6) in between.
    EXPECT_EQ(on,
              (Calls{{AudioIoctl::Mute, {1}},
                     {AudioIoctl::MainVolume, {0}},
                     {AudioIoctl::MainSource, {6}},
                     {AudioIoctl::MainVolume, {12}},
                     {AudioIoctl::Mute, {0}},
                     {AudioIoctl::MainVolume, {12}}}));
    EXPECT_EQ(audio->Value(AudioIoctl::MainSource), 6);
    EXPECT_TRUE(model->IsCallAudio());
    EXPECT_EQ(model->GetSavedSource(), MODELID_FM);
    // The owner of the zone stays the radio: only the input moved.
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_MAIN), MODELID_FM);
    EXPECT_EQ(Actions(), (Log{"10012", "10013", "10256", "10081"}));
    // The call's audio again: the screens are told, nothing switches.
    Send(BTE_OUTGOING);
    EXPECT_EQ(Switches(), Calls{});
    EXPECT_EQ(Actions(), (Log{"10012", "10013"}));
    // The call ends: back to the radio's input (3).
    Send(BTE_CALLEND);
    EXPECT_EQ(Switches(), (Calls{{AudioIoctl::MainSource, {3}}}));
    EXPECT_FALSE(model->IsCallAudio());
    EXPECT_EQ(model->GetSavedSource(), MODELID_BLUETOOTH);
    // Nothing saved: the end of the audio switches nothing.
    Send(BTE_CALLAUDIOOFF);
    EXPECT_EQ(Switches(), Calls{});
}

TEST_F(BluetoothModelTest, TheCallStateDecidesFromTheBridgesStatus)
{
    bridge->info[BTP_CALLAUDIO] = 1;
    Send(BTE_CALLSTATE);
    EXPECT_EQ(Switches(), (Calls{{AudioIoctl::MainSource, {6}}}));
    Send(BTE_CALLSTATE);
    EXPECT_EQ(Switches(), Calls{});
    bridge->info[BTP_CALLAUDIO] = 0;
    Send(BTE_CALLSTATE);
    EXPECT_EQ(Switches(), (Calls{{AudioIoctl::MainSource, {3}}}));
}

TEST_F(BluetoothModelTest, OnHoldTheCallScreensAreNotCalledButTheAudioSwitches)
{
    model->SetHold(TRUE);
    Send(BTE_CALLAUDIO);
    EXPECT_EQ(Actions(), (Log{"10256", "10081"}));
    EXPECT_FALSE(model->IsCallAudio());
    EXPECT_EQ(Switches(), (Calls{{AudioIoctl::MainSource, {6}}}));
    // Without a call-audio flag the end still switches back.
    Send(BTE_CALLEND);
    EXPECT_EQ(Switches(), (Calls{{AudioIoctl::MainSource, {3}}}));
    // A pending notice opens the small call popup at the next mode key.
    model->SetPendingNotify();
    kernel->Broadcast(ACMD_KEY_MODE, AEV_DEFAULT, 0);
    kernel->Broadcast(ACMD_KEY_MODE, AEV_DEFAULT, 0);
    EXPECT_EQ(Actions(), (Log{"10011"}));
}

TEST_F(BluetoothModelTest, TheReconnectCommandIsRetriedASecondApartAtMostFiveTimes)
{
    struct Case {
        const char* name;
        std::vector<int> answers;
        int tries;
    } cases[] = {
        {"accepted at once", {1}, 1},
        {"accepted at the third", {0, 0, 1}, 3},
        {"never accepted", {0, 0, 0, 0, 0, 0, 0}, 5},
    };
    // The record holds the reconnect flag; the start hands it to the bridge.
    bridge->info[BTP_RECONNECT] = 1;
    model->SaveLastStatus(AUXSAVE_RELEASED, 0);
    bridge->info[BTP_RECONNECT] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->answers.clear();
        bridge->Script("SetOperation 114", c.answers);
        const std::uint64_t start = platform::NowMs();
        {
            IxBusyScope busy(frame);
            kernel->Broadcast(ACMD_APPPREPARE, AEV_DEFAULT, 1);
        }
        for (int i = 0; i < 8; ++i) {
            clock.Advance(1000);
            Pump();
        }
        Log expected;
        for (int i = 0; i < c.tries; ++i)
            expected.push_back("SetOperation 114 0 at " + N(static_cast<long long>(start) + 1000 * i));
        EXPECT_EQ(Operations(), expected);
        // The bridge confirms the accepted command: the next may go out.
        Send(BTOP_RECONNECT);
        EXPECT_EQ(model->Requests().GetPendingPlayMode(), 0);
    }
    EXPECT_EQ(bridge->info[BTP_RECONNECT], 1);
    // At a plain start, or without the reconnect flag, nothing is sent.
    kernel->Broadcast(ACMD_APPPREPARE, AEV_DEFAULT, 0);
    bridge->info[BTP_RECONNECT] = 0;
    model->SaveLastStatus(AUXSAVE_RELEASED, 0);
    kernel->Broadcast(ACMD_APPPREPARE, AEV_DEFAULT, 1);
    EXPECT_EQ(Operations(), Log{});
}

TEST_F(BluetoothModelTest, ASourceChangeStopsThePhoneAudioOnlyForMediaSources)
{
    struct Case {
        int source;
        int audioState;
        BOOL hold;
        bool stops;
    } cases[] = {
        {MODELID_FM, 2, FALSE, true},         {MODELID_MUSIC, 2, FALSE, true}, {MODELID_DAB, 2, FALSE, true},
        {MODELID_IPODAUDIO, 2, FALSE, true},  {MODELID_FM, 1, FALSE, false},   {MODELID_FM, 2, TRUE, false},
        {MODELID_BLUETOOTH, 2, FALSE, false}, {MODELID_NAVI, 2, FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        bridge->info[BTP_AUDIOSTATE] = c.audioState;
        model->SetHold(c.hold);
        kernel->Broadcast(MCA_SOURCECHANGED, AEV_DEFAULT, c.source);
        const Log ops = Operations();
        EXPECT_EQ(ops.size(), c.stops ? 1u : 0u);
        if (!ops.empty()) {
            EXPECT_EQ(ops[0].rfind("SetOperation 71 0", 0), 0u);
            Send(BTOP_AUDIOSTOP); // a report of another code would not confirm it
        }
    }
}

TEST_F(BluetoothModelTest, VoiceEventsAndTheLoopbackReachTheirTargets)
{
    kernel->Broadcast(FID_EXT_VC_ACTIVE, AEV_DEFAULT, 1);
    Log ops = Operations();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].rfind("SetOperation 106 1", 0), 0u);
    // The command waits to be confirmed before the next one goes out.
    kernel->Broadcast(FID_EXT_BTREDIAL, AEV_DEFAULT, 0);
    EXPECT_EQ(Operations(), Log{});
    Send(BTOP_VOICE);
    Send(BTOP_VOICE);
    Send(AUXN_LASTOWN + 38); // any code above the common ones is passed on
    Send(BTE_LOOPBACK);
    EXPECT_EQ(Actions(), (Log{"10445"}));
}

TEST_F(BluetoothModelTest, ADeviceChangeReachesTheViewsOnceWithOrWithoutTheConnection)
{
    frametest::ActionListener views(MODELID_BLUETOOTH);
    auto deviceNotices = [&] {
        kernel->DrainQueue();
        const long n = std::count_if(views.heard.begin(), views.heard.end(),
                                     [](const auto& h) { return h.kind == AUXN_PLAYOUTCOME && h.value == 1; });
        views.heard.clear();
        return n;
    };
    const int deviceChanged = static_cast<int>(devices::BtReport::DeviceChanged);
    ASSERT_FALSE(model->Connection().IsDeviceReady());
    Send(deviceChanged);
    EXPECT_EQ(1, deviceNotices());
    ASSERT_EQ(1, model->Connection().ConnectDevice());
    Send(static_cast<int>(devices::BridgeReport::Initialized));
    ASSERT_TRUE(model->Connection().IsDeviceReady());
    deviceNotices();
    Send(deviceChanged);
    EXPECT_EQ(1, deviceNotices());
}

TEST_F(BluetoothModelTest, TheRecordKeepsTheBridgesPropertiesAndTheReconnectFlag)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(model->RecordValue(i), (std::vector<int>{12, 12, 11, 0})[static_cast<size_t>(i)]);
    bridge->info[BTP_FIRST] = 5;
    bridge->info[BTP_SECOND] = 6;
    bridge->info[BTP_THIRD] = 7;
    bridge->info[BTP_RECONNECT] = 1;
    platform::DebugCapture debug;
    model->SaveLastStatus(AUXSAVE_POSITION, 0);
    EXPECT_TRUE(debug.Contains("[CBluetoothModel] SaveLastStatus(), when=[-1], Reconnect=[FALSE] \r\n"));
    EXPECT_EQ(model->RecordValue(0), 5);
    EXPECT_EQ(model->RecordValue(3), 0);
    // Clean-up asks the bridge and keeps the reconnect flag.
    kernel->Broadcast(ACMD_APPCLEANUP, AEV_DEFAULT, 1);
    EXPECT_EQ(model->RecordValue(3), 1);
    // A new model reads the record back and hands it to the bridge.
    FakeBridgeObject* second = MakeFakeBridge(&secondLog);
    auto* again = new CBluetoothModel(second, DEVNO_BLUETOOTH);
    EXPECT_EQ(again->RecordValue(1), 6);
    again->ConnectWithRecord();
    EXPECT_EQ(secondLog, (Log{"GetInfo 9 5", "GetInfo 11 6", "GetInfo 13 7", "GetInfo 33 1", "Initialize window"}));
    EXPECT_EQ(second->info[BTP_RECONNECT], 1);
    again->SystemInit();
    EXPECT_EQ(again->RecordValue(0), 12);
    again->Release();
    EXPECT_NE(std::find(log.begin(), log.end(), "GetInfo 31 1"), log.end());
}

TEST_F(BluetoothModelTest, TheBareSourceIsMadeOnceAndHoldsAZone)
{
    CDummySourceModel* bare = GetDummySourceModel();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetModelId(), MODELID_BARE);
    EXPECT_EQ(GetDummySourceModel(), bare);
    EXPECT_EQ(bare->GetRefCount(), 1);
    center->Sources().RequestSource(bare, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_BARE);
    EXPECT_EQ(bare->GetStatus() & (MSB_AUDIO1 | MSB_VIDEO1), static_cast<DWORD>(MSB_AUDIO1 | MSB_VIDEO1));
}

} // namespace

// ---------------------------------------------------------------------------
// The bridge's unit and the get-or-create function

TEST_F(BluetoothModelTest, TheUnitAnswersOnAnyThreadAndCarriesRequestsOutOnTheModelsThread)
{
    constexpr int kPostedCode = 12345;
    frametest::ActionListener posted(kPostedCode);
    CBluetoothUnit unit;
    std::thread worker([&unit] {
        unit.SetBridgeMute(true);
        unit.SetCallAudio(true);
        unit.PostAction(kPostedCode, AEV_DEFAULT, 7);
    });
    worker.join();
    // Answered at once; the center is left to its own thread.
    EXPECT_TRUE(unit.BridgeMuted());
    EXPECT_EQ(0, center->GetBridgeMute());
    Pump();
    kernel->DrainQueue();
    EXPECT_NE(0, center->GetBridgeMute());
    EXPECT_EQ(1, audio->Value(AudioIoctl::CallAudio));
    ASSERT_EQ(1u, posted.heard.size());
    EXPECT_EQ(7, posted.heard[0].value);

    EXPECT_TRUE(unit.StorageRoot(DEVNO_SD0).IsEmpty());
    unit.Refresh(true, false, u"\\Storage Card");
    EXPECT_TRUE(unit.OwnsMainAudio());
    EXPECT_FALSE(unit.BridgeMuted());
    EXPECT_EQ(std::u16string(u"\\Storage Card"), std::u16string(unit.StorageRoot(DEVNO_SD0).Text()));
    EXPECT_TRUE(unit.StorageRoot(DEVNO_SD1).IsEmpty());
    unit.Activated(false);
    EXPECT_FALSE(unit.OwnsMainAudio());
}

TEST_F(BluetoothModelTest, GetOrCreateAnswersTheListedModel)
{
    CBluetoothModel* same = GetBluetoothModel();
    EXPECT_EQ(model, same);
    if (same)
        same->Release();
}

class BluetoothFactoryTest : public BluetoothModelTest {
protected:
    void SetUp() override
    {
        BluetoothModelTest::SetUp();
        // The model of the base fixture goes: the center's list drops it.
        center->Models().ForgetModel(model);
        model->Release();
        model = nullptr;
    }
};

TEST_F(BluetoothFactoryTest, GetOrCreateMakesTheModelOnceOverTheModuleBridge)
{
    CBluetoothModel* made = GetBluetoothModel();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(MODELID_BLUETOOTH, made->GetModelId());
    EXPECT_NE(nullptr, dynamic_cast<XxBluetoothModelBridge*>(made->GetBridge()));
    CBluetoothModel* again = GetBluetoothModel();
    EXPECT_EQ(made, again);
    again->Release();
    made->Release();
}
