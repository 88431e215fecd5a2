// The FM and AM title bars over the scripted tuner on the manual clock, in
// an overlay layer of their own: the frequency as the bar writes it, each
// band's picture, the keys as the kernel delivers them (what the bar posts,
// what the tuner is asked), the automatic store that silences every key but
// its own, and the bars as the driver sees them.
#include "Source/screens/overlays/OSDRadioView.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/RadioCodes.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/screens/overlays/RadioOverlayParts.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace radiotest;

class OSDRadioViewTest : public RadioOverlayFixture {
protected:
    void SetUp() override
    {
        SetUpOverlay({"OSD", "Basic"},
                     {ACMD_OSDSHOW, BTN_LEFTUP, BTN_LEFTDOWN, BTN_NEXT, BTN_PREV, BTN_RADIO_SCAN, BTN_RADIO_SCANSTOP});
    }
    // The bar of the band, tuned, in its layer over the map.
    void ShowBar(bool fm)
    {
        OpenTuned(fm);
        bar = new COSDRadioView(fm, model); // takes a reference of its own
        ShowInLayer(fm, bar, 0, OSD_WIDTH, OSD_HEIGHT, OSD_TIMEOUT);
    }
    std::string Frequency() { return TextOf(bar, RVC_FREQUENCY); }

    COSDRadioView* bar = nullptr;
};

TEST_F(OSDRadioViewTest, TheFrequencyAsTheBarWritesIt)
{
    ShowBar(true);
    model->TuneTo(8810);
    Confirm();
    Drain();
    EXPECT_EQ(Frequency(), "88.1MHz");
    IxString text;
    bar->FormatFrequency(10790, text);
    EXPECT_EQ(Ascii(text), "107.9MHz");
}

TEST_F(OSDRadioViewTest, FmBarWithItsBandPicture)
{
    ShowBar(true);
    model->TuneTo(8810);
    Confirm();
    Drain();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(OSDRadioViewTest, AmBarOnItsSecondBand)
{
    ShowBar(false);
    ASSERT_EQ(model->SelectBand(1), 1);
    Confirm();
    model->TuneTo(1017);
    Confirm();
    Drain();
    EXPECT_EQ(Frequency(), "1017kHz");
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(OSDRadioViewTest, TheKeysByKind)
{
    struct Row {
        const char* what;
        int code, kind;
        const char* posted;
        const char* calls; // the tuner's calls ("" none)
        int preset;        // the current preset after it, -2 unchanged
    };
    const Row rows[] = {
        {"seek up held", FID_EXT_SEEKUPHELD, AEV_LONGPRESS, "3750/4096 329/4096 ", "seek 1;", -2},
        {"seek key let go", FID_EXT_SEEKUPHELD, AEV_LONGRELEASE, "329/4096 ", "", -2},
        {"the seek ended by a short press", FID_EXT_SEEKUPHELD, AEV_SHORTEND, "329/4096 ", "end seek 1;", -2},
        {"seek down held", FID_EXT_SEEKDOWNHELD, AEV_LONGPRESS, "3751/4096 329/4096 ", "seek 0;", -2},
        {"and ended", FID_EXT_SEEKDOWNHELD, AEV_SHORTEND, "329/4096 ", "end seek 1;", -2},
        {"seek key pressed", FID_EXT_SEEKUPHELD, AEV_HOLDSTART, "", "", -2},
        {"station key held", KEY_REMOTE_LEFTUPHELD, AEV_LONGPRESS, "3741/4096 329/4096 ", "", -2},
        {"preset 1 recalled", KEY_REMOTE_SEARCHHELD, AEV_SHORTEND, "329/4096 ", "", 1},
        {"preset 2 stored", KEY_REMOTE_RANDOMHELD, AEV_LONGPRESS, "329/4096 ", "", 2},
        {"preset key released", KEY_REMOTE_SEARCHHELD, AEV_SHORTPRESS, "", "", -2},
        {"next preset", KEY_REMOTE_RIGHTUPHELD, AEV_SHORTEND, "329/4096 ", "", 3},
        {"automatic store", FID_EXT_SCANKEY, AEV_SHORTPRESS, "3831/4096 329/4096 ", "bsm 1;", -2},
    };
    ShowBar(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Key(row.code, row.kind);
        EXPECT_EQ(Heard(), row.posted);
        const std::string calls = Calls();
        // Tunes follow the steps; the seeks and searches are what is asked.
        EXPECT_NE(calls.find(row.calls), std::string::npos) << calls;
        if (row.preset != -2) {
            EXPECT_EQ(model->GetCurrentPreset(), row.preset);
        }
    }
}

TEST_F(OSDRadioViewTest, AStepToTheNextStationShowsItAtOnceAndTunesItOnceTheBarIsPainted)
{
    ShowBar(true);
    model->SetBandCurrent(9000);
    model->TuneCurrent();
    Confirm();
    Drain();
    const std::vector<int>& found = *model->GetFoundList();
    const auto after = [&](int f) { return *std::upper_bound(found.begin(), found.end(), f); };
    const int first = after(9000);
    const int second = after(first);
    const int third = after(second);
    const auto mhz = [](int f) { return std::to_string(f / 100) + "." + std::to_string(f / 10 % 10) + "MHz"; };
    Calls();

    // The bar tells the station before the tuner is asked.
    Key(FID_EXT_SEEKUPHELD, AEV_SHORTEND);
    EXPECT_EQ(Heard(), "329/4096 ");
    EXPECT_EQ(Frequency(), mhz(first));
    EXPECT_EQ(model->GetFrequency(), first);
    EXPECT_EQ(Calls(), "");
    // Two quick steps tune the second station only.
    Key(KEY_REMOTE_LEFTUPHELD, AEV_SHORTEND);
    EXPECT_EQ(Frequency(), mhz(second));
    EXPECT_EQ(Calls(), "");
    Wait(100);
    EXPECT_EQ(Calls(), "stop;tune " + std::to_string(second) + ";");
    // A step while that tune waits for its confirmation: the tuner goes on
    // to the new station once it is confirmed.
    Key(FID_EXT_SEEKUPHELD, AEV_SHORTEND);
    EXPECT_EQ(Frequency(), mhz(third));
    Wait(100);
    EXPECT_EQ(Calls(), "");
    Confirm();
    EXPECT_EQ(Calls(), "tune " + std::to_string(third) + ";");
    Confirm();
    Drain();
    EXPECT_EQ(Frequency(), mhz(third));
    EXPECT_EQ(model->GetFrequency(), third);
}

TEST_F(OSDRadioViewTest, PresetTwoRecalledOnlyAndStored)
{
    ShowBar(true);
    const int second = model->GetPresetFrequency(1);
    Key(KEY_REMOTE_SEARCHHELD, AEV_SHORTEND);
    EXPECT_EQ(model->GetCurrentPreset(), 1);
    EXPECT_NE(Calls().find("tune " + std::to_string(second)), std::string::npos);
    Confirm();
    model->TuneTo(9990); // not a code: a frequency
    Confirm();
    Drain();
    Key(KEY_REMOTE_SEARCHHELD, AEV_LONGPRESS);
    EXPECT_EQ(model->GetPresetFrequency(1), 9990); // not a code: a frequency
    EXPECT_EQ(model->GetCurrentPreset(), 1);
    EXPECT_EQ(Heard(), "329/4096 329/4096 ");
}

TEST_F(OSDRadioViewTest, EveryKeyButTheAutomaticStoreIsIgnoredWhileItRuns)
{
    ShowBar(true);
    Key(FID_EXT_SCANKEY, AEV_SHORTPRESS);
    ASSERT_TRUE(model->Search().IsBsmRunning());
    Heard();
    Calls();
    const int keys[][2] = {
        {FID_EXT_SEEKUPHELD, AEV_LONGPRESS},    {FID_EXT_SEEKDOWNHELD, AEV_SHORTEND},
        {KEY_REMOTE_LEFTUPHELD, AEV_SHORTEND},  {KEY_REMOTE_LEFTDOWNHELD, AEV_LONGPRESS},
        {KEY_REMOTE_RIGHTUPHELD, AEV_SHORTEND}, {KEY_REMOTE_RIGHTDOWNHELD, AEV_LONGPRESS},
        {KEY_REMOTE_DISPLAYHELD, AEV_SHORTEND}, {KEY_REMOTE_SUBTITLEHELD, AEV_LONGPRESS},
    };
    for (const auto& key : keys)
        Key(key[0], key[1]);
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(Calls(), "");
    Key(FID_EXT_SCANKEY, AEV_SHORTPRESS);
    EXPECT_EQ(Heard(), "3832/4096 329/4096 ");
    EXPECT_FALSE(model->Search().IsBsmRunning());
}

TEST_F(OSDRadioViewTest, UnderARunningScreenTheKeysAreTheScreens)
{
    ShowBar(true);
    layer->SetSuppressed(TRUE);
    Key(FID_EXT_SEEKUPHELD, AEV_LONGPRESS);
    Key(KEY_REMOTE_SEARCHHELD, AEV_SHORTEND);
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(Calls(), "");
}

} // namespace
