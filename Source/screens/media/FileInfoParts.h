// The parts of the music and movie play pages that show a file's state the
// same way on both: the storage and play-mode icons, the equaliser preset
// button, the position and length, the progress bar and the wait animation.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Source/base/ShellIds.h"

class MMediaModel;

// Their children.
enum : int {
    MFS_MODEICON = FID_MODEICON,
    MFS_STORAGEICON = 3446,
    MFS_WAIT = 10903, // the wait animation
};

// The wait animation's frames and its step.
inline constexpr int kWaitFrames = 10;
inline constexpr int kWaitStepMs = 100;

// The icons, the preset button, the times and the progress bar, whose left
// edge is at barLeft.
void AddFileInfo(IxView* page, MMediaModel* model, int barLeft);
// The wait animation over the page (hidden until a file is prepared), its
// top left corner at (x, y) of the page: the middle of the full screen
// unless given.
void AddWaitPicture(IxView* page, int x = 363, int y = 203);
// The wait animation on page: shown from its first frame with the page's
// step timer started, or hidden with the timer stopped.
void ShowWaitPicture(IxElement* page, UINT_PTR timer);
void HideWaitPicture(IxElement* page, UINT_PTR timer);
// Moves the animation on from frame: the frame it shows now.
int StepWaitPicture(IxElement* page, int frame);
