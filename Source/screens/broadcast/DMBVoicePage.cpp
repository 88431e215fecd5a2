/*
 * Builds the DMB channel page sent to the voice-recognition program and packs it into the byte
 * record the header describes. MakeDmbVoicePage works out the first channel and the count from the
 * band limits, the current channel and the page number. EncodeDmbVoicePage then calls the caller's
 * name callback once for each channel in that range and writes the header and the name slots.
 */
#include "Source/screens/broadcast/DMBVoicePage.h"

#include <algorithm>

DmbVoicePage MakeDmbVoicePage(int first, int last, int current, int page)
{
    DmbVoicePage out;
    int start = 0;
    int count = 0;
    switch (page) {
    case 0:
        start = current - kDmbVoiceSlots;
        count = kDmbVoiceSlots;
        // Near the band's start, page 0 is cut off at the first channel. For example, first 0 and
        // current 3 give start -2, so start becomes 0 and count becomes 3.
        if (start <= first) {
            start = first;
            count = current - first;
        }
        break;
    case 1:
        start = current;
        count = current + kDmbVoiceSlots < last ? kDmbVoiceSlots : last - current;
        break;
    case 2:
        start = current + kDmbVoiceSlots;
        count = current + 2 * kDmbVoiceSlots < last ? kDmbVoiceSlots : last - current - kDmbVoiceSlots;
        break;
    default:
        break;
    }
    // Within 0 ... 5 names, each a channel of the band.
    const int existing = first <= last && start >= first && start <= last ? last - start + 1 : 0;
    // The upper bound of the clamp is never negative, so the clamp is well formed. With first 0,
    // last 20 and start 0, existing is 21 and a count of 3 stays 3.
    out.count = std::clamp(count, 0, std::min(kDmbVoiceSlots, existing));
    out.start = start;
    out.before = first < start ? 1 : 0;
    out.after = last > start + kDmbVoiceSlots ? 1 : 0;
    return out;
}

std::vector<BYTE> EncodeDmbVoicePage(const DmbVoicePage& page, const std::function<IxString(int)>& name)
{
    const int slotBytes = kDmbVoiceSlotChars * 2;
    // Only the used slots take space. Three names need 10 + 3 × 160 = 490 bytes, all zero until
    // they are written.
    std::vector<BYTE> bytes(static_cast<std::size_t>(kDmbVoiceHeader + page.count * slotBytes), 0);
    bytes[0] = page.before;
    bytes[1] = page.after;
    auto put16 = [&bytes](std::size_t at, unsigned value) {
        bytes[at] = static_cast<BYTE>(value & 0xFF);
        bytes[at + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    };
    put16(2, kDmbVoiceSlotChars);
    put16(4, 0);
    put16(6, static_cast<unsigned>(page.count) & 0xFFFF);
    put16(8, (static_cast<unsigned>(page.count) >> 16) & 0xFFFF);
    for (int i = 0; i < page.count; ++i) {
        const IxString text = name(page.start + i);
        const WCHAR* chars = text.Text();
        const std::size_t at = static_cast<std::size_t>(kDmbVoiceHeader + i * slotBytes);
        // At most 79 characters are copied, so every slot ends with at least one zero character. A
        // null text leaves its slot all zeros.
        for (int c = 0; chars && c < kDmbVoiceSlotChars - 1 && chars[c]; ++c)
            put16(at + 2 * static_cast<std::size_t>(c), static_cast<unsigned>(chars[c]));
    }
    return bytes;
}
