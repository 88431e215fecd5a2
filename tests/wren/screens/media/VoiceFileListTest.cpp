// The file list offered to the voice program: where it starts, its flags,
// how many entries it sends and the message's bytes.
#include "Source/screens/media/VoiceFileList.h"
#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

IxStringArray Targets(int n)
{
    IxStringArray list;
    for (int i = 0; i < n; ++i) {
        const std::u16string path = u"\\Storage Card\\Music\\" + platform::FromUtf8(std::to_string(i)) + u".mp3";
        list.AddText(path.c_str());
    }
    return list;
}

TEST(VoiceFileList, StartFlagsAndCount)
{
    const struct {
        int n, current, direction;
        int first, count;
        bool previous, next;
    } cases[] = {
        {3, 0, VFL_CURRENT, 0, 3, false, false},  // fewer files than a page
        {3, 0, VFL_PREVIOUS, 0, 3, false, false}, // never below the first file
        {12, 2, VFL_PREVIOUS, 0, 5, false, true}, // the five before start at 0, not at -3
        {12, 7, VFL_PREVIOUS, 2, 5, true, true},  // the five before
        {12, 7, VFL_CURRENT, 7, 5, true, true},   // from the current file
        {12, 7, VFL_NEXT, 12, 0, true, true},     // past the end: nothing filled
        {12, 3, VFL_NEXT, 8, 4, false, true},     // the last page holds four: four are sent
        {10, 9, VFL_CURRENT, 9, 1, true, false},  // one left: one is sent
        {10, 4, 7, 0, 5, false, true},            // another direction: from the first file
    };
    for (const auto& c : cases) {
        const CVoiceFileList list = BuildVoiceFileList(Targets(c.n), c.current, c.direction);
        SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.current) + " " + std::to_string(c.direction));
        EXPECT_EQ(list.nCount, c.count);
        EXPECT_EQ(list.bHasPrevious != 0, c.previous);
        EXPECT_EQ(list.bHasNext != 0, c.next);
        if (c.count > 0) {
            EXPECT_EQ(platform::ToUtf8(list.titles[0].Text()), std::to_string(c.first));
            EXPECT_EQ(platform::ToUtf8(list.paths[0].Text()),
                      "\\Storage Card\\Music\\" + std::to_string(c.first) + ".mp3");
        }
    }
}

TEST(VoiceFileList, MessageBytes)
{
    const CVoiceFileList list = BuildVoiceFileList(Targets(3), 0, VFL_CURRENT);
    const std::vector<BYTE> bytes = EncodeVoiceFileList(list);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>((3 * kVoiceEntryChars + 5) * 2));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, kVoiceEntryChars);
    EXPECT_EQ(bytes[4] | bytes[5], 0);
    EXPECT_EQ(bytes[6] | bytes[7] << 8 | bytes[8] << 16 | bytes[9] << 24, 3);
    const std::size_t second = 10 + 2 * kVoiceEntryChars;
    EXPECT_EQ(bytes[second], '1');
    EXPECT_EQ(bytes[second + 1], 0);
    EXPECT_EQ(bytes[second + 2], 0); // zero-padded after the title
}

} // namespace
