// The disc title bar over a deck that answers its status words from a table,
// in an overlay layer of its own on the manual clock: each disc kind's
// picture, labels and counters as the driver sees them (a DVD at title 2 of
// 12 and its chapter, a VCD's and a CD's track, a data disc's file name);
// a title the deck reports past the count; the title counter following the
// deck; the keys as the kernel delivers them; a skip key held steps once
// when let go.
#include "Source/screens/overlays/OSDDiscView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/MarqueeText.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Thread.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/AuxModel.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/UnitFonts.h"
#include "platform/base/Text.h"
#include "tests/common/ActionListener.h"
#include "tests/common/TempUnit.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/ui/PopupFixture.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using devices::DvdInfo;
using devices::DvdReport;

// The deck: status words by (query, which), the operations asked of it, and
// what it tells of the item playing.
class TableDeck : public devices::IxDeviceBridge {
public:
    TableDeck(IxNotifyTarget* target, std::map<std::pair<int, int>, int>* words, std::vector<int>* operations,
              devices::XxTargetInfo* item)
        : IxDeviceBridge(target), m_words(words), m_operations(operations), m_item(item)
    {
    }
    int GetInfo(int id, LPARAM which, LPARAM) override
    {
        const auto it = m_words->find({id, static_cast<int>(which)});
        return it == m_words->end() ? -1 : it->second;
    }
    int SetOperation(int operation, LPARAM) override
    {
        m_operations->push_back(operation);
        return -1;
    }
    int GetTargetInfo(int, devices::XxTargetInfo* info) override
    {
        *info = *m_item;
        return 1;
    }

private:
    std::map<std::pair<int, int>, int>* m_words;
    std::vector<int>* m_operations;
    devices::XxTargetInfo* m_item;
};

// The DVD model's part the bar sees: the deck's words, the item playing.
class TestDeck : public AuxModel {
public:
    explicit TestDeck(devices::IxDeviceBridge* bridge) : AuxModel(MODELID_DVD, bridge, DEVNO_DVD) {}
    void ItemChanged() { Playback().RefreshTargetInfo(0); }
    // The steps asked of the deck: "+" next, "-" previous.
    BOOL RequestSkip(int direction) override
    {
        steps += direction ? "+" : "-";
        return TRUE;
    }
    std::string steps;

protected:
    int QueryTargetInfo(int code, devices::XxTargetInfo* info) override
    {
        return GetBridge() ? GetBridge()->GetTargetInfo(code, info) : 0;
    }
};

int Word(DvdInfo info)
{
    return static_cast<int>(info);
}

class OSDDiscViewTest : public popuptest::PopupFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit.IsOpen());
        unitpictures::Put(unit.Root(), {"OSD", "Basic"});
        PopupFrameTest::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
        deck = new TestDeck(new IxFinalThread<TableDeck>(target, &words, &operations, &item));
        target->Release();
        posted = std::make_unique<frametest::PostedActions>(std::initializer_list<int>{
            MSC_NEXT, MSC_PREVIOUS, MSC_PLAY, MSC_PAUSE, ACMD_OSDSHOW, FID_EXT_TILT_DVDERROR});
    }
    void TearDown() override
    {
        if (frame->IsLayerShown(FID_OSD))
            frame->PopLayer(FID_OSD);
        Settle();
        posted.reset();
        deck->Release();
        PopupFrameTest::TearDown();
    }
    // The deck holds a disc of that kind, its title current of count.
    void Disc(int kind, int title = -1, int titles = -1)
    {
        words[{Word(DvdInfo::Disc), 1}] = kind;
        words[{Word(DvdInfo::Titles), 1}] = title;
        words[{Word(DvdInfo::Titles), 0}] = titles;
        words[{Word(DvdInfo::PlayState), 0}] = 1;
    }
    // What plays: its name, the track (or chapter) of the count, the time.
    void Item(const char16_t* name, int track, int tracks, int elapsed)
    {
        item.name = IxString(name);
        item.total = 3600;
        item.elapsed = elapsed;
        item.trackNumber = track - 1;
        item.trackCount = tracks;
        deck->ItemChanged();
        // The deck's time comes as the model's notice.
        PushGlobalAction(MODELID_DVD, AUXN_POSITION, elapsed);
        Settle();
    }
    void ShowBar()
    {
        layer = new COverlaySheet(OSD_TIMEOUT);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, OSD_WIDTH, OSD_HEIGHT, FID_OSD, IXF_HIDDEN);
        layer->Create(&params);
        bar = new COSDDiscView(deck);
        params.Clear();
        params.Set(0, 0, OSD_WIDTH, OSD_HEIGHT, PIPP_DVDVIDEO, IXF_CREATEONACTIVATE);
        bar->Create(&params);
        layer->AddPage(bar);
        ASSERT_TRUE(frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY));
        layer->SetPage(2, PIPP_DVDVIDEO, 0);
        Settle();
    }
    void HideBar()
    {
        frame->PopLayer(FID_OSD);
        Settle();
    }
    void Key(int code, int kind)
    {
        PushGlobalAction(code, kind, 0);
        Settle();
    }
    std::string Posted() { return std::exchange(posted->text, {}); }
    bool Shown(int id)
    {
        IxElement* child = bar->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    std::string Text(int id)
    {
        auto* label = dynamic_cast<IxTextLabel*>(bar->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr));
        return label ? platform::ToUtf8(std::u16string_view(label->GetText().Text())) : "(none)";
    }
    int TitleFrame() const { return bar->GetTitleFrame(); }
    int TitleFont()
    {
        auto* text = dynamic_cast<IxMarqueeText*>(bar->FindElement(IXFIND_ID, MSC_INFO2, nullptr, nullptr, nullptr));
        return text ? text->GetFont() : -1;
    }

    TempUnit unit{"wren-osddisc"};
    std::map<std::pair<int, int>, int> words;
    std::vector<int> operations;
    devices::XxTargetInfo item;
    TestDeck* deck = nullptr;
    std::unique_ptr<frametest::PostedActions> posted;
    COverlaySheet* layer = nullptr;
    COSDDiscView* bar = nullptr;
};

TEST(OSDDiscCounter, ATitlePastTheCountShowsAsNone)
{
    const struct {
        int current, count;
        const char* text;
    } cases[] = {{2, 12, "2/12"}, {12, 12, "12/12"}, {15, 12, "0/12"}, {0, 0, "0/0"}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::ToUtf8(std::u16string_view(COSDDiscView::CounterText(c.current, c.count).Text())), c.text);
}

TEST_F(OSDDiscViewTest, EachDiscKindHasItsPictureLabelsAndCounters)
{
    struct Row {
        int kind;
        int frame;
        const char* chapterLabel; // "" hidden
        bool titleShown, nameShown;
    };
    const Row rows[] = {
        {2, 0, "CHAPTER:", true, false}, {3, 1, "TRACK", false, false}, {4, 2, "TRACK", false, false},
        {5, 3, "", false, true},         {6, 3, "", false, true},       {7, 3, "", false, true},
        {0, 0, "", false, true},         {9, 0, "", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        Disc(row.kind, 2, 12);
        ShowBar();
        EXPECT_EQ(TitleFrame(), row.frame);
        EXPECT_EQ(Shown(OSDDISC_CHAPTERLABEL), *row.chapterLabel != 0);
        EXPECT_EQ(Shown(MSC_TRACKNUMBER), *row.chapterLabel != 0);
        if (*row.chapterLabel) {
            EXPECT_EQ(Text(OSDDISC_CHAPTERLABEL), row.chapterLabel);
        }
        EXPECT_EQ(Shown(OSDDISC_TITLELABEL), row.titleShown);
        EXPECT_EQ(Shown(OSDDISC_COUNTER), row.titleShown);
        EXPECT_EQ(Shown(MSC_INFO2), row.nameShown);
        HideBar();
    }
}

TEST_F(OSDDiscViewTest, TheDriverSeesTheDiscsCounters)
{
    const struct {
        const char* name;
        int kind, title, titles;
        const char16_t* item;
        int track, tracks;
        const char* counter;
    } rows[] = {
        {"Dvd", 2, 2, 12, u"", 3, 20, "2/12"},
        {"Vcd", 3, -1, -1, u"", 4, 15, ""},
        {"Cd", 4, -1, -1, u"", 7, 12, ""},
        {"DataDisc", 5, -1, -1, u"봄날 - Spring Day.mp3", 3, 40, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Disc(row.kind, row.title, row.titles);
        ShowBar();
        Item(row.item, row.track, row.tracks, 754);
        if (*row.counter) {
            EXPECT_EQ(Text(OSDDISC_COUNTER), row.counter);
        }
        EXPECT_EQ(Text(MSC_POSITION), "00:12:34");
        Repaint();
        EXPECT_TRUE(screenshot::ScreenMatchesReference(row.name));
        HideBar();
    }
}

TEST_F(OSDDiscViewTest, TheTitleCounterFollowsTheDeck)
{
    Disc(2, 2, 12);
    ShowBar();
    EXPECT_EQ(Text(OSDDISC_COUNTER), "2/12");
    words[{Word(DvdInfo::Titles), 1}] = 15;
    PushGlobalAction(MODELID_DVD, static_cast<int>(DvdReport::TitleChanged), 0);
    Settle();
    EXPECT_EQ(Text(OSDDISC_COUNTER), "0/12");
    // A CD put in meanwhile brings its own labels.
    Disc(4);
    PushGlobalAction(MODELID_DVD, static_cast<int>(DvdReport::Disc), 0);
    Settle();
    EXPECT_EQ(TitleFrame(), 2);
    EXPECT_EQ(Text(OSDDISC_CHAPTERLABEL), "TRACK");
    EXPECT_FALSE(Shown(OSDDISC_COUNTER));
}

TEST_F(OSDDiscViewTest, TheKeysByKind)
{
    struct Row {
        int code, kind;
        const char* posted;
    };
    const Row rows[] = {
        {FID_EXT_SEEKUPHELD, AEV_SHORTPRESS, "329/4096 3741/4111 "},
        {KEY_REMOTE_RIGHTUPHELD, AEV_LONGRELEASE, "329/4096 3741/4116 "},
        {FID_EXT_SEEKDOWNHELD, AEV_HOLDSTART, "329/4096 3740/4108 "},
        {KEY_REMOTE_RIGHTDOWNHELD, AEV_DEFAULT, "329/4096 3740/4096 "},
        {FID_EXT_SEEKUPHELD, AEV_SHORTEND, ""},
        {KEY_REMOTE_PLAYPAUSEHELD, AEV_SHORTPRESS, "3730/4096 329/4096 "},
        {KEY_REMOTE_PLAYPAUSEHELD, AEV_HOLDSTART, ""},
        // The deck cannot start the disc: out it goes, the bar stays as it is.
        {ACMD_DVD_CANNOTSTART, AEV_DEFAULT, "13173/4096 "},
    };
    Disc(2, 2, 12);
    ShowBar();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + "/" + std::to_string(row.kind));
        Key(row.code, row.kind);
        EXPECT_EQ(Posted(), row.posted);
    }
}

// A skip key held steps the disc once when it is let go, as a short press
// does; while it is down the title text is in the highlight font.
TEST_F(OSDDiscViewTest, ASkipKeyHeldStepsOnceWhenLetGo)
{
    struct Row {
        const char* name;
        int code;
        std::vector<int> phases; // as the kernel delivers them; the last lets go
        const char* steps;
    };
    const Row rows[] = {
        {"short", FID_EXT_SEEKUPHELD, {AEV_HOLDSTART, AEV_SHORTPRESS, AEV_SHORTEND}, "+"},
        {"held",
         FID_EXT_SEEKUPHELD,
         {AEV_HOLDSTART, AEV_LONGPRESS, AEV_HOLDREPEAT, AEV_HOLDREPEAT, AEV_LONGRELEASE, AEV_LONGEND},
         "+"},
        {"held back", KEY_REMOTE_RIGHTDOWNHELD, {AEV_HOLDSTART, AEV_LONGPRESS, AEV_HOLDREPEAT, AEV_LONGRELEASE}, "-"},
    };
    Disc(5);
    ShowBar();
    Item(u"track.mp3", 3, 40, 10);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        deck->steps.clear();
        for (std::size_t i = 0; i < row.phases.size(); ++i) {
            Key(row.code, row.phases[i]);
            const bool down
                = row.phases[i] == AEV_HOLDSTART || row.phases[i] == AEV_LONGPRESS || row.phases[i] == AEV_HOLDREPEAT;
            EXPECT_EQ(TitleFont(), PopupFont(down ? OSDBAR_FONTHIGHLIGHT : OSDBAR_FONTNORMAL)) << i;
            if (down) {
                EXPECT_EQ(deck->steps, "") << i;
            }
        }
        EXPECT_EQ(deck->steps, row.steps);
    }
}

} // namespace
