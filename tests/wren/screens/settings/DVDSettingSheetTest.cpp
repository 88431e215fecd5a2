// The DVD settings screen over the DVD model and the simulated deck: the
// deck's line held while the screen is up, each language button's index
// sent with its page's selector, the deck's language selected on a page
// (one without a button selects "other") but never over the user's choice,
// the code page's table (a code that stands twice sends both, the later
// last; a code no row holds sends nothing; a fifth digit is ignored;
// re-enter clears), and exact screenshots.
#include "Source/screens/settings/DVDSettingSheet.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/settings/DVDLanguagePage.h"
#include "Source/screens/settings/SettingParts.h"
#include "tests/common/WaitUntil.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace {

using DvdSheet = CDVDSettingSheet;
using Bytes = std::vector<BYTE>;

class DVDSettingTest : public settingstest::SettingsFixture {
protected:
    // The deck with languages in its memory (menu Korean, subtitle French,
    // audio 9, which has no button), then the model, whose bridge's rounds
    // the test runs (its worker never starts); the deck's answers are read
    // as the model's notifier signals them.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        const std::string state = unit.Host("board/dvd.state");
        std::filesystem::create_directories(std::filesystem::path(state).parent_path());
        std::ofstream(state) << "language 2 23\nlanguage 1 1\nlanguage 0 9\n";
        deck = sim::CDvdDeck::Install(state);
        model = Hold(GetDVDModel());
        ASSERT_NE(model, nullptr);
        static_cast<devices::IxDVDBridge*>(model->GetBridge())->RunRoundsByCaller();
    }
    // Pumps until the condition holds (the notifier's thread signals the
    // deck's answers), within the suites' limit.
    bool Until(const std::function<bool()>& holds)
    {
        return WaitUntil(
            [&] {
                Settle();
                return holds();
            },
            testwait::kLimit, std::chrono::milliseconds(5));
    }
    DvdSheet* ShowPage(int menuButton)
    {
        DvdSheet* sheet = Show<DvdSheet>(FID_SET_DVD);
        if (menuButton)
            Act(menuButton);
        return sheet;
    }
    // The active language page's selected buttons (index 0-7).
    std::vector<int> Selected(DvdSheet* sheet)
    {
        std::vector<int> out;
        IxView* page = sheet ? sheet->Page(sheet->GetActivePageId()) : nullptr;
        for (int i = 0; page && i < DVDL_BUTTON_COUNT; ++i)
            if (ChildHasFlags(page, DVDL_BUTTON_FIRST + i, IXF_SELECTED))
                out.push_back(i);
        return out;
    }
    // The language settings the deck was sent since the last look, as
    // {selector, value}.
    std::vector<Bytes> LanguagesSent()
    {
        std::vector<Bytes> out;
        const auto frames = deck->Frames();
        for (std::size_t i = m_seen; i < frames.size(); ++i) {
            const Bytes& f = frames[i].bytes;
            if (f.size() == 7 && f[2] == 0x09 && f[3] == 0xC2)
                out.push_back({f[4], f[5]});
        }
        m_seen = frames.size();
        return out;
    }
    // The code page pushed over the active language page, after the keys.
    CDVDLanguageCodePage* CodePage(int id, std::initializer_list<int> keys)
    {
        Act(DVDL_BUTTON_OTHER);
        auto* page = dynamic_cast<CDVDLanguageCodePage*>(frame->FindElement(IXFIND_ID, id, nullptr, frame, frame));
        for (int key : keys)
            Act(key);
        return page;
    }
    static int Digit(int digit) { return DVDL_DIGIT_FIRST + digit; }

    CDVDModel* model = nullptr;
    std::size_t m_seen = 0;
};

TEST_F(DVDSettingTest, TheDecksLineIsUpWhileTheScreenIsAttached)
{
    EXPECT_FALSE(deck->DeckLine());
    ShowPage(0);
    EXPECT_TRUE(deck->DeckLine());
    Hide(FID_SET_DVD);
    EXPECT_FALSE(deck->DeckLine());
}

TEST_F(DVDSettingTest, EachButtonSendsItsIndexWithItsPagesSelectorAtOnce)
{
    const struct {
        int menuButton;
        BYTE selector;
    } pages[] = {
        {DvdSheet::ID_MENU_LANGUAGE, 2},
        {DvdSheet::ID_SUBTITLE_LANGUAGE, 1},
        {DvdSheet::ID_AUDIO_LANGUAGE, 0},
    };
    const BYTE indices[] = {23, 0, 4, 1, 3, 2, 6};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.menuButton);
        DvdSheet* sheet = ShowPage(p.menuButton);
        LanguagesSent();
        for (int i = 0; i < 7; ++i) {
            Act(DVDL_BUTTON_FIRST + i);
            EXPECT_EQ(LanguagesSent(), (std::vector<Bytes>{{p.selector, indices[i]}})) << i;
            EXPECT_EQ(Selected(sheet), std::vector<int>{i});
        }
        Hide(FID_SET_DVD);
    }
}

TEST_F(DVDSettingTest, ThePageSelectsTheDecksLanguageAndOtherForAnIndexWithoutAButton)
{
    const struct {
        int menuButton;
        int selected;
    } cases[] = {
        {DvdSheet::ID_MENU_LANGUAGE, 0},     // 23: Korean
        {DvdSheet::ID_SUBTITLE_LANGUAGE, 3}, // 1: French
        {DvdSheet::ID_AUDIO_LANGUAGE, 7},    // 9: other
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuButton);
        DvdSheet* sheet = ShowPage(c.menuButton);
        EXPECT_TRUE(Until([&] { return Selected(sheet) == std::vector<int>{c.selected}; })) << Selected(sheet).size();
        Hide(FID_SET_DVD);
    }
}

TEST_F(DVDSettingTest, AReportAfterTheUserChoseDoesNotMoveTheSelection)
{
    DvdSheet* sheet = ShowPage(DvdSheet::ID_SUBTITLE_LANGUAGE);
    ASSERT_TRUE(Until([&] { return Selected(sheet) == std::vector<int>{3}; }));
    Act(DVDL_BUTTON_FIRST + 6); // German
    ASSERT_TRUE(Until([&] { return model->GetLanguageCode(1) == 6; }));
    // The deck's subtitle language changed behind the page, and asked
    // again: its reports leave the user's choice.
    model->SetLanguageCode(1, 2);
    ASSERT_TRUE(Until([&] { return model->GetLanguageCode(1) == 2; }));
    model->BeginLanguageSelect(1);
    Settle();
    EXPECT_EQ(Selected(sheet), std::vector<int>{6});
    // The page shown again starts from the deck's language.
    Act(SID_PAGEBACK);
    Act(DvdSheet::ID_SUBTITLE_LANGUAGE);
    EXPECT_TRUE(Until([&] { return Selected(sheet) == std::vector<int>{5}; }));
}

TEST_F(DVDSettingTest, TheCodePageSendsEveryRowOfTheCodeInTableOrder)
{
    const struct {
        std::vector<int> digits;
        std::vector<Bytes> sent;
    } cases[] = {
        {{7, 5, 7, 9}, {{0, 23}}},          // Korean, as its button
        {{7, 8, 7, 6}, {{0, 11}, {0, 12}}}, // twice, the later last
        {{7, 3, 8, 7}, {{0, 14}, {0, 19}}},
        {{6, 9, 7, 6}, {{0, 15}, {0, 20}}},
        {{7, 8, 7, 9}, {{0, 9}, {0, 21}}},
        {{6, 9, 8}, {}},             // the shorter number: no row
        {{6, 9, 7, 8, 1}, {{0, 0}}}, // a fifth digit is ignored
        {{}, {}},
    };
    ShowPage(DvdSheet::ID_AUDIO_LANGUAGE);
    CDVDLanguageCodePage* page = CodePage(DVDL_CODE_AUDIO, {});
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits.size());
        Act(DVDL_REENTER);
        EXPECT_TRUE(page->Digits().empty());
        for (int d : c.digits)
            Act(Digit(d));
        LanguagesSent();
        Act(DVDL_CONFIRM);
        EXPECT_EQ(LanguagesSent(), c.sent);
        // The fields are left as they are.
        EXPECT_EQ(page->Digits().size(), std::min<std::size_t>(c.digits.size(), 4));
    }
}

TEST_F(DVDSettingTest, TheCodePageFollowsItsLanguagePagesKindAndGoesWithIt)
{
    const struct {
        int menuButton;
        int codePage;
        BYTE selector;
    } cases[] = {
        {DvdSheet::ID_MENU_LANGUAGE, DVDL_CODE_MENU, 2},
        {DvdSheet::ID_SUBTITLE_LANGUAGE, DVDL_CODE_SUBTITLE, 1},
        {DvdSheet::ID_AUDIO_LANGUAGE, DVDL_CODE_AUDIO, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        DvdSheet* sheet = ShowPage(c.menuButton);
        ASSERT_NE(CodePage(c.codePage, {Digit(6), Digit(9), Digit(7), Digit(8)}), nullptr);
        EXPECT_EQ(Selected(sheet), std::vector<int>{7});
        LanguagesSent();
        Act(DVDL_CONFIRM);
        EXPECT_EQ(LanguagesSent(), (std::vector<Bytes>{{c.selector, 0}}));
        // Back to the menu page takes the code page away.
        Act(SID_PAGEBACK);
        EXPECT_EQ(sheet->GetActivePageId(), SID_MENUPAGE);
        EXPECT_FALSE(IsLayerShown(c.codePage));
        Hide(FID_SET_DVD);
    }
}

TEST_F(DVDSettingTest, ScreenMainPage)
{
    ShowPage(0);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(DVDSettingTest, ScreenMenuLanguageKorean)
{
    DvdSheet* sheet = ShowPage(DvdSheet::ID_MENU_LANGUAGE);
    ASSERT_TRUE(Until([&] { return Selected(sheet) == std::vector<int>{0}; }));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(DVDSettingTest, ScreenSubtitleLanguageFrench)
{
    DvdSheet* sheet = ShowPage(DvdSheet::ID_SUBTITLE_LANGUAGE);
    ASSERT_TRUE(Until([&] { return Selected(sheet) == std::vector<int>{3}; }));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(DVDSettingTest, ScreenAudioLanguageOther)
{
    DvdSheet* sheet = ShowPage(DvdSheet::ID_AUDIO_LANGUAGE);
    ASSERT_TRUE(Until([&] { return Selected(sheet) == std::vector<int>{7}; }));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(DVDSettingTest, ScreenCodePageAfter7579)
{
    ShowPage(DvdSheet::ID_MENU_LANGUAGE);
    ASSERT_NE(CodePage(DVDL_CODE_MENU, {Digit(7), Digit(5), Digit(7), Digit(9)}), nullptr);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
