// The movie picture-in-picture screen (page 5102 of the PIP layer): the
// film that plays beside the navigation map, in the middle of the panel,
// under its title bar and over the player buttons. Its one page, the
// control page (3305), holds the video window, the subtitles, the
// information panel with the times and the names (hidden after 5 s without
// a touch, the subtitles showing in its place), the wait animation while a
// file is prepared, the storage messages and the cover that hides the
// picture while the car moves. A film too large to show beside the map
// brings its warning over the panel; when it closes, the film plays on.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/media/MediaFilePIP.h"
#include "Source/screens/media/Movie.h"
#include "Source/ui/MovieVideoPanel.h"
#include "Source/ui/PIPCodes.h"

class CPIPDrivePanel;

// The place of the warning of a film too large to show (MOV_WARNINGPOPUP).
enum : int {
    MOVPIP_WARNINGX = PIP_X + 3,         // the warning's place on the screen,
    MOVPIP_WARNINGY = 170,               // inside the PIP half
    MOVPIP_WARNINGWIDTH = PIP_WIDTH - 6, // 394 x 129
    MOVPIP_WARNINGHEIGHT = 129,
};

class CMoviePIP : public CMediaFilePIP {
public:
    CMoviePIP();
    ~CMoviePIP() override;

    // Takes the movie model at the first build; builds the control page.
    int OnCreate(const IxElementParams* params) override;
    // The wait animation's step; detached with a failure shown, the next
    // file at once, and no timer left.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The wait animation, the warning and its close.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // A file that cannot be played: its message in the information panel,
    // brought up for it.
    void ChangeMode(int message, LPARAM parameter) override;
    // The film goes into the middle of the panel: (400, 90) 400 x 300 of
    // the screen, window mode 1.
    void ShowVideo() override;
    // The park brake: the cover while the video is on.
    void ShowParkNotice(BOOL on) override;

    BOOL IsWaiting() const { return m_bWaiting; }

    static const RECT kVideoRect;
    static constexpr int kVideoWindowMode = 1;

protected:
    // The wait animation and the subtitles go under the storage messages.
    void StorageMessageShown(BOOL on) override;
    // Red while a file is prepared (not for the model's -1).
    void ShowModelState(int kind, LPARAM param) override;

private:
    void StartWait();
    void StopWait();
    void ShowLargeVideoWarning();

    BOOL m_bWaiting = FALSE;
    int m_nWaitFrame = 0;
};

// The movie PIP's control page (3305): the video window while the model
// shows its picture (the dark area otherwise), the cover while the car
// moves, the subtitles where the information panel is not, and the
// information panel that hides after the idle time. The previous and next
// keys and buttons restart the idle time.
class CMoviePIPPage : public CMovieVideoPanel {
public:
    // The model is held (one reference) until the page goes.
    CMoviePIPPage(MMediaModel* model, int idleMs);

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    // The model's video reports and the park brake: the video window and
    // the cover; the keys and buttons: the idle time.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // The subtitles show where the panel does not.
    int ShowPanel(BOOL show) override;

    CPIPDrivePanel* Cover();
    // The park brake applied (FALSE) or released: the cover while the
    // video is on, the video window and the subtitles.
    void ShowDriving(BOOL driving);

protected:
    // Every visit opens with the panel up.
    void OnIdleAttached() override { ShowPanel(TRUE); }

private:
    void BuildChildren();
    // The video window by the model's video state, the subtitles by the
    // panel and the cover.
    void ShowVideoState();
    void ShowSubtitles();

    MMediaModel* m_pMovie;
    IxListenScope m_keys;
};

// The information panel (3309): the times and the two name lines over its
// backing, in the movies' white.
class CMovieInfoPanel : public IxView {
public:
    explicit CMovieInfoPanel(MMediaModel* model);

    int OnCreate(const IxElementParams* params) override;

private:
    IxRef<MMediaModel> m_pModel;
};
