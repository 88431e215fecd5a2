// The screen savers on the manual clock: the bars' levels every 200 ms, the
// photo slide show over the first card's "\ScreenSaver\" folder (its
// pictures in order, the wrap, an empty folder on black), the size limit
// read from a picture's header before anything is decoded, and exact
// screenshots.
#include "Source/screens/settings/ScreenSaverViews.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// A 24-bit BMP of width x height with a stripe pattern; header only when
// headerOnly (the file claims the size but holds no pixels).
void WriteBmp(const std::string& path, int width, int height, bool headerOnly = false)
{
    // Each row is padded to a multiple of four bytes, e.g. width 5 gives 15 bytes, and (15 + 3) &
    // ~3 = 16.
    const int stride = (width * 3 + 3) & ~3;
    // The pixel byte count is written into the header even for a header-only file, so 3000 x 2000
    // claims 9000 * 2000 = 18,000,000 bytes.
    const std::uint32_t pixels = static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(height);
    // The 14-byte file header and the 40-byte info header start zero-filled, so the fields not set
    // below stay zero.
    std::vector<unsigned char> out(54, 0);
    // Writes v little-endian over the given number of bytes.
    auto put = [&](size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, 54 + pixels, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    // A positive height makes the rows bottom-up.
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    // Header-only, the file stops after 54 bytes while claiming its full size, so a reader can
    // only get the size from the header.
    if (!headerOnly) {
        // Diagonal bands 20 pixels wide alternate between values 200 and 40, and padding bytes are
        // 0.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < stride; ++x)
                out.push_back(static_cast<unsigned char>(x < width * 3 ? ((x / 3 + y) / 20 % 2 ? 200 : 40) : 0));
    }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // view reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

class ScreenSaverTest : public settingstest::SettingsFixture {
protected:
    std::string Folder() { return unit.Host("Storage Card/ScreenSaver"); }
    // The folder exists before the attach notice for DEVNO_SD0, and Pump delivers that notice.
    void InsertCard()
    {
        std::filesystem::create_directories(Folder());
        frame->Notify(IXA_ALIASNOTICE, AEV_ATTACH, DEVNO_SD0);
        Pump();
    }
};

TEST_F(ScreenSaverTest, BarsTakeNewLevelsEveryTwoHundredMilliseconds)
{
    auto* bars = Show<CSpectrumSaverView>(FID_SPECTRUMSAVER);
    ASSERT_NE(bars, nullptr);
    for (int i = 0; i < CSpectrumSaverView::BAR_COUNT; ++i)
        EXPECT_EQ(bars->GetBarLevel(i), 0);
    // The expected levels come from seed 7, and the reseed at 641 gives the view's first refresh
    // the same rand() sequence, one value per bar in order.
    std::srand(7);
    std::vector<int> expected;
    for (int i = 0; i < CSpectrumSaverView::BAR_COUNT; ++i)
        expected.push_back(std::rand() % CSpectrumSaverView::BAR_LEVELS);
    std::srand(7);
    // The clock stops at 190 ms and then 210 ms, so the 200 ms refresh falls between the two
    // checks.
    Wait(190);
    EXPECT_EQ(bars->GetBarLevel(0), 0); // not yet
    Wait(20);
    std::vector<int> shown;
    for (int i = 0; i < CSpectrumSaverView::BAR_COUNT; ++i)
        shown.push_back(bars->GetBarLevel(i));
    EXPECT_EQ(shown, expected);
    // Gone, it stops.
    Hide(FID_SPECTRUMSAVER);
    EXPECT_FALSE(IxGetKernel()->IsTimerSet(bars, CSpectrumSaverView::TIMER_BARS));
}

TEST_F(ScreenSaverTest, TheSizeLimitIsReadFromTheHeader)
{
    struct Case {
        int width;
        int height;
        BOOL accepted;
    };
    // 6000 x 1000 has the same pixel count as 3000 x 2000 and is refused too, while 2999 x 2000
    // passes.
    for (const Case& c :
         {Case{3000, 2000, FALSE}, Case{2999, 2000, TRUE}, Case{6000, 1000, FALSE}, Case{800, 480, TRUE}})
        EXPECT_EQ(CScreenSaverView::IsSizeAccepted(c.width, c.height), c.accepted) << c.width << "x" << c.height;
    // A file that claims 3000 x 2000 but holds no pixels: its size is known
    // without decoding it.
    std::filesystem::create_directories(unit.Host("NAND/Pictures"));
    WriteBmp(unit.Host("NAND/Pictures/big.bmp"), 3000, 2000, true);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(CScreenSaverView::ReadPictureSize(u"\\NAND\\Pictures\\big.bmp", &width, &height));
    EXPECT_EQ(width, 3000);
    EXPECT_EQ(height, 2000);
    // A text file under a picture name gives no size, and the call returns false.
    std::ofstream(unit.Host("NAND/Pictures/not.jpg")) << "no picture";
    EXPECT_FALSE(CScreenSaverView::ReadPictureSize(u"\\NAND\\Pictures\\not.jpg", &width, &height));
}

TEST_F(ScreenSaverTest, PhotosFollowInOrderAndWrap)
{
    InsertCard();
    // Both a.bmp and B.BMP count, so case is ignored; notes.txt and the folder named sub.jpg are
    // not taken.
    WriteBmp(Folder() + "/a.bmp", 80, 48);
    WriteBmp(Folder() + "/B.BMP", 80, 48);
    std::ofstream(Folder() + "/notes.txt") << "not a picture";
    std::filesystem::create_directories(Folder() + "/sub.jpg");
    auto* photos = Show<CScreenSaverView>(FID_PICTURESAVER);
    ASSERT_NE(photos, nullptr);
    ASSERT_EQ(photos->GetPictures().size(), 2u);
    EXPECT_EQ(photos->GetIndex(), 0);
    EXPECT_TRUE(photos->IsShowing());
    // Each picture shows for 5000 ms, and the second wait wraps index 1 back to 0.
    Wait(5000);
    EXPECT_EQ(photos->GetIndex(), 1);
    Wait(5000);
    EXPECT_EQ(photos->GetIndex(), 0);
}

TEST_F(ScreenSaverTest, AnOversizedPictureIsRefusedOnBlackAndTheNextFollows)
{
    InsertCard();
    // The "1" prefix sorts the oversized file first, so the refusal comes before any picture
    // shows.
    WriteBmp(Folder() + "/1big.bmp", 3000, 2000, true);
    WriteBmp(Folder() + "/2small.bmp", 80, 48);
    auto* photos = Show<CScreenSaverView>(FID_PICTURESAVER);
    ASSERT_NE(photos, nullptr);
    EXPECT_FALSE(photos->IsShowing());
    EXPECT_NE(frame->IsLayerShown(CScreenSaverView::ID_SAVERERROR), nullptr);
    // After 3100 ms the error popup has closed and index 1 is already showing.
    Wait(3100); // the popup goes, the next picture at once (not a code)
    EXPECT_EQ(frame->IsLayerShown(CScreenSaverView::ID_SAVERERROR), nullptr);
    EXPECT_EQ(photos->GetIndex(), 1);
    EXPECT_TRUE(photos->IsShowing());
}

TEST_F(ScreenSaverTest, WithoutPicturesTheScreenIsBlack)
{
    InsertCard();
    auto* photos = Show<CScreenSaverView>(FID_PICTURESAVER);
    ASSERT_NE(photos, nullptr);
    EXPECT_TRUE(photos->GetPictures().empty());
    // An empty folder leaves no slide timer running.
    EXPECT_FALSE(IxGetKernel()->IsTimerSet(photos, CScreenSaverView::TIMER_NEXT));
}

using ScreenSaverScreenshot = ScreenSaverTest;

TEST_F(ScreenSaverScreenshot, MovingBars)
{
    // Seed 3 fixes the bar levels that the reference picture holds.
    std::srand(3);
    Show<CSpectrumSaverView>(FID_SPECTRUMSAVER);
    Wait(200);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(ScreenSaverScreenshot, PhotoFromTheCard)
{
    InsertCard();
    WriteBmp(Folder() + "/photo.bmp", 800, 480);
    Show<CScreenSaverView>(FID_PICTURESAVER);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(ScreenSaverScreenshot, OversizedPictureNotice)
{
    InsertCard();
    // The header claims 4000 x 3000, which is over the limit, so the capture shows the notice and
    // not a picture.
    WriteBmp(Folder() + "/big.jpg.bmp", 4000, 3000, true);
    Show<CScreenSaverView>(FID_PICTURESAVER);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
