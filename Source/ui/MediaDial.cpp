/*
 * Tests a touch against the circle inscribed in an element's rectangle and, when it lies inside,
 * turns it into an angle around the centre.
 */
#include "Source/ui/MediaDial.h"

#include "Lib_cpp/core/Utility.h"

#include <algorithm>

BOOL IsInsideDial(int width, int height, POINT point)
{
    if (width <= 0 || height <= 0)
        return FALSE;
    // In doubled coordinates the centre of an odd side stays whole.
    const long long dx = 2LL * point.x - width;
    const long long dy = 2LL * point.y - height;
    // r is the smaller side, twice the radius, so both sides of the test are in doubled units: for
    // 5x3 and point (4,1), dx=3, dy=-1, 10 > 9, so the point is outside.
    const long long r = std::min(width, height);
    return dx * dx + dy * dy <= r * r;
}

int DialAngle(int width, int height, POINT point)
{
    if (!IsInsideDial(width, height, point))
        return kDialOutside;
    const int angle = IxAngleDegrees(width / 2, height / 2, point.x, point.y);
    // A negative angle becomes 0 and 360 folds to 0.
    return angle < 0 ? 0 : angle % 360;
}
