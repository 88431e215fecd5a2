// The list of a radio band's presets that the frequency text view fills:
// one row per preset, each its station's name or its frequency, the current
// preset's row in the selected row's font. The view writes the rows through
// properties (the text of a row, a row put in, a row taken out) and selects
// the current one through IXP_LISTSELECT (IXLI_CLEARALL: none); a finger on
// a row reports the list's id with AEV_CLICK and the row.
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <vector>

class IxImage;

// A row's text as the properties carry it.
struct CPresetTextRecord {
    int index;
    const IxString* text;
};

// Properties of the list.
enum : int {
    PTL_REMOVE = 13,  // value: the row to take out (IXLI_CLEARALL: every row)
    PTL_SETTEXT = 26, // CPresetTextRecord*: the row's text; a row past the end is added
    PTL_INSERT = 27,  // CPresetTextRecord*: a row put in before index (-1: at the end)
};

class CPresetTextList : public IxDataListView {
public:
    // rows rows of rowWidth x rowHeight on a paged list; fonts: the normal
    // and the selected row's font.
    CPresetTextList(int rows, int rowWidth, int rowHeight, int font, int selectedFont);
    ~CPresetTextList() override;

    int SetProperty(int id, LPARAM value) override;
    void BindItem(IxElement* element, int index) override;

    // The rows' background (the caller's reference passes).
    void SetRowImage(IxImage* plain);

    int RowCount() const { return static_cast<int>(m_texts.size()); }
    // The row's text (empty out of range).
    IxString RowText(int index) const;

private:
    void Changed();

    std::vector<IxString> m_texts;
    IxRef<IxImage> m_pPlain;
};
