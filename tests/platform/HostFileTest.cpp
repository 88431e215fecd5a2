// The unit's own files: every reader refuses at once what is not a regular
// file (a FIFO in the place of a state file, the registry store, the font,
// a sound or a picture held the start, and SIGTERM with it), reads within
// its bound, and configuration lines are read within theirs.
#include "platform/io/HostFile.h"
#include "platform/base/Debug.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Picture.h"
#include "platform/io/Registry.h"
#include "platform/ui/Sound.h"
#include "tests/common/TempUnit.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the reader with a FIFO at the path; it must come back at once.
void ExpectNoWait(const std::string& fifo, const std::function<void()>& reader)
{
    fs::create_directories(fs::path(fifo).parent_path());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << fifo;
    auto done = std::async(std::launch::async, reader);
    if (done.wait_for(testwait::kLimit) != std::future_status::ready) {
        ADD_FAILURE() << "the reader waits on " << fifo;
        std::ofstream(fifo) << "x"; // let it go, so that the test ends
    }
    done.wait();
}

TEST(HostFile, EveryReaderOfTheUnitsFilesRefusesAFifoAtOnce)
{
    TempUnit unit("wren-fifo");
    ExpectNoWait(unit.Host("registry/HKLM"), [] {
        platform::ReloadRegistry();
        HKEY key = nullptr;
        EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key), ERROR_SUCCESS);
    });
    ExpectNoWait(unit.Host("NAND/Wren/wav/Intro.wav"),
                 [] { EXPECT_FALSE(sndPlaySoundW(u"\\NAND\\Wren\\wav\\Intro.wav", SND_ASYNC)); });
    ExpectNoWait(unit.Host("NAND/Wren/Images/type07.bmp"), [] {
        std::vector<BYTE> bytes;
        EXPECT_NE(platform::ReadPictureFile(u"\\NAND\\Wren\\Images\\type07.bmp", bytes), platform::PictureStatus::Ok);
    });
    ExpectNoWait(unit.Host("NAND/Wren/Corvan_AVN.ttf"),
                 [] { EXPECT_EQ(AddFontResourceW(u"\\NAND\\Wren\\Corvan_AVN.ttf"), 0); });
    ExpectNoWait(unit.Host("config/serial.conf"), [&] {
        EXPECT_FALSE(
            platform::ReadConfigLines(unit.Host("config/serial.conf"), [](int, std::string_view) { return true; }));
    });
}

TEST(HostFile, ReadsAreBoundedByTheFilesSize)
{
    TempUnit unit("wren-bounded");
    const std::string path = unit.Host("big");
    {
        std::ofstream(path).put('x');
    }
    fs::resize_file(path, std::uintmax_t{1} << 30); // sparse
    std::string bytes;
    DWORD error = 0;
    EXPECT_FALSE(platform::ReadRegularFile(path, 1024, &bytes, &error));
    EXPECT_EQ(error, ERROR_FILE_TOO_LARGE);
    EXPECT_TRUE(bytes.empty());
    fs::create_directories(unit.Host("folder"));
    EXPECT_FALSE(platform::ReadRegularFile(unit.Host("folder"), 1024, &bytes, &error));
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(platform::ReadRegularFile(unit.Host("none"), 1024, &bytes, &error));
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}

// A 300 MB line once cost 1.3 GB: lines beyond the bound are skipped, with
// a line naming the file, and the rest is read.
TEST(HostFile, ConfigurationLinesAreReadWithinTheirBound)
{
    TempUnit unit("wren-config");
    const std::string path = unit.Host("serial.conf");
    {
        std::ofstream file(path, std::ios::binary);
        file << "COM1: /dev/a\r\n" << std::string(3 * platform::kMaxConfigLineBytes, 'x') << "\n\nCOM2: /dev/b";
    }
    std::vector<std::pair<int, std::string>> lines;
    platform::DebugCapture capture;
    EXPECT_TRUE(platform::ReadConfigLines(path, [&](int number, std::string_view line) {
        lines.emplace_back(number, line);
        return true;
    }));
    const std::vector<std::pair<int, std::string>> expected{{1, "COM1: /dev/a"}, {3, ""}, {4, "COM2: /dev/b"}};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(capture.Contains(path + ":2: longer than 4096 bytes, ignored")) << capture.Text();
}

} // namespace
