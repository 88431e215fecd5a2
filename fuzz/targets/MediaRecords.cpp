// The three loaders of the movie, music and photo records: whatever the
// file, a load takes it exactly when it is a record of the kind's size and
// header; every path read from it is at most 259 characters with no zero in
// it, and what was taken reads back the same after a save. The first input
// byte picks the kind, the rest is the file.
#include "Source/models/MediaRecord.h"
#include "Source/models/ModelCenter.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/FuzzTarget.h"
#include "platform/io/PowerCut.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr MediaRecordKind kKinds[] = {MediaRecordKind::Movie, MediaRecordKind::Music, MediaRecordKind::Photo};

bool PathIsBounded(const IxString& path)
{
    if (path.Length() > kRecordPathChars - 1)
        return false;
    for (int i = 0; i < path.Length(); ++i) {
        if (path.Text()[i] == 0)
            return false;
    }
    return true;
}

} // namespace

WREN_FUZZ_TARGET(MediaRecords)
{
    if (size < 1 || size > 4096)
        return 0;
    const std::string& root = wrenfuzz::FuzzRoot("wren-fuzz-mediarecord", {"NAND/DATA"});
    const MediaRecordKind kind = kKinds[data[0] % 3];
    const std::uint8_t* file = data + 1;
    const DWORD fileSize = static_cast<DWORD>(size - 1);
    std::string name;
    for (const WCHAR* c = MediaRecordName(kind); *c; ++c)
        name += static_cast<char>(*c);
    const std::string host = root + "/NAND/DATA/" + name;
    std::error_code ignored;
    std::filesystem::remove(host + ".tmp", ignored);
    wrenfuzz::WriteInput(host, file, fileSize);

    MediaLastStatus parsed;
    const BOOL valid = ParseMediaRecord(kind, file, fileSize, &parsed);
    static platform::SyncsSkipped noSync;
    CMediaRecord record(kind);
    FUZZ_CHECK(record.LoadFile() == valid);
    MediaLastStatus loaded;
    FUZZ_CHECK(ParseMediaRecord(kind, record.GetRecord(), record.GetRecordSize(), &loaded));
    for (int slot : {MREC_SECONDCARD, MREC_OTHER}) {
        FUZZ_CHECK(PathIsBounded(loaded.path[slot]));
        if (valid)
            FUZZ_CHECK(loaded.path[slot].Equals(parsed.path[slot]));
        else
            FUZZ_CHECK(loaded.path[slot].IsEmpty());
    }
    // A path written back reads back the same.
    WriteRecordPath(record.GetPayload(), MREC_OTHER,
                    loaded.path[MREC_SECONDCARD].IsEmpty() ? nullptr : loaded.path[MREC_SECONDCARD].Text());
    FUZZ_CHECK(ReadRecordPath(record.GetPayload(), MREC_OTHER).Equals(loaded.path[MREC_SECONDCARD]));
    FUZZ_CHECK(record.Save());
    CMediaRecord again(kind);
    FUZZ_CHECK(again.LoadFile());
    FUZZ_CHECK(std::memcmp(again.GetRecord(), record.GetRecord(), record.GetRecordSize()) == 0);
    return 0;
}
