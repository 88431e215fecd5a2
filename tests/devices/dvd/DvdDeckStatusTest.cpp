// The DVD deck's status record: the values of a new record and of a reset
// one, word by word; the disc type of each disc code; the language numbers
// of the deck's letters.
#include "Source/devices/dvd/DvdDeckStatus.h"

#include <gtest/gtest.h>

namespace {

using devices::DVDDeckStatus;
using devices::DvdDisc;

TEST(DvdDeckStatus, ANewRecordAndAResetOneHoldTheirValuesWordByWord)
{
    DVDDeckStatus status;
    status.Initialize();
    // Word by word: -1 not reported, 0, or the growth step 8.
    const int initial[DVDDeckStatus::kWords]
        = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,  0,  0,  -1, -1, 0,
           0,  -1, -1, -1, -1, -1, 0,  0,  -1, -1, -1, -1, -1, 0,  0,  -1, -1, -1, -1, -1,
           -1, -1, 0,  -1, -1, 0,  0,  0,  8,  0,  0,  0,  0,  0,  -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < DVDDeckStatus::kWords; ++i)
        EXPECT_EQ(status.words[i], initial[i]) << "word " << i;

    // Every word set to 7 and a rectangle kept: a reset leaves the words it
    // does not name and drops the rectangles.
    status.words.fill(7);
    status.highlights.push_back(RECT{1, 2, 3, 4});
    status.Reset();
    const int reset[DVDDeckStatus::kWords]
        = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,  0,  0,  -1, -1, 7,
           7,  7,  7,  7,  -1, -1, 7,  7,  -1, -1, -1, -1, -1, 0,  0,  7,  7,  7,  7,  -1,
           -1, 7,  7,  7,  -1, 7,  7,  0,  7,  0,  0,  0,  0,  0,  -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < DVDDeckStatus::kWords; ++i)
        EXPECT_EQ(status.words[i], reset[i]) << "word " << i;
    EXPECT_TRUE(status.highlights.empty());
}

TEST(DvdDeckStatus, DiscCodesMapToDiscTypes)
{
    const DvdDisc types[]
        = {DvdDisc::None,    DvdDisc::Unread,  DvdDisc::Video, DvdDisc::Video, DvdDisc::VideoCd, DvdDisc::AudioCd,
           DvdDisc::VideoCd, DvdDisc::AudioCd, DvdDisc::Data,  DvdDisc::Data,  DvdDisc::Data,    DvdDisc::Code11};
    for (int code = 0; code < 12; ++code)
        EXPECT_EQ(devices::DvdDiscOfCode(code), types[code]) << code;
    EXPECT_EQ(devices::DvdDiscOfCode(12), DvdDisc::Unreadable);
    EXPECT_EQ(devices::DvdDiscOfCode(255), DvdDisc::Unreadable);
}

TEST(DvdDeckStatus, LanguageNumbersComeFromTheTwoLetters)
{
    const struct {
        const char* letters;
        int number;
    } cases[] = {{"en", 1}, {"zh", 2}, {"fr", 3}, {"dn", 4}, {"ja", 5},  {"ko", 6},
                 {"se", 7}, {"de", 0}, {"EN", 0}, {"ne", 0}, {"\0\0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(devices::DvdLanguageNumber(static_cast<BYTE>(c.letters[0]), static_cast<BYTE>(c.letters[1])),
                  c.number)
            << c.letters;
}

} // namespace
