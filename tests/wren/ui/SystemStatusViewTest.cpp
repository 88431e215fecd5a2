// The system-status view and the status parts on it, driven through the
// model center, the device events and the models' own notifications: which
// operation each notification reaches under which mask (a table), what the
// first refresh reports, the indicator bar's and the mute indicator's icons
// (exact screenshots), and the colour-key surfaces.
#include "Source/ui/SystemStatusView.h"
#include "Source/base/ModelCodes.h"
#include "Source/ui/ColorKeyLayer.h"
#include "Source/ui/StatusIndicators.h"

#include "Lib_cpp/image/Image.h"
#include "Source/base/ShellIds.h"
#include "tests/common/ActionListener.h"
#include "tests/common/FrameScreenshot.h"
#include "tests/wren/ui/StatusFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using statustest::FakeBroadcast;
using statustest::FakeStatusSource;

// Layer ids passed to Show and later to PopLayer; the fixture's TearDown pops every id in its
// shown list while that layer is still up, so a view left showing by a failed check is still
// cleared.
constexpr int kStatusViewId = 10700;
constexpr int kBarId = 10701;
constexpr int kMuteId = 10702;

// Joins the operation name and its two arguments with single spaces, e.g. Say("mute", 1, 0) gives
// "mute 1 0", so whole logs can be compared as string vectors; one-argument operations pass 0 as
// the second value.
std::string Say(const char* what, long long a, long long b)
{
    return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b);
}

// Writes down every operation the base calls.
class RecordingView : public CSystemStatusView {
public:
    // Each override only appends to the log and does not call the base, so the entries show
    // exactly which operation the base chose and with what arguments; the log belongs to the
    // fixture, which outlives every view it shows.
    RecordingView(DWORD mask, int clock, std::vector<std::string>* log) : CSystemStatusView(mask, clock), log(log) {}
    void ShowTime(const SYSTEMTIME& t) override { log->push_back(Say("time", t.wHour, t.wMinute)); }
    void StorageStateIsChanged(int device, int state) override { log->push_back(Say("storage", device, state)); }
    void MuteIsChanged(int mute) override { log->push_back(Say("mute", mute, 0)); }
    void SourceIsChanged(int model, int value) override { log->push_back(Say("source", model, value)); }
    void BluetoothDeviceIsChanged(int device, int state) override { log->push_back(Say("bt", device, state)); }
    // BOOL is logged as its integer, so a started model reads "btmodel <id> 1".
    void BluetoothIsChanged(int model, BOOL started) override { log->push_back(Say("btmodel", model, started)); }
    void Device103IsChanged(BOOL on, int state) override { log->push_back(Say("navigation", on, state)); }
    std::vector<std::string>* log;
};

class SystemStatusViewTest : public statustest::StatusFrameTest {
protected:
    // Creates a 100 by 40 view at the origin under kStatusViewId and shows it through the fixture,
    // whose Show settles the queue, so the first refresh is already in the log when this returns;
    // tests that only want later events call Take once to drop it.
    RecordingView* ShowRecording(DWORD mask, int clock = 0)
    {
        auto* view = new RecordingView(mask, clock, &log);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 100, 40, kStatusViewId, 0);
        view->Create(&params);
        Show(view, kStatusViewId);
        return view;
    }
    // Swaps the log with an empty vector, so each call returns only what arrived since the
    // previous call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;
};

// The expected vector fixes the order of the first refresh: storages, mute, source, navigation,
// Bluetooth model, then the Bluetooth device; the source entry carries the level 4 the DAB model
// was built with.
TEST_F(SystemStatusViewTest, TheFirstRefreshReportsEveryWantedKindFromTheCurrentState)
{
    SetDevice(DEVNO_SD0, IXDS_MOUNTED);
    SetDevice(DEVNO_USB, IXDS_PRESENT);
    SetDevice(DEVNO_BLUETOOTH, IXDS_MOUNTED);
    SetDevice(DEVNO_NAVIGATION, IXDS_MOUNTED);
    auto* dab = Model(new FakeBroadcast(MODELID_DAB, 4));
    auto* bluetooth = Model(new FakeStatusSource(MODELID_BLUETOOTH));
    bluetooth->started = TRUE;
    // Audio and mute are set before the view exists, so the refresh must read them from the
    // center's current state rather than from any event.
    TakeAudio(dab);
    Mute(TRUE);

    ShowRecording(SSV_STORAGE | SSV_MUTE | SSV_SOURCE | SSV_NAVIGATION | SSV_BLUETOOTH);
    // A mounted storage is present (3), one not mounted yet attached (2).
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"storage 10 3", "storage 12 2", "mute 1 0", "source 8219 4", "navigation 1 3",
                                        "btmodel 8080 1", "bt 50 3"}));
}

TEST_F(SystemStatusViewTest, TheMaskChoosesWhatIsListedAndHeard)
{
    SetDevice(DEVNO_SD0, IXDS_MOUNTED);
    SetDevice(DEVNO_SD1, IXDS_PRESENT);
    // Each mask is shown alone with the first card mounted and the second only present, so the
    // refresh lists exactly the kinds that mask wants; with no audio owner the source reports
    // "source 0 -1".
    const struct {
        DWORD mask;
        std::vector<std::string> refresh;
    } cases[] = {
        {SSV_STORAGE, {"storage 10 3", "storage 11 2"}},
        {SSV_STORAGEALL, {"storage 10 3", "storage 11 2"}}, // alone it still lists the storages
        {SSV_MUTE, {"mute 0 0"}},
        {SSV_SOURCE, {"source 0 -1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        ShowRecording(c.mask);
        EXPECT_EQ(Take(), c.refresh);
        // The layer is popped and pumped before the next case, so only one view under this id is
        // shown at a time.
        frame->PopLayer(kStatusViewId);
        Pump();
    }
    // A view that wants nothing hears nothing.
    ShowRecording(0);
    Mute(TRUE);
    DeviceEvent(DEVNO_USB, AEV_DEFAULT);
    EXPECT_TRUE(Take().empty());
}

// Notification -> operation, each driven as the unit drives it.
TEST_F(SystemStatusViewTest, EveryNotificationReachesItsOperation)
{
    auto* dmb = Model(new FakeBroadcast(MODELID_DMB, 2));
    auto* fm = Model(new FakeBroadcast(MODELID_FM, 1));
    auto* movie = Model(new FakeStatusSource(MODELID_MOVIE));
    auto* bluetooth = Model(new FakeStatusSource(MODELID_BLUETOOTH));
    // The first refresh is taken and discarded so each case sees only the entries its own drive
    // caused.
    ShowRecording(SSV_INDICATORBAR | SSV_STORAGEALL);
    Take();

    const struct {
        const char* what;
        std::function<void()> drive;
        std::vector<std::string> heard;
    } cases[] = {
        {"mute on", [&] { Mute(TRUE); }, {"mute 1 0"}},
        {"mute off", [&] { Mute(FALSE); }, {"mute 0 0"}},
        {"card ready", [&] { DeviceEvent(DEVNO_SD1, AEV_DEFAULT); }, {"storage 11 3"}},
        {"card attached", [&] { DeviceEvent(DEVNO_SD1, AEV_ATTACH); }, {"storage 11 2"}},
        {"card gone", [&] { DeviceEvent(DEVNO_SD1, AEV_DETACH); }, {"storage 11 1"}},
        {"card mount begins", [&] { DeviceEvent(DEVNO_USB, AEV_BEGIN); }, {"storage 12 1"}},
        {"phone connected", [&] { DeviceEvent(DEVNO_BLUETOOTH + 2, AEV_DEFAULT); }, {"bt 52 3"}},
        {"phone gone", [&] { DeviceEvent(DEVNO_BLUETOOTH + 2, AEV_DETACH); }, {"bt 52 1"}},
        {"navigation up", [&] { DeviceEvent(DEVNO_NAVIGATION, AEV_DEFAULT); }, {"navigation 1 3"}},
        {"navigation attached", [&] { DeviceEvent(DEVNO_NAVIGATION, AEV_ATTACH); }, {"navigation 0 2"}},
        {"another device", [&] { DeviceEvent(DEVNO_IPOD, AEV_DEFAULT); }, {}},
        {"DMB takes the audio", [&] { TakeAudio(dmb); }, {"source 8218 2"}},
        {"DMB level", [&] { dmb->Report(6); }, {"source 8218 6"}},
        {"FM takes the audio", [&] { TakeAudio(fm); }, {"source 8202 1"}},
        {"a file source takes it", [&] { TakeAudio(movie); }, {"source 0 -1"}},
        {"a level of a model that is not the source", [&] { dmb->Report(3); }, {}},
        {"Bluetooth model, stopped", [&] { bluetooth->Notify(1, 0), Settle(); }, {"btmodel 8080 0"}},
        {"Bluetooth model, started",
         [&] {
             // The started flag must be set before the notification, because the logged value is
             // what the model reports when the view handles it.
             bluetooth->started = TRUE;
             bluetooth->Notify(1, 0);
             Settle();
         },
         {"btmodel 8080 1"}},
    };
    // Cases run in order on shared state: "mute off" undoes "mute on", and the unheard DMB level
    // comes after FM and then the movie model have taken the audio, so DMB is no longer the
    // source; the extra Settle catches anything a drive queued late.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.drive();
        Settle();
        EXPECT_EQ(Take(), c.heard);
    }
}

TEST_F(SystemStatusViewTest, ASourceGoneOrUnknownReportsNoValue)
{
    auto* dab = Model(new FakeBroadcast(MODELID_DAB, 5));
    ShowRecording(SSV_SOURCE);
    Take();
    TakeAudio(dab);
    // Releasing the only source is reported as the null source with no value, after the level 5
    // entry logged when DAB took the audio.
    center->Sources().ReleaseSource(dab, MRF_AUDIO, ZONE_MAIN);
    Settle();
    EXPECT_EQ(Take(), (std::vector<std::string>{"source 8219 5", "source 0 -1"}));
    // A broadcast id the center does not hold: the source without a value.
    PushGlobalAction(MODELID_CENTER, MCN_OWNERCHANGED, MODELID_AM);
    Settle();
    EXPECT_EQ(Take(), (std::vector<std::string>{"source 8205 -1"}));
}

TEST_F(SystemStatusViewTest, TheClockShowsTheTimeAtRefreshAndOnItsTimerUntilDetached)
{
    // Mask 0 leaves the clock as the only thing that logs, so every entry counted here is a time;
    // the second argument sets the timer period that each Tick(1000) then covers once.
    RecordingView* view = ShowRecording(0, 1000);
    Repaint(); // the first paint pauses the layer in: the clock starts
    Settle();
    // Exactly one entry: the time shown when the clock starts.
    ASSERT_EQ(Take().size(), 1u);
    Tick(1000);
    EXPECT_EQ(Take().size(), 1u);
    Tick(1000);
    EXPECT_EQ(Take().size(), 1u);
    EXPECT_TRUE(view->IsListening());
    frame->PopLayer(kStatusViewId);
    Pump();
    // Three periods pass after the pop, and none of them may log, since a detached view's timer no
    // longer fires.
    Tick(3000);
    EXPECT_TRUE(Take().empty());
}

// ---------------------------------------------------------------------------
// The indicator bar and the mute indicator

class IndicatorBarTest : public statustest::StatusFrameTest {
protected:
    // The bar on a screen of the unit's dark colour.
    CIndicatorBar* ShowBar()
    {
        // A full-screen view with a dark background is the layer, and the bar is its child at the
        // origin at the bar's own size; the bar is returned so icons can be looked up by id.
        auto* screen = new IxView;
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kBarId, 0);
        screen->Create(&params);
        screen->SetBackground(new IxColorImage(RGB(11, 14, 19), 800, 480));
        auto* bar = new CIndicatorBar;
        params.Set(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight, 0, 0);
        bar->Create(&params);
        screen->AddChild(bar);
        Show(screen, kBarId);
        return bar;
    }
    // False both when no child carries the id and when the child is hidden.
    static bool Visible(IxElement* view, int id)
    {
        IxElement* child = view->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    // Returns -2 when the icon is missing, the same value the tables use for "frame not checked".
    static int Frame(IxElement* view, int id)
    {
        IxElement* child = view->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr);
        return child ? child->Query(IXQ_CURFRAME, nullptr) : -2;
    }
};

// The table reads as levels 0 to a frame: 0 gives 0, 1 and 2 give 1, 3 and 4 give 2, 5 and 7 give
// 3; level -1, an FM model or no model give -1 whatever the level.
TEST(IndicatorRulesTest, TheAntennaFollowsTheLevelOfDmbAndDabOnly)
{
    const struct {
        int model, level, frame;
    } cases[] = {
        {MODELID_DMB, -1, -1}, {MODELID_DMB, 0, 0}, {MODELID_DMB, 1, 1}, {MODELID_DAB, 2, 1}, {MODELID_DAB, 3, 2},
        {MODELID_DMB, 4, 2},   {MODELID_DAB, 5, 3}, {MODELID_DMB, 7, 3}, {MODELID_FM, 5, -1}, {0, -1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AntennaFrame(c.model, c.level), c.frame) << c.model << " " << c.level;
    // The models listed here count as playing a zone of their own; FM, music, Bluetooth and no
    // model do not.
    for (int id : std::initializer_list<int>{MODELID_IPOD, MODELID_IPODVIDEO, MODELID_IPODAUDIO, MODELID_AUX,
                                             MODELID_DVD, MODELID_MOVIE, MODELID_DMB, MODELID_DAB})
        EXPECT_TRUE(IsDualZoneOwner(id)) << id;
    for (int id : std::initializer_list<int>{0, MODELID_FM, MODELID_MUSIC, MODELID_BLUETOOTH})
        EXPECT_FALSE(IsDualZoneOwner(id)) << id;
}

TEST_F(IndicatorBarTest, IconsFollowTheNotifications)
{
    auto* dmb = Model(new FakeBroadcast(MODELID_DMB, 0));
    CIndicatorBar* bar = ShowBar();
    // With no device set and nothing muted or playing, every icon starts hidden.
    for (int id : {IBAR_SD1, IBAR_SD2, IBAR_USB, IBAR_BLUETOOTH, IBAR_NAVI, IBAR_ANTENNA, IBAR_DUALZONE, IBAR_MUTE})
        EXPECT_FALSE(Visible(bar, id)) << id;

    const struct {
        const char* what;
        std::function<void()> drive;
        int icon;
        bool shown;
        int frame; // of the antenna; -2 not checked
    } cases[] = {
        {"USB ready", [&] { DeviceEvent(DEVNO_USB, AEV_DEFAULT); }, IBAR_USB, true, -2},
        {"USB only attached", [&] { DeviceEvent(DEVNO_USB, AEV_ATTACH); }, IBAR_USB, false, -2},
        {"second card", [&] { DeviceEvent(DEVNO_SD1, AEV_DEFAULT); }, IBAR_SD2, true, -2},
        {"phone", [&] { DeviceEvent(DEVNO_BLUETOOTH, AEV_DEFAULT); }, IBAR_BLUETOOTH, true, -2},
        {"navigation", [&] { DeviceEvent(DEVNO_NAVIGATION, AEV_DEFAULT); }, IBAR_NAVI, true, -2},
        {"navigation gone", [&] { DeviceEvent(DEVNO_NAVIGATION, AEV_DETACH); }, IBAR_NAVI, false, -2},
        {"mute", [&] { Mute(TRUE); }, IBAR_MUTE, true, -2},
        {"DMB level 0", [&] { TakeAudio(dmb); }, IBAR_ANTENNA, true, 0},
        {"DMB level 7", [&] { dmb->Report(7); }, IBAR_ANTENNA, true, 3},
        {"DMB level 2", [&] { dmb->Report(2); }, IBAR_ANTENNA, true, 1},
        {"DMB level unknown", [&] { dmb->Report(-1); }, IBAR_ANTENNA, false, -2},
        {"unmute", [&] { Mute(FALSE); }, IBAR_MUTE, false, -2},
    };
    // Cases share state in order: "USB only attached" must hide the icon "USB ready" showed, and
    // the unknown level must hide the antenna the earlier levels moved.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.drive();
        Settle();
        EXPECT_EQ(Visible(bar, c.icon), c.shown);
        // The frame is checked only where a case gives one, that is, for the antenna while it is
        // shown.
        if (c.frame != -2) {
            EXPECT_EQ(Frame(bar, c.icon), c.frame);
        }
    }
}

TEST_F(IndicatorBarTest, OnlyTheMainSourcesLevelMovesTheAntenna)
{
    auto* dmb = Model(new FakeBroadcast(MODELID_DMB, 3));
    auto* fm = Model(new FakeBroadcast(MODELID_FM, 1));
    TakeAudio(dmb);
    CIndicatorBar* bar = ShowBar();
    ASSERT_TRUE(Visible(bar, IBAR_ANTENNA));
    // Level 3 from DMB gives frame 2, as in the rules table.
    EXPECT_EQ(Frame(bar, IBAR_ANTENNA), 2);
    // A radio polled beside it neither hides nor moves it.
    fm->Report(0);
    Settle();
    EXPECT_TRUE(Visible(bar, IBAR_ANTENNA));
    EXPECT_EQ(Frame(bar, IBAR_ANTENNA), 2);
    // The radio becomes the main source; the television goes on reporting
    // (as from the second zone): the antenna stays hidden.
    TakeAudio(fm);
    // After this FM is the main source, and FM has no antenna frame, so DMB's report of 6 from the
    // second zone must leave the antenna hidden.
    TakeAudio(dmb, ZONE_SECOND);
    dmb->Report(6);
    Settle();
    EXPECT_FALSE(Visible(bar, IBAR_ANTENNA));
}

TEST_F(IndicatorBarTest, TheDualZoneIconShowsWhenTheSecondZonePlaysASourceOfItsOwn)
{
    auto* movie = Model(new FakeStatusSource(MODELID_MOVIE));
    // The movie plays in the second zone before the bar exists, so the first refresh alone must
    // show the dual-zone icon.
    TakeAudio(movie, ZONE_SECOND);
    EXPECT_TRUE(Visible(ShowBar(), IBAR_DUALZONE));
}

TEST_F(IndicatorBarTest, CardsUsbBluetoothReceptionAndMute)
{
    // Cards and USB are set before the bar is shown while Bluetooth, the DAB level and mute arrive
    // as events afterwards, so the screenshot covers both paths.
    SetDevice(DEVNO_SD0, IXDS_MOUNTED);
    SetDevice(DEVNO_USB, IXDS_MOUNTED);
    auto* dab = Model(new FakeBroadcast(MODELID_DAB, 1));
    TakeAudio(dab);
    ShowBar();
    DeviceEvent(DEVNO_BLUETOOTH, AEV_DEFAULT);
    dab->Report(4);
    Mute(TRUE);
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(IndicatorBarTest, EveryIconAtOnce)
{
    // Everything is set before the bar is shown, so the single refresh must raise every icon seen
    // in the reference picture.
    SetDevice(DEVNO_SD0, IXDS_MOUNTED);
    SetDevice(DEVNO_SD1, IXDS_MOUNTED);
    SetDevice(DEVNO_USB, IXDS_MOUNTED);
    SetDevice(DEVNO_BLUETOOTH, IXDS_MOUNTED);
    SetDevice(DEVNO_NAVIGATION, IXDS_MOUNTED);
    auto* dmb = Model(new FakeBroadcast(MODELID_DMB, 9));
    auto* movie = Model(new FakeStatusSource(MODELID_MOVIE));
    TakeAudio(dmb);
    TakeAudio(movie, ZONE_SECOND);
    Mute(TRUE);
    ShowBar();
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(IndicatorBarTest, TheMuteIndicatorShowsOnlyTheMute)
{
    auto* screen = new IxView;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, 800, 480, kMuteId, 0);
    screen->Create(&params);
    screen->SetBackground(new IxColorImage(RGB(40, 60, 90), 800, 480));
    auto* mute = new CMuteIndicator;
    params.Set(371, 213, CMuteIndicator::kWidth, CMuteIndicator::kHeight, 0, 0);
    mute->Create(&params);
    screen->AddChild(mute);
    // The mute indicator asks for the mute alone, unlike the bar.
    EXPECT_EQ(mute->GetMask(), static_cast<DWORD>(SSV_MUTE));
    Show(screen, kMuteId);
    EXPECT_FALSE(Visible(mute, MUTEIND_MUTE));
    // A storage event comes before the mute; under a mute-only mask it must change nothing, and
    // the screenshot taken after muting would show anything it did.
    DeviceEvent(DEVNO_USB, AEV_DEFAULT);
    Mute(TRUE);
    EXPECT_TRUE(Visible(mute, MUTEIND_MUTE));
    // The keyed corners let the screen show through.
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
    Mute(FALSE);
    EXPECT_FALSE(Visible(mute, MUTEIND_MUTE));
}

// ---------------------------------------------------------------------------
// The colour-key surfaces

class ColorKeyTest : public statustest::StatusFrameTest {};

TEST_F(ColorKeyTest, TheLayerIsTheKeyColourOverItsWholeArea)
{
    auto* layer = new CColorKeyLayer;
    IxElementParams params{};
    params.Clear();
    // The layer spans x 100 to 399 and y 50 to 249, so the corner pixels inside are the key while
    // the pixel past the bottom-right corner and the one left of the left edge are not.
    params.Set(100, 50, 300, 200, kStatusViewId, 0);
    layer->Create(&params);
    Show(layer, kStatusViewId);
    const screenshot::Image shot = Capture();
    // RGB565 on the screen: 0xF800F8 reads back as 0xFF00FF.
    EXPECT_EQ(shot.At(100, 50), 0xFF00FFu);
    EXPECT_EQ(shot.At(399, 249), 0xFF00FFu);
    EXPECT_NE(shot.At(400, 250), 0xFF00FFu);
    EXPECT_NE(shot.At(99, 50), 0xFF00FFu);
}

// Writes down the colour the view shows once it has handled its detach.
class WatchedKeyView : public CColorKeyView {
public:
    WatchedKeyView(COLORREF key, COLORREF initial, COLORREF* left) : CColorKeyView(key, initial), left(left) {}
    LRESULT OnEvent(int code, LPARAM param) override
    {
        // The base handles the event first, so on a detach the colour written down is the one the
        // view is left with.
        const LRESULT r = CColorKeyView::OnEvent(code, param);
        if (code == IXEV_DETACHED)
            *left = GetShownColor();
        return r;
    }
    COLORREF* left;
};

TEST_F(ColorKeyTest, TheViewTurnsToTheKeyWhenItGoesUnlessItHasNone)
{
    const struct {
        COLORREF key;
        COLORREF left;
    } cases[] = {{kVideoColorKey, kVideoColorKey}, {kNoColorKey, RGB(1, 2, 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        COLORREF left = 0;
        auto* view = new WatchedKeyView(c.key, RGB(1, 2, 3), &left);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 200, 100, kStatusViewId, 0);
        view->Create(&params);
        // Before it is shown the view shows its initial colour, not the key.
        EXPECT_EQ(view->GetShownColor(), RGB(1, 2, 3));
        Show(view, kStatusViewId);
        frame->PopLayer(kStatusViewId);
        Pump();
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(ColorKeyTest, ATouchOnTheViewAsksForTheCoverToGo)
{
    frametest::ActionListener heard(ACMD_COVERREMOVE);
    // The view is built on the stack and never shown; only its target lookup and the action it
    // queues are checked.
    CColorKeyView view(kVideoColorKey, 0);
    EXPECT_EQ(view.FindTarget(IXIN_HOVER, POINT{5, 5}), nullptr);
    EXPECT_EQ(view.FindTarget(IXIN_DOWN, POINT{5, 5}), nullptr);
    Settle();
    // Both probes return no target, and after settling exactly one cover-removal action has been
    // heard, with the default kind.
    ASSERT_EQ(heard.heard.size(), 1u);
    EXPECT_EQ(heard.heard[0].kind, AEV_DEFAULT);
}

} // namespace
