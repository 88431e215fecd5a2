/*
 * Tests IxDSObject over a fake media engine. They cover how queued engine events map to IXDSE
 * results and how filter hooks steer opening, the end of play and Play itself. They also cover
 * length and position in whole seconds under a manual clock, failures of the engine or of no
 * engine, and how the video rectangle is fitted to an area. TestPlayer keeps a raw pointer to the
 * engine it hands over, so tests can raise events and read what the engine was told. Hooks are
 * shared through an IxFilterHooks released only after the player's scope ends.
 */
#include "Source/devices/media/IxDSObject.h"
#include "platform/base/Clock.h"
#include "platform/media/FakeMediaEngine.h"

#include <gtest/gtest.h>

using namespace platform::media;

namespace {

// Microseconds per second, the unit of the script's durationUs.
constexpr std::int64_t kSecond = 1000000;

class TestPlayer : public IxDSObject {
public:
    // The player takes ownership of the engine through SetEngine. fake points into it and stays
    // valid for the player's life.
    TestPlayer(IxFilterHooks* hooks, FakeMediaEngine::Script script) : IxDSObject(hooks)
    {
        auto engine = std::make_unique<FakeMediaEngine>(std::move(script));
        fake = engine.get();
        SetEngine(std::move(engine));
    }
    FakeMediaEngine* fake;
};

class EnginelessPlayer : public IxDSObject {
public:
    EnginelessPlayer() : IxDSObject(nullptr) {}
};

// A hook that answers as told and records the notices.
struct ScriptedHook : IxFilterHook {
    // Both answers default to IXHOOK_NOTMINE, so the hook claims a file only when a test sets pre
    // or post.
    int pre = IXHOOK_NOTMINE;
    int post = IXHOOK_NOTMINE;
    int notifyAnswer = 1;
    // The log belongs to the test, so its notices can still be read after the hooks are released.
    std::vector<std::pair<int, int>>* notices;
    explicit ScriptedHook(std::vector<std::pair<int, int>>* log) : notices(log) {}
    int Ask(int, int) override { return 1; }
    void Attach(MediaEngine* engine) override { attached = engine; }
    int ApplyPre(LPCWSTR) override { return pre; }
    int ApplyPost(LPCWSTR, bool) override { return post; }
    int Notify(int code, int* position) override
    {
        // Logs each notice with the position it was given, or -1 when none was passed.
        notices->emplace_back(code, position ? *position : -1);
        return notifyAnswer;
    }
    MediaEngine* attached = nullptr;
};

// Builds a script for a video stream of the given size and duration. Zero size and length serve
// where only events matter.
FakeMediaEngine::Script Video(int width, int height, std::int64_t durationUs)
{
    FakeMediaEngine::Script s;
    s.info.hasVideo = true;
    s.info.width = width;
    s.info.height = height;
    s.info.durationUs = durationUs;
    return s;
}

} // namespace

TEST(IxDSObjectTest, EventsMapToResults)
{
    struct Case {
        long code;
        int result;
    } cases[] = {
        {kMediaEventComplete, IXDSE_COMPLETE},         {kMediaEventErrorAbort, IXDSE_ABORT},
        {kMediaEventClockChanged, IXDSE_CLOCKCHANGED}, {kMediaEventPaused, IXDSE_PAUSED},
        {kMediaEventStreamNotice, IXDSE_STREAMNOTICE}, {0x55, IXDSE_UNKNOWN},
    };
    for (const Case& c : cases) {
        TestPlayer p(nullptr, Video(0, 0, 0));
        p.fake->Raise(MediaEvent{c.code, 9, 10});
        long code = 0, p1 = 0, p2 = 0;
        // Each event's own code and both of its parameters, 9 and 10, come back through the
        // out-pointers.
        EXPECT_EQ(p.Event(&code, &p1, &p2), c.result) << c.code;
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(p1, 9);
        EXPECT_EQ(p2, 10);
        // The one event is taken, so the queue is now empty. Null out-pointers are accepted.
        EXPECT_EQ(p.Event(nullptr, nullptr, nullptr), IXDSE_NONE);
    }
}

TEST(IxDSObjectTest, IgnoredEventsDrainToNone)
{
    TestPlayer p(nullptr, Video(0, 0, 0));
    for (long code : {kMediaEventUserAbort, kMediaEventVideoSizeChanged, kMediaEventActivate})
        p.fake->Raise(MediaEvent{code});
    long code = 0;
    // All three events are ignored and drained in one call, which returns IXDSE_NONE. code holds
    // the last one read.
    EXPECT_EQ(p.Event(&code, nullptr, nullptr), IXDSE_NONE);
    EXPECT_EQ(code, kMediaEventActivate);
}

TEST(IxDSObjectTest, AnUnsupportedStreamEndsEveryFurtherEvent)
{
    TestPlayer p(nullptr, Video(0, 0, 0));
    p.fake->Raise(MediaEvent{kMediaEventUnsupported});
    // An unsupported stream is reported as an abort and mutes the engine's events, so a later
    // completion is never delivered.
    EXPECT_EQ(p.Event(nullptr, nullptr, nullptr), IXDSE_ABORT);
    EXPECT_TRUE(p.fake->EventsMuted());
    p.fake->Raise(MediaEvent{kMediaEventComplete});
    EXPECT_EQ(p.Event(nullptr, nullptr, nullptr), IXDSE_NONE);
}

TEST(IxDSObjectTest, TheEndHandledByTheChosenHook)
{
    std::vector<std::pair<int, int>> notices;
    // The hooks are made with new and given back through Release after the player's scope, not
    // deleted.
    auto* hooks = new IxFilterHooks;
    auto hook = std::make_unique<ScriptedHook>(&notices);
    // Claiming the file before it opens makes this hook the one that handles the end of play.
    hook->pre = IXHOOK_MINE;
    hooks->Add(std::move(hook));
    {
        TestPlayer p(hooks, Video(0, 0, 0));
        ASSERT_EQ(p.RenderFile(u"\\SDMMC\\a.avi", nullptr, 0, 1), IXDS_OK);
        p.fake->Raise(MediaEvent{kMediaEventComplete});
        EXPECT_EQ(p.Event(nullptr, nullptr, nullptr), IXDSE_HOOKCOMPLETE);
        // While the hook's Notify answers 1 the end is IXDSE_HOOKCOMPLETE. Once it answers 0 the
        // end is reported as a plain IXDSE_COMPLETE.
        static_cast<ScriptedHook*>(hooks->Hooks()[0].get())->notifyAnswer = 0;
        p.fake->Raise(MediaEvent{kMediaEventComplete});
        EXPECT_EQ(p.Event(nullptr, nullptr, nullptr), IXDSE_COMPLETE);
        // Refused play.
        EXPECT_EQ(p.Play(-1), IXDS_REFUSED);
    }
    hooks->Release();
    // The first notice is the first end. The third is the one Play sent before playing, answered 0
    // here, and Play returned IXDS_REFUSED.
    ASSERT_GE(notices.size(), 3u);
    EXPECT_EQ(notices[0].first, IXHOOK_COMPLETE);
    EXPECT_EQ(notices[2].first, IXHOOK_BEFOREPLAY);
}

TEST(IxDSObjectTest, RenderFileFollowsTheHooksAnswers)
{
    struct Case {
        int pre, post;
        OpenResult open;
        int result;
    } cases[] = {
        {IXHOOK_REFUSE, IXHOOK_NOTMINE, OpenResult::Ok, IXDS_REFUSED},
        {IXHOOK_FAILURE, IXHOOK_NOTMINE, OpenResult::Ok, IXDS_REFUSED},
        {IXHOOK_NOTMINE, IXHOOK_NOTMINE, OpenResult::NotMedia, IXDS_RENDERFAILED},
        {IXHOOK_NOTMINE, IXHOOK_MINE, OpenResult::NotMedia, IXDS_OK},
        {IXHOOK_NOTMINE, IXHOOK_REFUSE, OpenResult::Ok, IXDS_REFUSED},
        {IXHOOK_NOTMINE, IXHOOK_NOTMINE, OpenResult::Ok, IXDS_OK},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> notices;
        auto* hooks = new IxFilterHooks;
        auto hook = std::make_unique<ScriptedHook>(&notices);
        hook->pre = c.pre;
        hook->post = c.post;
        ScriptedHook* seen = hook.get();
        hooks->Add(std::move(hook));
        FakeMediaEngine::Script script = Video(0, 0, 0);
        script.open = c.open;
        {
            TestPlayer p(hooks, script);
            EXPECT_EQ(p.RenderFile(u"/tmp/none.avi", nullptr, 0, 1), c.result) << c.pre << " " << c.post;
            // In every case, refused ones included, the hook was attached to this player's engine.
            EXPECT_EQ(seen->attached, p.Engine());
        }
        hooks->Release();
    }
    TestPlayer bare(nullptr, [] {
        FakeMediaEngine::Script s;
        s.open = OpenResult::NotFound;
        return s;
    }());
    // With no hooks, a file the engine cannot find fails to render.
    EXPECT_EQ(bare.RenderFile(u"/tmp/none.avi", nullptr, 0, 1), IXDS_RENDERFAILED);
}

TEST(IxDSObjectTest, WholeSecondsAndPlayFromAStart)
{
    platform::ManualClock clock;
    TestPlayer p(nullptr, Video(0, 0, 12 * kSecond + kSecond / 2));
    // 12.5 s of duration is rounded to 13.
    EXPECT_EQ(p.GetDuration(), 13);
    ASSERT_EQ(p.Play(-1), IXDS_OK);
    clock.Advance(12900);
    // 12.9 s on the clock is truncated to 12.
    EXPECT_EQ(p.GetPosition(), 12);
    EXPECT_EQ(p.GetState(1000), IXDS_RUNNING);
    // Play(0) restarts from the start, where Play(-1) went on from where the engine was.
    ASSERT_EQ(p.Play(0), IXDS_OK);
    EXPECT_EQ(p.GetPosition(), 0);
    EXPECT_EQ(p.Pause(), IXDS_OK);
    EXPECT_EQ(p.GetState(1000), IXDS_PAUSED);
    EXPECT_EQ(p.Seek(5), IXDS_OK);
    EXPECT_EQ(p.GetPosition(), 5);
    EXPECT_EQ(p.SetRate(2.0), IXDS_OK);
    clock.Advance(1000);
    // From 5 s, one clock second at rate 2.0 gives 7.
    EXPECT_EQ(p.GetPosition(), 7);
    EXPECT_EQ(p.Stop(), IXDS_OK);
    EXPECT_EQ(p.GetState(1000), IXDS_STOPPED);
}

TEST(IxDSObjectTest, FailuresOfTheEngineAndNoEngine)
{
    FakeMediaEngine::Script s = Video(0, 0, kSecond);
    // Each engine call is scripted to fail, and each failure comes back as IXDS_ENGINEFAILED.
    s.runFails = true;
    s.pauseFails = true;
    s.seekFails = true;
    TestPlayer p(nullptr, s);
    EXPECT_EQ(p.Play(-1), IXDS_ENGINEFAILED);
    EXPECT_EQ(p.Pause(), IXDS_ENGINEFAILED);
    EXPECT_EQ(p.Seek(1), IXDS_ENGINEFAILED);
    EnginelessPlayer none;
    // Both start at 1, so the sum of 0 shows that GetVideoSize clears both even without a graph.
    int w = 1, h = 1;
    EXPECT_EQ(none.Play(0), IXDS_NOGRAPH);
    EXPECT_EQ(none.Pause(), IXDS_NOGRAPH);
    EXPECT_EQ(none.Seek(1), IXDS_NOGRAPH);
    EXPECT_EQ(none.SetRate(1.0), IXDS_NOGRAPH);
    EXPECT_EQ(none.SetVolume(0), IXDS_NOGRAPH);
    EXPECT_EQ(none.GetVideoSize(&w, &h), IXDS_NOGRAPH);
    EXPECT_EQ(w + h, 0);
    EXPECT_EQ(none.GetDuration(), -1);
    EXPECT_EQ(none.GetPosition(), -1);
    // Stop with no engine still succeeds.
    EXPECT_EQ(none.Stop(), IXDS_OK);
    EXPECT_EQ(none.ShowWindow(true), IXDS_NOGRAPH);
}

TEST(IxDSObjectTest, VideoRectangleFitting)
{
    struct Case {
        int mode, vw, vh;
        RECT expected;
    } cases[] = {
        {-1, 1920, 1080, {0, 15, 800, 465}}, {-1, 640, 480, {80, 0, 720, 480}},
        {0, 1920, 1080, {0, 0, 800, 480}},   {1, 320, 240, {240, 120, 560, 360}},
        {-1, 0, 240, {400, 120, 400, 360}},  {1, 1600, 960, {-400, -240, 1200, 720}},
    };
    for (const Case& c : cases) {
        TestPlayer p(nullptr, Video(c.vw, c.vh, kSecond));
        ASSERT_EQ(p.RenderFile(u"/tmp/v.avi", nullptr, 0, 1), IXDS_OK);
        RECT r{};
        ASSERT_EQ(p.QueryVideoRect(c.mode, 0, 0, 800, 480, &r), IXDS_OK);
        EXPECT_EQ(r.left, c.expected.left) << c.mode << " " << c.vw;
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        // The query only computes. The stored rectangle stays zeroed until SetVideoRect.
        EXPECT_EQ(p.VideoRect().right, 0); // the query keeps the stored rectangle
        p.SetVideoRect(c.mode, 0, 0, 800, 480);
        // Applying hands the fitted rectangle to the engine. Hiding the window then clears the
        // engine's area.
        ASSERT_EQ(p.ApplyVideoRect(c.mode), IXDS_OK);
        EXPECT_EQ(p.fake->VideoArea().right, c.expected.right);
        p.ShowWindow(false);
        EXPECT_EQ(p.fake->VideoArea().right, 0);
    }
}
