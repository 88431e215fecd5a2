// The board console's words: what is taken, and why the rest is refused.
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/gfx/DisplayDriver.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Screen.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/Io.h"
#include "platform/io/MicomDriver.h"
#include "platform/io/ProgramLinks.h"
#include "platform/os/Process.h"
#include "platform/os/Sync.h"
#include "platform/ui/Sound.h"
#include "sim/Board.h"
#include "sim/kit/ScreenTransfer.h"

#include "tests/common/BoardStatus.h"
#include "tests/common/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each case runs the parser alone, with no board, so it checks only words and ranges; words taken
// here can still be refused when a board runs them, as a missing card folder is in the next tests.
TEST(BoardCommand, TakesKnownCommandsWithArgumentsInRangeOnly)
{
    // A case pairs the console words with the start of the expected error, or with nullptr when
    // the parser must take them.
    struct Case {
        std::vector<std::string> words;
        const char* error; // nullptr: taken
    };
    // Bounds sit on both sides of each range: a hold of 10000 is taken while 10001, -1 and "5x"
    // are refused, so the whole token must be a number; "--nav" is refused, so flags match whole,
    // not by prefix; and a bare "navi" is taken while "navi go" is not.
    const Case cases[] = {
        {{"acc", "on"}, nullptr},
        {{"park", "off"}, nullptr},
        {{"acc"}, "acc: give on or off"},
        {{"tail", "1"}, "tail: give on or off"},
        {{"key", "sw-power"}, nullptr},
        {{"key", "enc-down"}, nullptr},
        {{"key", "mute", "--hold", "10000"}, nullptr},
        {{"key", "mute", "--hold", "10001"}, "key: the hold is 0 to 10000 ms"},
        {{"key", "mute", "--hold", "-1"}, "key: the hold is 0 to 10000 ms"},
        {{"key", "mute", "--hold", "5x"}, "key: the hold is 0 to 10000 ms"},
        {{"key", "mute", "--hold"}, "key: give NAME [--hold MS]"},
        {{"key", "eject"}, "key: unknown key \"eject\""},
        {{"remote", "jog-up", "--repeat", "50"}, nullptr},
        {{"remote", "jog-up", "--repeat", "51"}, "remote: the repeats are 0 to 50"},
        {{"remote", "K9"}, "remote: unknown key \"K9\""},
        {{"card", "insert", "usb", "/tmp/x"}, nullptr},
        {{"card", "insert", "usb", "tmp/x"}, "card: the folder must be an absolute path"},
        {{"card", "insert", "sd3", "/tmp/x"}, "card: give insert"},
        {{"card", "remove", "sd2"}, nullptr},
        {{"card", "remove", "sd2", "/tmp/x"}, "card: give insert"},
        {{"card", "insert", "sd1", "/tmp/x", "--navi"}, nullptr},
        {{"card", "insert", "usb", "/tmp/x", "--navi"}, "card: the navigation programs start from sd1 or sd2"},
        {{"card", "insert", "sd1", "/tmp/x", "--nav"}, "card: give insert"},
        {{"voice", "20100"}, nullptr},
        {{"voice", "15006", "-3"}, nullptr},
        {{"voice", "100000"}, "voice: give CODE (0-99999) [VALUE]"},
        {{"voice", "fault", "hang"}, nullptr},
        {{"voice", "fault", "sulk"}, "voice fault: give none, hang, crash or refuse-close"},
        {{"navi", "fault", "refuse-close"}, nullptr},
        {{"navi", "position", "127000000", "37000000"}, nullptr},
        {{"navi", "position", "-1", "0"}, "navi: give position X Y"},
        {{"navi", "go"}, "navi: give position X Y"},
        {{"navi"}, nullptr},
        {{"tap", "799", "479"}, nullptr},
        {{"tap", "800", "0"}, "tap: give X (0-799) and Y (0-479)"},
        {{"tap", "10", "20", "--hold", "800"}, nullptr},
        {{"tap", "10", "20", "--hold", "10001"}, "tap: the hold is 0 to 10000 ms"},
        {{"tap", "10", "20", "--hold"}, "tap: give X (0-799) and Y (0-479) [--hold MS]"},
        {{"tap", "10", "20", "800"}, "tap: give X (0-799) and Y (0-479) [--hold MS]"},
        {{"swipe", "0", "0", "10"}, "swipe: give X1 Y1 X2 Y2"},
        {{"swipe", "0", "0", "10", "10", "--hold", "600"}, nullptr},
        {{"swipe", "0", "0", "10", "480", "--hold", "600"}, "swipe: give X1 Y1 X2 Y2"},
        {{"screenshot", "/tmp/a.png"}, nullptr},
        {{"screenshot", "a.png"}, "screenshot: give the absolute path"},
        {{"screenshot-part", "3", "24576"}, nullptr},
        {{"screenshot-part", "3"}, "screenshot-part: give SHOT OFFSET"},
        {{"screenshot-part", "0", "-1"}, "screenshot-part: give SHOT OFFSET"},
        {{"status", "now"}, "status: takes no arguments"},
        {{"calls", "dvd"}, "calls: give a driver's name (NEC1:, ASP1:, ...)"},
        {{"settings", "all"}, "settings: takes no arguments"},
        {{"fly"}, "unknown command \"fly\""},
        {{}, "no command"},
    };
    // A fresh command and error for each case keep one case's leftovers from letting the next
    // pass.
    for (const Case& c : cases) {
        sim::BoardCommand command;
        std::string error;
        const bool taken = sim::ParseBoardCommand(c.words, &command, &error);
        // Failure messages name the case by its first word; the empty word list has none, so it is
        // labelled "(nothing)".
        const std::string line = c.words.empty() ? "(nothing)" : c.words[0];
        EXPECT_EQ(c.error == nullptr, taken) << line << ": " << error;
        if (c.error) {
            // find returning 0 means the error begins with the expected text, so the parser may
            // add detail after it, but text found only further in still fails.
            EXPECT_EQ(0u, error.find(c.error)) << line << ": " << error;
        }
    }
}

// A follower that stops asking (a wrenctl log that was killed) leaves
// nothing growing in the unit: the next follower gets a bounded backlog.
TEST(Board, AnAbandonedLogFollowerLeavesNoBacklog)
{
    TempRoot root("board-log");
    platform::ManualClock clock(1000);
    // With true the board answers log; the default board in the next test refuses it with "this
    // unit does not keep its debug output".
    sim::CBoard board(true);
    // This first log call makes a follower; its reply "OK\n" ends in a newline, unlike the bare
    // "OK" of commands that return no lines.
    EXPECT_EQ("OK\n", board.Run({"log"}));
    // The manual clock moves only when told, so 60000 ms of silence pass at once; the test shows
    // this gap is enough for the board to drop the follower, not where the limit lies.
    clock.Advance(60000); // the follower went away
    for (int i = 0; i < 2000; ++i)
        NKDbgPrintfW(u"[test] line %d that nobody reads any more\r\n", i);
    // The next follower starts afresh: under 1024 bytes and none of the 2000 lines written while
    // nobody asked.
    const std::string next = board.Run({"log"});
    EXPECT_LT(next.size(), 1024u) << next.substr(0, 200);
    EXPECT_EQ(next.find("nobody reads"), std::string::npos);
}

TEST(Board, RunsCommandsAgainstItsDevicesAndAnswersWhatItHolds)
{
    TempRoot root("board");
    sim::CBoard board;
    EXPECT_EQ("OK", board.Run({"reverse", "on"}));
    EXPECT_EQ("OK", board.Run({"park", "off"}));
    EXPECT_EQ("OK", board.Run({"remote", "mute", "--repeat", "1"}));
    // The words parse, as the path is absolute; the board refuses them only on finding the folder
    // missing.
    EXPECT_EQ("ERR no folder /nowhere/card", board.Run({"card", "insert", "sd2", "/nowhere/card"}));
    EXPECT_EQ("ERR this unit does not keep its debug output", board.Run({"log"}));
    // Both commands parse; the board refuses them because no such process runs in this test.
    EXPECT_EQ("ERR the voice controller does not run", board.Run({"voice", "20100"}));
    EXPECT_EQ("ERR the navigation program does not run", board.Run({"navi", "position", "1", "2"}));
    // Reverse sets the gear while acc stays on from the car's starting state and tail stays off.
    EXPECT_EQ(testboard::NewBoardStatus("acc on\ngear reverse\ntail off\npark off\n"), board.Run({"status"}));
    // The posts command lists, in order, each message the earlier commands posted with its two
    // values; no application runs to take them, so each is marked undelivered.
    EXPECT_EQ("OK\n"
              "AP_MSG_NEC_2_SHELL 116 1 undelivered\n"
              "AP_MSG_CHNAGE_STATE_2_APP 6 0 undelivered\n"
              "AP_MSG_RF_REMOCON_2_APP 0 249 undelivered\n"
              "AP_MSG_RF_REMOCON_2_APP 1 249 undelivered\n"
              "AP_MSG_RF_REMOCON_2_APP 2 249 undelivered\n",
              board.Run({"posts"}));
}

// The mute key switches the amplifier behind the audio processor through the
// micom's line: the status and what the desktop plays follow it.
TEST(Board, TheMicomsAmplifierLineMutesWhatIsHeard)
{
    TempRoot root("board-amplifier");
    sim::CBoard board;
    // The mute goes through the micom driver's ioctl, as any caller's would, not through the
    // board's own commands.
    HANDLE micom = CreateFileW(u"NEC1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(micom, INVALID_HANDLE_VALUE);
    // Muting and then unmuting checks that the line drives the status and the sound mix both ways.
    for (const BYTE muted : {BYTE{1}, BYTE{0}}) {
        BYTE line = muted;
        EXPECT_TRUE(
            DeviceIoControl(micom, static_cast<DWORD>(MicomIoctl::AmpMute), &line, 1, nullptr, 0, nullptr, nullptr));
        const std::string status = board.Run({"status"});
        EXPECT_NE(status.find(muted ? "mute on\n" : "mute off\n"), std::string::npos) << status;
        EXPECT_EQ(platform::GetSoundMix().mute, muted == 1);
    }
    CloseHandle(micom);
}

TEST(Board, SettingsShowWhatTheAudioProcessorAndTheDisplayHold)
{
    TempRoot root("board-settings");
    sim::CBoard board;
    // A dash marks each value the devices have not been given; a fresh board has been given none.
    EXPECT_EQ("OK\nvolume - mute -\nbalance fader -\neq - - - - - - -\nsrs - effect - key sound - gain -\n"
              "colour -\nbrightness - picture - day -\n",
              board.Run({"settings"}));
    HANDLE audio = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(audio, INVALID_HANDLE_VALUE);
    const BYTE balance[2] = {12, 17};
    // The first byte picks the band, the second its level: band 3 lands in the third of seven eq
    // columns, as the later reply "eq - - 15 - - - -" shows, so bands count from 1.
    const BYTE band[2] = {3, 15};
    EXPECT_TRUE(DeviceIoControl(audio, static_cast<DWORD>(AudioIoctl::BalanceFader), const_cast<BYTE*>(balance), 2,
                                nullptr, 0, nullptr, nullptr));
    EXPECT_TRUE(DeviceIoControl(audio, static_cast<DWORD>(AudioIoctl::EqBand), const_cast<BYTE*>(band), 2, nullptr, 0,
                                nullptr, nullptr));
    CloseHandle(audio);
    HDC dc = GetDC(nullptr);
    // Three ints make the 12 bytes passed to each ExtEscape, which returns 1 when the display
    // takes them.
    const int gains[3] = {-2, 0, 5};
    const int picture[3] = {40, 32, 0};
    EXPECT_EQ(ExtEscape(dc, static_cast<int>(DisplayEscape::Settings), 12, reinterpret_cast<LPCSTR>(gains), 0, nullptr),
              1);
    EXPECT_EQ(ExtEscape(dc, static_cast<int>(DisplayEscape::BrightContrast), 12, reinterpret_cast<LPCSTR>(picture), 0,
                        nullptr),
              1);
    ReleaseDC(nullptr, dc);
    // Only what was written changes: colour shows -2 0 5 and picture 40 32 0, while volume,
    // brightness, day and the rest keep their dashes.
    EXPECT_EQ("OK\nvolume - mute -\nbalance fader 12 17\neq - - 15 - - - -\nsrs - effect - key sound - gain -\n"
              "colour -2 0 5\nbrightness - picture 40 32 0 day -\n",
              board.Run({"settings"}));
}

TEST(Board, TheCarModelHoldsWhatTheConsoleChangedAndShowsTheCameraInReverse)
{
    TempRoot root("board-car");
    sim::CBoard board;
    // The car starts with acc on, park brake on, tail lamps off and in drive.
    const sim::CarState desk = board.Car().State();
    EXPECT_TRUE(desk.acc && desk.parkBrake && !desk.tailLamps);
    EXPECT_EQ(sim::Gear::Drive, desk.gear);
    // Tail goes off here and back on in the next step, so the last console word must win.
    for (const char* word : {"acc", "tail", "park"})
        ASSERT_EQ("OK", board.Run({word, "off"}));
    ASSERT_EQ("OK", board.Run({"tail", "on"}));
    ASSERT_EQ("OK", board.Run({"reverse", "on"}));
    const sim::CarState car = board.Car().State();
    EXPECT_FALSE(car.acc);
    EXPECT_TRUE(car.tailLamps);
    EXPECT_FALSE(car.parkBrake);
    EXPECT_EQ(sim::Gear::Reverse, car.gear);
    // Reverse puts the camera plane on the screen, and turning it off takes the plane away again.
    EXPECT_TRUE(platform::Screen::Get().HasVideoPlane(sim::CCarModel::kCameraPlane));
    EXPECT_EQ(0u, board.Run({"status"}).find("OK\nacc off\ngear reverse\ntail on\npark off\n"));
    ASSERT_EQ("OK", board.Run({"reverse", "off"}));
    EXPECT_FALSE(platform::Screen::Get().HasVideoPlane(sim::CCarModel::kCameraPlane));
}

TEST(Board, ACardWithTheNavigationProgramsStartsThemUntilItIsPulled)
{
    TempRoot root("board-navi");
    sim::CBoard board;
    const std::string folder = root.Root() + "/card-files";
    std::filesystem::create_directories(folder);
    // The program is looked up under the card's drive, so it can start only while a card carrying
    // it is in.
    const std::u16string navi = std::u16string(u"\\Storage Card").append(kNaviProgramPath);
    PROCESS_INFORMATION info{};
    EXPECT_FALSE(CreateProcessW(navi.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));

    ASSERT_EQ("OK", board.Run({"card", "insert", "sd1", folder, "--navi"}));
    ASSERT_TRUE(CreateProcessW(navi.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    // A started process is not yet a running program; waiting up to 10 s for the board to see it
    // running keeps the status check from racing its start.
    ASSERT_TRUE(board.Navi().WaitUntilRunning(10000));
    EXPECT_NE(std::string::npos, board.Run({"status"}).find("navi running\nvoice off\n"));
    EXPECT_EQ("OK", board.Run({"navi", "fault", "crash"}));
    // The crash fault must end the process, seen as its handle being signalled within 10 s.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 10000));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);

    ASSERT_EQ("OK", board.Run({"card", "remove", "sd1"}));
    // Once the card is pulled the program cannot start again.
    EXPECT_FALSE(CreateProcessW(navi.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
}

namespace fs = std::filesystem;

TEST(Board, TheScreenTravelsAsPngBytesAndTheBoardWritesNoFileItIsGiven)
{
    TempRoot root("board-shot");
    sim::CBoard board;
    const std::string target = root.Root() + "/registry-like";
    // A file that must survive: the console refuses to write a screenshot to a given path, and the
    // check below shows the file unchanged.
    std::ofstream(target) << "kept";
    EXPECT_EQ(0u, board.Run({"screenshot", target}).find("ERR the console writes screenshots"));
    std::ifstream kept(target);
    EXPECT_EQ("kept", std::string(std::istreambuf_iterator<char>(kept), {}));

    // The parts of one picture, in order, make a PNG of the whole screen.
    std::vector<std::uint8_t> png;
    // Shot 0 asks for a new picture; after the first reply shot holds the number the board gave
    // it, and every later request names that picture.
    long shot = 0;
    std::size_t total = 0;
    do {
        // The offset asked for is the count of bytes already collected, so each part continues
        // where the last one ended.
        const std::string reply = board.Run({"screenshot-part", std::to_string(shot), std::to_string(png.size())});
        ASSERT_EQ(0u, reply.find("OK\n")) << reply;
        // Skips the three characters "OK\n"; the rest is the shot number, the total PNG size and
        // this part in base64.
        std::istringstream fields(reply.substr(3));
        std::string encoded;
        std::vector<std::uint8_t> part;
        ASSERT_TRUE(fields >> shot >> total >> encoded);
        ASSERT_TRUE(sim::FromBase64(encoded, &part));
        ASSERT_LE(part.size(), sim::kScreenshotPartBytes);
        png.insert(png.end(), part.begin(), part.end());
    } while (png.size() < total);
    const std::string file = root.Root() + "/shot.png";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    // Reading the joined bytes back as a PNG proves the parts form one picture of the whole 800 by
    // 480 screen.
    ASSERT_TRUE(platform::ReadPng(file, width, height, rgb));
    EXPECT_EQ(800, width);
    EXPECT_EQ(480, height);

    // A new picture replaces the old one: its parts are no longer served.
    ASSERT_EQ(0u, board.Run({"screenshot-part", "0", "0"}).find("OK\n"));
    // The old shot number is now refused, even at an offset inside it.
    EXPECT_EQ(0u, board.Run({"screenshot-part", std::to_string(shot), "10"}).find("ERR"));
}

TEST(Base64, RoundTripsAndRefusesMalformedText)
{
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 250, 251, 252, 253};
    // Prefix lengths 0 to 7 cover every remainder of the length divided by three, the empty input
    // included.
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(sim::FromBase64(sim::ToBase64(bytes.data(), size), &back));
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + size), back);
    }
    // Seven bytes are two groups of three, four characters each, plus one byte that gives two
    // characters and "==".
    EXPECT_EQ("AAEC+vv8/Q==", sim::ToBase64(bytes.data(), bytes.size()));
    std::vector<std::uint8_t> back;
    // Each text breaks one rule: "AAE" is not a multiple of four, "AA=C" has data after padding,
    // "AA==AAAA" goes on after a padded group, "*" is outside the alphabet, "A===" pads three
    // characters, and "AB==" sets low bits that one final byte cannot carry.
    for (const char* bad : {"AAE", "AA=C", "AA==AAAA", "A*==", "A===", "AB=="})
        EXPECT_FALSE(sim::FromBase64(bad, &back)) << bad;
}

TEST(Board, CardCommandsFollowNoLinkOutOfTheRootNorCopyTheRootIntoItself)
{
    TempRoot root("board-cards");
    TempFolder outside("board-outside");
    sim::CBoard board;
    // CardFolder gives the host folder the board uses as the drive for sd1; the test swaps it for
    // a link.
    const fs::path drive = sim::CBoard::CardFolder(sim::BoardCard::Sd1);
    const fs::path elsewhere = outside.Path() + "/elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "precious.txt") << "keep";

    // The drive is a link to a folder outside: neither command follows it.
    fs::remove_all(drive);
    fs::create_directory_symlink(elsewhere, drive);
    const fs::path card = root.Root() + "/card-files";
    fs::create_directories(card);
    // Both commands check the drive before touching it, so neither deletes nor fills the outside
    // folder through the link.
    EXPECT_EQ(0u, board.Run({"card", "remove", "sd1"}).find("ERR Storage Card is a link"));
    EXPECT_EQ(0u, board.Run({"card", "insert", "sd1", card.string()}).find("ERR Storage Card is a link"));
    EXPECT_TRUE(fs::exists(elsewhere / "precious.txt"));
    // fs::remove on a symlink deletes only the link, leaving the outside folder.
    fs::remove(drive);

    // The root, or the drive itself, as the card: refused, nothing nested.
    EXPECT_EQ(0u, board.Run({"card", "insert", "sd1", root.Root()}).find("ERR"));
    EXPECT_EQ(0u, board.Run({"card", "insert", "sd1", drive.string()}).find("ERR"));
    EXPECT_FALSE(fs::exists(drive / "Storage Card"));

    // A link on the card to the root is copied as a link, not followed.
    fs::create_directory_symlink(root.Root(), card / "loop");
    std::ofstream(card / "song.mp3") << "ID3";
    ASSERT_EQ("OK", board.Run({"card", "insert", "sd1", card.string()}));
    EXPECT_TRUE(fs::exists(drive / "song.mp3"));
    EXPECT_TRUE(fs::is_symlink(drive / "loop"));
    ASSERT_EQ("OK", board.Run({"card", "remove", "sd1"}));
    // Pulling the card removes the drive folder itself, not just its contents.
    EXPECT_FALSE(fs::exists(drive)) << "a pulled card's slot is left empty";
    // The source folder is reachable through the copied link, so its file surviving shows removal
    // did not descend through the link.
    EXPECT_TRUE(fs::exists(root.Root() + "/card-files/song.mp3")) << "the link was removed, not followed";
}

} // namespace

namespace {

// The desktop window's keyboard: F1 ... F12 and the wheel are each a key
// of the board, and go down and up on the micom as the key command's do.
TEST(Board, DesktopKeysAreTheBoardsHardKeys)
{
    TempRoot root("board-desktop");
    sim::CBoard board;
    std::vector<std::string> names;
    // Numbers 1 to 14 each need a name the key command takes, distinct from the others and listed
    // in the usage text; 0 and 15 have none.
    for (int key = 1; key <= 14; ++key) {
        const char* name = sim::DesktopKeyName(key);
        ASSERT_NE(name, nullptr) << key;
        sim::BoardCommand command;
        std::string error;
        EXPECT_TRUE(sim::ParseBoardCommand({"key", name}, &command, &error)) << name << ": " << error;
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        names.push_back(name);
        EXPECT_NE(sim::DesktopKeysUsage().find(name), std::string::npos) << name;
    }
    EXPECT_EQ(sim::DesktopKeyName(0), nullptr);
    EXPECT_EQ(sim::DesktopKeyName(15), nullptr);

    // Key 3 goes down and up and key 14 only down, giving the three posts below in that order.
    board.DesktopKey(3, true); // F3: volume up
    board.DesktopKey(3, false);
    board.DesktopKey(14, true); // the wheel down: the encoder
    EXPECT_EQ("OK\n"
              "AP_MSG_NEC_2_SHELL 107 1179697 undelivered\n"
              "AP_MSG_NEC_2_SHELL 107 1179696 undelivered\n"
              "AP_MSG_NEC_2_SHELL 107 1900595 undelivered\n",
              board.Run({"posts"}));
}

} // namespace
