// What the DMB television and DAB radio screens share: a radio view over
// the broadcast model, built at its first show, with the settle timer and
// the two wait timers (their periods' addresses are the timers' ids).
//
// A tune brings the screen's wait animation until the picture comes, at
// the latest one wait period after; the module reset notification brings
// the reset notice (11807) for 12 s, every key held meanwhile, and a new
// scan when it closes; a scan that ends without channels asks for 5 s
// whether to search again. The other broadcast screen's button hands the
// source over to it while this screen's model holds the main zone.
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/RadioView.h"
#include "platform/base/Types.h"

#include <initializer_list>

// The ids that set the two screens apart.
struct BroadcastScreenCodes {
    int waitLayer;        // the wait animation
    int searchAgainLayer; // the search-again question
    int idleRelease;      // the picture page's idle bar released
    int idleHold;         // and held
    int otherScreen;      // the other broadcast screen's view id
};

class CBroadcastScreen : public CRadioView {
public:
    static constexpr int kUpdateMs = 3000;
    static constexpr int kSettleMs = 500;
    static constexpr int kWaitMs = 3000;
    static constexpr int kPictureBlankMs = 2000;
    static constexpr RECT kWaitBox{363, 203, 363 + 74, 203 + 74};

    // handOver: the flag set when this screen hands the source to the
    // other one. The model (null: taken at the first show) gets a
    // reference of the screen.
    CBroadcastScreen(RadioModel* model, const BroadcastScreenCodes& codes, DWORD* handOver);
    ~CBroadcastScreen() override;

    void SetState(int state, LPARAM param) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    IxElement* MakeScanPopup() override;
    // The scan ended: the pending blank cancelled, the idle bar released,
    // the scan button up, and the search-again question without channels;
    // with channels one of them tuned.
    void ScanFinished();

    BOOL IsBuilt() const { return m_bBuilt; }

protected:
    // The pages, made at the first show.
    virtual void Build() = 0;
    // The screen is shown again (event 4).
    virtual void OnShown() = 0;
    // The settle timer fired.
    virtual void OnSettled();
    // A notification of the model, before the radio view has it.
    virtual void OnModelNotice(int /*kind*/) {}
    // A tune starts.
    virtual void OnTuneStart() {}
    // The screen's own commands; the rest go to the radio view.
    virtual int ScreenAction(int code, int kind, LPARAM param);

    // The actions the screen hears (any kind) while attached, and whether it
    // takes the voice controller's page requests.
    void SetHeard(std::initializer_list<int> ids, BOOL voicePages);
    BOOL HasNoChannel() const;
    void PushMessage(int kind, int timeoutMs, int id);
    // The screen's model asks the model center for the source: the other
    // broadcast screen handed it over.
    void TakeHandedSource();
    // The picture blanked for kPictureBlankMs, the model showing it again.
    void BlankPicture();
    void StartSettleTimer();
    // The picture page (3305) over the whole screen, made active; a page
    // that could not be made is left out and the screen runs without it.
    void AddPicturePage(IxElement* page);
    IxElement* PicturePage() const;
    // The channel page (4000) over the whole screen, shown by the channel
    // list button; a page that could not be made is left out.
    void AddChannelPage(BOOL dab);

private:
    // The wait animation up (unless a scan runs or no channel exists) and
    // the timer started.
    void ShowWait(int* timer);
    // Notification 86: the wait goes, the reset notice comes for 12 s (over
    // a search-again question, which comes back once the notice has gone).
    void ShowResetNotice();
    // A wait timer fired: the animation goes, or one period later.
    BOOL OnWaitTimer(UINT_PTR id);
    // The main zone's source belongs to this screen's model.
    BOOL OwnsMainZone() const;
    // Tunes the store's channel at the band's place, else its first.
    void TuneStoredChannel();

    const BroadcastScreenCodes m_codes;
    DWORD* const m_pHandOver;
    BOOL m_bBuilt = FALSE;
    IxListenScope m_heard; // the screen's codes, from attach to detach
    // The timers' periods; their addresses are the timers' ids.
    int m_nSettle = kSettleMs;
    int m_nFirstWait = kWaitMs;
    int m_nSecondWait = kWaitMs;
    // A scan found nothing and the module reset followed: the driver is
    // asked once the reset's notice has gone, instead of another scan.
    BOOL m_bAskAfterReset = FALSE;
};

// The main zone's source belongs to the DMB or DAB model.
BOOL MainZoneIsBroadcast();
