// The AUX screen (view 5301): the external video input (the AUX IN model,
// taken when the screen is first made). Its title page (3300: the
// background, the status icons, the title, the PIP and mode buttons) stands
// while the input has no picture; the video view (3305) shows the picture
// while it comes and the car may show it. While the unit blocks video
// (driving), a picture that comes shows the drive picture over the title
// page instead. The capture button saves a frame of the picture to
// "\HDD\CAPTURE\" as a JPEG; it shows only while a capture can be made (the
// picture is on, the USB disk is in with 100 MB free).
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/screens/media/AuxVideoView.h"
#include "Source/ui/SourceSheet.h"

class CAuxSheet : public CSourceSheet {
public:
    static constexpr int kMessageTime = 5000;
    static constexpr int kRefreshMs = 500;
    static constexpr int kCaptureDelayMs = 100;
    // The drive picture and the capture popup.
    static constexpr RECT kNoticeBox{138, 175, 138 + 524, 175 + 129};

    // model: null for the AUX IN model, taken when the screen is made (the
    // screen keeps the reference it is given).
    explicit CAuxSheet(IxSourceModel* model = nullptr);
    ~CAuxSheet() override;

    int OnCreate(const IxElementParams* params) override;
    void BuildChildren() override;
    // Attach: the device events and the capture button are heard; paused:
    // the connection driver's video switch goes to 1 and the drive picture
    // is looked at; detach: the timers, the device events and the capture
    // button go, the switch goes back to 0.
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // The picture over the whole screen again.
    void OnShow() override;
    // The unit's video block changed, or the video came or went: the
    // picture or the title page, with the drive picture (ShowPictureOrTitle).
    void ShowParkBrake(BOOL applied) override;
    void ShowVideoState(BOOL on) override;
    // The video view while the picture is on and the unit lets it show;
    // else the title page, with the drive picture over it while a picture
    // is on.
    void ShowPictureOrTitle();

    BOOL CanCapture() const { return AuxCapturePossible(m_pModel); }
    // The capture popup and the capture delay; FALSE when no capture can be
    // made.
    BOOL StartCapture();
    // The capture delay fired: the frame is written; TRUE when written.
    BOOL CaptureNow();
    const IxString& GetLastCapture() const { return m_strCapture; }

private:
    void Listen(BOOL on);
    void RefreshCaptureButton();

    // The capture delay; its address is the timer's id.
    int m_nCaptureDelay = kCaptureDelayMs;
    BOOL m_bListening = FALSE;
    DWORD m_heard[2] = {};
    IxString m_strCapture;
};
