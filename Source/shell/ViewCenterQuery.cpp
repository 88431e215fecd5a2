/*
 * Answers each shell query by fetching the ViewCenter instance on every call and forwarding to its
 * views, power steps, OSD, placement or model center. While no instance exists, the answers are
 * FID_NONE, 0 or FALSE, and the two gate calls do nothing.
 */
#include "Source/shell/ViewCenterQuery.h"

#include "Source/models/ModelCenter.h"
#include "Source/shell/ScreenCatalog.h"
#include "Source/shell/ViewCenter.h"

ViewId CViewCenterQuery::LastView(BOOL noMenu)
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc ? vc->Views().FindLastView(0, noMenu) : FID_NONE;
}

ViewId CViewCenterQuery::LastSourceView(BOOL noMenu)
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc ? vc->Views().FindLastSourceView(0, noMenu) : FID_NONE;
}

int CViewCenterQuery::NaviState()
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc ? vc->GetNaviState() : 0;
}

BOOL CViewCenterQuery::ColorKeyCoverUp()
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc && vc->Osd().IsColorKeyCoverUp();
}

BOOL CViewCenterQuery::PoweredOff()
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc && vc->IsScreenOff();
}

BOOL CViewCenterQuery::CameraUp()
{
    ViewCenter* vc = ViewCenter::GetInstance();
    // A camera counts as up whenever the power steps report any nonzero camera view.
    return vc && vc->Power().GetCameraView() != 0;
}

BOOL CViewCenterQuery::AvOff()
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc && vc->Views().IsAvOff();
}

int CViewCenterQuery::DeviceState(int device)
{
    ViewCenter* vc = ViewCenter::GetInstance();
    // Both the view center and its model center are needed; without either, every device reads as
    // state 0.
    IxModelCenter* center = vc ? vc->GetModelCenter() : nullptr;
    return center ? center->Devices().GetState(device) : 0;
}

int CViewCenterQuery::AliasState(int device)
{
    ViewCenter* vc = ViewCenter::GetInstance();
    IxModelCenter* center = vc ? vc->GetModelCenter() : nullptr;
    return center ? center->Devices().GetAliasState(device) : 0;
}

void CViewCenterQuery::LowerSecondGate()
{
    // Gate calls are simply dropped while no view center exists.
    if (ViewCenter* vc = ViewCenter::GetInstance())
        vc->Placement().LowerSecondGate();
}

void CViewCenterQuery::RaiseOutputGate()
{
    if (ViewCenter* vc = ViewCenter::GetInstance())
        vc->Placement().RaiseOutputGate();
}

std::span<const CScreenTable> CViewCenterQuery::ScreenTables()
{
    return AllScreenTables();
}
