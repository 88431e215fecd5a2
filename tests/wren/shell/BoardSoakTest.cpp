// The running shell on the simulated board, driven at random through the
// board console as a driver and a tester would (cards with and without the
// navigation programs, ACC, the reverse gear, keys, taps, voice codes and
// the programs' faults) on the manual clock, and then shut down: every
// command is answered and the shutdown ends, with the programs' runs ended
// and their windows gone.
#include "Lib_cpp/frame/KernelFrame.h"
#include "Source/base/UnitLink.h"
#include "Source/screens/settings/RearViewSheet.h"
#include "Source/shell/MainWnd.h"
#include "platform/base/Clock.h"
#include "platform/io/ProgramLinks.h"
#include "sim/Board.h"
#include "tests/common/FrameWindow.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TempUnit.h"
#include "tests/wren/shell/ShellStandIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using shellstandin::ShellApp;
using shellstandin::ShellWnd;

constexpr const WCHAR* kClass = u"BoardSoakClass";
constexpr int kCommands = 400;

class BoardSoak : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override
    {
        clock.SetSleepAdvances(true);
        ASSERT_TRUE(unit.IsOpen());
        std::filesystem::copy(std::filesystem::path(WREN_ASSETS_UNIT) / "NAND", unit.Host("NAND"),
                              std::filesystem::copy_options::recursive);
        std::ofstream(card.Path() + "/song.mp3") << "ID3";
        CUnitStateWriter::Reset();
        board = std::make_unique<sim::CBoard>();
        window = frametest::OpenFrameWindow<ShellWnd>(kClass);
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
    }
    void TearDown() override
    {
        if (hwnd)
            frametest::CloseFrameWindow(hwnd, kClass);
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        board.reset();
        CRearViewSheet::Restore();
    }
    // Lets the unit run for a while, 50 ms at a time.
    void Run(int ms)
    {
        for (int done = 0; done <= ms; done += 50) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            clock.Advance(50);
        }
    }

    // One command the console could send, picked at random.
    std::vector<std::string> Pick(std::mt19937& random)
    {
        const auto one = [&](std::vector<std::vector<std::string>> choices) {
            return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
        };
        const auto onOff = [&] { return std::string(random() % 2 ? "on" : "off"); };
        const std::string slot = random() % 2 ? "sd1" : "sd2";
        switch (random() % 9) {
        case 0:
            return random() % 2 ? std::vector<std::string>{"card", "insert", slot, card.Path(), "--navi"}
                                : std::vector<std::string>{"card", "insert", slot, card.Path()};
        case 1:
            return {"card", "remove", slot};
        case 2:
            return {"acc", onOff()};
        case 3:
            return {"reverse", onOff()};
        case 4:
            return one({{"key", "mute", "--hold", "0"},
                        {"key", "av-navi", "--hold", "0"},
                        {"key", "vol-up", "--hold", "0"},
                        {"key", "sw-mode", "--hold", "0"},
                        {"key", "voice", "--hold", "0"},
                        {"key", "enc-up"}});
        case 5:
            return {"tap", std::to_string(random() % 800), std::to_string(random() % 480)};
        case 6:
            return {random() % 2 ? "navi" : "voice", "fault",
                    one({{"none"}, {"hang"}, {"crash"}, {"refuse-close"}})[0]};
        case 7:
            return one({{"voice", "21501"}, {"voice", "20100"}, {"navi", "position", "400", "240"}});
        default:
            return {"tail", onOff()};
        }
    }

    platform::ManualClock clock;
    TempUnit unit{"wren-soak"};
    TempFolder card{"wren-soak-card"};
    ShellApp app;
    std::unique_ptr<sim::CBoard> board;
    CMainWnd* window = nullptr;
    HWND hwnd = nullptr;
};

TEST_P(BoardSoak, RandomConsoleCommandsThenACleanShutdown)
{
    std::mt19937 random(GetParam());
    // A hung program holds the shell in a send that waits on the clock:
    // the clock also moves while the test's thread is held there.
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            clock.Advance(5);
        }
    });
    Run(8000); // the intro
    for (int i = 0; i < kCommands; ++i) {
        const std::vector<std::string> words = Pick(random);
        std::string line;
        for (const std::string& word : words)
            line += word + " ";
        SCOPED_TRACE(std::to_string(i) + ": " + line);
        const std::string reply = board->Run(words);
        // The programs answer only while they run; everything else is taken.
        const bool programAbsent = reply.find("does not run") != std::string::npos;
        EXPECT_TRUE(reply.rfind("OK", 0) == 0 || programAbsent) << reply;
        Run(static_cast<int>(random() % 600));
    }
    EXPECT_EQ(0u, board->Run({"status"}).find("OK\n"));
    // The shutdown: the window, then the board with whatever runs still
    // alive, hung or not.
    frametest::CloseFrameWindow(hwnd, kClass);
    hwnd = nullptr;
    GetUnitLink().CloseDevices();
    board.reset();
    done = true;
    ticker.join();
    EXPECT_EQ(FindWindowW(nullptr, kVoiceWindowTitle), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, kNaviWindowTitle), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BoardSoak, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

} // namespace
