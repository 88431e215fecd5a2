// The board console drives a running unit: Wren started as its own process
// on a fresh root, wrenctl run against it, and what the board recorded read
// back through the console.
#include "Source/base/ShellIds.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/Screen.h"
#include "platform/io/MicomDriver.h"
#include "platform/media/MediaWriter.h"
#include "platform/unit/Unit.h"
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

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class BoardConsole : public ::testing::Test {
protected:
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

    static int Wait(pid_t pid)
    {
        int status = 0;
        if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, kPatience, std::chrono::milliseconds(10))) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs wrenctl with the arguments; its exit code, and its output.
    int Console(std::vector<std::string> args, std::string* output = nullptr)
    {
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
        if (!platform::UnitRequestAt(Root(), words, &reply, static_cast<DWORD>(limit.count())))
            return "no answer";
        return reply;
    }

    void StartWren()
    {
        m_wren = Spawn(WREN_EXE, {"--headless"}, m_folder.Path() + "/wren.txt");
        const bool shown = WaitUntil([&] {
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
        std::ofstream(Root() + "/board/tuner.stations") << "FM 8910:60:stereo 9590:40:stereo\nAM 1602:50:mono\n";
        ASSERT_NO_FATAL_FAILURE(StartWren());
        ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    }

    void StopWren()
    {
        kill(m_wren, SIGTERM);
        EXPECT_EQ(0, Wait(m_wren));
        m_wren = -1;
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

    // The source chooser, drawn, then its button at (x, y).
    void ChooseSource(int x, int y)
    {
        const std::vector<std::uint8_t> before = unitscreen::Png(Root());
        EXPECT_EQ(0, Console({"key", "sw-mode"}));
        EXPECT_FALSE(unitscreen::WaitForStill(Root(), before).empty()) << "the chooser was not drawn";
        EXPECT_EQ(0, Console({"tap", std::to_string(x), std::to_string(y)}));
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
        ChooseSource(265, 172); // the chooser's DMB button
        ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5218\n"));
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
        const std::vector<std::uint8_t> notice = unitscreen::WaitForStill(Root(), {});
        EXPECT_EQ(0, Console({"tap", "400", "364"}));
        EXPECT_FALSE(unitscreen::WaitForStill(Root(), notice).empty()) << "the notice stayed";
        const std::vector<std::uint32_t> shown = Screenshot("bar.png");
        const std::uint32_t column = shown.size() == 800u * 480u ? shown[100 * 800 + 730] : 0;
        if ((column & 0xF0F0F0) == 0 || column == 0xF800F8) {
            EXPECT_EQ(0, Console({"tap", "200", "300"}));
        }
        EXPECT_EQ(0, Console({"tap", "730", "311"}));
        EXPECT_TRUE(WaitForConsole({"dmb", "list"}, "scanning at"));
        if (heard) {
            EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb sound KBS1 level 60\n"));
        }
    }

    // The navigation card put in and the AV/NAVI key pressed until the map
    // shows (the key is pressed again while the unit is not yet ready for
    // the card's program). The program may run before its map is on the
    // screen (it starts behind the radio): the map's view is waited for.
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
        std::string status;
        const auto shown = [&] {
            Console({"status"}, &status);
            return status.find("\nview 3001\n") != std::string::npos;
        };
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
    }

    // Presses the key until the condition holds. The frame drops a key that
    // waited in its queue past its busy limit (a loaded machine) and logs
    // it; only such a press is pressed again, never one still on its way.
    bool PressUntil(const std::string& key, const std::function<bool()>& holds)
    {
        const std::string dropped = "[BUSY] NotifyExtKey() : return by Busy";
        bool held = false;
        for (int tries = 0; tries < 10 && !held; ++tries) {
            const int drops = CountInLog(dropped);
            EXPECT_EQ(0, Console({"key", key}));
            WaitUntil([&] { return (held = holds()) || CountInLog(dropped) > drops; }, kPatience,
                      std::chrono::milliseconds(50));
            if (CountInLog(dropped) == drops)
                break;
        }
        // What the key brought may already be over (a box that closes by
        // itself): held once is enough.
        return held;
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
    // Waits until the box of the screen shows what it shows in the screen
    // test's reference picture (the file under the test data).
    bool WaitForReference(const std::string& reference, const Box& box)
    {
        std::vector<std::uint32_t> expected;
        int width = 0, height = 0;
        if (!platform::ReadPng(std::string(WREN_TEST_DATA) + "/" + reference, width, height, expected)
            || width * height != 800 * 480) {
            ADD_FAILURE() << "no reference " << reference;
            return false;
        }
        return WaitUntil([&] { return Cut(Screenshot("box.png"), box) == Cut(expected, box); }, kPatience,
                         std::chrono::milliseconds(100));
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

    TempFolder m_folder{"board-console"};
    pid_t m_wren = -1;
};

TEST_F(BoardConsole, DrivesARunningUnitAndReadsBackWhatTheBoardDid)
{
    std::string output;
    EXPECT_EQ(1, Console({"status"}, &output)) << "no unit yet";
    EXPECT_NE(std::string::npos, output.find("no unit is running")) << output;

    StartWren();
    EXPECT_EQ(0, Console({"status"}, &output));
    EXPECT_NE(std::string::npos, output.find("acc on\ngear drive\n")) << output;
    EXPECT_NE(std::string::npos, output.find("storage none")) << output;

    const fs::path card = m_folder.Path() + "/card";
    fs::create_directories(card / "Music");
    std::ofstream(card / "Music" / "song.mp3") << "ID3";

    EXPECT_EQ(0, Console({"acc", "off"}));
    EXPECT_EQ(0, Console({"acc", "on"}));
    EXPECT_EQ(0, Console({"key", "vol-up", "--hold", "20"}));
    EXPECT_EQ(0, Console({"card", "insert", "sd1", card.string()}));
    EXPECT_TRUE(fs::exists(Root() + "/Storage Card/Music/song.mp3"));
    EXPECT_EQ(0, Console({"status"}, &output));
    EXPECT_NE(std::string::npos, output.find("storage sd1")) << output;

    // Every notice reached the main window "PLAYER", in order (the
    // tuner's stereo indication left out: it comes whenever the radio
    // first tunes).
    EXPECT_EQ(0, Console({"posts"}, &output));
    for (std::size_t at; (at = output.find("AP_MSG_NEC_2_SHELL 121 ")) != std::string::npos;)
        output.erase(at, output.find('\n', at) + 1 - at);
    EXPECT_EQ("AP_MSG_NEC_2_SHELL 104 0\n"
              "AP_MSG_NEC_2_SHELL 105 0\n"
              "AP_MSG_NEC_2_SHELL 107 "
                  + std::to_string(18 << 16 | 0x31)
                  + "\n"
                    "AP_MSG_NEC_2_SHELL 107 "
                  + std::to_string(18 << 16 | 0x30)
                  + "\n"
                    "AP_MSG_CHNAGE_STATE_2_APP 0 1\n",
              output);
    // The driver calls are readable (the shell makes them once it is there).
    EXPECT_EQ(0, Console({"calls", "NEC1:"}));
    // Every answer ends its last line, those of the micom's parts too.
    EXPECT_EQ(0, Console({"swkey"}, &output));
    EXPECT_EQ("type p, learned none\n", output);
    EXPECT_EQ(0, Console({"tilt"}, &output));
    EXPECT_EQ(output.rfind("angle ", 0), 0u) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
    // The help names the views the status tells.
    EXPECT_EQ(0, Console({"--help"}, &output));
    EXPECT_NE(output.find("\n  5103   music"), std::string::npos) << output;

    // The phone behind the Bluetooth module.
    std::ofstream(m_folder.Path() + "/phonebook.vcf") << "BEGIN:VCARD\r\nFN:Kim\r\nEND:VCARD\r\n";
    EXPECT_EQ(0, Console({"phone", "pair", "Galaxy"}));
    EXPECT_EQ(0, Console({"phone", "ring", "0101234567"}));
    EXPECT_EQ(0, Console({"phone", "contacts", m_folder.Path() + "/phonebook.vcf"}));
    EXPECT_EQ(0, Console({"status"}, &output));
    EXPECT_NE(std::string::npos, output.find("phone Galaxy connected paired 1 call incoming 0101234567")) << output;
    EXPECT_EQ(0, Console({"phone", "hangup"}));
    EXPECT_EQ(1, Console({"phone", "hangup"}, &output));
    EXPECT_NE(std::string::npos, output.find("no call is up")) << output;
    EXPECT_EQ(1, Console({"phone", "ring"}, &output));
    EXPECT_NE(std::string::npos, output.find("phone ring NUMBER")) << output;

    EXPECT_EQ(0, Console({"card", "remove", "sd1"}));
    EXPECT_FALSE(fs::exists(Root() + "/Storage Card/Music"));

    // An iPod holding the demo card, its folder named from where the console
    // runs; pulled again, it leaves nothing kept.
    EXPECT_EQ(0, Console({"ipod", "attach", fs::relative(WREN_DEMO_CARD).string()}));
    EXPECT_EQ(0, Console({"ipod", "list"}, &output));
    EXPECT_NE(std::string::npos, output.find(" tracks 6 playlists 0\nmode general\n")) << output;
    EXPECT_EQ(0, Console({"ipod", "detach"}));
    EXPECT_EQ("", ReadText(Root() + "/board/ipod.state"));

    // The car's microphone: what it hears is kept in the board's state.
    EXPECT_EQ(0, Console({"mic", "file", "\\NAND\\talk.wav"}));
    EXPECT_EQ(0, Console({"status"}, &output));
    EXPECT_NE(std::string::npos, output.find("mic file \\NAND\\talk.wav\n")) << output;
    EXPECT_EQ("file \\NAND\\talk.wav\n", ReadText(Root() + "/board/microphone.state"));
    EXPECT_EQ(0, Console({"mic", "fail", "on"}));
    EXPECT_EQ(1, Console({"mic", "loud"}, &output)); // refused by the board
    EXPECT_NE(std::string::npos, output.find("usage: mic")) << output;

    // The DMB module's broadcasts, kept in the board's state.
    std::ofstream(m_folder.Path() + "/dmb.channels") << "region Seoul\nensemble 12\ntv 1 60 KBS1\n"
                                                        "region Busan\nensemble 20\nradio 1 70 Busan FM\n";
    EXPECT_EQ(0, Console({"dmb", "channels", m_folder.Path() + "/dmb.channels"}));
    EXPECT_EQ(0, Console({"dmb", "region", "Busan"}));
    EXPECT_EQ(0, Console({"dmb", "level", "Busan", "FM", "20"}));
    EXPECT_EQ(0, Console({"dmb", "list"}, &output));
    EXPECT_EQ("region Busan, tuned to nothing, level 0, not scanning\n", output);
    EXPECT_EQ("at Busan\nregion Seoul\nensemble 12\ntv 1 60 KBS1\nregion Busan\nensemble 20\nradio 1 20 Busan FM\n",
              ReadText(Root() + "/board/dmb.channels"));
    EXPECT_EQ(0, Console({"dmb", "reconfig"}));
    EXPECT_EQ(0, Console({"dmb", "fault", "scanstep", "4"}));
    EXPECT_EQ(1, Console({"dmb", "fault", "loud"}, &output));
    EXPECT_NE(std::string::npos, output.find("usage: dmb")) << output;

    EXPECT_EQ(2, Console({"reverse", "maybe"}, &output));
    EXPECT_NE(std::string::npos, output.find("reverse: give on or off")) << output;
    EXPECT_EQ(2, Console({"fly"}, &output));
    EXPECT_NE(std::string::npos, output.find("unknown command \"fly\"")) << output;

    kill(m_wren, SIGTERM);
    EXPECT_EQ(0, Wait(m_wren));
    m_wren = -1;
    // The unit's main window took the micom's notices and the key (held
    // back while the intro runs, which the unit's tests of its keys check:
    // here it may come before the intro's end or after it).
    const std::string log = ReadText(m_folder.Path() + "/wren.txt");
    for (const char* line : {"SHELL: WPARAM_NECMICOM_ACCOFF_WAITON", "SHELL: WPARAM_NECMICOM_ACCOFF_WAITOFF",
                             "[CMainWnd] _doKeyFromBSP()", "[BSP] SD0 is attached"}) {
        EXPECT_NE(std::string::npos, log.find(line)) << line;
    }
}

// A new unit's status block sums to zero at its first start: the view
// history the unit stores after that must still bring its source back at
// the next ACC on, not the first start's default radio.
TEST_F(BoardConsole, ANewUnitComesBackToItsSourceAfterTheIgnitionIsOffAndOn)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    ASSERT_TRUE(WaitForLog("fidMain=[5202]"));
    EXPECT_EQ(0, Console({"tap", "740", "176"})); // the FM page's AM button
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5205\n"));
    const int shown = CountInLog("fidMain=[5205]");
    ASSERT_GE(shown, 1);
    const int keysReset = CountInLog("Remocon Reset Checksum Zero");
    EXPECT_EQ(0, Console({"acc", "off"}));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview none\n"));
    EXPECT_EQ(0, Console({"acc", "on"}));
    EXPECT_TRUE(WaitForLog("fidMain=[5205]", shown + 1)) << "the radio's FM came back instead of AM";
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5205\n"));
    EXPECT_EQ(CountInLog("Remocon Reset Checksum Zero"), keysReset) << "the learned keys were wiped again";
}

TEST_F(BoardConsole, TheUnitStartsThroughItsIntroIntoTheRadioAndTakesTouches)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    ASSERT_TRUE(WaitForLog("[ViewCenter] RunIntro : run")) << ReadText(m_folder.Path() + "/wren.txt");
    ASSERT_TRUE(WaitForLog("fidMain=[5202]")) << "the intro must end in the FM radio";
    // On the last frequency (the band's first on a new unit), the tuner on.
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8750 on"));

    // The screen is drawn: no colour key shows anywhere.
    std::vector<std::uint32_t> radio;
    WaitUntil(
        [&] {
            radio = Screenshot("radio.png");
            return !radio.empty() && std::count(radio.begin(), radio.end(), 0xFF00FFu) == 0;
        },
        kPatience, std::chrono::milliseconds(100));
    ASSERT_FALSE(radio.empty());
    EXPECT_EQ(std::count(radio.begin(), radio.end(), 0xFF00FFu), 0);

    // The steering wheel's seek key goes to the next station up (no station
    // found before: a seek). When the seek has stopped, the unit tunes the
    // station again, and the board tells the stereo of a station it tunes.
    const std::string stereo = "[XxRadioBridgeDevice] Event(), FM STEREO";
    ASSERT_EQ(0, CountInLog(stereo)) << "87.5 has no station";
    EXPECT_EQ(0, Console({"key", "sw-seek-up"}));
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8910 on"));
    ASSERT_TRUE(WaitForLog(stereo, 1)) << "the seek ended on 89.1";
    // The station is heard (headless the desktop's stream drops it).
    EXPECT_TRUE(WaitForConsole({"status"}, "\nradio sound FM 8910 tone\n"));
    // Held, the key seeks on from station to station until it is let go: how
    // many stations it passes depends on the hold and on the unit's speed,
    // so the board keeps one station only, 95.9, where every seek stops. Let
    // go, the unit stays there and tunes it, and does not go back to 89.1.
    EXPECT_EQ(0, Console({"tuner", "stations", "FM", "9590:40:stereo"}));
    EXPECT_EQ(0, Console({"key", "sw-seek-up", "--hold", "1000"}));
    ASSERT_TRUE(WaitForLog(stereo, 2)) << "the held seek ended on 95.9";
    std::string tuned;
    EXPECT_EQ(0, Console({"tuner", "list"}, &tuned));
    EXPECT_NE(tuned.find("tuned FM 9590 on"), std::string::npos) << tuned;
    EXPECT_TRUE(WaitForConsole({"status"}, "\nradio sound FM 9590 tone\n"));
    // A tap on the first preset (87.5) tunes it, on the fourth (95.9) that one.
    EXPECT_EQ(0, Console({"tap", "97", "378"}));
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8750 on"));
    EXPECT_EQ(0, Console({"tap", "573", "378"}));
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 9590 on"));

    // The band button opens the AM screen with the tuner kept on.
    EXPECT_EQ(0, Console({"tap", "730", "175"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5205\n"));
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned AM "));
    std::string tuner;
    Console({"tuner", "list"}, &tuner);
    EXPECT_NE(tuner.find(" on"), std::string::npos) << tuner;

    // The title's mode button opens the menu (on the broadcasting row, the
    // radio being the source), whose FM button brings the FM screen back.
    EXPECT_EQ(0, Console({"tap", "731", "38"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 3101\n"));
    // The menu is drawn: once its first frame is there, the colour key of
    // the windows above it shows nowhere.
    std::vector<std::uint32_t> menu;
    WaitUntil(
        [&] {
            menu = Screenshot("menu.png");
            return !menu.empty() && std::count(menu.begin(), menu.end(), 0xFF00FFu) == 0;
        },
        kPatience, std::chrono::milliseconds(100));
    EXPECT_EQ(std::count(menu.begin(), menu.end(), 0xFF00FFu), 0);
    // Nothing has played: FFmpeg's libraries are not in the unit's memory
    // (they come with the first file played).
    EXPECT_EQ(ReadText("/proc/" + std::to_string(m_wren) + "/maps").find("libavcodec"), std::string::npos);
    // The broadcasting row and its FM button, touched again until the menu
    // selects (the menu's selected icon turns all the time, so its screen
    // never rests to tell when it takes touches); each touch once the one
    // before was taken, so that none lands on the FM screen it opens.
    bool selected = false;
    const std::string log = m_folder.Path() + "/wren.txt";
    for (int tries = 0; tries < 20 && !selected; ++tries) {
        ASSERT_TRUE(unitscreen::TouchTaken(Root(), log, 243, 410));
        ASSERT_TRUE(unitscreen::TouchTaken(Root(), log, 237, 145));
        selected = WaitForLog("[3dGate] Selection : btnFM", 1, std::chrono::seconds(5));
    }
    ASSERT_TRUE(selected);
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 9590 on"));

    // The mode key's source chooser: its AM button opens the AM screen.
    const std::vector<std::uint8_t> before = unitscreen::Png(Root());
    EXPECT_EQ(0, Console({"key", "sw-phone-on"}));
    EXPECT_FALSE(unitscreen::WaitForStill(Root(), before).empty()) << "the chooser was not drawn";
    EXPECT_EQ(0, Console({"tap", "130", "308"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5205\n"));
}

// The screen shown last is the one a restart brings back: the history goes to
// the micom's kept block (oldest first) as soon as a screen is entered.
TEST_F(BoardConsole, TheScreenShownLastComesBackAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    ChooseSource(650, 150); // Bluetooth
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5361\n"));
    const std::vector<std::uint32_t> history{FID_FM, FID_BLUETOOTH, 0, 0, 0};
    WaitUntil([&] { return KeptHistory() == history; }, kPatience, std::chrono::milliseconds(50));
    EXPECT_EQ(KeptHistory(), history);

    StopWren();
    ASSERT_NO_FATAL_FAILURE(StartWren());
    ASSERT_TRUE(WaitForLog("[ViewCenter] EndIntro() : call StartToRun()"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5361\n"));
}

// A card stays in its slot while the unit restarts; one taken out stays out.
TEST_F(BoardConsole, ACardStaysInAcrossARestart)
{
    StartWren();
    const fs::path card = m_folder.Path() + "/card";
    fs::create_directories(card / "Music");
    std::ofstream(card / "Music" / "song.mp3") << "ID3";
    EXPECT_EQ(0, Console({"card", "insert", "sd1", card.string()}));
    for (const char* storage : {"storage sd1", "storage none"}) {
        SCOPED_TRACE(storage);
        StopWren();
        ASSERT_NO_FATAL_FAILURE(StartWren());
        EXPECT_TRUE(WaitForConsole({"status"}, storage));
        EXPECT_EQ(0, Console({"card", "remove", "sd1"}));
    }
}

// A touch held, as a finger holds it: a preset held stores the station tuned,
// a tap on it tunes it again.
TEST_F(BoardConsole, ATouchHeldStoresThePreset)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8750 on"));
    EXPECT_EQ(0, Console({"key", "sw-seek-up"}));
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8910 on"));
    std::string output;
    EXPECT_EQ(2, Console({"tap", "573", "378", "--hold", "10001"}, &output));
    EXPECT_NE(output.find("tap: the hold is 0 to 10000 ms"), std::string::npos) << output;
    EXPECT_EQ(0, Console({"tap", "573", "378", "--hold", "2000"})); // the fourth preset, 95.9
    EXPECT_EQ(0, Console({"tap", "97", "378"}));                    // the first, 87.5
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8750 on"));
    EXPECT_EQ(0, Console({"tap", "573", "378"})); // the fourth again: now 89.1
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8910 on"));
}

// The navigation card pulled from under the map: the popup says the unit
// restarts in 5 seconds, and it does, through the micom's reset: Wren starts
// anew in its process and runs its intro and first screen again.
TEST_F(BoardConsole, ACardPulledFromUnderTheMapRestartsTheUnit)
{
    fs::copy(WREN_ASSETS_UNIT, Root(), fs::copy_options::recursive);
    StartWren();
    ASSERT_TRUE(WaitForLog("fidMain=[5202]"));
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    EXPECT_EQ(0, CountInLog("[process] the unit restarts"));
    EXPECT_EQ(0, Console({"card", "remove", "sd1"}));
    ASSERT_TRUE(WaitForLog("[CkernelObj] FID_NAVI_DETACH_POPUP Reset"));
    ASSERT_TRUE(WaitForLog("[process] the unit restarts: "));
    EXPECT_TRUE(WaitForLog("fidMain=[5202]", 2)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    // The same process the test started runs on, the program anew in it.
    EXPECT_EQ(waitpid(m_wren, nullptr, WNOHANG), 0);
    kill(m_wren, SIGTERM);
    EXPECT_EQ(0, Wait(m_wren));
    m_wren = -1;
}

TEST_F(BoardConsole, ADiscPushedInIsLoadedForTheShellsTiltAndStaysInAcrossARestart)
{
    StartWren();
    const fs::path disc = m_folder.Path() + "/disc";
    fs::create_directories(disc);
    std::string output;
    EXPECT_EQ(0, Console({"disc"}, &output));
    EXPECT_EQ(0u, output.rfind("tray closed, loader empty, disc none, power off", 0)) << output;
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    // The slot tells the connection status; the shell holds the tilt while
    // the deck draws the disc in, and lets it go once the disc is loaded.
    EXPECT_TRUE(WaitForLog("[BSP] Disk is attached"));
    EXPECT_TRUE(WaitForLog("[BSP] Disk Operation  3"));
    EXPECT_TRUE(WaitForLog("[BSP] Disk Operation  4"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndisc tray closed, loader loaded, disc " + disc.string() + " (data)"));
    EXPECT_EQ(1, Console({"disc", "remove"}, &output)); // it is in
    EXPECT_NE(std::string::npos, output.find("no disc sticks out of the slot")) << output;
    EXPECT_EQ(1, Console({"disc", "fault", "loud"}, &output)); // refused by the board
    EXPECT_EQ(0, Console({"disc", "fault", "late", "300"}));

    StopWren();
    EXPECT_EQ("disc " + disc.string() + "\n", ReadText(Root() + "/board/dvd.state"));
    StartWren();
    EXPECT_EQ(0, Console({"disc"}, &output));
    EXPECT_EQ(0u, output.rfind("tray closed, loader loaded, disc " + disc.string(), 0)) << output;
}

// The DMB screen as a driver reaches it: the source chooser's DMB button,
// the notice of the empty store, the scan, then the first channel's picture
// in the video rectangle and its sound; the seek key steps the channel; the
// unit started again comes back to the channel.
TEST_F(BoardConsole, TheDmbScreenScansAndShowsAndPlaysTheChannelAlsoAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    ASSERT_NO_FATAL_FAILURE(PlayDmbFromTheChooser());
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb picture KBS1\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane on"));
    // The test card fills the video rectangle (the whole screen): its grey
    // bar at the top left, where the screen's own picture is the colour key
    // or the bar's dark background.
    const bool grey = WaitUntil(
        [&] {
            const std::vector<std::uint32_t> rgb = Screenshot("dmb.png");
            const std::uint32_t pixel = rgb.size() == 800u * 480u ? rgb[200 * 800 + 40] : 0;
            const int r = static_cast<int>(pixel >> 16 & 0xFF), g = static_cast<int>(pixel >> 8 & 0xFF),
                      b = static_cast<int>(pixel & 0xFF);
            return r > 0x90 && std::abs(r - g) < 16 && std::abs(g - b) < 16;
        },
        kPatience, std::chrono::milliseconds(100));
    EXPECT_TRUE(grey);
    EXPECT_EQ(0, Console({"key", "sw-seek-up"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb sound MBC level 55\n"));

    StopWren();
    StartWren();
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5218\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb sound MBC level 55\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb picture MBC\n"));
}

// The DMB screen as the 3D menu's broadcasting row brings it: scanned, the
// voice controller gets its page of channel names, the capture button (the USB disk in) writes a JPEG of the picture
// under HDD/CAPTURE; the park brake released, the driving notice stands where the picture was; a module that echoes the
// wrong channel to a tune is reset behind its notice, and 12 s later a new scan begins.
TEST_F(BoardConsole, TheDmbScreenFromTheMenuCapturesWarnsWhileDrivingAndScansAfterAReset)
{
    constexpr int kBroadcastingButton[] = {242, 410};
    constexpr int kDmbButton[] = {454, 145};
    constexpr int kCaptureButton[] = {38, 113};
    // The map first: the voice controller starts once the navigation
    // program has loaded.
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 5202\n"));
    PutDmbChannels();
    ASSERT_TRUE(ChooseInMenu({{kBroadcastingButton[0], kBroadcastingButton[1], 0}, {kDmbButton[0], kDmbButton[1], 3}},
                             "[3dGate] Selection : btnDMB", 1));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5218\n"));
    ASSERT_NO_FATAL_FAILURE(ScanFromTheEmptyStoresNotice());
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb picture KBS1\n"));

    // The voice controller asks for the page of the channel tuned and those
    // after it (15006 with 1): the one channel of the board's ensemble, by
    // its name, none before it or after.
    ASSERT_TRUE(WaitForConsole({"status"}, "\nvoice running\n"));
    const std::string page = "before 0 after 0: [CH 11] KBS1";
    std::string pages;
    for (int tries = 0; tries < 20 && pages.find(page) == std::string::npos; ++tries) {
        EXPECT_EQ(0, Console({"voice", "15006", "1"}));
        for (int waits = 0; waits < 20 && pages.find(page) == std::string::npos; ++waits) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Console({"voice"}, &pages);
        }
    }
    EXPECT_NE(pages.find(page), std::string::npos) << pages;

    // The capture: the button shows with the disk in (touched again, with
    // the bar brought back first, until a capture was made).
    const fs::path disk = m_folder.Path() + "/usb";
    fs::create_directories(disk);
    EXPECT_EQ(0, Console({"card", "insert", "usb", disk.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "usb"));
    const std::string captured = "DMB ScreenCapture Success";
    for (int tries = 0; tries < 20 && CountInLog(captured) == 0; ++tries) {
        EXPECT_TRUE(BringTheBar("DMBFullTest/Full.png", Box{664, 78, 800, 345}));
        EXPECT_EQ(0, Console({"tap", std::to_string(kCaptureButton[0]), std::to_string(kCaptureButton[1])}));
        WaitForLog(captured, 1, std::chrono::seconds(3));
    }
    ASSERT_TRUE(WaitForLog(captured)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_GT(WaitForAPictureIn(fs::path(Root()) / "HDD" / "CAPTURE"), 0) << "no capture decodes";

    // Driving: the notice where the picture was, as the screen's own test
    // saw it; the brake applied again, the picture is back.
    const Box notice{138, 175, 662, 304};
    EXPECT_EQ(0, Console({"park", "off"}));
    EXPECT_TRUE(WaitForReference("DMBFullTest/DrivingNotice.png", notice)) << "no driving notice";
    EXPECT_EQ(0, Console({"park", "on"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb picture KBS1\n"));

    // The module reset: its notice, then a new scan 12 s later.
    EXPECT_EQ(0, Console({"dmb", "fault", "noecho"}));
    EXPECT_EQ(0, Console({"key", "sw-seek-up"}));
    EXPECT_TRUE(WaitForReference("DMBFullTest/TheResetNoticeHoldsEveryKeyForTwelveSecondsThenScans.png",
                                 Box{150, 170, 650, 260}))
        << "no reset notice";
    EXPECT_EQ(0, Console({"dmb", "fault", "none"}));
    EXPECT_TRUE(WaitForConsole({"dmb", "list"}, "scanning at"));
    // The scan over, a channel of the ensemble is heard again.
    std::string status;
    const auto heard = [&] {
        return status.find("\ndmb sound KBS1 level 60\n") != std::string::npos
            || status.find("\ndmb sound MBC level 55\n") != std::string::npos;
    };
    EXPECT_TRUE(WaitUntil([&] {
        Console({"status"}, &status);
        return heard();
    })) << status;
}

// The AUX input as the 3D menu's devices row brings it: no signal, the
// title page and nothing heard; the signal on, the film fills the screen
// and is heard; the capture button (the USB disk in) writes a JPEG under
// HDD/CAPTURE; the park brake released, the drive picture covers the film;
// in reverse gear the rear camera's view stands over it, and out of
// reverse the film is back.
TEST_F(BoardConsole, TheAuxInputFromTheMenuIsSeenHeardCapturedAndGivesWayWhileDrivingOrReversing)
{
    constexpr int kDevicesButton[] = {535, 410};
    constexpr int kAuxButton[] = {454, 145};
    constexpr int kCaptureButton[] = {38, 113};
    const Box middle{300, 200, 500, 280};
    // The unit's pictures, as the run command puts them, and the demo card's
    // film as what the AUX input plays.
    fs::copy(WREN_ASSETS_UNIT, Root(), fs::copy_options::recursive);
    fs::create_directories(Root() + "/NAND");
    fs::copy_file(fs::path(WREN_DEMO_CARD) / "Movie" / "Coast Road.avi", Root() + "/NAND/aux.avi");
    StartWren();
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    EXPECT_EQ(0, Console({"aux", "file", "/NAND/aux.avi"}));
    ASSERT_TRUE(ChooseInMenu({{kDevicesButton[0], kDevicesButton[1], 0}, {kAuxButton[0], kAuxButton[1], 3}},
                             "[3dGate] Selection : btnAux", 1));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5301\n"));
    // No signal: the title page, and nothing heard.
    const std::vector<std::uint8_t> title = unitscreen::WaitForStill(Root(), {});
    std::string status;
    EXPECT_EQ(0, Console({"status"}, &status));
    EXPECT_EQ(status.find(", sound heard"), std::string::npos) << status;

    // The film fills the screen through the colour key: the middle of the
    // screen is neither the key nor the title page's panel, and it moves.
    EXPECT_EQ(0, Console({"aux", "on"}));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane on"));
    EXPECT_TRUE(WaitForConsole({"status"}, "aux on, file /NAND/aux.avi, sound heard\n"));
    EXPECT_TRUE(WaitForAMovingPicture(middle)) << "the film did not show";
    EXPECT_NE(unitscreen::Png(Root()), title);

    // The capture: the button shows with the disk in (touched again, with
    // the bar brought back first, until a capture was made); the JPEG
    // decodes at the input's size.
    const fs::path disk = m_folder.Path() + "/usb";
    fs::create_directories(disk);
    EXPECT_EQ(0, Console({"card", "insert", "usb", disk.string()}));
    const std::string captured = "Capture Path";
    for (int tries = 0; tries < 20 && CountInLog(captured) == 0; ++tries) {
        EXPECT_TRUE(BringTheBar("AuxSheetTest/Panel.png", Box{535, 8, 800, 70}));
        EXPECT_EQ(0, Console({"tap", std::to_string(kCaptureButton[0]), std::to_string(kCaptureButton[1])}));
        WaitForLog(captured, 1, std::chrono::seconds(3));
    }
    ASSERT_TRUE(WaitForLog(captured)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_EQ(WaitForAPictureIn(fs::path(Root()) / "HDD" / "CAPTURE"), 720) << "no capture decodes";

    // Driving: the drive picture, as the screen's own test saw it, covers
    // the film; the brake applied again, the film is back.
    EXPECT_EQ(0, Console({"park", "off"}));
    EXPECT_TRUE(WaitForReference("AuxSheetTest/WhileTheUnitBlocksVideoThePictureGivesWayToTheDrivePicture.png",
                                 Box{138, 175, 662, 304}))
        << "no drive picture";
    EXPECT_EQ(0, Console({"park", "on"}));
    EXPECT_TRUE(WaitForAMovingPicture(middle)) << "the film did not come back after driving";

    // Reverse gear: the rear camera's street on the rear view; out
    // of reverse, the AUX screen and its film.
    EXPECT_EQ(0, Console({"camera", "rear", "on"}));
    EXPECT_EQ(0, Console({"camera", "rear", "scene", "street"}));
    EXPECT_EQ(0, Console({"reverse", "on"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5401\n"));
    EXPECT_TRUE(WaitForAMovingPicture(Box{100, 200, 600, 400})) << "the rear view did not show";
    EXPECT_EQ(0, Console({"reverse", "off"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5301\n"));
    EXPECT_TRUE(WaitForAMovingPicture(middle)) << "the film did not come back after reversing";

    // The signal gone, the sound goes with it.
    EXPECT_EQ(0, Console({"aux", "off"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "aux off, file /NAND/aux.avi\n"));
}

// An iPod of 20,000 songs (one song of the demo card under every name)
// plugged in from the console: while its library is read, `status` asked
// again and again is answered every time within the console's own wait,
// and the attach answers once the iPod is in.
TEST_F(BoardConsole, ALargeIpodIsAttachedWhileTheStatusIsAnswered)
{
    const fs::path songs = fs::path(m_folder.Path()) / "ipod" / "Music";
    fs::create_directories(songs);
    const fs::path first = songs / "00000.mp3";
    fs::copy_file(fs::path(WREN_DEMO_CARD) / "Music/01 Morning Drive.mp3", first);
    for (int n = 1; n < 20000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d.mp3", n);
        fs::create_hard_link(first, songs / name);
    }
    StartWren();
    const pid_t attach
        = Spawn(WRENCTL_EXE, {"ipod", "attach", songs.parent_path().string()}, m_folder.Path() + "/attach.txt");
    int status = 0, asked = 0, unanswered = 0;
    const bool ended = WaitUntil(
        [&] {
            ++asked;
            if (Console({"status"}) != 0)
                ++unanswered;
            return waitpid(attach, &status, WNOHANG) != 0;
        },
        kPatience, std::chrono::milliseconds(100));
    if (!ended) {
        kill(attach, SIGKILL);
        waitpid(attach, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "the attach did not end";
    EXPECT_EQ(0, unanswered) << "of " << asked << " statuses";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(m_folder.Path() + "/attach.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod attached"));
}

// The iPod's film as a passenger reaches it: the iPod plugged in, its
// screen from the mode popup, the music page's video button; the film
// moves on the video page, a touch brings the panel back, and its capture
// button (the USB disk in) writes a JPEG under HDD/CAPTURE that decodes at
// the capture port's size.
TEST_F(BoardConsole, TheIpodsFilmPlaysOnTheVideoPageAndIsCaptured)
{
    constexpr int kVideoButton[] = {730, 175};
    constexpr int kCaptureButton[] = {38, 113};
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    const fs::path disk = m_folder.Path() + "/usb";
    fs::create_directories(disk);
    EXPECT_EQ(0, Console({"card", "insert", "usb", disk.string()}));
    EXPECT_EQ("OK", Board({"ipod", "attach", WREN_DEMO_CARD}));
    ChooseSource(535, 308); // the mode popup's iPod button
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5321\n"));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nipod sound PLAYING"));

    // The video button, touched again only when the page did not take it
    // (a wait view over the page takes touches): the video page asks the
    // iPod for the film, and its input shows on the plane.
    const std::string asked = "title=[Coast Road]";
    for (int tries = 0; tries < 10 && CountInLog(asked) == 0; ++tries) {
        EXPECT_EQ(0, Console({"tap", std::to_string(kVideoButton[0]), std::to_string(kVideoButton[1])}));
        WaitForLog(asked, 1, std::chrono::seconds(10));
    }
    ASSERT_TRUE(WaitForLog(asked)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod picture Coast Road\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "input 4 "));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane on"));
    EXPECT_TRUE(WaitForAMovingPicture(Box{20, 90, 640, 280})) << "the film did not show";

    // The capture: the panel up (its dark PIP button where the film shows
    // its light sky) or brought back by a touch on the film, then its
    // capture button; again until a capture was made.
    const std::string captured = "Capture Path";
    for (int tries = 0; tries < 40 && CountInLog(captured) == 0; ++tries) {
        const std::vector<std::uint32_t> rgb = Screenshot("panel.png");
        const std::uint32_t pixel = rgb.size() == 800u * 480u ? rgb[100 * 800 + 700] : 0;
        const int light = static_cast<int>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF));
        if (light >= 0x180) {
            EXPECT_EQ(0, Console({"tap", "400", "200"}));
            continue;
        }
        EXPECT_EQ(0, Console({"tap", std::to_string(kCaptureButton[0]), std::to_string(kCaptureButton[1])}));
        WaitForLog(captured, 1, std::chrono::seconds(3));
    }
    ASSERT_TRUE(WaitForLog(captured)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_EQ(WaitForAPictureIn(fs::path(Root()) / "HDD" / "CAPTURE"), 720) << "no capture decodes";
}

// The iPod's two pages as a passenger goes between them: the film on the
// video page, its panel's music button, and the iPod plays a song again
// with no picture on the plane; the music page's video button brings the
// film back.
TEST_F(BoardConsole, TheIpodsVideoPagesMusicButtonBringsTheSongsAndBack)
{
    constexpr int kSwitchButton[] = {730, 175}; // the same place on both pages
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    EXPECT_EQ("OK", Board({"ipod", "attach", WREN_DEMO_CARD}));
    ChooseSource(535, 308); // the mode popup's iPod button
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5321\n"));
    const std::string song = "node=[\xEB\x85\xB8\xEB\x9E\x98:";             // the songs' list ("노래")
    const std::string film = "node=[\xEB\x8F\x99\xEC\x98\x81\xEC\x83\x81:"; // the films' list ("동영상")
    ASSERT_TRUE(WaitForLog(song)) << ReadText(m_folder.Path() + "/wren.txt");
    ASSERT_TRUE(WaitForConsole({"status"}, "\nipod sound PLAYING"));
    const auto tapSwitch = [&](bool panelFirst) {
        if (panelFirst) { // the video page's panel, brought back by a touch on the film
            EXPECT_EQ(0, Console({"tap", "400", "200"}));
        }
        EXPECT_EQ(0, Console({"tap", std::to_string(kSwitchButton[0]), std::to_string(kSwitchButton[1])}));
    };
    // Each button touched again only when the page did not take it (a wait
    // view over the page takes touches); a switch plays within seconds, but
    // a touch taken late and then touched again would switch back, so the
    // wait is long enough for a loaded machine.
    constexpr std::chrono::seconds kRetry{25};
    for (int tries = 0; tries < 10 && CountInLog(film) == 0; ++tries) {
        tapSwitch(false);
        WaitForLog(film, 1, kRetry);
    }
    ASSERT_TRUE(WaitForLog(film)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod picture Coast Road\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane on"));

    for (int tries = 0; tries < 10 && CountInLog(song) < 2; ++tries) {
        tapSwitch(true);
        WaitForLog(song, 2, kRetry);
    }
    ASSERT_TRUE(WaitForLog(song, 2)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod picture black\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane off"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod sound PLAYING"));

    for (int tries = 0; tries < 10 && CountInLog(film) < 2; ++tries) {
        tapSwitch(false);
        WaitForLog(film, 2, kRetry);
    }
    ASSERT_TRUE(WaitForLog(film, 2)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod picture Coast Road\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane on"));
}

// The iPod's music page as a driver uses it: fast forward held and let go
// goes back to play; the rear view switches the audio processor to the
// camera, and the song is not heard until it goes.
TEST_F(BoardConsole, TheIpodsFastForwardEndsAtTheReleaseAndTheRearViewSilencesIt)
{
    const Box playButton{284, 413, 377, 480}; // the pause button while it plays
    const std::string playing = "IpodSheetTest/MusicPagePlaying.png";
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    EXPECT_EQ(0, Console({"ipod", "attach", WREN_DEMO_CARD}));
    ChooseSource(535, 308); // the mode popup's iPod button
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5321\n"));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nipod sound PLAYING"));
    ASSERT_TRUE(WaitForReference(playing, playButton)) << "no pause button while the iPod plays";

    // The fast forward button held, then let go: the iPod seeks while it
    // is held, then plays on (a press taken late is held again).
    std::string list;
    for (int tries = 0; tries < 10 && list.find("fast forward") == std::string::npos; ++tries) {
        EXPECT_EQ(0, Console({"tap", "422", "446", "--hold", "3000"}, &list));
        Console({"ipod", "list"}, &list);
    }
    // Seen well into the next song (a seek still on would be taken up
    // again there): it plays.
    const auto field = [](const std::string& text, const std::string& name) {
        const std::size_t at = text.find("\n" + name + " ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at + 1) - at);
    };
    Console({"ipod", "list"}, &list);
    const std::string heldOn = field(list, "track");
    const auto seen = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < seen) {
        Console({"ipod", "list"}, &list);
        const std::string position = field(list, "position");
        if (field(list, "track") != heldOn && position.size() > 10 && std::atoi(position.c_str() + 10) > 3000)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(field(list, "track"), heldOn) << list;
    EXPECT_NE(field(list, "position").find(" ms playing"), std::string::npos) << list;
    EXPECT_EQ(field(list, "position").find("fast forward"), std::string::npos) << list;

    // Reverse: the camera's audio, then the song again.
    EXPECT_EQ(0, Console({"reverse", "on"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5401\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod sound off\n"));
    EXPECT_EQ(0, Console({"reverse", "off"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod sound PLAYING"));
}

// The DVD screen as a driver reaches it: chosen from the mode popup with no
// disc it says so and goes back to the radio; an upgrade disc pushed into
// the slot opens it on the upgrade page, which goes back to the radio once
// the deck's loader has its new firmware; a disc the deck cannot start
// brings the deck's time-out message (the next test).
TEST_F(BoardConsole, TheDvdScreenComesWithADiscAndLeavesWithoutOne)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    ChooseSource(535, 172); // the mode popup's DVD button
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));

    const fs::path disc = m_folder.Path() + "/upgrade";
    fs::create_directories(disc);
    std::ofstream((disc / "disc.txt").string()) << "kind upgrade\n";
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForLog("[BSP] Disk is attached"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
}

// An upgrade disc's upgrade ended leaves the deck free: the tilt key held
// sends the disc out, and so it does again with the disc pushed in anew.
TEST_F(BoardConsole, AnUpgradeDiscGoesOutByTheTiltKeyOnceItsUpgradeHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = m_folder.Path() + "/upgrade";
    fs::create_directories(disc);
    std::ofstream((disc / "disc.txt").string()) << "kind upgrade\n";
    const auto upgraded = [&](int times) {
        EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
        EXPECT_TRUE(WaitForLog("fidMain=[5341]", times)) << "no upgrade page";
        EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    };
    upgraded(1);
    EXPECT_TRUE(HoldTiltUntilTheTrayOpens());
    ASSERT_TRUE(WaitForConsole({"disc"}, "loader ejected"));
    ASSERT_EQ(0, Console({"disc", "remove"}));

    upgraded(2);
    EXPECT_TRUE(HoldTiltUntilTheTrayOpens());
}

// An upgrade disc sent out by the tilt screen's disc button and left in the
// slot is drawn in again: the deck upgrades anew and the screen goes back to
// the radio, the disc free to go out; so it is after a restart of the unit,
// by the tilt key held.
TEST_F(BoardConsole, AnUpgradeDiscDrawnInAgainUpgradesAndStaysFreeToGoOut)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = m_folder.Path() + "/upgrade";
    fs::create_directories(disc);
    std::ofstream((disc / "disc.txt").string()) << "kind upgrade\n";
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    const int radio = CountInLog("fidMain=[5202]");
    EXPECT_TRUE(WaitForLog("fidMain=[5341]")) << "no upgrade page";
    ASSERT_TRUE(WaitForLog("fidMain=[5202]", radio + 1)) << "the upgrade did not end";
    // The tilt key pressed again while a loaded unit lets it go as busy.
    std::string status;
    const auto tiltScreen
        = [&] { return Console({"status"}, &status) == 0 && status.find("\nview 10411\n") != std::string::npos; };
    for (int presses = 0; presses < 10 && !tiltScreen(); ++presses) {
        EXPECT_EQ(0, Console({"key", "tilt"}));
        WaitUntil(tiltScreen, std::chrono::seconds(3), std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(tiltScreen()) << status;
    // The disc row's button; the screen lets a touch go while the deck
    // still ends the upgrade's operation, so a touch that sent nothing out
    // is made again.
    const auto discGoing = [&] {
        std::string disc;
        return CountInLog("[BSP] Disk is reload") > 0
            || (Console({"disc"}, &disc) == 0 && disc.find("loader eject") != std::string::npos);
    };
    for (int taps = 0; taps < 10 && !discGoing(); ++taps) {
        EXPECT_EQ(0, Console({"tap", "540", "202"}));
        WaitUntil(discGoing, std::chrono::seconds(5), std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(WaitForLog("[BSP] Disk is reload")) << ReadText(m_folder.Path() + "/wren.txt");
    ASSERT_TRUE(WaitForLog("fidMain=[5202]", radio + 2)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));

    StopWren();
    ASSERT_NO_FATAL_FAILURE(StartWren());
    ASSERT_TRUE(WaitForLog("[ViewCenter] EndIntro() : call StartToRun()"));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    EXPECT_TRUE(HoldTiltUntilTheTrayOpens());
    EXPECT_TRUE(WaitForConsole({"disc"}, "loader ejected"));
    EXPECT_EQ(0, Console({"disc", "remove"}));
}

TEST_F(BoardConsole, TheDvdScreenTellsADiscTheDeckCannotStart)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path video = m_folder.Path() + "/video";
    fs::create_directories(video);
    std::ofstream((video / "disc.txt").string()) << "kind dvd\n";
    EXPECT_EQ(0, Console({"disc", "fault", "nostart"}));
    EXPECT_EQ(0, Console({"disc", "insert", video.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForLog("[CDVDManagerSheet] Initialize Timeout"));
}

// The DMB title bar over the map: the seek key steps to the next channel,
// which is heard, and the DMB bar (its title picture as the shell's own
// test saw it) comes at the top of the screen, then goes again.
TEST_F(BoardConsole, TheSeekKeyOverTheMapStepsTheDmbChannelAndShowsItsBar)
{
    // The map first (the card's program starts with it), the radio again,
    // the DMB screen, and the map again.
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 5202\n"));
    ASSERT_NO_FATAL_FAILURE(PlayDmbFromTheChooser());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 3001\n"));
    ASSERT_FALSE(WaitForTheBar(false).empty()) << "the map did not show";
    EXPECT_EQ(0, Console({"key", "sw-seek-up"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb sound MBC level 55\n"));
    const std::vector<std::uint32_t> shown = WaitForTheBar(true);
    ASSERT_FALSE(shown.empty()) << "no bar came with the key";
    std::vector<std::uint32_t> reference;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::ReadPng(std::string(WREN_TEST_DATA) + "/OverlayShell/DmbBarAfterTheSeekKey.png", width,
                                  height, reference));
    EXPECT_EQ(BarTitle(shown), BarTitle(reference));
    EXPECT_FALSE(WaitForTheBar(false).empty()) << "the bar stayed";
}

// The volume box at every change of the volume: over the radio three times,
// each once the one before has closed by itself, and over the map with the
// radio's PIP beside it, in the middle of the screen there as well.
TEST_F(BoardConsole, TheVolumeBoxComesAtEveryChangeAlsoOverTheMapBesideAPip)
{
    // The box's left part (its frame and the minus button) as its own test
    // draws it, the same at every step.
    const Box left{168, 158, 268, 322};
    std::vector<std::uint32_t> reference;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::ReadPng(std::string(WREN_TEST_DATA) + "/VolumeOSDTest/Box25.png", width, height, reference));
    const auto boxShown = [&] { return Cut(Screenshot("volume.png"), left) == Cut(reference, left); };
    const auto comesAndGoes = [&](const char* where) {
        EXPECT_TRUE(PressUntil("vol-up", boxShown)) << "no box " << where;
        bool gone = false;
        for (const auto end = std::chrono::steady_clock::now() + kPatience;
             !gone && std::chrono::steady_clock::now() < end;)
            gone = !boxShown();
        EXPECT_TRUE(gone) << "the box stayed " << where;
    };
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    for (int i = 0; i < 3; ++i)
        comesAndGoes("over the radio");

    // The map, the radio again, and its PIP button: the map with the
    // radio's PIP panel at the right.
    const std::string log = m_folder.Path() + "/wren.txt";
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 5202\n"));
    std::string status;
    const auto onTheMap
        = [&] { return Console({"status"}, &status) == 0 && status.find("\nview 3001\n") != std::string::npos; };
    for (int tries = 0; tries < 3 && !onTheMap(); ++tries)
        if (unitscreen::TouchTaken(Root(), log, 730, 108))
            WaitUntil(onTheMap, kPatience, std::chrono::milliseconds(100));
    ASSERT_TRUE(onTheMap()) << status;
    for (int i = 0; i < 2; ++i)
        comesAndGoes("over the map beside the PIP");
}

// DMB, its DAB button, and the DAB screen's DMB button: the DAB screen takes
// the module over (its radio service heard) and shows its black picture
// area once its bar has hidden, never the colour key; back on DMB its
// picture is there again with its sound.
TEST_F(BoardConsole, DmbToDabAndBackTakesTheModuleAndShowsBothPicturesNeverTheColourKey)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    PutDmbChannels("radio 3 45 FM4U | label Morning show\n");
    ChooseSource(265, 172); // the chooser's DMB button
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5218\n"));
    ASSERT_NO_FATAL_FAILURE(ScanFromTheEmptyStoresNotice());
    ASSERT_TRUE(WaitForConsole({"status"}, "\ndmb picture KBS1\n"));
    ASSERT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));

    // The bar's button to the other screen, touched with the bar up (a
    // touch on the picture brings it back) until that screen shows.
    const std::string log = m_folder.Path() + "/wren.txt";
    const Box column{664, 78, 800, 345};
    const auto toOther = [&](const std::string& withTheBar, const std::string& view) {
        std::string status;
        for (int tries = 0; tries < 10 && status.find(view) == std::string::npos; ++tries) {
            BringTheBar(withTheBar, column);
            unitscreen::TouchTaken(Root(), log, 730, 175);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (Console({"status"}, &status) == 0 && status.find(view) == std::string::npos
                   && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return status.find(view) != std::string::npos;
    };
    // Waits until the bar has hidden (its column, still, no longer as in
    // the screen's own test with the bar up); whether the colour key shows
    // anywhere then.
    const auto keyAfterTheBar = [&](const std::string& withTheBar) {
        std::vector<std::uint32_t> bar;
        int width = 0, height = 0;
        EXPECT_TRUE(platform::ReadPng(std::string(WREN_TEST_DATA) + "/" + withTheBar, width, height, bar));
        for (const auto end = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < end;) {
            const std::vector<std::uint32_t> first = Screenshot("hidden.png");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const std::vector<std::uint32_t> rgb = Screenshot("hidden.png");
            if (Cut(rgb, column) != Cut(bar, column) && Cut(rgb, column) == Cut(first, column))
                return std::count(rgb.begin(), rgb.end(), 0xF800F8u) > 0;
        }
        ADD_FAILURE() << "the bar did not hide";
        return true;
    };

    ASSERT_TRUE(toOther("DMBFullTest/Full.png", "\nview 5219\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb sound FM4U level 45\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
    EXPECT_FALSE(keyAfterTheBar("DABSheetTest/VideoPage.png")) << "the colour key on the DAB screen";

    ASSERT_TRUE(toOther("DABSheetTest/VideoPage.png", "\nview 5218\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb sound KBS1 level 60\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb picture KBS1\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
    EXPECT_FALSE(keyAfterTheBar("DMBFullTest/Full.png")) << "the colour key on the DMB screen";
}

// DMB where nothing is on the air: the scan shows its progress, finds
// nothing and the module is reset behind its notice; once the notice has gone the driver is asked
// whether to search again, and no second reset comes meanwhile.
TEST_F(BoardConsole, AScanWithNothingOnTheAirResetsTheModuleOnceAndAsks)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    PutDmbChannels("region Jeju\n");
    EXPECT_EQ(0, Console({"dmb", "region", "Jeju"}));
    ChooseSource(265, 172); // the chooser's DMB button
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5218\n"));
    ASSERT_NO_FATAL_FAILURE(ScanFromTheEmptyStoresNotice(false));
    // The scan's popup: its progress bar grows from its left end.
    bool bar = false;
    for (const auto end = std::chrono::steady_clock::now() + kPatience;
         !bar && std::chrono::steady_clock::now() < end;) {
        const std::vector<std::uint32_t> rgb = Screenshot("scan.png");
        const std::uint32_t pixel = rgb.size() == 800u * 480u ? rgb[391 * 800 + 70] : 0;
        bar = (pixel >> 16 & 0xFF) < 0x80 && (pixel >> 8 & 0xFF) > 0x90 && (pixel & 0xFF) > 0x90;
    }
    EXPECT_TRUE(bar) << "no progress bar";
    EXPECT_TRUE(WaitForReference("DMBFullTest/TheResetNoticeHoldsEveryKeyForTwelveSecondsThenScans.png",
                                 Box{150, 170, 650, 260}))
        << "no reset notice";
    EXPECT_TRUE(WaitForReference("DMBFullTest/SearchAgain.png", Box{150, 180, 650, 240})) << "no question";
    EXPECT_EQ(1, CountInLog("!Module Reset!"));
}

// The DVD settings as a driver reaches them: from the 3D menu's settings
// row, with no disc in the slot, French for the subtitles and English by
// its code 6978 for the audio, each told to the deck at once (its line up
// while the screen is shown); the unit started again shows French on the
// subtitle page, as the deck kept it.
TEST_F(BoardConsole, TheDvdSettingsSetTheDecksLanguagesWhichItKeepsAcrossARestart)
{
    // Where a person touches: the FM screen's mode button (to the menu),
    // the menu's settings button and its DVD settings button, the settings'
    // subtitle and audio buttons, French, "other", the code keys 6, 9, 7
    // and 8, confirm, back and close.
    constexpr int kSettingsButton[] = {712, 410};
    constexpr int kDvdSettingsRow[] = {617, 145};
    constexpr int kSubtitleButton[] = {400, 271};
    constexpr int kAudioButton[] = {568, 271};
    constexpr int kFrenchButton[] = {665, 196};
    constexpr int kOtherButton[] = {665, 357};
    constexpr int kKeys[][2] = {{167, 378}, {446, 378}, {260, 378}, {353, 378}};
    constexpr int kConfirmButton[] = {632, 348};
    constexpr int kBackButton[] = {731, 38};
    constexpr int kCloseButton[] = {597, 38};
    const std::string chosen = "[3dGate] Selection : btnSetDVD";
    const auto tap = [&](const int(&at)[2]) {
        EXPECT_EQ(0, Console({"tap", std::to_string(at[0]), std::to_string(at[1])}));
    };
    // From the FM screen through the menu's settings row to its DVD
    // settings button, touched again until the menu took them (it takes
    // touches once it is up, the row's buttons once the row has turned to
    // the front); each touch once the one before was taken, so that none
    // waits in the queue for the screen the one before opens.
    const std::string log = m_folder.Path() + "/wren.txt";
    const auto taken = [&](const int(&at)[2]) { return unitscreen::TouchTaken(Root(), log, at[0], at[1]); };
    const auto chooseDvdSettings = [&] {
        EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
        return ChooseInMenu({{kSettingsButton[0], kSettingsButton[1], 0}, {kDvdSettingsRow[0], kDvdSettingsRow[1], 3}},
                            chosen, CountInLog(chosen) + 1);
    };
    // Each touch taken by the window and drawn before the next.
    const auto touch = [&](const int(&at)[2]) {
        const std::vector<std::uint8_t> before = unitscreen::Png(Root());
        EXPECT_TRUE(taken(at));
        EXPECT_FALSE(unitscreen::WaitForStill(Root(), before).empty());
    };
    // The page below the status strip (whose clock moves).
    const auto page = [](const std::vector<std::uint32_t>& rgb) {
        return rgb.size() == 800u * 480u ? std::vector<std::uint32_t>(rgb.begin() + 100 * 800, rgb.end())
                                         : std::vector<std::uint32_t>{};
    };

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    ASSERT_TRUE(chooseDvdSettings());
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 10046\n"));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", line on"));
    unitscreen::WaitForStill(Root(), {});
    touch(kSubtitleButton);
    touch(kFrenchButton);
    EXPECT_TRUE(WaitForConsole({"disc"}, ", subtitle language 1,"));
    const std::vector<std::uint32_t> french = page(Screenshot("french.png"));
    touch(kBackButton);
    touch(kAudioButton);
    touch(kOtherButton);
    for (const auto& key : kKeys)
        touch(key);
    tap(kConfirmButton); // the page stays as it is
    EXPECT_TRUE(WaitForConsole({"disc"}, ", audio language 0, subtitle language 1,"));
    // The code page has no close: back to the menu page, then close.
    touch(kBackButton);
    tap(kCloseButton);
    EXPECT_TRUE(WaitForConsole({"disc"}, ", line off"));

    // Started again, the subtitle page shows French as it did when it was
    // chosen.
    StopWren();
    ASSERT_NO_FATAL_FAILURE(StartWren());
    ASSERT_TRUE(chooseDvdSettings());
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 10046\n"));
    unitscreen::WaitForStill(Root(), {});
    touch(kSubtitleButton);
    // The page shows the deck's language once the deck has answered.
    EXPECT_TRUE(
        WaitUntil([&] { return page(Screenshot("again.png")) == french; }, kPatience, std::chrono::milliseconds(100)))
        << "the subtitle page does not show French";
}

// The front camera as a driver reaches it: the 3D menu's devices row and
// its camera button, the camera menu's front button. The camera still off,
// the view says it is not connected 5 s after it opens; switched on, the
// street moves on the screen; the shot writes a JPEG into the navigation
// program's photo folder on its card, and the program hears of it. The
// camera off again, the menu's front button goes grey.
TEST_F(BoardConsole, TheFrontCameraShowsItsStreetAndItsShotReachesTheNavigation)
{
    constexpr int kDevicesButton[] = {535, 410};
    constexpr int kCameraButton[] = {237, 145};
    constexpr int kFrontButton[] = {240, 270};
    constexpr int kShotButton[] = {731, 105};
    const std::string log = m_folder.Path() + "/wren.txt";
    const auto taken = [&](const int(&at)[2]) { return unitscreen::TouchTaken(Root(), log, at[0], at[1]); };
    const auto tap = [&](const int(&at)[2]) {
        EXPECT_EQ(0, Console({"tap", std::to_string(at[0]), std::to_string(at[1])}));
    };
    // The map first: the navigation program runs from its card.
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 5202\n"));
    // The radio's mode button to the menu, its devices row and camera button.
    const std::string chosen = "[3dGate] Selection : btnCamera";
    ASSERT_TRUE(
        ChooseInMenu({{kDevicesButton[0], kDevicesButton[1], 0}, {kCameraButton[0], kCameraButton[1], 3}}, chosen, 1));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 10057\n"));
    const std::vector<std::uint32_t> menu = Screenshot("menu.png");

    // No signal yet: waiting, then not connected.
    ASSERT_TRUE(taken(kFrontButton));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 10058\n"));
    EXPECT_TRUE(WaitForLog("[CCameraViewSheet] signal check : no picture"));

    // The camera on, its street: the picture fills the screen and moves.
    EXPECT_EQ(0, Console({"camera", "front", "on"}));
    EXPECT_EQ(0, Console({"camera", "front", "scene", "street"}));
    EXPECT_TRUE(WaitForAMovingPicture(Box{100, 200, 600, 400})) << "the street did not show";

    // The shot: a JPEG on the card that decodes, and the notice 1180.
    const fs::path photos = fs::path(Root()) / "Storage Card" / "Quickroute_Lumo" / "UserData" / "MyPhoto";
    bool written = false;
    for (int tries = 0; tries < 20 && !written; ++tries) {
        tap(kShotButton);
        for (int waits = 0; waits < 20 && !written; ++waits) {
            written = fs::exists(photos) && !fs::is_empty(photos);
            if (!written)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_TRUE(written) << "no photo in " << photos;
    EXPECT_TRUE(WaitForConsole({"navi"}, "1180"));
    // A shot whose file is still being written (a tap again under load, or
    // the position stamped in) decodes once it is whole.
    for (const fs::directory_entry& entry : fs::directory_iterator(photos))
        EXPECT_EQ(entry.path().filename().string().rfind("CAPTURE_", 0), 0u);
    EXPECT_EQ(WaitForAPictureIn(photos), 720) << "no shot in " << photos << " decodes";

    // The camera off: the menu's front button is grey.
    EXPECT_EQ(0, Console({"camera", "front", "off"}));
    EXPECT_TRUE(WaitForLog("[BSP] front camera is no signal"));
    // The menu comes back with the devices row open, or opens it.
    ASSERT_TRUE(
        ChooseInMenu({{kCameraButton[0], kCameraButton[1], 3}, {kDevicesButton[0], kDevicesButton[1], 0}}, chosen, 2));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 10057\n"));
    const std::vector<std::uint32_t> grey = Screenshot("grey.png");
    EXPECT_NE(grey[270 * 800 + 240], menu[270 * 800 + 240]);
    EXPECT_EQ(grey[270 * 800 + 560], menu[270 * 800 + 560]);
}

} // namespace

namespace {

// A 24-bit BMP of 72 x 48 in one colour (0xRRGGBB), bottom row first.
void WriteBmp(const fs::path& path, std::uint32_t colour)
{
    constexpr int kWidth = 72, kHeight = 48;
    std::string bmp = "BM";
    const auto put = [&bmp](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    };
    put(54 + kWidth * kHeight * 3, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(kWidth, 4);
    put(kHeight, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(kWidth * kHeight * 3, 4);
    bmp.append(16, '\0'); // resolution and palette words: none
    for (int i = 0; i < kWidth * kHeight; ++i)
        put(colour, 3);
    std::ofstream(path.string(), std::ios::binary) << bmp;
}

// A DVD's folder: two titles, each a film of the test pattern (120 s,
// chapters every 40 s), a menu of two buttons side by side on a dark red
// picture, the first title's audio in English and Korean and its Korean
// subtitle.
fs::path WriteDvd(const fs::path& folder)
{
    fs::create_directories(folder);
    const platform::media::MediaWriteSpec spec = TestPatternFilm();
    for (const char* name : {"one.mpg", "two.mpg"}) {
        std::string error;
        EXPECT_TRUE(platform::media::WriteMedia((folder / name).string(), spec, &error)) << error;
    }
    WriteBmp(folder / "menu.bmp", 0x802020);
    std::ofstream((folder / "disc.txt").string()) << "kind dvd\n"
                                                     "title 1 one.mpg chapters 0:00 0:40 1:20\n"
                                                     "audio en/ac3/5.1ch ko/mpeg\n"
                                                     "subtitle ko\n"
                                                     "title 2 two.mpg chapters 0:00 0:40 1:20\n"
                                                     "menu menu.bmp\n"
                                                     "button 1 60 300 340 400 title 1\n"
                                                     "button 2 380 300 660 400 title 2\n";
    return folder;
}

} // namespace

// A DVD as a passenger plays it: pushed into the slot on the radio, the DVD
// screen comes and the deck plays the first title; the remote's title key
// shows the disc's menu, whose highlight the remote's cursor moves and whose
// button its enter chooses, and a touch on a button of the menu's picture
// plays that button's title; the audio and subtitle keys show their popups
// and, pressed again while they show, choose the next stream at the deck.
TEST_F(BoardConsole, ADvdPlaysItsMenuAndItsStreamsFromTheRemoteAndTheScreen)
{
    // Touches the menu until the deck shows the text: a touch finds the
    // menu's buttons once the deck has told the screen their rectangles.
    const auto untilTheDeckShows = [&](const std::vector<std::string>& command, const std::string& text) {
        return ActUntilTheDeckShows([&] { EXPECT_EQ(0, Console(command)); }, text, 20, std::chrono::seconds(2));
    };
    // Presses the remote's stream key until the deck shows the text: the
    // first press brings the popup, a press while it shows (it leaves 3 s
    // after it last showed) takes the next stream. The presses come a
    // second apart, sent to the unit's control socket as wrenctl sends
    // them: on a loaded machine starting wrenctl alone may take longer
    // than the popup stays, and every press would then bring it anew.
    const auto untilTheStreamShows = [&](const std::string& key, const std::string& text) {
        std::string reply;
        return WaitUntil(
            [&] {
                EXPECT_TRUE(platform::UnitRequestAt(Root(), {"board", "remote", key}, &reply, 5000)) << key;
                return WaitUntil(
                    [&] {
                        return platform::UnitRequestAt(Root(), {"board", "disc"}, &reply, 5000)
                            && reply.find(text) != std::string::npos;
                    },
                    std::chrono::seconds(1), std::chrono::milliseconds(50));
            },
            kPatience, std::chrono::milliseconds(0));
    };

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    // The deck's film routed to the video page, which takes the keys once
    // it has placed its picture.
    EXPECT_TRUE(WaitForConsole({"video"}, "input 2 "));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nregion 0 0 800 480\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));

    // The title menu from the remote: the cursor, then enter.
    EXPECT_EQ(0, Console({"remote", "title"}));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", menu title, button 1 of 2, "));
    EXPECT_EQ(0, Console({"remote", "jog-right"}));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", menu title, button 2 of 2, "));
    EXPECT_EQ(0, Console({"remote", "jog-center"}));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", title 2, chapter 1, "));

    // Again, and a touch on the first button of the menu's picture (the
    // deck's 60-340 across, 300-400 down, widened to the screen's 800).
    EXPECT_EQ(0, Console({"remote", "title"}));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", menu title, button 1 of 2, "));
    EXPECT_TRUE(untilTheDeckShows({"tap", "220", "350"}, ", title 1, chapter 1, "));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", audio 1/2 en ac3 5.1ch, subtitle 0/1, "));

    // The first title's second audio stream and its subtitle.
    EXPECT_TRUE(untilTheStreamShows("audio", ", audio 2/2 ko mpeg 2ch, "));
    EXPECT_TRUE(untilTheStreamShows("subtitle", ", subtitle 1/1 ko, "));
}

// A disc the deck cannot read: the DVD screen tells it, and the disc goes
// out at the tilt's next move, which the tilt key held brings; the radio
// comes back. The disc left in the slot is taken in again after 10 s and
// read again, so the text comes back while a loaded machine is slow to see
// it.
TEST_F(BoardConsole, TheDvdScreenTellsAnUnreadableDiscAndSendsItOut)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = m_folder.Path() + "/unreadable";
    fs::create_directories(disc);
    std::ofstream((disc / "disc.txt").string()) << "kind unreadable\n";
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForLog("[CDVDManagerSheet] Unknowndisc"));
    // The message box as the screen's own test drew it.
    EXPECT_TRUE(WaitForReference("DVDScreen/Unreadable.png", {160, 122, 641, 358}));
    // The radio back once the disc is out: seen in the unit's output, as
    // the disc drawn in again 10 s later brings the DVD screen back.
    const int radio = CountInLog("fidMain=[5202]");
    EXPECT_TRUE(HoldTiltUntilTheTrayOpens());
    ASSERT_TRUE(WaitForLog("fidMain=[5202]", radio + 2)) << ReadText(m_folder.Path() + "/wren.txt");
}

// A disc the deck cannot play goes out by itself once its text has shown:
// one of another region, an unreadable one, and one the deck cannot start,
// which is taken back in after 10 s and, the deck mended, plays.
TEST_F(BoardConsole, ADiscTheDeckCannotPlayGoesOutAndANoStartIsTriedAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    struct Bad {
        std::string name, kind, log;
    };
    const Bad bad[] = {{"region", "", "[CDVDManagerSheet] Different Regioncode"},
                       {"unreadable", "kind unreadable\n", "[CDVDManagerSheet] Unknowndisc"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        const fs::path disc
            = b.kind.empty() ? WriteDvd(m_folder.Path() + "/" + b.name) : fs::path(m_folder.Path() + "/" + b.name);
        fs::create_directories(disc);
        if (b.kind.empty())
            std::ofstream((disc / "disc.txt").string(), std::ios::app) << "region other\n";
        else
            std::ofstream((disc / "disc.txt").string()) << b.kind;
        EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
        EXPECT_TRUE(WaitForLog(b.log));
        ASSERT_TRUE(WaitForConsole({"disc"}, "loader ejected"));
        ASSERT_EQ(0, Console({"disc", "remove"}));
        EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    }

    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "fault", "nostart"}));
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForLog("[CDVDManagerSheet] Initialize Timeout"));
    ASSERT_TRUE(WaitForConsole({"disc"}, "loader ejected"));
    EXPECT_EQ(0, Console({"disc", "fault", "none"}));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
}

// The tilt key held while a DVD plays sends the disc out and leaves the DVD
// screen; the disc left in the slot is taken back in and the DVD screen
// comes again. The key waits until the unit shows the deck's picture (the
// deck has started and told its disc).
TEST_F(BoardConsole, TheTiltKeyHeldSendsADvdOutAndTheSlotTakesItBack)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    const int shown = PlayADvdAndSendItOut(dvd);
    ASSERT_GE(shown, 0);
    // Taken back in: the slot's reload notice, and the DVD screen again.
    EXPECT_TRUE(WaitForLog("[BSP] Disk is reload"));
    EXPECT_TRUE(WaitForConsole({"disc"}, "tray closed"));
    EXPECT_TRUE(WaitForLog("fidMain=[5341]", shown + 1));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
}

// A DVD sent out by the tilt key, taken from the slot and pushed in again
// at once: the DVD screen comes again and the deck plays the disc.
TEST_F(BoardConsole, ADvdTakenOutAndPushedInAgainPlays)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    const int shown = PlayADvdAndSendItOut(dvd);
    ASSERT_GE(shown, 0);
    // Out of the loader, it is taken before the slot draws it back in.
    ASSERT_TRUE(WaitForConsole({"disc"}, "loader ejected"));
    ASSERT_EQ(0, Console({"disc", "remove"}));
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForLog("fidMain=[5341]", shown + 1));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
}

// A DVD whose only title has played to its end: the deck stands, and the
// remote's play key starts the disc again (it had paused a deck that
// played nothing).
TEST_F(BoardConsole, ADvdsTitlePlayedToItsEndStartsAgainAtThePlayKey)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = m_folder.Path() + "/short";
    ASSERT_TRUE(WriteOneFilmDisc(dvd, 6, "kind dvd\ntitle 1 one.mpg\n"));
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", stopped, "));
    EXPECT_TRUE(ActUntilTheDeckShows(
        [&] {
            EXPECT_EQ(0, Console({"remote", "play-pause"}));
        },
        ", playing, ", 3, std::chrono::seconds(5)));
}

namespace {

// A data disc of songs in two folders: "Drive/one.wav" and "Drive/two.wav",
// "Road/three.wav", each a tone of two minutes.
fs::path WriteSongDisc(const fs::path& folder)
{
    platform::media::MediaWriteSpec song;
    song.container = "wav";
    song.audioCodec = "pcm_s16le";
    song.sampleRate = 8000;
    song.channels = 1;
    song.frames = 1200; // tenths of a second
    for (const char* name : {"Drive/one.wav", "Drive/two.wav", "Road/three.wav"}) {
        const fs::path path = folder / name;
        fs::create_directories(path.parent_path());
        std::string error;
        EXPECT_TRUE(platform::media::WriteMedia(path.string(), song, &error)) << error;
    }
    return folder;
}

} // namespace

// A data disc of songs as a passenger plays it: pushed into the slot on
// the radio, the DVD screen comes with the data disc's music page and the
// deck plays the first song; the pause key pauses and the play key plays
// on, and a tap three quarters along the progress bar takes the song there.
TEST_F(BoardConsole, ADataDiscOfSongsPlaysFromItsMusicPage)
{
    // The music page's right column as its screen test drew it.
    const Box rightColumn{661, 75, 800, 480};
    const std::string log = m_folder.Path() + "/wren.txt";
    // Touches the page until the deck shows the text: a deck still busy
    // with the disc's first questions may let a command go.
    const auto untilTheDeckShows = [&](int x, int y, const std::string& text) {
        return ActUntilTheDeckShows([&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, x, y)) << x << "," << y; },
                                    text, 20, std::chrono::seconds(3));
    };

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = WriteSongDisc(m_folder.Path() + "/songs");
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", track 1, "));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", file Drive/one.wav"));
    ASSERT_TRUE(WaitForReference("DVDDataDisc/MusicPage.png", rightColumn)) << "no music page";

    // The transport row: pause, play.
    EXPECT_TRUE(untilTheDeckShows(330, 446, ", paused, "));
    EXPECT_TRUE(untilTheDeckShows(330, 446, ", playing, "));

    // The progress bar (25 to 492 across): three quarters of two minutes,
    // past the first minute the song had not reached yet.
    EXPECT_TRUE(untilTheDeckShows(25 + 467 * 3 / 4, 372, ", track 1, 0:01:"));
}

// The wheel's seek key on a data disc's song in a sub-folder steps to the
// folder's next song, and after the folder's last to its first again (the
// songs last two minutes: none ends by itself meanwhile).
TEST_F(BoardConsole, TheSeekKeyStepsThroughASubFoldersSongsAndRoundAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = WriteSongDisc(m_folder.Path() + "/songs");
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", file Drive/one.wav"));
    const auto untilTheDeckShows = [&](const std::string& text) {
        return ActUntilTheDeckShows(
            [&] {
                EXPECT_EQ(0, Console({"key", "sw-seek-up"}));
            },
            text, 5, std::chrono::seconds(5));
    };
    EXPECT_TRUE(untilTheDeckShows(", file Drive/two.wav"));
    EXPECT_TRUE(untilTheDeckShows(", file Drive/one.wav"));
}

// A data disc of a film: the movie page shows the film the deck plays
// through the capture port, moving.
TEST_F(BoardConsole, ADataDiscsFilmShowsOnItsMoviePage)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = m_folder.Path() + "/films";
    fs::create_directories(disc / "Films");
    std::string error;
    EXPECT_TRUE(platform::media::WriteMedia((disc / "Films" / "coast.mpg").string(), TestPatternFilm(), &error))
        << error;
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndvd output file Films/coast.mpg, "));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
    // Above the page's strip and beside its right column.
    EXPECT_TRUE(WaitForAMovingPicture(Box{100, 100, 640, 270})) << "no film on the movie page";
}

// A data disc of photos: the photo page shows the photo the deck stands on
// (a red one, then a blue one), and the remote's track key brings the next.
TEST_F(BoardConsole, ADataDiscsPhotosShowOnThePhotoPageAndTheRemoteStepsThem)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = m_folder.Path() + "/photos";
    fs::create_directories(disc / "Trip");
    WriteBmp(disc / "Trip" / "a.bmp", 0xC02020);
    WriteBmp(disc / "Trip" / "b.bmp", 0x2020C0);
    // The middle of the screen red (or blue), as the photo shows through.
    const auto showsRed = [&](bool red) {
        std::uint32_t middle = 0;
        if (WaitUntil(
                [&] {
                    const std::vector<std::uint32_t> rgb = Screenshot("photo.png");
                    middle = rgb.size() == 800u * 480u ? rgb[240 * 800 + 400] : 0;
                    const std::uint32_t strong = red ? middle >> 16 & 0xFF : middle & 0xFF;
                    const std::uint32_t weak = red ? middle & 0xFF : middle >> 16 & 0xFF;
                    return strong >= 0x80 && weak < 0x60;
                },
                kPatience, std::chrono::milliseconds(100)))
            return true;
        ADD_FAILURE() << "the middle of the screen: " << std::hex << middle;
        return false;
    };
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"status"}, "\ndvd output photo Trip/a.bmp, "));
    EXPECT_TRUE(showsRed(true));
    EXPECT_TRUE(ActUntilTheDeckShows(
        [&] {
            EXPECT_EQ(0, Console({"remote", "right-up"}));
        },
        "photo Trip/b.bmp", 5, std::chrono::seconds(3)));
    EXPECT_TRUE(showsRed(false));
}

namespace {

// A video CD's or an audio CD's folder of three tracks: films of the test
// pattern (120 s each) or tones (300 s each, a different pitch each).
fs::path WriteDisc(const fs::path& folder, const std::string& kind)
{
    fs::create_directories(folder);
    platform::media::MediaWriteSpec spec;
    if (kind == "vcd") {
        spec = TestPatternFilm();
    } else {
        spec.container = "wav";
        spec.audioCodec = "pcm_s16le";
        spec.sampleRate = 8000;
        spec.channels = 1;
        spec.frames = 3000;
    }
    for (int track = 1; track <= 3; ++track) {
        spec.sound = [track](std::int64_t index, int, int rate) {
            return 0.3 * std::sin(2 * 3.14159265358979 * 220.0 * track * static_cast<double>(index) / rate);
        };
        const std::string name = "0" + std::to_string(track) + (kind == "vcd" ? ".mpg" : ".wav");
        std::string error;
        EXPECT_TRUE(platform::media::WriteMedia((folder / name).string(), spec, &error)) << error;
    }
    std::ofstream((folder / "disc.txt").string()) << "kind " << kind << "\n";
    return folder;
}

// The VCD and CD pages' walks: a button of a page is pressed until the deck
// or the screen shows what it brings.
class BoardConsoleDisc : public BoardConsole {
protected:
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

    // Whether the screen (taken now when not given) shows the page.
    bool Shows(const Page& page, const std::vector<std::uint32_t>& screen = {})
    {
        std::vector<std::uint32_t> expected;
        int width = 0, height = 0;
        if (!platform::ReadPng(std::string(WREN_TEST_DATA) + "/" + page.reference, width, height, expected)
            || width * height != 800 * 480) {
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
    // asked for before the next touch. A press on the button is given the
    // suites' limit for the deck's answer, and made again only when the
    // window did not take it: a late answer must not meet a second press
    // (fast forward's second press is the next speed).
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
            if (unitscreen::TouchTaken(Root(), log, x, y) && Within(kPatience, done))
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
    // until the DVD screen shows and the deck plays its first track.
    void PlayDisc(const std::string& kind)
    {
        ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
        const fs::path disc = WriteDisc(m_folder.Path() + "/" + kind, kind);
        EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
        EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
        EXPECT_TRUE(WaitForConsole({"disc"}, "(" + kind + ", 3 tracks)"));
        ASSERT_TRUE(WaitForConsole({"disc"}, ", track 1, "));
    }

    // The seconds the deck's track (a DVD: its title) has played, or -1.
    // `unit`: "track", or "chapter" for a DVD.
    int DeckSeconds(const std::string& unit = "track")
    {
        std::string disc;
        const std::size_t at = Console({"disc"}, &disc) == 0 ? disc.find(", " + unit + " ") : std::string::npos;
        int number = 0, hours = 0, minutes = 0, seconds = 0;
        if (at == std::string::npos
            || std::sscanf(disc.c_str() + at + unit.size() + 2, " %d, %d:%d:%d", &number, &hours, &minutes, &seconds)
                != 4)
            return -1;
        return hours * 3600 + minutes * 60 + seconds;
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

} // namespace

// A video CD as a passenger plays it: pushed in on the radio, the VCD page
// comes; its transport row steps, pauses and plays the deck; its play
// page's repeat button sets the deck's repeat one and its PBC button turns
// PBC on, which brings the PBC page; there the number page's 2 plays track
// 2, back and PBC again turn PBC off and bring the play page, whose repeat
// button ends the repeat.
TEST_F(BoardConsoleDisc, AVideoCdsButtonsReachTheDeck)
{
    const Page play{"DVDDiscPages/VcdPlayPage.png", {661, 209, 800, 277}};
    const Page pbc{"DVDDiscPages/VcdPbcPage.png", {563, 413, 656, 480}};
    const Page numbers{"DVDDiscPages/VcdNumberPage.png", {109, 323, 663, 443}};

    ASSERT_NO_FATAL_FAILURE(PlayDisc("vcd"));

    ASSERT_NO_FATAL_FAILURE(WalkTheTransport(play, "track"));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 243, ", repeat one, "));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 175, ", pbc on"));
    ASSERT_TRUE(PressUntilThePage(pbc, 609, 446, numbers));
    ASSERT_TRUE(PressUntilTheDeck(numbers, 246, 354, ", track 2, "));
    ASSERT_TRUE(PressUntilThePage(numbers, 731, 38, pbc));
    ASSERT_TRUE(PressUntilTheDeck(pbc, 730, 175, ", pbc off"));
    EXPECT_TRUE(PressUntilTheDeck(play, 730, 243, ", repeat off, "));
}

// A video CD's PBC page left by its back button: PBC ends with it.
TEST_F(BoardConsoleDisc, BackFromAVideoCdsPbcPageEndsPbc)
{
    const Page play{"DVDDiscPages/VcdPlayPage.png", {661, 209, 800, 277}};
    const Page pbc{"DVDDiscPages/VcdPbcPage.png", {563, 413, 656, 480}};

    ASSERT_NO_FATAL_FAILURE(PlayDisc("vcd"));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 175, ", pbc on"));
    EXPECT_TRUE(PressUntilTheDeck(pbc, 731, 38, ", pbc off"));
}

// An audio CD as a passenger plays it: pushed in on the radio, the CD page
// comes; its transport row steps, pauses and plays the deck, the track
// entry's 0, 3 and enter play track 3, a touch on the progress bar's last
// quarter moves the deck's time there, and repeat, random and scan each
// reach the deck, each ending the one before.
TEST_F(BoardConsoleDisc, AnAudioCdsButtonsAndProgressBarReachTheDeck)
{
    const Page play{"DVDDiscPages/CdPlayPage.png", {661, 209, 800, 413}};
    const Page entry{"DVDDiscPages/TrackEntry.png", {123, 300, 677, 420}};
    // The entry's field with "03" over its pad.
    const Page entered{"DVDDiscPages/TrackEntry.png", {160, 110, 677, 420}};
    const std::string log = m_folder.Path() + "/wren.txt";

    ASSERT_NO_FATAL_FAILURE(PlayDisc("cd"));

    ASSERT_NO_FATAL_FAILURE(WalkTheTransport(play, "track"));
    ASSERT_TRUE(PressUntilThePage(play, 730, 175, entry));
    EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 540, 390));
    EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 353, 329));
    EXPECT_TRUE(Within(kPatience, [&] { return Shows(entered); }));
    ASSERT_TRUE(PressUntilTheDeck(entry, 632, 360, ", track 3, "));
    ASSERT_TRUE(PressUntilThePage(entry, 731, 38, play));

    // 467 pixels for the track's 300 s: a touch at 375 asks for its 225th
    // second (the tap is made again until the deck is there, within less
    // time than the track would take to play that far).
    const bool moved = Press(play, 375, 372, [&] { return DeckSeconds() >= 200; });
    EXPECT_TRUE(moved) << "the deck's time: " << DeckSeconds() << " s";

    ASSERT_TRUE(PressUntilTheDeck(play, 730, 243, "repeat one, random off, scan off"));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 379, "repeat off, random on, scan off"));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 311, "repeat off, random off, scan on"));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 311, "repeat off, random off, scan off"));
}

// A DVD's control bar as a passenger uses it: the video page's first tap
// shows its menu button, the menu button the control bar, whose transport
// row steps the deck's chapters, pauses and plays it; fast forward pressed
// twice searches at twice, then five times the speed, and play plays on.
TEST_F(BoardConsoleDisc, ADvdsControlBarReachesTheDeck)
{
    const Page menu{"DVDVideo/PlayPage.png", {10, 14, 146, 60}};
    const Page bar{"DVDVideo/ControlBar.png", {661, 277, 800, 345}, &menu, 78, 36};

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    // The video page with the film: the deck may play before the page
    // shows on a loaded machine, and touches before then meet another page.
    ASSERT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));

    ASSERT_NO_FATAL_FAILURE(WalkTheTransport(bar, "chapter"));
    ASSERT_TRUE(PressUntilTheDeck(bar, 423, 446, ", playing, forward x2, "));
    ASSERT_TRUE(PressUntilTheDeck(bar, 423, 446, ", playing, forward x5, "));
    EXPECT_TRUE(PressUntilTheDeck(bar, 330, 446, ", playing, audio "));
}

// A DVD's information popup as a passenger meets it: the control bar's
// information button brings it over the film; a touch anywhere on it takes
// it away, and the page under it takes touches again (its menu button
// brings the bar).
TEST_F(BoardConsoleDisc, TheDvdsInformationPopupGoesAtATouchOnIt)
{
    const Page menu{"DVDVideo/PlayPage.png", {10, 14, 146, 60}};
    const Page bar{"DVDVideo/ControlBar.png", {661, 277, 800, 345}, &menu, 78, 36};
    // The popup's top left corner, where no text is.
    const Page info{"DVDVideo/InformationPopup.png", {139, 102, 189, 152}};
    const std::string log = m_folder.Path() + "/wren.txt";

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    // The video page with the film: the deck may play before the page
    // shows on a loaded machine, and touches before then meet another page.
    ASSERT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));

    for (const POINT touch : {POINT{400, 240}, POINT{150, 370}}) {
        SCOPED_TRACE(std::to_string(touch.x));
        ASSERT_TRUE(PressUntilThePage(bar, 730, 311, info));
        EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, touch.x, touch.y));
        EXPECT_TRUE(Within(kPatience, [&] { return !Shows(info); })) << "the popup stayed";
    }
    EXPECT_TRUE(PressUntilThePage(menu, 78, 36, bar));
}

// The drive lock over a playing DVD: the film goes and the page shows the
// drive picture on its own background, as the screen's own test drew it;
// parked again, the film is back.
TEST_F(BoardConsole, TheDriveLockHidesADvdsFilmUntilTheCarIsParked)
{
    const Box middle{300, 200, 500, 280};
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
    ASSERT_TRUE(WaitForAMovingPicture(middle)) << "the film did not show";

    EXPECT_EQ(0, Console({"park", "off"}));
    // Below the menu button and left of the control bar's column, once the
    // bar has hidden: the background and the drive picture alone.
    EXPECT_TRUE(WaitForReference("DVDVideo/DriveLock.png", Box{80, 100, 660, 410})) << "the film still shows";
    EXPECT_EQ(0, Console({"park", "on"}));
    EXPECT_TRUE(WaitForAMovingPicture(middle)) << "the film did not come back";
}

// A DVD beside the map: with the navigation card in and a DVD playing, the
// video page's first tap shows its menu button, the menu button the control
// bar, and the bar's PIP button the map at the left with the DVD page at
// the right, the deck's picture at (400, 90) 400 x 300; the remote's play
// key pauses the deck and plays on, the wheel's seek keys step its
// chapters, and the page's full-screen
// button brings the DVD screen back with the picture over the whole screen.
TEST_F(BoardConsole, ADvdBesideTheMapShowsItsPictureAtTheRightAndTakesThePlayKey)
{
    const std::string log = m_folder.Path() + "/wren.txt";
    const std::string beside = "\nregion 400 90 400 300\n";
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 5202\n"));
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    ASSERT_TRUE(WaitForConsole({"video"}, "input 2 "));
    ASSERT_TRUE(WaitForConsole({"video"}, "\nregion 0 0 800 480\n"));

    // The panel hides 5 s after the last touch and a touch on the shown
    // panel may take it away: the round of three touches is repeated until
    // the picture has moved to the right half.
    std::string video;
    for (int rounds = 0; rounds < 10 && video.find(beside) == std::string::npos; ++rounds) {
        for (const auto& [x, y] : {std::pair{400, 240}, std::pair{78, 36}, std::pair{730, 109}})
            if (!unitscreen::TouchTaken(Root(), log, x, y))
                break;
        WaitUntil([&] { return Console({"video"}, &video) != 0 || video.find(beside) != std::string::npos; },
                  std::chrono::seconds(5), std::chrono::milliseconds(100));
    }
    ASSERT_NE(video.find(beside), std::string::npos) << video;
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 3001\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, beside + "plane on\n"));
    EXPECT_TRUE(WaitForAMovingPicture(Box{400, 90, 800, 390})) << "no picture at the right";

    // The remote's play key beside the map pauses the deck, and plays on.
    EXPECT_EQ(0, Console({"remote", "play-pause"}));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", paused, "));
    // Pressed again until it plays: a press that comes before the screen
    // heard of the pause is a pause again.
    std::string disc;
    for (int presses = 0; presses < 5 && disc.find(", playing, ") == std::string::npos; ++presses) {
        EXPECT_EQ(0, Console({"remote", "play-pause"}));
        WaitUntil([&] { return Console({"disc"}, &disc) != 0 || disc.find(", playing, ") != std::string::npos; },
                  std::chrono::seconds(5), std::chrono::milliseconds(100));
    }
    EXPECT_NE(disc.find(", playing, "), std::string::npos) << disc;

    // The wheel's seek keys beside the map step the deck's chapters: up to
    // the second, and down back to the first (a press within a chapter goes
    // to its start, the next one soon after to the chapter before).
    const auto untilTheDeckShows
        = [&](const char* key, const std::string& text, int tries, std::chrono::milliseconds each) {
              const bool shown = ActUntilTheDeckShows([&] { EXPECT_EQ(0, Console({"key", key})); }, text, tries, each);
              Console({"disc"}, &disc);
              return shown;
          };
    EXPECT_TRUE(untilTheDeckShows("sw-seek-up", ", chapter 2, ", 5, std::chrono::seconds(5))) << disc;
    EXPECT_TRUE(untilTheDeckShows("sw-seek-down", ", chapter 1, ", 10, std::chrono::milliseconds(1500))) << disc;

    EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 731, 434));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nregion 0 0 800 480\n"));
}

namespace {

// A song of ten minutes in a small MP3: none ends while a loaded unit walks
// the disc. A shorter one (`tenths` of a second) ends while the walk waits.
void WriteLongSong(const fs::path& path, int tenths = 6000)
{
    platform::media::MediaWriteSpec song;
    song.container = "mp3";
    song.audioCodec = "libmp3lame";
    song.sampleRate = 8000;
    song.channels = 1;
    song.audioBitRate = 8000;
    song.frames = tenths;
    std::string error;
    EXPECT_TRUE(platform::media::WriteMedia(path.string(), song, &error)) << error;
}

// A big data disc: 60 folders and 940 songs, 1,000 names in all, Korean and
// Latin, some outside code page 949. The root holds 30 folders and 40 songs;
// each of its folders but the last holds a sub-folder, the 28th's sub-folder
// one more; every folder holds 15 songs. The songs are empty files but for
// the root's first and the deepest folder's second, which play ten minutes,
// the second with its six names in "disc.txt".
struct BigDisc {
    fs::path folder;
    std::string firstSong; // the root's first, as the deck tells it
    std::string deepSong;  // three folders down
};

BigDisc WriteBigDataDisc(const fs::path& folder)
{
    static constexpr const char* kWords[] = {"봄비 내리는 밤", "Highway Song", "Café Noël", "바다 Blue"};
    static constexpr int kRootFolders = 30, kRootSongs = 40, kSongs = 15, kDeepParent = 27;
    int names = 0;
    const auto number = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    const auto songs = [&](const fs::path& at, int count) {
        fs::create_directories(at);
        for (int i = 0; i < count; ++i, ++names)
            std::ofstream(at / (number(i) + " " + kWords[names % 4] + " " + std::to_string(names) + ".mp3"));
    };
    BigDisc disc{folder, {}, {}};
    songs(folder, kRootSongs);
    fs::path deep;
    for (int i = 0; i < kRootFolders; ++i, ++names) {
        const fs::path top = folder / (number(i) + (i % 2 ? " Road Mix" : " 여름 노래 모음"));
        songs(top, kSongs);
        if (i + 1 == kRootFolders)
            continue;
        const fs::path sub = top / ((i % 2 ? "Sub " : "하위 ") + number(i));
        songs(sub, kSongs), ++names;
        if (i == kDeepParent) {
            deep = sub / "깊은 곳 Deep";
            songs(deep, kSongs), ++names;
        }
    }
    EXPECT_EQ(1000, names);
    const auto filesOf = [](const fs::path& at) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(at))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    };
    const fs::path first = filesOf(folder).front();
    const fs::path played = filesOf(deep).at(1);
    WriteLongSong(first);
    WriteLongSong(played);
    disc.firstSong = first.filename().string();
    disc.deepSong = fs::relative(played, folder).string();
    std::ofstream(folder / "disc.txt") << "kind data\nsong " << disc.deepSong
                                       << " | 봄날 | Spring Band | Seasons | 2024 | Pop | song.mp3\n";
    return disc;
}

} // namespace

// A big data disc as a passenger browses it: pushed in on the radio, the
// music page comes with the root's first song playing; the list button
// opens the file list at the root, whose page-down button pages through
// its 30 folders to the 28th; two folders further down a song tapped plays
// at the deck; the up entry goes back to the root, the remote's
// information key brings the song's six names from the deck, and the tilt
// key held sends the disc out.
TEST_F(BoardConsoleDisc, ABigDataDiscIsBrowsedFromItsFileList)
{
    const Page music{"DVDDataDisc/MusicPage.png", {661, 75, 800, 480}};
    const Page list{"DVDTitleList/AFolderWithTheUpEntryAndTheFileChosen.png", {17, 154, 84, 454}};
    const Page names{"DVDDataDisc/InformationPage.png", {100, 150, 660, 460}};
    const std::string log = m_folder.Path() + "/wren.txt";
    // The list's six rows, 50 px each from 154 down: what each shows at
    // its icon, as the list's screen test drew a folder's (its second
    // row), a song's (its fifth) and the up entry's none (its first).
    std::vector<std::uint32_t> drawn;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::ReadPng(std::string(WREN_TEST_DATA) + "/" + list.reference, width, height, drawn));
    // The colour key the icons leave around them shows the video plane's
    // picture in the running unit: any colour there will do.
    const auto icon = [](const std::vector<std::uint32_t>& rgb, int row) {
        return Cut(rgb, {139, 154 + 50 * row, 171, 204 + 50 * row});
    };
    const auto same = [](const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& expected) {
        return shown.size() == expected.size()
            && std::equal(shown.begin(), shown.end(), expected.begin(),
                          [](std::uint32_t a, std::uint32_t b) { return a == b || b == 0xFF00FFu; });
    };
    const auto icons = [&] {
        const std::vector<std::uint32_t> rgb = Screenshot("list.png");
        std::string shown;
        for (int row = 0; row < 6; ++row)
            shown += same(icon(rgb, row), icon(drawn, 1)) ? 'F'
                : same(icon(rgb, row), icon(drawn, 4))    ? 'S'
                : same(icon(rgb, row), icon(drawn, 0))    ? '-'
                                                          : '?';
        return shown;
    };
    const auto rows = [&] { return Cut(Screenshot("rows.png"), {17, 100, 530, 454}); };
    // Taps (x, y) once, then waits until the screen has changed and come to
    // rest and the list shows the icons.
    const auto tap = [&](int x, int y, const std::string& next) {
        const std::vector<std::uint8_t> before = unitscreen::Png(Root());
        EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, x, y)) << x << "," << y;
        EXPECT_FALSE(unitscreen::WaitForStill(Root(), before).empty()) << "nothing came of " << x << "," << y;
        std::string shown;
        const bool came = Within(kPatience, [&] { return (shown = icons()) == next; });
        EXPECT_TRUE(came) << x << "," << y << ": the rows show " << shown << ", not " << next;
        return came;
    };
    const auto row = [](int index) { return 179 + 50 * index; };

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const BigDisc disc = WriteBigDataDisc(m_folder.Path() + "/big");
    EXPECT_EQ(0, Console({"disc", "insert", disc.folder.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", file " + disc.firstSong));
    ASSERT_TRUE(Within(kPatience, [&] { return Shows(music); })) << "no music page";

    // The list opens at the root: six folders, no up entry.
    ASSERT_TRUE(PressUntilThePage(music, 730, 175, list));
    std::string shown;
    ASSERT_TRUE(Within(kPatience, [&] { return (shown = icons()) == "FFFFFF"; })) << shown;
    const std::vector<std::uint32_t> root = rows();
    // The position text: the root's first song of 70 entries ("31/70").
    const auto position = [&] { return Cut(Screenshot("position.png"), {531, 111, 631, 131}); };
    const std::vector<std::uint32_t> first = position();

    // Four pages down stand the 25th to 30th folders; the 28th, then its
    // sub-folder and that one's, each led by the up entry.
    for (int page = 1; page <= 4; ++page)
        ASSERT_TRUE(tap(50, 379, "FFFFFF")) << "page " << page;
    ASSERT_TRUE(tap(360, row(3), "-FSSSS"));
    ASSERT_TRUE(tap(360, row(1), "-FSSSS"));
    ASSERT_TRUE(tap(360, row(1), "-SSSSS"));

    // The folder's second song, tapped until the deck plays it.
    const bool played = ActUntilTheDeckShows([&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 360, row(2))); },
                                             ", file " + disc.deepSong, 5, kPatience / 5);
    std::string deck;
    Console({"disc"}, &deck);
    ASSERT_TRUE(played) << deck;
    // The position text follows the deck into the song's folder.
    EXPECT_TRUE(Within(kPatience, [&] { return position() != first; })) << "the position text stayed";

    // Up three times: the root as the list opened on it.
    ASSERT_TRUE(tap(360, row(0), "-FSSSS"));
    ASSERT_TRUE(tap(360, row(0), "-FSSSS"));
    ASSERT_TRUE(tap(360, row(0), "FFFFFF"));
    EXPECT_TRUE(Within(kPatience, [&] { return rows() == root; })) << "not the root's first page";

    // The remote's information key asks the deck for the song's six names;
    // once all have come the information page shows them.
    EXPECT_EQ(0, Console({"remote", "pbc"}));
    EXPECT_TRUE(Within(kPatience, [&] { return Shows(names); })) << "no names";
    EXPECT_TRUE(DeckShows(", file " + disc.deepSong));

    // The tilt key held sends the disc out through the tilt; the radio
    // comes back.
    EXPECT_TRUE(HoldTiltUntilTheTrayOpens());
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
}

// A disc of mixed files (a song, a film and a photo) as a passenger plays
// it: pushed in on the radio, the file list comes while the song plays and
// is heard; the film chosen brings the movie page with its picture, whose
// list button brings the list again; the photo chosen there brings the
// photo page with the photo.
TEST_F(BoardConsoleDisc, AMixedDiscOpensOnItsListAndAFilmChosenBringsTheMoviePage)
{
    const Page list{"DVDTitleList/AFolderWithTheUpEntryAndTheFileChosen.png", {17, 154, 84, 454}};
    const Page movie{"DVDDataDisc/MoviePage.png", {661, 75, 800, 345}};
    const std::string log = m_folder.Path() + "/wren.txt";
    const auto row = [](int index) { return 179 + 50 * index; };
    const fs::path disc = m_folder.Path() + "/mixed";
    fs::create_directories(disc);
    WriteLongSong(disc / "01 drive.mp3");
    std::string error;
    EXPECT_TRUE(platform::media::WriteMedia((disc / "02 coast.mpg").string(), TestPatternFilm(), &error)) << error;
    WriteBmp(disc / "03 red.bmp", 0xC02020);
    std::ofstream(disc / "disc.txt") << "kind data\n";

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"status"}, "\ndvd output file 01 drive.mp3, sound heard"));
    ASSERT_TRUE(Within(kPatience, [&] { return Shows(list); })) << "no file list";

    // The film's row, tapped until the deck plays it: the movie page with
    // the film moving.
    const bool film = ActUntilTheDeckShows([&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 360, row(1))); },
                                           ", file 02 coast.mpg", 5, kPatience / 5);
    ASSERT_TRUE(film);
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
    EXPECT_TRUE(WaitForAMovingPicture(Box{100, 100, 640, 270})) << "no film on the movie page";

    // The movie page's list button brings the list again.
    ASSERT_TRUE(PressUntilThePage(movie, 730, 175, list));

    // The photo's row: the photo page, the red photo through it.
    const bool photo = ActUntilTheDeckShows([&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 360, row(2))); },
                                            "output photo 03 red.bmp", 5, kPatience / 5);
    std::string deck;
    Console({"disc"}, &deck);
    ASSERT_TRUE(photo) << deck;
    const auto red = [&] {
        const std::vector<std::uint32_t> rgb = Screenshot("photo.png");
        const std::uint32_t middle = rgb.size() == 800u * 480u ? rgb[240 * 800 + 400] : 0;
        return (middle >> 16 & 0xFF) >= 0x80 && (middle & 0xFF) < 0x60;
    };
    EXPECT_TRUE(Within(kPatience, red)) << "no photo on the photo page";
}

// A data disc of three songs at its root: the wheel's seek key steps the
// deck to the second song on the music page; the file list opened then
// reads "2/3" beside the check mark on the second song's row (it stayed on
// the song the list knew of).
TEST_F(BoardConsoleDisc, TheFileListMarksTheSongTheSeekKeyStepsTo)
{
    const Page music{"DVDDataDisc/MusicPage.png", {661, 75, 800, 480}};
    const Page list{"DVDTitleList/AFolderWithTheUpEntryAndTheFileChosen.png", {17, 154, 84, 454}};
    const fs::path disc = m_folder.Path() + "/three";
    fs::create_directories(disc);
    for (const char* song : {"01 one.mp3", "02 two.mp3", "03 three.mp3"})
        WriteLongSong(disc / song);
    std::ofstream(disc / "disc.txt") << "kind data\n";

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", file 01 one.mp3"));
    ASSERT_TRUE(Within(kPatience, [&] { return Shows(music); })) << "no music page";

    // One press, never repeated: a second would step on to the third.
    EXPECT_EQ(0, Console({"key", "sw-seek-up"}));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", file 02 two.mp3"));
    ASSERT_TRUE(PressUntilThePage(music, 730, 175, list));

    // The rows whose check-mark place differs from the empty sixth row's.
    const auto marked = [&] {
        const std::vector<std::uint32_t> rgb = Screenshot("list.png");
        const auto check = [&](int row) { return Cut(rgb, {95, 160 + 50 * row, 133, 198 + 50 * row}); };
        std::string rows;
        for (int row = 0; row < 3; ++row)
            if (check(row) != check(5))
                rows += std::to_string(row);
        return rows;
    };
    const auto position = [&] { return Cut(Screenshot("position.png"), {531, 111, 631, 131}); };
    std::string rows;
    EXPECT_TRUE(Within(kPatience, [&] { return (rows = marked()) == "1"; })) << "marked rows: " << rows;
    const std::vector<std::uint32_t> second = position();

    // The list's first row chosen: the mark and the position move to it.
    std::string deck;
    const bool first = ActUntilTheDeckShows(
        [&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), m_folder.Path() + "/wren.txt", 360, 179)); },
        ", file 01 one.mp3", 5, kPatience / 5);
    Console({"disc"}, &deck);
    ASSERT_TRUE(first) << deck;
    EXPECT_TRUE(Within(kPatience, [&] { return (rows = marked()) == "0"; })) << "marked rows: " << rows;
    EXPECT_TRUE(Within(kPatience, [&] { return position() != second; })) << "the position text stayed";
}

// A disc of mixed files whose first two songs are short: the file list
// that came with the disc stands while the deck plays on by itself to the
// third song; the list's check mark and its position text follow the deck
// (they stayed on the first song). The film chosen then brings the movie
// page.
TEST_F(BoardConsoleDisc, TheFileListFollowsTheDeckPlayingOnByItself)
{
    const Page list{"DVDTitleList/AFolderWithTheUpEntryAndTheFileChosen.png", {17, 154, 84, 454}};
    const Page movie{"DVDDataDisc/MoviePage.png", {661, 75, 800, 345}};
    const std::string log = m_folder.Path() + "/wren.txt";
    const fs::path disc = m_folder.Path() + "/mixed";
    fs::create_directories(disc);
    WriteLongSong(disc / "01 one.mp3", 80);
    WriteLongSong(disc / "02 two.mp3", 40);
    WriteLongSong(disc / "03 three.mp3");
    std::string error;
    EXPECT_TRUE(platform::media::WriteMedia((disc / "04 coast.mpg").string(), TestPatternFilm(), &error)) << error;
    std::ofstream(disc / "disc.txt") << "kind data\n";

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(Within(kPatience, [&] { return Shows(list); })) << "no file list";
    const auto position = [&] { return Cut(Screenshot("position.png"), {531, 111, 631, 131}); };
    const std::vector<std::uint32_t> first = position();
    const bool early = DeckShows(", file 01 one.mp3");

    ASSERT_TRUE(WaitForConsole({"disc"}, ", file 03 three.mp3"));
    const auto marked = [&] {
        const std::vector<std::uint32_t> rgb = Screenshot("list.png");
        const auto check = [&](int row) { return Cut(rgb, {95, 160 + 50 * row, 133, 198 + 50 * row}); };
        std::string rows;
        for (int row = 0; row < 4; ++row)
            if (check(row) != check(5))
                rows += std::to_string(row);
        return rows;
    };
    std::string rows;
    EXPECT_TRUE(Within(kPatience, [&] { return (rows = marked()) == "2"; })) << "marked rows: " << rows;
    if (early) {
        EXPECT_TRUE(Within(kPatience, [&] { return position() != first; })) << "the position text stayed";
    }

    // The film's row: the movie page.
    const bool film = ActUntilTheDeckShows([&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 360, 329)); },
                                           ", file 04 coast.mpg", 5, kPatience / 5);
    ASSERT_TRUE(film);
    EXPECT_TRUE(Within(kPatience, [&] { return Shows(movie); })) << "no movie page";
}

// The source chooser and the tilt screen stand over a source's page as over
// the map: the status names the one the driver sees.
TEST_F(BoardConsole, TheStatusNamesTheChooserStandingOverTheRadio)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_EQ(0, Console({"key", "sw-mode"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 10062\n"));
}

// The navigation card pulled leaves its slot empty: after a restart with
// only the media card in the second slot, the music scans that card.
TEST_F(BoardConsole, TheSecondCardAloneIsTheOneTheMusicScansAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path navi = m_folder.Path() + "/navi-card";
    fs::create_directories(navi);
    EXPECT_EQ(0, Console({"card", "insert", "sd1", navi.string(), "--navi"}));
    EXPECT_EQ(0, Console({"card", "remove", "sd1"}));
    EXPECT_EQ(0, Console({"card", "insert", "sd2", WriteSongDisc(m_folder.Path() + "/songs").string()}));
    StopWren();
    ASSERT_NO_FATAL_FAILURE(StartWren());
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    ChooseSource(400, 308); // the chooser's Audio button
    EXPECT_TRUE(WaitForLog("StartMediaScan() : root=[\\Storage Card2]"));
    EXPECT_EQ(0, CountInLog("StartMediaScan() : root=[\\Storage Card]"));
}

// Photos have no sound: the photo screen entered from the card's music
// takes the picture and leaves the song playing (the music gives up its
// source, and saves its place, only when another source takes the sound).
TEST_F(BoardConsole, ThePhotoScreenLeavesTheCardsMusicPlaying)
{
    constexpr int kMultimediaButton[] = {392, 410};
    constexpr int kAudioButton[] = {346, 145};
    constexpr int kPhotoButton[] = {454, 145};
    const std::string released = " CMusicModel::SaveLastStatus()";
    const std::string scan = "StartMediaScan() : root=[\\Storage Card2]";
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path card = WriteSongDisc(m_folder.Path() + "/card");
    fs::create_directories(card / "Photos");
    WriteBmp(card / "Photos" / "a.bmp", 0xC02020);
    EXPECT_EQ(0, Console({"card", "insert", "sd2", card.string()}));
    ASSERT_TRUE(ChooseInMenu({{kMultimediaButton[0], kMultimediaButton[1], 0}, {kAudioButton[0], kAudioButton[1], 3}},
                             "[3dGate] Selection : btnAudio", 1));
    // The song prepared and its start kept: the music plays.
    ASSERT_TRUE(WaitForLog(released + " : \\Storage Card2\\"));
    const int saved = CountInLog(released);
    ASSERT_TRUE(ChooseInMenu({{kMultimediaButton[0], kMultimediaButton[1], 0}, {kPhotoButton[0], kPhotoButton[1], 3}},
                             "[3dGate] Selection : btnPhoto", 1));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5104\n"));
    // The photos' scan starts once the sources are shared out.
    ASSERT_TRUE(WaitForLog(scan, 2));
    EXPECT_EQ(saved, CountInLog(released)) << ReadText(m_folder.Path() + "/wren.txt");
}

// The unit closed right after a source screen's first frame ends cleanly,
// whatever the screen had just begun (a card's scan, a tuner's search, a
// device's connection, a disc's start): nothing that holds a timer outlives
// the kernel's timers. The unit's kept history brings each screen back at the
// start, with a card of songs in its slot and a DVD in the deck.
TEST_F(BoardConsole, EachSourceScreenClosedRightAfterItsFirstFrameEndsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path card = m_folder.Path() + "/card";
    fs::create_directories(card / "Music");
    WriteLongSong(card / "Music" / "song.mp3");
    EXPECT_EQ(0, Console({"card", "insert", "sd1", card.string()}));
    EXPECT_EQ(0, Console({"disc", "insert", WriteDvd(m_folder.Path() + "/dvd").string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_EQ(0, Console({"ipod", "attach", WREN_DEMO_CARD}));
    StopWren();

    const std::string state = Root() + "/board/NEC1.state";
    for (const std::uint32_t view : {FID_MUSIC, FID_FM, FID_AM, FID_DMB, FID_AUX, FID_IPOD, FID_DVD, FID_BLUETOOTH}) {
        SCOPED_TRACE("view " + std::to_string(view));
        // The screen the kept history's only one, the block's sum made again.
        std::string block = ReadText(state);
        ASSERT_EQ(block.size(), kMicomBlock0Size + kMicomTextBlockSize);
        for (int i = 0; i < 20; ++i)
            block[40 + i] = static_cast<char>(i < 4 ? view >> (8 * i) : 0);
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < kMicomBlock0SumOffset; ++i)
            sum += static_cast<unsigned char>(block[i]);
        for (int i = 0; i < 4; ++i)
            block[kMicomBlock0SumOffset + i] = static_cast<char>(sum >> (8 * i));
        std::ofstream(state, std::ios::binary | std::ios::trunc) << block;

        m_wren = Spawn(WREN_EXE, {"--headless", "--exit-after-frame=" + std::to_string(view)},
                       m_folder.Path() + "/wren.txt");
        EXPECT_EQ(0, Wait(m_wren)) << ReadText(m_folder.Path() + "/wren.txt");
        m_wren = -1;
    }
}
