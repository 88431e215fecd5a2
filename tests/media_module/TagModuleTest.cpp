// TagLib's module is in memory only from the first tag read (and a grace
// period after the last): this program links nothing of TagLib, so its
// mappings tell whether the module is loaded.
#include "Source/devices/media/TagReader.h"

#include "Source/devices/media/TagReaderModule.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/os/LoadableModule.h"
#include "tests/common/TempRoot.h"
#include "tests/common/WaitUntil.h"
#include "tests/media_module/ModuleMaps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// Reads the demo song's tags and cover from \NAND under the root.
void ReadsTheDemoSong(const TempRoot& root)
{
    IxTagRecord record;
    IxClearTagRecord(&record);
    ASSERT_EQ(IxReadTags(&record, u"\\NAND\\song.mp3", u"\\NAND\\cover.jpg"), 1);
    EXPECT_EQ(std::u16string(record.title), u"Morning Drive");
    EXPECT_EQ(std::u16string(record.artist), u"Wren Band");
    EXPECT_EQ(std::u16string(record.album), u"Demo Roads");
    EXPECT_EQ(std::u16string(record.genre), u"Pop");
    EXPECT_EQ(std::u16string(record.year), u"2024");
    std::ifstream cover(root.Root() + "/NAND/cover.jpg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(cover)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8") << "the cover's JPEG bytes as they are";
    std::filesystem::remove(root.Root() + "/NAND/cover.jpg");
}

} // namespace

TEST(TagModuleTest, TagLibIsLoadedAtTheFirstReadAndUnloadedAGracePeriodAfterTheLast)
{
    platform::ManualClock clock;
    TempRoot root;
    std::filesystem::create_directories(root.Root() + "/NAND");
    std::filesystem::copy_file(kDemoSong, root.Root() + "/NAND/song.mp3");
    EXPECT_FALSE(IxTagModuleLoaded());
    EXPECT_FALSE(Mapped("libwren_taglib"));
    EXPECT_FALSE(Mapped("libtag.so"));

    ReadsTheDemoSong(root);
    EXPECT_TRUE(IxTagModuleLoaded());
    EXPECT_TRUE(Mapped("libwren_taglib"));
    EXPECT_TRUE(Mapped("libtag.so"));

    // A read within the grace period finds the module there; the grace runs
    // from the last read.
    clock.Advance(kTagModuleGraceMs - 1);
    ReadsTheDemoSong(root);
    clock.Advance(kTagModuleGraceMs - 1);
    ASSERT_TRUE(UnloaderCaughtUp(IxTagModuleUnloaderLooks));
    EXPECT_TRUE(IxTagModuleLoaded()) << "not before the grace period is over";

    clock.Advance(1);
    ASSERT_TRUE(ComesTo(false, IxTagModuleLoaded));
    if (kMapsTell) {
        EXPECT_FALSE(Mapped("libwren_taglib"));
        EXPECT_FALSE(Mapped("libtag.so"));
    }
    ReadsTheDemoSong(root);
    EXPECT_TRUE(IxTagModuleLoaded());
}

// At the program's end a loaded module stays: its unload would run beside
// exit's finalizers.
TEST(TagModuleTest, AfterTheProgramsEndTheModuleIsNotUnloaded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::ManualClock clock;
            TempRoot root;
            std::filesystem::create_directories(root.Root() + "/NAND");
            std::filesystem::copy_file(kDemoSong, root.Root() + "/NAND/song.mp3");
            ReadsTheDemoSong(root);
            platform::EndModuleUnloads();
            // The unloader looks at the clock until it is due, then stays
            // without looking again: one look after the clock moved is it
            // seeing the grace period over.
            const std::uint64_t before = IxTagModuleUnloaderLooks();
            clock.Advance(kTagModuleGraceMs);
            if (!WaitUntil([&] { return IxTagModuleUnloaderLooks() > before; }, testwait::kLimit,
                           std::chrono::milliseconds(1)))
                std::_Exit(2);
            std::_Exit(IxTagModuleLoaded() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A module that cannot be loaded gives no hold, and says so once.
TEST(TagModuleTest, AModuleMissingOrOfAnotherVersionIsRefusedAndLoggedOnce)
{
    const struct {
        const char* path;
        int version;
        const char* why;
    } cases[] = {{"/nonexistent/libwren_taglib.so", tagmodule::kTagModuleVersion, "No such file"},
                 {WREN_TAGLIB_MODULE, tagmodule::kTagModuleVersion + 1, "not this program's module"}};
    for (const auto& c : cases) {
        platform::DebugCapture capture;
        platform::LoadableModuleOf<tagmodule::TagModule> module(platform::ModuleSpec{
            .file = "libwren_taglib-test-none.so",
            .buildPath = c.path,
            .entry = tagmodule::kTagModuleEntry,
            .version = c.version,
            .graceMs = 0,
            .failure = "test: the module could not be loaded",
            .outcome = "nothing read",
        });
        EXPECT_EQ(module.Hold(), nullptr) << c.path;
        EXPECT_EQ(module.Hold(), nullptr) << c.path;
        EXPECT_FALSE(module.Loaded()) << c.path;
        const std::vector<std::string> lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.path;
        EXPECT_NE(lines[0].find("test: the module could not be loaded ("), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("): nothing read"), std::string::npos) << lines[0];
    }
}
