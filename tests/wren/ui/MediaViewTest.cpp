// The media view and the media sheet over a file model on the fake media
// engine: the playing screen (screenshot), what each notification shows,
// what each button asks of the model, the repeat and random selections with
// their notifications and indicators, messages, and the variants' sources.
#include "Source/ui/MediaView.h"

#include "tests/wren/ui/MediaViewFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using mediaviewtest::Log;
using mediaviewtest::MediaViewFixture;

class MediaViewTest : public MediaViewFixture {
protected:
    // The displays of the sheet in one line.
    std::string Display()
    {
        return "folder=" + TextOf(MVC_FOLDER) + " | title=" + TextOf(MVC_TITLE) + " | prev=" + TextOf(MVC_PREVNAME)
            + " | next=" + TextOf(MVC_NEXTNAME) + " | number=" + TextOf(MVC_NUMBER) + " | count="
            + TextOf(MVC_COUNT) + " | pos=" + TextOf(MVC_POSITION) + " | len=" + TextOf(MVC_LENGTH)
            + " | on=" + On();
    }
    // The model's notifications since the last call, by code.
    std::string Heard()
    {
        std::string out;
        for (const auto& line : Notices())
            out += (out.empty() ? "" : " ") + line.substr(0, line.find(' '));
        return out;
    }
};

TEST_F(MediaViewTest, PlayingScreenShowsTitleFolderNumberTimesModesAndMarks)
{
    MakeSheet({MVC_COUNT});
    served->storage = kStorage;
    PlayIndex(2);
    ASSERT_EQ(model->GetState(), MMS_PLAYING);
    Push();
    ASSERT_EQ(model->GetState(), MMS_PLAYING);
    model->SeekTo(83);
    Settle();
    Post(MMN_POSITION, 83);
    sheet->SetRepeatFolderMode();
    Settle();
    served->aPoint = 40;
    Post(MVN_APOINT, 0);
    served->bPoint = 150;
    Post(MVN_BPOINT, 0);
    Repaint();
    EXPECT_EQ("folder=\\Music\\Road Trip | title=03 Blue Hour.mp3 | prev=02 Coastline.mp3 | next=04 Night Bus.mp3 | "
              "number=3/12 | count=- | pos=00:01:23 | len=00:04:05 | on=6 15",
              Display());
    EXPECT_EQ(40, bar->GetFirstMark());
    EXPECT_EQ(150, bar->GetSecondMark());
    EXPECT_TRUE(Visible(MSC_PAUSE));
    EXPECT_FALSE(Visible(MSC_PLAY));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
