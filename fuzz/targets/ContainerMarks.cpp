// The head of a media file of any content, as the FFmpeg decoder reads it
// before it opens the file: every read stays inside the file, a tag is
// skipped only when it ends within the file, and the demuxer named is one
// of those the unit plays (or none).
#include "platform/media/ffmpeg/ContainerMarks.h"
#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstring>
#include <string>

WREN_FUZZ_TARGET(ContainerMarks)
{
    using namespace platform::media;
    FUZZ_CHECK(Id3TagBytes(data, size, size) <= size);
    int reads = 0;
    const char* name = ContainerOfFile(size, [&](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        FUZZ_CHECK(offset < size && count <= size - offset && count <= kMarksHeadBytes);
        ++reads;
        std::memcpy(out, data + offset, count);
        return count;
    });
    FUZZ_CHECK(reads <= kMaxLeadingTags + 1);
    if (!name)
        return 0;
    const char* const known[] = {"flac", "ogg", "wav", "avi", "asf", "mov", "matroska", "mpeg", "ape", "mp3", "aac"};
    FUZZ_CHECK(std::any_of(std::begin(known), std::end(known), [&](const char* k) { return std::string(k) == name; }));
    return 0;
}
