#include "Source/ui/EngineeringAccess.h"

// Six places of the radio screens' control page (which registers the table)
// where no control lies, touched in this order: under the right-hand
// buttons, the band title, the level meter, the middle of the arrows, the
// indicator bar, the frequency. A touch that matches the next place is the
// gesture's and goes no further: were a place on a button (a preset, the
// title's mode button), its touch would be lost to the driver.
const IxAccessRect g_EngineeringAccessGesture[7] = {
    {670, 355, 790, 470}, {20, 10, 170, 65},    {270, 215, 630, 315},    {97, 178, 158, 238},
    {340, 20, 515, 55},   {280, 130, 440, 190}, {kIxAccessEnd, 0, 0, 0},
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
