// The display settings screen on the simulated display driver: each
// control's escape with its value and the setting record's words, the
// tail lamps choosing the brightness kept for day or night, the screen
// saver page's modes and delays, the record written when the screen goes,
// and exact screenshots of the four pages.
#include "Source/screens/settings/DisplaySettingSheet.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"
#include "Source/base/ShellQuery.h"
#include "Source/models/MovieModel.h"
#include "Source/screens/settings/RGBContrastView.h"
#include "Source/screens/settings/SettingParts.h"
#include "platform/gfx/DisplayDriver.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <gtest/gtest.h>

namespace {

using DisplaySheet = CDisplaySettingSheet;

// The shell's answers the screen asks for: the screen below it.
class BelowQuery : public IxShellQuery {
public:
    // The screen id that both LastView and LastSourceView report; each case sets it before the
    // sheet is shown, so the sheet sees the DMB, the movie or the music below it.
    int below = 0;
    ViewId LastView(BOOL) override { return AsViewId(below); }
    ViewId LastSourceView(BOOL) override { return AsViewId(below); }
    // Every other answer is a constant zero, FALSE, a no-op or an empty table, so only `below`
    // changes what the sheet is told.
    int NaviState() override { return 0; }
    BOOL ColorKeyCoverUp() override { return FALSE; }
    BOOL PoweredOff() override { return FALSE; }
    BOOL CameraUp() override { return FALSE; }
    BOOL AvOff() override { return FALSE; }
    int DeviceState(int) override { return 0; }
    int AliasState(int) override { return 0; }
    void LowerSecondGate() override {}
    void RaiseOutputGate() override {}
    std::span<const CScreenTable> ScreenTables() override { return {}; }
};

class DisplaySettingTest : public settingstest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Installed after the base SetUp, so every sheet shown in a test asks this object about
        // the screen below.
        SetShellQuery(&query);
    }
    void TearDown() override
    {
        SettingsFixture::TearDown();
        SetShellQuery(nullptr);
        // Tests switch the tail lamps on for night cases; putting them back to 0 stops a night
        // state from carrying into the next test.
        CUnitStateWriter::Set(UnitState::TailLamp, 0);
    }
    DisplaySheet* ShowSheet() { return Show<DisplaySheet>(FID_SET_DISPLAY); }
    // The escapes since the last look: "code w0 w1 ...", 32-bit words.
    std::vector<std::string> Escapes()
    {
        // Each driver call since `seen` becomes one line: its code, then its input read as native
        // 32-bit ints, 4 bytes at a time, with a tail shorter than 4 bytes dropped. For example,
        // code 6617 with 12 bytes holding -3, 0 and 0 gives "6617 -3 0 0".
        std::vector<std::string> out;
        const auto calls = display->Calls();
        for (size_t i = seen; i < calls.size(); ++i) {
            std::string line = std::to_string(calls[i].code);
            for (size_t at = 0; at + 4 <= calls[i].input.size(); at += 4) {
                int word = 0;
                std::memcpy(&word, calls[i].input.data() + at, 4);
                line += " " + std::to_string(word);
            }
            out.push_back(line);
        }
        // Moving `seen` to the end means a call whose result is thrown away empties the backlog,
        // so the next call returns only what the action under test sent.
        seen = calls.size();
        return out;
    }
    int SliderValue(DisplaySheet* sheet, int page, int id)
    {
        // IXQ_CURFRAME reads the slider's current position, so the value shown can be checked
        // without sending an escape.
        return QueryChild(sheet->Page(page), id, IXQ_CURFRAME, nullptr);
    }
    std::u16string DelayText(DisplaySheet* sheet)
    {
        IxString text;
        QueryChild(sheet->Page(DisplaySheet::PAGE_SAVER), DisplaySheet::ID_DELAY_TEXT, IXQ_SHARETEXT,
                   reinterpret_cast<LPARAM*>(&text));
        // A label with no text yields an empty string; an off-table delay such as 15 is expected
        // to show exactly that.
        return text.Text() ? std::u16string(text.Text()) : std::u16string();
    }

    BelowQuery query;
    // Index into the display driver's call list; everything before it has already been returned by
    // Escapes.
    size_t seen = 0;
};

struct EscapeCase {
    const char* name;
    int below; // the screen under the settings
    int night; // tail lamps on
    int code;
    LPARAM value;
    int page;                         // the page it ends on
    std::vector<std::string> escapes; // what the driver receives
    // Pairs of {setting record offset, expected value}, each read through Word after the action.
    std::vector<std::pair<DWORD, int>> words;
};

TEST_F(DisplaySettingTest, EachControlSendsItsEscapeAndKeepsItsValue)
{
    // With the record reset to its defaults, day brightness 14 sends "6620 14", sets word 697 to
    // 14 and leaves word 701 at 10. At night the same control writes word 701 instead, and word
    // 697 stays at 10. The night reset starts from day 6, night 2 and RGB 4,5,6. It sends two
    // escapes, in order, clears the colour words, puts the night brightness back to 10 and leaves
    // the day brightness at 6.
    const EscapeCase cases[] = {
        {"brightness by day",
         0,
         0,
         DisplaySheet::ID_BRIGHTNESS,
         14,
         DisplaySheet::PAGE_BRIGHTNESS,
         {"6620 14"},
         {{697, 14}, {701, 10}}},
        {"brightness by night",
         0,
         1,
         DisplaySheet::ID_BRIGHTNESS,
         3,
         DisplaySheet::PAGE_BRIGHTNESS,
         {"6620 3"},
         {{697, 10}, {701, 3}}},
        {"red over the DMB",
         FID_DMB,
         0,
         DisplaySheet::ID_RED,
         -3,
         DisplaySheet::PAGE_COLOUR,
         {"6617 -3 0 0"},
         {{685, -3}, {689, 0}}},
        {"blue", FID_DMB, 0, DisplaySheet::ID_BLUE, 7, DisplaySheet::PAGE_COLOUR, {"6617 0 0 7"}, {{693, 7}}},
        {"colour page brightness",
         FID_DMB,
         0,
         DisplaySheet::ID_BRIGHTNESS,
         14,
         DisplaySheet::PAGE_COLOUR,
         {"6619 40 32 0"},
         {{697, 14}}},
        {"colour page reset",
         FID_DMB,
         1,
         DisplaySheet::ID_RESET,
         0,
         DisplaySheet::PAGE_COLOUR,
         {"6619 0 32 0", "6617 0 0 0"},
         {{685, 0}, {701, 10}, {697, 6}}},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettingStatus(status);
        // Non-default colour and brightness values are put in place only for the reset case, so
        // the reset has something to undo.
        if (c.code == DisplaySheet::ID_RESET) {
            SettingSetRGB(4, 5, 6);
            SettingSetContrastValue(6, 0);
            SettingSetContrastValue(2, 1);
        }
        query.below = c.below;
        CUnitStateWriter::Set(UnitState::TailLamp, c.night);
        DisplaySheet* sheet = ShowSheet();
        Act(DisplaySheet::ID_TO_COLOUR);
        // The same button lands on the brightness page when nothing is below (0) and on the colour
        // page over the DMB.
        EXPECT_EQ(sheet->GetActivePageId(), c.page);
        // Drains the escapes sent while the sheet and its page came up, so that only the control's
        // own escapes are compared.
        Escapes();
        Act(c.code, AEV_DEFAULT, c.value);
        EXPECT_EQ(Escapes(), c.escapes);
        for (const auto& [offset, value] : c.words)
            EXPECT_EQ(Word(offset), value) << offset;
        Hide(FID_SET_DISPLAY);
    }
}

TEST_F(DisplaySettingTest, TheTailLampsShowTheOtherBrightnessWithoutAnEscape)
{
    // Day brightness is 12 and night brightness is 4; the slider first shows the day value because
    // the tail lamps are off.
    SettingSetContrastValue(12, 0);
    SettingSetContrastValue(4, 1);
    DisplaySheet* sheet = ShowSheet();
    Act(DisplaySheet::ID_TO_COLOUR);
    EXPECT_EQ(SliderValue(sheet, DisplaySheet::PAGE_BRIGHTNESS, DisplaySheet::ID_BRIGHTNESS), 12);
    Escapes();
    // Switching the lamps on only moves the slider to the night value; the empty escape list below
    // checks that nothing reaches the driver.
    Act(FID_EXT_TAIL, AEV_DEFAULT, 1);
    EXPECT_EQ(SliderValue(sheet, DisplaySheet::PAGE_BRIGHTNESS, DisplaySheet::ID_BRIGHTNESS), 4);
    EXPECT_EQ(Escapes(), std::vector<std::string>{});
}

TEST_F(DisplaySettingTest, SaverDelaysStayInTheirTable)
{
    struct Case {
        int stored;
        int step; // the button pressed: 1 longer, -1 shorter
        std::u16string before;
        int after;
    };
    // 60 pressed longer stays at 60, and 5 pressed shorter stays at 5, so both ends of the table
    // hold. 15 is not in the table: its text is empty, and longer gives 10. 20 pressed shorter
    // also gives 10.
    const Case cases[] = {{60, 1, u"60초", 60}, {5, -1, u"5초", 5}, {15, 1, u"", 10}, {20, -1, u"20초", 10}};
    for (const Case& c : cases) {
        PutSettingWord(status, SETTING_SAVERDELAY, c.stored);
        DisplaySheet* sheet = ShowSheet();
        Act(DisplaySheet::ID_TO_SAVER);
        EXPECT_EQ(DelayText(sheet), c.before) << c.stored;
        Act(c.step > 0 ? DisplaySheet::ID_LONGER : DisplaySheet::ID_SHORTER);
        EXPECT_EQ(Word(SETTING_SAVERDELAY), c.after) << c.stored;
        Hide(FID_SET_DISPLAY);
    }
}

TEST_F(DisplaySettingTest, SaverModesAndPhotosOnlyWithTheirFolder)
{
    DisplaySheet* sheet = ShowSheet();
    Act(DisplaySheet::ID_TO_SAVER);
    Act(DisplaySheet::ID_SAVER_BARS);
    EXPECT_EQ(Word(SETTING_SAVERTYPE), 2);
    EXPECT_TRUE(ChildHasFlags(sheet->Page(DisplaySheet::PAGE_SAVER), DisplaySheet::ID_SAVER_BARS, IXF_SELECTED));
    // With no card folder the photo mode is refused: a popup is shown and the saver type keeps 2.
    Act(DisplaySheet::ID_SAVER_PHOTOS); // no card: the popup, the mode stays
    EXPECT_EQ(Word(SETTING_SAVERTYPE), 2);
    EXPECT_NE(frame->IsLayerShown(DisplaySheet::ID_NOPICTURES), nullptr);
    // The ScreenSaver folder is made on the host card, then an attach notice for SD0 is sent and
    // pumped, so the sheet learns that a card is present before photos are chosen again.
    std::filesystem::create_directories(unit.Host("Storage Card/ScreenSaver"));
    frame->Notify(IXA_ALIASNOTICE, AEV_ATTACH, DEVNO_SD0);
    Pump();
    Act(DisplaySheet::ID_SAVER_PHOTOS);
    EXPECT_EQ(Word(SETTING_SAVERTYPE), 1);
    Act(DisplaySheet::ID_SAVER_OFF);
    EXPECT_EQ(Word(SETTING_SAVERTYPE), 0);
    EXPECT_TRUE(ChildHasFlags(sheet->Page(DisplaySheet::PAGE_SAVER), DisplaySheet::ID_SAVER_OFF, IXF_SELECTED));
}

TEST_F(DisplaySettingTest, TheRecordIsWrittenWhenTheScreenGoes)
{
    ShowSheet();
    Act(DisplaySheet::ID_TO_SAVER);
    Act(DisplaySheet::ID_SAVER_BARS);
    Act(DisplaySheet::ID_SHORTER);
    Hide(FID_SET_DISPLAY);
    // The words are read only after the model center restarts, so they must have reached the
    // stored record when the sheet was hidden.
    ASSERT_NO_FATAL_FAILURE(RestartCenter());
    EXPECT_EQ(Word(SETTING_SAVERTYPE), 2);
    EXPECT_EQ(Word(SETTING_SAVERDELAY), 5);
}

// A movie model whose play state, status and picture the test sets.
class StagedMovie : public CMovieModel {
public:
    // Stage writes the model's play state and status members directly and sets video rectangle 0,
    // so a case can build any mix of state, status bits and picture without a player.
    StagedMovie() : CMovieModel(new devices::XxNullBridge(nullptr)) {}
    void Stage(int state, DWORD status, const RECT& picture)
    {
        m_nState = state;
        m_dwStatus = status;
        Video().SetRectangle(0, picture.left, picture.top, picture.right, picture.bottom);
    }
};

class DisplayColourOverMovie : public DisplaySettingTest {
protected:
    using Look = CRGBContrastView::Look;
    // Both bits are needed for a shown picture; the cases below drop one at a time to show the
    // effect of each.
    static constexpr DWORD kShown = static_cast<DWORD>(MSB_VIDEO0) | static_cast<DWORD>(MMSB_VIDEOSHOWN);
    // Spans x 160 to 640 and y 90 to 390; the pixel checks further down use a point inside and a
    // point outside this rectangle.
    static constexpr RECT kPicture{160, 90, 640, 390};

    // The movie model the movie screen below would hold (the test's
    // reference goes with the fixture's).
    StagedMovie* Movie()
    {
        // The model is created on first use and then held by the fixture, so it lives until the
        // fixture ends and keeps its reference count steady across the cases.
        if (!movie)
            movie = Hold(new StagedMovie);
        return movie;
    }
    CRGBContrastView* Colour(DisplaySheet* sheet)
    {
        // Null if the colour page is not a CRGBContrastView.
        return dynamic_cast<CRGBContrastView*>(sheet->Page(DisplaySheet::PAGE_COLOUR));
    }

    StagedMovie* movie = nullptr;
};

TEST_F(DisplayColourOverMovie, TheColourPageStandsOverAShownMovieAndLetsItsPictureThrough)
{
    // Only a playing model with both status bits and a non-empty rectangle, under the movie
    // screen, gives Picture. A pause or a status without MSB_VIDEO0 gives Dark, and an empty
    // rectangle gives Key. A status without MMSB_VIDEOSHOWN, a hold, an overlay or the music
    // screen below sends the button to the brightness page. Over the DMB the colour page shows
    // with Key.
    const struct {
        const char* name;
        int below;
        bool staged; // a movie model exists
        int state;
        DWORD status;
        RECT picture;
        int page;
        Look look;
    } cases[] = {
        // (first: no case before has made the model)
        {"no movie model", FID_MOVIE, false, 0, 0, RECT{}, DisplaySheet::PAGE_BRIGHTNESS, Look::Key},
        {"playing, its picture shown", FID_MOVIE, true, MMS_PLAYING, kShown, kPicture, DisplaySheet::PAGE_COLOUR,
         Look::Picture},
        {"paused: the picture is hidden", FID_MOVIE, true, MMS_PAUSED, kShown, kPicture, DisplaySheet::PAGE_COLOUR,
         Look::Dark},
        {"playing without a rectangle", FID_MOVIE, true, MMS_PLAYING, kShown, RECT{}, DisplaySheet::PAGE_COLOUR,
         Look::Key},
        {"the video held by another model", FID_MOVIE, true, MMS_PLAYING, MMSB_VIDEOSHOWN, kPicture,
         DisplaySheet::PAGE_COLOUR, Look::Dark},
        {"no picture yet", FID_MOVIE, true, MMS_PLAYING, MSB_VIDEO0, kPicture, DisplaySheet::PAGE_BRIGHTNESS,
         Look::Key},
        {"under a hold", FID_MOVIE, true, MMS_PLAYING, kShown | MMSB_HOLD, kPicture, DisplaySheet::PAGE_BRIGHTNESS,
         Look::Key},
        {"under an overlay", FID_MOVIE, true, MMS_PLAYING, kShown | MMSB_OVERLAY, kPicture,
         DisplaySheet::PAGE_BRIGHTNESS, Look::Key},
        {"over the DMB", FID_DMB, false, 0, 0, RECT{}, DisplaySheet::PAGE_COLOUR, Look::Key},
        {"over the music", FID_MUSIC, true, MMS_PLAYING, kShown, kPicture, DisplaySheet::PAGE_BRIGHTNESS, Look::Key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unstaged cases leave any model made earlier as it is, which is why the case without a
        // model must run first.
        if (c.staged)
            Movie()->Stage(c.state, c.status, c.picture);
        query.below = c.below;
        DisplaySheet* sheet = ShowSheet();
        Act(DisplaySheet::ID_TO_COLOUR);
        EXPECT_EQ(sheet->GetActivePageId(), c.page);
        // The look is checked only when the colour page opened; the rectangles are compared as
        // vectors so that all four edges are printed on a failure.
        if (c.page == DisplaySheet::PAGE_COLOUR) {
            RECT picture{};
            EXPECT_EQ(Colour(sheet)->GetLook(&picture), c.look);
            if (c.look == Look::Picture) {
                EXPECT_EQ(std::vector<LONG>({picture.left, picture.top, picture.right, picture.bottom}),
                          std::vector<LONG>({c.picture.left, c.picture.top, c.picture.right, c.picture.bottom}));
            }
        }
        Hide(FID_SET_DISPLAY);
    }
}

// While the page shows over the movie it holds the model and follows its
// state: a pause darkens the picture's place at once.
TEST_F(DisplayColourOverMovie, ThePageHoldsTheMovieAndRepaintsWhenItPauses)
{
    Movie()->Stage(MMS_PLAYING, kShown, kPicture);
    // Taken before the sheet shows: it includes the fixture's own reference, and the colour page
    // is expected to add exactly one.
    const int held = movie->GetRefCount();
    query.below = FID_MOVIE;
    DisplaySheet* sheet = ShowSheet();
    Act(DisplaySheet::ID_TO_COLOUR);
    EXPECT_EQ(movie->GetRefCount(), held + 1);
    Repaint();
    const auto before = screenshot::CaptureScreen();
    // (20,120) lies left of the picture (x 160 to 640), so it gives the dark colour; (400,240)
    // lies inside, where the key lets the picture through.
    const std::uint32_t dark = before.At(20, 120);
    EXPECT_NE(before.At(400, 240), dark) << "the key shows the picture";

    movie->Stage(MMS_PAUSED, kShown, kPicture);
    // The state is changed first and then the pause notice is sent; the page is expected to
    // repaint its picture area dark in response to the notice alone, without another action.
    movie->Notify(MMN_PAUSED, 0);
    Settle();
    Pump();
    EXPECT_EQ(screenshot::CaptureScreen().At(400, 240), dark);

    // Leaving the colour page gives the reference back, and entering it again takes another even
    // while the movie is paused; hiding the sheet then releases it.
    Act(SID_PAGEBACK);
    EXPECT_EQ(sheet->GetActivePageId(), DisplaySheet::PAGE_MENU);
    EXPECT_EQ(movie->GetRefCount(), held);
    Act(DisplaySheet::ID_TO_COLOUR); // paused: the colour page all the same
    EXPECT_EQ(movie->GetRefCount(), held + 1);
    Hide(FID_SET_DISPLAY);
    EXPECT_EQ(movie->GetRefCount(), held);
}

TEST_F(DisplayColourOverMovie, ScreenOverAPlayingMovie)
{
    // A non-zero colour setting, so the reference screenshot also shows the sliders away from
    // their centre.
    SettingSetRGB(3, -2, 0);
    Movie()->Stage(MMS_PLAYING, kShown, kPicture);
    query.below = FID_MOVIE;
    ShowSheet();
    Act(DisplaySheet::ID_TO_COLOUR);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

using DisplaySettingScreenshot = DisplaySettingTest;

TEST_F(DisplaySettingScreenshot, Menu)
{
    ShowSheet();
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(DisplaySettingScreenshot, BrightnessAtFourteen)
{
    SettingSetContrastValue(14, 0);
    ShowSheet();
    Act(DisplaySheet::ID_TO_COLOUR);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(DisplaySettingScreenshot, ColourPageOverTheVideo)
{
    SettingSetRGB(-4, 0, 6);
    query.below = FID_DMB;
    ShowSheet();
    Act(DisplaySheet::ID_TO_COLOUR);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(DisplaySettingScreenshot, ScreenSaverBarsAfterThirtySeconds)
{
    // The saver words are written before the sheet is shown, so the saver page reads them when it
    // is built.
    PutSettingWord(status, SETTING_SAVERTYPE, 2);
    PutSettingWord(status, SETTING_SAVERDELAY, 30);
    ShowSheet();
    Act(DisplaySheet::ID_TO_SAVER);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
