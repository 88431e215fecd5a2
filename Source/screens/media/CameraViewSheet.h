// The camera screens: the front camera's view (10058) and the rear camera's
// (10060), each over its camera's video input model (taken when the screen
// is first made). Built as the AUX screen: the title page (3300: the video
// area, the status icons, the title, the mode button and the message line)
// stands while no picture may show; the video view (3305) shows the picture
// over the whole screen while it comes and the car may show it; the drive
// picture stands in its place while the unit blocks video.
//
// The message line says the signal is being checked when the screen comes
// up; 5 s later, without a picture, it says the camera is not connected. A
// picture that comes clears it, at any time.
//
// The front view's shot button saves a frame of the picture into the
// navigation program's photo folder on the first SD card
// ("<card>\Quickroute_Lumo\UserData\MyPhoto\CAPTURE_...jpg") behind the
// save popup, and tells the program (the window "Lumo") once the photo is
// written. The button shows only while a photo can be made: the picture is
// on and the card is in with 100 MB free.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/screens/media/VideoInputSheet.h"
#include "Source/ui/PIPCodes.h"

// The camera screens' children.
enum : int {
    CAM_VIDEOAREA = PIP_VIDEOWINDOW, // the title page's area through which the picture shows
    CAM_BACKGROUND = PIP_VIDEOOFF,   // its background while no picture shows
    CAM_MESSAGE = 13412,
    CAM_SHOT = 13437,
};

class CCameraViewSheet : public CVideoInputSheet {
public:
    static constexpr int kSignalCheckMs = 5000;
    static constexpr int kShotDelayMs = 100;
    static constexpr int kIdleMs = 2000;

    static const WCHAR kWaitingText[];
    static const WCHAR kFrontMissingText[];
    static const WCHAR kRearMissingText[];

    // front: the front camera (view 10058), else the rear (10060). model:
    // null for the camera's model, taken when the screen is made (the screen
    // keeps the reference it is given).
    explicit CCameraViewSheet(BOOL front, IxSourceModel* model = nullptr);

    int OnCreate(const IxElementParams* params) override;
    void BuildChildren() override;
    // Attach: the waiting message goes up and the signal check is armed;
    // detach: the timers go. The signal check's and the shot delay's timers.
    LRESULT OnEvent(int code, LPARAM param) override;
    // Besides the page: the title page's video area or background by the
    // picture, and the message (a picture clears it; after the check, its
    // loss says the camera is not connected).
    void ShowPictureOrTitle() override;

    BOOL IsFront() const { return m_bFront; }
    // A photo can be made: front view, the picture on, the first SD card in
    // with room.
    BOOL CanTakePhoto() const;
    // The save popup and the shot delay; FALSE when no photo can be made.
    BOOL StartShot();
    // The shot delay fired: the photo is written and the navigation program
    // told; TRUE when written.
    BOOL TakePhoto();
    const IxString& GetLastPhoto() const { return m_strPhoto; }
    const IxString& GetMessage() const { return m_strMessage; }

protected:
    BOOL IsButtonUsable() const override { return CanTakePhoto(); }
    void ButtonPressed() override { StartShot(); }

private:
    void SetMessage(const WCHAR* text);

    BOOL m_bFront;
    // The delays; their addresses are the timers' ids.
    int m_nSignalCheck = kSignalCheckMs;
    int m_nShotDelay = kShotDelayMs;
    BOOL m_bChecked = FALSE;
    IxString m_strPhoto;
    IxString m_strMessage;
};

// The factories of the screens' table rows.
IxElement* NewFrontCameraView(IxElementParams& params);
IxElement* NewRearCameraView(IxElementParams& params);
