// The AUX picture-in-picture screen (page 5301 of the PIP layer): beside the
// navigation map, the AUX input's picture in the middle of the panel
// ((400, 90) 400 x 300 of the screen) under the AUX title, or the AUX
// panel while no picture comes, the button back to the AUX screen and the
// mute symbol; no play controls and no keys. While the unit blocks video,
// the driving cover hides the picture (only a picture that is on).
//
// The contents are built at the activation; the AUX IN model, taken then,
// stays with the screen. User-interface thread only.
#pragma once

#include "Source/ui/SourceSheet.h"

class CPIPDrivePanel;

class CAuxPIP : public CPIPSourceView {
public:
    static constexpr int kMessageTime = 800;
    static constexpr int kRefreshMs = 500;
    // The picture's place on the screen.
    static constexpr RECT kVideoRect{400, 90, 400 + 400, 90 + 300};

    // model: null for the AUX IN model, taken when the page is built (the
    // screen keeps the reference it is given).
    explicit CAuxPIP(IxSourceModel* model = nullptr);

    int OnCreate(const IxElementParams* params) override;
    void BuildChildren() override;
    // Paused: the connection driver's video switch goes to 1; detach: back
    // to 0; resumed: the picture into the window.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The model's video notices: the window and the cover (ShowVideoState).
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // The unit's video block changed: the cover (ShowVideoState).
    void ShowParkBrake(BOOL applied) override;
    // The window or the AUX panel, and the cover, as the model's video and
    // the unit's block stand.
    void ShowVideoState(BOOL on) override;

    // The model's picture at kVideoRect.
    void PlaceVideo();
    CPIPDrivePanel* GetCover();
};
