/*
 * Keeps the rows' texts in a vector that its owner edits through SetProperty: set a row's text,
 * put a row in, take a row out or clear them all. Each edit ends in Changed, which gives the list
 * its new count and drops a selection that now falls past the last row. BindItem gives the
 * recycled row elements their text and background as the list pages.
 */
#include "Source/ui/PresetTextList.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/image/Image.h"

namespace {

// Rows start their text this far from the left edge.
constexpr int kPresetTextListTextInset = 24;
constexpr int kPresetTextListAutoScrollMs = 1000;
constexpr int kPresetTextListEdge = 20;

} // namespace

CPresetTextList::CPresetTextList(int rows, int rowWidth, int rowHeight, int font, int selectedFont)
    : IxDataListView(rows, 1, 0, 0, IXLS_PAGED, 0, 0, 0, 0, kPresetTextListAutoScrollMs, kPresetTextListEdge,
                     kPresetTextListEdge)
{
    // One page of rows and the spare line the list recycles; a finger
    // anywhere on a row clicks it and the click goes to the list.
    for (int i = 0; i <= rows; ++i) {
        // rows + 1 elements, one page and the spare.
        auto* row = new IxItemButton(1, 1);
        row->SetRectNow(RECT{0, 0, rowWidth, rowHeight});
        row->SetFlags(IXF_VCENTER | IXF_DIRECTNOTIFY | IXF_HITCLIENT, 0);
        RECT text{kPresetTextListTextInset, 0, rowWidth - 2 * kPresetTextListTextInset, rowHeight};
        row->SetProperty(IXP_TEXTRECT, reinterpret_cast<LPARAM>(&text));
        row->SetProperty(IXP_FONT, font);
        row->SetProperty(IXP_FONTSELECTED, selectedFont);
        AddItemElement(row);
    }
}

CPresetTextList::~CPresetTextList() {}

void CPresetTextList::SetRowImage(IxImage* plain)
{
    // Adopt keeps the caller's reference without adding one.
    m_pPlain = IxRef<IxImage>::Adopt(plain);
}

IxString CPresetTextList::RowText(int index) const
{
    // Out of range gives an empty text, never an error.
    if (index < 0 || index >= RowCount())
        return IxString();
    return m_texts[static_cast<std::size_t>(index)];
}

int CPresetTextList::SetProperty(int id, LPARAM value)
{
    // For set and insert the value is a record; for remove it is the row itself.
    const auto* record = reinterpret_cast<const CPresetTextRecord*>(value);
    switch (id) {
    case PTL_SETTEXT:
        // A negative index is refused here, while insert takes it as the end.
        if (!record || !record->text || record->index < 0)
            return 0;
        // Setting past the end grows the rows with empty texts: index 4 on 2 rows gives 5 rows, 2
        // and 3 empty.
        if (record->index >= RowCount())
            m_texts.resize(static_cast<std::size_t>(record->index) + 1);
        m_texts[static_cast<std::size_t>(record->index)] = *record->text;
        Changed();
        return 1;
    case PTL_INSERT:
        if (!record || !record->text)
            return 0;
        // An insert at or past the end appends: index 3 on 3 rows adds row 3.
        if (record->index < 0 || record->index >= RowCount())
            m_texts.push_back(*record->text);
        else
            m_texts.insert(m_texts.begin() + record->index, *record->text);
        Changed();
        return 1;
    case PTL_REMOVE:
        // IXLI_CLEARALL is tested before the range check.
        if (static_cast<int>(value) == IXLI_CLEARALL) {
            m_texts.clear();
        } else if (value >= 0 && value < RowCount()) {
            m_texts.erase(m_texts.begin() + static_cast<int>(value));
        } else {
            return 0;
        }
        Changed();
        return 1;
    default:
        return IxDataListView::SetProperty(id, value);
    }
}

void CPresetTextList::Changed()
{
    // Read before the count changes, so a removed last row can still be told apart.
    const int selected = GetSelectedIndex();
    SetCount(RowCount(), TRUE);
    // The selection names a preset; a row count that no longer holds it
    // drops it.
    if (selected >= RowCount())
        SetProperty(IXP_LISTSELECT, IXLI_CLEARALL);
}

void CPresetTextList::BindItem(IxElement* element, int index)
{
    const BOOL shown = index >= 0 && index < RowCount();
    IxString text = shown ? m_texts[static_cast<std::size_t>(index)] : IxString();
    element->SetProperty(IXP_TEXTLATER, reinterpret_cast<LPARAM>(&text));
    if (m_pPlain) {
        // The list keeps its own reference; each binding adds one that goes with the pointer to
        // the row.
        m_pPlain->AddRef();
        element->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(m_pPlain.Get()));
    }
    element->Show(shown, FALSE);
}
