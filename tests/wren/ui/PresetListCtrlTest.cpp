// The station list of a tuner model: one row per frequency of bands of 0, 1,
// 6 and 30 channels on a paged list of six rows, the item values, and the
// selected row following the model's tune.
#include "Source/ui/PresetListCtrl.h"
#include "Lib_cpp/image/Image.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/RadioFixture.h"

#include <string>

namespace {

using namespace radiotest;

// The list's layer id, used both to push it in ShowList and to pop it in TearDown.
constexpr int kListId = 9200;
// Frequencies are whole numbers: 8750 is shown as "87.50Mhz", and each channel is 10 above the
// last.
constexpr int kPresetFirst = 8750;
constexpr int kPresetStep = 10;
constexpr int kRows = 6;
constexpr int kRowHeight = 64;

class PresetListCtrlTest : public RadioFixture {
protected:
    void SetUp() override
    {
        RadioFixture::SetUp();
        static IX_STATIC_STRING(kFace, u"NanumGothic");
        IxFontTable& fonts = frame->GetFontTable();
        fonts.Add(IxFontEntry{IXFS_ANTIALIAS, -30, &kFace, RGB(235, 238, 244), nullptr});
        fonts.Add(IxFontEntry{IXFS_ANTIALIAS, -30, &kFace, RGB(255, 200, 40), nullptr});
    }
    void TearDown() override
    {
        // The layer is popped only if ShowList got it shown. EndBusy and BeginBusy wrap the pop
        // the same way they wrap the push.
        if (list && frame->IsLayerShown(kListId)) {
            frame->EndBusy();
            frame->PopLayer(kListId);
            frame->BeginBusy();
        }
        list = nullptr;
        RadioFixture::TearDown();
    }
    // The FM model on a band of count channels from 87.50 MHz; the third
    // one has a name.
    void OpenBand(int count)
    {
        tuner = new Tuner(true, &log);
        // The last frequency is first + (count - 1) * step. For 30 channels that is 8750 + 290 =
        // 9040. For 0 channels it is 8740, which lies below the first.
        tuner->plan = {1, kPresetFirst, kPresetFirst + (count - 1) * kPresetStep, kPresetStep};
        if (count > 2) {
            // Names are indexed by offset from the first frequency, so 30 channels need 291
            // entries. Offset 20 is 8770, the third channel, so only bands of more than two
            // channels get a name.
            tuner->names.assign(static_cast<std::size_t>((count - 1) * kPresetStep + 1), u"");
            tuner->names[2 * kPresetStep] = u"KBS 쿨FM";
        }
        model = new CFMRadioModel(tuner);
        model->SystemStart();
        TakeAudio();
        Confirm();
    }
    void ShowList()
    {
        frame->SetBackgroundColor(RGB(18, 22, 30));
        list = new CPresetListCtrl(model, kRows, 560, kRowHeight, 0, 1);
        list->SetId(kListId);
        list->SetRectNow(RECT{120, 24, 680, 24 + kRows * kRowHeight});
        // Each row image is 60 high, four less than a row, so the rows have a gap between them.
        list->SetRowImage(new IxImageRef(new IxColorImage(RGB(36, 44, 60), 560, kRowHeight - 4), nullptr));
        // The frame is taken out of busy only while the push and first paint run.
        frame->EndBusy();
        ASSERT_TRUE(frame->PushLayer(list, nullptr, IXLAYER_SCREEN));
        Paint();
        frame->BeginBusy();
    }
    void Paint()
    {
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
    }
    std::string Text(int index)
    {
        std::string out;
        for (const char16_t* p = list->ItemText(index).Text(); *p; ++p)
            out.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
        return out;
    }

    // A band of count channels: one row each, the first selected, the
    // first page as the driver sees it.
    void ExpectRows(int count)
    {
        OpenBand(count);
        ShowList();
        EXPECT_EQ(list->ItemCount(), count);
        // ItemCount and GetCount must agree for every band size.
        EXPECT_EQ(list->GetCount(), count);
        if (count > 0) {
            EXPECT_EQ(Text(0), "87.50Mhz");
            EXPECT_EQ(list->ItemValue(count - 1), kPresetFirst + (count - 1) * kPresetStep);
            EXPECT_EQ(list->GetSelectedIndex(), 0);
        } else {
            // An empty band has no row to select, so the selected index is -1.
            EXPECT_EQ(list->GetSelectedIndex(), -1);
        }
        if (count > 2) {
            EXPECT_EQ(Text(2), "KBS ?FM");
        }
        EXPECT_TRUE(screenshot::ScreenMatchesReference());
    }

    CPresetListCtrl* list = nullptr;
};

TEST_F(PresetListCtrlTest, NoChannel)
{
    ExpectRows(0);
}

TEST_F(PresetListCtrlTest, OneChannel)
{
    ExpectRows(1);
}

TEST_F(PresetListCtrlTest, SixChannels)
{
    ExpectRows(6);
}

TEST_F(PresetListCtrlTest, ThirtyChannels)
{
    ExpectRows(30);
}

TEST_F(PresetListCtrlTest, ThirtyChannelsPageBySix)
{
    OpenBand(30);
    ShowList();
    frame->EndBusy();
    // Each call moves one page of six rows, so two calls leave the top index at 12.
    list->SetProperty(IXP_LISTTOLINE, -1);
    list->SetProperty(IXP_LISTTOLINE, -1);
    Paint();
    frame->BeginBusy();
    EXPECT_EQ(list->GetTopIndex(), 2 * kRows);
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(PresetListCtrlTest, ItemValuesAndTheRowOfTheCurrentFrequency)
{
    OpenBand(30);
    ShowList();
    // 8750 + 7 * 10 = 8820 is item 7. The tune is confirmed and the kernel queue drained before
    // the list's selection is read.
    model->TuneTo(kPresetFirst + 7 * kPresetStep);
    Confirm();
    kernel->DrainQueue();
    EXPECT_EQ(list->GetSelectedIndex(), 7);
    struct Case {
        int index;
        int value;
    } cases[] = {
        {0, kPresetFirst},
        {29, kPresetFirst + 29 * kPresetStep},
        {30, -1},
        {IXLI_CURRENTITEM, kPresetFirst + 7 * kPresetStep},
        {IXLI_SELECTEDITEM, kPresetFirst + 7 * kPresetStep},
        {IXLI_LASTITEM, kPresetFirst + 29 * kPresetStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list->ItemValue(c.index), c.value);
        // Query takes the item index through a pointer to an LPARAM and must give the same value
        // as ItemValue.
        LPARAM which = c.index;
        EXPECT_EQ(list->Query(IXQ_LISTITEM, &which), c.value);
    }
    // The list's items are (last - first) / step + 1 and frequency f is item
    // (f - first) / step.
    EXPECT_EQ(list->CurrentItem(), (model->GetFrequency() - kPresetFirst) / kPresetStep);
}

} // namespace
