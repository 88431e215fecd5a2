// The console walks' shared fixture: Wren started as its own process on a
// fresh root, wrenctl run against it, and what the board recorded read back
// through the console; the helpers that drive the unit's screens, and the
// discs, songs and pictures the walks give the board. The walks themselves
// are in tests/sim/BoardConsole*Test.cpp, a file per subsystem. Every step
// that reaches the unit (a console command, a look at its output, a touch
// or a screenshot) stops the walk at once when the unit has ended, with how
// it ended and the end of its output (tests/common/DrivenProgram.h).
#pragma once

#include "Source/base/ShellIds.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/Screen.h"
#include "platform/io/MicomDriver.h"
#include "platform/media/MediaWriter.h"
#include "platform/unit/Unit.h"
#include "tests/common/DeckTime.h"
#include "tests/common/DrivenProgram.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestFilm.h"
#include "tests/common/TestPaths.h"
#include "tests/common/UnitScreen.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

class BoardConsole : public ::testing::Test {
protected:
    // The whole text of a file (empty when there is none).
    static std::string ReadText(const fs::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // How long the unit may take for one step at most: the suites' one
    // limit.
    static constexpr std::chrono::seconds kPatience = testwait::kLimit;

    ~BoardConsole() override
    {
        if (m_wren > 0) {
            kill(m_wren, SIGKILL);
            waitpid(m_wren, nullptr, 0);
        }
    }

    pid_t Spawn(const char* program, std::vector<std::string> args, const fs::path& output)
    {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("WREN_", 0) != 0)
                environment.push_back(*e);
        environment.push_back("WREN_ROOT=" + Root());
        args.insert(args.begin(), program);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        EXPECT_EQ(0, posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data()));
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // The program's exit code, or -1 when it did not end within the limit
    // (it is then killed) or a signal ended it; how it ended in *how.
    static int Wait(pid_t pid, std::string* how = nullptr)
    {
        int status = 0;
        if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, kPatience, std::chrono::milliseconds(10))) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            if (how)
                *how = "did not end within the limit";
            return -1;
        }
        if (how)
            *how = driven::HowEnded(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Stops the walk at once (driven::ProgramEnded) when the unit the
    // fixture started has ended; a unit the walk has waited for itself is
    // no longer watched.
    void CheckWren()
    {
        if (m_unit && m_unit->Pid() != m_wren)
            m_unit.reset();
        if (m_unit)
            m_unit->Check();
    }

    // Runs wrenctl with the arguments; its exit code, and its output.
    int Console(std::vector<std::string> args, std::string* output = nullptr)
    {
        CheckWren();
        const fs::path file = m_folder.Path() + "/console.txt";
        const int result = Wait(Spawn(WRENCTL_EXE, std::move(args), file));
        if (output)
            *output = ReadText(file);
        return result;
    }

    // A board verb sent straight to the unit's control socket, its answer
    // waited for up to the suites' limit: the board does some verbs' work
    // before it answers (an iPod's library read, its tags and films through
    // the decoder), longer on a loaded machine than the console waits.
    std::string Board(std::vector<std::string> words)
    {
        words.insert(words.begin(), "board");
        std::string reply;
        const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kPatience);
        CheckWren();
        if (!platform::UnitRequestAt(Root(), words, &reply, static_cast<DWORD>(limit.count())))
            return "no answer";
        return reply;
    }

    void StartWren()
    {
        const std::string output = m_folder.Path() + "/wren.txt";
        m_wren = Spawn(WREN_EXE, {"--headless"}, output);
        m_unit.emplace(m_wren, "Wren", output);
        const bool shown = WaitUntil([&] {
            CheckWren();
            std::string reply;
            return platform::UnitRequestAt(Root(), {"find", "=PLAYER", ""}, &reply, 1000) && !reply.empty()
                && reply != "0";
        });
        ASSERT_TRUE(shown) << "Wren did not show its main window";
    }

    std::string Root() const { return m_folder.Path() + "/unit"; }

    // Waits until the unit's debug output holds the text (that many times),
    // at most the suites' limit (or a retry's shorter while).
    bool WaitForLog(const std::string& text, int times = 1, std::chrono::steady_clock::duration limit = kPatience)
    {
        return WaitUntil([&] { return CountInLog(text) >= times; }, limit);
    }

    // A touch of the menu and how long to wait after it for what it
    // brings (a retry's while: a row's button touched before its row
    // turned to the front brings nothing).
    struct MenuTouch {
        int x, y, waitSeconds;
    };
    // From the screen shown through the 3D menu: the menu opened by the
    // screens' mode button whenever it is not the view the unit activated
    // last (it leaves by itself after 5 s without a touch), then the
    // touches in turn, each once the window took the one before (none
    // waits in the queue for the screen the one before opens), until the
    // unit's output holds the chosen text that many times. A row's buttons
    // take touches once the row has turned to the front, so the round is
    // repeated, within three of the suites' limits in all. Once the mode
    // button's touch is taken, the menu is waited for until it is
    // activated: on a loaded machine it loads its pictures for seconds
    // first, and a touch there meanwhile would meet the menu's own back
    // button.
    bool ChooseInMenu(const std::vector<MenuTouch>& touches, const std::string& chosen, int times)
    {
        const std::string log = m_folder.Path() + "/wren.txt";
        const std::string activated = "ViewActivated() : view=[";
        const std::string menu = activated + "3101]";
        const auto round = [&] {
            const std::string output = ReadText(log);
            if (output.compare(std::min(output.rfind(activated), output.size()), menu.size(), menu) != 0) {
                const int menus = CountInLog(menu);
                if (unitscreen::TouchTaken(Root(), log, 731, 38))
                    WaitForLog(menu, menus + 1);
                return CountInLog(chosen) >= times;
            }
            for (const MenuTouch& touch : touches) {
                if (!unitscreen::TouchTaken(Root(), log, touch.x, touch.y))
                    break;
                if (touch.waitSeconds > 0 && WaitForLog(chosen, times, std::chrono::seconds(touch.waitSeconds)))
                    break;
            }
            return CountInLog(chosen) >= times;
        };
        return WaitUntil(round, kPatience * 3);
    }

    int CountInLog(const std::string& text)
    {
        CheckWren();
        return static_cast<int>(unitscreen::CountIn(m_folder.Path() + "/wren.txt", text));
    }

    // Waits until the console's answer to the arguments holds the text.
    bool WaitForConsole(const std::vector<std::string>& args, const std::string& text)
    {
        std::string output;
        if (WaitUntil([&] { return Console(args, &output) == 0 && output.find(text) != std::string::npos; }, kPatience,
                      std::chrono::milliseconds(50)))
            return true;
        ADD_FAILURE() << "waited for \"" << text << "\" in:\n" << output;
        return false;
    }

    // Acts (a key, a touch) until the deck's state holds the text, waiting
    // up to `each` after every act: a loaded unit, or a deck still busy with
    // a disc's first questions, may let one go. False after `tries` acts.
    bool ActUntilTheDeckShows(const std::function<void()>& act, const std::string& text, int tries,
                              std::chrono::milliseconds each)
    {
        std::string disc;
        for (int i = 0; i < tries; ++i) {
            act();
            if (WaitUntil([&] { return Console({"disc"}, &disc) == 0 && disc.find(text) != std::string::npos; }, each,
                          std::chrono::milliseconds(50)))
                return true;
        }
        return false;
    }

    // The screen as the console saves it (0x00RRGGBB, row by row). The
    // console gives up on a unit that does not answer within its own
    // while, which a loaded machine's unit may take for its picture: asked
    // again then, within the suites' limit.
    std::vector<std::uint32_t> Screenshot(const std::string& name)
    {
        const std::string path = m_folder.Path() + "/" + name;
        std::vector<std::uint32_t> rgb;
        int width = 0, height = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                return Console({"screenshot", path}) == 0 && platform::ReadPng(path, width, height, rgb);
            },
            kPatience, std::chrono::milliseconds(100)))
            << "no screenshot";
        EXPECT_EQ(800 * 480, width * height);
        return rgb;
    }

    // The unit's pictures and sounds, as the run command puts them, and two
    // FM stations on the board; then the unit, until its intro has ended in
    // the FM radio.
    void StartWrenOnTheRadio()
    {
        fs::copy(WREN_ASSETS_UNIT, Root(), fs::copy_options::recursive);
        fs::create_directories(Root() + "/board");
        std::ofstream(Root() + "/board/tuner.stations") << "FM 8910:60:stereo:0 9590:40:stereo:0\nAM 1602:50:mono:0\n";
        ASSERT_NO_FATAL_FAILURE(StartWren());
        ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    }

    void StopWren()
    {
        kill(m_wren, SIGTERM);
        std::string how;
        EXPECT_EQ(0, Wait(m_wren, &how)) << "Wren " << how << "; the end of its output:\n"
                                         << driven::Tail(m_folder.Path() + "/wren.txt");
        m_wren = -1;
        m_unit.reset();
    }

    // The five view ids of the history in the micom's kept status block.
    std::vector<std::uint32_t> KeptHistory()
    {
        std::ifstream in(Root() + "/board/NEC1.state", std::ios::binary);
        std::vector<unsigned char> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::uint32_t> history;
        for (std::size_t at = 40; at < 60 && at + 4 <= block.size(); at += 4)
            history.push_back(block[at] | block[at + 1] << 8 | block[at + 2] << 16
                              | static_cast<std::uint32_t>(block[at + 3]) << 24);
        return history;
    }

    // The source chooser, opened by the key (the mode key unless another is
    // given) and drawn, then its button at (x, y); touched again until
    // `chosen` holds when it is given. The key is pressed again when the
    // frame dropped it (a loaded unit, busy with the screen), and
    // the chooser opened again when it closed by itself before a loaded
    // machine's touch reached it.
    void ChooseSource(int x, int y, const std::function<bool()>& chosen = nullptr, const std::string& key = "sw-mode")
    {
        const auto open = [&] {
            const std::vector<std::uint8_t> before = unitscreen::Png(Root());
            EXPECT_TRUE(PressUntilStatus(key, "\nview 10062\n"));
            EXPECT_FALSE(unitscreen::WaitForStill(Root(), before).empty()) << "the chooser was not drawn";
        };
        open();
        if (!chosen) {
            EXPECT_EQ(0, Console({"tap", std::to_string(x), std::to_string(y)}));
            return;
        }
        const std::string log = m_folder.Path() + "/wren.txt";
        const bool held = WaitUntil(
            [&] {
                if (chosen())
                    return true;
                if (!ShowsView("10062"))
                    open();
                return unitscreen::TouchTaken(Root(), log, x, y)
                    && WaitUntil(chosen, kTouchRetry, std::chrono::milliseconds(100));
            },
            kPatience, std::chrono::milliseconds(100));
        EXPECT_TRUE(held) << "chose " << x << "," << y;
    }

    // The unit's pictures, as the run command puts them, and the unit until
    // its intro is over and it takes keys.
    void StartWrenWithItsPictures()
    {
        fs::copy(WREN_ASSETS_UNIT, Root(), fs::copy_options::recursive);
        ASSERT_NO_FATAL_FAILURE(StartWren());
        ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    }

    // The DMB screen through the source chooser, whose scan over the
    // board's two channels (KBS1, then MBC) ends with the first one playing.
    void PlayDmbFromTheChooser()
    {
        PutDmbChannels();
        ChooseSource(265, 172, [&] { return ShowsView("5218"); }); // the chooser's DMB button
        ASSERT_NO_FATAL_FAILURE(ScanFromTheEmptyStoresNotice());
    }

    // The board's two DMB channels: KBS1, then MBC; and the services
    // given besides.
    void PutDmbChannels(const std::string& besides = "")
    {
        const std::string channels = m_folder.Path() + "/dmb.txt";
        std::ofstream(channels) << "region Seoul\nensemble 12\ntv 1 60 KBS1\ntv 2 55 MBC\n" << besides;
        EXPECT_EQ(0, Console({"dmb", "channels", channels}));
    }

    // On the DMB screen with nothing stored: the notice of the empty store
    // answered, then the scan, which ends with the first channel playing
    // (when heard: the board has it on the air here).
    void ScanFromTheEmptyStoresNotice(bool heard = true)
    {
        // The empty store's notice answered; the control bar (brought back by a
        // touch when it has hidden meanwhile) and its scan button. The notice
        // is up once its frame's bluish grey edge shows at its left (the
        // video rectangle under it is the colour key).
        const bool up = WaitUntil(
            [&] {
                const std::vector<std::uint32_t> rgb = Screenshot("notice.png");
                const std::uint32_t edge = rgb.size() == 800u * 480u ? rgb[240 * 800 + 139] : 0;
                const int r = static_cast<int>(edge >> 16 & 0xFF), b = static_cast<int>(edge & 0xFF);
                return r >= 0x38 && r <= 0x50 && b >= r + 0x18 && b <= 0x70;
            },
            kPatience, std::chrono::milliseconds(100));
        ASSERT_TRUE(up) << "no notice of the empty store";
        const std::string log = m_folder.Path() + "/wren.txt";
        const std::vector<std::uint8_t> notice = unitscreen::WaitForStill(Root(), {});
        EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 400, 364));
        EXPECT_FALSE(unitscreen::WaitForStill(Root(), notice).empty()) << "the notice stayed";
        TouchTheScanButton();
        if (heard) {
            EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb sound KBS1 level 60\n"));
        }
    }

    // The DMB screen's scan button, with the bar brought back first when it
    // has hidden, until the unit's bridge asks the module for the scan (the
    // board's scan of a few seconds may be over before a loaded console's
    // look at it). A touch taken on a bar that hid meanwhile only brings the
    // bar: touched again after a retry's while.
    void TouchTheScanButton()
    {
        const std::string log = m_folder.Path() + "/wren.txt";
        const std::string scan = "[XxDMBBridgeDevice] try ScanFreq()";
        const int scans = CountInLog(scan);
        const bool scanned = WaitUntil(
            [&] {
                const std::vector<std::uint32_t> shown = Screenshot("bar.png");
                const std::uint32_t column = shown.size() == 800u * 480u ? shown[100 * 800 + 730] : 0;
                if ((column & 0xF0F0F0) == 0 || column == 0xF800F8)
                    unitscreen::TouchTaken(Root(), log, 200, 300);
                return unitscreen::TouchTaken(Root(), log, 730, 311) && WaitForLog(scan, scans + 1, kTouchRetry);
            },
            kPatience, std::chrono::milliseconds(100));
        EXPECT_TRUE(scanned) << "no scan";
    }

    // The navigation card put in and the AV/NAVI key pressed until the map
    // shows (the key is pressed again while the unit is not yet ready for
    // the card's program). The program may run before its map is on the
    // screen (it starts behind the radio): the map's view is waited for.
    // A program the press started shows its map first and the unit runs
    // again only once the program's start-up warning has closed; a mode
    // key before that changes nothing, so that step is waited for too.
    void ShowTheMap()
    {
        const fs::path card = m_folder.Path() + "/map-card";
        fs::create_directories(card);
        EXPECT_EQ(0, Console({"card", "insert", "sd1", card.string(), "--navi"}));
        // The shell logs each press it takes; one the unit drops (before it
        // is ready) is pressed again, and presses still queued behind a
        // taken one are dropped by the shell itself. A press taken before the
        // unit has the card only tells that the card is missing, and is
        // pressed again; once a press starts the navigation program (or
        // finds it running), the map is waited for whole: a later press
        // would toggle a late map away again.
        const std::string handled = ">>>>>>>>> ACMD_KEY_MODE  AV/MAIN";
        const std::string launched = "[CKernelObj]LaunchNavi()";
        const std::string initial = "[ViewCenter] NaviIsInitial()";
        std::string status;
        const auto shown = [&] {
            Console({"status"}, &status);
            return status.find("\nview 3001\n") != std::string::npos;
        };
        // (Counted before the status is asked: a program not running then
        // has not reported its start-up yet.)
        const int initials = CountInLog(initial);
        const bool starts = !shown() && status.find("\nnavi running\n") == std::string::npos;
        for (int tries = 0; tries < 24 && !shown(); ++tries) {
            const int presses = CountInLog(handled);
            const int launches = CountInLog(launched);
            const bool running = status.find("\nnavi running\n") != std::string::npos;
            EXPECT_EQ(0, Console({"key", "av-navi"}));
            if (!WaitForLog(handled, presses + 1, std::chrono::seconds(5)))
                continue;
            if (running || WaitForLog(launched, launches + 1, std::chrono::seconds(5))) {
                WaitUntil(shown, kPatience, std::chrono::milliseconds(100));
                break;
            }
        }
        ASSERT_TRUE(shown()) << status;
        if (starts) {
            ASSERT_TRUE(WaitForLog(initial, initials + 1)) << "the unit did not run after the program's start";
        }
    }

    // Presses the key until the condition holds. The frame drops a key that
    // waited in its queue past its busy limit (a loaded machine) and logs
    // it; only such a press is pressed again, never one still on its way.
    bool PressUntil(const std::string& key, const std::function<bool()>& holds)
    {
        return PressUntil(std::vector<std::string>{"key", key}, holds);
    }
    // The same for the press's console words (a key of the unit's or of the
    // remote, and a hold): a press the frame dropped because it was busy or
    // a touch was still on the screen is pressed again.
    bool PressUntil(const std::vector<std::string>& press, const std::function<bool()>& holds)
    {
        const std::string dropped = "[BUSY] NotifyExtKey() : return by ";
        bool held = false;
        for (int tries = 0; tries < 10 && !held; ++tries) {
            const int drops = CountInLog(dropped);
            EXPECT_EQ(0, Console(press));
            WaitUntil([&] { return (held = holds()) || CountInLog(dropped) > drops; }, kPatience,
                      std::chrono::milliseconds(50));
            if (CountInLog(dropped) == drops)
                break;
        }
        // What the key brought may already be over (a box that closes by
        // itself): held once is enough.
        return held;
    }
    // Touches (x, y) until the condition holds. A touch the frame dropped
    // and logged is made again at once (unitscreen::TouchTaken); one the
    // window took that brought nothing within a retry's while met a screen
    // still switching, which lets touches go unlogged, and is made again
    // too; within the suites' limit in all.
    bool TouchUntil(int x, int y, const std::function<bool()>& holds)
    {
        const std::string log = m_folder.Path() + "/wren.txt";
        const bool held = WaitUntil(
            [&] {
                return holds()
                    || (unitscreen::TouchTaken(Root(), log, x, y)
                        && WaitUntil(holds, kTouchRetry, std::chrono::milliseconds(100)));
            },
            kPatience, std::chrono::milliseconds(100));
        EXPECT_TRUE(held) << "touched " << x << "," << y;
        return held;
    }
    // Touches (x, y) until the console's answer to the arguments holds the
    // text.
    bool TouchUntilConsole(int x, int y, const std::vector<std::string>& args, const std::string& text)
    {
        std::string output;
        if (TouchUntil(x, y, [&] { return Console(args, &output) == 0 && output.find(text) != std::string::npos; }))
            return true;
        ADD_FAILURE() << "waited for \"" << text << "\" in:\n" << output;
        return false;
    }
    // How long a touch the window took is given to bring its effect before
    // it is made again.
    static constexpr std::chrono::seconds kTouchRetry{10};

    // Whether the unit's status names the view (its id) as the one shown.
    bool ShowsView(const std::string& view)
    {
        std::string status;
        return Console({"status"}, &status) == 0 && status.find("\nview " + view + "\n") != std::string::npos;
    }

    // Presses (the console's words: a key of the unit's or of the remote)
    // until the deck's state holds the text.
    bool PressUntilTheDeckShows(const std::vector<std::string>& press, const std::string& text)
    {
        std::string disc;
        if (PressUntil(press, [&] { return Console({"disc"}, &disc) == 0 && disc.find(text) != std::string::npos; }))
            return true;
        ADD_FAILURE() << "pressed " << press.back() << " for \"" << text << "\" in:\n" << disc;
        return false;
    }

    // Presses the key until the unit's status holds the text.
    bool PressUntilStatus(const std::string& key, const std::string& text)
    {
        std::string status;
        if (PressUntil(key,
                       [&] { return Console({"status"}, &status) == 0 && status.find(text) != std::string::npos; }))
            return true;
        ADD_FAILURE() << "pressed " << key << " for \"" << text << "\" in:\n" << status;
        return false;
    }

    // Waits until the top of the screen at the right of the title bars'
    // text shows the bar's dark background (bar) or the light map under it;
    // the screen then, empty when that did not come.
    std::vector<std::uint32_t> WaitForTheBar(bool bar)
    {
        std::vector<std::uint32_t> rgb;
        const bool shown = WaitUntil(
            [&] {
                rgb = Screenshot("top.png");
                if (rgb.size() != 800u * 480u)
                    return true;
                const std::uint32_t pixel = rgb[60 * 800 + 720];
                const int light = static_cast<int>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF));
                return (light < 0x180) == bar;
            },
            kPatience, std::chrono::milliseconds(100));
        return shown && rgb.size() == 800u * 480u ? rgb : std::vector<std::uint32_t>{};
    }

    // The title picture's part of a bar on the screen (0, 14, 166 x 62).
    static std::vector<std::uint32_t> BarTitle(const std::vector<std::uint32_t>& rgb)
    {
        std::vector<std::uint32_t> title;
        for (int y = 14; y < 76 && rgb.size() == 800u * 480u; ++y)
            title.insert(title.end(), rgb.begin() + y * 800, rgb.begin() + y * 800 + 166);
        return title;
    }

    // A box of the screen: left, top, right and bottom (exclusive).
    struct Box {
        int left, top, right, bottom;
    };
    static std::vector<std::uint32_t> Cut(const std::vector<std::uint32_t>& rgb, const Box& box)
    {
        std::vector<std::uint32_t> cut;
        for (int y = box.top; y < box.bottom && rgb.size() == 800u * 480u; ++y)
            cut.insert(cut.end(), rgb.begin() + y * 800 + box.left, rgb.begin() + y * 800 + box.right);
        return cut;
    }
    // Whether the box of the screen shows now what it shows in the screen
    // test's reference picture (the file under the test data).
    bool ShowsReference(const std::string& reference, const Box& box)
    {
        std::vector<std::uint32_t> expected;
        int width = 0, height = 0;
        if (!platform::ReadPng(std::string(WREN_TEST_DATA) + "/" + reference, width, height, expected)
            || width * height != 800 * 480) {
            ADD_FAILURE() << "no reference " << reference;
            return false;
        }
        return Cut(Screenshot("box.png"), box) == Cut(expected, box);
    }
    // Waits until the box of the screen shows it.
    bool WaitForReference(const std::string& reference, const Box& box)
    {
        return WaitUntil([&] { return ShowsReference(reference, box); }, kPatience, std::chrono::milliseconds(100));
    }
    // A screen's control bar, brought back by a touch on the picture when
    // it has hidden: up once the box shows as in the screen test's
    // reference picture.
    bool BringTheBar(const std::string& reference, const Box& box)
    {
        std::vector<std::uint32_t> bar;
        int width = 0, height = 0;
        if (!platform::ReadPng(std::string(WREN_TEST_DATA) + "/" + reference, width, height, bar))
            return false;
        if (Cut(Screenshot("bar.png"), box) == Cut(bar, box))
            return true;
        EXPECT_EQ(0, Console({"tap", "200", "300"}));
        return WaitForReference(reference, box);
    }
    // Waits until the picture in the box moves (neither the colour key nor
    // one colour, and not the same twice).
    bool WaitForAMovingPicture(const Box& box)
    {
        std::vector<std::uint32_t> first;
        return WaitUntil(
            [&] {
                std::vector<std::uint32_t> cut;
                const std::vector<std::uint32_t> rgb = Screenshot("moving.png");
                for (int y = box.top; y < box.bottom && rgb.size() == 800u * 480u; y += 8)
                    for (int x = box.left; x < box.right; x += 8)
                        cut.push_back(rgb[y * 800 + x]);
                const bool picture = !cut.empty() && std::count(cut.begin(), cut.end(), 0xF800F8u) == 0
                    && std::count(cut.begin(), cut.end(), cut.front()) < static_cast<long>(cut.size());
                if (picture && first.empty())
                    first = cut;
                else if (picture && cut != first)
                    return true;
                return false;
            },
            kPatience, std::chrono::milliseconds(100));
    }
    // Waits until a file in the folder decodes as a picture (one still
    // being written decodes once it is whole); its width, or 0.
    int WaitForAPictureIn(const fs::path& folder)
    {
        int width = 0;
        WaitUntil(
            [&] {
                std::error_code error;
                for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
                    std::ifstream in(entry.path(), std::ios::binary);
                    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>());
                    platform::PictureInfo info;
                    platform::Picture picture;
                    if (platform::DecodePicture(bytes.data(), bytes.size(), {}, info, picture)
                        == platform::PictureStatus::Ok) {
                        width = info.width;
                        return true;
                    }
                }
                return false;
            },
            kPatience, std::chrono::milliseconds(100));
        return width;
    }

    // The tilt key held until the deck's tray opens, held again while the
    // unit has not taken it (a loaded machine may take a press late); true
    // once the tray is open, or was: a disc left in the slot is drawn in
    // again 10 s after it went out (the unit then tells the reload), which
    // a loaded machine's console may not see in between.
    bool HoldTiltUntilTheTrayOpens()
    {
        const std::string reload = "[BSP] Disk is reload";
        const int reloads = CountInLog(reload);
        const auto opened = [&] {
            std::string disc;
            return (Console({"disc"}, &disc) == 0 && disc.find("tray open") != std::string::npos)
                || CountInLog(reload) > reloads;
        };
        for (int presses = 0; presses < 10; ++presses) {
            EXPECT_EQ(0, Console({"key", "tilt", "--hold", "1500"}));
            if (WaitUntil(opened, std::chrono::seconds(6), std::chrono::milliseconds(50)))
                return true;
        }
        std::string disc;
        Console({"disc"}, &disc);
        ADD_FAILURE() << "the tray stayed closed: " << disc << "\n" << ReadText(m_folder.Path() + "/wren.txt");
        return false;
    }

    // A DVD pushed in on the radio plays (the deck's picture shows) and the
    // tilt key held sends it out again, the radio back; how often the DVD
    // screen had been shown by then (-1: the disc did not go out).
    int PlayADvdAndSendItOut(const fs::path& dvd)
    {
        EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
        EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
        EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
        const int shown = CountInLog("fidMain=[5341]");
        if (!HoldTiltUntilTheTrayOpens())
            return -1;
        EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
        return shown;
    }

public:
    // The media the walks give the board (public: a walk's own disc writer
    // beside its walks writes its songs through them too).

    // A 24-bit BMP of 72 x 48 in one colour (0xRRGGBB), bottom row first.
    static void WriteBmp(const fs::path& path, std::uint32_t colour);
    // A film of the test pattern as the walks' discs hold it: MPEG-1 video
    // at the test films' size and rate, its sound mono at 16 kHz (the
    // deck plays it alike, and two minutes of it are written in a fraction
    // of the time a CD-quality track takes).
    static platform::media::MediaWriteSpec DiscFilm(int seconds = 120);
    // A DVD's folder: two titles, each a film of the test pattern (the
    // first of `firstSeconds`, the second of 120 s; chapters at 0:00, 0:40
    // and 1:20), a menu of two buttons side by side on a dark red picture,
    // the first title's audio in English and Korean and its Korean subtitle.
    static fs::path WriteDvd(const fs::path& folder, int firstSeconds = 120);
    // A data disc of songs in two folders: "Drive/one.wav" and "Drive/two.wav",
    // "Road/three.wav", each a tone of two minutes.
    static fs::path WriteSongDisc(const fs::path& folder);
    // A song of ten minutes in a small MP3: none ends while a loaded unit walks
    // the disc. A shorter one (`tenths` of a second) ends while the walk waits.
    static void WriteLongSong(const fs::path& path, int tenths = 6000);

protected:
    TempFolder m_folder{"board-console"};
    pid_t m_wren = -1;
    // The unit StartWren started, watched while m_wren names it.
    std::optional<driven::Program> m_unit;
};

// The VCD and CD pages' walks: a button of a page is pressed until the deck
// or the screen shows what it brings.
class BoardConsoleDisc : public BoardConsole {
protected:
    // A video CD's or an audio CD's folder of three tracks: films of the test
    // pattern (120 s each) or tones (300 s each, a different pitch each).
    static fs::path WriteDisc(const fs::path& folder, const std::string& kind);

    // A page of the disc screen, told by a box of its panel as the screen
    // test's reference picture shows it.
    struct Page {
        const char* reference;
        Box box;
        // A panel that comes through a button of its own (the DVD video
        // page's menu button, which a touch on the picture shows): the
        // button's page and where it is touched.
        const Page* button = nullptr;
        int buttonX = 0, buttonY = 0;
    };

    // Whether the screen (taken now when not given) shows the page. A page's
    // reference is read once: a press looks at the page again and again.
    bool Shows(const Page& page, const std::vector<std::uint32_t>& screen = {})
    {
        static std::map<std::string, std::vector<std::uint32_t>> references;
        std::vector<std::uint32_t>& expected = references[page.reference];
        int width = 0, height = 0;
        if (expected.empty()
            && (!platform::ReadPng(std::string(WREN_TEST_DATA) + "/" + page.reference, width, height, expected)
                || width * height != 800 * 480)) {
            expected.clear();
            ADD_FAILURE() << "no reference " << page.reference;
            return false;
        }
        return Cut(screen.empty() ? Screenshot("page.png") : screen, page.box) == Cut(expected, page.box);
    }

    bool DeckShows(const std::string& text)
    {
        std::string disc;
        return Console({"disc"}, &disc) == 0 && disc.find(text) != std::string::npos;
    }

    // Waits a while for the condition; whether it came.
    static bool Within(std::chrono::seconds time, const std::function<bool()>& done)
    {
        return WaitUntil(done, time, std::chrono::milliseconds(100));
    }

    // Presses (x, y) on the page until `done`. Before each press the page's
    // panel is made to show: a video page's panel hides 5 s after the last
    // touch and a touch on the picture toggles it, while one look at the
    // screen takes seconds on a loaded machine. So the screen is looked at
    // once: when neither the panel nor the button that brings it (the DVD
    // video page's menu button) shows, the picture is touched, then that
    // button, then (x, y), each as soon as the window took the one before:
    // a touch taken on the picture when no panel showed brings it at once.
    // What was waited for may come with the panel the picture's touch
    // brings (a page reached by the press before, whose panel had hidden):
    // asked for before the next touch. A press the window took is given a
    // retry's while for the deck's answer (the unit hands a taken touch on
    // at once): a press that met the picture instead of the panel, which
    // hid between the look and the press, brought the panel and nothing
    // else, and is made again; a press the window did not take is made
    // again at once.
    bool Press(const Page& page, int x, int y, const std::function<bool()>& done)
    {
        const std::string log = m_folder.Path() + "/wren.txt";
        const auto end = std::chrono::steady_clock::now() + kPatience * 3;
        while (std::chrono::steady_clock::now() < end) {
            if (done())
                return true;
            const std::vector<std::uint32_t> screen = Screenshot("page.png");
            if (!Shows(page, screen)) {
                if (!page.button || !Shows(*page.button, screen)) {
                    if (!unitscreen::TouchTaken(Root(), log, 300, 200))
                        continue;
                    if (done())
                        return true;
                }
                if (page.button && !unitscreen::TouchTaken(Root(), log, page.buttonX, page.buttonY))
                    continue;
            }
            if (unitscreen::TouchTaken(Root(), log, x, y) && Within(kTouchRetry, done))
                return true;
        }
        return done();
    }
    bool PressUntilTheDeck(const Page& page, int x, int y, const std::string& text)
    {
        const bool shown = Press(page, x, y, [&] { return DeckShows(text); });
        std::string disc;
        Console({"disc"}, &disc);
        EXPECT_TRUE(shown) << "waited for \"" << text << "\" in:\n" << disc;
        return shown;
    }
    bool PressUntilThePage(const Page& page, int x, int y, const Page& next)
    {
        const bool shown = Press(page, x, y, [&] { return Shows(next); });
        EXPECT_TRUE(shown) << "no page of " << next.reference;
        return shown;
    }

    // The unit on the radio, then a disc of the kind written and pushed in,
    // until the DVD screen shows and the deck plays its first track. The
    // slot draws the disc in at a quarter of its time: the walk waits on
    // the load, and no disc goes out while it runs.
    void PlayDisc(const std::string& kind)
    {
        ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
        const fs::path disc = WriteDisc(m_folder.Path() + "/" + kind, kind);
        EXPECT_EQ(0, Console({"disc", "pace", "25"}));
        EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
        EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
        EXPECT_TRUE(WaitForConsole({"disc"}, "(" + kind + ", 3 tracks)"));
        ASSERT_TRUE(WaitForConsole({"disc"}, ", track 1, "));
    }
    // A disc played as PlayDisc plays it, until the unit shows its page:
    // the deck plays as soon as it has loaded, before the unit has asked
    // for the disc and set its page up, and a touch before then is taken
    // by the screen's first page, which does nothing with it. A video CD's
    // page is up once it has placed the deck's picture (its panel may have
    // hidden by then), an audio CD's once its panel shows.
    void PlayDiscOnItsPage(const std::string& kind, const Page& page)
    {
        ASSERT_NO_FATAL_FAILURE(PlayDisc(kind));
        if (kind == "vcd")
            ASSERT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
        else
            ASSERT_TRUE(Within(kPatience, [&] { return Shows(page); })) << "no page of " << page.reference;
    }

    // The seconds the deck's track (a DVD: its title) has played, or -1.
    // `unit`: "track", or "chapter" for a DVD.
    int DeckSeconds(const std::string& unit = "track")
    {
        std::string disc;
        return Console({"disc"}, &disc) == 0 ? decktime::Seconds(disc, unit) : -1;
    }

    // The transport row of the page (previous 144, play and pause 330, next
    // 516 across, at the foot), from the disc's first track or chapter:
    // next brings the second, play and pause pause the deck and play on,
    // and previous, 4 s into the second (past the deck's 3 s), takes the
    // deck's time back to its start.
    void WalkTheTransport(const Page& page, const std::string& unit)
    {
        constexpr int kPrevious = 144, kPlay = 330, kNext = 516, kRow = 446;
        ASSERT_TRUE(PressUntilTheDeck(page, kNext, kRow, ", " + unit + " 2, "));
        const int start = DeckSeconds(unit);
        ASSERT_GE(start, 0);
        ASSERT_TRUE(PressUntilTheDeck(page, kPlay, kRow, ", paused, "));
        ASSERT_TRUE(PressUntilTheDeck(page, kPlay, kRow, ", playing, "));
        ASSERT_TRUE(Within(kPatience, [&] { return DeckSeconds(unit) >= start + 4; }));
        const bool back = Press(page, kPrevious, kRow, [&] {
            const int now = DeckSeconds(unit);
            return now >= 0 && now <= start;
        });
        EXPECT_TRUE(back) << "the deck's time: " << DeckSeconds(unit) << " s, the second's start " << start << " s";
    }
};
