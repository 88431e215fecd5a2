// The paged row list of the broadcast list pages: six (or so many) rows of a list of
// any length, the current row marked by the focus picture, paged by the
// first / previous / next / last page buttons (previous on the first page
// goes to the last, next on the last to the first) and chosen by a touch.
// A subclass says how many rows there are and fills each row. User-interface
// thread only.
#pragma once

#include "Lib_cpp/controls/ButtonView.h"
#include "Lib_cpp/controls/View.h"
#include "platform/base/Types.h"

class IxImage;

// One row: its background, the focus picture while current, and the row's
// children a list fills (text -4020, icon -4030, marks 11605 and 11606).
class CBroadcastRow : public IxButtonView {
public:
    // narrow: a row of a side bar, its text alone over the whole row. icon:
    // the row's icon picture (null: the radio's).
    explicit CBroadcastRow(BOOL narrow = FALSE, const WCHAR* icon = nullptr)
        : IxButtonView(0), m_bNarrow(narrow), m_pIcon(icon)
    {
    }
    int OnCreate(const IxElementParams* params) override;
    void SetCurrent(BOOL on);
    void SetText(const IxString& text);
    void ShowIcon(BOOL on);
    // The check mark's state (0 or 1) and the memory mark: shown with "M",
    // hidden, or empty.
    void SetMarks(int check, BOOL memoryShown, BOOL memoryText);

private:
    BOOL m_bNarrow;
    const WCHAR* m_pIcon;
};

class CBroadcastRowList : public IxView {
public:
    static constexpr int kRows = 6;
    // narrow: the rows of a side bar.
    explicit CBroadcastRowList(int rows = kRows, BOOL narrow = FALSE) : m_nRows(rows), m_bNarrow(narrow) {}

    int OnCreate(const IxElementParams* params) override;
    int OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin) override;
    // The list property 8 (the current row: IXLI_NEXT and IXLI_PREVIOUS
    // step it, round the ends; another value is the row).
    int SetProperty(int id, LPARAM value) override;
    // The list queries: 1 the current row (-1 in an empty list), 2 the
    // value of the row *out.
    int Query(int code, LPARAM* out) override;

    virtual int RowCount() const = 0;
    virtual void FillRow(CBroadcastRow* row, int index) = 0;
    // A row touched (the list's index).
    virtual void SelectRow(int index) = 0;
    // What a row stands for (its frequency); -1 for none.
    virtual int RowValue(int) const { return -1; }

    // The rows' icon picture (a constant path), before the list is made.
    void SetRowIcon(const WCHAR* icon) { m_pIcon = icon; }
    // Shows the rows again from the top row.
    void Refill();
    // The current row (kept in view).
    void SetCurrent(int index);
    int GetCurrent() const { return m_nCurrent; }
    int GetTop() const { return m_nTop; }
    // A paging button (10003 first, 10004 last, 10005 previous, 10006
    // next); FALSE for another id. Nothing happens while the list is empty.
    BOOL Page(int id);

private:
    int m_nRows;
    BOOL m_bNarrow;
    const WCHAR* m_pIcon = nullptr;
    int m_nTop = 0;
    int m_nCurrent = 0;
};
