/*
 * Shows a paged list of rows whose content comes from a derived class. CBroadcastRow builds one
 * row's pictures and labels and shows or hides them. CBroadcastRowList creates m_nRows rows when
 * it is created and treats the child at position i as index m_nTop + i, filling each row through
 * the derived RowCount, FillRow and RowValue. Paging, the list property and row clicks all go
 * through SetCurrent, which clamps the current index, moves m_nTop to that index's page and calls
 * Refill; a click also calls SelectRow.
 */
#include "Source/screens/broadcast/BroadcastRowList.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"

#include <new>

namespace {

constexpr const WCHAR* kRowPicture = u"\\NAND\\Wren\\Images\\Multi media\\long_list_play.bmp";
constexpr const WCHAR* kPressedRowPicture = u"\\NAND\\Wren\\Images\\Multi media\\long_list_touch.bmp";
constexpr const WCHAR* kFocusPicture = u"\\NAND\\Wren\\Images\\Multi media\\long_list_focus.png";
constexpr const WCHAR* kCheckPicture = u"\\NAND\\Wren\\Images\\Multi media\\check_all.bmp";
constexpr const WCHAR* kIconPicture = u"\\NAND\\Wren\\Images\\Radio\\radio_small_icon.bmp";

} // namespace

// ---------------------------------------------------------------------------
// CBroadcastRow

int CBroadcastRow::OnCreate(const IxElementParams* params)
{
    const int result = IxButtonView::OnCreate(params);
    const int h = Height();
    // A narrow row has only the focus place and the text, with the text inset 12 pixels on each
    // side.
    if (m_bNarrow) {
        // The focus place comes first, as on a wide row; it stays empty.
        BcAddPicture(this, BCC_ROWFOCUS, BcBox(0, 0, Width(), h), nullptr);
        BcAddLabel(this, BCC_ROWTEXT, BcBox(12, 0, Width() - 24, h), IXF_VCENTER, bcfont::FONT_LISTROW, u"");
        return result;
    }
    // The row's bar, and the bar while the row is pressed.
    IxStringArray bars;
    bars.AddText(kRowPicture);
    bars.AddText(kPressedRowPicture);
    // Frame 0 is the normal bar and frame 1 is the pressed bar, in the order they were added.
    SetBackground(IxImageRef::CreateFromList(nullptr, bars, IXLM_NOW));
    BcAddPicture(this, BCC_ROWFOCUS, BcBox(0, 0, Width(), h), BcPicture(kFocusPicture, 1));
    // The focus starts hidden, as the icon does below; SetCurrent and ShowIcon show them later.
    SetChildVisible(this, BCC_ROWFOCUS, FALSE, FALSE);
    BcAddPicture(this, BCC_CHECKMARK, BcBox(11, 6, 38, 38), BcKeyedPicture(kCheckPicture, 4));
    BcAddLabel(this, BCC_MEMORYMARK, BcBox(11, 6, 38, 38), IXF_VCENTER | IXF_HCENTER, bcfont::FONT_LISTTITLE, u"");
    // A row's own icon path replaces the default radio icon.
    BcAddPicture(this, BCC_ROWICON, BcBox(55, 9, 32, h - 18), BcKeyedPicture(m_pIcon ? m_pIcon : kIconPicture, 1));
    SetChildVisible(this, BCC_ROWICON, FALSE, FALSE);
    BcAddLabel(this, BCC_ROWTEXT, BcBox(94, 0, 440, h), IXF_VCENTER, bcfont::FONT_LISTROW, u"");
    return result;
}

void CBroadcastRow::SetCurrent(BOOL on)
{
    SetChildVisible(this, BCC_ROWFOCUS, on, TRUE);
}

void CBroadcastRow::ShowIcon(BOOL on)
{
    SetChildVisible(this, BCC_ROWICON, on, TRUE);
}

void CBroadcastRow::SetText(const IxString& text)
{
    SetChildText(this, BCC_ROWTEXT, text, TRUE);
}

void CBroadcastRow::SetMarks(int check, BOOL memoryShown, BOOL memoryText)
{
    // A check below 0 hides the mark, 0 shows frame 0 and anything above 0 shows frame 1. The
    // memory mark's visibility and its "M" are set separately.
    SetChildVisible(this, BCC_CHECKMARK, check >= 0, TRUE);
    SetChildProperty(this, BCC_CHECKMARK, IXP_FRAME, check > 0 ? 1 : 0);
    SetChildVisible(this, BCC_MEMORYMARK, memoryShown, TRUE);
    SetChildText(this, BCC_MEMORYMARK, memoryText ? IxString(u"M") : IxString(), TRUE);
}

// ---------------------------------------------------------------------------
// CBroadcastRowList

int CBroadcastRowList::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    // Each row gets an equal integer share of the height, so any remainder stays unused below the
    // last row.
    const int height = Height() / m_nRows;
    for (int i = 0; i < m_nRows; ++i) {
        auto* row = new (std::nothrow) CBroadcastRow(m_bNarrow, m_pIcon);
        // A row that cannot be made is skipped, which leaves fewer children than m_nRows.
        if (!row)
            continue;
        IxElementParams place{};
        place.Clear();
        // Rows are made with direct notification, so their clicks reach OnChildNotify in this
        // list.
        place.Set(0, height * i, Width(), height, 0, IXF_DIRECTNOTIFY);
        row->Create(&place);
        AddChild(row);
    }
    return result;
}

void CBroadcastRowList::Refill()
{
    const int count = RowCount();
    int i = 0;
    EachChild([&](IxElement* child) {
        auto* row = dynamic_cast<CBroadcastRow*>(child);
        // The position counts every child, row or not, the same way OnChildNotify counts.
        const int index = m_nTop + i++;
        if (!row)
            return;
        // A row past the end goes with its place repainted, so that no
        // picture of what it showed stays behind it.
        const BOOL shown = index < count;
        row->Show(shown, TRUE);
        if (!shown)
            return;
        // Marks are cleared before FillRow, so a row showing a new index keeps none of the old
        // index's marks.
        row->SetMarks(-1, FALSE, FALSE);
        FillRow(row, index);
        row->SetCurrent(index == m_nCurrent);
    });
    MarkUpdate();
}

void CBroadcastRowList::SetCurrent(int index)
{
    const int count = RowCount();
    // An empty list resets both indices, and Refill then hides every row.
    if (count <= 0) {
        m_nTop = m_nCurrent = 0;
        Refill();
        return;
    }
    // An index past the end (the last page of a list of whole pages) stays
    // on the first row of the last page.
    if (index >= count)
        index = ((count - 1) / m_nRows) * m_nRows;
    // With 6 rows per page, index 8 gives current 8 and top 6. With 14 rows, index 20 becomes (13
    // / 6) * 6 = 12, and top becomes 12.
    m_nCurrent = index < 0 ? 0 : index;
    m_nTop = (m_nCurrent / m_nRows) * m_nRows;
    Refill();
}

BOOL CBroadcastRowList::Page(int id)
{
    const int count = RowCount();
    // Ids other than the four paging ones return FALSE, so the caller can handle them. An empty
    // list still takes the paging ids.
    if (id != BCC_FIRSTPAGE && id != BCC_LASTPAGE && id != BCC_PREVPAGE && id != BCC_NEXTPAGE)
        return FALSE;
    if (count <= 0)
        return TRUE;
    // With 14 rows in pages of 6, lastPage is 12. With exactly 12 rows it is also 12, and
    // SetCurrent pulls that back to 6, the first row of the last page.
    const int lastPage = (count / m_nRows) * m_nRows;
    // Previous from the first page wraps to the last page, and next past the last page wraps to 0:
    // with 14 rows, next from top 12 goes to 0.
    if (id == BCC_FIRSTPAGE)
        SetCurrent(0);
    else if (id == BCC_LASTPAGE)
        SetCurrent(lastPage);
    else if (id == BCC_PREVPAGE)
        SetCurrent(m_nTop == 0 ? lastPage : m_nTop - m_nRows);
    else
        SetCurrent(count > m_nTop + m_nRows ? m_nTop + m_nRows : 0);
    return TRUE;
}

int CBroadcastRowList::SetProperty(int id, LPARAM value)
{
    if (id != IXP_LISTCURRENT)
        return IxView::SetProperty(id, value);
    const int count = RowCount();
    if (count <= 0)
        return 1;
    const int v = static_cast<int>(value);
    // IXLI_NEXT and IXLI_PREVIOUS step with wraparound; any other value is taken as an index and
    // clamped by SetCurrent.
    if (v == IXLI_NEXT)
        SetCurrent(m_nCurrent + 1 < count ? m_nCurrent + 1 : 0);
    else if (v == IXLI_PREVIOUS)
        SetCurrent(m_nCurrent > 0 ? m_nCurrent - 1 : count - 1);
    else
        SetCurrent(v);
    return 1;
}

int CBroadcastRowList::Query(int code, LPARAM* out)
{
    if (code == IXQ_LISTCURRENT)
        return RowCount() > 0 ? m_nCurrent : -1;
    if (code == IXQ_LISTITEM) {
        // For IXQ_LISTITEM, out carries the index in and the row's value comes back as the result.
        // A null out, or an index outside the list, gives -1.
        const int index = out ? static_cast<int>(*out) : -1;
        return index >= 0 && index < RowCount() ? RowValue(index) : -1;
    }
    return IxView::Query(code, out);
}

int CBroadcastRowList::OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin)
{
    if (kind != IXCN_NOTICE || !data)
        return IxView::OnChildNotify(kind, data, sender, origin);
    const auto* record = reinterpret_cast<const IxNoticeRecord*>(data);
    // Notices other than a click are taken here and do nothing.
    if (IxActionKind(record->dwWord) != AEV_CLICK)
        return 1;
    int at = 0;
    int index = -1;
    // The sender's position among the children, plus m_nTop, gives its index.
    EachChild([&](IxElement* child) {
        if (child == sender)
            index = m_nTop + at;
        ++at;
    });
    // A click on a hidden row past the end does nothing. Otherwise the row becomes current before
    // SelectRow acts on it.
    if (index >= 0 && index < RowCount()) {
        SetCurrent(index);
        SelectRow(index);
    }
    return 1;
}
