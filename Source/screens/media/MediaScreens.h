// The media screens' table of pages (see Source/base/ScreenTable.h).
#pragma once

#include "Source/base/ScreenTable.h"

CScreenTable MediaScreens();
// The media screens' pages of the picture-in-picture layer (each with the
// view id of its full screen).
CScreenTable MediaPipPages();
