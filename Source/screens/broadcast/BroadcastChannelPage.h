// The channel page (page 4000) of the FM and AM screens: the band's title,
// the current frequency with the listener's city area, the position of the
// frequency among the presets, the band's channels in pages of six rows
// (each with its station name when the tuner knows one, "M" on a preset, a
// check mark on the current one) and the band and area buttons at the
// right. A touched row tunes its frequency; the band buttons switch bands
// (closing the region list when it is open); the area button opens the
// region list (CRegionListPage) as a layer above the page. As a channel
// panel it also hears the list keys (450 tunes the current row, 451 and 452
// move it).
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Source/screens/broadcast/BroadcastRowList.h"
#include "Source/ui/BroadcastListPanel.h"
#include "platform/base/Types.h"

class RadioModel;

// The list page's frame: the indicator bar, the title picture, back, the
// right column with its buttons (FM and AM: the other band in the region
// list, the three bands, the area search), the list background, the two
// labels and the paging buttons.
void BcAddListFrame(IxView* view, BOOL fm, BOOL regionPage);
// The band's title picture into child 11601.
void BcShowBandTitle(IxView* view, BOOL fm, int band);
// "  89.1 MHz     <area>" (FM; "Mhz" on the region page) or "  603 kHz     <area>".
IxString BcTitleText(BOOL fm, int frequency, const WCHAR* area, BOOL regionPage);

class CBroadcastChannelList : public CBroadcastRowList {
public:
    CBroadcastChannelList(BOOL fm, RadioModel* model);
    ~CBroadcastChannelList() override;

    int RowCount() const override;
    void FillRow(CBroadcastRow* row, int index) override;
    void OnRowChosen(int index) override;
    int RowValue(int index) const override { return FrequencyOf(index); }
    // The frequency of a row; -1 outside the band.
    int FrequencyOf(int index) const;
    // The row of the band's current frequency.
    void FollowCurrent();

private:
    BOOL m_bFm;
    IxRef<RadioModel> m_pModel;
};

class CBroadcastChannelPage : public CBroadcastListPanel {
public:
    CBroadcastChannelPage(BOOL fm, RadioModel* model);
    ~CBroadcastChannelPage() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    void OpenRegionList();
    CBroadcastChannelList* GetList() const { return m_pList; }

private:
    void Refresh();
    void Listen(BOOL on);

    BOOL m_bFm;
    IxRef<RadioModel> m_pModel;
    CBroadcastChannelList* m_pList = nullptr;
    BOOL m_bListening = FALSE;
};
