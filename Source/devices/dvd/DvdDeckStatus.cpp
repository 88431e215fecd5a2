/*
 * Sets the deck status words by inclusive ranges for a new record, a reset, a new disc and a disc
 * leaving, and maps the deck's disc and language codes to the unit's numbers.
 */
#include "Source/devices/dvd/DvdDeckStatus.h"

#include <initializer_list>
#include <iterator>
#include <utility>

namespace devices {

namespace {

// Inclusive ranges of words and the value each takes.
struct WordFill {
    int first;
    int last;
    int value;
};

// Each range is inclusive, so {28, 32, -1} sets five words; a later range overwrites an earlier
// one.
void Fill(std::array<int, DVDDeckStatus::kWords>* words, std::initializer_list<WordFill> fills)
{
    for (const WordFill& fill : fills)
        for (int i = fill.first; i <= fill.last; ++i)
            (*words)[i] = fill.value;
}

} // namespace

void DVDDeckStatus::Initialize()
{
    // Every word starts at 0, the listed ranges become -1, and word 48 takes the highlight growth
    // step.
    words.fill(0);
    highlights.clear();
    Fill(&words,
         {{0, 13, -1},
          {17, 18, -1},
          {21, 25, -1},
          {28, 32, -1},
          {35, 41, -1},
          {43, 44, -1},
          {54, 59, -1},
          {48, 48, kHighlightGrowth}});
}

void DVDDeckStatus::Reset()
{
    // Unlike Initialize, words outside these ranges, such as 21 to 23 and 48, keep their values.
    Fill(&words,
         {{0, 13, -1},
          {17, 18, -1},
          {24, 25, -1},
          {28, 32, -1},
          {39, 40, -1},
          {44, 44, -1},
          {54, 59, -1},
          {14, 16, 0},
          {33, 34, 0},
          {47, 47, 0},
          {49, 53, 0}});
    highlights.clear();
}

void DVDDeckStatus::ForgetDisc()
{
    // Words 0 to 3 stay, as do 19 to 23 and 35 to 43.
    Fill(&words,
         {{4, 13, -1},
          {17, 18, -1},
          {24, 25, -1},
          {28, 32, -1},
          {44, 44, -1},
          {14, 16, 0},
          {33, 34, 0},
          {47, 47, 0},
          {49, 49, 0}});
    highlights.clear();
}

void DVDDeckStatus::ForgetPlay()
{
    // Nine words, TitleCount (5) through VideoTime0 (13), become -1.
    Fill(&words, {{static_cast<int>(DvdWord::TitleCount), static_cast<int>(DvdWord::VideoTime0), -1}});
}

DvdDisc DvdDiscOfCode(int code)
{
    // Several deck codes can share one kind (4 and 6 both give VideoCd), and any unlisted code
    // gives Unreadable.
    switch (code) {
    case 0:
        return DvdDisc::None;
    case 1:
        return DvdDisc::Unread;
    case 2:
    case 3:
        return DvdDisc::Video;
    case 4:
    case 6:
        return DvdDisc::VideoCd;
    case 5:
    case 7:
        return DvdDisc::AudioCd;
    case 8:
    case 9:
    case 10:
        return DvdDisc::Data;
    case 11:
        return DvdDisc::Code11;
    default:
        return DvdDisc::Unreadable;
    }
}

int DvdLanguageNumber(BYTE first, BYTE second)
{
    static constexpr std::pair<char, char> kLetters[]
        = {{'e', 'n'}, {'z', 'h'}, {'f', 'r'}, {'d', 'n'}, {'j', 'a'}, {'k', 'o'}, {'s', 'e'}};
    // The number is the pair's place in the table counted from 1, so "fr", third, gives 3.
    for (int i = 0; i < static_cast<int>(std::size(kLetters)); ++i)
        if (first == static_cast<BYTE>(kLetters[i].first) && second == static_cast<BYTE>(kLetters[i].second))
            return i + 1;
    return 0;
}

} // namespace devices
