// The iPod's title bar (5321): a frame with the iPod's two sides, the music
// bar (5323, the iPod music model) and the video bar (5322, the iPod movie
// model). Each shows the iPod title picture, the mute indicator, the song's
// or film's name (grey for the 2 s (music) or 3 s (video) after it changed,
// yellow while the keys browse) and the time played; with no iPod there it
// shows "iPod Music" or "iPod Video" instead of the name.
//
// Browsing: the skip keys step through the list that plays (from the song
// playing, or its place in the shuffle order while shuffle is on; past
// either end it wraps) and show the name; the song stepped to plays 500 ms
// after the last step, and the keys then rest until its name has stood its
// time. The remote's search keys wind (forward, back, normal again when
// let go), the random key turns shuffle on or off, the repeat key turns
// shuffle off and steps the repeat, the play key plays or pauses.
//
// A side that finds nothing to play says so to the other side and, unless
// the other found nothing either, hands over to it after 1.5 s. The frame
// shows the music side first when the iPod screens prefer it, the video
// side when asked (5322), the music side again when an iPod is attached.
//
// The models are taken when a side is built and kept while it stands.
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/FrameView.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/overlays/OSDBarParts.h"
#include "Source/ui/SourceSheet.h"

class CiPodModel;

class COSDiPodView : public COSDSourceView {
public:
    void BuildChildren() override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int MessagePanel(int code) override;

    BOOL IsMusic() const { return m_bMusic; }
    // The entry the keys stepped to (-1: none).
    int GetBrowseIndex() const { return m_nBrowse; }
    // The name stands after a change or a choice: browse keys wait.
    BOOL IsNameHeld() const;
    // No iPod: the fixed label in place of the name.
    void ShowDetached();
    UINT_PTR SelectTimerId() const { return IxTimerId(&m_nSelectMs); }
    UINT_PTR NameTimerId() const { return IxTimerId(&m_nNameMs); }
    UINT_PTR SwitchTimerId() const { return IxTimerId(&m_nSwitchMs); }

protected:
    // The model (null: the side's own, taken when the bar is built) is held
    // while the bar stands.
    COSDiPodView(BOOL music, CiPodModel* model);
    ~COSDiPodView() override;

private:
    CiPodModel* Pod() const;
    void ShowConnection();
    // One step through the list; FALSE when there was nothing to step to.
    BOOL Step(BOOL next);
    void PlayBrowsed();
    void EndName();
    void HoldName();
    // A source key; TRUE when the bar acted on it.
    BOOL OnSourceKey(int code, int kind);
    BOOL Send(int command);

    const BOOL m_bMusic;
    int m_nBrowse = -1;
    int m_nSelectMs; // the addresses of the three periods are the timers' ids
    int m_nNameMs;
    int m_nSwitchMs;
    IxListenScope m_keys;
    IxRef<CiPodModel> m_pPod; // the bar's model, the one the source view holds
};

class COSDiPodMusicView : public COSDiPodView {
public:
    explicit COSDiPodMusicView(CiPodModel* model = nullptr) : COSDiPodView(TRUE, model) {}
};

class COSDiPodVideoView : public COSDiPodView {
public:
    explicit COSDiPodVideoView(CiPodModel* model = nullptr) : COSDiPodView(FALSE, model) {}
};

class COSDiPodFrame : public IxFrameView {
public:
    // The sides' models (null: their own, taken when each is built); the
    // references pass to the frame.
    COSDiPodFrame(CiPodModel* music = nullptr, CiPodModel* movie = nullptr);
    ~COSDiPodFrame() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

private:
    void Activate(int page);

    IxRef<CiPodModel> m_pMusic;
    IxRef<CiPodModel> m_pMovie;
    IxListenScope m_requests; // the pages asked for and device events, from attach to detach
};
