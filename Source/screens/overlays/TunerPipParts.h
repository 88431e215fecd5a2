// What the tuner sources' picture-in-picture pages share beside the PIP
// parts: their two-frame buttons from any folder, the seek buttons inside
// the auto-repeat wrapper (the hold after 800 ms, then a repeat every
// 500 ms). User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "platform/base/Types.h"

// A two-frame button of the picture at path; repeating: inside the
// auto-repeat wrapper.
void AddTunerPipButton(IxView* view, int id, const RECT& box, const WCHAR* path, BOOL repeating);
