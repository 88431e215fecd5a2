// The FM screen in the running shell, driven from the board console as a
// driver touches it: what the channel page tunes (a band button, a row) is
// what the control page shows when the driver comes back to it, and the
// presets an automatic store wrote are on the preset strip at once.
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/ui/RadioCodes.h"
#include "platform/gfx/Screen.h"
#include "tests/wren/shell/BoardShellFixture.h"
#include "tests/wren/shell/BoardSteps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The control page's display: frequency, station name and the stereo mark.
struct Display {
    std::string frequency;
    std::string name;
    bool stereo;

    bool operator==(const Display&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Display& d)
{
    return out << "{" << d.frequency << ", \"" << d.name << "\", " << (d.stereo ? "stereo" : "mono") << "}";
}

class RadioShell : public BoardShellFixture {
protected:
    RadioShell() : BoardShellFixture("wren-radio-shell") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
        ASSERT_EQ(core->GetShownView(), FID_FM);
        // 89.1 MHz is KBS2 FM in the listener's area (서울 / 인천 / 경기).
        Console({"tuner", "stations", "FM", "8910:40:stereo", "9190:30:stereo"});
    }
    void Console(const std::vector<std::string>& words, int ms = 500)
    {
        const std::string reply = board->Run(words);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
        Run(ms);
    }
    void Tap(int x, int y, int ms = 1500) { Console({"tap", std::to_string(x), std::to_string(y)}, ms); }
    IxSheet* Screen() { return dynamic_cast<IxSheet*>(frame->FindElement(IXFIND_ID, FID_FM, nullptr, frame, frame)); }
    std::string Text(IxElement* page, int id)
    {
        auto* label = dynamic_cast<IxTextLabel*>(page->FindElement(IXFIND_ID, id, nullptr, page, page));
        return label ? Ascii(label->GetText()) : "-";
    }
    static std::string Ascii(const IxString& text)
    {
        std::string out;
        for (const char16_t* p = text.Text(); *p; ++p)
            out.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
        return out;
    }
    // What the control page shows (it must be the page up).
    Display Shown()
    {
        IxSheet* sheet = Screen();
        IxElement* page = sheet ? sheet->GetActivePage() : nullptr;
        if (!page || page->GetId() != BCP_CONTROL)
            return Display{"no control page", "", false};
        return Display{Text(page, RVC_FREQUENCY), Text(page, RVC_CHANNELNAME),
                       !ChildHasFlags(page, RVC_STEREO, IXF_HIDDEN) && ChildHasFlags(page, RVC_MONO, IXF_HIDDEN)};
    }
    // The frequencies the preset strip shows, button by button.
    std::vector<std::string> Strip()
    {
        std::vector<std::string> out;
        IxSheet* sheet = Screen();
        IxElement* page = sheet ? sheet->GetActivePage() : nullptr;
        IxElement* list = page ? page->FindElement(IXFIND_ID, BCA_PRESET, nullptr, page, page) : nullptr;
        IxArray<IxElement*> labels{8};
        if (list)
            list->FindElement(IXFIND_ID, BCC_ROWTEXT, &labels, nullptr, list);
        for (int i = 0; i < labels.Count(); ++i) {
            auto* label = dynamic_cast<IxTextLabel*>(labels[i]);
            out.push_back(label ? Ascii(label->GetText()) : "-");
        }
        return out;
    }
    int Tuned()
    {
        IxModelCenter* center = IxModelCenter::GetInstance();
        auto* model = center ? dynamic_cast<RadioModel*>(center->Models().FindModel(MODELID_FM)) : nullptr;
        return model ? model->GetFrequency() : -1;
    }
    // Preset 2 of FM1 is 89.1 MHz: KBS2 FM in stereo.
    void ToKbs()
    {
        Tap(249, 378);
        ASSERT_EQ(Tuned(), 8910);
        ASSERT_EQ(Shown(), (Display{"89.1", "KBS2 FM", true}));
    }
    void OpenChannels()
    {
        Tap(730, 243); // 채널 목록
        ASSERT_EQ(Screen()->GetActivePageId(), BCP_CHANNELS);
    }
    void Back() { Tap(730, 38); }
};

TEST_F(RadioShell, ABandChosenOnTheChannelPageIsShownBackOnTheControlPage)
{
    ASSERT_NO_FATAL_FAILURE(ToKbs());
    ASSERT_NO_FATAL_FAILURE(OpenChannels());
    Tap(730, 177); // BAND 2: its own frequency, 88.1 MHz, no station
    EXPECT_EQ(Tuned(), 8810);
    Back();
    EXPECT_EQ(Shown(), (Display{"88.1", "", false}));
    // And the page goes on following the tuner.
    Tap(127, 135); // up a step
    EXPECT_EQ(Tuned(), 8820);
    EXPECT_EQ(Shown(), (Display{"88.2", "", false}));
}

TEST_F(RadioShell, ARowTappedOnTheChannelPageIsShownBackOnTheControlPage)
{
    ASSERT_NO_FATAL_FAILURE(ToKbs());
    ASSERT_NO_FATAL_FAILURE(OpenChannels());
    Tap(360, 279); // the third row of the page of 89.1: 88.9 MHz, no station
    EXPECT_EQ(Tuned(), 8890);
    Back();
    EXPECT_EQ(Shown(), (Display{"88.9", "", false}));
}

TEST_F(RadioShell, AnAutomaticStoreShowsItsPresetsAndTheStationAtOnce)
{
    Console({"tuner", "stations", "FM", "8910:40:stereo", "9190:30:stereo", "9510:20:mono", "10330:35:stereo",
             "10750:25:stereo"});
    const std::vector<std::string> before = Strip();
    ASSERT_EQ(before.size(), 8u);
    Tap(730, 311, 3000); // 자동 저장
    // The five stations in ascending order; the three presets after them
    // keep what they held. The strongest station plays.
    std::vector<std::string> stored = {"89.1", "91.9", "95.1", "103.3", "107.5"};
    stored.insert(stored.end(), before.begin() + 5, before.end());
    EXPECT_EQ(Strip(), stored);
    EXPECT_EQ(Tuned(), 8910);
    EXPECT_EQ(Shown(), (Display{"89.1", "KBS2 FM", true}));
}

class RadioStartShell : public BoardShellFixture {
protected:
    RadioStartShell() : BoardShellFixture("wren-radio-start") {}
    void TearDown() override
    {
        platform::Screen::Get().SetBackend(nullptr);
        BoardShellFixture::TearDown();
    }
};

// At the start the FM screen is on the display before the tuner is powered:
// the tuner's power with its settle and the source's switch with its mute
// steps follow the frame, all of them, before the screen's next frame.
TEST_F(RadioStartShell, TheFmScreenShowsBeforeTheTunersSettleAndTheMuteSteps)
{
    auto watch = std::make_unique<FirstScreenFrame>(*board, FID_FM);
    FirstScreenFrame* first = watch.get();
    platform::Screen::Get().SetBackend(std::move(watch));
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(core->GetShownView(), FID_FM);
    ASSERT_TRUE(first->seen.has_value());
    // The tuner's power (its settle follows it) and the source's switch,
    // then the mute and volume steps; the next frame waits for them.
    EXPECT_EQ(After(board->Micom(), first->seen->micomSteps), (std::vector<Step>{{"tuner power", 1}}));
    const std::vector<Step> audio = After(board->Audio(), first->seen->audioSteps);
    ASSERT_FALSE(audio.empty());
    EXPECT_EQ(audio.front(), (Step{"main source", 3}));
    EXPECT_GE(first->seen->nextTick - first->seen->tick, 2000u);
    EXPECT_TRUE(board->Micom().Tuner().Powered());
    EXPECT_EQ(board->Micom().AmpMute(), 0);
}

} // namespace
