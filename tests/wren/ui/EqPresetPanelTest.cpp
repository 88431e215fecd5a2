// The equaliser preset button: the cycle through the seven choices with the
// exact requests the simulated audio processor receives, the setting record
// it keeps, the index action, the start from the record, a failing SRS
// switch, and a screenshot of the button.
#include "Source/ui/EqPresetPanel.h"

#include "Source/models/SettingModel.h"
#include "platform/io/AudioDriver.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/ui/AudioWidgetFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The audio processor's SRS and EQ requests since the last call, as
// "SRS 01" and "EQ 03 0F" (band, value).
std::vector<std::string> Requests(sim::CAudioProcessor& audio)
{
    std::vector<std::string> out;
    for (const auto& call : audio.Calls()) {
        std::string line;
        if (call.code == static_cast<DWORD>(AudioIoctl::SrsOnOff))
            line = "SRS";
        else if (call.code == static_cast<DWORD>(AudioIoctl::EqBand))
            line = "EQ";
        else
            continue;
        for (BYTE b : call.input) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", b);
            line += hex;
        }
        out.push_back(line);
    }
    audio.ClearRecord();
    return out;
}

std::vector<std::string> Bands(std::vector<int> values)
{
    std::vector<std::string> out{"SRS 00"};
    for (int band = 0; band < 7; ++band) {
        char line[16];
        std::snprintf(line, sizeof line, "EQ %02X %02X", band + 1, values[band]);
        out.push_back(line);
    }
    return out;
}

class EqPresetPanelTest : public audiotest::AudioWidgetTest {
protected:
    CEqPresetPanel* ShowPanel()
    {
        panel = Show(new CEqPresetPanel(0), RECT{337, 213, 462, 267});
        audio->ClearRecord();
        return panel;
    }
    int Word(DWORD offset) { return SettingWord(FindSettingModel()->GetStatus(), offset); }
    CEqPresetPanel* panel = nullptr;
};

TEST_F(EqPresetPanelTest, EachPressStepsToTheNextChoiceAndSendsItsBytes)
{
    CSettingModel* setting = GetSettingModel();
    ASSERT_NE(setting, nullptr);
    setting->Release(); // the center's list keeps it
    ShowPanel();
    EXPECT_EQ(0, panel->GetIndex());
    EXPECT_EQ(kEqPresetChoices, panel->GetCount());
    const struct {
        int index;
        std::vector<std::string> requests;
        int eqMode;
        int srs;
    } steps[] = {
        {1, Bands({8, 12, 15, 13, 15, 14, 20}), 1, 0},  // pop
        {2, Bands({15, 15, 9, 13, 15, 14, 20}), 2, 0},  // rock
        {3, Bands({15, 15, 10, 6, 10, 15, 16}), 3, 0},  // jazz
        {4, Bands({10, 10, 10, 11, 10, 6, 2}), 4, 0},   // classic
        {5, Bands({10, 10, 10, 10, 10, 10, 10}), 5, 0}, // the user's first set (flat by default)
        {6, {"SRS 01"}, 5, 1},                          // SRS: the EQ mode stays
        {0, Bands({10, 10, 10, 10, 10, 10, 10}), 0, 0}, // back to Flat, SRS off
    };
    for (const auto& step : steps) {
        Send(EQPRESET_BUTTON, AEV_DEFAULT);
        EXPECT_EQ(step.index, panel->GetIndex());
        EXPECT_EQ(step.requests, Requests(*audio)) << "index " << step.index;
        EXPECT_EQ(step.eqMode, Word(SETTING_EQMODE));
        EXPECT_EQ(step.srs, Word(SETTING_SRSON));
    }
}

TEST_F(EqPresetPanelTest, TheIndexActionSelectsAndAnIndexPastTheListIsFlat)
{
    ShowPanel();
    Send(EQPRESET_BUTTON, kEqPresetSetKind, kEqPresetSrs);
    EXPECT_EQ(kEqPresetSrs, panel->GetIndex());
    EXPECT_EQ((std::vector<std::string>{"SRS 01"}), Requests(*audio));
    Send(EQPRESET_BUTTON, kEqPresetSetKind, 9);
    EXPECT_EQ(0, panel->GetIndex());
    EXPECT_EQ(Bands({10, 10, 10, 10, 10, 10, 10}), Requests(*audio));
}

TEST_F(EqPresetPanelTest, TheChoiceIsStoredAndTheNextPanelStartsFromIt)
{
    ShowPanel();
    Send(EQPRESET_BUTTON, kEqPresetSetKind, 3);
    frame->PopLayer(kViewId);
    Pump();
    // A fresh model reads the record the panel saved.
    center->Models().ReleaseAllModels();
    CSettingModel* fresh = GetSettingModel();
    ASSERT_NE(fresh, nullptr);
    fresh->Release(); // the center's list keeps it
    EXPECT_EQ(3, Word(SETTING_EQMODE));
    ShowPanel();
    EXPECT_EQ(3, panel->GetIndex());
    Send(EQPRESET_BUTTON, kEqPresetSetKind, kEqPresetSrs);
    frame->PopLayer(kViewId);
    Pump();
    ShowPanel();
    EXPECT_EQ(kEqPresetSrs, panel->GetIndex()) << "the SRS flag wins over the EQ mode";
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(EqPresetPanelTest, AFailedSrsSwitchStillAppliesShowsAndStores)
{
    ShowPanel();
    audio->FailNext(static_cast<DWORD>(AudioIoctl::SrsOnOff), ERROR_TIMEOUT);
    Send(EQPRESET_BUTTON, AEV_DEFAULT);
    EXPECT_EQ(1, panel->GetIndex());
    const std::vector<std::string> sent = Requests(*audio);
    ASSERT_EQ(8u, sent.size());
    EXPECT_EQ(Bands({8, 12, 15, 13, 15, 14, 20})[1], sent[1]);
    EXPECT_EQ(1, Word(SETTING_EQMODE));
}

} // namespace
