// The DVD deck's replies as the driver hands them over: a frame is taken
// only whole (its start byte, LEN and SUM right, as many parameters as its
// parser reads), its parser writes only the words its reply names, a
// highlight rectangle lands at a button's place (never past the deck's 255
// buttons) and its height is on the screen once the link has scaled it.
// The input is a series of frames, each after its one-byte length.
#include "Source/devices/dvd/ExDeviceDVD.h"
#include "fuzz/FuzzTarget.h"

#include <map>
#include <set>

using namespace devices;

namespace {

// The words each reply's parser may write, whatever its selectors.
const std::map<int, std::set<int>>& WordsOfReply()
{
    static const std::map<int, std::set<int>> words = {
        {0x01, {2, 3, 4}},
        {0x04, {43, 44, 47}},
        {0x10, {31}},
        {0x11, {31}},
        {0x18, {2}},
        {0x19, {3, 4}},
        {0x20, {4, 32, 33, 34, 52, 53}},
        {0x21, {6, 8, 10, 11}},
        {0x22, {11, 12, 13}},
        {0x23, {5, 7}},
        {0x31, {30}},
        {0x32, {17, 18, 19, 21, 22, 23}},
        {0x33, {24, 25, 26}},
        {0x34, {28, 29}},
        {0x40, {14}},
        {0x41, {15}},
        {0x42, {16}},
        {0x58, {30, 53}},
        {0x59, {4, 9}},
        {0x5A, {49}},
        {0x90, {40}},
        {0xA1, {56}},
        {0xA3, {57}},
        {0xB1, {58}},
        {0xB4, {55}},
        {0xC1, {30}},
        {0xC2, {36, 37, 38, 39}},
        {0xD0, {35}},
        {0xE0, {59}},
        {0xE1, {0, 1}},
        {0xE3, {54}},
    };
    return words;
}

} // namespace

WREN_FUZZ_TARGET(DvdReplies)
{
    if (size > (1u << 14))
        return 0;
    CExDeviceDVD link;
    link.Open(u"DVD9:"); // no such driver: the record is made all the same
    FUZZ_CHECK(link.Replies().Status() != nullptr);
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = data[at++];
        const std::size_t count = std::min(length, size - at);
        const DVDDeckStatus before = *link.Replies().Status();
        const int command = link.TakeFrame(data + at, static_cast<DWORD>(count));
        if (command >= 0) {
            FUZZ_CHECK(count >= kDvdMinFrame && count <= kDvdMaxFrame && data[at] == kDvdFromDeck);
            FUZZ_CHECK(link.Replies().ParameterCount() >= DvdReplyParameters(command, data[at + 4]));
            link.Replies().ParseReply(command);
            const auto known = WordsOfReply().find(command);
            for (int w = 0; w < DVDDeckStatus::kWords; ++w)
                if (link.Replies().Status()->words[w] != before.words[w])
                    FUZZ_CHECK(known != WordsOfReply().end() && known->second.count(w));
            FUZZ_CHECK(link.Replies().Status()->highlights.size() <= 255);
            if (link.Replies().IsHighlightScaled())
                for (const RECT& r : link.Replies().Status()->highlights)
                    FUZZ_CHECK(r.top <= r.bottom && r.bottom < 65536 * 5 / 6 + 1);
        } else {
            FUZZ_CHECK(link.Replies().Status()->words == before.words);
        }
        at += count;
    }
    return 0;
}
