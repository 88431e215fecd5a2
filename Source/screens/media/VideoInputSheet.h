// What the AUX screen and the camera views share: a source screen over a
// live video input's model. Its title page (3300) stands while no picture
// may show; the video view (3305) shows the picture over the whole screen
// while it comes and the car may show it; the drive picture stands over the
// title page while a picture comes but the unit blocks video. The
// connection driver's video switch is 1 while the screen shows. One button
// (the capture or the shot) shows only while it can be used; a storage's
// attach and detach refresh it, its press is the screen's.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/media/AuxVideoView.h"
#include "Source/ui/SourceSheet.h"

class CVideoInputSheet : public CSourceSheet {
public:
    static constexpr int kMessageTime = 5000;
    static constexpr int kRefreshMs = 500;
    // The drive picture and the popups.
    static constexpr RECT kNoticeBox{138, 175, 138 + 524, 175 + 129};

    // view: the screen's id; button: the button shown while usable;
    // storage: the device whose attach and detach refresh it (0: none).
    // model: null for the screen's own, taken when it is made (the screen
    // keeps the reference it is given).
    CVideoInputSheet(int view, int button, int storage, IxSourceModel* model);
    ~CVideoInputSheet() override;

    // Attach: the device events and the button are heard; paused: the video
    // switch goes to 1 and the picture or title page is chosen; detach: the
    // device events and the button go, the switch goes back to 0.
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // The picture over the whole screen again.
    void OnShow() override;
    void ShowParkBrake(BOOL applied) override;
    void ShowVideoState(BOOL on) override;
    // The video view while the picture is on and the unit lets it show;
    // else the title page, with the drive picture over it while a picture
    // is on.
    virtual void ShowPictureOrTitle();
    BOOL HasPicture() const { return m_pModel && m_pModel->ShowsVideo(); }

protected:
    // The title page, made the first active page; null when memory runs
    // out.
    IxView* AddTitlePage();
    void AddVideoView(const CVideoViewLook& look);
    void AddDrivePicture();
    // Whether the button can be used now, and its press.
    virtual BOOL IsButtonUsable() const = 0;
    virtual void ButtonPressed() = 0;
    void RefreshButton();

private:
    int m_nButton;
    int m_nStorage;
    IxListenScope m_heard; // the button and device events, from attach to detach
};
