// The two pages of the iPod picture-in-picture screen: the iPod's music
// (page 5323, over the iPod music model) and its films (page 5322, over the
// iPod movie model, the film in a 400 x 300 window at (400, 90) of the
// screen). What both do:
// - the reading state (the reading background, "iPod를 읽고 있습니다." on
//   the frame's message line) and the ready state;
// - the iPod's failures on the frame's no-iPod background and message line:
//   not connected or to be connected again (code 8, by the connection
//   status and the iPod's device state), no playable file (code 10: the
//   page's no-file word is set and 1.5 s later the other page is asked
//   for, unless the other kind of file cannot be played either), others;
// - stepping through the playing list with the previous and next buttons
//   and keys: each step writes the chosen name at once in yellow, and the
//   last step plays 500 ms after it; then the name stays (2 s music, 3 s
//   video) during which steps are ignored. With shuffle on, the steps go
//   through the shuffle order;
// - the keys: play or pause, fast forward and rewind, the repeat step, and
//   on the music page the shuffle step.
// The pages are built at each activation; the model, taken at the first
// build, stays with the page. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Lock.h"
#include "Source/screens/overlays/OSDBarParts.h"
#include "Source/ui/SourceSheet.h"

class CiPodModel;
class CPIPDrivePanel;

class CiPodPIPPage : public CPIPSourceView {
public:
    static constexpr int kMessageTime = 800;
    static constexpr int kRefreshMs = 500;

    ~CiPodPIPPage() override;

    // Attach: the keys; detach: the keys and every timer; the step, name
    // and no-file timers.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The model's notices, the steps, the keys; then the model-bound base.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // The status and connecting panels stand for reading; the message
    // panels for the failures.
    void ShowPanel(int n, BOOL on) override;
    // The message of a code; the no-file message closes after 800 ms.
    int MessagePanel(int code) override;

    virtual void ShowReading();
    virtual void ShowReady();
    // The failure of a code on the frame's message line.
    virtual void ShowError(int code);

    // One step through the list: next (TRUE) or previous.
    void Step(BOOL next);
    CiPodModel* GetIpod() const;
    int GetPendingIndex();
    BOOL IsStepRunning() const;
    BOOL IsNameRunning() const;
    BOOL IsNoFileRunning() const;
    // The iPod's absence as the connection status and the device state
    // tell it (code 8).
    static BOOL IsIpodAbsent();

protected:
    // nameMs: how long a played name stays; video: the video page's fonts
    // and keys.
    CiPodPIPPage(int nameMs, BOOL video);

    // The page's model (at its first build).
    virtual CiPodModel* MakeModel() = 0;
    // The no-file word of the page's kind, and of the other kind.
    virtual DWORD& OwnNoFileWord() = 0;
    virtual DWORD OtherNoFileWord() const = 0;
    // The page the no-file timer asks for.
    virtual int OtherPage() const = 0;
    // A step or a key press of the page (the video page restarts its
    // panel's idle time).
    virtual void Pressed() {}

    void TakeModel();
    // The name line's font.
    void SetNameFont(int slot);
    // The elements of the frame or of the page, found upwards.
    void ShowElement(int id, BOOL show);
    void SetElementText(int id, const WCHAR* text);

private:
    void OnStepTimer();
    void OnNameTimer();
    void OnNoFileTimer();
    void OnModelNotice(int kind, LPARAM value);
    // A key of the page's table; TRUE when it was one.
    BOOL OnSourceKey(int code, int kind);
    void StepRepeat();
    void StepShuffle();
    void KillTimers();
    UINT_PTR StepTimer() const { return IxTimerId(&m_nStepMs); }
    UINT_PTR NameTimer() const { return IxTimerId(&m_nNameMs); }
    UINT_PTR NoFileTimer() const { return IxTimerId(&m_nNoFileMs); }

    int m_nStepMs;
    int m_nNameMs;
    int m_nNoFileMs;
    BOOL m_bVideo;
    IxLock m_lock; // guards the pending index
    int m_nPending = -1;
    BOOL m_bReading[2] = {};
    BOOL m_bError = FALSE;
    IxListenScope m_keys;
    IxRef<CiPodModel> m_pIpod; // the page's model, the one the source view holds
};

class CiPodMusicPIP : public CiPodPIPPage {
public:
    CiPodMusicPIP();

    void BuildChildren() override;

protected:
    CiPodModel* MakeModel() override;
    DWORD& OwnNoFileWord() override;
    DWORD OtherNoFileWord() const override;
    int OtherPage() const override;
};

class CiPodVideoPIP : public CiPodPIPPage {
public:
    // The film's place on the screen and the window mode.
    static constexpr RECT kVideoRect{400, 90, 400 + 400, 90 + 300};
    static constexpr int kVideoMode = 1;

    CiPodVideoPIP();

    void BuildChildren() override;
    // Paused: the connection driver's video switch goes to 1; detach: back
    // to 0; resumed: the film into its window.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The film at kVideoRect.
    void PlaceVideo();
    // The cover over a film that is on while the unit blocks video.
    void ShowVideoState(BOOL on) override;
    void ShowParkBrake(BOOL applied) override;
    CPIPDrivePanel* GetCover();

protected:
    CiPodModel* MakeModel() override;
    DWORD& OwnNoFileWord() override;
    DWORD OtherNoFileWord() const override;
    int OtherPage() const override;
    void Pressed() override;
};
