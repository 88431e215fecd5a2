// The picture dial's circle and the angle of a touch around its centre.
#include "Source/ui/MediaDial.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaDial, AnglesInsideAndOutsideTheCircle)
{
    const struct {
        int width, height;
        POINT point;
        int angle;
    } cases[] = {
        {118, 118, {59, 10}, 0},            // straight up
        {118, 118, {108, 59}, 90},          // right
        {118, 118, {59, 108}, 180},         // down
        {118, 118, {10, 59}, 270},          // left
        {118, 118, {59, 59}, 0},            // the centre
        {118, 118, {59, 0}, 0},             // on the edge: inside
        {118, 118, {2, 2}, kDialOutside},   // a corner of the square: outside
        {237, 118, {10, 59}, kDialOutside}, // a wide element: the circle of the smaller side
        {237, 118, {118, 5}, 0},            // ... centred
        {0, 0, {0, 0}, kDialOutside},       // no size: never inside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y) + " in " + std::to_string(c.width)
                     + "x" + std::to_string(c.height));
        EXPECT_EQ(DialAngle(c.width, c.height, c.point), c.angle);
        EXPECT_EQ(IsInsideDial(c.width, c.height, c.point) != 0, c.angle != kDialOutside);
    }
}

} // namespace
