// The DVD model made by its get-or-create function over the DVD bridge and
// a scripted deck driver: it posts the DVD detach action when it is made
// and when its last resource goes (once), turns the bridge's loader reports
// into the tilt's disc-operation action (not while a disc is drawn in), and
// browses through the bridge's tree; next and previous are the deck's own
// steps; the main zone taken while the DVD holds the second opens the deck
// again only while it knows no disc; a connection asked before the deck was
// opened opens it, so that the disc's going ends the connection.
#include "Source/models/DVDModel.h"

#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/devices/dvd/DvdSendThread.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/io/Device.h"
#include "tests/wren/models/ModelFixture.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace modeltest;
using Bytes = std::vector<BYTE>;

class DVDModelTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        platform::RegisterDevice(u"DVD1:", driver);
        detaches = std::make_unique<frametest::ActionListener>(IXA_DEVICENOTICE);
        operations = std::make_unique<frametest::ActionListener>(FID_EXT_TILT_DVDOPER);
        model = GetDVDModel();
        ASSERT_NE(model, nullptr);
        // The test runs the bridge's rounds: its worker never starts.
        static_cast<devices::IxDVDBridge*>(model->GetBridge())->RunRoundsByCaller();
    }
    void TearDown() override
    {
        if (center)
            center->Devices().SetDeviceManager(nullptr);
        events.reset();
        table.reset();
        center.reset();
        if (model)
            model->Release();
        detaches.reset();
        operations.reset();
        platform::UnregisterDevice(u"DVD1:");
        ModelFixture::TearDown();
    }
    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            Pump();
            kernel->DrainQueue();
        }
    }
    // The deck opened and its disc read as the unit connects the model: a
    // model center whose device table holds the deck once it opened, the
    // table's reports passed on to the model as the shell passes them.
    void ConnectDeck()
    {
        center = std::make_unique<IxModelCenter>(50, 50, 0, 0);
        table = std::make_unique<IxDeviceManager>(FALSE);
        ASSERT_NE(table->AddDevice(DEVNO_DVD, nullptr, 60000, 1, 0, 0), nullptr);
        center->Devices().SetDeviceManager(table.get());
        table->Start(FALSE, nullptr);
        events = std::make_unique<frametest::ActionListener>(IXA_DEVICEEVENT);
        SettleDevices();
        auto* bridge = static_cast<devices::IxDVDBridge*>(model->GetBridge());
        model->ConnectDevice();
        bridge->Post(devices::BridgeReport::Opened); // the deck's start-up ended
        SettleDevices();
        // The disc's information gathered: the bridge runs.
        bridge->Cleanup(0, 0);
        bridge->Post(devices::BridgeReport::Initialized);
        SettleDevices();
    }
    void SettleDevices()
    {
        for (int i = 0; i < 3; ++i) {
            Settle();
            for (const auto& h : std::exchange(events->heard, {}))
                if (h.value == DEVNO_DVD)
                    model->DeviceStateIsChanged(DEVNO_DVD, h.kind);
        }
    }
    // The kind and value of each action heard since the last look.
    static Log Heard(frametest::ActionListener& listener)
    {
        Log out;
        for (const auto& h : listener.heard)
            out.push_back(N(h.kind) + " " + N(h.value));
        listener.heard.clear();
        return out;
    }
    // The deck's reply, read as on the notifier's signal.
    void Reply(BYTE command, const Bytes& parameters)
    {
        Read(command, parameters);
        Settle();
    }
    // The deck's reply read, its report not handled yet.
    void Read(BYTE command, const Bytes& parameters)
    {
        Bytes frame{devices::kDvdFromDeck, static_cast<BYTE>(parameters.size() + 3), 0x0C, command};
        frame.insert(frame.end(), parameters.begin(), parameters.end());
        BYTE sum = 0;
        for (std::size_t i = 2; i < frame.size(); ++i)
            sum = static_cast<BYTE>(sum + frame[i]);
        frame.push_back(sum);
        driver->AddReadData(frame);
        ASSERT_EQ(command, static_cast<devices::IxDVDBridge*>(model->GetBridge())->ReceiveOnce());
    }

    std::shared_ptr<platform::RecordingDevice> driver = std::make_shared<platform::RecordingDevice>();
    std::unique_ptr<frametest::ActionListener> detaches;
    std::unique_ptr<frametest::ActionListener> operations;
    CDVDModel* model = nullptr;
    std::unique_ptr<IxModelCenter> center;
    std::unique_ptr<IxDeviceManager> table;
    std::unique_ptr<frametest::ActionListener> events;
};

const std::string kDetach = N(AEV_DETACH) + " " + N(DEVNO_DVD);

TEST_F(DVDModelTest, ItIsMadeOverTheDvdBridgeWithItsNotifierRunningAndPostsItsDetach)
{
    EXPECT_EQ(MODELID_DVD, model->GetModelId());
    EXPECT_NE(nullptr, dynamic_cast<devices::IxDVDBridge*>(model->GetBridge()));
    ASSERT_NE(nullptr, model->GetNotifier());
    EXPECT_TRUE(model->GetNotifier()->IsRunning());
    // The browse root is the bridge's.
    EXPECT_NE(nullptr, model->GetRoot());
    Settle();
    EXPECT_EQ((Log{kDetach}), Heard(*detaches));
}

TEST_F(DVDModelTest, OnlyTheLastResourceGoingPostsOneDetach)
{
    Settle();
    Heard(*detaches);
    DWORD granted = 0;
    model->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
    model->ReleaseSource(&granted, MRF_AUDIO, ZONE_MAIN);
    Settle();
    EXPECT_TRUE(Heard(*detaches).empty());
    model->ReleaseSource(&granted, MRF_VIDEO, ZONE_MAIN);
    model->ReleaseSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
    Settle();
    EXPECT_EQ((Log{kDetach}), Heard(*detaches));
}

TEST_F(DVDModelTest, TheLoaderReportTellsTheTiltItsStepButNotTheDiscDrawnIn)
{
    const struct {
        BYTE loader;
        Log posted;
    } cases[] = {
        {3, {}},
        {4, {N(AEV_DEFAULT) + " 4"}},
        {1, {N(AEV_DEFAULT) + " 1"}},
        {0, {N(AEV_DEFAULT) + " 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.loader));
        Reply(0x19, {0, c.loader});
        EXPECT_EQ(c.posted, Heard(*operations));
    }
}

// The disc going out while the second zone plays it: the bare source takes
// the zone, whether the page heard the deck's ejecting, or only what came
// after it (ejecting and ejected read before either report was handled),
// or the slot empty.
TEST_F(DVDModelTest, TheDiscGoingOutLetsTheSecondZoneGo)
{
    const struct {
        const char* name;
        Bytes loaders;
    } cases[] = {
        {"ejecting", {2}},
        {"ejecting and ejected at once", {2, 1}},
        {"ejected", {1}},
        {"no disc", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IxModelCenter center(50, 50, 0, 0);
        Reply(0x19, {0, 4});
        center.Sources().RequestSource(model, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
        ASSERT_EQ(center.Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_DVD);
        for (BYTE loader : c.loaders)
            Read(0x19, {0, loader});
        Settle();
        EXPECT_EQ(center.Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_BARE);
        if (IxModel* bare = center.Models().FindModel(MODELID_BARE))
            center.Sources().ReleaseSource(bare, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
        Settle();
        center.Models().ReleaseAllModels(); // the case's bare source, which its center lists
    }
    // A disc drawn in or loaded leaves the zone where it is.
    IxModelCenter center(50, 50, 0, 0);
    center.Sources().RequestSource(model, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
    Read(0x19, {0, 3});
    Read(0x19, {0, 4});
    Settle();
    EXPECT_EQ(center.Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_DVD);
    center.Sources().ReleaseSource(model, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
    Settle();
}

// Next and previous are the deck's own steps, playing or paused, with or
// without a browse target: its next-track command, 0x24 next, 0x25 back.
TEST_F(DVDModelTest, NextAndPreviousAreTheDecksOwnSteps)
{
    const struct {
        int direction;
        Bytes frame;
    } cases[] = {
        {1, {0xE1, 0x03, 0x08, 0x24, 0x2C}},
        {0, {0xE1, 0x03, 0x08, 0x25, 0x2D}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        driver->ClearCalls();
        EXPECT_TRUE(model->RequestSkip(c.direction));
        std::vector<Bytes> written;
        for (const auto& call : driver->CallsOf(platform::RecordingDevice::CallKind::Write))
            written.push_back(call.input);
        EXPECT_EQ((std::vector<Bytes>{c.frame}), written);
        // Apart from a second press of the same step.
        clock.Advance(1000);
    }
}

// A title played to its end: the deck stands, and the model with it (the
// play key is a play again, not a pause to a deck that plays nothing); play
// sends the deck's play, which starts the disc again.
TEST_F(DVDModelTest, ADeckStandingAtATitlesEndStopsTheModelAndPlayStartsItAgain)
{
    auto* bridge = static_cast<devices::IxDVDBridge*>(model->GetBridge());
    ConnectDeck();
    Reply(0x20, {0, 0}); // play status: playing
    EXPECT_TRUE(model->IsPlaying());
    Reply(0x20, {0, 2}); // play status: stopped
    EXPECT_FALSE(model->IsPlaying());
    driver->ClearCalls();
    model->PlayCurrent();
    bridge->Execute();
    std::vector<Bytes> written;
    for (const auto& call : driver->CallsOf(platform::RecordingDevice::CallKind::Write))
        written.push_back(call.input);
    EXPECT_EQ((std::vector<Bytes>{{0xE1, 0x04, 0x08, 0x20, 0x01, 0x29}}), written);
}

// The deck stops (the disc's end) while the model is not connected to it
// (ACC off and on): the model did not hear the stop and holds its play,
// and play still starts the deck that stands.
TEST_F(DVDModelTest, PlayStartsADeckThatStoppedWhileTheModelWasNotConnected)
{
    auto* bridge = static_cast<devices::IxDVDBridge*>(model->GetBridge());
    ConnectDeck();
    Reply(0x20, {0, 0}); // play status: playing
    ASSERT_TRUE(model->IsPlaying());
    model->ActionIsInvoked(ACMD_DVD_DISCONNECT, AEV_DEFAULT, 0);
    Reply(0x20, {0, 2}); // play status: stopped, unheard
    driver->ClearCalls();
    model->PlayCurrent();
    bridge->Execute();
    std::vector<Bytes> written;
    for (const auto& call : driver->CallsOf(platform::RecordingDevice::CallKind::Write))
        written.push_back(call.input);
    EXPECT_EQ((std::vector<Bytes>{{0xE1, 0x04, 0x08, 0x20, 0x01, 0x29}}), written);
}

// The disc read again after ACC on, before the model heard its connection:
// where the deck stands (a DVD's chapter) and the count come to the page
// all the same.
TEST_F(DVDModelTest, TheDiscsRefreshGivesWhereTheDeckStandsThoughNotConnected)
{
    auto* bridge = static_cast<devices::IxDVDBridge*>(model->GetBridge());
    Reply(0x18, {1});             // power on
    Reply(0x01, {2});             // a DVD
    Reply(0x23, {1, 0, 3});       // three chapters
    Reply(0x21, {1, 2, 0, 0, 5}); // title 1, chapter 2, 5 s
    ASSERT_EQ(-1, model->GetTrackNumber());
    bridge->SetOperation(static_cast<int>(devices::DvdOperation::Refresh), 0); // reports 34 and 35
    Settle();
    EXPECT_EQ(1, model->GetTrackNumber()); // counted from 0
    EXPECT_EQ(3, model->GetTrackTotal());
}

// A disc's length stands for that disc only: a video CD's (its stand-in for
// the length it does not tell) is not the length of the data disc that
// follows it, whose own the deck has not told yet.
TEST_F(DVDModelTest, TheLengthOfTheDiscBeforeIsNotTheNextDiscs)
{
    auto* bridge = static_cast<devices::IxDVDBridge*>(model->GetBridge());
    const auto refresh = [&] {
        bridge->SetOperation(static_cast<int>(devices::DvdOperation::Refresh), 0);
        Settle();
    };
    Reply(0x18, {1});             // power on
    Reply(0x19, {0, 4});          // loaded
    Reply(0x01, {4});             // a video CD
    Reply(0x21, {0, 1, 0, 0, 5}); // track 1, 5 s
    refresh();
    ASSERT_GE(model->GetLength(), 1);
    for (const BYTE loader : {2, 1, 0, 3, 4}) // out, and the next one in
        Reply(0x19, {0, loader});
    bridge->Initialize(0, 0);     // read as the disc it is
    Reply(0x01, {8});             // a data disc
    Reply(0x21, {0, 1, 0, 0, 1}); // its first file, 1 s
    refresh();
    EXPECT_LT(model->GetLength(), 1);
}

// The deck tells nothing of a disc that went out: a refresh asked between
// the next disc's coming in and its read (the page opened again for it)
// gives no length of the video CD before, though the deck told times of it
// on its way out and of the next disc before its read.
TEST_F(DVDModelTest, ADiscGoneLeavesNoLengthForTheNextDiscsPage)
{
    auto* bridge = static_cast<devices::IxDVDBridge*>(model->GetBridge());
    const auto refresh = [&] {
        bridge->SetOperation(static_cast<int>(devices::DvdOperation::Refresh), 0);
        Settle();
    };
    Reply(0x18, {1});             // power on
    Reply(0x19, {0, 4});          // loaded
    Reply(0x01, {4});             // a video CD
    Reply(0x21, {0, 1, 0, 0, 5}); // track 1, 5 s
    refresh();
    ASSERT_GE(model->GetLength(), 1);
    Reply(0x19, {0, 2});                   // ejecting
    Reply(0x21, {0, 1, 0, 0, 6});          // its last time, on the way out
    for (const BYTE loader : {1, 0, 3, 4}) // out, and the next one in
        Reply(0x19, {0, loader});
    Reply(0x21, {0, 1, 0, 0, 0}); // the next disc's first time, not read yet
    refresh();
    EXPECT_LT(model->GetLength(), 1);
    XxTargetInfo info;
    ASSERT_TRUE(bridge->GetTargetInfo(static_cast<int>(devices::TargetInfoCode::NameAndTimes), &info));
    EXPECT_LT(info.total, 1);
    EXPECT_EQ(0, info.elapsed); // the next disc's
}

// The rear seats watch the DVD (the second zone), and the main screen takes
// it too: the deck is opened again (the bridge broadcasts its attach) only
// while it knows no disc (status 87's type below 2); a further take of the
// second zone opens nothing.
TEST_F(DVDModelTest, TheMainZoneTakenWhileTheDvdHoldsTheSecondOpensTheDeckOnlyWithoutAKnownDisc)
{
    const struct {
        BYTE command;
        Bytes reply;
        int attaches;
    } cases[] = {
        {0x19, {0, 4}, 1}, // loader: a disc loaded, not read yet
        {0x01, {2}, 0},    // disc type: DVD-Video
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        IxModelCenter center(50, 50, 0, 0);
        center.Sources().RequestSource(model, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
        ASSERT_EQ(center.Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_DVD);
        Reply(c.command, c.reply);
        frametest::ActionListener broadcasts(IXA_MODELBROADCAST);
        DWORD granted = 0;
        model->TakeSource(&granted, MRF_AUDIO, ZONE_SECOND);
        Settle();
        EXPECT_TRUE(broadcasts.heard.empty());
        center.Sources().RequestSource(model, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        Settle();
        EXPECT_EQ(center.Sources().GetSourceOwnerId(ZONE_MAIN), MODELID_DVD);
        const frametest::ActionListener::Heard attach{IXA_MODELBROADCAST, AEV_ATTACH, MODELID_DVD};
        EXPECT_EQ(c.attaches, std::count(broadcasts.heard.begin(), broadcasts.heard.end(), attach));
        center.Sources().ReleaseSource(model, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        center.Sources().ReleaseSource(model, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
        Settle();
    }
}

// The deck asked for its disc while the device table does not hold it (a
// disc's page shown again with its model not ready): the model opens the
// deck, which the table then holds, and the disc going (the detach a new
// disc brings) ends the connection. Connected past the table, the model
// never heard a detach: it stayed connected to every later disc, read with
// the earlier one's tree and sent its page before the read.
TEST_F(DVDModelTest, AConnectionAskedBeforeTheDeckWasOpenedEndsWhenTheDiscGoes)
{
    ConnectDeck();
    ASSERT_TRUE(model->IsDeviceReady());
    PushGlobalAction(IXA_FORCENOTICE, AEV_DETACH, DEVNO_DVD); // a new disc drawn in
    SettleDevices();
    EXPECT_FALSE(model->IsDeviceReady());
}

} // namespace
