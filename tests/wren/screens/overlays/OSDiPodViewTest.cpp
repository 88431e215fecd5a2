// The iPod's title bar over the iPod models and the board's iPod, in an
// overlay layer of its own on the manual clock: the music side with a
// browsed song's name in the highlight font as the driver sees it; the
// browse keys resting for 2 s (music) or 3 s (video) after a change; three
// steps within 500 ms playing only the third; the steps wrapping at both
// ends of the list and following the shuffle order; the side shown by the
// iPod screens' preference, the video request and an attach.
#include "Source/screens/overlays/OSDiPodView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/MarqueeText.h"
#include "Source/base/IpodFlags.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/UnitFonts.h"
#include "tests/common/Screenshot.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/models/IpodFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ipodtest;

class OSDiPodViewTest : public IpodFixture {
protected:
    void SetUp() override
    {
        IpodFixture::SetUp();
        unitpictures::Put(unit.Root(), {"OSD", "Basic"});
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        ResetIpodFlags();
    }
    void TearDown() override
    {
        if (frame->IsLayerShown(FID_OSD))
            frame->PopLayer(FID_OSD);
        Pump();
        ResetIpodFlags();
        IpodFixture::TearDown();
    }
    // The music model plays the first song; the bar stands over it, the
    // song's name held for its time and gone back to the normal font.
    // preference: the iPod page preference the frame finds (the attach of
    // the first song sets it to the music page).
    void ShowBar(DWORD preference = 1)
    {
        PlayFirstSong();
        s_fiPodAttached = preference;
        layer = new COverlaySheet(OSD_TIMEOUT);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, OSD_WIDTH, OSD_HEIGHT, FID_OSD, IXF_HIDDEN);
        layer->Create(&params);
        music->AddRef();
        bar = new COSDiPodFrame(music, nullptr);
        params.Clear();
        params.Set(0, 0, OSD_WIDTH, OSD_HEIGHT, FID_IPOD, IXF_CREATEONACTIVATE);
        bar->Create(&params);
        layer->AddPage(bar);
        ASSERT_TRUE(frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY));
        layer->SetPage(2, FID_IPOD, 0);
        Run();
        Wait(OSDIPOD_VIDEONAMEMS);
    }
    COSDiPodView* Side() const { return dynamic_cast<COSDiPodView*>(bar->GetActivePage()); }
    // The bar's own steps on the manual clock, without the bridges' passes
    // (whose waits for the iPod move the clock).
    void Settle()
    {
        Pump();
        kernel->DrainQueue();
        Pump();
    }
    void Wait(int ms)
    {
        clock.Advance(static_cast<std::uint64_t>(ms));
        Pump();
        frame->SyncTimers();
        Settle();
    }
    void Key(int code, int kind)
    {
        PushGlobalAction(code, kind, 0);
        Settle();
    }
    void Next() { Key(FID_EXT_SEEKUPHELD, AEV_HOLDSTART); }
    void Previous() { Key(FID_EXT_SEEKDOWNHELD, AEV_HOLDSTART); }
    bool Shown(int id) const
    {
        IxElement* child = Side()->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    // The name's font (the name itself is the screenshots').
    int Font() const
    {
        auto* text = dynamic_cast<IxMarqueeText*>(Side()->FindElement(IXFIND_ID, MSC_INFO2, nullptr, nullptr, nullptr));
        return text ? text->GetFont() : -1;
    }

    COverlaySheet* layer = nullptr;
    COSDiPodFrame* bar = nullptr;
};

TEST_F(OSDiPodViewTest, TheMusicBarWithABrowsedNameInTheHighlightFont)
{
    ShowBar();
    ASSERT_EQ(Playing(), 0);
    EXPECT_EQ(Font(), PopupFont(OSDBAR_FONTNORMAL));
    Next();
    EXPECT_EQ(Font(), PopupFont(OSDBAR_FONTHIGHLIGHT));
    EXPECT_EQ(Side()->GetBrowseIndex(), 1);
    // The time played as the model last told it (the iPod's own clock runs
    // with the bridge's waits).
    Key(MODELID_IPODAUDIO, AUXN_POSITION);
    // Up, as the shell answers the bar's asks.
    layer->ShowLayer(TRUE);
    InvalidateRect(hwnd, nullptr, FALSE);
    Pump();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(OSDiPodViewTest, BrowseKeysRestWhileAChangedNameStands)
{
    ShowBar();
    struct Row {
        bool music;
        int heldMs;
        int stepped; // the index a step after the wait goes to
    };
    // The song plays the first of eight; the film is the only one.
    for (const Row row : {Row{true, OSDIPOD_MUSICNAMEMS, 1}, Row{false, OSDIPOD_VIDEONAMEMS, 0}}) {
        SCOPED_TRACE(row.music ? "music" : "video");
        if (!row.music) {
            // The film plays.
            MakeMovie();
            movie->DeviceStateIsChanged(DEVNO_IPOD, AEV_ATTACH);
            center->Sources().RequestSource(movie, MRF_AUDIO, ZONE_MAIN);
            Run();
            Key(FID_IPOD_VIDEO, AEV_DEFAULT);
            ASSERT_EQ(Side()->GetId(), FID_IPOD_VIDEO);
        }
        COSDiPodView* side = Side();
        const int model = row.music ? MODELID_IPODAUDIO : MODELID_IPODVIDEO;
        Key(model, AUXN_PLAYOUTCOME);
        frame->SyncTimers(); // the timer set outside the kernel's handlers starts now
        EXPECT_EQ(Font(), PopupFont(OSDBAR_FONTPENDING));
        Wait(row.heldMs - 10);
        EXPECT_TRUE(side->IsNameHeld());
        Next();
        EXPECT_EQ(side->GetBrowseIndex(), -1) << "a key while the name stands";
        Wait(10);
        EXPECT_FALSE(side->IsNameHeld());
        EXPECT_EQ(Font(), PopupFont(OSDBAR_FONTNORMAL));
        Next();
        EXPECT_EQ(side->GetBrowseIndex(), row.stepped);
        EXPECT_EQ(Font(), PopupFont(OSDBAR_FONTHIGHLIGHT));
        Wait(OSDIPOD_SELECTMS + row.heldMs);
    }
}

TEST_F(OSDiPodViewTest, ThreeStepsWithinTheSelectDelayPlayOnlyTheThird)
{
    ShowBar();
    for (int step = 0; step < 3; ++step) {
        Next();
        Wait(OSDIPOD_SELECTMS / 3);
    }
    EXPECT_EQ(Side()->GetBrowseIndex(), 3);
    EXPECT_EQ(Playing(), 0);
    Wait(OSDIPOD_SELECTMS - OSDIPOD_SELECTMS / 3 - 1);
    EXPECT_EQ(Playing(), 0);
    Wait(1);
    // The screen saver waits while the song starts, and no longer.
    EXPECT_TRUE(frame->IsLayerShown(OSDIPOD_WAITLAYER));
    Run();
    EXPECT_EQ(Playing(), 3);
    Wait(OSDIPOD_VIDEONAMEMS);
    EXPECT_FALSE(frame->IsLayerShown(OSDIPOD_WAITLAYER));
    EXPECT_EQ(Side()->GetBrowseIndex(), -1);
}

TEST_F(OSDiPodViewTest, StepsWrapAtBothEndsAndFollowTheShuffleOrder)
{
    ShowBar();
    Previous();
    EXPECT_EQ(Side()->GetBrowseIndex(), 7);
    Next();
    EXPECT_EQ(Side()->GetBrowseIndex(), 0);
    Wait(OSDIPOD_SELECTMS + OSDIPOD_MUSICNAMEMS);
    // Shuffled, the steps go through the order from the song's place in it.
    music->SeedShuffle(7);
    music->IPodSetShuffle(TRUE, TRUE);
    Run();
    Wait(OSDIPOD_MUSICNAMEMS);
    const int from = music->IPodGetShufflePos();
    const int count = music->IPodGetShuffleCount();
    ASSERT_EQ(count, 8);
    Next();
    const int expected = music->IPodGetShuffledTrack((from + 1) % count);
    EXPECT_EQ(Side()->GetBrowseIndex(), expected);
    EXPECT_EQ(music->IPodGetShufflePos(), (from + 1) % count);
}

TEST_F(OSDiPodViewTest, TheSideByPreferenceRequestAndAttach)
{
    MakeMovie();
    ShowBar(0);
    EXPECT_EQ(Side()->GetId(), FID_IPOD_VIDEO);
    Key(IXA_DEVICEEVENT, AEV_ATTACH);
    EXPECT_EQ(Side()->GetId(), FID_IPOD_VIDEO) << "another device";
    PushGlobalAction(IXA_DEVICEEVENT, AEV_ATTACH, DEVNO_IPOD);
    Run(2);
    EXPECT_EQ(Side()->GetId(), FID_IPOD_MUSIC);
    Key(FID_IPOD_VIDEO, AEV_DEFAULT);
    EXPECT_EQ(Side()->GetId(), FID_IPOD_VIDEO);
}

TEST_F(OSDiPodViewTest, ASideWithNothingToPlayHandsOverToTheOtherAfterASecondAndAHalf)
{
    MakeMovie();
    ShowBar();
    ASSERT_EQ(Side()->GetId(), FID_IPOD_MUSIC);
    Side()->ShowMessage(MSG_MODELERROR);
    frame->SyncTimers(); // the timer set outside the kernel's handlers starts now
    EXPECT_EQ(s_fiPodNoMusicFile, 1u);
    Wait(OSDIPOD_SWITCHMS - 1);
    EXPECT_EQ(Side()->GetId(), FID_IPOD_MUSIC);
    Wait(1);
    EXPECT_EQ(Side()->GetId(), FID_IPOD_VIDEO);
}

TEST_F(OSDiPodViewTest, ASideWithNothingToPlayStaysWhenTheOtherFoundNothingEither)
{
    MakeMovie();
    ShowBar();
    s_fiPodNoPlayableFile = 1;
    Side()->ShowMessage(MSG_MODELERROR);
    frame->SyncTimers();
    Wait(OSDIPOD_SWITCHMS);
    EXPECT_FALSE(kernel->IsTimerSet(Side(), Side()->SwitchTimerId()));
    EXPECT_EQ(Side()->GetId(), FID_IPOD_MUSIC);
}

TEST_F(OSDiPodViewTest, AnIpodPulledOutShowsTheSidesLabelInPlaceOfTheName)
{
    ShowBar();
    Key(MODELID_IPODAUDIO, AUXN_PLAYOUTCOME);
    ASSERT_FALSE(Shown(OSDIPOD_MUSICLABEL));
    ASSERT_TRUE(Shown(MSC_INFO2));
    PushGlobalAction(IXA_DEVICEEVENT, AEV_DETACH, DEVNO_IPOD);
    Settle();
    EXPECT_TRUE(Shown(OSDIPOD_MUSICLABEL));
    EXPECT_FALSE(Shown(MSC_INFO2));
    Key(MODELID_IPODAUDIO, AUXN_POSITION);
    // Up, as the shell answers the bar's asks.
    layer->ShowLayer(TRUE);
    InvalidateRect(hwnd, nullptr, FALSE);
    Pump();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
