// The channel bar at the side of the DMB and DAB screens: the band's
// channels in seven rows, or as many as its height leaves room for (a
// touched row is tuned), channel up and down
// buttons (3740, 3741: the screen's), the equaliser selector and a label
// (-3707) the screen fills. The DMB and DAB forms differ only in their
// background. As a channel panel it hears the list keys (450 tunes the
// current row, 451 and 452 move it). User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/broadcast/BroadcastRowList.h"
#include "Source/ui/BroadcastListPanel.h"
#include "platform/base/Types.h"

class RadioModel;

// The bar's list: one row per channel of the band, its name where the
// band has names, else its frequency. While attached it follows the model:
// a scan's end reads the band again, a tune moves the current row.
class CBroadcastBarList : public CBroadcastRowList {
public:
    static constexpr int kBarRows = 7;
    static constexpr int kRowHeight = 34;
    explicit CBroadcastBarList(RadioModel* model, int rows = kBarRows);
    ~CBroadcastBarList() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int RowCount() const override;
    void FillRow(CBroadcastRow* row, int index) override;
    void SelectRow(int index) override;
    // The frequency of a row.
    int RowValue(int index) const override;

private:
    // The row of the band's current channel made current.
    void FollowCurrent();

    IxRef<RadioModel> m_pModel;
    IxListenScope m_listen; // the model, from attach to detach
};

class CBroadcastChannelBar : public CBroadcastListPanel {
public:
    // dab: the DAB form, else the DMB one. The model gets a reference.
    CBroadcastChannelBar(BOOL dab, RadioModel* model);
    ~CBroadcastChannelBar() override;

    int OnCreate(const IxElementParams* params) override;
    CBroadcastBarList* GetList() const { return m_pList; }

private:
    BOOL m_bDab;
    IxRef<RadioModel> m_pModel;
    CBroadcastBarList* m_pList = nullptr;
};
