/*
 * Tests the kernel that carries actions between views, and its frame, through a real frame window.
 * KernelProbe views and a Hook write each action they get into the shared g_log as "name code", or
 * "name code/kind" when the kind is not a press; TakeLog returns the log and empties it. The tests
 * cover filter matching, subscribers and listeners changing during a broadcast, listening elements
 * and scopes, timers driven by a manual clock, layer order, focus and ownership, work deferred to
 * the end of a busy bracket, window requests gated by the hook, and a stopped frame. SetUp opens a
 * fresh window each time, and TearDown expects the kernel to be gone with it.
 */
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/controls/Element.h"
#include "Lib_cpp/controls/ListeningElement.h"
#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Window.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Clock.h"
#include "platform/ui/Window.h"
#include "tests/common/FrameWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shared by every probe and hook. SetUp clears it, and TakeLog swaps it out.
std::vector<std::string> g_log;

// InitInstance creates no window; the fixture opens the frame window itself under the same class
// name.
class KernelApp : public IxApp {
public:
    explicit KernelApp(LPCWSTR cls) : IxApp(cls) {}
    HWND InitInstance() override { return nullptr; }
};

// A view that records what reaches it.
class KernelProbe : public IxView {
public:
    // accept is what ActionIsInvoked returns. A nonzero value stops the subscriber chain, as
    // SubscribersNewestFirst shows.
    KernelProbe(int id, std::string name, int accept = 0) : m_name(std::move(name)), m_accept(accept) { m_nId = id; }
    // Lets a test see when the frame or an owner has disposed of this view.
    ~KernelProbe() override
    {
        if (deleted)
            *deleted = true;
    }
    // For example, Notify(12104, 3) is logged as "l3 12104/3", while a press gives just "name
    // 12104". onAction runs after the log line, so lines it adds follow this one.
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        g_log.push_back(m_name + " " + std::to_string(code)
                        + (kind == AEV_PRESS ? "" : std::string("/") + std::to_string(kind)));
        if (onAction)
            onAction(code, value);
        return m_accept;
    }
    // Records every event code and the id of each timer that fires. Only layer-closed and
    // hand-back events go into g_log.
    LRESULT OnEvent(int code, LPARAM param) override
    {
        events.push_back(code);
        if (code == IXEV_TIMER)
            timerIds.push_back(static_cast<UINT_PTR>(param));
        if (code == IXEV_LAYERCLOSED || code == IXEV_HANDBACK)
            g_log.push_back(m_name + " " + std::to_string(code));
        return IxView::OnEvent(code, param);
    }
    std::string m_name;
    int m_accept;
    std::function<void(int, LPARAM)> onAction;
    std::vector<int> events;
    std::vector<UINT_PTR> timerIds;
    bool* deleted = nullptr;
    int m_nInterval = 0; // its address is the timer id
};

// A probe that hears 7 of any kind and 8 only as the start of a hold while it
// is attached.
class ListeningProbe : public IxListening<KernelProbe> {
public:
    ListeningProbe() : IxListening<KernelProbe>(0, "heard") { m_heard.Hear({{7, 0}, {8, AEV_HOLDSTART}}); }
};

class Hook : public IxKernelAppPlayer {
public:
    // Logs like the probes and answers with consent, which decides whether a window request is
    // carried out.
    int ActionIsInvoked(int code, int kind, LPARAM) override
    {
        g_log.push_back("hook " + std::to_string(code)
                        + (kind == AEV_PRESS ? "" : std::string("/") + std::to_string(kind)));
        return consent;
    }
    // Collects only the first argument of each layer change it is told of.
    void OnLayerChanged(int on, LPARAM) override { layerChanges.push_back(on); }
    void RunDeferredWork() override { g_log.push_back("hook deferred"); }
    int consent = 1;
    std::vector<int> layerChanges;
};

class KernelTest : public ::testing::Test {
protected:
    // The kernel from IxGetKernel must be the frame's own. The final Pump dispatches whatever the
    // window posted on opening.
    void SetUp() override
    {
        g_log.clear();
        window = frametest::OpenFrameWindow(u"KernelTestClass");
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        frame = window->GetKernelFrame();
        ASSERT_NE(frame, nullptr);
        kernel = IxGetKernel();
        ASSERT_EQ(kernel, frame->GetKernel());
        Pump();
    }
    // The window is destroyed only if a test has not already done so. Afterwards no kernel may
    // remain.
    void TearDown() override
    {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        EXPECT_EQ(IxGetKernel(), nullptr);
        // The application's main window: its object went with the window.
        frametest::CloseFrameWindow(hwnd, u"KernelTestClass");
    }
    // Dispatches every waiting message, whatever window it is for, without translating it.
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // Hands a new Hook to the frame and returns it, so the test can set consent or read its
    // records.
    Hook* InstallHook()
    {
        auto* hook = new Hook;
        frame->SetHook(hook);
        return hook;
    }
    // Swapping returns everything logged and leaves g_log empty in one step.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(g_log);
        return log;
    }

    // Declared first, so the application exists with this class name before SetUp opens the
    // window.
    KernelApp app{u"KernelTestClass"};
    IxFrameWnd* window = nullptr;
    HWND hwnd = nullptr;
    IxKernelFrame* frame = nullptr;
    IxKernel* kernel = nullptr;
};

using Log = std::vector<std::string>;

TEST(KernelFilter, RowsMatchByIdAndKind)
{
    // The list ends at 0. A row with id 0 matches any id of its kind, a row with kind 0 matches
    // any kind of its id, and 300/5 matches only exactly.
    const DWORD table[] = {IxActionWord(0, AEV_DETACH), IxActionWord(12104, 0), IxActionWord(300, 5), 0};
    struct Case {
        int id, kind;
        BOOL match;
    } cases[] = {
        {77, AEV_DETACH, TRUE}, {77, AEV_ATTACH, FALSE}, {12104, 1, TRUE}, {12104, AEV_PRESS, TRUE},
        {300, 5, TRUE},         {300, 6, FALSE},         {0, 0, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IxMatchesFilter(table, IxActionWord(c.id, c.kind)), c.match) << c.id << "/" << c.kind;
    // A null table matches nothing.
    EXPECT_FALSE(IxMatchesFilter(nullptr, IxActionWord(12104, 0)));
}

TEST_F(KernelTest, SubscribersNewestFirstUntilOneAcceptsElseEveryMatchingListener)
{
    KernelProbe early(0, "early"), late(0, "late"), l1(0, "l1"), l2(0, "l2"), l3(0, "l3");
    const DWORD f1[] = {IxActionWord(100, 0), 0};
    const DWORD fDetach[] = {IxActionWord(0, AEV_DETACH), 0};
    const DWORD fAny[] = {IxActionWord(12104, 0), 0};
    kernel->Subscribe(100, &early);
    kernel->Subscribe(100, &late);
    kernel->AddListener(f1, &l1);
    kernel->AddListener(fDetach, &l2);
    kernel->AddListener(fAny, &l3);

    // Subscribers run newest first, late before early. Since neither accepts, the matching
    // listener l1 also hears it.
    frame->Notify(100, AEV_PRESS, 0);
    EXPECT_EQ(TakeLog(), (Log{"late 100", "early 100", "l1 100"}));
    // Once early accepts, the chain stops there and the listeners are skipped; once late accepts,
    // only late hears.
    early.m_accept = 1;
    frame->Notify(100, AEV_PRESS, 0);
    EXPECT_EQ(TakeLog(), (Log{"late 100", "early 100"}));
    late.m_accept = 1;
    frame->Notify(100, AEV_PRESS, 0);
    EXPECT_EQ(TakeLog(), (Log{"late 100"}));

    // l2 matches by kind, l3 by id, and 12104 with AEV_DETACH reaches both. 55 with AEV_DETACH
    // reaches only l2, and 12104 with kind 3 only l3.
    frame->Notify(12104, AEV_DETACH, 0);
    frame->Notify(55, AEV_DETACH, 0);
    frame->Notify(12104, 3, 0);
    EXPECT_EQ(TakeLog(), (Log{"l2 12104/4129", "l3 12104/4129", "l2 55/4129", "l3 12104/3"}));
}

TEST_F(KernelTest, ListenerRemovedDuringBroadcastIsSkippedAndCompactedAfterTheOutermostBracket)
{
    KernelProbe a(0, "a"), b(0, "b"), c(0, "c"), added(0, "added");
    const DWORD filter[] = {IxActionWord(7, 0), 0};
    kernel->AddListener(filter, &a);
    kernel->AddListener(filter, &b);
    kernel->AddListener(filter, &c);
    int countInside = -1;
    // Inside the broadcast a removes itself and b. b is then skipped, but c is still reached, and
    // added does not hear this broadcast.
    a.onAction = [&](int code, LPARAM) {
        if (code != 7)
            return;
        kernel->RemoveListener(filter, &a);
        kernel->RemoveListener(filter, &b);
        kernel->AddListener(filter, &added); // joins after this broadcast
        frame->Notify(8, AEV_PRESS, 0);      // a nested bracket does not compact
        countInside = kernel->Listeners().Count();
    };
    frame->Notify(7, AEV_PRESS, 0);
    EXPECT_EQ(TakeLog(), (Log{"a 7", "c 7"}));
    // Inside the nested broadcast the removed entries still count: three plus added makes 4. Only
    // the end of the outer broadcast compacts the list down to c and added.
    EXPECT_EQ(countInside, 4);
    EXPECT_EQ(kernel->Listeners().Count(), 2);
    frame->Notify(7, AEV_PRESS, 0);
    EXPECT_EQ(TakeLog(), (Log{"c 7", "added 7"}));
}

// The look-up tables are not rebuilt while a broadcast runs: a broadcast
// nested in a handler that added a listener or a subscription still reaches
// it, and the outer broadcast goes on over the table as it began.
TEST_F(KernelTest, ReceiversAddedDuringABroadcastHearNestedBroadcastsOnly)
{
    KernelProbe a(0, "a"), b(0, "b"), late(0, "late"), sub(0, "sub");
    const DWORD filter[] = {IxActionWord(7, 0), IxActionWord(0, AEV_DETACH), 0};
    kernel->AddListener(filter, &a);
    kernel->AddListener(filter, &b);
    frame->Notify(7, AEV_PRESS, 0); // the tables are indexed as they stand
    EXPECT_EQ(TakeLog(), (Log{"a 7", "b 7"}));
    bool once = true;
    // once keeps the nested additions to the first 7. After it, a removes b, then sends two nested
    // broadcasts.
    a.onAction = [&](int code, LPARAM) {
        if (code != 7 || !once)
            return;
        once = false;
        kernel->AddListener(filter, &late);
        kernel->Subscribe(40, &sub);
        kernel->RemoveListener(filter, &b);
        frame->Notify(12, AEV_DETACH, 0);
        frame->Notify(40, AEV_PRESS, 0);
    };
    frame->Notify(7, AEV_PRESS, 0);
    // The nested broadcasts reach late and sub, which were added inside the handler. The outer one
    // goes no further, since b was removed and late was not in its table.
    EXPECT_EQ(TakeLog(), (Log{"a 7", "a 12/4129", "late 12/4129", "sub 40"}));
    frame->Notify(7, AEV_PRESS, 0);
    frame->Notify(40, AEV_PRESS, 0);
    EXPECT_EQ(TakeLog(), (Log{"a 7", "late 7", "sub 40"}));
    // Removed outside any broadcast; the next Notify's bracket does the compacting, after which
    // subscription 40 is gone.
    kernel->Unsubscribe(40, &sub);
    kernel->RemoveListener(filter, &a);
    frame->Notify(40, AEV_PRESS, 0); // compacted at the end of this bracket
    frame->Notify(7, AEV_DETACH, 0);
    EXPECT_EQ(TakeLog(), (Log{"late 7/4129"}));
    EXPECT_EQ(kernel->FindSubscription(40), nullptr);
}

// A pop-up's listeners come and go behind the indexed ones without a new
// index: every broadcast still reaches the listeners in registration order,
// through a hole among the indexed ones, and past the few that are matched
// one by one behind the index.
TEST_F(KernelTest, ListenersComingAndGoingBehindTheIndexedOnesKeepTheirOrder)
{
    const DWORD id7[] = {IxActionWord(7, 0), 0};
    const DWORD kind[] = {IxActionWord(0, AEV_DETACH), 0};
    const DWORD other[] = {IxActionWord(9, 0), 0};
    std::vector<std::unique_ptr<KernelProbe>> probes;
    // Probes are named p0, p1 and so on in the order added, and the vector owns them.
    const auto add = [&](const DWORD* filter) {
        probes.push_back(std::make_unique<KernelProbe>(0, "p" + std::to_string(probes.size())));
        kernel->AddListener(filter, probes.back().get());
        return probes.back().get();
    };
    // Sends 7 with AEV_DETACH and expects each named probe to log it, in the order given.
    const auto heard = [&](Log expected) {
        frame->Notify(7, AEV_DETACH, 0);
        for (std::string& line : expected)
            line += " 7/4129";
        EXPECT_EQ(TakeLog(), expected);
    };
    add(id7);
    add(other);
    add(kind);
    // p1 listens for 9 only, so it never hears these broadcasts.
    heard({"p0", "p2"}); // indexed
    KernelProbe* popup = add(id7);
    add(kind);
    heard({"p0", "p2", "p3", "p4"});
    // Removing the pop-up's listener leaves a hole that later broadcasts pass over.
    kernel->RemoveListener(id7, popup);
    heard({"p0", "p2", "p4"});
    add(id7);
    heard({"p0", "p2", "p4", "p5"});
    // More than a pop-up's few: indexed again, in the same order.
    Log all{"p0", "p2", "p4", "p5"};
    // Even i adds a listener for id 9, which stays silent; odd i adds one for the kind, which is
    // expected in order.
    for (int i = 0; i < 20; ++i) {
        add(i % 2 ? kind : other);
        if (i % 2)
            all.push_back("p" + std::to_string(probes.size() - 1));
    }
    heard(all);
    // One of the indexed ones goes.
    kernel->RemoveListener(kind, probes[2].get());
    all.erase(all.begin() + 1);
    heard(all);
}

TEST_F(KernelTest, UnsubscribeAndDeletedElementsLeaveNoTrace)
{
    // s accepts, so the chain ends with it.
    KernelProbe s(0, "s", 1), killer(0, "killer");
    const DWORD filter[] = {IxActionWord(9, 0), 0};
    kernel->Subscribe(9, &s);
    auto* doomed = new KernelProbe(0, "doomed");
    kernel->Subscribe(9, doomed);
    kernel->Subscribe(9, &killer);
    kernel->AddListener(filter, doomed);
    // doomed also holds a listener and a timer, so its deletion has three things to clear.
    kernel->SetTimer(doomed, IxTimerId(&doomed->m_nInterval), 10);
    // The newest subscriber deletes an older one during the broadcast.
    killer.onAction = [&](int, LPARAM) { delete doomed; };
    frame->Notify(9, AEV_PRESS, 0);
    EXPECT_EQ(TakeLog(), (Log{"killer 9", "s 9"}));
    // The deleted view's listener is gone, and its timer entry no longer points at it.
    EXPECT_EQ(kernel->Listeners().Count(), 0);
    EXPECT_EQ(frame->GetTimers()[0].pTarget, nullptr);
    killer.onAction = nullptr;
    kernel->Unsubscribe(9, &s);
    kernel->Unsubscribe(9, &killer);
    // After both unsubscribe outside a broadcast, the entry for 9 remains until the next broadcast
    // bracket ends, and that broadcast reaches no one.
    EXPECT_NE(kernel->FindSubscription(9), nullptr);
    frame->Notify(9, AEV_PRESS, 0);
    EXPECT_EQ(kernel->FindSubscription(9), nullptr);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(KernelTest, AListeningElementHearsFromItsAttachToItsDetachAndAScopeDropsItsFilterAndSubscriptionsWhenItGoes)
{
    ListeningProbe probe;
    // Before it is attached the probe hears nothing.
    frame->Notify(7, AEV_PRESS, 0);
    EXPECT_TRUE(TakeLog().empty());
    probe.OnEvent(IXEV_ATTACHED, 0);
    probe.OnEvent(IXEV_ATTACHED, 0); // registered once
    frame->Notify(7, AEV_PRESS, 0);
    frame->Notify(8, AEV_PRESS, 0);
    // 8 is heard only as the start of a hold; the plain press of 8 is not.
    frame->Notify(8, AEV_HOLDSTART, 0);
    EXPECT_EQ(TakeLog(), (Log{"heard 7", "heard 8/" + std::to_string(AEV_HOLDSTART)}));
    EXPECT_EQ(kernel->Listeners().Count(), 1);
    // Detaching unregisters the probe.
    probe.OnEvent(IXEV_DETACHED, 0);
    frame->Notify(7, AEV_PRESS, 0);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(kernel->Listeners().Count(), 0);

    // A scope that goes while it listens drops its filter and its
    // subscriptions.
    KernelProbe receiver(0, "receiver");
    {
        // The scope listens for 9 of any kind and also subscribes to 100. Leaving the block ends
        // both.
        IxListenScope scope{{9, 0}};
        scope.Subscribe(100);
        scope.Listen(&receiver, TRUE);
        frame->Notify(9, AEV_PRESS, 0);
        frame->Notify(100, AEV_PRESS, 0);
        EXPECT_EQ(TakeLog(), (Log{"receiver 9", "receiver 100"}));
    }
    frame->Notify(9, AEV_PRESS, 0);
    frame->Notify(100, AEV_PRESS, 0);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(kernel->Listeners().Count(), 0);

    // Subscriptions alone: no filter is registered. An id given twice is
    // subscribed once, so its notice is heard once.
    IxListenScope keys;
    keys.Subscribe(100);
    keys.Subscribe(100);
    keys.Listen(&receiver, TRUE);
    EXPECT_EQ(kernel->Listeners().Count(), 0);
    frame->Notify(100, AEV_PRESS, 0);
    EXPECT_EQ(TakeLog(), (Log{"receiver 100"}));
    keys.Listen(&receiver, FALSE);
    frame->Notify(100, AEV_PRESS, 0);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(KernelTest, AScopeStopsWithoutBeingToldItsReceiver)
{
    KernelProbe receiver(0, "receiver");
    IxListenScope scope{{9, 0}};
    scope.Subscribe(100);
    // With no receiver the scope does not start.
    scope.Listen(nullptr, TRUE); // nothing to listen for
    EXPECT_FALSE(scope.IsListening());
    scope.Listen(&receiver, TRUE);
    frame->Notify(9, AEV_PRESS, 0);
    EXPECT_EQ(TakeLog(), (Log{"receiver 9"}));
    // Stops with no receiver given, using the one it started with; both the filter and
    // subscription 100 go.
    scope.Listen(nullptr, FALSE);
    EXPECT_FALSE(scope.IsListening());
    frame->Notify(9, AEV_PRESS, 0);
    frame->Notify(100, AEV_PRESS, 0);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(kernel->Listeners().Count(), 0);
    EXPECT_EQ(kernel->FindSubscription(100), nullptr);
}

TEST_F(KernelTest, TimersStartAtTheNextSyncAndReplaceAnExistingOne)
{
    // Time here moves only through Advance, so each timer fires only when a test says.
    platform::ManualClock clock;
    KernelProbe t(0, "t");
    UINT_PTR id = IxTimerId(&t.m_nInterval);
    // SetTimer only requests the timer; advancing time before SyncTimers fires nothing.
    ASSERT_TRUE(kernel->SetTimer(&t, id, 100));
    EXPECT_TRUE(kernel->IsTimerSet(&t, id));
    clock.Advance(500);
    Pump();
    EXPECT_TRUE(t.timerIds.empty()); // requested, not started
    frame->SyncTimers();
    // After SyncTimers the entry's interval is negative, which this test uses to tell a running
    // timer from a requested one; 100 ms later the timer fires once with its id.
    EXPECT_LT(frame->GetTimers()[0].nInterval, 0);
    clock.Advance(100);
    Pump();
    EXPECT_EQ(t.timerIds, (std::vector<UINT_PTR>{id}));

    // Replacing: the running entry is cancelled, a new one requested.
    ASSERT_TRUE(kernel->SetTimer(&t, id, 30));
    EXPECT_TRUE(kernel->IsTimerSet(&t, id));
    ASSERT_EQ(frame->GetTimers().Count(), 2);
    EXPECT_EQ(frame->GetTimers()[0].nInterval, 0);
    EXPECT_EQ(frame->GetTimers()[1].nInterval, 30);
    frame->SyncTimers();
    EXPECT_EQ(frame->GetTimers()[0].pTarget, nullptr);
    t.timerIds.clear();
    clock.Advance(30);
    Pump();
    EXPECT_EQ(t.timerIds.size(), 1u);
    // A replacement of a requested timer frees the old entry at once.
    ASSERT_TRUE(kernel->SetTimer(&t, id + 1, 40));
    ASSERT_TRUE(kernel->SetTimer(&t, id + 1, 50));
    EXPECT_EQ(frame->GetTimers()[0].pTarget, nullptr);
    EXPECT_EQ(frame->GetTimers()[2].nInterval, 50);
    EXPECT_TRUE(kernel->IsTimerSet(&t, id + 1));
}

TEST_F(KernelTest, CancelledTimerThatFiresIsIgnoredAndKillAllTakesEveryTimer)
{
    platform::ManualClock clock;
    KernelProbe t(0, "t");
    UINT_PTR a = IxTimerId(&t.m_nInterval);
    UINT_PTR b = a + 4;
    kernel->SetTimer(&t, a, 50);
    frame->SyncTimers();
    clock.Advance(50);
    // Killed after it was started, so the WM_TIMER that is already due still arrives, and the
    // dispatch below must not reach t.
    kernel->KillTimer(&t, a); // the window timer is still due
    EXPECT_FALSE(kernel->IsTimerSet(&t, a));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    DispatchMessageW(&msg);
    EXPECT_TRUE(t.timerIds.empty());

    kernel->SetTimer(&t, a, 20);
    frame->SyncTimers();
    kernel->SetTimer(&t, b, 20); // never started
    // Id 0 kills every timer of t, both a, which has started, and b, which is only requested.
    kernel->KillTimer(&t, 0);
    EXPECT_FALSE(kernel->IsTimerSet(&t, a));
    EXPECT_FALSE(kernel->IsTimerSet(&t, b));
    frame->SyncTimers();
    clock.Advance(100);
    Pump();
    EXPECT_TRUE(t.timerIds.empty());
    // After the sync no entry points at t any more.
    for (int i = 0; i < frame->GetTimers().Count(); ++i)
        EXPECT_EQ(frame->GetTimers()[i].pTarget, nullptr);
}

// Ids of the frame's layers, in its layer order.
std::vector<int> LayerIds(IxKernelFrame* frame)
{
    std::vector<int> ids;
    for (int i = 0; i < frame->Layers().Count(); ++i)
        ids.push_back(frame->Layers()[i].pView->GetId());
    return ids;
}

TEST_F(KernelTest, LayersSortByPriorityMagnitudeAndEqualOnesStackInPushOrder)
{
    Hook* hook = InstallHook();
    frame->PushLayer(new KernelProbe(1, "screen"), nullptr, IXLAYER_SCREEN);
    frame->PushLayer(new KernelProbe(2, "popup"), nullptr, IXLAYER_POPUP);
    // PushTopLayer takes a top level, 1 here and 30 below, instead of a layer kind.
    frame->PushTopLayer(new KernelProbe(3, "top1"), 1);
    frame->PushLayer(new KernelProbe(4, "plus5"), nullptr, 5);
    frame->PushLayer(new KernelProbe(5, "minus5"), nullptr, -5);
    frame->PushLayer(new KernelProbe(6, "screen2"), nullptr, IXLAYER_SCREEN);
    frame->PushLayer(new KernelProbe(7, "modal"), nullptr, IXLAYER_MODAL);
    frame->PushLayer(new KernelProbe(8, "overlay"), nullptr, IXLAYER_OVERLAY);
    frame->PushTopLayer(new KernelProbe(9, "top30"), 30);
    // The modal magnitude 0x7fffff91 lies above screens and low top levels,
    // below popups, overlays and top levels 1..20.
    EXPECT_EQ(LayerIds(frame), (std::vector<int>{1, 6, 4, 5, 9, 7, 2, 8, 3}));
    EXPECT_EQ(frame->IsLayerShown(0)->GetId(), 3);
    EXPECT_EQ(frame->IsLayerShown(5)->GetId(), 5);
    EXPECT_EQ(frame->IsLayerShown(42), nullptr);
    EXPECT_TRUE(frame->GetState() & IXFS_SCREEN);
    EXPECT_TRUE(frame->GetState() & IXFS_OVERLAY);
    // The modal layer is active.
    EXPECT_TRUE(frame->IsLayerShown(7)->HasFlag(IXF_ACTIVE));
    // Layers at or above the keep threshold are not reported to the hook.
    EXPECT_EQ(hook->layerChanges.size(), 8u);

    // Popping the overlay clears the overlay state.
    frame->PopLayer(8);
    EXPECT_FALSE(frame->GetState() & IXFS_OVERLAY);
    // Only the top-level layer, id 3, survives PopAllLayers, and the screen state goes.
    frame->PopAllLayers();
    EXPECT_EQ(LayerIds(frame), (std::vector<int>{3}));
    EXPECT_FALSE(frame->GetState() & IXFS_SCREEN);
}

TEST_F(KernelTest, FocusIsClearedByAPushAndRestoredByIdWhenTheLayerGoes)
{
    auto* screen = new KernelProbe(1, "screen");
    auto* field = new KernelProbe(50, "field");
    screen->AddChild(field);
    frame->PushLayer(screen, nullptr, IXLAYER_SCREEN);
    // Pushing a layer activates its child.
    ASSERT_TRUE(field->HasFlag(IXF_ACTIVE));
    frame->SetFocus(field);
    EXPECT_EQ(kernel->GetFocus(), field);

    // A popup keeps the focus where it is.
    frame->PushLayer(new KernelProbe(2, "popup"), nullptr, IXLAYER_POPUP);
    EXPECT_EQ(kernel->GetFocus(), field);
    frame->PopLayer(2);

    bool deleted = false;
    auto* dialog = new KernelProbe(3, "dialog");
    dialog->deleted = &deleted;
    // A screen push clears the focus. The focused id 50 is kept in the new layer's entry, index 1
    // behind the screen at index 0.
    frame->PushLayer(dialog, nullptr, IXLAYER_SCREEN);
    EXPECT_EQ(kernel->GetFocus(), nullptr);
    EXPECT_EQ(frame->Layers()[1].nSavedFocusId, 50);
    field->events.clear();
    // Popping the dialog brings the focus back by id, and the field gets exactly one focus-in
    // event.
    frame->PopLayer(3);
    EXPECT_TRUE(deleted); // no owner: the frame deletes the view
    EXPECT_EQ(kernel->GetFocus(), field);
    EXPECT_EQ(field->events, (std::vector<int>{IXEV_FOCUSIN}));
}

TEST_F(KernelTest, OwnerGetsHandBackWhileItOwnsAnotherLayerElseLayerClosed)
{
    KernelProbe owner(0, "owner");
    // The owner is marked as holding a layer before any push.
    owner.SetFlags(IXF_OWNSLAYER, 0);
    bool firstDeleted = false;
    auto* first = new KernelProbe(1, "first");
    first->deleted = &firstDeleted;
    frame->PushLayer(first, &owner, IXLAYER_SCREEN);
    frame->PushLayer(new KernelProbe(2, "second"), &owner, IXLAYER_POPUP);
    frame->PopLayer(1);
    EXPECT_TRUE(firstDeleted); // the owner's base disposes of it
    EXPECT_TRUE(owner.HasFlag(IXF_OWNSLAYER));
    // The owner logs one code while it still owns the pop-up and another when its last layer goes.
    // Only then is IXF_OWNSLAYER cleared.
    frame->PopLayer(0);
    EXPECT_EQ(TakeLog(), (Log{"owner -2", "owner -1"}));
    EXPECT_FALSE(owner.HasFlag(IXF_OWNSLAYER));
    EXPECT_EQ(frame->Layers().Count(), 0);
}

TEST_F(KernelTest, EndOfTheOutermostBracketRunsItsWorkInOrder)
{
    Hook* hook = InstallHook();
    KernelProbe owner(0, "owner");
    frame->PushLayer(new KernelProbe(44, "later"), &owner, IXLAYER_SCREEN);
    KernelProbe handler(0, "handler"), gone(0, "gone"), queued(0, "queued");
    const DWORD filter[] = {IxActionWord(60, 0), 0};
    const DWORD queuedFilter[] = {IxActionWord(61, 0), 0};
    kernel->AddListener(filter, &handler);
    kernel->AddListener(filter, &gone);
    kernel->AddListener(queuedFilter, &queued);
    // Every request made here waits for the end of the bracket. The action 61 queued here reaches
    // queued later, within the same bracket.
    handler.onAction = [&](int, LPARAM) {
        kernel->RequestWindow(IXWR_CLOSE);
        kernel->RequestSoftKey(0xAC00);
        kernel->RemoveListener(filter, &gone);
        PushGlobalAction(61, AEV_PRESS, 0);
        g_log.push_back("handler done");
    };
    queued.onAction = [&](int, LPARAM) { kernel->RequestInvalidateAll(); };
    // BeginBusy opens the outer bracket, so the nested Notify does not finish it.
    frame->BeginBusy();
    frame->Notify(60, AEV_PRESS, 0);
    kernel->RequestPopLater(44); // the pop-later list is flushed first
    // Nothing has run yet, and layer 44 is still there.
    EXPECT_EQ(frame->Layers().Count(), 1);
    EXPECT_EQ(TakeLog(), (Log{"handler 60", "handler done"}));
    frame->EndBusy();
    // The application's deferred work follows the frame's each time.
    EXPECT_EQ(TakeLog(), (Log{"owner -1", "hook deferred", "queued 61", "hook 14", "hook deferred", "hook 11"}));
    EXPECT_EQ(frame->Layers().Count(), 0);
    // handler and queued remain, since gone was removed.
    EXPECT_EQ(kernel->Listeners().Count(), 2);
    MSG msg;
    // The soft-key notice is posted before WM_CLOSE, and a repaint comes last.
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, g_uIxNotifyAction);
    EXPECT_EQ(msg.wParam, IxActionWord(IXA_WINDOWNOTICE, IXNOTICE_SOFTKEY));
    EXPECT_EQ(msg.lParam, 0xAC00);
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CLOSE);
    // The layer change leaves nothing but the repaint of the window.
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    (void)hook;
}

// The application's deferred work runs once the current message has been
// handled, after the frame's own, and only when some was asked for.
TEST_F(KernelTest, TheApplicationsDeferredWorkRunsAfterTheMessageWhenAsked)
{
    InstallHook();
    KernelProbe handler(1, "handler");
    const DWORD filter[] = {IxActionWord(60, 0), 0};
    kernel->AddListener(filter, &handler);
    // The request inside the listener runs right after it, before EndBusy.
    handler.onAction = [&](int, LPARAM) { kernel->RequestDeferredWork(); };
    frame->BeginBusy();
    frame->Notify(60, AEV_PRESS, 0);
    EXPECT_EQ(TakeLog(), (Log{"handler 60", "hook deferred"})); // after the listener
    frame->EndBusy();
    EXPECT_EQ(TakeLog(), Log{});
    frame->BeginBusy();
    // A bracket with a request runs the work once; a bracket without one runs nothing.
    kernel->RequestDeferredWork();
    frame->EndBusy();
    EXPECT_EQ(TakeLog(), Log{"hook deferred"});
    frame->BeginBusy();
    frame->EndBusy();
    EXPECT_EQ(TakeLog(), Log{});
    kernel->RemoveListener(filter, &handler);
}

TEST_F(KernelTest, WindowRequestsNeedTheHooksConsent)
{
    Hook* hook = InstallHook();
    struct Case {
        int request;
        int consent;
        BOOL visibleBefore;
        BOOL visibleAfter;
        Log asked;
    } cases[] = {
        {IXWR_HIDE, 0, TRUE, TRUE, {"hook 13"}},   {IXWR_HIDE, 1, TRUE, FALSE, {"hook 13"}},
        {IXWR_HIDE, 1, FALSE, FALSE, {}},          {IXWR_SHOW, 1, FALSE, TRUE, {"hook 12"}},
        {IXWR_SHOW, 0, FALSE, FALSE, {"hook 12"}}, {IXWR_CLOSE, 0, TRUE, TRUE, {"hook 11"}},
    };
    // Hiding a window that is already hidden does not ask the hook. Refusing consent leaves
    // visibility as it was.
    for (const Case& c : cases) {
        ShowWindow(hwnd, c.visibleBefore ? SW_SHOW : SW_HIDE);
        hook->consent = c.consent;
        frame->BeginBusy();
        kernel->RequestWindow(c.request);
        frame->EndBusy();
        EXPECT_EQ(IsWindowVisible(hwnd), c.visibleAfter) << c.request << " " << c.consent;
        EXPECT_EQ(TakeLog(), c.asked);
        MSG msg;
        // No case posts WM_CLOSE; the only close here is refused.
        EXPECT_FALSE(PeekMessageW(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    }
}

TEST_F(KernelTest, ActionQueuedDuringABroadcastFollowsItInTheSameBracket)
{
    KernelProbe a(0, "a"), b(0, "b");
    const DWORD fa[] = {IxActionWord(200, 0), 0};
    const DWORD fb[] = {IxActionWord(201, 0), 0};
    kernel->AddListener(fa, &a);
    kernel->AddListener(fb, &b);
    // The pushed action is queued and handled after a returns, still inside this Notify, so the
    // queue is empty afterwards.
    a.onAction = [&](int, LPARAM) {
        PushGlobalAction(201, AEV_PRESS, 0);
        g_log.push_back("a end");
    };
    frame->Notify(200, AEV_PRESS, 0);
    EXPECT_EQ(TakeLog(), (Log{"a 200", "a end", "b 201"}));
    EXPECT_EQ(frame->GetQueue().Count(), 0);
}

TEST_F(KernelTest, PostedActionArrivingDuringAHandlerFollowsTheMessagesAlreadyWaiting)
{
    KernelProbe p(0, "p");
    const DWORD filter[] = {IxActionWord(300, 0), IxActionWord(301, 0), IxActionWord(302, 0), 0};
    kernel->AddListener(filter, &p);
    p.onAction = [&](int code, LPARAM) {
        if (code != 300)
            return;
        // Arrives while the handler runs (a message sent to the window).
        SendMessageW(hwnd, g_uIxNotifyAction, IxActionWord(302, AEV_PRESS), 0);
        EXPECT_EQ(frame->GetDeferred().Count(), 1);
        g_log.push_back("p end");
    };
    PostMessageW(hwnd, g_uIxNotifyAction, IxActionWord(300, AEV_PRESS), 0);
    // This message carries the action in lParam and wParam is 0.
    PostMessageW(hwnd, g_uIxFromExternal, 0, static_cast<LPARAM>(IxActionWord(301, AEV_PRESS)));
    // 302 comes after 301 because 301 was already waiting when 302 arrived.
    Pump();
    EXPECT_EQ(TakeLog(), (Log{"p 300", "p end", "p 301", "p 302"}));
}

TEST_F(KernelTest, StoppedFrameBroadcastsOnlySystemEventsAndHandsTheRestToTheHook)
{
    InstallHook();
    KernelProbe p(0, "p");
    const DWORD filter[] = {IxActionWord(IXA_PLATFORMNOTICE, 0), IxActionWord(10256, 0), 0};
    kernel->AddListener(filter, &p);
    // Once stopped, 10256 goes only to the hook and is not broadcast, while the platform notice
    // still reaches p.
    frame->Stop(FALSE);
    PostMessageW(hwnd, g_uIxNotifyAction, IxActionWord(10256, AEV_PRESS), 0);
    PostMessageW(hwnd, g_uIxNotifyAction, IxActionWord(IXA_PLATFORMNOTICE, AEV_ATTACH), 0);
    Pump();
    EXPECT_EQ(TakeLog(), (Log{"hook 10256", "p 31/4128"}));
}

} // namespace
