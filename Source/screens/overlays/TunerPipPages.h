// The tuner sources' pages of the picture-in-picture layer (each with the
// view id of its full screen): FM and AM, DMB and DAB.
#pragma once

#include "Source/base/ScreenTable.h"

CScreenTable TunerPipPages();
