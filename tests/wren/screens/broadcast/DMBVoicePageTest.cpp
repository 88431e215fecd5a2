// The DMB channel list's pages for the voice controller: where each page
// starts and how many names it counts at the start, middle and end of the
// list (never below none, above five, or past the band), and the record's
// bytes.
#include "Source/screens/broadcast/DMBVoicePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PageCase {
    const char* what;
    int first, last, current, page;
    int start, count, before, after;
};

TEST(DMBVoicePageTest, PagesAtTheStartMiddleAndEndOfTheList)
{
    const PageCase cases[] = {
        {"start, the page before: none", 0, 20, 0, 0, 0, 0, 0, 1},
        {"start, the current page", 0, 20, 0, 1, 0, 5, 0, 1},
        {"start, the page after", 0, 20, 0, 2, 5, 5, 1, 1},
        {"middle, the page before", 0, 20, 10, 0, 5, 5, 1, 1},
        {"middle, near the start: from the first", 0, 20, 3, 0, 0, 3, 0, 1},
        {"middle, the current page", 0, 20, 10, 1, 10, 5, 1, 1},
        {"middle, the page after", 0, 20, 10, 2, 15, 5, 1, 0},
        {"end, the current page", 0, 20, 18, 1, 18, 2, 1, 0},
        {"end, the page after lies past the band: none", 0, 20, 18, 2, 23, 0, 1, 0},
        {"end, the last channel", 0, 20, 20, 2, 25, 0, 1, 0},
        {"a short list, the page after", 0, 3, 0, 2, 5, 0, 1, 0},
        {"another page", 0, 20, 10, 3, 0, 0, 0, 1},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const DmbVoicePage page = MakeDmbVoicePage(c.first, c.last, c.current, c.page);
        EXPECT_EQ(page.start, c.start);
        EXPECT_EQ(page.count, c.count);
        EXPECT_EQ(page.before, c.before);
        EXPECT_EQ(page.after, c.after);
    }
}

TEST(DMBVoicePageTest, TheRecordByteForByte)
{
    const DmbVoicePage page = MakeDmbVoicePage(0, 20, 10, 1);
    const std::vector<BYTE> bytes = EncodeDmbVoicePage(page, [](int channel) {
        const std::string name = "CH" + std::to_string(channel);
        return IxString(std::u16string(name.begin(), name.end()).c_str());
    });
    ASSERT_EQ(bytes.size(), std::size_t{(5 * 80 + 5) * 2});
    const std::vector<BYTE> header{1, 1, 80, 0, 0, 0, 5, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 10), header);
    // Slot 0 is "CH10", slot 4 "CH14", each zero-filled to 80 characters.
    EXPECT_EQ(bytes[10], 'C');
    EXPECT_EQ(bytes[12], 'H');
    EXPECT_EQ(bytes[14], '1');
    EXPECT_EQ(bytes[16], '0');
    EXPECT_EQ(bytes[18], 0);
    EXPECT_EQ(bytes[10 + 4 * 160 + 6], '4');
    EXPECT_EQ(bytes.back(), 0);
    // A page without names is the header alone.
    EXPECT_EQ(EncodeDmbVoicePage(MakeDmbVoicePage(0, 20, 18, 2), nullptr).size(), std::size_t{10});
}

} // namespace
