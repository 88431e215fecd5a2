// The picture page of the photo screen (3305): the model's current picture
// over the whole screen through the slide-show view, under a control panel
// (3309) that hides itself after 5 s without a touch: the file title, the
// previous and next buttons, the slide-show button that cycles its interval
// (off, 1, 2, 3, 5 and 10 s, one icon each), the turn buttons, the back
// button and the button that makes the picture the user background. Four
// arrows pan the picture; they stand at the centre while the panel shows
// and at the screen's edges while it is hidden. A touch on the picture
// ends a running slide show. The wait animation runs while a picture loads.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/media/FileInfoParts.h"
#include "Source/ui/SlideShowView.h"

// Children and codes of the picture page.
enum : int {
    PHV_PAGE = 3305,
    PHV_BACK = FID_EXT_LISTBUTTON,
    PHV_USERBACKGROUND = 10901,
    PHV_RESUMESLIDES = 10725,
    PHV_WAIT = MFS_WAIT, // the wait animation (FileInfoParts)
    PHV_SLIDEICONS = 6,
};

// Words of the photo record's payload the screen keeps.
enum : unsigned {
    PHREC_PAGE = 1056,    // the page shown when the screen went
    PHREC_SLIDEMS = 1060, // the slide-show interval in ms, 0 = off
};

// Timers of the picture page (by their codes).
enum : int {
    PHV_TIMER_WAIT = 12000,
    PHV_TIMER_HIDEPANEL = 30000,
};

class CPhotoViewerPage : public CSlideShowView {
public:
    // The model is held (one reference) until the page goes.
    explicit CPhotoViewerPage(MMediaModel* model);
    ~CPhotoViewerPage() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // A touch on the picture itself ends the slide show.
    IxElement* FindTarget(int inputCode, POINT point) override;
    // Shows or hides the panel and moves the arrows with it.
    int ShowPanel(BOOL show) override;

    // The wait animation while a picture loads (TRUE) or its end.
    void SetLoading(BOOL loading);
    // One step of the slide-show cycle (the slide-show button).
    void CycleSlideShow();
    // The stored interval's slide show again (at most 10 s), panel hidden.
    void ResumeSlideShow(int intervalMs);
    // The picture shown, turned as shown, becomes the user background
    // (nothing while a picture loads). TRUE when it did.
    BOOL MakeBackground();

    // The slide-show interval in ms (0: off) and its button's icon.
    int GetSlideInterval() const { return m_nSlideMs; }
    int GetSlideIcon() const { return m_nSlideIcon; }
    BOOL IsLoading() const { return m_bLoading; }
    int GetWaitFrame() const { return m_nWaitFrame; }

    // The icon of an interval (0 when it is none of the cycle's).
    static int IconOfInterval(int intervalMs);

protected:
    void PictureChanged() override;
    // Every visit opens with the panel up, however the last one left it.
    void OnIdleAttached() override;

private:
    void BuildPanel();
    void BuildArrows();
    void SetSlide(int intervalMs);
    void StoreInterval() const;
    // The interval kept in the photo record (the page's own without one).
    int StoredInterval() const;
    void MoveArrow(int id, int x, int y);
    void StepWait();

    int m_nSlideMs = 0;
    int m_nSlideIcon = 0;
    int m_nWaitFrame = 9;
    BOOL m_bLoading = FALSE;
    IxListenScope m_codes; // its two buttons, from attach to detach
};
