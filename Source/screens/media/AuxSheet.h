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
#include "Source/screens/media/VideoInputSheet.h"

class CAuxSheet : public CVideoInputSheet {
public:
    static constexpr int kCaptureDelayMs = 100;

    // model: null for the AUX IN model, taken when the screen is made (the
    // screen keeps the reference it is given).
    explicit CAuxSheet(IxSourceModel* model = nullptr);

    int OnCreate(const IxElementParams* params) override;
    void BuildChildren() override;
    // Detach: the capture delay goes too; its timer captures.
    LRESULT OnEvent(int code, LPARAM param) override;

    BOOL CanCapture() const { return AuxCapturePossible(m_pModel); }
    // The capture popup and the capture delay; FALSE when no capture can be
    // made.
    BOOL StartCapture();
    // The capture delay fired: the frame is written; TRUE when written.
    BOOL CaptureNow();
    const IxString& GetLastCapture() const { return m_strCapture; }

protected:
    BOOL IsButtonUsable() const override { return CanCapture(); }
    void ButtonPressed() override { StartCapture(); }

private:
    // The capture delay; its address is the timer's id.
    int m_nCaptureDelay = kCaptureDelayMs;
    IxString m_strCapture;
};
