// The base of the DVD screen's disc pages (one per disc kind): a source
// screen over the DVD model (taken when the page is built), built at its
// first attach. Attached, it hears its own list of buttons and keys, lets
// the device's sound through and lets the video go off after the page's
// delay; paused, it asks the deck for its state again; detached, it stops
// hearing and drops its timers (a capture asked just before is dropped).
// It runs the screen capture of a playing disc: the capture popup, then
// 100 ms later the picture written to "\HDD\CAPTURE\" (made when missing)
// and the photo list told to read the disc again.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/SourceSheet.h"

class CDVDModel;
class IxView;

class CDVDDiscSheet : public CSourceSheet {
public:
    static constexpr int kMessageTime = 5000;
    static constexpr int kRefreshMs = 500;
    static constexpr int kCaptureDelayMs = 100;
    static constexpr RECT kCaptureBox{138, 175, 138 + 524, 175 + 129};
    static constexpr int kInvalidPopupMs = 3000;
    static constexpr RECT kInvalidBox{138, 83, 138 + 524, 83 + 314};

    // heard: the codes the page listens to while attached, each with its
    // kind (0: any), ended by a 0 code. videoOffMs: the video-off delay
    // set at attach (0: a page without video sets none).
    CDVDDiscSheet(int id, const int (*heard)[2], int videoOffMs);
    ~CDVDDiscSheet() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;

    CDVDModel* Dvd() const;
    // The capture popup and the capture delay; FALSE without 100 MB free
    // on "\HDD\".
    BOOL StartCapture();
    // The capture delay fired: TRUE when the picture was written.
    BOOL CaptureNow();
    const IxString& GetLastCapture() const { return m_strCapture; }
    // The invalid-input message for 3 s, unless it shows.
    void ShowInvalidInput();
    UINT_PTR CaptureTimerId() const { return IxTimerId(&m_nCaptureDelay); }

protected:
    // Steps of the events a page adds (after the common ones).
    virtual void Attached() {}
    // Default: the deck is asked for its state again.
    virtual void Paused();
    // A timer of the page's own; TRUE when it was one.
    virtual BOOL OnPageTimer(UINT_PTR) { return FALSE; }
    // Every timer the page runs, stopped at detach.
    virtual void KillPageTimers();
    // A page of the page (0, 0, 800 x 480): a video page over the panel
    // (touchToDeck: presses go to the disc menu first), or a plain view.
    IxView* AddVideoPage(int id, IxView* panel, BOOL touchToDeck = FALSE);
    IxView* AddPlainPage(int id);
    // A page that is the view itself (its place: the whole page).
    IxView* AddViewPage(int id, IxView* view);
    // Data discs: the folder the deck is in becomes the model's scan target
    // (FALSE when there is none).
    BOOL ScanCurrentNode();

private:
    IxListenScope m_heard;
    int m_nVideoOffMs;
    int m_nCaptureDelay = kCaptureDelayMs; // its address is the capture timer's id
    IxString m_strCapture;
    // The screen's own model, the one the source sheet holds.
    IxRef<CDVDModel> m_pDvd;
};
