// The iPod's music page (5323) of the iPod screen, bound to the iPod's
// music model: the play panel (3300: the title, the track counter in the
// order of play, the times, the progress, the equaliser preset and the
// play-mode icon, the side buttons and the transport bar) and the iPod
// list (4000). Next and previous first show the track they step to (in
// the preview font) and choose it 500 ms after the last step, so that
// several quick steps choose one track once; after the iPod started a track
// the steps rest for 2 s. The iPod's state and failures show in the
// screen's reading panel; while the iPod is not ready the connection is
// looked at every 500 ms until it is there. The shuffle button steps off,
// songs, albums, off; the repeat button steps between one and all.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/media/IpodReadingPanel.h"
#include "Source/ui/SourceSheet.h"
#include "platform/base/Types.h"

class CiPodModel;

// Children, pages and actions of the music page.
enum : int {
    IPM_PLAYPANEL = 3300,
    IPM_LISTPAGE = 4000,
    IPM_SEARCH = MSC_SHOWPAGEC,
    IPM_PREVIOUS = MSC_PREVIOUS,
    IPM_REWIND = 3753,
    IPM_PLAY = MSC_PLAY,
    IPM_PAUSE = MSC_PAUSE,
    IPM_FASTFORWARD = 3752,
    IPM_NEXT = MSC_NEXT,
    IPM_INFO = 12920,
    IPM_PIP = FID_EXT_VOICELAST,
    IPM_VIDEO = FID_IPOD_VIDEO,
    IPM_REPEAT = BTN_REPEAT,
    IPM_SHUFFLE = BTN_RANDOM,
    IPM_MODEICON = FID_MODEICON,
    IPM_TITLE = MSC_INFO2,
    IPM_COUNTER = MSC_TRACKNUMBER,
    IPM_STOPWORK = 12922, // the iPod went: the pages stop their work
    IPM_SHOWWAIT = 12926, // the screen shows its wait view
    IPM_SHOWLOADING = 12929,
    IPM_MESSAGELAYER = MSC_MESSAGECLOSE1 + 1,
};

// The value of IPM_SHOWLOADING queued as a page's status message opens:
// the screen drops it when that message closed before it came.
enum : int {
    IPM_LOADING_FORSTATUS = 1,
};

// Indicator keys of the play-mode icon.
enum : int {
    IPM_ICON_REPEATONE = 6,
    IPM_ICON_SHUFFLESONGS = 8,
    IPM_ICON_SHUFFLEALBUMS = 10,
};

// The iPod's commands and status queries the page uses.
enum : int {
    IPC_FASTFORWARD = 86,
    IPC_REWIND = 87,
    IPC_SEARCHEND = 88,
    IPC_REPEATONE = 89,
    IPC_REPEATALL = 90,
    IPQ_REPEAT = 4,
};

// What sets a page of the iPod screen apart: its id, the page its no-file
// and second-switch delays ask for, the no-file flags it sets and heeds,
// the first interval (the music page's connection poll, the video page's
// capture delay), the hold after a track started, whether the page has the
// shuffle button and whether a failed device is looked at again.
struct IpodPageSetup {
    int id;
    int otherPage;
    DWORD* ownNoFile;
    DWORD* otherNoFile;
    int firstMs;
    int holdMs;
    BOOL shuffle;
    BOOL pollOnFailure;
};

class CiPodMusicSheet : public CSourceSheet {
public:
    static constexpr int kMessageTime = 5000;
    static constexpr int kRefreshMs = 500;
    static constexpr int kPollMs = 500;
    static constexpr int kSelectMs = 500;
    static constexpr int kHoldMs = 2000;
    static constexpr int kNoFileMs = 1500;
    static constexpr int kSecondSwitchMs = 5000;
    static constexpr int kSearchEndMs = 200;
    static constexpr int kSearchEndTries = 3;

    // model: null for the iPod's music model, taken when the page is made
    // (the page keeps the reference it is given).
    explicit CiPodMusicSheet(CiPodModel* model = nullptr);
    ~CiPodMusicSheet() override;

    int OnCreate(const IxElementParams* params) override;
    void BuildChildren() override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The model sheet's hooks, shown in the reading panel.
    IxElement* MakeConnectingPopup() override;
    IxElement* MakeStatusPopup() override;
    void StatusPopupClosed() override { ClosePanelPopup(); }
    void ConnectingPopupClosed() override { ClosePanelPopup(); }
    int MessagePanel(int code) override;
    void ShowPanel(int n, BOOL on) override;
    void ShowTrackNumber() override;
    BOOL IsModelReadyOnMainPage() const override;
    // The repeat and shuffle requests of the model sheet's mode commands.
    void SetPlayMode(int mode) override;
    void SetOrderMode(int mode) override;

    void RefreshPlayModeIcons();
    // Next (1) or previous (0) shown before it is chosen.
    void PreviewTrack(int next);
    void StepShuffle();
    void StepRepeat();

    int GetPendingIndex() const { return m_nPending; }
    int GetShuffleStep() const;
    CiPodModel* GetIpodModel() const;
    CiPodReadingPanel* GetReadingPanel() const;
    UINT_PTR PollTimerId() const { return IxTimerId(&m_nPollInterval); }
    UINT_PTR SelectTimerId() const { return IxTimerId(&m_nSelectDelay); }
    UINT_PTR HoldTimerId() const { return IxTimerId(&m_nHoldTime); }
    UINT_PTR NoFileTimerId() const { return IxTimerId(&m_nNoFileDelay); }
    UINT_PTR SecondSwitchTimerId() const { return IxTimerId(&m_nSecondSwitchDelay); }
    UINT_PTR SearchEndTimerId() const { return IxTimerId(&m_nSearchEndInterval); }

protected:
    CiPodMusicSheet(CiPodModel* model, const IpodPageSetup& setup);
    // The iPod list over the whole sheet (page 4000).
    void AddListPage();
    BOOL IsWaitShown() const;
    BOOL IsHoldRunning() const;
    // The sheet's iPod model, which the source sheet holds too.
    void HoldIpod(const IxRef<CiPodModel>& model);

    // The first interval; its address is the timer's id.
    int m_nPollInterval = kPollMs;

private:
    void ClosePanelPopup();
    // Takes the text of a music/video switch away once the page is up.
    void EndModeChange();
    BOOL OnOwnTimer(UINT_PTR id);
    void PollConnection();
    void SelectPending();
    int OnModelNoticeOfIpod(int kind, LPARAM param);
    // -1: not taken here.
    int OnSourceKey(int code, int kind);
    int OnButton(int code, int kind);
    // The end of a fast search, tried again on a timer until the iPod takes
    // it (at most kSearchEndTries).
    void EndSearch();
    void SetTitle(const IxString& text, int fontSlot);

    IpodPageSetup m_setup;
    IxLock m_lock;
    int m_nSelectDelay = kSelectMs;
    int m_nHoldTime;
    int m_nNoFileDelay = kNoFileMs;
    int m_nSecondSwitchDelay = kSecondSwitchMs;
    int m_nSearchEndInterval = kSearchEndMs;
    int m_nSearchEndLeft = 0;
    int m_nPending = -1;
    int m_nShuffleStep = 0;
    IxListenScope m_heard; // the keys, the info and the play modes, from attach to detach
    IxRef<CiPodModel> m_pIpod;
};

// Whether the sheet's model stands ready for the main pages: it has a
// video layout and the sheet shows no page or the first page of group A or
// B.
BOOL IsModelReadyOnMainPage(const IxSheet* sheet, const IxSourceModel* model);
// Whether "CST1:" says that no iPod is on its connector; a failed read
// counts as an iPod there.
BOOL IsIpodOffItsConnector();
