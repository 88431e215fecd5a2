// The Bluetooth module's receive buffer cut into frames: whatever the bytes
// and however they arrive, cutting never grows the buffer, every frame taken
// removes at least a frame header, a record's data and text never exceed its
// payload, and the records are the same whether the bytes come at once or in
// pieces. A host frame built from the input's text cuts back to its command.
// The first input byte picks the size of the pieces.
#include "Source/devices/bluetooth/BtFrame.h"
#include "fuzz/FuzzTarget.h"

#include <string>
#include <vector>

using namespace devices;

namespace {

struct Seen {
    BYTE code;
    std::vector<BYTE> data;
    std::u16string text;
    BYTE value;
};

void CutAll(std::vector<BYTE>* buffer, std::vector<Seen>* seen)
{
    for (;;) {
        const std::size_t before = buffer->size();
        std::size_t remaining = 0;
        BtReplyRecord record;
        const BtExtract result = BtExtractFrame(buffer, &remaining, &record);
        FUZZ_CHECK(buffer->size() <= before && remaining == buffer->size());
        if (result != BtExtract::Frame) {
            FUZZ_CHECK(result == BtExtract::Short ? buffer->size() < kBtModuleHeader : (*buffer)[0] == kBtFrameStart);
            return;
        }
        FUZZ_CHECK(before - buffer->size() >= kBtModuleHeader);
        FUZZ_CHECK(record.data.size() + kBtModuleHeader <= before - buffer->size());
        FUZZ_CHECK(static_cast<std::size_t>(record.text.Length()) <= before - buffer->size());
        seen->push_back({record.code, record.data, record.text.Text(), record.value});
    }
}

} // namespace

WREN_FUZZ_TARGET(BtModuleFrames)
{
    if (size < 1 || size > (1u << 14))
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    std::vector<BYTE> whole(data + 1, data + size);
    std::vector<Seen> once;
    CutAll(&whole, &once);

    std::vector<BYTE> buffer;
    std::vector<Seen> pieces;
    for (std::size_t at = 1; at < size; at += piece) {
        buffer.insert(buffer.end(), data + at, data + std::min(size, at + piece));
        CutAll(&buffer, &pieces);
    }
    FUZZ_CHECK(buffer == whole);
    FUZZ_CHECK(once.size() == pieces.size());
    for (std::size_t i = 0; i < once.size(); ++i) {
        FUZZ_CHECK(once[i].code == pieces[i].code && once[i].data == pieces[i].data);
        FUZZ_CHECK(once[i].text == pieces[i].text && once[i].value == pieces[i].value);
    }

    // The input as a command's argument text.
    std::u16string text;
    for (std::size_t i = 1; i < size && text.size() < 300; ++i)
        text += static_cast<char16_t>(data[i] ? data[i] : 0x20);
    std::vector<BYTE> frame;
    if (BtBuildHostFrame(data[0], text.c_str(), &frame)) {
        FUZZ_CHECK(frame.size() >= 6 && frame.size() == frame[4] + 5u && frame[5] == data[0]);
        // The module's view: CD LEN code payload after the first byte 01 CD FF.
        std::vector<BYTE> module(frame.begin() + 3, frame.end());
        std::size_t remaining = 0;
        BtReplyRecord record;
        FUZZ_CHECK(BtExtractFrame(&module, &remaining, &record) == BtExtract::Frame && record.code == data[0]);
    }
    return 0;
}
