// The iPod's bytes cut into frames: whatever the bytes and however they
// arrive, cutting never grows the buffer, a frame taken removes at least the
// shortest frame's bytes, a record's values and bytes never come from beyond
// its frame, and the records are the same whether the bytes come at once
// or in pieces. The first input byte picks the size of the pieces.
#include "Source/devices/ipod/IpodFrame.h"
#include "fuzz/FuzzTarget.h"

#include <string>
#include <vector>

using namespace devices;

namespace {

struct Seen {
    IpodParse result;
    BYTE command;
    std::vector<DWORD> values;
    std::vector<BYTE> data;
    std::u16string text;

    bool operator==(const Seen&) const = default;
};

void CutAll(std::vector<BYTE>* buffer, std::vector<Seen>* seen)
{
    for (;;) {
        const std::size_t before = buffer->size();
        std::size_t remaining = 0;
        IpodReplyRecord record;
        const IpodParse result = IpodParseFrame(buffer, &remaining, &record);
        FUZZ_CHECK(buffer->size() <= before && remaining == buffer->size());
        if (result == IpodParse::Incomplete)
            return;
        const std::size_t taken = before - buffer->size();
        FUZZ_CHECK(taken >= 5); // FF 55, LEN 1, one byte, the checksum
        FUZZ_CHECK(record.data.empty() || record.data.size() + 9 <= taken);
        FUZZ_CHECK(static_cast<std::size_t>(record.text.Length()) <= taken);
        FUZZ_CHECK(record.values.size() <= taken);
        seen->push_back({result, record.command, record.values, record.data, record.text.Text()});
    }
}

} // namespace

WREN_FUZZ_TARGET(IpodFrames)
{
    if (size < 1 || size > (1u << 14))
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::vector<BYTE> whole(data + 1, data + size);

    std::vector<BYTE> atOnce = whole;
    std::vector<Seen> seenAtOnce;
    CutAll(&atOnce, &seenAtOnce);

    std::vector<BYTE> inPieces;
    std::vector<Seen> seenInPieces;
    for (std::size_t at = 0; at < whole.size(); at += piece) {
        inPieces.insert(inPieces.end(), whole.begin() + at, whole.begin() + std::min(whole.size(), at + piece));
        CutAll(&inPieces, &seenInPieces);
    }
    FUZZ_CHECK(seenInPieces == seenAtOnce);
    FUZZ_CHECK(inPieces == atOnce);
    return 0;
}
