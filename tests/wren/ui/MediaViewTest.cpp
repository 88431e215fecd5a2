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
            + " | next=" + TextOf(MVC_NEXTNAME) + " | number=" + TextOf(MVC_NUMBER) + " | count=" + TextOf(MVC_COUNT)
            + " | pos=" + TextOf(MVC_POSITION) + " | len=" + TextOf(MVC_LENGTH) + " | on=" + On();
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

// The first show starts the model once (its start-up reset). The source is
// taken at the show when the model played at attach, else before the first
// full paint; before each full paint the main zone's video is placed anew;
// the view's going gives the zone's video back (the window it asked for is
// forgotten and placed again at the next take) while the sound plays on.
TEST_F(MediaViewTest, TheShowStartsTheModelOnceAndTheVideoFollowsTheScreen)
{
    script.info.hasVideo = true;
    script.info.width = 320;
    script.info.height = 180;
    model->Video().SetRectangle(0, 0, 0, 800, 480);
    auto pop = [&] {
        frame->PopLayer(mediaviewtest::kSheetId);
        Pump();
    };
    const struct {
        const char* what;
        std::function<void()> act;
        Log calls;
        int windowMode;
        bool video, audio;
    } rows[] = {
        {"the first show, nothing playing",
         [&] { MakeSheet(), Push(); },
         {"system init", "take 5 zone 0"},
         -1,
         true,
         true},
        {"before a full paint", [&] { sheet->SetState(IXSS_RESUME, 0); }, {}, -1, true, true},
        {"the view goes", pop, {"release 4 zone 0"}, kMediaWindowUnset, false, true},
        {"shown again, playing",
         [&] {
             model->Targets().PlayTarget(2, TRUE);
             Settle();
             MakeSheet();
             Push();
         },
         {"take 4 zone 0"},
         -1,
         true,
         true},
        {"a full paint while playing", [&] { sheet->SetState(IXSS_RESUME, 0); }, {}, -1, true, true},
        {"the view goes while playing", pop, {"release 4 zone 0"}, kMediaWindowUnset, false, true},
    };
    Calls();
    for (const auto& row : rows) {
        row.act();
        Settle();
        EXPECT_EQ(row.calls, Calls()) << row.what;
        EXPECT_EQ(row.windowMode, model->Video().GetWindowMode()) << row.what;
        EXPECT_TRUE(model->GetStatus() & MMSB_VIDEOWANTED) << row.what;
        EXPECT_EQ(row.video, (model->GetStatus() & MSB_VIDEO0) != 0) << row.what;
        EXPECT_EQ(row.audio, (model->GetStatus() & MSB_AUDIO0) != 0) << row.what;
    }
    EXPECT_EQ(MMS_PLAYING, model->GetState()) << "the sound plays on";
    sheet = nullptr;
}

} // namespace

namespace {

class MediaViewTableTest : public MediaViewTest {
protected:
    void SetUp() override
    {
        MediaViewTest::SetUp();
        MakeSheet();
        served->storage = kStorage;
        PlayIndex(2);
        Push();
        Notices();
        Calls();
    }
};

TEST_F(MediaViewTableTest, EachNotificationShowsWhatItCarries)
{
    const int id = MODELID_MUSIC;
    const struct {
        const char* what;
        std::function<void()> act;
        int child; // 0: none checked
        const char* text;
        const char* on;
    } rows[] = {
        {"position", [&] { Post(MMN_POSITION, 83); }, MVC_POSITION, "00:01:23", "15"},
        {"position beyond the length", [&] { Post(MMN_POSITION, 300); }, MVC_POSITION, "", "15"},
        {"position now", [&] { Post(MVN_POSITIONNOW, 61); }, MVC_POSITION, "00:01:01", "15"},
        {"a new file is prepared", [&] { IxBroadcast(id, MME_PREPARING, 2); }, MVC_LENGTH, "", "3 15"},
        {"prepared with its length", [&] { Post(MMN_PREPARED, 245); }, MVC_LENGTH, "00:04:05", "15"},
        {"loop on, folder repeat", [&] { served->Targets().SetRepeatFolder(FALSE), Post(MMN_LOOP, 1); }, 0, "", "6 15"},
        {"loop off", [&] { Post(MMN_LOOP, 0); }, 0, "", "15"},
        {"random on, folder", [&] { Post(MMN_RANDOM, 1); }, 0, "", "9 15"},
        {"random off", [&] { Post(MMN_RANDOM, 0); }, 0, "", "15"},
        {"automatic stepping, folder", [&] { Post(MVN_AUTOSTEPON, 0); }, 0, "", "11 15"},
        {"automatic stepping off", [&] { Post(MVN_AUTOSTEPOFF, 0); }, 0, "", "15"},
        {"fast search forward", [&] { served->fastSpeed = 2, Post(MVN_FASTSEARCHON, 1); }, 0, "", "12 13 15"},
        {"fast search turns", [&] { served->fastSpeed = 0, Post(MVN_FASTSEARCHTURN, 1); }, 0, "", "12 14 15"},
        {"fast search off", [&] { Post(MVN_FASTSEARCHOFF, 1); }, 0, "", "15"},
        {"message 8 keeps the list", [&] { Post(MMN_FAILED, MVG_CONNECTION); }, MVC_NUMBER, "3", "25 15"},
        {"the next file hides the message", [&] { IxBroadcast(id, MME_PREPARING, 2); }, MVC_NUMBER, "3", "3 15"},
        {"an unplayable file skips", [&] { Post(MMN_FAILED, MMR_PLAYERFAILED); }, MVC_NUMBER, "4", "15"},
        {"message 11 skips", [&] { Post(MMN_RESET, 0); }, MVC_NUMBER, "5", "15"},
        {"preview started",
         [&] {
             served->previewing = TRUE;
             served->previewName = u"\\Storage Card\\Music\\Road Trip\\07 Rain Check.mp3";
             Post(MVN_PREVIEWSTART, 0);
         },
         MVC_TITLE, "07 Rain Check.mp3", "15"},
        {"preview ended",
         [&] {
             served->previewing = FALSE;
             Post(MVN_PREVIEWEND, 0);
         },
         MVC_TITLE, "05 Paper Moon.mp3", "15"},
    };
    for (const auto& row : rows) {
        row.act();
        Settle();
        if (row.child) {
            EXPECT_EQ(row.text, TextOf(row.child)) << row.what;
        }
        EXPECT_EQ(row.on, On()) << row.what;
    }
}

// A file chosen while the view waits for its layout (pushed, not painted
// yet): its name and folder are shown once the layout is done, not the
// names of the file before.
TEST_F(MediaViewTest, TheNamesOfAFileChosenBeforeTheLayoutAreShownAfterIt)
{
    MakeSheet();
    Push();
    ASSERT_EQ("01 Morning Drive.mp3", TextOf(MVC_TITLE));
    sheet->SetFlags(IXF_LAYOUTPENDING, 0);
    PlayIndex(2);
    ASSERT_TRUE(sheet->HasFlag(IXF_LAYOUTPENDING));
    Repaint();
    EXPECT_EQ("03 Blue Hour.mp3", TextOf(MVC_TITLE));
    EXPECT_NE(std::string::npos, TextOf(MVC_FOLDER).find("Road Trip"));
}

// A list whose every file fails: the view skips through it once and stops
// on the failure instead of going round it for ever.
TEST_F(MediaViewTest, AListOfFilesThatAllFailIsSkippedThroughOnce)
{
    MakeSheet();
    Push();
    script.open = platform::media::OpenResult::NotMedia;
    PlayIndex(1);
    for (int i = 0; i < 40; ++i)
        Settle();
    EXPECT_EQ(0, model->Targets().GetCurrentIndex()) << "each of the 12 files tried once, then the skipping stops";

    // A file that plays again starts a new count.
    script.open = platform::media::OpenResult::Ok;
    PlayIndex(3);
    script.open = platform::media::OpenResult::NotMedia;
    Post(MMN_FAILED, MMR_PLAYERFAILED);
    for (int i = 0; i < 40; ++i)
        Settle();
    EXPECT_EQ(2, model->Targets().GetCurrentIndex()) << "round the list to the file before the one that played";
}

TEST_F(MediaViewTableTest, EachButtonAsksTheModel)
{
    const struct {
        int code;
        DWORD trick;
        Log calls;
    } rows[] = {
        {MSC_PREVIOUS, 0, {"target scan 0"}},
        {MSC_NEXT, 0, {"target scan 1"}},
        {MVC_PREVTAG, 0, {"target scan 0"}},
        {MVC_NEXTTAG, 0, {"target scan 1"}},
        {MSC_SEARCHBACK, 0, {"skip scan 0"}},
        {MSC_SEARCHFORWARD, 0, {"skip scan 1"}},
        {MSC_SEARCHBACK, MTB_SKIP, {}}, // already skipping backward: plays on
        {MVC_SEARCHBACKSTEP, 0, {"fast back 1"}},
        {MVC_SEARCHBACKRUN, 0, {"fast back 0"}},
        {MVC_SEARCHFWDSTEP, 0, {"fast forward 1"}},
        {MVC_SEARCHFWDRUN, 0, {"fast forward 0"}},
        {MVC_SEARCHFWDRUN, MTB_FASTSEARCH, {}}, // the continuous search runs: plays on
        {MVC_AUTOSTEPBACK, 0, {"auto step 1"}},
        {MVC_AUTOSTEPFWD, 0, {"auto step 0"}},
        {MVC_PREVIEWPREV, 0, {"preview 1"}},
        {MVC_PREVIEWNEXT, 0, {"preview 0"}},
        {MVC_PREVIEWPLAY, 0, {"play previewed"}},
    };
    for (const auto& row : rows) {
        served->SetTrickBits(row.trick);
        sheet->ActionIsInvoked(row.code, AEV_DEFAULT, 0);
        EXPECT_EQ(row.calls, Calls()) << row.code;
    }
    served->SetTrickBits(0);
    sheet->ActionIsInvoked(MVC_STORAGE, AEV_DEFAULT, kStorage);
    EXPECT_EQ((Log{"select storage 10"}), Calls());
    sheet->ActionIsInvoked(MVC_STORAGE, AEV_DEFAULT, 0);
    EXPECT_EQ(Log{}, Calls()) << "no storage named";

    sheet->ActionIsInvoked(MSC_PAUSE, AEV_DEFAULT, 0);
    Settle();
    EXPECT_EQ(MMS_PAUSED, model->GetState());
    EXPECT_TRUE(Visible(MSC_PLAY));
    sheet->ActionIsInvoked(MSC_PLAY, AEV_DEFAULT, 0);
    Settle();
    EXPECT_EQ(MMS_PLAYING, model->GetState());
    EXPECT_TRUE(Visible(MSC_PAUSE));
}

// The repeat and random selections of a sheet: the play mode they leave,
// the notifications the model posts (8 target, 209 loop, 210 random) and the
// indicators on.
TEST_F(MediaViewTableTest, RepeatAndRandomSelections)
{
    enum Start { None, One, Folder, RandomAll, RandomFolder };
    const struct {
        Start start;
        std::function<void()> act;
        const char* mode; // "one", "folder", "all" and "+random"
        const char* heard;
        const char* on;
    } rows[] = {
        {None, [&] { sheet->ToggleLoop(TRUE); }, "one", "0x08", "5 15"},
        {One, [&] { sheet->ToggleLoop(TRUE); }, "all", "0x08", "15"},
        {Folder, [&] { sheet->ToggleLoop(TRUE); }, "all", "0x08", "15"},
        {RandomAll, [&] { sheet->ToggleLoop(TRUE); }, "one", "0xd2 0x08", "15"}, // no repeat notification
        {One, [&] { sheet->ToggleLoop(FALSE); }, "one", "", "5 15"},
        {Folder, [&] { sheet->SetRepeatOneMode(); }, "one", "0x08", "5 15"},
        {RandomFolder, [&] { sheet->SetRepeatOneMode(); }, "one", "0xd2 0x08", "5 15"},
        {One, [&] { sheet->SetRepeatFolderMode(); }, "folder", "0x08", "6 15"},
        {Folder, [&] { sheet->SetRepeatFolderMode(); }, "folder", "", "6 15"},
        {Folder, [&] { sheet->SetRepeatAllMode(); }, "all", "0x08", "15"},
        {None, [&] { sheet->LoopOff(); }, "all", "", "15"},
        {None, [&] { sheet->ToggleRandom(TRUE); }, "all+random", "0xd2 0x08", "7 15"},
        {One, [&] { sheet->ToggleRandom(TRUE); }, "all+random", "0xd2 0x08", "7 15"},
        {RandomFolder, [&] { sheet->ToggleRandom(TRUE); }, "all", "0xd2 0x08", "15"},
        {RandomFolder, [&] { sheet->ToggleRandom(FALSE); }, "all+random", "0x08", "7 15"},
        {None, [&] { sheet->SetRandomFolderMode(); }, "folder+random", "0xd2 0x08", "9 15"},
        {RandomAll, [&] { sheet->SetRandomFolderMode(); }, "folder+random", "0x08", "9 15"},
        {RandomFolder, [&] { sheet->SetRandomFolderMode(); }, "folder+random", "", "9 15"},
        {RandomFolder, [&] { sheet->SetRandomAllMode(); }, "all+random", "0x08", "7 15"},
        {RandomAll, [&] { sheet->RandomOff(); }, "all", "0xd2 0x08", "15"},
        {Folder, [&] { sheet->RandomOff(); }, "all", "0xd2 0x08", "15"},
        {None, [&] { sheet->RandomOff(); }, "all", "", "15"},
        // The buttons: selecting the random kind that is on turns random off.
        {RandomFolder, [&] { sheet->ActionIsInvoked(MVC_RANDOMFOLDER, AEV_DEFAULT, 0); }, "all", "0xd2 0x08", "15"},
        {RandomAll, [&] { sheet->ActionIsInvoked(MVC_RANDOMALL, AEV_DEFAULT, 0); }, "all", "0xd2 0x08", "15"},
        {RandomAll, [&] { sheet->ActionIsInvoked(MVC_RANDOMFOLDER, AEV_DEFAULT, 0); }, "folder+random", "0x08", "9 15"},
        {None, [&] { sheet->ActionIsInvoked(MVC_RANDOMALL, AEV_DEFAULT, 0); }, "all+random", "0xd2 0x08", "7 15"},
        {One, [&] { sheet->ActionIsInvoked(MVC_REPEATONE, AEV_DEFAULT, 0); }, "all", "0x08", "15"},
        {None, [&] { sheet->ActionIsInvoked(MVC_REPEATFOLDER, AEV_DEFAULT, 0); }, "folder", "0x08", "6 15"},
    };
    for (const auto& row : rows) {
        served->Targets().ClearRepeat(FALSE);
        served->Targets().SetRandom(FALSE, FALSE);
        if (row.start == One)
            served->Targets().SetRepeatOne(FALSE);
        if (row.start == Folder || row.start == RandomFolder)
            served->Targets().SetRepeatFolder(FALSE);
        if (row.start == RandomAll || row.start == RandomFolder)
            served->Targets().SetRandom(TRUE, FALSE);
        Settle();
        sheet->RefreshModes();
        if (row.start == None || row.start == RandomAll || row.start == One)
            sheet->ShowRepeatIndicator(row.start == One);
        sheet->ShowRandomIndicator(served->Targets().IsRandom());
        Notices();
        row.act();
        std::string mode = served->Targets().IsRepeatOne() ? "one"
            : served->Targets().IsRepeatFolder()           ? "folder"
                                                           : "all";
        if (served->Targets().IsRandom())
            mode += "+random";
        EXPECT_EQ(row.mode, mode) << "row " << (&row - rows);
        EXPECT_EQ(row.heard, Heard()) << "row " << (&row - rows);
        EXPECT_EQ(row.on, On()) << "row " << (&row - rows);
    }
}

} // namespace

namespace {

// The four bases side by side: the source each takes (and where), and each
// one's screen in a state of its own.
TEST_F(MediaViewTest, EachVariantTakesItsSourceAndShows)
{
    model->SetOptions(MMO_PLAYONTAKE);
    center->Sources().RequestSource(served, MRF_AUDIO, ZONE_MAIN);
    model->Targets().PlayTarget(4, TRUE);
    Settle();
    model->SeekTo(83);
    Settle();
    center->Sources().ReleaseSource(served, MRF_ALL, ZONE_MAIN);
    Settle();
    const struct {
        const char* name;
        std::function<CMediaView*()> make;
        std::vector<int> without;
        std::function<void()> state;
        Log takes;
        const char* position;
    } rows[] = {
        {"Sheet",
         [&] { return new CMediaSheet(0, 0, served); },
         {MVC_COUNT},
         [&] { sheet->SetRepeatOneMode(); },
         {"take 5 zone 0"},
         "00:01:23"},
        {"OSD",
         [&] { return new CMediaOSDView(0, served); },
         {MVC_LENGTH, MVC_PREVNAME, MVC_NEXTNAME},
         [&] { sheet->ToggleRandom(TRUE); },
         {"take 1 zone 0"},
         "00:01:23/00:04:05"},
        {"PIP",
         [&] { return new CMediaPIPView(0, 0, served); },
         {MVC_PARK, MVC_PREVNAME, MVC_NEXTNAME}, // random neighbours
         [&] { sheet->SetRandomFolderMode(); },
         {"take 5 zone 0"},
         "00:01:23"},
        {"Zone",
         [&] { return new CZoneMediaView(ZONE_SECOND, served); },
         {MVC_NUMBER},
         [&] { sheet->SetRepeatFolderMode(); },
         {"take 1 zone 1"},
         "00:01:23"},
    };
    for (const auto& row : rows) {
        served->Targets().ClearRepeat(FALSE);
        served->Targets().SetRandom(FALSE, FALSE);
        served->AddRef();
        MakeSheet(row.without, row.make());
        Calls();
        Push();
        row.state();
        Settle();
        Post(MMN_POSITION, 83);
        Repaint();
        Log takes;
        for (const auto& call : Calls())
            if (call.rfind("take", 0) == 0)
                takes.push_back(call);
        EXPECT_EQ(row.takes, takes) << row.name;
        EXPECT_EQ(row.position, TextOf(MVC_POSITION)) << row.name;
        EXPECT_TRUE(screenshot::ScreenMatchesReference(row.name)) << row.name;
        frame->PopLayer(mediaviewtest::kSheetId);
        Pump();
        // Each row starts with nothing held; taking the source plays on.
        center->Sources().ReleaseSource(served, MRF_ALL, takes.empty() ? ZONE_MAIN : takes[0].back() - '0');
        Settle();
    }
}

// A screen without the length text shows "position/length" in the position
// text; a screen with both number texts shows the count and the number
// alone; an empty list shows neither and asks for a storage.
TEST_F(MediaViewTest, CountNumberAndTheScanWatch)
{
    served->Targets().ClearTargets();
    MakeSheet();
    Push();
    auto* media = static_cast<CMediaSheet*>(sheet);
    EXPECT_EQ(MVS_NOSTORAGE, media->GetScanMode());
    EXPECT_EQ(MVS_PANEL, media->GetStoragePopupState());
    EXPECT_EQ("1", On());
    EXPECT_EQ("", TextOf(MVC_COUNT));
    EXPECT_EQ("", TextOf(MVC_NUMBER));

    // The scan starts: the storage entry goes, the scan entry comes.
    served->scanning = TRUE;
    served->storage = kStorage;
    Post(MVN_SCANSTART, 0);
    EXPECT_EQ(MVS_NONE, media->GetStoragePopupState());
    EXPECT_EQ(MVS_PANEL, media->GetScanPopupState());
    EXPECT_EQ("2 15", On());
    // The scan ends with nothing found: message 10 keeps the (empty) list.
    served->scanning = FALSE;
    Post(MVN_SCANEND, 0);
    EXPECT_EQ(MVS_NONE, media->GetScanPopupState());
    EXPECT_EQ("26 15", On());
}

} // namespace
