// The media screens' table of pages (see Source/base/ScreenTable.h).
#pragma once

#include "Source/base/ScreenTable.h"

CScreenTable MediaScreens();
