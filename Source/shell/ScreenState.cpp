#include "Source/shell/ScreenState.h"

void CScreenState::ClearNaviViews(bool permanentIsNavi)
{
    if (permanentIsNavi)
        fidPermanent = 0;
    fidNavi = 0;
    atOsd = 0;
    fidOsd = 0;
    nOsdHow = VCOSD_MAIN;
}
