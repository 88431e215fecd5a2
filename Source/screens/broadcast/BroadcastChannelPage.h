// The channel page (page 4000) of the FM, AM, DMB and DAB screens.
//
// FM and AM: the band's title, the current frequency with the listener's
// city area, the position of the frequency among the presets, the band's
// channels in pages of six rows (each with its station name when the tuner
// knows one, "M" on a preset, a check mark on the current one) and the band
// and area buttons at the right. A touched row tunes its frequency; the
// band buttons switch bands (closing the region list when it is open); the
// area button opens the region list (CRegionListPage) as a layer above the
// page.
//
// DMB and DAB: the source's title, the band's channels by name in pages of
// six rows and, at the right, the button to the other broadcast screen. A
// touched row tunes its channel; the seek, preset-step and row keys page
// and move the list, the enter key tunes its current row, and the scan key
// goes back to the picture and scans there.
//
// As a channel panel the page also hears the list keys (450 tunes the
// current row, 451 and 452 move it). User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/broadcast/BroadcastRowList.h"
#include "Source/ui/BroadcastListPanel.h"
#include "platform/base/Types.h"

class RadioModel;

// The source a channel page lists.
enum class BcSource { Am, Fm, Dmb, Dab };

// The list page's frame: the indicator bar, the title picture, back, the
// right column with its buttons (FM and AM: the other band in the region
// list, the three bands, the area search), the list background, the two
// labels and the paging buttons.
void BcAddListFrame(IxView* view, BOOL fm, BOOL regionPage);
// The DMB or DAB list page's frame: as above, with the button to the other
// broadcast screen alone in the right column and empty labels.
void BcAddBroadcastListFrame(IxView* view, BOOL dab);
// The band's title picture into child 11601.
void BcShowBandTitle(IxView* view, BOOL fm, int band);
// "  89.1 MHz     <area>" (FM; "Mhz" on the region page) or "  603 kHz     <area>".
IxString BcTitleText(BOOL fm, int frequency, const WCHAR* area, BOOL regionPage);

class CBroadcastChannelList : public CBroadcastRowList {
public:
    CBroadcastChannelList(BcSource source, RadioModel* model);
    ~CBroadcastChannelList() override;

    int RowCount() const override;
    void FillRow(CBroadcastRow* row, int index) override;
    void SelectRow(int index) override;
    int RowValue(int index) const override { return FrequencyOf(index); }
    // The frequency of a row; -1 outside the band.
    int FrequencyOf(int index) const;
    // The row of the band's current frequency.
    void FollowCurrent();

private:
    BOOL IsBroadcast() const { return m_source == BcSource::Dmb || m_source == BcSource::Dab; }

    BcSource m_source;
    BOOL m_bFm;
    IxRef<RadioModel> m_pModel;
};

class CBroadcastChannelPage : public CBroadcastListPanel {
public:
    CBroadcastChannelPage(BOOL fm, RadioModel* model);
    CBroadcastChannelPage(BcSource source, RadioModel* model);
    ~CBroadcastChannelPage() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    void OpenRegionList();
    CBroadcastChannelList* GetList() const { return m_pList; }

private:
    void Refresh();
    BOOL IsBroadcast() const { return m_source == BcSource::Dmb || m_source == BcSource::Dab; }
    // A key of the DMB and DAB pages: TRUE when the page took it.
    BOOL OnBroadcastKey(int code, int kind);

    BcSource m_source;
    BOOL m_bFm;
    IxRef<RadioModel> m_pModel;
    CBroadcastChannelList* m_pList = nullptr;
    IxListenScope m_listen; // the keys and the model, from attach to detach
};
