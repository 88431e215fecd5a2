// The DMB screen's picture page (page 3305): the picture through the colour
// key where the model places it, the control bar over it (CDMBControlBar,
// child 3309) that hides after 5 s without a touch, the driving notice and
// the mute indicator.
//
// The bar holds the indicator bar, the title, the video size button (11911
// "full" or 11912 "basic", whichever offers the other mode), the mode button,
// the right column (picture-in-picture, to DAB, channel list, channel scan),
// the capture button and the DMB channel bar.
//
// The page turns the hard keys into the screen's commands: the seek keys step
// the channel, the display key toggles the size, the scan key starts or
// cancels the scan; the capture button saves the picture to
// "\HDD\CAPTURE\" (only with the hard disk mounted and 100 MB free, only
// while tuned); the voice controller's choice of a listed channel tunes it.
// While the module reset notice (11807) stands, nothing of it is heard.
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/BroadcastVideoPanel.h"
#include "platform/base/Types.h"

class RadioModel;

class CDMBControlBar : public IxView {
public:
    explicit CDMBControlBar(RadioModel* model);
    ~CDMBControlBar() override;

    int OnCreate(const IxElementParams* params) override;

private:
    RadioModel* m_pModel; // the panel holds the reference
};

class CDMBVideoPanel : public CBroadcastVideoPanel {
public:
    static constexpr int kIdleMs = 5000;
    static constexpr int kCaptureDelayMs = 100;
    static constexpr int kVideoModeDelayMs = 200;
    static constexpr int kSizeBlankMs = 500;

    CDMBVideoPanel(RadioModel* model, int idleMs);
    ~CDMBVideoPanel() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The picture between the two size modes: v 1 sets mode 0, v 0 mode 1.
    void VideoModeChange(int v);
    // A capture may be made now: the hard disk mounted with room.
    static BOOL CanCapture();
    // The size button shown offers the other mode.
    void ShowSizeButton();

private:
    void Attach();
    void Detach();
    void RefreshCaptureButton();
    void StartCapture();
    void CaptureNow();
    // The voice controller's choice: the channel at position n of its page.
    void TuneListed(int n);
    // Another screen starts: the picture goes dark at once.
    void GoHidden();

    RadioModel* m_pDmb;                        // held by the video panel base
    int m_nCaptureDelay = kCaptureDelayMs;     // its address is the timer's id
    int m_nVideoModeDelay = kVideoModeDelayMs; // its address is the timer's id
    // The page's keys, commands and news, from attach to detach.
    IxListenScope m_keys;
};
