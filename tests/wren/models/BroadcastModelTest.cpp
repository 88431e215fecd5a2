// The DMB and DAB models over a bridge that logs its tunes: the record and
// the status block's copies at start, a channel selected (again: nothing;
// refused: the bridge's answer notified, nothing tuned), the module's
// reset passed on to the screens, a scan left or cut short, the signal
// table, and the factory's wait in the first seconds after boot.
#include "Source/models/DMBModel.h"

#include "Source/base/UnitLink.h"
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/models/ModelCenter.h"
#include "platform/io/RawDisk.h"
#include "platform/io/Serial.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/micom/Micom.h"
#include "tests/devices/dmb/DmbBoard.h"
#include "tests/wren/models/RadioFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace radiotest;

// A DMB bridge without a link: its band is three channels, its tunes are
// logged and answered as told.
class FakeDmbBridge : public devices::XxDMBBridgeDevice {
public:
    // The one flag makes either a DMB or a DAB bridge. The log pointer is kept but not owned, so
    // the log must outlive the bridge.
    FakeDmbBridge(bool dmb, Log* log)
        : XxDMBBridgeDevice(dmb, dmb ? 1 : 0, nullptr, 3, std::make_shared<devices::DmbFamily>()), log(log)
    {
    }
    // This always succeeds with the same plan, so every model opened over this bridge sees the
    // same three-channel band whatever it asks for.
    bool GetBand(int, devices::TunerBandPlan* plan) override
    {
        *plan = {3, 0, 2, 1};
        return true;
    }
    TunerResult Initialize(DWORD) override { return TunerResult::Done; }
    void Activate(bool on, int) override { log->push_back(Say("activate ", on)); }
    // Each tune is logged as one line holding all six arguments. For example, channel 2 in mode 0
    // at 0,0 with size 800x480 gives "tune 2 mode 0 0 0 800 480", which the selection test matches
    // exactly.
    TunerResult SetFreq(int channel, int mode, int x, int y, int cx, int cy) override
    {
        log->push_back(Say("tune ", channel) + Say(" mode ", mode) + Say(" ", x) + Say(" ", y) + Say(" ", cx)
                       + Say(" ", cy));
        // Returns whatever the test set, so setting DeviceFailure makes every later tune fail
        // until it is set back.
        return tuneResult;
    }
    TunerResult GetStatus(devices::TunerStatus* out) override
    {
        *out = status;
        return TunerResult::Done;
    }
    TunerResult GetTextData(IxString* out) override
    {
        out->Assign(text.c_str());
        return TunerResult::Done;
    }
    TunerResult ScanFreq() override
    {
        log->push_back("scan");
        return TunerResult::Done;
    }
    // Logs only "cancel", so the scan test can count whether the model asked for a cancel.
    void ScanFreqCancel(int, int) override { log->push_back("cancel"); }
    Log* log;
    TunerResult tuneResult = TunerResult::Done;
    devices::TunerStatus status;
    std::u16string text;
};

// The fixture holds one model at a time in broadcast, and TearDown releases only that one. A test
// that opens a second model must release and clear the first, or the first is never released.
class BroadcastModelTest : public RadioFixture {
protected:
    void TearDown() override
    {
        if (broadcast)
            broadcast->Release();
        broadcast = nullptr;
        dmbNotices.reset();
        RadioFixture::TearDown();
    }
    CBroadcastModel* OpenBroadcast(bool dmb)
    {
        bridge = new IxFinalThread<FakeDmbBridge>(dmb, &log);
        // Each call makes a new bridge and a new model over it, and replaces the notice listener
        // with one for that model's id, so notices from an earlier model are not heard.
        broadcast = dmb ? static_cast<CBroadcastModel*>(new CDMBModel(bridge))
                        : static_cast<CBroadcastModel*>(new CDABModel(bridge));
        broadcast->SystemStart();
        dmbNotices = std::make_unique<frametest::ActionListener>(dmb ? MODELID_DMB : MODELID_DAB);
        return broadcast;
    }
    void WriteRecord(const char* name, int channel, int mode) const
    {
        // The first 16 bytes are fixed. The channel goes as a raw word at offset 16, the mode at
        // offset 20, and the rest stays zero. WriteRecord("Wren_DMB.reg", 1, 1) puts 1 at both
        // offsets.
        BYTE bytes[kBroadcastRecordSize] = {16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0};
        platform::PutRawWord(bytes + 16, static_cast<DWORD>(channel));
        platform::PutRawWord(bytes + 20, static_cast<DWORD>(mode));
        std::ofstream(unit.Host(std::string("NAND/DATA/") + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    // Takes the main zone's audio.
    void TakeBroadcastAudio()
    {
        DWORD granted = 0;
        // The granted value is not checked; only the taking of the source matters.
        broadcast->TakeSource(&granted, MRF_AUDIO, ZONE_MAIN);
    }
    // The bridge reports the event.
    void BroadcastReport(TunerReport event)
    {
        // The report carries this bridge's weak reference as its value, which is how the model can
        // tell its own bridge from another one.
        broadcast->ActionIsInvoked(RMA_TUNERREPORT, static_cast<int>(event), IxWeakRef<IxWorkerThread>(bridge).Word());
    }
    Log BroadcastNotices()
    {
        // Draining the queue first delivers the queued notices to the listener. Clearing them
        // afterwards means each call returns only the notices heard since the previous call.
        kernel->DrainQueue();
        Log out;
        for (const auto& h : dmbNotices->heard)
            out.push_back(N(h.kind) + " " + N(static_cast<long long>(h.value)));
        dmbNotices->heard.clear();
        return out;
    }

    IxFinalThread<FakeDmbBridge>* bridge = nullptr;
    CBroadcastModel* broadcast = nullptr;
    std::unique_ptr<frametest::ActionListener> dmbNotices;
};

// With the model center made on the board: its status block.
class BroadcastBlockTest : public BroadcastModelTest {
protected:
    void SetUp() override
    {
        // The simulated micom, audio processor and connection status are installed before the
        // devices open and the center is created. TearDown undoes these steps in reverse order.
        BroadcastModelTest::SetUp();
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        center->SetInitialMute(TRUE);
        ASSERT_TRUE(center->Create());
    }
    void TearDown() override
    {
        // The model is released before the center is destroyed, so the base TearDown finds nothing
        // left to release.
        if (broadcast)
            broadcast->Release();
        broadcast = nullptr;
        center->Destroy();
        center.reset();
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
        BroadcastModelTest::TearDown();
    }

    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::unique_ptr<CModelCenter> center;
};

TEST_F(BroadcastModelTest, WithoutAStatusBlockTheRecordIsTaken)
{
    // Without a center there is no block to read, so both the channel and the mode come from the
    // file.
    WriteRecord("Wren_DMB.reg", 1, 1);
    OpenBroadcast(true);
    EXPECT_EQ(broadcast->GetFrequency(), 1);
    EXPECT_EQ(broadcast->Video().GetVideoMode(), 1);
}

TEST_F(BroadcastBlockTest, TheStatusBlocksChannelAndModeComeOverTheRecords)
{
    WriteRecord("Wren_DMB.reg", 1, 0);
    // The block's channel when it names one, its mode always.
    const struct {
        int channel;
        BYTE mode;
        int frequency;
    } cases[] = {{2, 1, 2}, {-1, 1, 1}, {0, 0, 0}};
    for (const auto& c : cases) {
        BYTE* block = GetBlock0();
        ASSERT_NE(block, nullptr);
        platform::PutRawWord(block + B0_DMBCHANNEL, static_cast<DWORD>(c.channel));
        block[B0_DMBMODE] = c.mode;
        OpenBroadcast(true);
        EXPECT_EQ(broadcast->GetFrequency(), c.frequency) << c.channel;
        EXPECT_EQ(broadcast->Video().GetVideoMode(), c.mode) << c.channel;
        // Released before the next open, because the fixture holds only one model.
        broadcast->Release();
        broadcast = nullptr;
    }
    // A channel change writes the block's channel and mode at once; the
    // record is written when the source goes.
    OpenBroadcast(true);
    TakeBroadcastAudio();
    ASSERT_EQ(broadcast->SelectChannel(1), 1);
    EXPECT_EQ(static_cast<int>(platform::GetRawWord(GetBlock0() + B0_DMBCHANNEL)), 1);
    EXPECT_EQ(micom->StoredBlock0()[B0_DMBCHANNEL], 1) << "sent to the micom";
    // The record is written only here. Byte 16 is the low byte of the saved channel word.
    broadcast->SaveLastStatus(RSAVE_ALL, 0);
    std::ifstream in(unit.Host("NAND/DATA/Wren_DMB.reg"), std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(file.size(), kBroadcastRecordSize);
    EXPECT_EQ(file[16], 1);
}

TEST_F(BroadcastModelTest, AChannelIsSelectedOnceAndARefusalIsNotified)
{
    OpenBroadcast(false);
    TakeBroadcastAudio();
    // Drops the activation's log lines and notices, so that only the effects of the selection are
    // checked.
    Take(log);
    BroadcastNotices();
    EXPECT_EQ(broadcast->SelectChannel(2), 1);
    EXPECT_EQ(broadcast->GetState(), RADIO_TUNING);
    EXPECT_EQ(Take(log), (Log{"tune 2 mode 0 0 0 800 480"}));
    // Selecting the channel already being tuned still returns 1 but sends nothing to the bridge.
    EXPECT_EQ(broadcast->SelectChannel(2), 1) << "the same channel again";
    EXPECT_TRUE(Take(log).empty());

    bridge->tuneResult = TunerResult::DeviceFailure;
    // A refused tune returns 0, leaves the state idle, and reports the bridge's answer in a
    // notice.
    EXPECT_EQ(broadcast->SelectChannel(0), 0);
    EXPECT_EQ(broadcast->GetState(), RADIO_IDLE);
    const Log notices = BroadcastNotices();
    EXPECT_NE(std::find(notices.begin(), notices.end(), Say("2 ", static_cast<int>(TunerResult::DeviceFailure))),
              notices.end());
    EXPECT_EQ(broadcast->GetTunedFrequency(), -1) << "nothing tuned: the same channel goes to the bridge again";
}

// A screen that comes up while the picture of a new tune settles asks for
// the status poll then: it starts when the picture has settled, and the
// service's text is asked again.
TEST_F(BroadcastModelTest, ThePollAskedForWhileThePictureSettlesStartsWhenItHasSettled)
{
    OpenBroadcast(false);
    TakeBroadcastAudio();
    EXPECT_EQ(broadcast->SelectChannel(2), 1);
    BroadcastReport(TunerReport::Tuned);
    ASSERT_EQ(broadcast->GetState(), RADIO_TUNED);
    // The picture of the new tune is still settling when the poll is asked for below.
    ASSERT_TRUE(broadcast->Video().ReadyPending());
    bridge->status = {-1, -1, 45};
    bridge->text = u"Morning show";
    broadcast->Reception().SetStatusPoll(1000);
    BroadcastNotices();

    // The poll starts only once the picture has settled, so a full poll period must pass after the
    // settle time before the level and the text are read.
    Wait(kBroadcastVideoReadyMs);
    Wait(1000);
    EXPECT_EQ(broadcast->Reception().GetSignalLevel(), 45);
    EXPECT_EQ(std::u16string(broadcast->Reception().GetText1().Text()), u"Morning show");
    const Log notices = BroadcastNotices();
    for (const std::string& notice : {Say("", RN_TEXT1) + " 1", Say("", RN_LEVEL) + " 45"})
        EXPECT_TRUE(std::find(notices.begin(), notices.end(), notice) != notices.end()) << notice;
}

TEST_F(BroadcastModelTest, TheModulesResetIsPassedToTheScreens)
{
    OpenBroadcast(true);
    BroadcastNotices();
    broadcast->ActionIsInvoked(RMA_TUNERREPORT, static_cast<int>(TunerReport::ModuleReset),
                               IxWeakRef<IxWorkerThread>(bridge).Word());
    EXPECT_EQ(BroadcastNotices(), (Log{Say("", RN_MODULERESET) + " 0"}));
    // Another bridge's reset is not this model's.
    IxFinalThread<FakeDmbBridge> other(false, &log);
    broadcast->ActionIsInvoked(RMA_TUNERREPORT, static_cast<int>(TunerReport::ModuleReset),
                               IxWeakRef<IxWorkerThread>(&other).Word());
    EXPECT_TRUE(BroadcastNotices().empty());
}

// A scan the source left (by its release or the unit's clean-up), or that
// the module's reset cut short, ends with it: the screens hear its end,
// the bridge's late cancel report changes nothing, and the source taken
// again tunes a channel.
TEST_F(BroadcastModelTest, AScanLeftOrCutShortEndsThere)
{
    enum class Leave { Release, Cleanup, ModuleReset };
    // Each way out starts from a tuned channel with a scan running, and releases the model before
    // the next pass.
    for (Leave leave : {Leave::Release, Leave::Cleanup, Leave::ModuleReset}) {
        SCOPED_TRACE(static_cast<int>(leave));
        OpenBroadcast(false);
        TakeBroadcastAudio();
        broadcast->SelectChannel(1);
        BroadcastReport(TunerReport::Tuned);
        ASSERT_EQ(broadcast->Scan().StartScan(), 1);
        BroadcastNotices();
        Take(log);
        DWORD granted = 0;
        if (leave == Leave::Release)
            broadcast->ReleaseSource(&granted, MRF_AUDIO, ZONE_MAIN);
        else if (leave == Leave::Cleanup)
            broadcast->ActionIsInvoked(RMA_CLEANUP, AEV_DEFAULT, 0);
        else
            BroadcastReport(TunerReport::ModuleReset);
        EXPECT_EQ(broadcast->GetState(), RADIO_IDLE);
        const Log notices = BroadcastNotices();
        EXPECT_NE(std::find(notices.begin(), notices.end(), Say("", RN_SCANEND) + " 0"), notices.end());
        const Log calls = Take(log);
        // Release and clean-up ask the bridge to cancel the scan. After the module's reset there
        // is no scan left to cancel, so nothing is sent.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "cancel"), leave == Leave::ModuleReset ? 0 : 1);
        // The late cancel report arrives after the scan has already ended and must not notify
        // again.
        BroadcastReport(TunerReport::ScanCancelled);
        EXPECT_TRUE(BroadcastNotices().empty());
        TakeBroadcastAudio();
        // Taking the source again sends exactly one tune.
        const Log again = Take(log);
        EXPECT_EQ(std::count_if(again.begin(), again.end(),
                                [](const std::string& call) { return call.starts_with("tune "); }),
                  1);
        broadcast->Release();
        broadcast = nullptr;
    }
}

TEST_F(BroadcastModelTest, TheSignalIsScaledByItsRangeAndKeptBelowFive)
{
    OpenBroadcast(true);
    const struct {
        int a, b, c, level;
    } cases[] = {
        {50, 0, 7, 7},      {50, 20000, -1, 30},          {50, 10000, -1, 40}, {50, 8001, -1, 40},
        {50, 8000, -1, 45}, {50, RLEVEL_LOW + 1, -1, 45}, {50, 5000, -1, 50},  {3, 0, -1, 3},
    };
    // A third argument other than -1 is returned as the level, so 7 gives 7. Otherwise b lowers
    // the level from a: 20000 gives 30, 10000 and 8001 give 40, 8000 and RLEVEL_LOW + 1 give 45,
    // and 5000 leaves 50. When a is 3, the level stays 3.
    for (const auto& c : cases)
        EXPECT_EQ(broadcast->SignalLevel(c.a, c.b, c.c), c.level) << c.a << " " << c.b << " " << c.c;
}

class BroadcastFactoryTest : public RadioFixture {
protected:
    void SetUp() override
    {
        RadioFixture::SetUp();
        // The board's run time answers on COM1:, so the factory's real bridge has a module to talk
        // to.
        platform::RegisterSerialPeer(u"COM1:", dmbtest::TheBoard().runTime);
    }
    void TearDown() override
    {
        // Releases the models the center's list still holds after the test.
        centerBase.Models().ReleaseAllModels();
        RadioFixture::TearDown();
    }
    IxModelCenter centerBase{50, 50, 0, 0};
};

TEST_F(BroadcastFactoryTest, EachCallInTheFirstSecondsWaitsForTheModule)
{
    clock.Set(0);
    CDABModel* dab = GetDABModel();
    ASSERT_NE(dab, nullptr);
    const DWORD first = GetTickCount();
    // With the clock at 0, the first call returns only after at least 2000 ms have passed.
    EXPECT_GE(first, 2000u);
    EXPECT_EQ(GetDABModel(), dab);
    // The second call returns the same model but still waits another 2000 ms.
    EXPECT_EQ(GetTickCount(), first + 2000);
    EXPECT_EQ(dab->GetRefCount(), 3);
    EXPECT_NE(dynamic_cast<devices::XxDMBBridgeDevice*>(dab->GetBridge()), nullptr);
    // Over a DAB model the bridge is built as not DMB. The two releases below drop the references
    // returned by the two calls.
    EXPECT_FALSE(static_cast<devices::XxDMBBridgeDevice*>(dab->GetBridge())->IsDmb());
    dab->Release();
    dab->Release();
}

} // namespace
