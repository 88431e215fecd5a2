// Wren's kernel frame and its creation step: the unit's fonts in the font
// table and the slots of the global index array (their sharing), the
// preloaded bitmaps in their order, the pages in their order with the start
// tick between the eighth and the ninth, CKernelObj as the hook and the
// kernel's tuning.
#include "Source/shell/PlayerFrame.h"

#include "Lib_cpp/controls/ImageElement.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/StartupLists.h"
#include "Source/ui/UnitFonts.h"
#include "sim/micom/Micom.h"
#include "tests/common/Colors.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace modeltest;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
using frametest::kRed;
using frametest::kYellow;
constexpr COLORREF kInk = RGB(19, 21, 24);
// AA only shortens the style column of the font cases below.
constexpr DWORD AA = IXFS_ANTIALIAS;

// A memory device context with a 4 x 4 bitmap selected, so that the font table has a DC to realise
// fonts against; the destructor puts the DC's first bitmap back before deleting the test's bitmap
// and then the DC.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Each test gets a fresh table and index array, filled by FillUnitFonts alone, with no frame or
// window involved.
class UnitFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every slot starts at -1, so a slot that FillUnitFonts leaves alone still reads -1; the
        // check on slots 1 to 25 depends on this.
        std::fill(std::begin(slots), std::end(slots), -1);
        FillUnitFonts(table, slots);
    }
    // A slot maps through the index array to a table row; the slot must have been filled, because
    // -1 would index before the table.
    const IxFontEntry& Row(int slot) { return *table.At(slots[slot]); }

    IxFontTable table;
    int slots[kFontSlots];
};

TEST_F(UnitFonts, EverySlotHoldsItsFont)
{
    struct Case {
        int slot;
        int height;
        DWORD style;
        COLORREF colour;
    };
    const Case cases[] = {
        {0, 11, AA, kBlack},
        {26, 11, AA, kWhite},
        {27, 11, AA, kYellow},
        {28, 12, AA, kWhite},
        {30, 14, AA, kYellow},
        {33, 16, AA | IXFS_BOLD, kWhite},
        {39, 18, AA, RGB(208, 208, 208)},
        {43, 19, 0, kWhite},
        {47, 19, 0, kYellow},
        {50, 20, AA, kInk},
        {58, 22, AA, RGB(199, 199, 199)},
        {59, 23, AA, kWhite},
        {63, 24, AA, RGB(253, 255, 189)},
        {64, 24, AA, RGB(64, 64, 64)},
        {66, 26, AA, kInk},
        {86, 26, IXFS_STORED, kWhite},
        {73, 30, AA, RGB(216, 216, 216)},
        {34, 31, AA, kBlack},
        {35, 31, AA, kWhite},
        {76, 34, AA, kBlack},
        {83, 74, AA, kBlack},
        {85, 80, AA, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        ASSERT_GE(slots[c.slot], 0);
        const IxFontEntry& row = Row(c.slot);
        // The table keeps a font's height negated, as GDI does for character height, so height 11
        // is stored as -11.
        EXPECT_EQ(row.nSize, -c.height);
        EXPECT_EQ(row.dwStyle, c.style);
        EXPECT_EQ(row.crText, c.colour);
        EXPECT_EQ(std::u16string(row.FaceText()), u"코르반 AVN_End");
    }
    // Slots 1 ... 25 are not filled; every font has a row of its own.
    for (int slot = 1; slot <= 25; ++slot)
        EXPECT_EQ(slots[slot], -1) << slot;
    // The table holds exactly kUnitFontCount rows, so no two filled slots that name different
    // fonts share a row.
    EXPECT_EQ(table.Count(), kUnitFontCount);
    // In their order of creation: 0 first, 26 second, 86 after 66, 85 last.
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[26], 1);
    EXPECT_EQ(slots[86], slots[66] + 1);
    // Slot 85 is filled last, so its row is the table's final one.
    EXPECT_EQ(slots[85], kUnitFontCount - 1);
}

TEST_F(UnitFonts, EqualRequestsShareARowOfTheSameColourAndTheRealisedFontWhateverTheColour)
{
    static IX_STATIC_STRING(face, u"코르반 AVN_End");
    struct Case {
        const char* name;
        int height;
        DWORD style;
        COLORREF colour;
        // Either the filled slot whose row an equal request must get back, or -1 when AddUnique
        // must append a row.
        int sharesSlot; // -1: a new row
    };
    const Case cases[] = {
        {"black 11 as slot 0", 11, AA, kBlack, 0},        {"white 11 as slot 26, not slot 0", 11, AA, kWhite, 26},
        {"plain white 19 as slot 43", 19, 0, kWhite, 43}, {"plain white 26: slot 86 never shares", 26, 0, kWhite, -1},
        {"red 11: no such font", 11, AA, kRed, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = table.Count();
        // AddUnique returns an existing row when face, height, style and colour all match;
        // otherwise it appends and returns the new row's index.
        const int row = table.AddUnique(IxFontEntry{c.style, -c.height, &face, c.colour, nullptr});
        if (c.sharesSlot >= 0) {
            EXPECT_EQ(row, slots[c.sharesSlot]);
            EXPECT_EQ(table.Count(), count);
        } else {
            // An appended row takes the index equal to the count before the call; for example,
            // with kUnitFontCount rows, the plain white 26 request gets row kUnitFontCount.
            EXPECT_EQ(row, count);
        }
    }
    Canvas canvas;
    HFONT black11 = table.Realise(slots[0], canvas.dc);
    ASSERT_NE(black11, nullptr);
    // Slots 0, 26 and 27 differ only in colour, so their rows are separate but they realise to the
    // same HFONT.
    EXPECT_EQ(table.Realise(slots[26], canvas.dc), black11);
    EXPECT_EQ(table.Realise(slots[27], canvas.dc), black11);
    // Slot 28 is 12 px high rather than 11, so it realises to a font of its own.
    EXPECT_NE(table.Realise(slots[28], canvas.dc), black11);
    EXPECT_NE(table.Realise(slots[86], canvas.dc), table.Realise(slots[43], canvas.dc));
    // Releases the fonts realised above before the canvas and table go away.
    table.ReleaseAll();
}

TEST(PreloadList, HoldsTheIndicatorAndOverlayBitmapsInOrder)
{
    IxStringArray list;
    ASSERT_TRUE(BuildPreloadList(&list));
    // The list must have exactly kPreloadCount paths; the cases below check only some positions,
    // and 51 and 59 show that a path can appear twice.
    ASSERT_EQ(list.Count(), kPreloadCount);
    const struct {
        int index;
        const char16_t* path;
    } cases[] = {
        {0, u"\\NAND\\Wren\\Images\\Basic\\tindi_bg.bmp"},
        {14, u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_5.bmp"},
        {15, u"\\NAND\\Wren\\Images\\Multi media\\top_bar_bg.bmp"},
        {20, u"\\NAND\\Wren\\Images\\Multi media\\audio_play list_bg.bmp"},
        {22, u"\\NAND\\Wren\\Images\\PIP\\pip_title_fm1.bmp"},
        {48, u"\\NAND\\Wren\\Images\\PIP\\pip_center line.bmp"},
        {51, u"\\NAND\\Wren\\Images\\PIP\\pip_audio_sub_bg.bmp"},
        {59, u"\\NAND\\Wren\\Images\\PIP\\pip_audio_sub_bg.bmp"},
        {66, u"\\NAND\\Wren\\Images\\PIP\\pip_dvd_cdicon.bmp"},
        {67, u"\\NAND\\Wren\\Images\\DMB_DAB\\broad_ch_up_all.bmp"},
        {68, u"\\NAND\\Wren\\Images\\DMB_DAB\\broad_ch_down_all.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(list[c.index].Text()), c.path) << c.index;
}

// The frame with the pages it is asked for recorded; each page's
// construction takes 10 ms on the manual clock. The built screens are
// stood in for by empty views.
class TestFrame : public CPlayerFrame {
public:
    using CPlayerFrame::CPlayerFrame;
    // These are static because the frame is built inside OpenFrameWindow through TestWnd, so the
    // test cannot hand them to its constructor; SetUp resets them before each test.
    static inline std::vector<int> asked;
    static inline std::vector<int> built;
    static inline platform::ManualClock* clock = nullptr;
    // Every id is recorded in the order asked, and the manual clock moves 10 ms per page whether
    // or not the page is built; ids missing from built get nullptr, which the frame then leaves
    // out.
    IxElement* NewPage(ViewId viewId) override
    {
        asked.push_back(viewId);
        clock->Advance(10);
        if (std::find(built.begin(), built.end(), viewId) == built.end())
            return nullptr;
        auto* page = new IxView;
        page->SetId(viewId);
        return page;
    }
    // Gives the tests the real page factory, bypassing the recording override.
    IxElement* DefaultPage(ViewId viewId) { return CPlayerFrame::NewPage(viewId); }
};

class TestWnd : public IxFrameWnd {
protected:
    // The window builds the recording frame instead of a plain CPlayerFrame.
    IxKernelFrame* NewKernelFrame(HINSTANCE instance) override { return new TestFrame(instance, this); }
};

constexpr const WCHAR* kClass = u"PlayerFrameStartClass";

class PlayerFrameStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.SetSleepAdvances(true);
        ASSERT_TRUE(unit.IsOpen());
        micom = sim::CMicom::Install();
        GetUnitLink().OpenDevices();
        TestFrame::clock = &clock;
        TestFrame::asked.clear();
        TestFrame::built = {FID_GATE, FID_MUSIC, FID_BLUETOOTH, FID_DMB, FID_NAVISTART};
        // Read before the window opens, so the start tick can be compared as an offset from this
        // value.
        start = GetTickCount();
        window = frametest::OpenFrameWindow<TestWnd>(kClass);
        ASSERT_NE(window, nullptr);
        frame = static_cast<TestFrame*>(window->GetKernelFrame());
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        // The window may be null if SetUp failed before opening it; closing takes the handle and
        // class name.
        HWND hwnd = window ? window->GetHandle() : nullptr;
        // The application's main window: its object goes with the window.
        frametest::CloseFrameWindow(hwnd, kClass);
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CMicom::Uninstall();
    }

    platform::ManualClock clock;
    TempUnit unit{"wren-playerframe"};
    TestApp app{kClass};
    std::shared_ptr<sim::CMicom> micom;
    TestWnd* window = nullptr;
    TestFrame* frame = nullptr;
    DWORD start = 0;
};

TEST_F(PlayerFrameStart, CreatesThePagesInOrderSkippingTheScreensNotBuilt)
{
    const std::vector<int> order{
        FID_GATE,          FID_FM,          FID_AM,          FID_MOVIE,        FID_MUSIC,
        FID_PHOTO,         FID_IPOD,        FID_BLUETOOTH,   FID_DMB,          FID_DAB,
        FID_DVD,           FID_SET_AUDIO,   FID_SET_DISPLAY, FID_SET_DVD,      FID_SET_BUTTONLIGHT,
        FID_SET_SYSTEM,    FID_DUALZONE,    FID_AUX,         FID_CAMERA_FIRST, FID_FRONTCAMERA,
        FID_REARCAMERA,    FID_ENGINEERING, FID_INTRO,       FID_NAVISTART,    9000,
        FID_SPECTRUMSAVER, FID_PICTURESAVER};
    EXPECT_EQ(TestFrame::asked, order);
    std::vector<int> pages;
    for (IxListNode* node = frame->Pages().Head(); node; node = node->m_pNext)
        pages.push_back(IxElement::FromNode(node)->GetId());
    EXPECT_EQ(pages, (std::vector<int>{FID_GATE, FID_MUSIC, FID_BLUETOOTH, FID_DMB, FID_NAVISTART}));
    // Taken after the eighth page (5361), before the ninth (5218).
    EXPECT_EQ(CPlayerFrame::GetStartTick(), start + 80);
}

TEST_F(PlayerFrameStart, MakesCKernelObjTheHookAndTunesTheKernel)
{
    auto* core = dynamic_cast<CKernelObj*>(frame->GetHook());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(CKernelObj::GetInstance(), core);
    EXPECT_EQ(core->GetKernelFrame(), frame);
    EXPECT_EQ(frame->GestureConstants().nStartThreshold, 15);
    EXPECT_EQ(frame->GetKernel()->GetRepeatPeriod(), 200);
    // A message stamped 700 ms ago is not too old; 701 ms is.
    app.SetLastMessageTime(GetTickCount() - 700);
    EXPECT_FALSE(frame->IsBusy(0));
    app.SetLastMessageTime(GetTickCount() - 701);
    EXPECT_TRUE(frame->IsBusy(0));
    // The font table and the index array.
    EXPECT_EQ(frame->GetFontTable().Count(), kUnitFontCount);
    // The frame fills the global index array too, and slot 85 points at the last row, as it does
    // in a table built directly.
    EXPECT_EQ(g_nFontIndex[85], kUnitFontCount - 1);
}

TEST_F(PlayerFrameStart, NavigationStartPictureIsAnImagePageAndUnbuiltScreensAreLeftOut)
{
    IxElement* picture = frame->DefaultPage(FID_NAVISTART);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetId(), FID_NAVISTART);
    auto* image = dynamic_cast<IxImageElement*>(picture);
    ASSERT_NE(image, nullptr);
    // The picture page has its image loaded and fills the whole 800 x 480 screen.
    EXPECT_NE(image->GetImage(), nullptr);
    EXPECT_EQ(picture->Width(), 800);
    EXPECT_EQ(picture->Height(), 480);
    // DefaultPage hands over ownership, so each page it returns is deleted here.
    delete picture;
    IxElement* intro = frame->DefaultPage(FID_INTRO);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->GetId(), FID_INTRO);
    delete intro;
    EXPECT_EQ(frame->DefaultPage(FID_SCREENOFF), nullptr); // a layer, not a page
    IxElement* dvdSettings = frame->DefaultPage(FID_SET_DVD);
    ASSERT_NE(dvdSettings, nullptr);
    EXPECT_EQ(dvdSettings->GetId(), FID_SET_DVD);
    delete dvdSettings;
}

} // namespace
