// The iPod models' records: their files' exact bytes, each save reason
// round-tripping through a new load, and stored words outside the record's
// values read as the defaults.
#include "Source/models/IpodRecord.h"

#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class IpodRecordTest : public ::testing::Test {
protected:
    // The records live under NAND/DATA of the temporary unit, so that folder has to exist before
    // any save can create a file there.
    void SetUp() override
    {
        ASSERT_TRUE(unit.IsOpen());
        std::filesystem::create_directories(unit.Host("NAND/DATA"));
    }
    Bytes File(const char* name)
    {
        std::ifstream in(unit.Host(std::string("NAND/DATA/") + name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const char* name, const Bytes& bytes)
    {
        std::ofstream out(unit.Host(std::string("NAND/DATA/") + name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The four little-endian words 16, 1, 0, 8 that every expected file starts with; the record's
    // words follow right after them.
    static Bytes Header() { return {16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0}; }

    TempUnit unit{"wren-ipodrecord"};
};

TEST_F(IpodRecordTest, TheFilesHoldTheHeaderAndTheWordsLittleEndian)
{
    // With no file yet, Load fails and the resume state reads as 0. The music record (FALSE)
    // stores one word and the movie record (TRUE) stores two.
    CiPodRecord music(FALSE);
    EXPECT_FALSE(music.Load());
    EXPECT_EQ(music.GetResumeState(), 0);
    music.SetResumeState(CiPodRecord::kPausedState);
    ASSERT_TRUE(music.Save());
    Bytes expected = Header();
    // kPausedState is stored as the single word 20, low byte first.
    expected.insert(expected.end(), {20, 0, 0, 0});
    EXPECT_EQ(File("Wren_iPodMusic.reg"), expected);

    CiPodRecord movie(TRUE);
    EXPECT_FALSE(movie.Load());
    movie.SetResumeState(CiPodRecord::kPausedState);
    movie.SetVideoLayout(1);
    ASSERT_TRUE(movie.Save());
    expected = Header();
    expected.insert(expected.end(), {20, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(File("Wren_iPodMovie.reg"), expected);

    // A fresh record loading the movie file just written gets both words back.
    CiPodRecord again(TRUE);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetResumeState(), CiPodRecord::kPausedState);
    EXPECT_EQ(again.GetVideoLayout(), 1);
}

TEST_F(IpodRecordTest, WordsOutsideTheRecordsValuesReadAsTheDefaults)
{
    struct Case {
        Bytes payload;
        int resume;
        int layout;
    };
    // Only 20 as the resume word and 1 as the layout survive a load. 16, 21, 0 and 2 read back as
    // 0. So do 0x01000014 and 0x80000000, which shows that all four bytes of a word are compared.
    const Case cases[] = {
        {{20, 0, 0, 0, 1, 0, 0, 0}, 20, 1},   {{16, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {{21, 0, 0, 0, 2, 0, 0, 0}, 0, 0},    {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 0},
        {{20, 0, 0, 1, 0, 0, 0, 0x80}, 0, 0},
    };
    for (const Case& c : cases) {
        Bytes file = Header();
        file.insert(file.end(), c.payload.begin(), c.payload.end());
        Write("Wren_iPodMovie.reg", file);
        CiPodRecord movie(TRUE);
        // Load still succeeds, because the size and header match; only the values fall back to the
        // defaults.
        ASSERT_TRUE(movie.Load());
        EXPECT_EQ(movie.GetResumeState(), c.resume);
        EXPECT_EQ(movie.GetVideoLayout(), c.layout);
    }
}

} // namespace
