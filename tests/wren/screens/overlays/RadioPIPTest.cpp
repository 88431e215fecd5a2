// The FM and AM pages of the picture-in-picture layer over the scripted
// tuner on the manual clock: the pages as the driver sees them beside the
// map (the preset counter, stereo and mono, the frequency and its unit),
// and the keys and buttons as the kernel delivers them (what the tuner is
// asked, which preset each preset key reaches, the seek held on from each
// station while its button is pressed, what the page posts).
#include "Source/screens/overlays/RadioPIP.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/RadioCodes.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/screens/overlays/RadioOverlayParts.h"

#include <string>

namespace {

using namespace radiotest;

class RadioPIPTest : public RadioOverlayFixture {
protected:
    void SetUp() override { SetUpOverlay({"PIP", "Basic"}, {BTN_NEXT, BTN_PREV, BTN_RADIO_SCAN, BTN_RADIO_SCANSTOP}); }
    // The band's page, tuned, in the layer beside the map.
    void ShowPage(bool fm)
    {
        OpenTuned(fm);
        pip = new CRadioPIP(model); // takes a reference of its own
        ShowInLayer(fm, pip, PIP_X, PIP_WIDTH, PIP_HEIGHT, 0);
    }
    void Tune(int frequency)
    {
        model->TuneTo(frequency);
        Confirm();
        Drain();
    }
    // The tuner reports a station: the stereo signal after the page's poll.
    void Stereo(int level)
    {
        tuner->status = {-1, -1, level};
        Wait(CRadioView::kDefaultUpdateMs);
        Drain();
    }
    std::string Text(int id) { return TextOf(pip, id); }
    bool Pressed(int id)
    {
        IxElement* button = pip->FindElement(IXFIND_ID, id, nullptr, pip, pip);
        return button && button->HasFlag(IXF_PRESSED);
    }
    // The band keeps six presets.
    void SixPresets()
    {
        while (model->GetPresetCount() > 6)
            model->RemovePreset(model->GetPresetCount() - 1);
        Drain();
    }

    CRadioPIP* pip = nullptr;
};

TEST_F(RadioPIPTest, FmOnTheFourthOfSixPresetsInStereo)
{
    ShowPage(true);
    SixPresets();
    model->SelectPresetWrapped(3);
    Confirm();
    Stereo(1);
    EXPECT_EQ(Text(PIPR_PRESETPOS), "4/6");
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(RadioPIPTest, FmOutsideThePresetsHasNoCounter)
{
    ShowPage(true);
    SixPresets();
    Tune(9990); // not a code: a frequency no preset holds
    EXPECT_EQ(Text(PIPR_PRESETPOS), "");
    EXPECT_EQ(Text(RVC_FREQUENCY), "99.9");
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(RadioPIPTest, AmInKilohertzAndMono)
{
    ShowPage(false);
    Tune(1017); // not a code: a frequency in kHz
    EXPECT_EQ(Text(RVC_FREQUENCY), "1017");
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(RadioPIPTest, EachPresetKeyRecallsAndStoresItsOwnPreset)
{
    ShowPage(true);
    for (int index = 0; index < kRadioPresetCount; ++index) {
        SCOPED_TRACE(index);
        const int key = KEY_REMOTE_DISPLAYHELD + index;
        Key(key, AEV_SHORTEND);
        EXPECT_EQ(model->GetCurrentPreset(), index);
        EXPECT_EQ(model->GetFrequency(), model->GetPresetFrequency(index));
        Confirm();
        const int other = 8790 + 20 * index; // not a code: a frequency no preset holds
        Tune(other);
        Key(key, AEV_LONGPRESS);
        EXPECT_EQ(model->GetPresetFrequency(index), other);
        EXPECT_EQ(model->GetCurrentPreset(), index);
        for (int rest = 0; rest < kRadioPresetCount; ++rest)
            if (rest != index) {
                EXPECT_NE(model->GetPresetFrequency(rest), other) << rest;
            }
    }
}

TEST_F(RadioPIPTest, TheSeekButtonHeldStartsASeekAndHeldAgainRestores)
{
    ShowPage(true);
    Tune(9110); // not a code: a frequency
    Calls();
    struct Row {
        const char* what;
        int found; // a station the seek passes before the key (0: none)
        int kind;
        const char* calls;
        bool seeking, pressed;
        int frequency;
    };
    const Row rows[] = {
        {"pressed", 0, AEV_HOLDSTART, "", false, true, 9110},
        {"held: a seek up", 0, AEV_LONGPRESS, "seek 1;", true, true, 9110},
        {"held again: the seek ends, the old frequency back", 9550, AEV_LONGPRESS, "end seek 1;stop;tune 9110;", false,
         true, 9110},
        {"let go: only the look", 0, AEV_LONGRELEASE, "", false, false, 9110},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.found != 0) {
            Found({{row.found, 40}}, TunerReport::StationFound);
            EXPECT_EQ(model->GetFrequency(), row.found);
        }
        Key(PIPR_SEEKUP, row.kind);
        EXPECT_EQ(Calls(), row.calls);
        EXPECT_EQ(model->Search().IsSeeking(), row.seeking);
        EXPECT_EQ(Pressed(PIPR_SEEKUP), row.pressed);
        EXPECT_EQ(model->GetFrequency(), row.frequency);
    }
}

TEST_F(RadioPIPTest, ASeekGoesOnWhileItsButtonIsHeld)
{
    ShowPage(true);
    Key(PIPR_SEEKDOWN, AEV_HOLDSTART);
    Key(PIPR_SEEKDOWN, AEV_LONGPRESS);
    EXPECT_EQ(Calls(), "seek 0;");
    // The bridge stopped on a station: the button is held, the seek goes on.
    Found({{9550, 40}}, TunerReport::StationFound);
    Found({}, TunerReport::SearchEnded);
    Drain();
    EXPECT_EQ(Calls(), "end seek 1;seek 0;");
    EXPECT_TRUE(model->Search().IsSeeking());
    // Let go, the next station ends it there, the sound back on.
    Key(PIPR_SEEKDOWN, AEV_LONGRELEASE);
    Found({{9330, 40}}, TunerReport::StationFound);
    Found({}, TunerReport::SearchEnded);
    Drain();
    EXPECT_EQ(Calls(), "end seek 1;stop;tune 9330;");
    EXPECT_FALSE(model->Search().IsSeeking());
    EXPECT_EQ(model->GetMuteWord(), 0);
}

TEST_F(RadioPIPTest, TheStationKeysLookAndPost)
{
    ShowPage(true);
    Key(KEY_REMOTE_LEFTUPHELD, AEV_HOLDSTART);
    EXPECT_TRUE(Pressed(PIPR_SEEKUP));
    Key(KEY_REMOTE_LEFTUPHELD, AEV_LONGPRESS);
    EXPECT_EQ(Heard(), "3741/4096 ");
    // Let go after the hold, the look goes back with the last step: a seek
    // stopping later is not taken for one held on.
    Key(KEY_REMOTE_LEFTUPHELD, AEV_LONGRELEASE);
    EXPECT_EQ(Heard(), "3741/4096 ");
    EXPECT_FALSE(Pressed(PIPR_SEEKUP));
    Key(KEY_REMOTE_LEFTDOWNHELD, AEV_HOLDSTART);
    Key(KEY_REMOTE_LEFTDOWNHELD, AEV_HOLDREPEAT);
    EXPECT_EQ(Heard(), "3740/4096 ");
    Key(KEY_REMOTE_LEFTDOWNHELD, AEV_SHORTPRESS);
    EXPECT_FALSE(Pressed(PIPR_SEEKDOWN));
}

TEST_F(RadioPIPTest, ThePresetStepKeysWrapRound)
{
    ShowPage(true);
    model->SelectPresetWrapped(kRadioPresetCount - 1);
    Confirm();
    Key(KEY_REMOTE_RIGHTUPHELD, AEV_SHORTPRESS);
    EXPECT_EQ(model->GetCurrentPreset(), 0);
    Confirm();
    Key(KEY_REMOTE_RIGHTDOWNHELD, AEV_SHORTPRESS);
    EXPECT_EQ(model->GetCurrentPreset(), kRadioPresetCount - 1);
}

TEST_F(RadioPIPTest, TheAutomaticStoreKeyStartsAndStopsIt)
{
    ShowPage(true);
    Key(FID_EXT_SCANKEY, AEV_SHORTPRESS);
    EXPECT_EQ(Heard(), "3831/4096 ");
    ASSERT_TRUE(model->Search().IsBsmRunning());
    Calls();
    // While it runs the seek button and the store of a preset do nothing.
    const int before = model->GetPresetFrequency(2);
    Key(PIPR_SEEKUP, AEV_LONGPRESS);
    Key(KEY_REMOTE_RANDOMHELD + 1, AEV_LONGPRESS);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(model->GetPresetFrequency(2), before);
    Key(FID_EXT_SCANKEY, AEV_SHORTPRESS);
    EXPECT_EQ(Heard(), "3832/4096 ");
}

} // namespace
