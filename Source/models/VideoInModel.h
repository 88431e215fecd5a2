// The models of the live video inputs (CVideoInModel): the AUX input (model
// id 8060, device 20) and the two cameras (8061 the front camera, device
// 21; 8062 the rear camera, device 22). Each is a device-source model over
// a video bridge (XxFilterBridge) whose video fills the screen (layout 0,
// 0,0-800,480) and which broadcasts when it hides its video; a picture
// whose graph could not be built while the signal stands is tried again
// (kPictureRetryMs); everything else is AuxModel's. User-interface thread
// only.
#pragma once

#include "Source/models/AuxModel.h"

namespace devices {
class XxFilterBridge;
}

class CVideoInModel : public AuxModel {
public:
    // While the input's signal stands but its picture's graph could not be
    // built, the picture is placed again this often while the main screen
    // holds the video: it comes once the input can show it again.
    static constexpr int kPictureRetryMs = 1000;

    // Takes the bridge; device: the input's device number.
    CVideoInModel(int modelId, devices::XxFilterBridge* bridge, int device);

    LRESULT MessageIsInvoked(int message, LPARAM parameter) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

private:
    // Arms the retry while the picture is missing and the main screen
    // holds the video.
    void FollowPicture();

    devices::XxFilterBridge* m_pInput;
    int m_nPictureRetry = kPictureRetryMs; // its address is the timer's id
};

// The models (get-or-create): found by id with one more reference, else
// made with a notify target, the video bridge of the input and the model;
// null when memory runs out (the last-error record then holds
// IXERR_NOMEMORY).
CVideoInModel* GetAuxInModel();
CVideoInModel* GetCamera1Model();
CVideoInModel* GetCamera2Model();
