// The picture dial of the media screens: a round picture (the album art)
// that takes touches inside its circle only and reports the touch's angle
// around its centre. The circle is centred in the element's rectangle, its
// radius half the smaller side.
#pragma once

#include "platform/base/Types.h"

// The angle a touch outside the circle reports.
inline constexpr int kDialOutside = -360;

// Whether the point (element coordinates) lies inside the circle of a
// width x height element (its edge included).
BOOL IsInsideDial(int width, int height, POINT point);

// The point's angle around the centre in degrees, clockwise from straight
// up (0-359); kDialOutside outside the circle; the centre itself is 0.
int DialAngle(int width, int height, POINT point);
