// The view center's state objects on their own: the navigation program's
// life cycle (the state screens see, the launch's retries, the restarts and
// the model held), the power state's stop and init-mode, and the screen
// state's update bracket and the map's views.
#include "Source/base/ShellIds.h"
#include "Source/shell/NaviLife.h"
#include "Source/shell/NaviModelLink.h"
#include "Source/shell/PowerState.h"
#include "Source/shell/ScreenState.h"

#include <gtest/gtest.h>

namespace {

// A model link whose AddRef and Release only move refs, so the tests can read how many references
// CNaviLife holds; every other override does nothing or returns a fixed value.
class CountedNavi : public CNaviModelLink {
public:
    int GetModelId() const override { return 0; }
    void AddRef() override { ++refs; }
    int Release() override { return --refs; }
    BOOL Launch() override { return TRUE; }
    void Stop(BOOL) override {}
    void SetLayout(int) override {}
    void Show(ViewId) override {}
    BOOL Hide() override { return TRUE; }
    void SyncView() override {}
    int GetLayout() override { return 0; }
    void PrepareLayout(int, int) override {}
    void SetPlacing(BOOL) override {}

    // Starts at 1 for the test's own reference, so a hold shows as 2 and a drop as 1 again.
    int refs = 1;
};

} // namespace

// ShellState answers from the mode first, then from the map's view and the activity. For example,
// NAVI_READY with FID_NAVI and activity 1 gives 3, while NAVI_READY with fidNavi 0 or -FID_NAVI
// gives 4.
TEST(NaviLife, ShellStateFollowsTheProgramAndTheMap)
{
    struct Case {
        int mode;
        int fidNavi;
        int activity;
        int state;
    };
    // NONE, DESTROY and STARTABLE give 0 even with the map's view, and LAUNCHING and LAUNCHED give
    // 1. Only READY tells the map from its absence.
    const Case cases[] = {
        {NAVI_NONE, 0, 0, 0},          {NAVI_DESTROY, 0, 0, 0},         {NAVI_STARTABLE, FID_NAVI, 0, 0},
        {NAVI_LAUNCHING, 0, 0, 1},     {NAVI_LAUNCHED, FID_NAVI, 1, 1}, {NAVI_READY, 0, 0, 4},
        {NAVI_READY, -FID_NAVI, 0, 4}, {NAVI_READY, FID_NAVI, 0, 2},    {NAVI_READY, FID_NAVI, 1, 3},
    };
    for (const Case& c : cases) {
        // A fresh object for each row, so no mode or count carries over from the row before.
        CNaviLife navi;
        navi.nMode = c.mode;
        EXPECT_EQ(navi.ShellState(c.fidNavi, c.activity), c.state) << c.mode << " " << c.fidNavi << " " << c.activity;
    }
}

// With nRetryLimit 2, one more try after the first is allowed. Restarts are allowed twice, and the
// refused third leaves nRestartCount at 2.
TEST(NaviLife, RetriesAndRestartsStopAtTheLimit)
{
    CNaviLife navi;
    navi.nRetryLimit = 2;
    EXPECT_TRUE(navi.RetriesAllowed());
    EXPECT_TRUE(navi.CountRetry());  // the second try
    EXPECT_FALSE(navi.CountRetry()); // the limit counts the tries after the first
    EXPECT_TRUE(navi.CountRestart());
    EXPECT_TRUE(navi.CountRestart());
    EXPECT_FALSE(navi.CountRestart());
    EXPECT_EQ(navi.nRestartCount, 2);
    // No retries are allowed while nRetry is 0.
    navi.nRetry = 0;
    EXPECT_FALSE(navi.RetriesAllowed());
    // A limit of 0 refuses retries whatever nRetry holds.
    navi.nRetry = 1000;
    navi.nRetryLimit = 0;
    EXPECT_FALSE(navi.RetriesAllowed());
}

// Hold takes one reference and keeps the pointer. While it is held, MayLaunch is false though the
// mode is STARTABLE.
TEST(NaviLife, HoldsOneReferenceOfTheModelUntilDropped)
{
    CNaviLife navi;
    navi.nMode = NAVI_STARTABLE;
    EXPECT_TRUE(navi.MayLaunch());
    CountedNavi model;
    navi.Hold(&model, nullptr);
    EXPECT_EQ(model.refs, 2);
    EXPECT_EQ(navi.pModel, &model);
    EXPECT_FALSE(navi.MayLaunch()); // a model is held
    // Drop releases that one reference and clears pModel. A second Drop finds nothing and leaves
    // refs at 1.
    navi.Drop(nullptr);
    EXPECT_EQ(model.refs, 1);
    EXPECT_EQ(navi.pModel, nullptr);
    navi.Drop(nullptr); // nothing held: nothing released
    EXPECT_EQ(model.refs, 1);
}

// StopComplete needs both bStopDone and bNaviClosed, not just one. EndStop clears all four flags,
// bPowerOffSet included.
TEST(PowerState, StopCompletesWithItsWorkAndTheProgramGone)
{
    CPowerState power;
    power.BeginStop();
    EXPECT_TRUE(power.bStopping);
    EXPECT_FALSE(power.StopComplete());
    power.bStopDone = TRUE;
    EXPECT_FALSE(power.StopComplete());
    power.bNaviClosed = TRUE;
    EXPECT_TRUE(power.StopComplete());
    power.bPowerOffSet = TRUE;
    power.EndStop();
    EXPECT_FALSE(power.bStopping || power.bStopDone || power.bNaviClosed || power.bPowerOffSet);
}

// A new object has no change to take. After nInitMode is set to 0, the first take answers true and
// consumes it.
TEST(PowerState, InitModeChangeIsTakenOnce)
{
    CPowerState power;
    EXPECT_FALSE(power.TakeInitModeChange());
    power.nInitMode = 0;
    EXPECT_TRUE(power.TakeInitModeChange());
    EXPECT_FALSE(power.TakeInitModeChange());
}

// BeginUpdate nests: with depth 2, only the second EndUpdate (the outermost) reports true. The
// deferred save is then taken exactly once.
TEST(ScreenState, SavesInsideTheBracketWaitForItsOutermostEnd)
{
    CScreenState screen;
    EXPECT_FALSE(screen.DeferSave()); // outside the bracket a save is made at once
    screen.BeginUpdate();
    screen.BeginUpdate();
    EXPECT_TRUE(screen.DeferSave());
    EXPECT_FALSE(screen.EndUpdate());
    EXPECT_TRUE(screen.EndUpdate());
    EXPECT_TRUE(screen.TakePendingSave());
    EXPECT_FALSE(screen.TakePendingSave());
    EXPECT_FALSE(screen.EndUpdate()); // an end without a begin is ignored
    EXPECT_EQ(screen.nUpdateDepth, 0);
}

// ClearNaviViews resets the map, OSD view, OSD category and OSD manner. It keeps fidPermanent when
// that is another screen (FID_FM here).
TEST(ScreenState, ClearingTheMapKeepsAPermanentViewOfTheMainScreen)
{
    CScreenState screen;
    screen.fidNavi = FID_NAVI;
    screen.fidOsd = FID_FM;
    screen.atOsd = VCAT_AV;
    screen.nOsdHow = VCOSD_NAVISHOWN;
    screen.fidPermanent = FID_FM;
    screen.ClearNaviViews(false);
    EXPECT_EQ(screen.fidPermanent, FID_FM);
    EXPECT_EQ(screen.fidNavi, 0);
    EXPECT_EQ(screen.fidOsd, 0);
    EXPECT_EQ(screen.atOsd, 0);
    EXPECT_EQ(screen.nOsdHow, VCOSD_MAIN);
    EXPECT_FALSE(screen.IsNaviShown());
    screen.fidPermanent = FID_NAVI;
    // With true and a permanent view of the map itself, fidPermanent goes to 0 as well.
    screen.ClearNaviViews(true);
    EXPECT_EQ(screen.fidPermanent, 0);
}

// Run counts whatever the flag. NullNavi counts only when the flag is TRUE, and PowerOff never
// does.
TEST(ScreenState, RunModesIncludeTheMapFirstOnlyWithNavigationFirst)
{
    CScreenState screen;
    screen.nMode = ViewMode::Run;
    EXPECT_TRUE(screen.InRunModes(FALSE));
    screen.nMode = ViewMode::NullNavi;
    EXPECT_FALSE(screen.InRunModes(FALSE));
    EXPECT_TRUE(screen.InRunModes(TRUE));
    screen.nMode = ViewMode::PowerOff;
    EXPECT_FALSE(screen.InRunModes(TRUE));
}

// Null and Stopped are idle. PowerOff and Run have started, and only Run is running, so NullNavi
// is none of the three.
TEST(ScreenState, ModePredicatesCoverEveryStoredMode)
{
    struct Case {
        ViewMode mode;
        bool idle;
        bool started;
        bool running;
    };
    const Case cases[] = {
        {ViewMode::Null, true, false, false},      {ViewMode::Stopped, true, false, false},
        {ViewMode::NullNavi, false, false, false}, {ViewMode::PowerOff, false, true, false},
        {ViewMode::Run, false, true, true},
    };
    for (const Case& c : cases) {
        CScreenState screen;
        screen.nMode = c.mode;
        EXPECT_EQ(screen.IsIdle(), c.idle) << ModeNumber(c.mode);
        EXPECT_EQ(screen.HasStarted(), c.started) << ModeNumber(c.mode);
        EXPECT_EQ(screen.IsRunning(), c.running) << ModeNumber(c.mode);
    }
}

// IsAvailable holds from STARTABLE onward, and IsLaunched from LAUNCHED onward. NONE and DESTROY
// give neither.
TEST(NaviLife, AvailableFromStartableOnLaunchedFromLaunched)
{
    struct Case {
        int mode;
        bool available;
        bool launched;
    };
    const Case cases[] = {
        {NAVI_NONE, false, false},     {NAVI_DESTROY, false, false}, {NAVI_STARTABLE, true, false},
        {NAVI_LAUNCHING, true, false}, {NAVI_LAUNCHED, true, true},  {NAVI_READY, true, true},
    };
    for (const Case& c : cases) {
        CNaviLife navi;
        navi.nMode = c.mode;
        EXPECT_EQ(navi.IsAvailable(), c.available) << c.mode;
        EXPECT_EQ(navi.IsLaunched(), c.launched) << c.mode;
    }
}
