// The model-bound source sheet against a fake source model: each model
// notification and the sheet's reaction, taking the source, the device
// cycle, the child commands, the message timer on the manual clock, and the
// standard children a concrete sheet may lack.
#include "Source/ui/ModelSheet.h"
#include "Source/ui/SheetCodes.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/ui/SourceSheetFixture.h"

#include <functional>

namespace {

using namespace sheettest;

// Fixture for the model-bound sheet tests: it adds the steps that remove the sheet, deliver a
// child click and read a displayed field by name, so that table rows can state their expectations
// as strings.
class ModelSheetTest : public SourceSheetFixture {
protected:
    // Each row of a table test pops the sheet it pushed; the fixture's sheet and bar pointers are
    // cleared afterwards so nothing reaches the removed layer.
    void Pop()
    {
        frame->PopLayer(kSheetId);
        Pump();
        sheet = nullptr;
        bar = nullptr;
    }
    // A child's click notice, as the queue delivers it.
    void Click(int id)
    {
        // Draining the kernel queue makes the sheet handle the click before Click returns.
        // SyncTimers then registers any timer the command started, so a following Tick can fire
        // it.
        PushGlobalAction(id, AEV_CLICK, 0);
        IxGetKernel()->DrainQueue();
        frame->SyncTimers();
    }
    // Maps a name from a row's expected fields to what the sheet shows. For "buttons", each
    // visible play or pause button adds its word, so "" means neither is visible and "playpause"
    // means both are. An unknown name yields "?", so a misspelt row fails instead of matching.
    std::string Field(const std::string& name)
    {
        if (name == "panels")
            return Panels();
        if (name == "status")
            return std::to_string(sheet->GetStatusState());
        if (name == "buttons")
            return std::string(Visible(MSC_PLAY) ? "play" : "") + (Visible(MSC_PAUSE) ? "pause" : "");
        // Names whose value is simply the text of one child, looked up by child id.
        static const std::pair<const char*, int> kTexts[] = {
            {"position", MSC_POSITION},  {"length", MSC_LENGTH}, {"total", MSC_TRACKTOTAL},
            {"number", MSC_TRACKNUMBER}, {"info1", MSC_INFO1},   {"info2", MSC_INFO2},
        };
        for (const auto& [text, id] : kTexts)
            if (name == text)
                return TextOf(id);
        return "?";
    }
};

// One notification case. `before` edits the fake model's state, `kind` and `value` are posted as
// the notice, `calls` is the model log the notice must produce, and `shows` lists field names with
// their expected text.
struct NoticeRow {
    const char* name;
    std::function<void(FakeSource::State&)> before;
    int kind;
    LPARAM value;
    Log calls;
    std::vector<std::pair<std::string, std::string>> shows;
};

TEST_F(ModelSheetTest, EachNotificationOfTheModelHasItsReaction)
{
    auto none = [](FakeSource::State&) {};
    // Times are formatted as hh:mm:ss, so 3725 s is 1 h 2 min 5 s and shows "01:02:05". A position
    // of 65 past a length of 60 leaves the position empty. Track numbers are shown one higher than
    // the model's, so 2 shows "3" and 0 shows "1".
    const NoticeRow rows[] = {
        {"connection failed", none, SMN_FAILED, SMF_CONNECTION, {}, {{"panels", "11"}}},
        {"refresh failed", none, SMN_FAILED, SMF_REFRESH, {}, {{"panels", "13"}, {"status", "0"}}},
        {"node without media", none, SMN_NODECOMPLETE, 0, {}, {{"panels", "2"}, {"status", "2"}}},
        {"node complete after an error",
         [](auto& s) { s.error = TRUE; },
         SMN_NODECOMPLETE,
         1,
         {},
         {{"panels", "12"}, {"status", "0"}}},
        {"device connected",
         [](auto& s) { s.root = TRUE; },
         SMN_CONNECTION,
         SMC_CONNECTED,
         {"select current", "follow node", "start"},
         {}},
        {"device attached", none, SMN_CONNECTION, SMC_ATTACHED, {"connect"}, {}},
        {"device detached",
         [](auto& s) { s.position = 5; },
         SMN_CONNECTION,
         SMC_DETACHED,
         {},
         {{"panels", ""}, {"position", "00:00:05"}}},
        {"seekable asks for the list", [](auto& s) { s.hasList = TRUE; }, SMN_SEEKABLE, 0, {"list"}, {}},
        {"a target started",
         [](auto& s) {
             // Set before the play outcome so the sheet reads the playing state and both info
             // texts from the model; playing shows only the pause button.
             s.playState = SPS_PLAYING;
             s.info1 = u"DVD";
             s.info2 = u"Chapter 3";
         },
         SMN_PLAYOUTCOME,
         1,
         {},
         {{"info1", "DVD"}, {"info2", "Chapter 3"}, {"buttons", "pause"}}},
        {"length at start", none, SMN_LENGTH, 3725, {}, {{"length", "01:02:05"}, {"buttons", "play"}}},
        {"playing", [](auto& s) { s.playState = SPS_PLAYING; }, SMN_PLAYING, 0, {}, {{"buttons", "pause"}}},
        {"paused", [](auto& s) { s.playState = SPS_PAUSED; }, SMN_PAUSED, 0, {}, {{"buttons", "play"}}},
        {"position", [](auto& s) { s.length = 3725; }, SMN_POSITION, 65, {}, {{"position", "00:01:05"}}},
        {"position beyond the length", [](auto& s) { s.length = 60; }, SMN_POSITION, 65, {}, {{"position", ""}}},
        {"video visible", none, SMN_VIDEOVISIBLE, 0, {"video 1"}, {}},
        {"video suspended", none, SMN_VIDEOSUSPENDED, 1, {"video 0"}, {}},
        {"video hidden", none, SMN_VIDEOHIDDEN, 0, {"video 0"}, {}},
        {"video shown again without video", none, SMN_VIDEOSHOWN, 0, {}, {}},
        {"video on the main page needs a ready device", [](auto& s) { s.ready = FALSE; }, SMN_VIDEOVISIBLE, 0, {}, {}},
        {"title", [](auto& s) { s.info2 = u"Track 7"; }, SMN_TITLE, 0, {}, {{"info2", "Track 7"}}},
        {"length changed",
         [](auto& s) { s.position = 30; },
         SMN_LENGTHCHANGED,
         100,
         {},
         {{"length", "00:01:40"}, {"position", "00:00:30"}}},
        {"track total",
         [](auto& s) {
             // The model's total of 12 shows as "12" while number 2 shows as "3".
             s.total = 12;
             s.number = 2;
         },
         SMN_TRACKTOTAL,
         12,
         {},
         {{"total", "12"}, {"number", "3"}}},
        {"track number", [](auto& s) { s.number = 0; }, SMN_TRACKNUMBER, 0, {}, {{"number", "1"}}},
        {"play mode", [](auto& s) { s.playMode = SPM_REPEATFOLDER; }, SMN_PLAYMODE, 1, {}, {{"panels", "7"}}},
        {"order mode", [](auto& s) { s.orderMode = SPM_RANDOMALL; }, SMN_ORDERMODE, 1, {}, {{"panels", "8"}}},
    };
    // Every row gets cleared state and a new sheet. `before` runs only after Push, so showing the
    // sheet sees the default state and the edit affects only the reaction to the notice. The Take
    // before posting discards the calls made while showing.
    for (const NoticeRow& row : rows) {
        SCOPED_TRACE(row.name);
        model->s = {};
        MakeSheet();
        Push();
        row.before(model->s);
        Take();
        Post(row.kind, row.value);
        EXPECT_EQ(Take(), row.calls);
        for (const auto& [field, value] : row.shows)
            EXPECT_EQ(Field(field), value) << field;
        Pop();
    }
}

// The logged take mask follows the rows: the audio-only row gives 1, the silent video row 4, and
// audio with video 5. A silent source without video takes nothing.
TEST_F(ModelSheetTest, ShowingTakesTheSourceWithTheModelsFlagsAndStartsIt)
{
    // The sheet asks for audio (unless the source is silent) and for the
    // video (a video layout) or only for the video to be taken away; the
    // center hands over what it can give.
    struct Row {
        BOOL videoLayout;
        DWORD status;
        const char* take; // null: nothing to hand over
    };
    const Row rows[] = {
        {FALSE, 0, "take 1 zone 0"},
        {TRUE, 0, "take 5 zone 0"},
        {FALSE, SMS_SILENT, nullptr},
        {TRUE, SMS_SILENT, "take 4 zone 0"},
    };
    frametest::ActionListener entered(IXA_VIEWENTERED);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.take ? row.take : "none");
        model->s = {};
        model->s.videoLayout = row.videoLayout;
        model->SetStatusBits(row.status);
        MakeSheet();
        Push();
        // An update interval left at 0 gives the model 500 ms.
        Log expected{"interval 500", "first show 1"};
        if (row.take)
            expected.push_back(row.take);
        // These steps follow the take in every row, whether or not anything was taken.
        for (const char* step : {"resume 0", "pause screen 0", "play selection", "start"})
            expected.push_back(step);
        EXPECT_EQ(Take(), expected);
        ASSERT_FALSE(entered.heard.empty());
        // The view-entered action carries the shown sheet's id.
        EXPECT_EQ(entered.heard.back().value, kSheetId);
        sheet->LeaveSource();
        const Log back = Take();
        // Leaving gives back exactly what was taken: one log entry when a take happened, none
        // otherwise.
        EXPECT_EQ(back.size(), row.take ? 1u : 0u);
        Pop();
        EXPECT_EQ(Take(), Log{"detach"});
        model->SetStatusBits(0);
    }
}

TEST_F(ModelSheetTest, DeviceWaitEndsWhenTheDeviceIsReadyOrFailedAtItsTime)
{
    for (BOOL fails : {FALSE, TRUE}) {
        SCOPED_TRACE(fails ? "fails" : "ready");
        model->s = {};
        // A device that is not ready puts the sheet into the device wait with panel 1 and a
        // connect request.
        model->s.ready = FALSE;
        MakeSheet();
        Push();
        EXPECT_EQ(sheet->GetStatusState(), MSS_WAITDEVICE);
        EXPECT_EQ(Panels(), "1");
        EXPECT_EQ(Take().back(), "connect");
        // A report while the device-wait timer runs waits for its time.
        Post(SMN_CONNECTION, SMC_CONNECTED);
        EXPECT_EQ(Take(), Log{});
        // The outcome is set before the wait timer ends, because the sheet only looks at the
        // device when the timer fires.
        model->s.ready = !fails;
        model->s.failed = fails;
        Tick(999);
        EXPECT_EQ(Panels(), "1");
        // The wait lasts 1000 ms: at 999 ms panel 1 still shows. At 1000 ms a failed device shows
        // panel 11, the same panel as a connection failure, while a ready device clears the panels
        // and starts.
        Tick(1);
        EXPECT_EQ(Panels(), fails ? "11" : "");
        EXPECT_EQ(Take(), fails ? Log{} : (Log{"select current", "start"}));
        Pop();
        // Discards the detach logged by Pop so the next iteration starts with an empty log.
        Take();
    }
}

TEST_F(ModelSheetTest, StatusPopupForNoMediaClosesAtThePopupTimeAfterTheNodeCame)
{
    model->s.root = TRUE;
    // A root with no list loaded opens the no-media popup (panel 2) as soon as the sheet is shown.
    model->s.listLoaded = FALSE;
    MakeSheet();
    Push();
    EXPECT_EQ(sheet->GetStatusState(), MSS_NOMEDIA);
    EXPECT_EQ(sheet->GetPopupState(), MSU_PANEL);
    EXPECT_EQ(Panels(), "2");
    const Log calls = Take();
    EXPECT_EQ(Log(calls.end() - 2, calls.end()), (Log{"follow node", "start"}));
    // The completed node only moves the status to closing; the panel stays until the popup time
    // ends 1000 ms later.
    Post(SMN_NODECOMPLETE, 1);
    EXPECT_EQ(sheet->GetStatusState(), MSS_CLOSING);
    EXPECT_EQ(Panels(), "2");
    Tick(1000);
    EXPECT_EQ(sheet->GetStatusState(), MSS_IDLE);
    EXPECT_EQ(sheet->GetPopupState(), MSU_NONE);
    EXPECT_EQ(Panels(), "");
}

TEST_F(ModelSheetTest, ChildCommandsReachTheModel)
{
    struct Row {
        int id;
        std::function<void(FakeSource::State&)> before;
        Log calls;
    };
    auto none = [](FakeSource::State&) {};
    // Pause toggles on the play state, search forward first ends a running search with play, and
    // repeat one turns itself off when it is already the mode.
    const Row rows[] = {
        {MSC_PLAY, none, {"play"}},
        {MSC_PAUSE, [](auto& s) { s.playState = SPS_PLAYING; }, {"pause"}},
        {MSC_PAUSE, [](auto& s) { s.playState = SPS_PAUSED; }, {"play"}},
        {MSC_PREVIOUS, none, {"skip 0"}},
        {MSC_NEXT, none, {"skip 1"}},
        {MSC_SEARCHBACK, none, {"search 0"}},
        {MSC_SEARCHFORWARD, [](auto& s) { s.search = 1; }, {"play"}}, // the running search ends
        {MSC_SEARCHFORWARD, [](auto& s) { s.search = 0; }, {"search 1"}},
        {MSC_REPEATONE, none, {"mode 27"}},
        {MSC_REPEATONE, [](auto& s) { s.playMode = SPM_REPEATONE; }, {"mode 28"}}, // toggled off
        {MSC_REPEATALL, [](auto& s) { s.playMode = SPM_REPEATFOLDER; }, {"mode 25"}},
        {MSC_RANDOMFOLDER, none, {"mode 30"}},
        {MSC_RANDOMALL, [](auto& s) { s.orderMode = SPM_RANDOMALL; }, {"mode 31"}},
    };
    // One sheet serves every row; only the model state is reset between clicks.
    MakeSheet();
    Push();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        model->s = {};
        row.before(model->s);
        Take();
        Click(row.id);
        EXPECT_EQ(Take(), row.calls);
    }
}

TEST_F(ModelSheetTest, ABindingTurnsTheNextPressIntoTheEndOfTheRunningSearch)
{
    MakeSheet();
    // The binding makes a press of next act as search forward, so with a search running it logs
    // play instead of a skip.
    sheet->BindCommand(MSC_NEXT, MSC_SEARCHFORWARD, 0, 0, 0, 0);
    Push();
    model->s.search = 1;
    Take();
    Click(MSC_NEXT);
    EXPECT_EQ(Take(), Log{"play"});
}

TEST_F(ModelSheetTest, MessageTimerClosesTheMessageOnTheManualClock)
{
    struct Row {
        int messageTime;
        int code;
        int panel;
        bool closesView;
    };
    const Row rows[] = {
        {4000, MSG_DEVICEFAILED, MSP_DEVICEFAILED, true}, // closes the screen after its time
        {4000, MSG_MODELERROR, MSP_MODELERROR, true},
        {4000, 5, MSP_MESSAGE, false}, // other messages stay until closed
    };
    frametest::ActionListener closed(IXA_CLOSEVIEW);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        closed.heard.clear();
        MakeSheet(row.messageTime);
        Push();
        sheet->ShowMessage(row.code);
        // Registers the message timer with the frame so the manual clock can fire it.
        frame->SyncTimers();
        EXPECT_EQ(Panels(), std::to_string(row.panel));
        Tick(3999);
        EXPECT_EQ(Panels(), std::to_string(row.panel));
        // The 4000th millisecond fires the timer. The drain that follows delivers any close-view
        // action it queued, which only device-failed and model-error messages produce.
        Tick(1);
        IxGetKernel()->DrainQueue();
        EXPECT_EQ(Panels(), row.closesView ? "" : std::to_string(row.panel));
        EXPECT_EQ(closed.heard.size(), row.closesView ? 1u : 0u);
        // The close button ends a message that stays, without closing the screen.
        Click(MSC_MESSAGECLOSE1);
        // For messages that already closed, the click finds no panel and changes nothing.
        EXPECT_EQ(Panels(), "");
        EXPECT_EQ(closed.heard.size(), row.closesView ? 1u : 0u);
        Pop();
    }
}

TEST_F(ModelSheetTest, AScreenThatGoesTakesItsRunningMessageAlong)
{
    frametest::ActionListener closed(IXA_CLOSEVIEW);
    MakeSheet(4000);
    Push();
    sheet->ShowMessage(MSG_DEVICEFAILED);
    frame->SyncTimers();
    // The sheet is popped while its message timer is still running.
    Pop();
    Tick(5000);
    IxGetKernel()->DrainQueue();
    // Well past the 4000 ms message time, no close is heard, so popping the sheet also stopped its
    // message timer.
    EXPECT_TRUE(closed.heard.empty());
}

TEST_F(ModelSheetTest, MissingChildrenAreLeftAloneAndTheNumberCarriesTheTotal)
{
    model->s.total = 12;
    model->s.number = 2;
    model->s.length = 100;
    model->s.position = 50;
    // The sheet is built without the progress, track-total, play and pause children.
    MakeSheet(4000, 1000, {MSC_PROGRESS, MSC_TRACKTOTAL, MSC_PLAY, MSC_PAUSE});
    Push();
    EXPECT_EQ(sheet->GetMissingChildren(), MSM_PROGRESS | MSM_TRACKTOTAL | MSM_PLAYBUTTONS);
    // With no track-total child, the number field carries the total: number 2 of 12 shows "3/12".
    EXPECT_EQ(TextOf(MSC_TRACKNUMBER), "3/12");
    Post(SMN_PLAYOUTCOME, 1);
    Post(SMN_TRACKNUMBER, 2);
    // Later notices that would write to the missing children leave the number text as it was.
    EXPECT_EQ(TextOf(MSC_TRACKNUMBER), "3/12");
}

TEST_F(ModelSheetTest, ASheetWithoutAModelClosesItselfAtItsPause)
{
    frametest::ActionListener closed(IXA_CLOSEVIEW);
    // A sheet with a null model.
    sheet = new TestSheet(0, 0, nullptr, &log);
    sheet->SetId(kSheetId);
    sheet->SetRectNow(RECT{0, 0, 800, 480});
    sheet->SetFlags(0, IXF_PENDING);
    Push();
    // The close request is queued rather than sent, so draining the queue is what delivers it.
    IxGetKernel()->DrainQueue();
    ASSERT_EQ(closed.heard.size(), 1u);
    EXPECT_EQ(closed.heard[0].value, kSheetId);
}

TEST_F(ModelSheetTest, VariantsEnterAndLeaveTheirOwnWay)
{
    frametest::ActionListener entered(IXA_VIEWENTERED);
    frametest::ActionListener pipEntered(IXA_PIPVIEWENTERED);
    // Pushes a variant without the fixture's MakeSheet and returns the model calls its showing
    // made.
    auto show = [&](CModelSheet* variant) {
        variant->SetId(kSheetId);
        variant->SetRectNow(RECT{0, 0, 800, 480});
        variant->SetFlags(0, IXF_PENDING);
        EXPECT_TRUE(frame->PushLayer(variant, nullptr, IXLAYER_SCREEN));
        Repaint();
        return Take();
    };

    // Picture in picture: says so instead of the full screen, and takes the source.
    show(new CPIPSourceView(0, 0, model));
    EXPECT_TRUE(entered.heard.empty());
    ASSERT_EQ(pipEntered.heard.size(), 1u);
    EXPECT_EQ(pipEntered.heard[0].value, kSheetId);
    EXPECT_TRUE(IxModelCenter::GetInstance()->Sources().GetZoneOwner(ZONE_MAIN) == model);
    Pop();
    // Frees the main zone again so the next variant starts without an owner.
    center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_MAIN);
    Take();

    // The on-screen display takes nothing, shows with 0 and gives back only
    // the audio.
    center->Sources().RequestSource(model, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
    Take();
    auto* osd = new COSDSourceView(model);
    EXPECT_EQ(show(osd),
              (Log{"interval 500", "first show 0", "resume 0", "pause screen 0", "play selection", "start"}));
    osd->LeaveSource();
    EXPECT_EQ(Take(), Log{"give back 1 zone 0"});
    Pop();
    Take();

    // A dual-zone panel runs in its zone: it takes that zone's audio and
    // video when it shows, gives them back when it leaves, and starts
    // nothing by itself.
    auto* zone = new CZoneSourcePanel(ZONE_SECOND, model);
    // The zone panel takes zone 1 and logs no play selection or start.
    EXPECT_EQ(show(zone), (Log{"interval 500", "take 5 zone 1", "resume 1", "pause screen 1"}));
    EXPECT_EQ(zone->GetZone(), ZONE_SECOND);
    EXPECT_TRUE(IxModelCenter::GetInstance()->Sources().GetZoneOwner(ZONE_SECOND) == model);
    zone->LeaveSource();
    EXPECT_EQ(Take(), Log{"give back 5 zone 1"});
    Pop();
}

TEST_F(ModelSheetTest, VideoWhileDrivingShowsGroupBAndParkedOrWithoutVideoGroupA)
{
    // No park-brake device is known here: the brake counts as released.
    for (DWORD status : {DWORD{0}, DWORD{SMS_VIDEOON}, DWORD{SMS_VIDEOON | SMS_VIDEOHIDDEN}}) {
        SCOPED_TRACE(status);
        model->SetStatusBits(status);
        MakeSheet();
        for (int id : {IXPAGE_A_FIRST, IXPAGE_B_FIRST}) {
            auto* page = new frametest::Sheet(id, RECT{0, 0, 800, 480});
            sheet->AddPage(page);
        }
        Push();
        // Only video that is on and not hidden selects group B; no status, or video that is
        // hidden, keeps group A.
        EXPECT_EQ(sheet->GetActivePageId(), status == SMS_VIDEOON ? IXPAGE_B_FIRST : IXPAGE_A_FIRST);
        Pop();
    }
    // Clears the model's status bits so later tests start without them.
    model->SetStatusBits(0);
}

} // namespace
