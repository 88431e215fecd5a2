// The unit's fonts: the rows the kernel frame's creation step adds to the
// font table, and the global index array through which the screens name
// them by slot.
#pragma once

#include "Lib_cpp/core/Draw.h"
#include "platform/base/Types.h"

// One font of the unit: the slot of the global index array it fills, its
// character height in pixels, its style (IXFS_ANTIALIAS, IXFS_BOLD) and
// text colour. A separate font always gets a table row of its own.
struct CUnitFont {
    int nSlot;
    int nHeight;
    DWORD dwStyle;
    COLORREF crText;
    BOOL bSeparate;
};

inline constexpr int kUnitFontCount = 65;
// Slots 0 and 26 ... 89 of the index array are filled; 1 ... 25 are not.
inline constexpr int kFontSlots = 90;

// The slots the DVD screens name: the information texts (top bar and the
// information popup) and the stream popups' texts.
namespace unitfont {
inline constexpr int _fidDVDInfo = 32;  // 16 px white
inline constexpr int _fidDVDPopup = 61; // 24 px white
} // namespace unitfont

// The face of every unit font.
extern IxStringData g_UnitFontFace;
// The fonts in the order they are created (the index a shared row gets
// depends on it).
extern const CUnitFont g_UnitFonts[kUnitFontCount];
// The global font index array: slot -> row of the kernel frame's font
// table (0 for the slots not filled).
extern int g_nFontIndex[kFontSlots];

// Adds the unit's fonts to the table in their order and stores each row's
// index at the font's slot. Equal requests share a row; a separate font
// never does.
void FillUnitFonts(IxFontTable& table, int* slots);
