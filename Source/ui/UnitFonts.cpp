/*
 * Defines the unit's font rows and turns them into font-table rows. FillUnitFonts walks
 * g_UnitFonts in array order and builds each entry from the shared face, the negated height, the
 * style and the colour. It writes the row index it gets back into the caller's slot array at the
 * font's slot. Rows not marked separate go through AddUnique, so the index they receive depends on
 * which equal request came earlier in the array.
 */
#include "Source/ui/UnitFonts.h"

IX_STATIC_STRING(g_UnitFontFace, u"코르반 AVN_End");

namespace {

constexpr DWORD AA = IXFS_ANTIALIAS;
constexpr DWORD AAB = IXFS_ANTIALIAS | IXFS_BOLD;
constexpr DWORD PLAIN = 0;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kInk = RGB(19, 21, 24);
constexpr COLORREF kCream = RGB(253, 255, 189);
constexpr COLORREF kCyan = RGB(0, 255, 255);

// A neutral grey with all three channels at level; for example Grey(216) is RGB(216, 216, 216).
constexpr COLORREF Grey(int level)
{
    return RGB(level, level, level);
}

} // namespace

// Slot 0 and every slot from 26 to 89 appear exactly once, but not in slot order. Rows run roughly
// by height: 46 and 47 come before 41, 65 before 64, 34 and 35 sit with the 31 px rows, and 86 to
// 89 sit among the 26 to 30 px rows. Only 86, 87, 88 and 89 are separate.
const CUnitFont g_UnitFonts[kUnitFontCount] = {
    {0, 11, AA, kBlack, FALSE},      {26, 11, AA, kWhite, FALSE},    {27, 11, AA, kYellow, FALSE},
    {28, 12, AA, kWhite, FALSE},     {29, 14, AA, kWhite, FALSE},    {30, 14, AA, kYellow, FALSE},
    {31, 16, AA, kBlack, FALSE},     {32, 16, AA, kWhite, FALSE},    {33, 16, AAB, kWhite, FALSE},
    {36, 18, AA, kWhite, FALSE},     {37, 18, AA, kYellow, FALSE},   {38, 18, AA, kRed, FALSE},
    {39, 18, AA, Grey(208), FALSE},  {40, 18, AA, Grey(216), FALSE}, {46, 19, AA, kYellow, FALSE},
    {47, 19, PLAIN, kYellow, FALSE}, {41, 19, AA, kWhite, FALSE},    {42, 19, AA, kRed, FALSE},
    {43, 19, PLAIN, kWhite, FALSE},  {44, 19, PLAIN, kRed, FALSE},   {45, 19, AA, kBlack, FALSE},
    {48, 20, AA, kWhite, FALSE},     {49, 20, PLAIN, kWhite, FALSE}, {50, 20, AA, kInk, FALSE},
    {51, 22, AA, kInk, FALSE},       {52, 22, AA, kWhite, FALSE},    {53, 22, AA, kRed, FALSE},
    {54, 22, AA, kYellow, FALSE},    {55, 22, PLAIN, kWhite, FALSE}, {56, 22, PLAIN, kRed, FALSE},
    {57, 22, PLAIN, kYellow, FALSE}, {58, 22, AA, Grey(199), FALSE}, {59, 23, AA, kWhite, FALSE},
    {60, 24, AA, kBlack, FALSE},     {61, 24, AA, kWhite, FALSE},    {62, 24, AA, kYellow, FALSE},
    {63, 24, AA, kCream, FALSE},     {65, 24, AA, kRed, FALSE},      {64, 24, AA, Grey(64), FALSE},
    {66, 26, AA, kInk, FALSE},       {86, 26, PLAIN, kWhite, TRUE},  {67, 28, AA, kBlack, FALSE},
    {68, 28, AA, kWhite, FALSE},     {69, 30, AA, kBlack, FALSE},    {70, 30, AA, kWhite, FALSE},
    {71, 30, AA, kRed, FALSE},       {72, 30, AA, kYellow, FALSE},   {73, 30, AA, Grey(216), FALSE},
    {34, 31, AA, kBlack, FALSE},     {35, 31, AA, kWhite, FALSE},    {74, 34, AA, kWhite, FALSE},
    {75, 34, AA, Grey(216), FALSE},  {76, 34, AA, kBlack, FALSE},    {77, 36, AA, kBlack, FALSE},
    {78, 38, AA, kWhite, FALSE},     {79, 40, AA, kBlack, FALSE},    {80, 50, AA, kWhite, FALSE},
    {81, 50, AA, kBlack, FALSE},     {82, 60, AA, kBlack, FALSE},    {83, 74, AA, kBlack, FALSE},
    {87, 26, AA, kWhite, TRUE},      {88, 26, AA, kCyan, TRUE},      {89, 30, AA, kCyan, TRUE},
    {84, 80, AA, kBlack, FALSE},     {85, 80, AA, kWhite, FALSE},
};

// Before FillUnitFonts is given this array, every slot reads 0.
int g_nFontIndex[kFontSlots] = {};

void FillUnitFonts(IxFontTable& table, int* slots)
{
    for (const CUnitFont& font : g_UnitFonts) {
        // The height is negated on its way into the entry, so slot 32's 16 becomes -16. Every
        // entry points at the same face string.
        const IxFontEntry entry{font.dwStyle, -font.nHeight, &g_UnitFontFace, font.crText, nullptr};
        // Add always makes a new row, while AddUnique may hand back an earlier equal row. slots
        // must hold at least kFontSlots entries, because nSlot reaches 89 and is not checked.
        slots[font.nSlot] = font.bSeparate ? table.Add(entry) : table.AddUnique(entry);
    }
}
