// The pages of the picture-in-picture layer for the device sources (a row
// per page: the view id of the source's screen and the factory).
#pragma once

#include "Source/base/ScreenTable.h"

CScreenTable DevicePipPages();
