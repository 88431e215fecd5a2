// Pictures decoded from their files at first use are under a memory budget:
// past it, the pixels of the least recently used ones that nobody holds are
// given back and decoded again at their next use.
#include "platform/gfx/PictureBudgetInternal.h"

#include "platform/gfx/GdiInternal.h"
#include "platform/gfx/Imaging.h"

#include "tests/common/ResidentPages.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kW = 160, kH = 100; // 48,000 bytes decoded: 12 pages

// A 24-bit bottom-up BMP whose every pixel tells the picture apart.
COLORREF Expected(int picture, int x, int y)
{
    return RGB((x * 7 + picture * 31) & 0xFF, (y * 5 + picture * 11) & 0xFF, (x + y + picture) & 0xFF);
}

Bytes MakeBmp(int picture)
{
    const int stride = (kW * 3 + 3) / 4 * 4;
    const std::uint32_t offset = 14 + 40, size = offset + static_cast<std::uint32_t>(stride * kH);
    Bytes b(size, 0);
    auto put = [&b](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, kW, 4);
    put(22, kH, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const COLORREF c = Expected(picture, x, y);
            const std::size_t at = offset + static_cast<std::size_t>((kH - 1 - y) * stride + x * 3);
            b[at] = GetBValue(c);
            b[at + 1] = GetGValue(c);
            b[at + 2] = GetRValue(c);
        }
    return b;
}

std::shared_ptr<platform::BitmapObject> Object(HBITMAP picture)
{
    return platform::LookupGdiObject<platform::BitmapObject>(picture);
}

// How many of the picture's pixel pages are in memory.
std::size_t ResidentPages(HBITMAP picture)
{
    const platform::PageBuffer& storage = Object(picture)->surface->storage;
    return testmem::ResidentPages(storage.data(), storage.size());
}

// Uses the picture as a screen does (selected into a memory DC, read, let
// go); counts the pixels that are not the expected picture's.
int WrongPixels(HBITMAP bitmap, int picture)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int wrong = 0;
    for (int y = 0; y < kH; y += 3)
        for (int x = 0; x < kW; x += 3)
            wrong += GetPixel(dc, x, y) != Expected(picture, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return wrong;
}

class PictureBudgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(unit.Host("NAND"));
        m_limitBefore = platform::PictureBudget::Get().SetLimit(kPictureBytes * 3);
    }
    void TearDown() override
    {
        for (HBITMAP b : m_loaded)
            DeleteObject(b);
        platform::PictureBudget::Get().SetLimit(m_limitBefore);
    }
    // "NAND/p07.bmp" for picture 7.
    static std::string Name(int picture)
    {
        return "p" + std::to_string(picture / 10) + std::to_string(picture % 10) + ".bmp";
    }
    void Write(int picture, const Bytes* file)
    {
        const std::string host = unit.Host("NAND/" + Name(picture));
        std::filesystem::remove(host);
        if (file)
            std::ofstream(host, std::ios::binary)
                .write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
    }
    HBITMAP Load(int picture)
    {
        const Bytes file = MakeBmp(picture);
        Write(picture, &file);
        const std::string name = "\\NAND\\" + Name(picture);
        HBITMAP b = SHLoadDIBitmap(std::u16string(name.begin(), name.end()).c_str());
        if (b)
            m_loaded.push_back(b);
        return b;
    }
    // Shows pictures first..last once each: far over the budget.
    void Tour(int first, int last)
    {
        for (int p = first; p <= last; ++p) {
            HBITMAP b = Load(p);
            ASSERT_NE(nullptr, b);
            ASSERT_EQ(0, WrongPixels(b, p));
        }
    }
    static constexpr std::size_t kPictureBytes = static_cast<std::size_t>((kW * 3 + 3) / 4 * 4) * kH;
    TempUnit unit{"wren-picture-budget"};
    std::vector<HBITMAP> m_loaded;
    std::size_t m_limitBefore = 0;
};

// Given back, a picture costs no memory and shows the same pixels again at
// its next use, decoded anew from its file; a file gone or replaced by then
// is met as at a first decode (black; the new picture).
TEST_F(PictureBudgetTest, AGivenBackPictureIsDecodedAgainFromItsFile)
{
    const auto before = platform::PictureBudget::Get().Totals();
    HBITMAP first = Load(0);
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(0, WrongPixels(first, 0));
    EXPECT_EQ(12u, ResidentPages(first));
    Tour(1, 4);
    EXPECT_EQ(0u, ResidentPages(first)) << "given back";
    EXPECT_EQ(0, WrongPixels(first, 0)) << "decoded again, pixel for pixel";
    EXPECT_EQ(12u, ResidentPages(first));
    const auto after = platform::PictureBudget::Get().Totals();
    EXPECT_EQ(6u, after.decoded - before.decoded);
    EXPECT_GE(after.givenBack - before.givenBack, 2u);

    struct Case {
        const char* what;
        bool gone;
        int shows; // the picture it shows then (-1: black)
    };
    for (const Case& c : {Case{"file replaced", false, 9}, Case{"file gone", true, -1}}) {
        SCOPED_TRACE(c.what);
        Tour(1, 4);
        ASSERT_EQ(0u, ResidentPages(first));
        const Bytes other = MakeBmp(9);
        Write(0, c.gone ? nullptr : &other);
        if (c.shows >= 0) {
            EXPECT_EQ(0, WrongPixels(first, c.shows));
        } else {
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, first);
            EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 5, 5));
            EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, kW - 1, kH - 1));
            SelectObject(dc, old);
            DeleteDC(dc);
        }
    }
}

// Never given back: a picture selected into a DC or held for a blit (while
// it is), one whose bits' address was handed out or that was drawn on (for
// good).
TEST_F(PictureBudgetTest, APictureInUseOrWhoseBitsWereHandedOutIsNeverGivenBack)
{
    enum class Hold { Selected, HeldForBlit, BitsHandedOut, DrawnOn };
    for (Hold hold : {Hold::Selected, Hold::HeldForBlit, Hold::BitsHandedOut, Hold::DrawnOn}) {
        SCOPED_TRACE(static_cast<int>(hold));
        HBITMAP kept = Load(0);
        ASSERT_NE(nullptr, kept);
        ASSERT_EQ(0, WrongPixels(kept, 0));
        BITMAP bm{};
        ASSERT_NE(0, GetObject(kept, sizeof bm, &bm));
        EXPECT_EQ(nullptr, bm.bmBits) << "no address that a give-back would empty";
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, kept);
        std::shared_ptr<platform::Surface> held;
        DIBSECTION ds{};
        switch (hold) {
        case Hold::Selected:
            break;
        case Hold::HeldForBlit:
            SelectObject(dc, old);
            held = Object(kept)->Pixels();
            break;
        case Hold::BitsHandedOut:
            SelectObject(dc, old);
            ASSERT_EQ(static_cast<int>(sizeof ds), GetObject(kept, sizeof ds, &ds));
            EXPECT_EQ(Object(kept)->surface->bits, ds.dsBm.bmBits);
            ASSERT_NE(0, GetObject(kept, sizeof bm, &bm));
            EXPECT_EQ(ds.dsBm.bmBits, bm.bmBits) << "pinned: the address is out";
            break;
        case Hold::DrawnOn:
            SetPixel(dc, 0, 0, Expected(0, 0, 0));
            SelectObject(dc, old);
            break;
        }
        Tour(1, 8);
        EXPECT_EQ(12u, ResidentPages(kept));
        // Let go, a picture that was only in use is given back like any
        // other; one pinned never is.
        if (hold == Hold::Selected)
            SelectObject(dc, old);
        held.reset();
        Tour(11, 18);
        const bool pinned = hold == Hold::BitsHandedOut || hold == Hold::DrawnOn;
        EXPECT_EQ(pinned ? 12u : 0u, ResidentPages(kept));
        EXPECT_EQ(0, WrongPixels(kept, 0));
        DeleteDC(dc);
        for (HBITMAP b : m_loaded)
            DeleteObject(b);
        m_loaded.clear();
    }
}

// Pictures a screen held while others were decoded stay over the budget
// until it lets them go; then the trim after the change of screen gives
// back the oldest of them without waiting for another decode, and the
// pictures a shown screen still holds stay whatever their age.
TEST_F(PictureBudgetTest, PicturesLetGoPastTheBudgetLeaveAtTheTrimAndHeldOnesStay)
{
    platform::PictureBudget& budget = platform::PictureBudget::Get();
    HDC dcs[5];
    HGDIOBJ olds[5];
    std::vector<HBITMAP> held;
    for (int p = 0; p < 5; ++p) {
        held.push_back(Load(p));
        ASSERT_NE(nullptr, held.back());
        dcs[p] = CreateCompatibleDC(nullptr);
        olds[p] = SelectObject(dcs[p], held.back());
        ASSERT_EQ(Expected(p, 1, 1), GetPixel(dcs[p], 1, 1));
    }
    // Three pictures' worth, counted as the budget counts them.
    const std::size_t each = Object(held[0])->surface->storage.size();
    budget.SetLimit(each * 3);
    EXPECT_EQ(each * 5, budget.Bytes()) << "held: over the budget";
    EXPECT_EQ(0u, budget.Trim()) << "nothing to give while every one is held";
    // The first screen goes (pictures 0 to 2); the second (3 and 4) stays.
    for (int p = 0; p < 3; ++p) {
        SelectObject(dcs[p], olds[p]);
        DeleteDC(dcs[p]);
    }
    EXPECT_EQ(each * 2, budget.Trim());
    EXPECT_EQ(0u, ResidentPages(held[0]));
    EXPECT_EQ(0u, ResidentPages(held[1]));
    EXPECT_EQ(12u, ResidentPages(held[2])) << "within the budget: kept for a return";
    EXPECT_EQ(12u, ResidentPages(held[3]));
    EXPECT_EQ(12u, ResidentPages(held[4]));
    EXPECT_EQ(each * 3, budget.Bytes());
    EXPECT_EQ(0u, budget.Trim());
    for (int p = 3; p < 5; ++p) {
        EXPECT_EQ(Expected(p, 7, 9), GetPixel(dcs[p], 7, 9));
        SelectObject(dcs[p], olds[p]);
        DeleteDC(dcs[p]);
    }
    EXPECT_EQ(0, WrongPixels(held[0], 0)) << "decoded again at its next use";
}

// However many pictures were shown, those decoded stay within the budget
// (counted in the pages the system holds for them).
TEST_F(PictureBudgetTest, TheBudgetHoldsAfterShowingManyPictures)
{
    Tour(0, 39);
    std::size_t pages = 0;
    for (HBITMAP b : m_loaded)
        pages += ResidentPages(b);
    EXPECT_LE(pages * 4096, kPictureBytes * 3 + 4096 * 3);
    EXPECT_GE(pages, 24u) << "the pictures used last stay decoded";
    EXPECT_LE(platform::PictureBudget::Get().Bytes(), kPictureBytes * 3);
}

// Pictures blitted on two threads while a third keeps pushing the others out
// of the budget: every blit reads the picture's own pixels.
TEST_F(PictureBudgetTest, BlitsOnOtherThreadsNeverReadAGivenBackPicture)
{
    constexpr int kShared = 6;
    std::vector<HBITMAP> shared;
    for (int p = 0; p < kShared; ++p)
        shared.push_back(Load(p));
    platform::PictureBudget::Get().SetLimit(kPictureBytes);
    std::atomic<int> wrong{0};
    auto blitter = [&](int seed) {
        HDC target = CreateCompatibleDC(nullptr);
        HBITMAP pixels = CreateCompatibleBitmap(nullptr, 4, 4);
        HGDIOBJ old = SelectObject(target, pixels);
        for (int i = 0; i < 300; ++i) {
            const int p = (i * 7 + seed) % kShared;
            const int x = (i * 13) % kW, y = (i * 29) % kH;
            HDC source = CreateCompatibleDC(nullptr);
            HGDIOBJ before = SelectObject(source, shared[p]);
            BitBlt(target, 0, 0, 1, 1, source, x, y, SRCCOPY);
            SelectObject(source, before);
            DeleteDC(source);
            const COLORREF want = Expected(p, x, y);
            // The target is 565: compare at its precision.
            const COLORREF got = GetPixel(target, 0, 0);
            wrong += (GetRValue(got) >> 3) != (GetRValue(want) >> 3) || (GetGValue(got) >> 2) != (GetGValue(want) >> 2)
                || (GetBValue(got) >> 3) != (GetBValue(want) >> 3);
        }
        SelectObject(target, old);
        DeleteObject(pixels);
        DeleteDC(target);
    };
    std::thread a(blitter, 1), b(blitter, 4);
    for (int round = 0; round < 30; ++round)
        WrongPixels(shared[round % kShared], round % kShared);
    a.join();
    b.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_GT(platform::PictureBudget::Get().Totals().givenBack, 0u);
}

} // namespace
