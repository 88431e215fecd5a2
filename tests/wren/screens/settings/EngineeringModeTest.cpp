// The engineering screen over the simulated board on the manual clock: the
// micom told while it is shown, the marker file that guards three of its
// commands, the two flag files created and deleted (with the park signal's
// notice), the touch calibration's start, the diagnostic's five steps and
// their results, the device rows, the desktop command (started, waited for
// at most its bound) and exact screenshots of the three pages.
#include "Source/screens/settings/EngineeringMode.h"
#include "Source/devices/ModuleVersions.h"
#include "Source/screens/settings/EngineeringDiagnostic.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/FMRadioModel.h"
#include "Source/models/ModelCenter.h"
#include "Source/ui/UnitFonts.h"
#include "platform/base/Text.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/File.h"
#include "platform/os/Process.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/micom/Micom.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace modeltest;
using EM = EngineeringMode;
using Diag = CEngineering_Diagnostic;

// A tuner that takes the frequency it is told (or another), and a module
// version.
class FakeProbe : public IEngineeringProbe {
public:
    // Records every frequency it is asked for and reports success from `tuner`.
    BOOL TuneFm(int frequency) override
    {
        tuned.push_back(frequency);
        return tuner;
    }
    // Reads back the last tuned frequency plus `offBy`, or `offBy` alone before any tune. An offBy
    // of 10 makes the diagnostic see a frequency other than the one it asked for.
    int FmFrequency() override { return offBy + (tuned.empty() ? 0 : tuned.back()); }
    IxString BluetoothVersion() override { return IxString(version.c_str()); }
    BOOL tuner = TRUE;
    int offBy = 0;
    // A non-empty version; the tests clear it to make the Bluetooth check fail.
    std::u16string version = u"BC04 v2.1";
    std::vector<int> tuned;
};

class EngineeringTest : public ModelFixture {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // The unit's NAND tree and an empty HDD folder are put in place before the fixture starts;
        // the flag files and the marker live under them.
        fs::copy(fs::path(WREN_ASSETS_UNIT) / "NAND", fs::path(unit.Root()) / "NAND", fs::copy_options::recursive);
        fs::create_directories(unit.Host("HDD"));
        ModelFixture::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        micom = sim::CMicom::Install(unit.Host("NEC1.state"));
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        ASSERT_TRUE(center->Create());
        // The fake probe is installed last, so the diagnostic tunes and reads versions through it
        // unless a test clears it.
        SetEngineeringProbe(&probe);
    }
    void TearDown() override
    {
        // Layers are popped and pumped first, so the screen goes while the model center, the
        // devices and the simulators still exist; the rest comes down roughly in the reverse order
        // of SetUp.
        frame->PopAllLayers();
        Pump();
        SetEngineeringProbe(nullptr);
        center->Destroy();
        center.reset();
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        micom.reset();
        audio.reset();
        connection.reset();
        sim::CMicom::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CConnectionStatus::Uninstall();
        ModelFixture::TearDown();
    }
    EM* Show()
    {
        // A full 800x480 screen with the engineering id; it is pushed inside a busy scope and then
        // settled, so it is fully built before the test looks at it.
        auto* screen = new EM;
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, FID_ENGINEERING, 0);
        screen->Create(&params);
        {
            IxBusyScope busy(frame);
            frame->GetKernel()->PushLayer(screen, nullptr, 0);
        }
        Settle();
        return screen;
    }
    void Settle()
    {
        // Three rounds of draining the event queue and pumping, so events raised while the
        // previous round was handled are also processed.
        for (int i = 0; i < 3; ++i) {
            {
                IxBusyScope busy(frame);
                frame->DrainEventQueue();
            }
            Pump();
        }
    }
    void Act(int code, int kind = AEV_DEFAULT, LPARAM value = 0)
    {
        PushGlobalAction(code, kind, value);
        Settle();
    }
    // Waits ms on the manual clock, 10 ms at a time.
    void Wait(int ms)
    {
        // Steps of 10 ms, each followed by Settle, so timers fire in order; a value that is not a
        // multiple of 10 rounds up, and Wait(15) advances 20 ms.
        for (int done = 0; done < ms; done += 10) {
            clock.Advance(10);
            Settle();
        }
    }
    std::string Text(IxElement* screen, int id)
    {
        auto* sheet = static_cast<EM*>(screen);
        // Looks on the menu page, then on the diagnostic page, and returns the first static text
        // with that id; "?" means no such label was found, which makes any comparison fail.
        for (int page : {EM::PAGE_MENU, EM::PAGE_DIAGNOSTIC})
            if (IxView* view = sheet->Page(page))
                if (auto* label = dynamic_cast<IxStaticText*>(view->FindChildDeep(id)))
                    return platform::ToUtf8(label->GetText().Text());
        return "?";
    }
    bool Exists(const char* name) { return std::filesystem::exists(unit.Host(name)); }
    // Writes the marker file that the guarded commands look for; its content is not checked by
    // these tests.
    void PutMarker() { std::ofstream(unit.Host("HDD/WrenEngModeSecurity.sys")) << "x"; }
    // 0 when no page is active.
    int ActivePage(EM* screen) { return screen->GetActivePage() ? screen->GetActivePage()->GetId() : 0; }

    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::unique_ptr<CModelCenter> center;
    FakeProbe probe;
};

TEST_F(EngineeringTest, TheMicomHearsTheScreenComeAndGo)
{
    const int alives = micom->Alives();
    Show();
    // The screen's alive message is 0 while it is shown and 1 once it is popped; the micom's
    // separate alive counter must not move.
    EXPECT_EQ(0, micom->RunTime().SendAlive());
    EXPECT_TRUE(screenshot::ScreenMatchesReference("MenuPage"));
    frame->PopLayer(FID_ENGINEERING);
    Settle();
    EXPECT_EQ(1, micom->RunTime().SendAlive());
    EXPECT_EQ(alives, micom->Alives()) << "the watchdog's alive is another request";
}

TEST_F(EngineeringTest, TheFlagFilesAreCreatedAndDeletedAndTheParkSwitchIsTold)
{
    // Counts the park signal notices the screen sends.
    frametest::ActionListener park(FID_EXT_PARKSIGNAL);
    EM* screen = Show();
    struct Row {
        int button;
        bool parkFile, drFile;
        const char* parkText;
        // Each press toggles one file. The park check adds a notice both times it is pressed; the
        // NAVIDR presses add none, so the count goes 1, 1, 2, 2, 2.
        const char* drText;
        size_t parkNotices;
    } const rows[] = {
        {EM::ID_PARKCHECK, true, false, "Disable", "ON", 1}, {EM::ID_NAVIDR, true, true, "Disable", "OFF", 1},
        {EM::ID_PARKCHECK, false, true, "Enable", "OFF", 2}, {EM::ID_NAVIDR, false, false, "Enable", "ON", 2},
        {EM::ID_NAVIDR, false, true, "Enable", "OFF", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        Act(row.button);
        EXPECT_EQ(row.parkFile, Exists("NAND/PARKSIGNAL_OFF.FLG"));
        EXPECT_EQ(row.drFile, Exists("NAND/NAVIDR_OFF.FLG"));
        EXPECT_EQ(row.parkText, Text(screen, EM::ID_PARKTEXT));
        EXPECT_EQ(row.drText, Text(screen, EM::ID_NAVIDRTEXT));
        EXPECT_EQ(row.parkNotices, park.heard.size());
        // The static queries and the unit link must agree with the file on disk after every press.
        EXPECT_EQ(row.parkFile, EM::IsParkSignalOff() != 0);
        EXPECT_EQ(row.parkFile, GetUnitLink().Get(UnitState::ParkSignalOff) != 0);
        EXPECT_EQ(row.drFile, EM::IsNaviDrOff() != 0);
    }
    // Built again, the menu reads the files.
    frame->PopLayer(FID_ENGINEERING);
    Settle();
    screen = Show();
    EXPECT_EQ("Enable", Text(screen, EM::ID_PARKTEXT));
    EXPECT_EQ("OFF", Text(screen, EM::ID_NAVIDRTEXT));
}

TEST_F(EngineeringTest, WithoutTheMarkerFileTheGuardedCommandsDoNothing)
{
    std::binary_semaphore started{0};
    // The registered program releases the semaphore when it is started; the wait below gives it up
    // to 10 real seconds.
    platform::RegisterProgram(EM::kCalibrateProgram, [&](const std::u16string&) {
        started.release();
        return DWORD{0};
    });
    EM* screen = Show();
    // Without the marker, each guarded command leaves the menu page active.
    for (int code : {EM::ID_AUDIOLEVEL, EM::ID_DIAGNOSTIC, EM::ID_DESKTOP}) {
        Act(code);
        EXPECT_EQ(EM::PAGE_MENU, ActivePage(screen)) << code;
    }
    Act(EM::ID_CALIBRATE);
    EXPECT_TRUE(started.try_acquire_for(std::chrono::seconds(10))) << "the calibration needs no marker";

    PutMarker();
    Act(EM::ID_AUDIOLEVEL);
    EXPECT_EQ(EM::PAGE_AUDIOLEVEL, ActivePage(screen));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("AudioLevelPage"));
    Act(EM::ID_MENU);
    EXPECT_EQ(EM::PAGE_MENU, ActivePage(screen));
    // Unregistered so that no later test starts this program.
    platform::UnregisterProgram(EM::kCalibrateProgram);
}

TEST_F(EngineeringTest, TheDiagnosticRunsItsFiveStepsOnceWithTheirResults)
{
    PutMarker();
    EM* screen = Show();
    Act(EM::ID_DIAGNOSTIC);
    ASSERT_EQ(EM::PAGE_DIAGNOSTIC, ActivePage(screen));
    auto* page = dynamic_cast<Diag*>(screen->Page(EM::PAGE_DIAGNOSTIC));
    ASSERT_NE(page, nullptr);
    // Entering the diagnostic switches the audio source to 5 and the video control to 1; leaving
    // it restores 3 and 0.
    EXPECT_EQ(5, audio->Value(AudioIoctl::MainSource));
    EXPECT_EQ(1, connection->VideoControl());
    EXPECT_TRUE(screenshot::ScreenMatchesReference("DiagnosticChecking"));

    // One step each 200 ms, in order.
    const std::vector<std::string> results[] = {
        {"Success", "Checking", "Checking", "Checking", "Checking"},
        {"Success", "Success", "Checking", "Checking", "Checking"},
        {"Success", "Success", "SD1:Disable  SD2:Disable", "Checking", "Checking"},
        {"Success", "Success", "SD1:Disable  SD2:Disable", "Enable", "Checking"},
        {"Success", "Success", "SD1:Disable  SD2:Disable", "Enable", "Signaled"},
    };
    // Each wait of kStepMs settles one more row, in order, and Step counts the rows done.
    for (int step = 0; step < Diag::kSteps; ++step) {
        SCOPED_TRACE(step);
        Wait(Diag::kStepMs);
        std::vector<std::string> shown;
        for (int id = Diag::ID_FM; id <= Diag::ID_CAMERA; ++id)
            shown.push_back(Text(screen, id));
        EXPECT_EQ(results[step], shown);
        EXPECT_EQ(step + 1, page->Step());
    }
    // The FM check tunes exactly once, to the test frequency.
    EXPECT_EQ(std::vector<int>{Diag::kFmTestFrequency}, probe.tuned);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("DiagnosticDone"));

    // The cards come and the first goes again, the camera loses its signal:
    // their rows follow.
    Act(IXA_DEVICEEVENT, AEV_ATTACH, DEVNO_SD0);
    EXPECT_EQ("SD1:Enable  SD2:Disable", Text(screen, Diag::ID_SDCARDS));
    Act(IXA_DEVICEEVENT, AEV_ATTACH, DEVNO_SD1);
    Act(IXA_DEVICEEVENT, AEV_DETACH, DEVNO_SD0);
    Act(FID_EXT_AUXSIGNAL, AEV_DEFAULT, 0);
    EXPECT_EQ("SD1:Disable  SD2:Enable", Text(screen, Diag::ID_SDCARDS));
    EXPECT_EQ("NoSignal", Text(screen, Diag::ID_CAMERA));

    // Back to the menu and in again: the checks do not run again.
    Act(EM::ID_MENU);
    EXPECT_EQ(3, audio->Value(AudioIoctl::MainSource));
    EXPECT_EQ(0, connection->VideoControl());
    Act(EM::ID_DIAGNOSTIC);
    Wait(1000);
    // A second entry runs nothing: after 1000 ms there is still one tune and the step count stays
    // at kSteps.
    EXPECT_EQ(std::vector<int>{Diag::kFmTestFrequency}, probe.tuned);
    EXPECT_EQ(Diag::kSteps, page->Step());
}

TEST_F(EngineeringTest, ATunerOffItsFrequencyOrAModuleWithoutVersionFail)
{
    // An FM frequency 10 away from the tuned one, and an empty version: both checks are expected
    // to read "Fail".
    probe.offBy = 10;
    probe.version.clear();
    PutMarker();
    std::filesystem::remove_all(unit.Host("HDD/WrenEngModeSecurity.sys"));
    PutMarker();
    EM* screen = Show();
    Act(EM::ID_DIAGNOSTIC);
    Wait(Diag::kStepMs * Diag::kSteps);
    EXPECT_EQ("Fail", Text(screen, Diag::ID_FM));
    EXPECT_EQ("Fail", Text(screen, Diag::ID_BLUETOOTH));
}

// The unit's own probe: the FM model over the simulated tuner, and the
// Bluetooth module's version as its link keeps it (none: the module never
// answered the version query).
TEST_F(EngineeringTest, TheUnitsOwnProbeTunesTheFmModelAndReadsTheModulesVersion)
{
    // Without the fake probe, the screen uses the unit's own probe: the FM model and the stored
    // module version text.
    SetEngineeringProbe(nullptr);
    PutMarker();
    for (const char16_t* version : {u"", u"05.01.00.12"}) {
        // An empty version is stored as null, which the Bluetooth row reports as "Fail"; a
        // non-empty one as "Success".
        SetModuleVersionText(ModuleText::Bluetooth, *version ? version : nullptr);
        EM* screen = Show();
        Act(EM::ID_DIAGNOSTIC);
        Wait(Diag::kStepMs * Diag::kSteps);
        EXPECT_EQ(*version ? "Success" : "Fail", Text(screen, Diag::ID_BLUETOOTH));
        if (!*version) {
            EXPECT_EQ("Success", Text(screen, Diag::ID_FM));
            CFMRadioModel* fm = GetFMRadioModel();
            ASSERT_NE(fm, nullptr);
            EXPECT_EQ(Diag::kFmTestFrequency, fm->GetTunedFrequency());
            // Gives back the reference GetFMRadioModel returned.
            fm->Release();
        }
        {
            IxBusyScope busy(frame);
            // Every layer is popped between rounds, so the next Show builds a fresh screen.
            frame->PopAllLayers();
        }
        Pump();
    }
    // Clears the version text so later tests start without one.
    SetModuleVersionText(ModuleText::Bluetooth, nullptr);
}

// The desktop: a simulated program whose window comes up after it started
// (it moves the clock on, as the time it took), or one that never shows one.
TEST_F(EngineeringTest, TheDesktopIsWaitedForWithinItsBound)
{
    // Sleeps no longer move the manual clock; here it moves only when the ticker or the program
    // advances it.
    clock.SetSleepAdvances(false);
    // Not configured: nothing happens, the unit stays.
    EXPECT_FALSE(EM::ReturnToDesktop(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));

    // A desktop without a window: the bound ends the wait, the unit stays.
    platform::RegisterProgram(EM::kDesktopProgram, [](const std::u16string&) { return DWORD{0}; });
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done) {
            clock.Advance(EM::kDesktopPollMs);
            std::this_thread::yield();
        }
    });
    const std::uint64_t before = clock.Now();
    EXPECT_FALSE(EM::ReturnToDesktop(hwnd));
    done = true;
    ticker.join();
    EXPECT_GE(clock.Now() - before, static_cast<std::uint64_t>(EM::kDesktopPollMs * EM::kDesktopPolls));
    EXPECT_TRUE(IsWindowVisible(hwnd));

    // A desktop that comes up: the unit's window goes.
    std::atomic<HWND> desktop{nullptr};
    // The program creates a window of the desktop class, advances the clock by one poll and runs a
    // message loop until WM_QUIT, then destroys its window.
    platform::RegisterProgram(EM::kDesktopProgram, [&](const std::u16string&) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = EM::kDesktopClass;
        RegisterClassW(&wc);
        desktop = CreateWindowExW(0, EM::kDesktopClass, u"", 0, 0, 0, 800, 480, nullptr, nullptr, nullptr, nullptr);
        clock.Advance(EM::kDesktopPollMs);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        DestroyWindow(desktop); // a later test must not find this desktop
        return DWORD{0};
    });
    // With the desktop window found, the call returns TRUE and hides the unit's window; the window
    // is shown again right after for the tests that follow.
    EXPECT_TRUE(EM::ReturnToDesktop(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    ShowWindow(hwnd, SW_SHOW);
    // WM_QUIT ends the program's loop; the test then waits until its window is gone before
    // unregistering the program.
    PostMessageW(desktop.load(), WM_QUIT, 0, 0);
    while (IsWindow(desktop.load())) // the program's thread destroys it as it ends
        std::this_thread::yield();
    platform::UnregisterProgram(EM::kDesktopProgram);
}

} // namespace
