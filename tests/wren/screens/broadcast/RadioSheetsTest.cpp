// The FM and AM screens over the scripted tuner on the manual clock: the
// first show builds the control page once, the arrows, keys and presets as
// tuner operations, the seek that goes on while an arrow is held, the band
// switch that keeps the tuner on, and the screens as the driver sees them.
#include "tests/wren/screens/broadcast/RadioSheetFixture.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/devices/tuner/RadioBridgeDevice.h"
#include "Source/screens/broadcast/RadioPresetStrip.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace radiosheettest;

class RadioSheetsTest : public RadioSheetFixture {
protected:
    std::unique_ptr<frametest::ActionListener> heardBand;

    void Prepare(int before)
    {
        if (before == 1) {
            // A best-station search left two stations in the band's list.
            model->Search().StartBsm(model->GetFrequency(), 0);
            Found({{8800, 40}, {8900, 50}}, TunerReport::SearchEnded);
            Confirm();
        } else if (before == 2) {
            model->Search().StartSeek(TRUE);
            Found({{8820, 40}}, TunerReport::StationFound);
        } else if (before == 3) {
            model->Search().StartBsm(model->GetFrequency(), 0);
        }
        Drain();
    }
};

TEST_F(RadioSheetsTest, TheFirstShowBuildsTheControlPageOnceAndShowsTheStation)
{
    OpenModel();
    ShowSheet();
    EXPECT_TRUE(sheet->IsBuilt());
    IxElement* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(sheet->GetActivePageId(), BCP_CONTROL);
    EXPECT_EQ(TextOf(RVC_FREQUENCY), "87.5");
    EXPECT_EQ(TextOf(BCC_PRESETPOS), "1/8");
    // The control page and the channel page; gone and shown again, nothing
    // is built anew.
    EXPECT_EQ(sheet->Pages().Count(), 2);
    sheet->SetActive(FALSE, 0);
    sheet->SetActive(TRUE, 0);
    Drain();
    EXPECT_EQ(Page(), page);
    EXPECT_EQ(sheet->Pages().Count(), 2);
}

} // namespace

namespace {

// One row of the key and touch table: the state before, what the kernel
// delivers (id and gesture kind, in order) and the tuner's calls that follow.
enum class Before { Nothing, StationsFound, Seeking, AutoStore };

struct KeyCase {
    const char* what;
    Before before;
    std::vector<std::pair<int, int>> actions;
    Log calls;
    int frequency; // the band's frequency after, -1 not looked at
};

constexpr int kHold = AEV_HOLDSTART;
constexpr int kShort = AEV_SHORTPRESS;
constexpr int kLong = AEV_LONGPRESS;
constexpr int kLetGo = AEV_LONGRELEASE;

} // namespace

TEST_F(RadioSheetsTest, TheArrowsAndKeysDriveTheTuner)
{
    const KeyCase cases[] = {
        {"right arrow tapped: the next stored frequency up",
         Before::Nothing,
         {{BCC_SEEKUP, kHold}, {BCC_SEEKUP, kShort}},
         {"stop", "tune 8910"},
         8910},
        {"left arrow tapped: the next stored frequency down, round the list's end",
         Before::Nothing,
         {{BCC_SEEKDOWN, kHold}, {BCC_SEEKDOWN, kShort}},
         {"stop", "tune 10800"},
         10800},
        {"right arrow held: a seek up", Before::Nothing, {{BCC_SEEKUP, kHold}, {BCC_SEEKUP, kLong}}, {"seek 1"}, -1},
        {"right arrow tapped while a seek runs: cancelled, back where it began",
         Before::Seeking,
         {{BCC_SEEKUP, kHold}, {BCC_SEEKUP, kShort}},
         {"end seek 1", "stop", "tune 8750"},
         8750},
        {"right arrow held while a seek runs: cancelled",
         Before::Seeking,
         {{BCC_SEEKUP, kHold}, {BCC_SEEKUP, kLong}},
         {"end seek 1", "stop", "tune 8750"},
         8750},
        {"seek key tapped: as the right arrow",
         Before::Nothing,
         {{BCK_SEEKUP, kHold}, {BCK_SEEKUP, kShort}},
         {"stop", "tune 8910"},
         8910},
        {"seek key held: a seek down", Before::Nothing, {{BCK_SEEKDOWN, kHold}, {BCK_SEEKDOWN, kLong}}, {"seek 0"}, -1},
        {"up arrow tapped: one step up",
         Before::Nothing,
         {{MSC_NEXT, kHold}, {MSC_NEXT, kShort}},
         {"stop", "tune 8760"},
         8760},
        {"frequency key held: a step at the hold and one per repeat",
         Before::Nothing,
         {{BCK_FREQUP, kHold}, {BCK_FREQUP, kLong}, {BCK_FREQUP, AEV_HOLDREPEAT}, {BCK_FREQUP, kLetGo}},
         {"stop", "tune 8770"},
         8770},
        {"frequency key tapped: as the right arrow",
         Before::Nothing,
         {{BCK_FREQDOWN, kShort}},
         {"stop", "tune 10800"},
         10800},
        {"next preset key tapped: the next preset",
         Before::Nothing,
         {{BCK_NEXTPRESET, kShort}},
         {"stop", "tune 8910"},
         8910},
        {"next preset key held: a seek up", Before::Nothing, {{BCK_NEXTPRESET, kLong}}, {"seek 1"}, -1},
        {"preset key 3 pressed briefly: preset 3 recalled",
         Before::Nothing,
         {{BCK_PRESET1 + 2, AEV_SHORTEND}},
         {"stop", "tune 9190"},
         9190},
        {"scan key: the automatic store", Before::Nothing, {{BCK_SCAN, kShort}}, {"bsm 1"}, -1},
        {"while the automatic store runs the arrows and presets are not heard",
         Before::AutoStore,
         {{BCC_SEEKUP, kShort}, {BCK_SEEKUP, kLong}, {BCK_PRESET1, AEV_SHORTEND}},
         {},
         -1},
        {"scan key while the automatic store runs: stopped",
         Before::AutoStore,
         {{BCK_SCAN, kShort}},
         {"end bsm 0", "stop", "tune 8750"},
         8750},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFm();
        ShowSheet();
        Prepare(static_cast<int>(c.before));
        Calls();
        for (const auto& [id, kind] : c.actions)
            Press(id, kind);
        Wait(kRadioSettleMs);
        Drain();
        EXPECT_EQ(Calls(), c.calls);
        if (c.frequency >= 0) {
            EXPECT_EQ(model->GetFrequency(), c.frequency);
        }
        frame->PopLayer(kViewId);
        Drain();
        view = nullptr;
        Close();
        ForgetRecord();
    }
}

TEST_F(RadioSheetsTest, AnArrowHeldPastTheSeeksStopSeeksOnUntilItIsLetGo)
{
    OpenFm();
    ShowSheet();
    Press(BCC_SEEKUP, kHold);
    Press(BCC_SEEKUP, kLong);
    EXPECT_EQ(Calls(), Log{"seek 1"});
    EXPECT_TRUE(Pressed(BCC_SEEKUP));
    // Stopped on a station with the arrow still held: on up at once, the
    // sound still held back for the seek.
    SeekStops(8910);
    EXPECT_EQ(Calls(), (Log{"end seek 1", "seek 1"}));
    EXPECT_TRUE(model->Search().IsSeeking());
    EXPECT_EQ(model->GetMuteWord(), 1);
    // Let go: the next stop is where it stays, tuned and heard.
    Press(BCC_SEEKUP, kLetGo);
    EXPECT_FALSE(Pressed(BCC_SEEKUP));
    SeekStops(9590);
    EXPECT_EQ(Calls(), (Log{"end seek 1", "stop", "tune 9590"}));
    EXPECT_FALSE(model->Search().IsSeeking());
    EXPECT_EQ(model->GetFrequency(), 9590);
    EXPECT_EQ(model->GetMuteWord(), 0);
}

TEST_F(RadioSheetsTest, LettingGoOfAHeldSeekEndsOnTheStationTheSeekFinds)
{
    // The right arrow, the steering wheel's seek key and the next-preset key
    // all seek up while held. However many stops the seek passed while held,
    // the stop after the release is where the radio stays: tuned there and
    // heard, never back where the seek began and never a seek more.
    struct HeldSeek {
        const char* what;
        int id;
        int stopsWhileHeld;
    };
    const HeldSeek cases[] = {
        {"right arrow let go before the first stop", BCC_SEEKUP, 0},
        {"seek key let go before the first stop", BCK_SEEKUP, 0},
        {"seek key let go after one stop", BCK_SEEKUP, 1},
        {"seek key let go after three stops", BCK_SEEKUP, 3},
        {"next preset key let go after two stops", BCK_NEXTPRESET, 2},
    };
    const int stations[] = {8910, 9590};
    for (const HeldSeek& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFm();
        ShowSheet();
        const int start = model->GetFrequency();
        if (c.id != BCK_NEXTPRESET)
            Press(c.id, kHold);
        Press(c.id, kLong);
        EXPECT_EQ(Calls(), Log{"seek 1"});
        int stop = 0;
        for (; stop < c.stopsWhileHeld; ++stop) {
            SeekStops(stations[stop % 2]);
            EXPECT_EQ(Calls(), (Log{"end seek 1", "seek 1"}));
        }
        Press(c.id, kLetGo);
        EXPECT_TRUE(model->Search().IsSeeking());
        const int last = stations[stop % 2];
        SeekStops(last);
        Wait(kRadioSettleMs);
        Drain();
        EXPECT_EQ(Calls(), (Log{"end seek 1", "stop", "tune " + std::to_string(last)}));
        EXPECT_FALSE(model->Search().IsSeeking());
        EXPECT_FALSE(Pressed(BCC_SEEKUP));
        EXPECT_EQ(model->GetFrequency(), last);
        EXPECT_NE(model->GetFrequency(), start);
        EXPECT_EQ(model->GetMuteWord(), 0);
        frame->PopLayer(kViewId);
        Drain();
        view = nullptr;
        Close();
        ForgetRecord();
    }
}

TEST_F(RadioSheetsTest, LeavingTheScreenStopsASeekOnTheStationReached)
{
    OpenFm();
    ShowSheet();
    Press(BCK_SEEKUP, kHold);
    Press(BCK_SEEKUP, kLong);
    Found({{8910, 40}}, TunerReport::StationFound);
    Drain();
    Calls();
    sheet->SetActive(FALSE, 0);
    Drain();
    // The tuner already sits on the station: nothing to tune again.
    EXPECT_EQ(Calls(), (Log{"end seek 1"}));
    EXPECT_FALSE(model->Search().IsSeeking());
    EXPECT_EQ(model->GetFrequency(), 8910);
    EXPECT_EQ(model->GetMuteWord(), 0);
}

TEST_F(RadioSheetsTest, APresetTouchedRecallsItAndHeldStoresTheFrequency)
{
    OpenFm();
    ShowSheet();
    const POINT third = PresetAt(2);
    Tap(third.x, third.y);
    EXPECT_EQ(Calls(), (Log{"stop", "tune 9190"}));
    EXPECT_EQ(model->GetCurrentPreset(), 2);
    Confirm();
    Drain();
    EXPECT_EQ(TextOf(BCC_PRESETPOS), "3/8");
    // Held for the hold time: the sixth preset takes 91.9.
    const POINT sixth = PresetAt(5);
    Hold(sixth.x, sixth.y, CRadioPresetList::kHoldMs + 50);
    EXPECT_EQ(model->GetPresetFrequency(5), 9190);
    EXPECT_EQ(model->GetCurrentPreset(), 5);
    EXPECT_EQ(Calls(), Log{});
    EXPECT_EQ(TextOf(BCC_PRESETPOS), "3/8"); // the first preset of that frequency
    // The strip hears the screen's preset keys: the next preset is tuned.
    const int seventh = model->GetPresetFrequency(6);
    Press(RVC_PRESETUP);
    EXPECT_EQ(model->GetCurrentPreset(), 6);
    EXPECT_EQ(Calls(), (Log{"stop", "tune " + std::to_string(seventh)}));
}

TEST_F(RadioSheetsTest, TheBandButtonSwitchesWithoutPoweringTheTunerDown)
{
    OpenFm();
    ShowSheet();
    // The other band's button is the AM screen's view id: the FM screen
    // marks the switch on the tuner and lets the action go on to the view
    // center.
    heardBand = std::make_unique<frametest::ActionListener>(FID_AM);
    Press(FID_AM);
    EXPECT_EQ(heardBand->heard.size(), 1u);
    const Log calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "keep power"), 1);
    heardBand.reset();
}

// A tap is one press of the button under it: the channel list's button
// shows its page and is drawn released when the control page comes back,
// and the search button starts a search that stays.
TEST_F(RadioSheetsTest, ATapPressesASideButtonOnce)
{
    OpenFm();
    ShowSheet();
    Tap(730, 243);
    EXPECT_EQ(sheet->GetActivePageId(), BCP_CHANNELS);
    Tap(731, 38);
    EXPECT_EQ(sheet->GetActivePageId(), BCP_CONTROL);
    EXPECT_FALSE(Pressed(MSC_SHOWPAGEC));
    Tap(730, 311);
    EXPECT_TRUE(model->Search().IsBsmRunning());
}

TEST_F(RadioSheetsTest, FmScreenWithPresets)
{
    OpenFm();
    ShowSheet();
    model->TuneTo(8910);
    Confirm();
    Drain();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(RadioSheetsTest, AmScreen)
{
    OpenAm();
    ShowSheet();
    EXPECT_EQ(sheet->OtherBand(), FID_FM);
    Drain();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}
