// The picture page's "set as background" button: the picture shown (and
// turned as shown) is written as the first SD card's user background, the
// file decodes in the 3D menu's BMP decoder with the picture's colours in
// place, and the setting record names it. Every failure (no card, a folder
// that cannot be made, a previous file that cannot be replaced, a picture
// that cannot be decoded) keeps the previous choice and its file.
#include "Source/screens/media/PhotoBackground.h"
#include "Source/base/ModelCodes.h"
#include "Source/gate/GateDecoder.h"
#include "Source/models/SettingModel.h"
#include "platform/io/File.h"
#include "tests/wren/screens/media/PhotoFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

constexpr WCHAR kPrevious[] = u"\\NAND\\Wren\\Images\\Setting\\previous.bmp";
constexpr WCHAR kWritten[] = u"\\Storage Card\\USER_BG\\User_BG.bmp";

std::vector<std::uint8_t> ReadAll(const std::string& host)
{
    std::ifstream in(host, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PhotoUserBackground : public phototest::PhotoFixture {
protected:
    void InsertCard()
    {
        frame->Notify(IXA_ALIASNOTICE, AEV_ATTACH, DEVNO_SD0);
        Pump();
    }
    std::u16string Stored() const
    {
        std::u16string path;
        for (int i = 0; i < kSettingGatePathChars; ++i) {
            const char16_t c
                = static_cast<char16_t>(status[SETTING_GATEBG + 2 * i] | status[SETTING_GATEBG + 2 * i + 1] << 8);
            if (!c)
                break;
            path.push_back(c);
        }
        return path;
    }
    std::string Written() const { return unit.Host("Storage Card/USER_BG/User_BG.bmp"); }
    // The written background's pixel (x, y from the top) as 8-bit R, G, B.
    std::array<int, 3> PixelOf(const gate::GateImageData& image, int x, int y) const
    {
        const int row = image.height - 1 - y;
        const std::uint8_t* p = image.pixels.data() + (row * image.width + x) * 2;
        const unsigned v = p[0] | p[1] << 8;
        return {static_cast<int>((v >> 11) << 3), static_cast<int>(((v >> 5) & 0x3F) << 2),
                static_cast<int>((v & 0x1F) << 3)};
    }
    gate::GateImageData DecodeWritten() const
    {
        const std::vector<std::uint8_t> bytes = ReadAll(Written());
        gate::GateImageData image;
        EXPECT_TRUE(gate::GateDecodeBmp(bytes.data(), bytes.size(), image));
        return image;
    }
};

// The quarters of the generated picture: red top left, green top right,
// blue bottom left; turned right, blue comes to the top left.
TEST_F(PhotoUserBackground, TheShownPictureBecomesTheMenuBackgroundAsShown)
{
    WritePictures(2);
    InsertCard();
    ShowPhoto();
    CPhotoViewerPage* viewer = View(0);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(SettingSetGateBackgroundPath(kPrevious));
    Tap(730, 100); // the button over the picture
    EXPECT_EQ(Stored(), std::u16string(kWritten));
    ASSERT_TRUE(fs::exists(Written()));
    EXPECT_FALSE(fs::exists(unit.Host("Storage Card/USER_BG/User_BG.tmp")));
    gate::GateImageData image = DecodeWritten();
    ASSERT_EQ(image.width, kUserBackgroundWidth);
    ASSERT_EQ(image.height, kUserBackgroundHeight);
    ASSERT_EQ(image.bpp, 16);
    const struct {
        int x, y, r, g, b;
    } straight[] = {{100, 100, 230, 0, 0}, {700, 100, 0, 200, 0}, {100, 400, 0, 0, 220}};
    for (const auto& p : straight) {
        const auto rgb = PixelOf(image, p.x, p.y);
        EXPECT_NEAR(rgb[0], p.r, 8) << p.x << "," << p.y;
        EXPECT_NEAR(rgb[1], p.g, 8) << p.x << "," << p.y;
        EXPECT_NEAR(rgb[2], p.b, 8) << p.x << "," << p.y;
    }
    Act(SSV_TURNRIGHT);
    Act(PHV_USERBACKGROUND);
    image = DecodeWritten();
    const auto turned = PixelOf(image, 100, 100);
    EXPECT_NEAR(turned[2], 220, 8);
    EXPECT_NEAR(turned[0], 0, 8);
}

enum class Fault { NoCard, FolderIsAFile, PreviousReadOnly, PictureDamaged };

class PhotoUserBackgroundFault : public PhotoUserBackground, public ::testing::WithParamInterface<Fault> {};

TEST_P(PhotoUserBackgroundFault, AFailedWriteKeepsThePreviousChoiceAndItsFile)
{
    WritePictures(2);
    const Fault fault = GetParam();
    if (fault != Fault::NoCard)
        InsertCard();
    std::vector<std::uint8_t> previousFile;
    const WCHAR* previous = kPrevious;
    if (fault == Fault::FolderIsAFile) {
        std::ofstream(unit.Host("Storage Card/USER_BG")) << "not a folder";
    } else if (fault == Fault::PreviousReadOnly) {
        phototest::WriteQuarters(Written(), 8, 8, 90);
        ASSERT_TRUE(SetFileAttributesW(kWritten, FILE_ATTRIBUTE_READONLY));
        previousFile = ReadAll(Written());
        previous = kWritten;
    } else if (fault == Fault::PictureDamaged) {
        std::ofstream(unit.Host("Storage Card/Photo/p01.bmp"), std::ios::binary | std::ios::trunc) << "BM broken";
    }
    ShowPhoto();
    CPhotoViewerPage* viewer = View(0);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(SettingSetGateBackgroundPath(previous));
    EXPECT_FALSE(viewer->MakeBackground());
    Act(PHV_USERBACKGROUND);
    EXPECT_EQ(Stored(), std::u16string(previous));
    EXPECT_FALSE(fs::exists(unit.Host("Storage Card/USER_BG/User_BG.tmp")));
    if (fault == Fault::PreviousReadOnly) {
        EXPECT_EQ(ReadAll(Written()), previousFile);
    } else if (fault != Fault::FolderIsAFile) {
        EXPECT_FALSE(fs::exists(Written()));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, PhotoUserBackgroundFault,
                         ::testing::Values(Fault::NoCard, Fault::FolderIsAFile, Fault::PreviousReadOnly,
                                           Fault::PictureDamaged));

} // namespace
