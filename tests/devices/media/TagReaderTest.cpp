/*
 * Tests for the tag reader: media files are written under a temporary root's NAND folder, tagged
 * through TagLib, then read back with IxReadTags using the unit's backslash paths. Each test
 * clears an IxTagRecord with IxClearTagRecord before the first read and checks its UTF-16 fields.
 * IxReadTags returns 1 only when it also writes an MP3's first attached picture to the given
 * picture path, and 0 otherwise. The fixture's helpers must run in order: Song, then Tag, then
 * AddPicture.
 */
#include "Source/devices/media/TagReader.h"
#include "platform/media/MediaWriter.h"
#include "tests/common/TempRoot.h"

#include <gtest/gtest.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/textidentificationframe.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using platform::media::MediaWriteSpec;

class TagReaderTest : public testing::Test {
protected:
    // The unit paths below name \NAND\..., which the tests expect to find under root's NAND
    // folder, so it must exist before any song is written.
    void SetUp() override { std::filesystem::create_directories(root.Root() + "/NAND"); }

    // A one-second song of the container and encoder at \NAND\<name>.
    std::string Song(const std::string& name, const char* container, const char* codec)
    {
        MediaWriteSpec spec;
        spec.container = container;
        spec.audioCodec = codec;
        spec.frames = 10;
        std::string path = root.Root() + "/NAND/" + name;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; a failed write then fails later at the read.
        EXPECT_TRUE(platform::media::WriteMedia(path, spec));
        return path;
    }

    static void Tag(const std::string& path, const TagLib::String& title)
    {
        TagLib::FileRef ref(path.c_str());
        ASSERT_FALSE(ref.isNull());
        // FileRef picks the container's own tag format, so this one helper tags MP3, Ogg, FLAC and
        // ASF files alike.
        ref.tag()->setTitle(title);
        ref.tag()->setArtist("Wren Band");
        ref.tag()->setAlbum("Demo");
        ref.tag()->setGenre("Pop");
        ref.tag()->setYear(2024);
        ASSERT_TRUE(ref.save());
    }

    static void AddPicture(const std::string& path, const std::string& bytes)
    {
        TagLib::MPEG::File mp3(path.c_str());
        // addFrame hands the frame to the tag, which deletes it, so there is no delete here.
        auto* apic = new TagLib::ID3v2::AttachedPictureFrame;
        apic->setMimeType("image/jpeg");
        apic->setPicture(TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())));
        // ID3v2Tag(true) creates the tag if the file has none; each call appends one more picture
        // frame after the earlier ones.
        mp3.ID3v2Tag(true)->addFrame(apic);
        ASSERT_TRUE(mp3.save());
    }

    std::string Read(const std::string& host)
    {
        std::ifstream in(host, std::ios::binary);
        // The extra parentheses stop the first iterator from being parsed as a function
        // declaration.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    TempRoot root;
};

} // namespace

TEST_F(TagReaderTest, EveryFormatGivesItsTexts)
{
    const struct {
        const char* name;
        const char* container;
        const char* codec;
    } cases[] = {{"a.mp3", "mp3", "libmp3lame"},
                 {"a.ogg", "ogg", "libvorbis"},
                 {"a.flac", "flac", "flac"},
                 {"a.wma", "asf", "wmav2"}};
    for (const auto& c : cases) {
        Tag(Song(c.name, c.container, c.codec),
            TagLib::String(reinterpret_cast<const char*>(u8"하늘 노래"), TagLib::String::UTF8));
        IxTagRecord record;
        IxClearTagRecord(&record);
        // Widens each byte of the name to one UTF-16 unit, which is only right for ASCII names
        // like these.
        const std::u16string unit = u"\\NAND\\" + std::u16string(c.name, c.name + std::strlen(c.name));
        // 0 because no file here has a picture, so nothing is written to cover.jpg.
        EXPECT_EQ(IxReadTags(&record, unit.c_str(), u"\\NAND\\cover.jpg"), 0) << c.name;
        EXPECT_EQ(std::u16string(record.title), u"하늘 노래") << c.name;
        EXPECT_EQ(std::u16string(record.artist), u"Wren Band") << c.name;
        EXPECT_EQ(std::u16string(record.album), u"Demo") << c.name;
        EXPECT_EQ(std::u16string(record.genre), u"Pop") << c.name;
        EXPECT_EQ(std::u16string(record.year), u"2024") << c.name;
    }
}

TEST_F(TagReaderTest, LatinOneBytesAreTheUnitsCodePageAndLongTextsAreCut)
{
    const std::string path = Song("k.mp3", "mp3", "libmp3lame");
    // "노래" in code page 949, stored as if it were Latin-1.
    Tag(path, TagLib::String("\xB3\xEB\xB7\xA1", TagLib::String::Latin1));
    IxTagRecord record;
    IxClearTagRecord(&record);
    IxReadTags(&record, u"\\NAND\\k.mp3", u"\\NAND\\k.jpg");
    EXPECT_EQ(std::u16string(record.title), u"노래");
    Tag(path, TagLib::String(std::string(100, 'x')));
    IxReadTags(&record, u"\\NAND\\k.mp3", u"\\NAND\\k.jpg");
    // The title keeps only kTagTextChars - 1 of the 100 characters.
    EXPECT_EQ(std::u16string(record.title), std::u16string(kTagTextChars - 1, u'x'));
}

TEST_F(TagReaderTest, TheFirstPictureOfAnMp3IsWrittenAsItIs)
{
    const std::string path = Song("SONG.MP3", "mp3", "libmp3lame");
    Tag(path, "Covered");
    AddPicture(path,
               std::string("\xFF\xD8"
                           "first picture\xFF\xD9",
                           17));
    AddPicture(path, "second picture");
    IxTagRecord record;
    IxClearTagRecord(&record);
    EXPECT_EQ(IxReadTags(&record, u"\\NAND\\SONG.MP3", u"\\NAND\\cover.jpg"), 1);
    // Only the first APIC frame's bytes reach the file, unchanged.
    EXPECT_EQ(Read(root.Root() + "/NAND/cover.jpg"),
              std::string("\xFF\xD8"
                          "first picture\xFF\xD9",
                          17));
    // Without a dot the name is not an MP3's; without a picture nothing is written.
    std::filesystem::copy_file(path, root.Root() + "/NAND/nodot");
    EXPECT_EQ(IxReadTags(&record, u"\\NAND\\nodot", u"\\NAND\\nodot.jpg"), 0);
    Song("bare.mp3", "mp3", "libmp3lame");
    EXPECT_EQ(IxWriteMp3Picture(u"\\NAND\\bare.mp3", u"\\NAND\\bare.jpg"), 0);
    EXPECT_FALSE(std::filesystem::exists(root.Root() + "/NAND/bare.jpg"));
    EXPECT_FALSE(std::filesystem::exists(root.Root() + "/NAND/nodot.jpg"));
}

TEST_F(TagReaderTest, AFileThatIsNoMusicLeavesTheRecordCleared)
{
    std::ofstream(root.Root() + "/NAND/text.mp3") << "no music here";
    IxTagRecord record;
    IxClearTagRecord(&record);
    EXPECT_EQ(IxReadTags(&record, u"\\NAND\\text.mp3", u"\\NAND\\t.jpg"), 0);
    EXPECT_EQ(record.title[0], 0);
    EXPECT_EQ(record.year[0], 0);
    // A file that does not exist also gives 0.
    EXPECT_EQ(IxReadTags(&record, u"\\NAND\\none.mp3", u"\\NAND\\t.jpg"), 0);
}
