// The volume box: a small window in the middle of the screen that opens when
// the volume changes, shows the step as a number and as a bar of 26
// pictures, offers a minus and a plus button that repeat while held, and
// closes itself 1500 ms after the last change. It may be kept and opened
// again: each open shows the step of the moment. It stands in a window of its
// own, so it shows over the navigation map too; as it goes with the map on
// screen, its place is painted in the colour key at once so the map shows
// there again.
#pragma once

#include "Lib_cpp/controls/AutoHideWindowView.h"

class CVolumeOSD : public IxListeningAutoHideView {
public:
    CVolumeOSD();

    // The background, the step, the buttons and the bar; the current step.
    int OnCreate(const IxElementParams* params) override;
    // Attach shows the current step and takes the mode popup away; detach
    // reports the box's end.
    LRESULT OnEvent(int code, LPARAM param) override;
    // Shows the step: the number and the bar's frame step / 2.
    virtual void ShowVolume(int step);

    static const WCHAR kBackground[];

protected:
    // A volume report (kinds 102 and 104): the step it carries.
    void OnRequest(LPARAM value, int kind) override;
    // The step the unit has now (the model center's main volume).
    virtual int CurrentStep() const;
    // The navigation state (a test answers for the shell).
    virtual int NaviState() const;
    // The box stands at its place on the screen wherever the main window
    // stands: over the map the main window may be fitted to the PIP panel
    // at the right, and the box still comes in the middle of the screen.
    POINT ScreenOrigin() const override;

private:
    void Reopened();
    void Detached();

    BOOL m_bKeyed = FALSE; // gone in the colour key over the map
};
