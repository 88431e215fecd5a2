// The DVD screen's pages of the discs other than DVD video: the VCD page
// (5344: three video pages), the CD page (5345: the play and track entry
// pages), the data discs' music page (5346: the play and information
// pages; paused, it checks every 10 s that a playing disc still moves and
// has the deck play on when it does not), video page (5347: a video page;
// attached, the deck is set up for the video files) and photo page (5348:
// a video page). Each data disc's page has the disc's file list (4000),
// shown first while the deck asks for it; its buttons and the remote's
// keys go to the deck (the file list, the names of the file that plays,
// repeat and random, each change waiting for the deck's last). The data
// discs' pages make the folder the deck is in the model's scan target when
// asked.
//
// User-interface thread only.
#pragma once

#include "Source/screens/media/dvd/DVDDiscSheet.h"

class CCDControlPanel;
class CDVDControlBar;
class CMultiPanel;

// What the audio CD page and the data discs' music and movie pages share:
// the deck's reports of the time played (the time text, the level meter
// started), the scan, the search speed and the repeat and random symbols;
// with a level meter, it starts while the disc plays (at attach too) and
// stops when it pauses or stops and at detach.
class CDVDTimedSheet : public CDVDDiscSheet {
public:
    CDVDTimedSheet(int id, const int (*heard)[2], int videoOffMs, BOOL meter);

protected:
    // The panel's scan and speed symbols.
    virtual void ShowScan(BOOL) {}
    virtual void ShowSpeed(int) {}
    // One of the shared reports: -1 when it is not one, else what the
    // page's operation returns (the repeat and random reports end there,
    // the others go on to the page's base).
    int TimedNotice(int kind, LPARAM param);
    void Attached() override;
    void KillPageTimers() override;

private:
    // The time played to the time text; false when there is none to show.
    BOOL ShowElapsed();

    BOOL m_bMeter;
};

// The VCD page: its buttons and the remote's keys become deck commands
// (search, PBC, the disc menu's return, repeat, the digits straight to the
// deck); the deck's PBC report shows the PBC page while PBC is on.
class CDVDVCDSheet : public CDVDDiscSheet {
public:
    static constexpr int kVideoOffMs = 2000;
    CDVDVCDSheet();
    void BuildChildren() override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

private:
    int OnSourceKey(int code, int kind);
    int OnDeckNotice(int kind, LPARAM param);

    CDVDControlBar* m_pBars[2] = {};
};

// The audio CD page: attached, it hears its buttons and the remote's keys
// and starts the level meter while the disc plays (stopped at detach).
// A running scan ends before any transport or mode change; the deck takes
// one mode request at a time, so successive requests wait 500 ms. The
// deck's reports keep the position text, the scan, speed, repeat and
// random symbols and the meter.
class CDVDCDSheet : public CDVDTimedSheet {
public:
    static constexpr int kModeGapMs = 500;
    CDVDCDSheet();
    void BuildChildren() override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

protected:
    void ShowScan(BOOL on) override;
    void ShowSpeed(int step) override;

private:
    int OnSourceKey(int code, int kind);
    int OnDeckNotice(int kind, LPARAM param);
    // Ends a running scan (and waits for the deck).
    void StopScan();
    // Random off, then repeat one off, each followed by the wait.
    void EndRandom();
    void EndRepeatOne();

    CCDControlPanel* m_pPanel = nullptr;
};

class CDVDMultiMusicSheet : public CDVDTimedSheet {
public:
    static constexpr int kVideoOffMs = 1000;
    static constexpr int kKeepAliveMs = 10000;
    // The status item the keep-alive check reads (its part 2: the
    // elapsed time the deck reports).
    static constexpr int kElapsedStatus = 86;
    static constexpr int kElapsedPart = 2;

    CDVDMultiMusicSheet();
    void BuildChildren() override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    BOOL ScanTarget() { return ScanCurrentNode(); }
    // One check: the deck told to play on when the disc plays, the map is
    // not up, and the elapsed time did not move since the last check.
    void CheckKeepAlive();
    UINT_PTR KeepAliveTimerId() const { return IxTimerId(&m_nKeepAliveMs); }

protected:
    void Paused() override;
    BOOL OnPageTimer(UINT_PTR id) override;
    void KillPageTimers() override;
    void ShowScan(BOOL on) override;
    void ShowSpeed(int step) override;

private:
    int OnSourceKey(int code, int kind);
    // The time played: the keep-alive check starts again from it while
    // the disc plays.
    void ElapsedIsChanged();

    int m_nKeepAliveMs = kKeepAliveMs; // its address is the timer's id
    int m_nLastElapsed = 0;
    CMultiPanel* m_pPanel = nullptr;
};

class CDVDMultiVideoSheet : public CDVDTimedSheet {
public:
    static constexpr int kVideoOffMs = 3000;
    static constexpr int kSetupWaitMs = 100;
    CDVDMultiVideoSheet();
    void BuildChildren() override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    BOOL ScanTarget() { return ScanCurrentNode(); }

protected:
    void Attached() override;
    void ShowSpeed(int step) override;

private:
    int OnSourceKey(int code, int kind);

    CMultiPanel* m_pPanel = nullptr;
};

class CDVDMultiPhotoSheet : public CDVDDiscSheet {
public:
    static constexpr int kVideoOffMs = 1000;
    CDVDMultiPhotoSheet();
    void BuildChildren() override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    BOOL ScanTarget() { return ScanCurrentNode(); }
};
