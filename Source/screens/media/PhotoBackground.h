// The user background the photo screen makes from the picture shown: the
// picture scaled to the screen (800 x 480, turned as it is shown) and
// written as "\USER_BG\User_BG.bmp" on the first SD card, the 3D menu's
// background from then on.
//
// The setting record is given the path only once the file is written and
// read back whole, and the file is written under a temporary name first:
// a failure at any step (no card, a folder that cannot be made, a picture
// that cannot be decoded, a write that fails) leaves both the user's
// previous background file and the stored choice as they were.
#pragma once

#include "platform/base/Types.h"

inline constexpr int kUserBackgroundWidth = 800;
inline constexpr int kUserBackgroundHeight = 480;
inline constexpr WCHAR kUserBackgroundFolder[] = u"\\USER_BG";
inline constexpr WCHAR kUserBackgroundName[] = u"\\User_BG.bmp";
inline constexpr WCHAR kUserBackgroundTemporary[] = u"\\User_BG.tmp";

// Makes the picture (a unit path) the user background, turned clockwise
// by degrees (0, 90, 180, 270). TRUE when the file is in place and the
// setting record names it.
BOOL MakeUserBackground(LPCWSTR picture, int degrees);
