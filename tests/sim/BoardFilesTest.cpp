// The board's own files and the cards it is given: a folder, a FIFO or a
// huge file in the place of a file the board reads neither stops nor blocks
// its start and is never read whole; a card is a copy of the caller's
// folder, never a link to its files.
#include "platform/base/Debug.h"
#include "sim/Board.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Hostile { Folder, Fifo, Huge };

void Plant(const fs::path& file, Hostile kind)
{
    fs::create_directories(file.parent_path());
    switch (kind) {
    case Hostile::Folder:
        fs::create_directories(file / "inside");
        break;
    case Hostile::Fifo:
        ASSERT_EQ(0, mkfifo(file.c_str(), 0644));
        break;
    case Hostile::Huge:
        // 1 GiB that takes no room on the disk.
        std::ofstream(file).close();
        fs::resize_file(file, std::uintmax_t(1) << 30);
        break;
    }
}

TEST(BoardFiles, AFolderFifoOrHugeFileInABoardFilesPlaceNeitherStopsNorBlocksTheStart)
{
    const char* files[] = {"board/phone.vcf", "board/phone.tracks", "board/tuner.stations", "board/microphone.state",
                           "board/NEC1.state"};
    for (const char* file : files) {
        for (Hostile kind : {Hostile::Folder, Hostile::Fifo, Hostile::Huge}) {
            SCOPED_TRACE(std::string(file) + " as kind " + std::to_string(static_cast<int>(kind)));
            TempRoot root("board-files");
            const fs::path path = fs::path(root.Root()) / file;
            Plant(path, kind);
            sim::CBoard board;
            EXPECT_EQ(0u, board.Run({"status"}).find("OK\n"));
            EXPECT_TRUE(board.Micom().Tuner().Stations(true).empty());
            // Saving over it changes nothing the board cannot live with.
            const std::string contacts = root.Root() + "/contacts.vcf";
            std::ofstream(contacts) << "BEGIN:VCARD\r\nFN:Ann\r\nTEL:123\r\nEND:VCARD\r\n";
            EXPECT_EQ("OK", board.Run({"tuner", "stations", "FM"}));
            EXPECT_EQ("OK", board.Run({"phone", "contacts", contacts}));
        }
    }
}

// The peers' own kept states, damaged: each is named once on the debug
// output with what was wrong, moved aside, and the peer starts from its
// defaults (what the whole file holds is not there); a whole file says
// nothing and is taken. The temporary file a save cut by a kill left is
// gone after the start either way.
struct KeptState {
    const char* file;
    std::string whole;
    const char* garbage;              // what the line says of garbage bytes
    std::vector<std::string> probe{}; // a console command that shows the state (none: not shown)
    const char* shown = nullptr;      // in its answer while the whole file is taken
};

const KeptState kKeptStates[] = {
    {"board/dvd.state", "disc /nowhere\nejected\nlanguage 0 9\n", "a line the"},
    {"board/dvd.state", "disc /nowhere\nposition 2 6050\nlanguage 0 9\n", "a line the"},
    {"board/ipod.state",
     "folder=/nowhere\nhierarchy=1\nshuffle=0\nrepeat=2\nstate=1\nindex=0\nposition=4200\n"
     "playing=/nowhere/a.mp3\norder=/nowhere/a.mp3\n",
     "a line the"},
    {"board/video.inputs",
     "aux\ton\naux\tfile\tnone\ncamera\tfront\ton\ncamera\tfront\tscene\tstreet\n"
     "camera\trear\toff\ncamera\trear\tscene\tparking\n",
     "a line the"},
    {"board/tuner.stations",
     "FM 9010:55:mono:2 10770:40:stereo:0:/nowhere/station.wav\nAM 1035:40:mono:0\n",
     "a line the tuner does not write",
     {"tuner", "list"},
     "FM 10770:40:stereo:0:/nowhere/station.wav\nAM 1035:40:mono:0\n"},
    {"board/microphone.state",
     "file /NAND/talk.wav\n",
     "a line the microphone does not write",
     {"status"},
     "mic file /NAND/talk.wav\n"},
    {"board/phone.vcf",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Kim\r\nTEL;CELL:0101\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Lee\r\nTEL;CELL:0102\r\nEND:VCARD\r\n",
     "bytes that are not text"},
    {"board/phone.tracks", "Intro\nSecond Song\n/nowhere/third.wav\n", "a line that is not one line of text"},
    {"board/phone.pairings",
     "Gala Phone\nGala Phone\nPixel 7\n",
     "a line that is not one line of text",
     {"status"},
     "phone Gala Phone disconnected paired 2"},
    {"board/dmb.channels",
     "at Gangneung\nregion Gangneung\nensemble 12\ntv 1 60 KBS1 | media \\NAND\\kbs1.mp4\n"
     "radio 2 45 FM4U | label Morning show\nregion Jeju\nensemble 7\ntv 3 20 JIBS\n",
     "a line the module cannot read",
     {"status"},
     "dmb region Gangneung,"},
};

enum class Damage { None, CutShort, Garbage, Empty, Folder, Fifo, Huge };

void PlantKeptState(const fs::path& path, const std::string& whole, Damage damage)
{
    fs::create_directories(path.parent_path());
    switch (damage) {
    case Damage::None:
        std::ofstream(path) << whole;
        break;
    case Damage::CutShort:
        std::ofstream(path) << whole.substr(0, whole.size() * 2 / 3 + 1);
        break;
    case Damage::Garbage:
        std::ofstream(path) << "\x01\xfe\x7f garbage \x80\n\xff\n";
        break;
    case Damage::Empty:
        std::ofstream(path).close();
        break;
    case Damage::Folder:
        Plant(path, Hostile::Folder);
        break;
    case Damage::Fifo:
        Plant(path, Hostile::Fifo);
        break;
    case Damage::Huge:
        Plant(path, Hostile::Huge);
        break;
    }
}

TEST(BoardFiles, ADamagedKeptStateIsNamedOnceWithWhatWasWrong)
{
    struct Case {
        Damage damage;
        const char* what; // in the line; null: no line
    };
    const Case cases[] = {
        {Damage::None, nullptr},       {Damage::CutShort, "cut short"},        {Damage::Garbage, nullptr},
        {Damage::Empty, "empty"},      {Damage::Folder, "not a regular file"}, {Damage::Fifo, "not a regular file"},
        {Damage::Huge, "larger than"},
    };
    for (const KeptState& state : kKeptStates) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(state.file) + " damage " + std::to_string(static_cast<int>(test.damage)));
            TempRoot root("board-kept-state");
            const fs::path path = fs::path(root.Root()) / state.file;
            PlantKeptState(path, state.whole, test.damage);
            std::ofstream(path.string() + ".tmp") << state.whole.substr(0, state.whole.size() / 2);
            const char* what = test.damage == Damage::Garbage ? state.garbage : test.what;
            platform::DebugCapture capture;
            std::string shown;
            {
                sim::CBoard board;
                EXPECT_EQ(0u, board.Run({"status"}).find("OK\n"));
                if (!state.probe.empty())
                    shown = board.Run(state.probe);
            }
            EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
            int named = 0;
            for (const std::string& line : capture.Lines())
                named += line.find(path.string()) != std::string::npos ? 1 : 0;
            if (state.shown) {
                EXPECT_EQ(!what, shown.find(state.shown) != std::string::npos) << shown;
            }
            if (!what) {
                EXPECT_EQ(0, named) << capture.Text();
                EXPECT_FALSE(fs::exists(path.string() + ".bad"));
                continue;
            }
            EXPECT_EQ(1, named) << capture.Text();
            EXPECT_TRUE(capture.Contains(what)) << capture.Text();
            EXPECT_TRUE(fs::exists(path.string() + ".bad"));
        }
    }
}

TEST(BoardFiles, ACardIsACopyOfTheFolderSharingNoFileWithTheHost)
{
    TempFolder host("card-host");
    TempRoot root("board-card-copy");
    const fs::path folder = host.Path();
    fs::create_directories(folder / "Music/Deep");
    std::ofstream(folder / "song.mp3") << "the host's song";
    std::ofstream(folder / "Music/Deep/other.mp3") << "another";
    fs::create_symlink("song.mp3", folder / "link.mp3");
    ASSERT_EQ(0, mkfifo((folder / "pipe").c_str(), 0644));
    std::set<std::pair<dev_t, ino_t>> hostFiles;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        ASSERT_EQ(0, lstat(entry.path().c_str(), &st));
        hostFiles.insert({st.st_dev, st.st_ino});
    }

    sim::CBoard board;
    ASSERT_EQ("OK", board.Run({"card", "insert", "sd2", folder.string()}));
    const fs::path drive = sim::CBoard::CardFolder(sim::BoardCard::Sd2);
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(drive)) {
        struct stat st {};
        ASSERT_EQ(0, lstat(entry.path().c_str(), &st));
        EXPECT_EQ(0u, hostFiles.count({st.st_dev, st.st_ino})) << entry.path();
        files += S_ISREG(st.st_mode) ? 1 : 0;
    }
    EXPECT_EQ(2, files);
    EXPECT_TRUE(fs::is_symlink(drive / "link.mp3"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive / "pipe")));
    // Pulled and inserted again, the card holds the same files (their
    // creation times too), as a real card does.
    struct stat first {
    }, again{};
    ASSERT_EQ(0, stat((drive / "Music/Deep/other.mp3").c_str(), &first));
    ASSERT_EQ("OK", board.Run({"card", "remove", "sd2"}));
    EXPECT_FALSE(fs::exists(drive)) << "a pulled card's slot is left empty";
    ASSERT_EQ("OK", board.Run({"card", "insert", "sd2", folder.string()}));
    ASSERT_EQ(0, stat((drive / "Music/Deep/other.mp3").c_str(), &again));
    EXPECT_EQ(first.st_ino, again.st_ino);
    // The same bytes and write time; a write to the card's file leaves the
    // host's as it was.
    EXPECT_EQ(fs::last_write_time(folder / "song.mp3"), fs::last_write_time(drive / "song.mp3"));
    std::ofstream(drive / "song.mp3", std::ios::trunc) << "changed by the unit";
    std::ifstream in(folder / "song.mp3");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ("the host's song", text);
}

// A card or the USB disk in when the board starts (its drive holding
// files) is in again for the new board; pulled, it stays out.
TEST(BoardFiles, EveryDriveInStaysInAcrossARestartOfTheBoard)
{
    TempFolder host("card-restart");
    std::ofstream(fs::path(host.Path()) / "song.mp3") << "a song";
    for (const char* card : {"sd1", "sd2", "usb"}) {
        TempRoot root("board-card-restart");
        {
            sim::CBoard board;
            ASSERT_EQ("OK", board.Run({"card", "insert", card, host.Path()}));
        }
        {
            sim::CBoard board;
            EXPECT_NE(board.Run({"status"}).find(std::string("\nstorage ") + card + "\n"), std::string::npos) << card;
            ASSERT_EQ("OK", board.Run({"card", "remove", card}));
        }
        sim::CBoard board;
        EXPECT_NE(board.Run({"status"}).find("\nstorage none\n"), std::string::npos) << card;
    }
}

} // namespace
