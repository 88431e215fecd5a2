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
#include "platform/base/Clock.h"
#include "platform/ui/Window.h"
#include "sim/BluetoothPhone.h"

#include "tests/common/FrameWindow.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace devices;

namespace {

constexpr WORD kBtListener = 88;

class TestApp : public IxApp {
public:
    TestApp() : IxApp(u"BtBridgeTestClass") {}
    HWND InitInstance() override { return nullptr; }
};

// The model's receiver: the reports of a live bridge.
class Owner : public IxElement {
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
    IxString StorageRoot(int) override { return IxString(); }
    void Activated(bool on) override { activations.push_back(on); }

    bool muted = false;
    std::vector<std::vector<DWORD>> actions;
    std::vector<bool> activations;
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
    TestApp app;
    HWND hwnd = nullptr;
    Owner owner;
    IxNotifyTarget* target = nullptr;
    Unit unit;
    std::unique_ptr<IxFinalThread<XxBluetoothBridge>> bridge;
    std::size_t seen = 0;
};

} // namespace

TEST_F(BluetoothBridgeTest, StartUpWithNothingRegisteredEndsAsleep)
{
    bridge->Prepare(0, 0);
    int passes = 0;
    int answer = 1;
    while (answer != 0 && passes < 100) {
        answer = bridge->Execute();
        ++passes;
    }
    EXPECT_EQ(0, answer); // state 84: the worker sleeps
    EXPECT_EQ(BTS_IDLE, bridge->State());
    EXPECT_EQ((std::vector<BYTE>{0x70, 0x27, 0x55, 0x29, 0x14, 0x05}), Commands());
    EXPECT_EQ(std::u16string(u"05.01.00.12"), std::u16string(XxBluetoothBridge::ModuleVersion().Text()));
    EXPECT_EQ(0, bridge->GetInfo(2, 0, 0)); // connectable, nothing connected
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
