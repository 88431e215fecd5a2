// The frequency text view over its preset list, driven through the FM model
// on the scripted tuner: each change of the presets in turn and the rows the
// driver then sees, the preset buttons and a finger on a row as model
// operations, and the list as it shows.
#include "Source/ui/FrequencyText.h"
#include "Source/ui/PresetTextList.h"
#include "tests/wren/ui/RadioViewFixture.h"

#include <functional>

namespace {

using namespace radioviewtest;

// The id the view is pushed under as a layer; TearDown looks it up and pops it by this id.
constexpr int kTextId = 9300;
constexpr int kTextRows = 5;
constexpr int kTextRowHeight = 64;
// The list covers x 120 to 680, so it is 560 wide, and its height is five rows of 64, so the
// bottom is 80 + 320 = 400.
constexpr RECT kListRect{120, 80, 680, 80 + kTextRows* kTextRowHeight};

class FrequencyTextTest : public RadioViewFixture {
protected:
    // The layer is popped only while shown, inside the same EndBusy/BeginBusy bracket that
    // ShowText uses to push it; text is then cleared before the fixture's own teardown runs.
    void TearDown() override
    {
        if (text && frame->IsLayerShown(kTextId)) {
            frame->EndBusy();
            frame->PopLayer(kTextId);
            frame->BeginBusy();
        }
        text = nullptr;
        RadioViewFixture::TearDown();
    }
    // The FM model tuned to the named station with the presets given, and
    // the view over it with its list.
    void ShowText(std::vector<int> presets, BOOL follow = TRUE)
    {
        OpenModel();
        // A slot of -1 clears every preset here and appends in the loop below, as the last step of
        // the first test also shows for removal.
        model->RemovePreset(-1);
        for (int f : presets)
            model->AddPreset(-1, f);
        // The presets are laid out and the tune confirmed before the view is built, so the view
        // starts over a model that has already settled.
        model->TuneTo(kNamed);
        Confirm();
        text = new CFrequencyText(model, follow);
        text->SetId(kTextId);
        text->SetRectNow(RECT{0, 0, 800, 480});
        text->SetBackground(new IxColorImage(RGB(18, 22, 30), 800, 480));
        // Built with five rows, a width of 560 taken from the rectangle and a height of 64 per
        // row.
        list = new CPresetTextList(kTextRows, kListRect.right - kListRect.left, kTextRowHeight, 0, 1);
        // The list takes the id that the long-press action in the second test is addressed to.
        list->SetId(RVC_PRESETLIST);
        list->SetRectNow(kListRect);
        // Each row image is 4 pixels shorter than its row: 64 - 4 = 60.
        list->SetRowImage(new IxImageRef(new IxColorImage(RGB(36, 44, 60), 560, kTextRowHeight - 4), nullptr));
        text->AddChild(list);
        // The push and the first paint happen with the frame out of busy mode; busy mode resumes
        // before the queued work is drained.
        frame->EndBusy();
        ASSERT_TRUE(frame->PushLayer(text, nullptr, IXLAYER_SCREEN));
        Repaint();
        frame->BeginBusy();
        Drain();
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->RowCount(); ++i) {
            std::string row;
            // Each UTF-16 unit at 0x80 or above becomes '?', so the named station's row reads "KBS
            // ?FM".
            for (const char16_t* p = list->RowText(i).Text(); *p; ++p)
                row.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
            out.push_back(row);
        }
        return out;
    }
    static POINT RowAt(int row)
    {
        // This is the centre of a row: row 2 gives x = (120 + 680) / 2 = 400 and y = 80 + 2 * 64 +
        // 32 = 240.
        return POINT{(kListRect.left + kListRect.right) / 2, kListRect.top + row * kTextRowHeight + kTextRowHeight / 2};
    }

    CFrequencyText* text = nullptr;
    CPresetTextList* list = nullptr;
};

// One change to the model, the rows the list must then show, and the list's selected index, which
// is -1 when no preset is current.
struct PresetStep {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> rows;
    int selected;
};

TEST_F(FrequencyTextTest, EachPresetChangeShowsOnTheList)
{
    ShowText({8750, kNamed, 8800});
    const std::vector<PresetStep> steps = {
        {"as it comes (following the tune)", [] {}, {"CH 1", "KBS ?FM", "CH 6"}, 1},
        {"a tune off the presets", [this] { model->TuneTo(8900); }, {"CH 1", "KBS ?FM", "CH 6"}, -1},
        {"preset 2 made current", [this] { model->SelectPreset(2, TRUE); }, {"CH 1", "KBS ?FM", "CH 6"}, 2},
        {"preset 0 stored", [this] { model->StorePreset(0, 8900); }, {"CH 16", "KBS ?FM", "CH 6"}, 2},
        {"a preset added at the end", [this] { model->AddPreset(-1, 8810); }, {"CH 16", "KBS ?FM", "CH 6", "CH 7"}, 2},
        {"a preset put in first",
         [this] { model->AddPreset(0, 8760); },
         {"CH 2", "CH 16", "KBS ?FM", "CH 6", "CH 7"},
         3}, // the current preset moves down with its station
        {"the first preset removed", [this] { model->RemovePreset(0); }, {"CH 16", "KBS ?FM", "CH 6", "CH 7"}, 2},
        {"every preset removed", [this] { model->RemovePreset(-1); }, {}, -1},
    };
    // The steps build on each other: each one acts on the presets and tune left by the step before
    // it.
    for (const PresetStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The change is confirmed and the queue drained before the rows are read, so the list has
        // caught up with the model.
        Confirm();
        Drain();
        EXPECT_EQ(Rows(), step.rows);
        EXPECT_EQ(list->GetSelectedIndex(), step.selected);
    }
}

struct TouchStep {
    const char* what;
    std::function<void()> act;
    std::vector<int> presets;
    int current;   // the model's current preset
    int frequency; // the band's current frequency
};

TEST_F(FrequencyTextTest, TheButtonsAndTheRowsDriveThePresets)
{
    // This view is built with follow set to FALSE, unlike the first test.
    ShowText({8750, kNamed, 8800}, FALSE);
    const std::vector<TouchStep> steps = {
        {"a finger on the third row",
         [this] {
             const POINT at = RowAt(2);
             Tap(at.x, at.y);
         },
         {8750, kNamed, 8800},
         2,
         8800},
        {"next past the last stays", [this] { Press(RVC_PRESETUP); }, {8750, kNamed, 8800}, 2, 8800},
        {"previous", [this] { Press(RVC_PRESETDOWN); }, {8750, kNamed, 8800}, 1, kNamed},
        {"previous", [this] { Press(RVC_PRESETDOWN); }, {8750, kNamed, 8800}, 0, 8750},
        {"previous before the first stays", [this] { Press(RVC_PRESETDOWN); }, {8750, kNamed, 8800}, 0, 8750},
        {"a row held stores the frequency there",
         [this] {
             model->TuneTo(8900);
             Confirm();
             // A long press on the list with 1 as its value targets the second row, which receives
             // the tuned 8900.
             PushGlobalAction(RVC_PRESETLIST, AEV_LONGPRESS, 1);
             Drain();
         },
         {8750, 8900, 8800},
         1,
         8900},
        {"store a frequency that is a preset", [this] { Press(RVC_STOREPRESET); }, {8750, 8900, 8800}, 1, 8900},
        {"store a new one: at the end",
         [this] {
             model->TuneTo(8910);
             Confirm();
             Press(RVC_STOREPRESET);
         },
         {8750, 8900, 8800, 8910},
         3,
         8910},
        {"store into the current preset",
         [this] {
             model->TuneTo(8920);
             Confirm();
             Press(RVC_PRESET);
         },
         {8750, 8900, 8800, 8920},
         3,
         8920},
    };
    for (const TouchStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        Confirm();
        Drain();
        // Presets() reads the model's preset frequencies in slot order, for comparison with the
        // step's list.
        EXPECT_EQ(Presets(), step.presets);
        EXPECT_EQ(model->GetCurrentPreset(), step.current);
        EXPECT_EQ(model->GetFrequency(), step.frequency);
    }
    // After the last step the list shows the stored frequencies, so 8900 reads as "CH 16", as it
    // did in the first test.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"CH 1", "CH 16", "CH 6", "CH 18"}));
}

TEST_F(FrequencyTextTest, TheListAsItShows)
{
    ShowText({8750, kNamed, 8800, 8900});
    // Four presets are shown, and the painted screen is compared pixel for pixel with its
    // reference image.
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
