// The records of the movie, music and photo models: the defaults when the
// file is missing or not the kind's, the values read and written at their
// offsets, a path without its terminator that never runs into the next
// field, and a power cut at every step of a save.
#include "Source/models/MediaRecord.h"

#include "Source/models/ModelCenter.h"
#include "platform/base/Text.h"
#include "platform/io/PowerCut.h"
#include "tests/common/TempUnit.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<BYTE>;

constexpr MediaRecordKind kKinds[] = {MediaRecordKind::Movie, MediaRecordKind::Music, MediaRecordKind::Photo};

const char* KindName(MediaRecordKind kind)
{
    return kind == MediaRecordKind::Movie ? "movie" : kind == MediaRecordKind::Music ? "music" : "photo";
}

// A record file of the kind: the header, then the payload filled by fill.
Bytes RecordBytes(MediaRecordKind kind, const std::function<void(BYTE*)>& fill, DWORD a = kRecordHeaderA,
                  DWORD extra = 0)
{
    Bytes r(LastStatusFile::kHeaderSize + MediaPayloadSize(kind) + extra, 0);
    const DWORD header[4] = {16, 1, a, kRecordHeaderB};
    for (int w = 0; w < 4; ++w)
        PutRecordWord(r.data(), 4 * static_cast<DWORD>(w), header[w]);
    if (fill)
        fill(r.data() + LastStatusFile::kHeaderSize);
    return r;
}

class MediaRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit.IsOpen());
        std::filesystem::create_directories(unit.Host("NAND/DATA"));
    }
    std::string Host(MediaRecordKind kind) const
    {
        return unit.Host("NAND/DATA/" + platform::ToUtf8(MediaRecordName(kind)));
    }
    void Put(MediaRecordKind kind, const Bytes& bytes)
    {
        std::ofstream(Host(kind), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes Get(MediaRecordKind kind)
    {
        std::ifstream in(Host(kind), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static Bytes Buffer(const CMediaRecord& record)
    {
        return Bytes(record.GetRecord(), record.GetRecord() + record.GetRecordSize());
    }

    TempUnit unit{"wren-mediarecord"};
};

TEST_F(MediaRecordTest, TheKindsKeepTheirSizesAndNames)
{
    EXPECT_EQ(MediaPayloadSize(MediaRecordKind::Movie), 1076u);
    EXPECT_EQ(MediaPayloadSize(MediaRecordKind::Music), 1068u);
    EXPECT_EQ(MediaPayloadSize(MediaRecordKind::Photo), 1064u);
    EXPECT_EQ(platform::ToUtf8(MediaRecordName(MediaRecordKind::Movie)), "Wren_Movie.reg");
    EXPECT_EQ(platform::ToUtf8(MediaRecordName(MediaRecordKind::Music)), "Wren_Music.reg");
    EXPECT_EQ(platform::ToUtf8(MediaRecordName(MediaRecordKind::Photo)), "Wren_Photo.reg");
    EXPECT_EQ(MediaRecordSlot(11), MREC_SECONDCARD);
    EXPECT_EQ(MediaRecordSlot(10), MREC_OTHER);
    EXPECT_EQ(MediaRecordSlot(12), MREC_OTHER);
}

// Every kind: a good record is taken with its values at their offsets; a
// missing file, a short or long one, or another header leave the defaults
// (both paths empty, every number 0) and the next save replaces the file.
TEST_F(MediaRecordTest, LoadTakesOnlyTheKindsRecordElseTheDefaults)
{
    for (MediaRecordKind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        const Bytes good = RecordBytes(kind, [&](BYTE* p) {
            WriteRecordPath(p, MREC_SECONDCARD, u"\\Storage Card2\\Music\\a.mp3");
            WriteRecordPath(p, MREC_OTHER, u"\\Storage Card\\b.mp3");
            PutRecordWord(p, MREC_SIZETIME, 1111);
            PutRecordWord(p, MREC_SIZETIME + 4, 2222);
            PutRecordWord(p, MREC_SIZETIME + 8, 3333);
            PutRecordWord(p, MREC_SIZETIME + 12, 4444);
            if (kind != MediaRecordKind::Photo) {
                PutRecordWord(p, MREC_RESUMESTATE, 20);
                PutRecordWord(p, MREC_PLAYMODE, 0x11);
            }
        });
        struct Case {
            const char* name;
            bool present;
            Bytes file;
            bool taken;
        };
        const Case cases[] = {
            {"missing", false, {}, false},
            {"good", true, good, true},
            {"short", true, Bytes(good.begin(), good.end() - 1), false},
            {"long", true, RecordBytes(kind, nullptr, kRecordHeaderA, 4), false},
            {"another header", true, RecordBytes(kind, nullptr, 7), false},
            {"empty", true, {}, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::filesystem::remove(Host(kind));
            if (c.present)
                Put(kind, c.file);
            CMediaRecord record(kind);
            EXPECT_EQ(record.LoadFile(), c.taken);
            MediaLastStatus status;
            ASSERT_TRUE(ParseMediaRecord(kind, record.GetRecord(), record.GetRecordSize(), &status));
            MediaLastStatus fromFile;
            EXPECT_EQ(ParseMediaRecord(kind, c.file.data(), static_cast<DWORD>(c.file.size()), &fromFile), c.taken);
            if (c.taken) {
                EXPECT_TRUE(status.path[MREC_SECONDCARD].Equals(IxString(u"\\Storage Card2\\Music\\a.mp3")));
                EXPECT_TRUE(status.path[MREC_OTHER].Equals(IxString(u"\\Storage Card\\b.mp3")));
                EXPECT_EQ(status.size[0], 1111u);
                EXPECT_EQ(status.time[0], 2222u);
                EXPECT_EQ(status.size[1], 3333u);
                EXPECT_EQ(status.time[1], 4444u);
                EXPECT_EQ(status.resumeState, kind == MediaRecordKind::Photo ? 0 : 20);
                EXPECT_EQ(status.playMode, kind == MediaRecordKind::Photo ? 0u : 0x11u);
            } else {
                EXPECT_EQ(Buffer(record), RecordBytes(kind, nullptr));
            }
            record.GetPayload()[MREC_KEPT - 1] = 0x42;
            ASSERT_TRUE(record.Save());
            EXPECT_EQ(Get(kind), Buffer(record));
        }
    }
}

// A path field whose 260 characters have no terminator gives its first 259
// and never the next field's bytes; a path longer than the field is cut.
TEST_F(MediaRecordTest, PathsReadFromARecordAreBounded)
{
    Bytes payload(kMusicPayloadSize, 0);
    for (DWORD i = 0; i < 2 * kRecordPathBytes; i += 2)
        payload[i] = i < kRecordPathBytes ? 'a' : 'b';
    const IxString first = ReadRecordPath(payload.data(), MREC_SECONDCARD);
    EXPECT_EQ(first.Length(), kRecordPathChars - 1);
    for (int i = 0; i < first.Length(); ++i)
        ASSERT_EQ(first.Text()[i], u'a');
    const std::u16string longPath(400, u'x');
    WriteRecordPath(payload.data(), MREC_SECONDCARD, longPath.c_str());
    EXPECT_EQ(ReadRecordPath(payload.data(), MREC_SECONDCARD).Length(), kRecordPathChars - 1);
    // The terminator is written, and the other field is untouched.
    EXPECT_EQ(payload[kRecordPathBytes - 2], 0);
    EXPECT_EQ(payload[kRecordPathBytes], 'b');
    EXPECT_TRUE(ReadRecordPath(Bytes(kMusicPayloadSize, 0).data(), MREC_OTHER).IsEmpty());
}

// A power cut at every sync of a save of each kind leaves the old record or
// the new one, the new one whenever the save had said it was done.
TEST_F(MediaRecordTest, APowerCutAtEveryStepOfASaveLeavesTheOldOrTheNewRecord)
{
    using Comeback = platform::PowerCutDisk::Comeback;
    for (MediaRecordKind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        const Bytes before
            = RecordBytes(kind, [](BYTE* p) { WriteRecordPath(p, MREC_OTHER, u"\\Storage Card\\old.mp3"); });
        int cutsInside = 0;
        for (int sync = 1; sync < 10; ++sync) {
            SCOPED_TRACE(modeltest::Say("power cut at sync ", sync));
            std::filesystem::remove(Host(kind) + ".tmp");
            Put(kind, before);
            platform::PowerCutDisk disk({unit.Host("NAND")});
            disk.CutAtSync(sync);
            Bytes after;
            BOOL saved = FALSE;
            {
                CMediaRecord record(kind);
                ASSERT_TRUE(record.LoadFile());
                WriteRecordPath(record.GetPayload(), MREC_OTHER, u"\\Storage Card\\new.mp3");
                after = Buffer(record);
                saved = record.Save();
            }
            const bool inside = disk.IsCut();
            EXPECT_EQ(saved, !inside);
            for (Comeback comeback : {Comeback::SyncedOnly, Comeback::NamesToo}) {
                disk.PowerOn(comeback);
                CMediaRecord reloaded(kind);
                EXPECT_TRUE(reloaded.LoadFile());
                const Bytes got = Buffer(reloaded);
                EXPECT_TRUE(got == before || got == after);
                if (saved) {
                    EXPECT_EQ(got, after);
                }
            }
            if (!inside)
                break;
            ++cutsInside;
        }
        EXPECT_GE(cutsInside, 1);
    }
}

} // namespace
