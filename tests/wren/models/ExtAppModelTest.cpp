// The external program's model over a recording link: its state table
// (launch, the ready report, show, hide and the cancelled show in each
// state, the picture shown), the video on and off reports with the status
// bits, the reports of a foreign sender, the forwarded broadcasts; and the
// navigation model's get-or-create with its failure path.
#include "Source/models/ExtAppModel.h"
#include "Source/base/ShellIds.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/NaviModel.h"
#include "Source/models/SettingModel.h"
#include "platform/base/Debug.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace modeltest;

// A link that writes each call into the log.
class RecordingLink : public IxExtAppBridge {
public:
    // log is not owned and must outlive the link, since the destructor still writes to it.
    explicit RecordingLink(Log* log) : log(log) {}
    // Writing "deleted" lets a test see when the model frees its link.
    ~RecordingLink() override { log->push_back("deleted"); }
    BOOL AppLaunch() override { return Put("launch"); }
    LRESULT AppStop(int flag) override { return Put(Say("stop ", flag)); }
    // Answers layout without logging; the forwarded-broadcast test reads this default of 1 through
    // GetLayout.
    int AppGetLayout() const override { return layout; }
    void AppHold(BOOL on, int value) override { Put(Say("hold ", on) + Say(" ", value)); }
    void AppSync() override { Put("sync"); }
    LRESULT AppSetLayout(int value) override { return Put(Say("layout ", value)); }
    LRESULT AppShow(int flag, int value) override { return Put(Say("show ", flag) + Say(" ", value)); }
    LRESULT AppShowAgain(int flag) override { return Put(Say("again ", flag)); }
    LRESULT AppNotify(int value) override { return Put(Say("notify ", value)); }
    LRESULT AppHide() override { return Put("hide"); }
    LRESULT AppCancelShow() override { return Put("cancel"); }
    BOOL AppEvent(int kind, LPARAM parameter) override
    {
        return Put(Say("event ", kind) + Say(" ", static_cast<long long>(parameter)));
    }

    // Every logged call answers 7, so a result of 7 in the tables shows that the model passed the
    // link's answer on, as show again and stop do; results of 1 or 0 come from the model itself.
    int Put(const std::string& call) const
    {
        log->push_back(call);
        return 7; // what a link answers, passed on by some operations
    }

    Log* log;
    int layout = 1;
};

class TestModel : public ExtAppModel {
public:
    TestModel(RecordingLink* link) : ExtAppModel(MODELID_NAVI, link) {}
    // Writes the protected state and status directly, skipping every transition, so each table row
    // starts from its own state; status defaults to 0, clearing all bits.
    void Force(int state, DWORD status = 0)
    {
        m_nState = state;
        m_dwStatus = status;
    }
};

class ExtAppModelTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The model takes the link over: the test never deletes it, and releasing the model logs
        // "deleted".
        link = new RecordingLink(&log);
        model = new TestModel(link);
        // Hears the actions posted under MODELID_NAVI, which is how the model's notices arrive.
        heard = std::make_unique<frametest::ActionListener>(MODELID_NAVI);
    }
    void TearDown() override
    {
        // model is already null when a test has released it itself.
        heard.reset();
        if (model)
            model->Release();
        ModelFixture::TearDown();
    }
    // The model's notifications since the last call, by code.
    std::vector<int> Notices()
    {
        // Queued notices reach the listener only once the kernel queue drains; clearing afterwards
        // makes each call return only what is new.
        kernel->DrainQueue();
        std::vector<int> out;
        for (const auto& h : heard->heard)
            out.push_back(h.kind);
        heard->heard.clear();
        return out;
    }
    int Report(LumoNotice notice, IxExtAppBridge* sender)
    {
        // The sender goes as its weak reference word, not its address; a raw address is refused,
        // as the foreign-sender test checks.
        return model->ActionIsInvoked(MLA_EXTAPPREPORT, static_cast<int>(notice),
                                      IxWeakRef<IxExtAppBridge>(sender).Word());
    }

    Log log;
    RecordingLink* link = nullptr;
    TestModel* model = nullptr;
    std::unique_ptr<frametest::ActionListener> heard;
};

struct StepCase {
    const char* what;
    int from;
    int op; // below
    Log calls;
    int to;
    long long result; // -1: not checked
    // Notice codes heard after the step, in order.
    std::vector<int> notices;
};

// The steps a StepCase can run; the switch below maps each one to a model call or a link report.
enum { OP_LAUNCH, OP_READY, OP_SHOW, OP_HIDE, OP_LAYOUT, OP_VIDEOREADY, OP_STOP };

TEST_F(ExtAppModelTest, StateTable)
{
    const StepCase cases[] = {
        {"launch when idle", EXTAPP_IDLE, OP_LAUNCH, {"launch"}, EXTAPP_LAUNCHING, 1, {}},
        {"launch again", EXTAPP_LAUNCHING, OP_LAUNCH, {}, EXTAPP_LAUNCHING, 0, {}},
        {"launch when ready", EXTAPP_READY, OP_LAUNCH, {}, EXTAPP_READY, 0, {}},
        {"ready when idle", EXTAPP_IDLE, OP_READY, {}, EXTAPP_READY, 1, {NAVIN_LAUNCHED}},
        {"ready when launching", EXTAPP_LAUNCHING, OP_READY, {}, EXTAPP_READY, 1, {NAVIN_LAUNCHED}},
        {"ready when ready", EXTAPP_READY, OP_READY, {}, EXTAPP_READY, 1, {}},
        {"ready when shown", EXTAPP_SHOWN, OP_READY, {}, EXTAPP_SHOWN, 1, {}},
        {"show when idle", EXTAPP_IDLE, OP_SHOW, {"show 3001 0"}, EXTAPP_SHOWING, 1, {}},
        {"show when ready", EXTAPP_READY, OP_SHOW, {"show 3001 0"}, EXTAPP_SHOWING, 1, {}},
        {"show when hidden", EXTAPP_HIDDEN, OP_SHOW, {"show 3001 0"}, EXTAPP_SHOWING, 1, {}},
        {"show when showing", EXTAPP_SHOWING, OP_SHOW, {"again 3001"}, EXTAPP_SHOWING, 7, {}},
        {"show when shown", EXTAPP_SHOWN, OP_SHOW, {"again 3001"}, EXTAPP_SHOWN, 7, {}},
        {"hide when idle", EXTAPP_IDLE, OP_HIDE, {}, EXTAPP_IDLE, 0, {}},
        {"hide when launching", EXTAPP_LAUNCHING, OP_HIDE, {}, EXTAPP_LAUNCHING, 0, {}},
        {"hide when ready", EXTAPP_READY, OP_HIDE, {}, EXTAPP_READY, 0, {}},
        {"hide when hidden", EXTAPP_HIDDEN, OP_HIDE, {}, EXTAPP_HIDDEN, 0, {}},
        {"hide when showing: the show is withdrawn", EXTAPP_SHOWING, OP_HIDE, {"cancel"}, EXTAPP_HIDDEN, 1, {}},
        {"hide when shown", EXTAPP_SHOWN, OP_HIDE, {"hide"}, EXTAPP_HIDDEN, 1, {}},
        {"layout when ready: kept", EXTAPP_READY, OP_LAYOUT, {}, EXTAPP_READY, -1, {}},
        {"layout when showing", EXTAPP_SHOWING, OP_LAYOUT, {"layout 1"}, EXTAPP_SHOWING, -1, {}},
        {"layout when shown", EXTAPP_SHOWN, OP_LAYOUT, {"layout 1"}, EXTAPP_SHOWN, -1, {}},
        {"video ready when launching", EXTAPP_LAUNCHING, OP_VIDEOREADY, {}, EXTAPP_LAUNCHING, 1, {}},
        {"video ready when ready", EXTAPP_READY, OP_VIDEOREADY, {}, EXTAPP_SHOWN, 1, {NAVIN_SHOWN}},
        {"video ready when hidden", EXTAPP_HIDDEN, OP_VIDEOREADY, {}, EXTAPP_HIDDEN, 1, {}},
        {"video ready when showing", EXTAPP_SHOWING, OP_VIDEOREADY, {}, EXTAPP_SHOWN, 1, {NAVIN_SHOWN}},
        {"video ready when shown", EXTAPP_SHOWN, OP_VIDEOREADY, {}, EXTAPP_SHOWN, 1, {NAVIN_SHOWN}},
        {"stop", EXTAPP_SHOWN, OP_STOP, {"stop 1"}, EXTAPP_IDLE, 7, {}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Force, then SetLayout(0), then clear the log: in a showing or shown state SetLayout
        // itself reaches the link, so clearing after it keeps that call out of the row's expected
        // calls.
        model->Force(c.from);
        model->SetLayout(0);
        log.clear();
        long long result = -1;
        // The layout step leaves result at -1, and its rows skip the result check.
        switch (c.op) {
        case OP_LAUNCH:
            result = model->Launch();
            break;
        case OP_READY:
            // Ready and video ready arrive as the link's reports, not as direct calls on the
            // model.
            result = Report(LumoNotice::Started, link);
            break;
        case OP_SHOW:
            result = model->Show(FID_NAVI);
            break;
        case OP_HIDE:
            result = model->Hide();
            break;
        case OP_LAYOUT:
            model->SetLayout(1);
            break;
        case OP_VIDEOREADY:
            result = Report(LumoNotice::LayoutChanged, link);
            break;
        case OP_STOP:
            // Stop runs from a stored layout of 1 so that the final check can see stop clear it;
            // the log is cleared so that only the stop call counts.
            model->SetLayout(1);
            log.clear();
            result = model->Stop(1);
            break;
        }
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(model->GetState(), c.to);
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(Notices(), c.notices);
    }
    // The stop row is last, so the layout stored after the loop is what stop left.
    EXPECT_EQ(model->GetStoredLayout(), 0); // the stop cleared it
}

TEST_F(ExtAppModelTest, ReadyIsLoggedOnlyWhenItChangesTheState)
{
    // The first Started moves the idle model to ready and logs the line; the second, already
    // ready, must log no further mmnReady text, which the search from the end of the first line
    // checks.
    platform::DebugCapture capture;
    Report(LumoNotice::Started, link);
    Report(LumoNotice::Started, link);
    const std::string text = capture.Text();
    const std::string line = "[ExtAppModel] mmnReady : prepare to ready, state=[0]";
    EXPECT_NE(text.find(line), std::string::npos);
    EXPECT_EQ(text.find("mmnReady", text.find(line) + line.size()), std::string::npos);
}

TEST_F(ExtAppModelTest, ALayoutSetBeforeTheShowGoesWithIt)
{
    Report(LumoNotice::Started, link);
    // While the model is only ready, a set layout stays stored with no link call and then travels
    // as show's second argument.
    model->SetLayout(1);
    EXPECT_TRUE(log.empty());
    model->Show(FID_NAVI);
    EXPECT_EQ(log, (Log{"show 3001 1"}));
    // Forced to showing so that LayoutChanged is handled as for a show in progress; the report
    // sets MSB_VIDEOREADY.
    model->Force(EXTAPP_SHOWING);
    Report(LumoNotice::LayoutChanged, link);
    EXPECT_TRUE(model->GetStatus() & MSB_VIDEOREADY);
}

TEST_F(ExtAppModelTest, VideoOnAndOffFollowTheStatusBits)
{
    // In these rows VisibleSet keeps the bits and notifies NAVIN_VIDEOON unless MSB_VIDEOON is the
    // only bit set; Hidden clears MSB_VIDEOON and notifies NAVIN_VIDEOOFF only when MSB_VIDEOON is
    // the only bit set, otherwise it leaves the status unchanged. Example: MSB_VIDEOON |
    // MSB_VIDEOHIDDEN with VisibleSet stays unchanged yet still notifies.
    const struct {
        DWORD status;
        LumoNotice report;
        DWORD after;
        std::vector<int> notices;
    } cases[] = {
        {0, LumoNotice::VisibleSet, MSB_VIDEOON, {NAVIN_VIDEOON}},
        {MSB_VIDEOON, LumoNotice::VisibleSet, MSB_VIDEOON, {}},
        {MSB_VIDEOON | MSB_VIDEOHIDDEN, LumoNotice::VisibleSet, MSB_VIDEOON | MSB_VIDEOHIDDEN, {NAVIN_VIDEOON}},
        {MSB_VIDEOON | MSB_VIDEOOFFWAIT, LumoNotice::VisibleSet, MSB_VIDEOON | MSB_VIDEOOFFWAIT, {NAVIN_VIDEOON}},
        {MSB_VIDEOON, LumoNotice::Hidden, 0, {NAVIN_VIDEOOFF}},
        {0, LumoNotice::Hidden, 0, {}},
        {MSB_VIDEOON | MSB_VIDEOHIDDEN, LumoNotice::Hidden, MSB_VIDEOON | MSB_VIDEOHIDDEN, {}},
        {MSB_VIDEOON | MSB_VIDEOOFFWAIT, LumoNotice::Hidden, MSB_VIDEOON | MSB_VIDEOOFFWAIT, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Say("status ", c.status) + Say(" report ", static_cast<int>(c.report)));
        // Every row starts from the shown state, and every report answers 1.
        model->Force(EXTAPP_SHOWN, c.status);
        EXPECT_EQ(Report(c.report, link), 1);
        EXPECT_EQ(model->GetStatus(), c.after);
        EXPECT_EQ(Notices(), c.notices);
    }
}

TEST_F(ExtAppModelTest, OtherSendersAndOtherReportsAreIgnored)
{
    // A second link on the same log: its reports, and those with no sender, answer 0, change no
    // state and post nothing.
    RecordingLink stranger(&log);
    for (LumoNotice report : {LumoNotice::Started, LumoNotice::LayoutChanged, LumoNotice::WarningClosed}) {
        EXPECT_EQ(Report(report, &stranger), 0);
        EXPECT_EQ(Report(report, nullptr), 0);
    }
    EXPECT_EQ(model->GetState(), EXTAPP_IDLE);
    EXPECT_TRUE(Notices().empty());
    // The link's own reports: warning closed and window known pass on.
    EXPECT_EQ(Report(LumoNotice::WarningClosed, link), 1);
    EXPECT_EQ(Report(LumoNotice::WindowKnown, link), 1);
    // An unknown report code from the link still answers 1 but posts no notice.
    EXPECT_EQ(Report(static_cast<LumoNotice>(99), link), 1);
    EXPECT_EQ(Notices(), (std::vector<int>{NAVIN_INITIAL, NAVIN_PREPARED}));
    // An action under the model's own id carrying a raw pointer is not taken as a report and
    // answers 0.
    EXPECT_EQ(model->ActionIsInvoked(MODELID_NAVI, 13, reinterpret_cast<LPARAM>(link)), 0);
    // A report names its link by the link's handle, never its address.
    EXPECT_EQ(model->ActionIsInvoked(MLA_EXTAPPREPORT, 13, reinterpret_cast<LPARAM>(link)), 0);
    // None of these reports reached either link's methods.
    EXPECT_TRUE(log.empty());
}

TEST_F(ExtAppModelTest, ForwardedBroadcastsAndTheOtherOperationsReachTheLink)
{
    // A three-word record passed by pointer: the model answers 1 and hands the same pointer to
    // AppEvent, which logs it with kind 4135.
    const LPARAM record[3] = {0, 1013, 0};
    EXPECT_EQ(model->ActionIsInvoked(IXA_BROADCASTMESSAGE, AEV_ARGS, reinterpret_cast<LPARAM>(record)), 1);
    model->HoldView(TRUE, 1);
    model->SyncView();
    // Notify answers 1, although the link answers 7.
    EXPECT_EQ(model->Notify(5), 1);
    EXPECT_EQ(model->GetLayout(), 1);
    EXPECT_EQ(log, (Log{Say("event 4135 ", reinterpret_cast<LPARAM>(record)), "hold 1 1", "sync", "notify 5"}));
    // Drops the model's last reference here, then nulls the pointer so that TearDown does not
    // release it again.
    model->Release();
    model = nullptr;
    EXPECT_EQ(log.back(), "deleted"); // the link goes with the model
}

// ---------------------------------------------------------------------------
// GetNaviModel

Log* g_madeLog = nullptr;
// The owner last given to the factory; MakeRecordingLink adds a reference so the owner outlives
// its model, and the test or TearDown drops it.
CLumoOwner* g_lastOwner = nullptr;

// A factory that logs into g_madeLog and keeps the owner it is given.
IxExtAppBridge* MakeRecordingLink(CLumoOwner* owner)
{
    owner->AddRef();
    g_lastOwner = owner;
    return new RecordingLink(g_madeLog);
}

// A factory that yields no link, driving GetNaviModel's failure path.
IxExtAppBridge* MakeNothing(CLumoOwner*)
{
    return nullptr;
}

class GetNaviModelTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        app.SetMainWindow(hwnd);
        g_madeLog = &log;
        // GetNaviModel lists its model in this center, which is why the tests can look it up there
        // by id.
        center = std::make_unique<IxModelCenter>(50, 50, 0, 0);
    }
    void TearDown() override
    {
        // The global factory is cleared first; the models go before the center, and the owner's
        // extra reference is dropped last.
        SetNaviLinkFactory(nullptr);
        center->Models().ReleaseAllModels();
        center.reset();
        if (g_lastOwner)
            g_lastOwner->Release();
        g_lastOwner = nullptr;
        // Still the main window while it closes: its object goes with it.
        ModelFixture::TearDown();
        app.SetMainWindow(nullptr);
    }

    Log log;
    std::unique_ptr<IxModelCenter> center;
    // Made only by the tests that listen, after the model exists.
    std::unique_ptr<frametest::ActionListener> heard;
};

// The program's guidance is mixed in unless the settings switch it off.
TEST_F(GetNaviModelTest, GuidanceIsHeldBackOnlyWhenTheSettingsSaySo)
{
    CNaviLinkOwner* owner = CNaviLinkOwner::Create();
    ASSERT_NE(owner, nullptr);
    // Before any setting model exists, guidance counts as allowed.
    EXPECT_TRUE(owner->IsGuidanceAllowed()); // no setting model yet
    CSettingModel* model = GetSettingModel();
    ASSERT_NE(model, nullptr);
    BYTE* setting = model->GetStatus();
    ASSERT_NE(setting, nullptr);
    EXPECT_TRUE(owner->IsGuidanceAllowed()); // the default
    // A guidance word of 0 holds guidance back; 2 lets it through again.
    PutSettingWord(setting, SETTING_GUIDANCE, 0);
    EXPECT_FALSE(owner->IsGuidanceAllowed());
    PutSettingWord(setting, SETTING_GUIDANCE, 2);
    EXPECT_TRUE(owner->IsGuidanceAllowed());
    owner->Release();
    model->Release();
}

TEST_F(GetNaviModelTest, FindsTheModelOrMakesItWithItsLink)
{
    SetNaviLinkFactory(&MakeRecordingLink);
    CNaviModel* first = GetNaviModel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetModelId(), MODELID_NAVI);
    EXPECT_EQ(first->GetRefCount(), 2); // the caller's and the center's
    EXPECT_EQ(center->Models().FindModel(MODELID_NAVI), first);
    CNaviModel* second = GetNaviModel();
    EXPECT_EQ(second, first);
    // A second get adds a reference to the same model rather than making a new one.
    EXPECT_EQ(first->GetRefCount(), 3);
    second->Release();
    // The link's reports come back as the model's action, from the link.
    heard = std::make_unique<frametest::ActionListener>(MODELID_NAVI);
    // The report is queued: the state changes only after Pump and DrainQueue, and exactly one
    // NAVIN_LAUNCHED is heard.
    g_lastOwner->OnLumoNotice(LumoNotice::Started);
    Pump();
    kernel->DrainQueue();
    EXPECT_EQ(first->GetState(), EXTAPP_READY);
    ASSERT_EQ(heard->heard.size(), 1u);
    EXPECT_EQ(heard->heard[0].kind, NAVIN_LAUNCHED);
    heard.reset();
    first->Release();
}

// A report names its link by the link's handle: a report still queued when
// its link is gone (the model released, a new one made, perhaps at the same
// address) reaches no model.
TEST_F(GetNaviModelTest, AReportOfALinkGoneBeforeItIsHandledReachesNoModel)
{
    SetNaviLinkFactory(&MakeRecordingLink);
    CNaviModel* first = GetNaviModel();
    ASSERT_NE(first, nullptr);
    CLumoOwner* firstOwner = g_lastOwner;
    // Queued while the first model lives, it is handled only after that model and its link are
    // gone and a second model exists.
    firstOwner->OnLumoNotice(LumoNotice::Started); // queued, not handled yet
    center->Models().ReleaseAllModels();
    first->Release();
    ASSERT_EQ(log.back(), "deleted"); // the link went with its model
    CNaviModel* second = GetNaviModel();
    ASSERT_NE(second, nullptr);
    heard = std::make_unique<frametest::ActionListener>(MODELID_NAVI);
    Pump();
    kernel->DrainQueue();
    // The second model stays idle and hears nothing, so the queued report did not reach it.
    EXPECT_EQ(second->GetState(), EXTAPP_IDLE);
    EXPECT_TRUE(heard->heard.empty());
    heard.reset();
    second->Release();
    // Drops the reference the factory added to the first owner.
    firstOwner->Release();
}

TEST_F(GetNaviModelTest, WithoutALinkThereIsNoModelAndTheLastErrorSaysOutOfMemory)
{
    // Both a null factory and one that yields null give no model, leave none in the center and set
    // IXERR_NOMEMORY as the last error, which is cleared before each try.
    for (NaviLinkFactory factory : {static_cast<NaviLinkFactory>(nullptr), &MakeNothing}) {
        SetNaviLinkFactory(factory);
        IxSetLastError({0, 0});
        EXPECT_EQ(GetNaviModel(), nullptr);
        IxLastError error{};
        IxGetLastError(&error);
        EXPECT_EQ(error.kind, IXERR_NOMEMORY);
        EXPECT_EQ(center->Models().FindModel(MODELID_NAVI), nullptr);
    }
}

TEST_F(GetNaviModelTest, AForeignModelOfTheIdIsNotTakenForTheNavigationModel)
{
    // With a FakeModel already made under MODELID_NAVI, GetNaviModel returns null rather than
    // handing back that model.
    auto* other = new FakeModel(MODELID_NAVI, &log);
    EXPECT_EQ(GetNaviModel(), nullptr);
    other->Release();
}

} // namespace
