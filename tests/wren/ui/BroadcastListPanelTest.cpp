// The broadcast channel-list panel over a tuner model on the scripted
// bridge: the list keys and a touch on a row, through the kernel as the
// screen delivers them, move the list's current row, choose a row and tune
// its channel (a table), and the panel as the driver sees it.
#include "Source/ui/BroadcastListPanel.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/image/Image.h"
#include "Source/ui/PresetListCtrl.h"
#include "Source/ui/RadioCodes.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/RadioFixture.h"

#include <string>

namespace {

using namespace radiotest;

// The id under which Show pushes the panel's layer and TearDown pops it again.
constexpr int kPanelId = 9312;
// The channel plan runs from 8750 in steps of 10 over 20 channels, so the last is 8750 + 19 * 10 =
// 8940, and row i of the list tunes kFirst + i * kStep (row 8 is 8830).
constexpr int kFirst = 8750;
constexpr int kStep = 10;
constexpr int kChannels = 20;
// Six rows of 64 pixels make the list 384 tall, from y 80 to 464, inside the 480-pixel panel.
constexpr int kRows = 6;
constexpr int kRowHeight = 64;

class BroadcastListPanelTest : public RadioFixture {
protected:
    void SetUp() override
    {
        RadioFixture::SetUp();
        static IX_STATIC_STRING(kFace, u"NanumGothic");
        IxFontTable& fonts = frame->GetFontTable();
        // The title sets font 0 on itself.
        fonts.Add(IxFontEntry{IXFS_ANTIALIAS, -30, &kFace, RGB(235, 238, 244), nullptr});
        fonts.Add(IxFontEntry{IXFS_ANTIALIAS, -30, &kFace, RGB(255, 200, 40), nullptr});
        tuner = new Tuner(true, &log);
        tuner->plan = {1, kFirst, kFirst + (kChannels - 1) * kStep, kStep};
        // One name slot for each unit from kFirst to the last channel: 19 * 10 + 1 = 191 slots,
        // indexed by the offset from kFirst. Only every tenth slot gets a name.
        tuner->names.assign(static_cast<std::size_t>((kChannels - 1) * kStep + 1), u"");
        for (int i = 0; i < kChannels; ++i) {
            const std::string name = "CH " + std::to_string(i + 1);
            // Gives "CH 1" to "CH 20" at offsets 0, 10, …, 190. Widening each ASCII char to
            // char16_t keeps it exact.
            tuner->names[static_cast<std::size_t>(i * kStep)] = std::u16string(name.begin(), name.end());
        }
        // The third channel (offset 20, 8770) gets a Korean name, so the list also draws non-ASCII
        // text.
        tuner->names[2 * kStep] = u"KBS 쿨FM";
        model = new CFMRadioModel(tuner);
        model->SystemStart();
        TakeAudio();
        // Confirm settles the start, so the table's first row expects the model at kFirst.
        Confirm();
    }
    void TearDown() override
    {
        // The frame stays busy between steps and is released only around the pop and pump, as Show
        // and Paint also do.
        frame->EndBusy();
        if (frame->IsLayerShown(kPanelId))
            frame->PopLayer(kPanelId);
        Pump();
        frame->BeginBusy();
        RadioFixture::TearDown();
    }
    void Show()
    {
        panel = new CBroadcastListPanel(model);
        panel->SetId(kPanelId);
        panel->SetRectNow(RECT{0, 0, 800, 480});
        panel->SetFlags(0, IXF_PENDING);
        panel->SetBackground(new IxColorImage(RGB(18, 22, 30), 800, 480));
        auto* title = new IxStaticText;
        title->SetRectNow(RECT{120, 20, 680, 70});
        title->SetFlags(IXF_VCENTER, IXF_PENDING);
        panel->AddChild(title);
        title->SetProperty(IXP_FONT, 0);
        IxString text(u"채널 목록");
        title->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&text));
        list = new CPresetListCtrl(model, kRows, 560, kRowHeight, 0, 1);
        list->SetId(RVC_CHANNELLIST);
        // The list's height is kRows * kRowHeight = 384, so all six rows fit.
        list->SetRectNow(RECT{120, 80, 680, 80 + kRows * kRowHeight});
        // The row picture is 4 pixels shorter than a row, leaving part of each row uncovered.
        list->SetRowImage(new IxImageRef(new IxColorImage(RGB(36, 44, 60), 560, kRowHeight - 4), nullptr));
        panel->AddChild(list);
        frame->EndBusy();
        ASSERT_TRUE(frame->PushLayer(panel, nullptr, IXLAYER_SCREEN));
        Paint();
        frame->BeginBusy();
    }
    void Paint()
    {
        frame->EndBusy();
        // Queued kernel actions run first. The whole window is then invalidated, and the pump
        // carries out the repaint.
        kernel->DrainQueue();
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
        frame->BeginBusy();
    }
    // An action as the kernel delivers it, then what it brings.
    void Deliver(int id, int kind, LPARAM value)
    {
        PushGlobalAction(id, kind, value);
        Paint();
        // If the action started a tune, Confirm completes it, and the second paint shows the
        // result.
        if (model->IsTuning())
            Confirm();
        Paint();
    }

    CBroadcastListPanel* panel = nullptr;
    CPresetListCtrl* list = nullptr;
};

TEST_F(BroadcastListPanelTest, ListKeysAndTouchesChooseAndTuneAChannel)
{
    Show();
    // Trace: next moves the current row 0→1→2 and previous brings it back to 1. Enter selects row
    // 1 and tunes 8760. A touch on row 8 selects it and tunes 8830 without moving the current row.
    // The scroll notice and a touch at index 20 (past the last row, 19) change nothing.
    struct Step {
        const char* what;
        int id;
        int kind;
        LPARAM value;
        int current;   // the list's current row
        int selected;  // what query 2 answers
        int frequency; // the model's
    } steps[] = {
        {"came", 0, 0, 0, 0, -1, kFirst},
        {"next", RVA_LISTNEXT, AEV_DEFAULT, 0, 1, -1, kFirst},
        {"next again", RVA_LISTNEXT, AEV_DEFAULT, 0, 2, -1, kFirst},
        {"previous", RVA_LISTPREV, AEV_DEFAULT, 0, 1, -1, kFirst},
        {"enter", RVA_LISTSELECT, AEV_DEFAULT, 0, 1, 1, kFirst + kStep},
        {"a touch on row 8", RVC_CHANNELLIST, AEV_CLICK, 8, 1, 8, kFirst + 8 * kStep},
        {"a scroll notice", RVC_CHANNELLIST, AEV_LISTSCROLL, 3, 1, 8, kFirst + 8 * kStep},
        {"a touch past the list", RVC_CHANNELLIST, AEV_CLICK, kChannels, 1, 8, kFirst + 8 * kStep},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // An id of 0 checks the panel as shown, with no action.
        if (step.id)
            Deliver(step.id, step.kind, step.value);
        EXPECT_EQ(list->GetCurrentIndex(), step.current);
        // Before any choice, the panel's selected row is -1.
        EXPECT_EQ(panel->Query(IXQ_LISTITEM, nullptr), step.selected);
        EXPECT_EQ(model->GetFrequency(), step.frequency);
    }
    // The tuned channel is the list's selected row.
    EXPECT_EQ(list->GetSelectedIndex(), 8);
}

TEST_F(BroadcastListPanelTest, TheChosenChannelIsMarked)
{
    Show();
    Deliver(RVA_LISTNEXT, AEV_DEFAULT, 0);
    Deliver(RVA_LISTNEXT, AEV_DEFAULT, 0);
    Deliver(RVA_LISTSELECT, AEV_DEFAULT, 0);
    // Two nexts and enter choose row 2, the 8770 channel with the Korean name.
    ASSERT_EQ(model->GetFrequency(), kFirst + 2 * kStep);
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
