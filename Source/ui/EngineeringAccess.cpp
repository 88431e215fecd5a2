#include "Source/ui/EngineeringAccess.h"

// Six places on the 800 x 480 screen, touched in this order: low left, top
// right, the middle, low right of the middle, left of the middle, top middle.
const IxAccessRect g_EngineeringAccessGesture[7] = {
    {40, 380, 160, 470},  {690, 20, 790, 110}, {300, 210, 500, 270},    {560, 300, 700, 420},
    {100, 120, 260, 200}, {380, 20, 520, 90},  {kIxAccessEnd, 0, 0, 0},
};

BOOL RegisterEngineeringAccessGesture()
{
    IxKernel* kernel = IxGetKernel();
    return kernel ? kernel->AddAccessGesture(g_EngineeringAccessGesture, FID_ENGINEERING) : FALSE;
}

void RemoveEngineeringAccessGesture()
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->RemoveAccessGesture(g_EngineeringAccessGesture);
}
