// The Bluetooth bridge against the simulated module and phone on "COM3:":
// the start-up chain, every operation's frames, answers that come late or
// never (resends, then giving up), the loopback exchange with a queued
// request, and a dial the module does not take. The test runs the
// worker's passes itself (Prepare) under the manual clock, whose sleeps
// pass at once.
#include "Source/devices/bluetooth/BluetoothBridge.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/ModuleVersions.h"
#include "Source/devices/media/CallRecorder.h"
#include "platform/base/Clock.h"
#include "platform/io/File.h"
#include "platform/media/FakeMediaEngine.h"
#include "platform/media/MediaWriter.h"
#include "platform/ui/Window.h"
#include "sim/audio/Microphone.h"
#include "sim/phone/BluetoothPhone.h"

#include "tests/common/FrameWindow.h"
#include "tests/common/TempUnit.h"
#include "tests/common/VCardStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace devices;

namespace {

constexpr WORD kBtListener = 88;

class BtApp : public IxApp {
public:
    BtApp() : IxApp(u"BtBridgeTestClass") {}
    HWND InitInstance() override { return nullptr; }
};

// The model's receiver: the reports of a live bridge.
class BtOwner : public IxElement {
public:
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        if (code == kBtListener && IxWeakRef<XxBluetoothBridge>::Adopt(value).Get())
            reports.push_back(kind);
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    std::vector<int> reports;
};

// The model center and the audio processor as the bridge sees them.
class Unit : public IxBluetoothUnit {
public:
    bool OwnsMainAudio() override { return true; }
    bool BridgeMuted() override { return muted; }
    void SetBridgeMute(bool on) override { muted = on; }
    void SetCallAudio(bool) override {}
    void PostAction(WORD code, WORD kind, DWORD value) override { actions.push_back({code, kind, value}); }
    IxString StorageRoot(int device) override { return device == DEVNO_SD0 ? storage : IxString(); }
    void Activated(bool on) override { activations.push_back(on); }
    bool MuteMicrophone(bool on) override
    {
        microphone.push_back(on);
        return micControl;
    }
    void SwitchAudioSource(int modelId) override { sources.push_back({modelId, muted}); }
    std::unique_ptr<platform::media::MediaEngine> MakeMediaEngine() override
    {
        if (realEngine) {
            auto engine = platform::media::CreateFfmpegEngine();
            made = engine.get();
            return engine;
        }
        platform::media::FakeMediaEngine::Script script;
        script.info.hasAudio = true;
        script.info.durationUs = 7400000;
        script.open = playable ? platform::media::OpenResult::Ok : platform::media::OpenResult::NotMedia;
        return std::make_unique<platform::media::FakeMediaEngine>(script);
    }

    bool muted = false;
    std::vector<std::vector<DWORD>> actions;
    std::vector<bool> activations;
    std::vector<bool> microphone;
    bool micControl = true;
    IxString storage;
    std::vector<std::pair<int, bool>> sources; // each switch: the model, the bridge mute meanwhile
    bool playable = true;                      // the recording renders
    bool realEngine = false;                   // FFmpeg's, not a scripted one
    platform::media::MediaEngine* made = nullptr;
};

class BluetoothBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.SetSleepAdvances(true);
        std::filesystem::create_directories(m_unit.Host("NAND/DATA"));
        IxFrameWnd* window = frametest::OpenFrameWindow(u"BtBridgeTestClass");
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        IxGetKernel()->AddListener(kFilter, &owner);
        target = new IxNotifyTarget(kBtListener);
        bridge = std::make_unique<IxFinalThread<XxBluetoothBridge>>(target, u"COM3:", unit);
        bridge->SetReadTimeouts(-2, 0); // reads take what is there: the module answers at once
    }
    void TearDown() override
    {
        bridge.reset();
        IxGetKernel()->RemoveListener(kFilter, &owner);
        target->Release();
        frametest::CloseFrameWindow(hwnd, u"BtBridgeTestClass");
    }

    // Runs passes until the chain is over (or the pass limit is met), then
    // takes the reports posted so far.
    std::vector<int> Run(int limit = 2000)
    {
        for (int i = 0; i < limit && (bridge->State() != BTS_IDLE || bridge->LoopbackState() != BTVR_NULL); ++i)
            bridge->Execute();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        std::vector<int> taken;
        taken.swap(owner.reports);
        return taken;
    }
    // The commands the module took since the last look.
    std::vector<BYTE> Commands()
    {
        std::vector<BYTE> all = phone->Commands();
        std::vector<BYTE> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }
    void StartUp()
    {
        bridge->Prepare(0, 0);
        Run();
        Commands();
    }
    void Silence(BYTE reply, int times)
    {
        sim::FaultRule rule;
        rule.when = sim::FaultWhen::Frame;
        rule.key = reply;
        rule.what = sim::FaultWhat::Silence;
        rule.times = times;
        phone->Faults().Add(rule);
    }
    static bool Has(const std::vector<int>& reports, BtReport report)
    {
        return std::count(reports.begin(), reports.end(), static_cast<int>(report)) > 0;
    }

    static constexpr DWORD kFilter[] = {kBtListener, 0};
    platform::ManualClock clock;
    TempUnit m_unit;
    std::shared_ptr<sim::CBluetoothPhone> phone = sim::CBluetoothPhone::Install();
    BtApp app;
    HWND hwnd = nullptr;
    BtOwner owner;
    IxNotifyTarget* target = nullptr;
    Unit unit;
    std::unique_ptr<IxFinalThread<XxBluetoothBridge>> bridge;
    std::size_t seen = 0;
};

} // namespace

TEST_F(BluetoothBridgeTest, StartUpWithNothingRegisteredEndsListening)
{
    bridge->Prepare(0, 0);
    int passes = 0;
    while (bridge->State() != BTS_SLEEP && passes < 100) {
        bridge->Execute();
        ++passes;
    }
    ASSERT_EQ(BTS_SLEEP, bridge->State());
    EXPECT_EQ(1, bridge->Execute()); // the chain is over; the worker goes on
    EXPECT_EQ(BTS_IDLE, bridge->State());
    EXPECT_EQ((std::vector<BYTE>{0x70, 0x27, 0x55, 0x29, 0x14, 0x05}), Commands());
    EXPECT_EQ(std::u16string(u"05.01.00.12"), std::u16string(ModuleVersionText(ModuleText::Bluetooth).Text()));
    EXPECT_EQ(0, bridge->GetInfo(2, 0, 0)); // connectable, nothing connected

    // A phone that pairs long after is heard: its connection is followed.
    ASSERT_TRUE(phone->Pair("Galaxy"));
    for (int i = 0; i < 40 && bridge->GetInfo(2, 0, 0) != 4; ++i)
        EXPECT_EQ(1, bridge->Execute());
    EXPECT_EQ(4, bridge->GetInfo(2, 0, 0));
}

TEST_F(BluetoothBridgeTest, LateAnswersAreWaitedForAndTheCommandSentAgain)
{
    struct Case {
        BYTE silenced;
        int times;
        std::vector<BYTE> commands;
    };
    const Case cases[] = {
        {0xD0, 1, {0x70, 0x70, 0x27, 0x55, 0x29, 0x14, 0x05}},
        {0x96, 2, {0x70, 0x27, 0x27, 0x27, 0x55, 0x29, 0x14, 0x05}},
        {0xE0, 1, {0x70, 0x27, 0x55, 0x29, 0x14, 0x14, 0x05}},
        {0x86, 7, {0x70, 0x27, 0x55, 0x29, 0x14, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05}},
    };
    for (const Case& c : cases) {
        phone->Faults().Clear();
        Silence(c.silenced, c.times);
        bridge->Prepare(0, 0);
        const std::vector<int> reports = Run();
        EXPECT_EQ(c.commands, Commands()) << int(c.silenced);
        EXPECT_EQ(BTS_IDLE, bridge->State());
        EXPECT_FALSE(Has(reports, BtReport::Error)) << int(c.silenced);
    }
}

TEST_F(BluetoothBridgeTest, AModuleThatStopsAnsweringIsGivenUpAfterEightSends)
{
    Silence(0xD0, sim::FaultRule::kForever);
    bridge->Prepare(0, 0);
    const std::vector<int> reports = Run();
    EXPECT_EQ(std::vector<BYTE>(XxBluetoothBridge::kRetryLimit, 0x70), Commands());
    EXPECT_EQ(BTS_IDLE, bridge->State());
    EXPECT_TRUE(Has(reports, BtReport::Error));
    EXPECT_EQ(static_cast<DWORD>(BtError::NoModule), bridge->LastError());

    // A later chain that is never answered is dropped without an error.
    phone->Faults().Clear();
    Silence(0xC5, sim::FaultRule::kForever);
    EXPECT_EQ(-1, bridge->SetOperation(static_cast<int>(BtOperation::Play), 0));
    EXPECT_FALSE(Has(Run(), BtReport::Error));
    EXPECT_EQ(std::vector<BYTE>(XxBluetoothBridge::kRetryLimit, 0x41), Commands());
    EXPECT_EQ(PLAY_STOPPED, bridge->GetInfo(16, 0, 0));
}

TEST_F(BluetoothBridgeTest, AClosedPortFailsTheStartUp)
{
    phone.reset();
    bridge->Prepare(0, 0);
    const std::vector<int> reports = Run();
    EXPECT_TRUE(Has(reports, BtReport::Error));
    EXPECT_EQ(static_cast<DWORD>(BtError::NoModule), bridge->LastError());
    EXPECT_EQ(0, bridge->Execute()); // no link: the worker sleeps
}

namespace {

class BluetoothBridgeConnected : public BluetoothBridgeTest {
protected:
    void SetUp() override
    {
        BluetoothBridgeTest::SetUp();
        StartUp();
        ASSERT_TRUE(phone->Pair("Galaxy"));
        Idle();
    }
    // Idle passes take the module's events.
    std::vector<int> Idle(int passes = 40)
    {
        for (int i = 0; i < passes; ++i)
            bridge->Execute();
        return Run();
    }
    int Op(BtOperation operation, LPARAM parameter = 0)
    {
        return bridge->SetOperation(static_cast<int>(operation), parameter);
    }
};

} // namespace

TEST_F(BluetoothBridgeConnected, EveryOperationSendsItsFrameAndTakesItsAnswer)
{
    ASSERT_EQ(4, bridge->GetInfo(2, 0, 0)); // the phonebook profile is up too
    ASSERT_EQ(1, bridge->GetInfo(4, 0, 0));
    ASSERT_NE(0, bridge->GetInfo(1, 0, 0));
    struct Case {
        BtOperation operation;
        LPARAM parameter;
        std::vector<BYTE> commands;
        int report; // 0: none looked for
        int infoId;
        int info;
    };
    const Case cases[] = {
        {BtOperation::Play, 0, {0x41}, 69, 16, PLAY_PLAYING},
        {BtOperation::Pause, 0, {0x42}, 70, 16, PLAY_PAUSED},
        {BtOperation::Backward, 0, {0x5A}, 73, 14, 1},
        {BtOperation::Forward, 0, {0x59}, 72, 14, 1},
        {BtOperation::Stop, 0, {0x58}, 71, 16, PLAY_STOPPED},
        {BtOperation::Level, (1 << 16) | 7, {0x27}, 0, 8, 7},
        {BtOperation::Level, (2 << 16) | 40, {0x55}, 0, 10, 15},
        {BtOperation::Level, (1 << 16) | 7, {}, 0, 8, 7}, // unchanged: nothing sent
        {BtOperation::Level3, 9, {0x29}, 0, 12, 9},
        {BtOperation::VoiceDial, 0, {0x3C}, 0, 14, 1},
        {BtOperation::Search, 0, {0x00}, 0, 14, 1},
        {BtOperation::CancelSearch, 0, {0x01}, 0, 14, 1},
        {BtOperation::ModuleOption, 0, {0x60}, 0, 14, 1},
        {BtOperation::Digit, 5, {0x32}, 0, 14, 1},
    };
    unit.actions.clear();
    for (const Case& c : cases) {
        EXPECT_EQ(-1, Op(c.operation, c.parameter)) << static_cast<int>(c.operation);
        const std::vector<int> reports = Run();
        EXPECT_EQ(c.commands, Commands()) << static_cast<int>(c.operation);
        if (c.report) {
            EXPECT_TRUE(Has(reports, static_cast<BtReport>(c.report))) << static_cast<int>(c.operation);
        }
        EXPECT_EQ(c.info, bridge->GetInfo(c.infoId, 0, 0)) << static_cast<int>(c.operation);
    }
    EXPECT_EQ((std::array<int, 3>{7, 15, 9}), phone->Levels());
    EXPECT_EQ(1u, unit.actions.size()); // the search while connected: the device notice
}

TEST_F(BluetoothBridgeConnected, AnOperationWhileAChainRunsIsRefused)
{
    EXPECT_EQ(-1, Op(BtOperation::Play));
    EXPECT_EQ(0, Op(BtOperation::Pause));
    EXPECT_EQ(0, Op(BtOperation::Level3, 4));
    EXPECT_EQ(-1, Op(BtOperation::Loopback, 1)); // always taken
    Run();
    EXPECT_EQ((std::vector<BYTE>{0x73, 0x41}), Commands());
    EXPECT_EQ(0, bridge->GetInfo(12, 0, 0));
    // A stream only disconnects when one is there.
    EXPECT_EQ(-1, Op(BtOperation::A2dpDisconnect));
    Run();
    Idle(); // the module's report of the stream going
    EXPECT_EQ((std::vector<BYTE>{0x52}), Commands());
    EXPECT_EQ(0, Op(BtOperation::A2dpDisconnect));
    EXPECT_EQ(0, bridge->SetOperation(1, 0)); // no such operation
    EXPECT_EQ(BTS_IDLE, bridge->State());
}

TEST_F(BluetoothBridgeConnected, LoopbackRequestsQueueBehindARunningExchange)
{
    EXPECT_EQ(-1, Op(BtOperation::Loopback, 1));
    EXPECT_EQ(BTVR_START_SEND, bridge->LoopbackState());
    EXPECT_EQ(-1, Op(BtOperation::Loopback, 0));
    EXPECT_EQ(BTVR_START_SEND, bridge->LoopbackState());
    EXPECT_EQ(BTVR_STOP_SEND, bridge->QueuedLoopback());
    bridge->Execute(); // the start goes out
    EXPECT_EQ(BTVR_START_ACK, bridge->LoopbackState());
    EXPECT_EQ(1, bridge->GetInfo(15, 0, 0));
    const std::vector<int> reports = Run();
    EXPECT_EQ((std::vector<BYTE>{0x73, 0x74}), Commands());
    EXPECT_EQ(2, std::count(reports.begin(), reports.end(), static_cast<int>(BtReport::LoopbackSent)));
    EXPECT_EQ(0, bridge->GetInfo(15, 0, 0));
    EXPECT_EQ(BTVR_NULL, bridge->QueuedLoopback());

    // An acknowledgement that never comes ends the exchange after the misses.
    Silence(0xE0, sim::FaultRule::kForever);
    EXPECT_EQ(-1, Op(BtOperation::Loopback, 1));
    Run();
    EXPECT_EQ((std::vector<BYTE>{0x73}), Commands());
    EXPECT_EQ(BTVR_NULL, bridge->LoopbackState());
}

TEST_F(BluetoothBridgeConnected, ADialEntersTheCallListOnlyWhenTheModuleTakesIt)
{
    ASSERT_TRUE(phone->Ring("0105550100"));
    Idle();
    ASSERT_TRUE(phone->Hangup());
    Idle();
    CDataNode* calls = bridge->GetRoot() ? bridge->GetRoot()->ChildAt(1) : nullptr;
    ASSERT_NE(calls, nullptr);
    ASSERT_EQ(1, calls->GetChildCount());
    CDataNode* received = calls->FirstChild();
    ASSERT_EQ(static_cast<int>(BtNode::Received), received->GetId());

    // The module does not take the dial: no outgoing call, no entry.
    Silence(0x90, 1);
    EXPECT_EQ(-1, bridge->Play(received, 0, 0));
    EXPECT_EQ(1, calls->GetChildCount());
    EXPECT_EQ(-1, Op(BtOperation::Dial));
    Run();
    Idle();
    EXPECT_EQ((std::vector<BYTE>{0x30}), Commands());
    EXPECT_EQ(1, calls->GetChildCount());
    ASSERT_TRUE(phone->Hangup());
    Idle();

    // Taken: the outgoing call lists the number as dialled.
    EXPECT_EQ(-1, bridge->Play(received, 0, 0));
    EXPECT_EQ(-1, Op(BtOperation::Dial));
    Run();
    Idle();
    EXPECT_EQ("0105550100", phone->Dialled());
    ASSERT_EQ(2, calls->GetChildCount());
    EXPECT_EQ(static_cast<int>(BtNode::Dialled), calls->FirstChild()->GetId());
    EXPECT_EQ(std::u16string(u"0105550100"), std::u16string(calls->FirstChild()->GetName().Text()));
}

// The entry of a call started on the phone ("휴대폰 통화") is dialled by the
// phone's own redial; the call it makes enters the list as such an entry.
TEST_F(BluetoothBridgeConnected, ThePhonesOwnCallIsRedialledAndListedAsSuch)
{
    // The phone's last number: a call dialled from the unit.
    ASSERT_TRUE(phone->Ring("0105550100"));
    Idle();
    ASSERT_TRUE(phone->Hangup());
    Idle();
    CDataNode* calls = bridge->GetRoot() ? bridge->GetRoot()->ChildAt(1) : nullptr;
    ASSERT_TRUE(calls && calls->FirstChild());
    EXPECT_EQ(-1, bridge->Play(calls->FirstChild(), 0, 0));
    EXPECT_EQ(-1, Op(BtOperation::Dial));
    Run();
    Idle();
    ASSERT_TRUE(phone->Hangup());
    Idle();
    Commands();

    // An entry of a call started on the phone: the phone redials.
    calls->AddChildFront(new CDataNode(static_cast<int>(BtNode::Dialled), kBtPhoneCall));
    EXPECT_EQ(-1, bridge->Play(calls->FirstChild(), 0, 0));
    EXPECT_EQ(-1, Op(BtOperation::Dial));
    Run();
    Idle();
    EXPECT_EQ((std::vector<BYTE>{0x2F}), Commands());
    EXPECT_EQ(sim::CBluetoothPhone::Call::Outgoing, phone->CallState());
    EXPECT_EQ(static_cast<int>(BtNode::Dialled), calls->FirstChild()->GetId());
    EXPECT_EQ(std::u16string(kBtPhoneCall), std::u16string(calls->FirstChild()->GetName().Text()));
    EXPECT_EQ(std::u16string(kBtPhoneCall), std::u16string(calls->FirstChild()->Next()->GetName().Text()));
}

// The screens delete call entries whenever the user asks: the bridge keeps
// the chosen entry's number, never the entry, and its device stays the phone.
TEST_F(BluetoothBridgeConnected, AnEntryDeletedAfterItWasChosenStillDialsItsNumber)
{
    ASSERT_TRUE(phone->Ring("0105550100"));
    Idle();
    ASSERT_TRUE(phone->Hangup());
    Idle();
    CDataNode* root = bridge->GetRoot();
    CDataNode* calls = root ? root->ChildAt(1) : nullptr;
    ASSERT_TRUE(calls && calls->FirstChild());
    CDataNode* phoneNode = root->FirstChild()->FirstChild();

    EXPECT_EQ(-1, bridge->Play(calls->FirstChild(), 0, 0));
    calls->RemoveAllChildren();
    CDataNode* node = nullptr;
    int index = -1;
    EXPECT_EQ(1, bridge->GetPlayingTarget(root, &node, &index));
    EXPECT_EQ(phoneNode, node);
    EXPECT_EQ(-1, Op(BtOperation::Dial));
    Run();
    Idle();
    EXPECT_EQ((std::vector<BYTE>{0x30}), Commands());
    EXPECT_EQ("0105550100", phone->Dialled());
    ASSERT_EQ(1, calls->GetChildCount());
    EXPECT_EQ(std::u16string(u"0105550100"), std::u16string(calls->FirstChild()->GetName().Text()));
    ASSERT_TRUE(phone->Hangup());
    Idle();

    // Chosen once, dialled once: a second dial without a choice sends nothing.
    EXPECT_EQ(-1, Op(BtOperation::Dial));
    Run();
    Idle();
    EXPECT_EQ(std::vector<BYTE>{}, Commands());
}

TEST_F(BluetoothBridgeConnected, DisconnectReconnectAndDeletingTheConnectedPairing)
{
    EXPECT_EQ(-1, Op(BtOperation::Disconnect));
    Run();
    Idle();
    EXPECT_EQ((std::vector<BYTE>{0x10}), Commands());
    EXPECT_EQ(0, bridge->GetInfo(1, 0, 0));
    EXPECT_EQ(0, Op(BtOperation::Disconnect)); // nothing connected now
    EXPECT_EQ(-1, Op(BtOperation::Reconnect, 1));
    Run();
    Idle();
    // The first road (the phone was connected at its last name report); its
    // remote-name answer makes the phone current and the connect follows.
    EXPECT_EQ((std::vector<BYTE>{0x09, 0x0F}), Commands());
    EXPECT_TRUE(phone->IsConnected());
    EXPECT_NE(0, bridge->GetInfo(1, 0, 0));

    // The connected phone's pairing is not deleted: the send counts as failed
    // until the chain is dropped.
    EXPECT_EQ(-1, Op(BtOperation::DeletePairing, 0));
    Run();
    EXPECT_EQ(std::vector<BYTE>{}, Commands());
    EXPECT_EQ(BTS_IDLE, bridge->State());
}

TEST_F(BluetoothBridgeConnected, AConnectThatCannotGoOutIsReportedFailedOnce)
{
    EXPECT_EQ(-1, Op(BtOperation::Disconnect));
    Run();
    Idle();
    Commands();
    // A registered phone without an address: the connect is never sent.
    CDataNode* devices = bridge->GetRoot()->ChildAt(0);
    auto* bare = new CDataNode(static_cast<int>(BtNode::Device), u"No address");
    devices->AddChild(bare);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(-1, bridge->Play(bare, -1, -1));
        const std::vector<int> reports = Run();
        EXPECT_EQ(std::vector<BYTE>{}, Commands());
        EXPECT_EQ(BTS_IDLE, bridge->State());
        // Each attempt is one failure, said once.
        EXPECT_EQ(1, std::count(reports.begin(), reports.end(), static_cast<int>(BtReport::ConnectFailed))) << attempt;
    }
    // A phone that has one connects as before.
    EXPECT_EQ(-1, bridge->Play(devices->FirstChild(), -1, -1));
    const std::vector<int> reports = Run();
    Idle();
    EXPECT_EQ(std::vector<BYTE>{0x0F}, Commands());
    EXPECT_FALSE(Has(reports, BtReport::ConnectFailed));
    EXPECT_TRUE(phone->IsConnected());
}

TEST_F(BluetoothBridgeConnected, InfoIdsAnswerAndSetWhatTheyName)
{
    struct Case {
        int id;
        LPARAM value;
        int answer;
    };
    const Case cases[] = {
        {3, 0, CALL_NONE}, {4, 0, 1},  {5, 0, 2},  {6, 0, 0},  {9, 6, 0},   {8, 0, 6},  {11, 4, 0}, {10, 0, 4},
        {13, 3, 0},        {12, 0, 3}, {14, 0, 1}, {15, 0, 0}, {16, 0, -1}, {17, 0, 0}, {18, 0, 0}, {19, 0, 0},
        {21, 0, 0},        {33, 1, 0}, {32, 0, 1}, {33, 0, 0}, {32, 0, 0},  {40, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, bridge->GetInfo(c.id, c.value, 0)) << c.id;
    const std::vector<int> reports = Run();
    EXPECT_EQ(2, std::count(reports.begin(), reports.end(), static_cast<int>(BtReport::LevelChanged)));
    EXPECT_TRUE(Has(reports, BtReport::Level3Changed));
    EXPECT_EQ(std::vector<BYTE>{}, Commands()); // set without sending

    // 29 sends the three levels again and runs the start-up tail.
    EXPECT_EQ(0, bridge->GetInfo(29, 0, 0));
    Run();
    EXPECT_EQ((std::vector<BYTE>{0x27, 0x55, 0x29, 0x14, 0x05}), Commands());
    EXPECT_EQ((std::array<int, 3>{6, 4, 3}), phone->Levels());
}

TEST_F(BluetoothBridgeConnected, RequestsActivationAndThePlayingTarget)
{
    CDataNode* root = bridge->GetRoot();
    ASSERT_NE(root, nullptr);
    CDataNode* devices = root->FirstChild();
    ASSERT_NE(devices, nullptr);
    devices->SetTotalCount(5);
    EXPECT_EQ(1, bridge->Request(devices, 0));
    EXPECT_EQ(0, devices->GetTotalCount());
    EXPECT_TRUE(Has(Run(), BtReport::NodeReady));
    EXPECT_EQ(devices, bridge->TakeRequest(nullptr));
    EXPECT_EQ(nullptr, bridge->TakeRequest(nullptr));

    CDataNode* node = nullptr;
    int index = -1;
    EXPECT_EQ(1, bridge->GetPlayingTarget(root, &node, &index));
    EXPECT_EQ(devices->FirstChild(), node);
    EXPECT_EQ(0, index);
    // The connected phone is already there: acting on it does nothing.
    EXPECT_EQ(-1, bridge->Play(node, 0, 0));
    EXPECT_EQ(BTS_IDLE, bridge->State());

    unit.muted = false;
    bridge->Activate(TRUE);
    EXPECT_TRUE(unit.muted);
    bridge->Activate(FALSE);
    EXPECT_FALSE(unit.muted);
    EXPECT_EQ((std::vector<bool>{true, false}), unit.activations);
}

TEST(BtRecordingName, TheFileIsNamedByTheLocalTime)
{
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 2;
    time.wDay = 3;
    time.wHour = 14;
    time.wMinute = 5;
    time.wSecond = 9;
    EXPECT_EQ(std::u16string(u"\\SDMMC\\VOICE_REC\\20260203_140509.wma"),
              std::u16string(XxBtRecording::FileName(IxString(u"\\SDMMC"), time).Text()));
}

TEST_F(BluetoothBridgeConnected, ARecordingStartsAndStopsWithTheMicrophone)
{
    auto microphone = sim::CMicrophone::Install();
    std::filesystem::create_directories(m_unit.Host("Storage Card"));
    unit.storage = IxString(u"\\Storage Card");
    bridge->Prepare(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(hwnd)), 0);
    Run();
    EXPECT_EQ(0, Op(BtOperation::RecordStop)); // none runs
    EXPECT_EQ(-1, Op(BtOperation::RecordStart, DEVNO_SD0));
    EXPECT_TRUE(Has(Run(), BtReport::RecordingStarted));
    EXPECT_EQ(1, bridge->GetInfo(23, 0, 0));
    EXPECT_EQ(1, bridge->GetInfo(24, 0, 0));
    EXPECT_EQ(std::vector<bool>{false}, unit.microphone);
    EXPECT_TRUE(std::filesystem::is_directory(m_unit.Host("Storage Card/VOICE_REC")));
    EXPECT_EQ(0, Op(BtOperation::RecordStart, DEVNO_SD0)); // one runs already

    EXPECT_EQ(-1, Op(BtOperation::RecordStop));
    EXPECT_TRUE(Has(Run(), BtReport::RecordingStopped));
    EXPECT_EQ(0, bridge->GetInfo(23, 0, 0));
    EXPECT_EQ((std::vector<bool>{false, true}), unit.microphone);
    EXPECT_TRUE(std::filesystem::is_empty(m_unit.Host("Storage Card/VOICE_REC"))); // too short: deleted
}

TEST_F(BluetoothBridgeConnected, ARecordingThatCannotStartIsNeverReported)
{
    std::filesystem::create_directories(m_unit.Host("Storage Card"));
    unit.storage = IxString(u"\\Storage Card");
    // No microphone: the wave input does not open.
    EXPECT_EQ(-1, Op(BtOperation::RecordStart, DEVNO_SD0));
    EXPECT_FALSE(Has(Run(), BtReport::RecordingStarted));
    EXPECT_EQ(0, bridge->GetInfo(23, 0, 0));
    EXPECT_EQ(BTS_IDLE, bridge->State());
    // No storage: nothing is recorded either.
    unit.storage = IxString();
    auto microphone = sim::CMicrophone::Install();
    EXPECT_EQ(-1, Op(BtOperation::RecordStart, DEVNO_SD0));
    EXPECT_FALSE(Has(Run(), BtReport::RecordingStarted));
    EXPECT_TRUE(unit.microphone.empty());
}

TEST_F(BluetoothBridgeConnected, APhonebookDownloadRunsOnTheWorkerAndIsSaved)
{
    EXPECT_EQ(0, Op(BtOperation::DownloadStart)); // no storage card
    vcardgen::Generator generator(5);
    std::vector<vcardgen::Card> cards;
    std::string text = generator.Stream(12, &cards);
    text.resize(text.size() - 6); // the module ends the stream itself
    phone->SetContacts(text);
    std::filesystem::create_directories(m_unit.Host("Storage Card/PhoneBook"));
    unit.storage = IxString(u"\\Storage Card");

    EXPECT_EQ(-1, Op(BtOperation::DownloadStart));
    std::vector<int> reports = Run();
    EXPECT_EQ((std::vector<BYTE>{0x64}), Commands());
    EXPECT_TRUE(Has(reports, BtReport::DownloadStarted));
    for (int i = 0; i < 200 && bridge->GetInfo(21, 0, 0); ++i)
        bridge->Execute();
    EXPECT_EQ(0, bridge->GetInfo(21, 0, 0));
    EXPECT_TRUE(Has(Run(), BtReport::DownloadFinished));
    EXPECT_EQ(12, bridge->GetRoot()->ChildAt(2)->GetChildCount());
    EXPECT_TRUE(std::filesystem::exists(m_unit.Host("Storage Card/PhoneBook/PhonebookList.reg")));

    // Stopping sends the stop command.
    EXPECT_EQ(-1, Op(BtOperation::DownloadStop));
    Run();
    EXPECT_EQ((std::vector<BYTE>{0x6B}), Commands());
}

TEST_F(BluetoothBridgeTest, AFrameDuringAWaitIsStillHandledAsAnEvent)
{
    Silence(0xD0, 1);
    bridge->Prepare(0, 0);
    bridge->Execute(); // the link opens
    bridge->Execute(); // the version query goes out, unanswered
    ASSERT_TRUE(phone->Pair("Galaxy"));
    const std::vector<int> reports = Run();
    EXPECT_TRUE(Has(reports, BtReport::VersionMissing));
    EXPECT_TRUE(Has(reports, BtReport::ProfileChanged));
    EXPECT_NE(0, bridge->GetInfo(1, 0, 0)); // the phone connected meanwhile
    EXPECT_EQ((std::vector<BYTE>{0x70, 0x70, 0x27, 0x55, 0x29, 0x14, 0x05}), Commands());
}

platform::media::MediaWriteSpec ThreeSecondsOfWma()
{
    platform::media::MediaWriteSpec spec;
    spec.container = "asf";
    spec.audioCodec = "wmav2";
    spec.frames = 30; // tenths of a second without video
    return spec;
}

// The last recording plays back on the music model's input, the bridge mute
// covering the switch; its stop gives the input back to the phone, the mute
// left on while neither a call nor the phone's music is to be heard.
TEST_F(BluetoothBridgeConnected, TheLastRecordingPlaysBackOnTheMusicInput)
{
    EXPECT_EQ(0, Op(BtOperation::Playback, 0)); // nothing plays
    auto microphone = sim::CMicrophone::Install();
    std::filesystem::create_directories(m_unit.Host("Storage Card"));
    unit.storage = IxString(u"\\Storage Card");
    bridge->Prepare(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(hwnd)), 0);
    Run();
    EXPECT_EQ(-1, Op(BtOperation::RecordStart, DEVNO_SD0));
    Run();
    EXPECT_EQ(-1, Op(BtOperation::RecordStop));
    Run();

    unit.muted = false;
    EXPECT_EQ(0, bridge->GetInfo(25, 0, 0)); // no playback, no length
    EXPECT_EQ(0, bridge->GetInfo(26, 0, 0));
    EXPECT_EQ(-1, Op(BtOperation::Playback, 1));
    EXPECT_TRUE(Has(Run(), BtReport::PlaybackChanged));
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{MODELID_MUSIC, true}}), unit.sources);
    EXPECT_FALSE(unit.muted);
    EXPECT_EQ(1, bridge->GetInfo(25, 0, 0));
    EXPECT_EQ(7, bridge->GetInfo(26, 0, 0));    // the recording's 7.4 s
    EXPECT_EQ(0, Op(BtOperation::Playback, 1)); // one plays already

    EXPECT_EQ(-1, Op(BtOperation::Playback, 0));
    EXPECT_TRUE(Has(Run(), BtReport::PlaybackChanged));
    EXPECT_EQ(0, bridge->GetInfo(25, 0, 0));
    EXPECT_EQ(0, bridge->GetInfo(26, 0, 0));
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{MODELID_MUSIC, true}, {MODELID_BLUETOOTH, true}}), unit.sources);
    EXPECT_TRUE(unit.muted); // connected for calls, no call, no music
    EXPECT_EQ(0, Op(BtOperation::Playback, 0));

    // A real recording (a WMA file at its place) plays through the engine.
    ASSERT_TRUE(platform::media::WriteMedia(platform::HostPath(TheCallRecorder().FileName().c_str(), false),
                                            ThreeSecondsOfWma()));
    unit.realEngine = true;
    EXPECT_EQ(-1, Op(BtOperation::Playback, 1));
    EXPECT_TRUE(Has(Run(), BtReport::PlaybackChanged));
    ASSERT_NE(unit.made, nullptr);
    EXPECT_EQ(platform::media::EngineState::Running, unit.made->State());
    EXPECT_NEAR(3.0, unit.made->Info().durationUs / 1e6, 0.2);
    EXPECT_EQ(3, bridge->GetInfo(26, 0, 0));
    EXPECT_EQ(-1, Op(BtOperation::Playback, 0));
    EXPECT_TRUE(Has(Run(), BtReport::PlaybackChanged));
    unit.realEngine = false;

    // A recording that does not render plays nothing and reports nothing.
    unit.playable = false;
    EXPECT_EQ(-1, Op(BtOperation::Playback, 1));
    EXPECT_FALSE(Has(Run(), BtReport::PlaybackChanged));
    EXPECT_EQ(BTS_IDLE, bridge->State());
    EXPECT_EQ(0, Op(BtOperation::Playback, 0));
    EXPECT_EQ(4u, unit.sources.size()); // no switch for it
}
