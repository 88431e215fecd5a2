/*
 * Resets the map's view state, and clears the permanent view only when the caller flags it as a
 * map.
 */
#include "Source/shell/ScreenState.h"

void CScreenState::ClearNaviViews(bool permanentIsNavi)
{
    if (permanentIsNavi)
        fidPermanent = FID_NONE;
    fidNavi = 0;
    atOsd = 0;
    fidOsd = FID_NONE;
    nOsdHow = VCOSD_MAIN;
}
