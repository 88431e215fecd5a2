#include "Source/shell/TiltDisc.h"

#include "Source/base/UnitLink.h"
#include "Source/devices/tilt/ExDeviceTilt.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/RawDisk.h"

namespace {

constexpr int kDiscStateOpening = 5;

// The values of FID_EXT_TILT_DVDOPER the board's disc reports give.
constexpr LPARAM kDiscOperating = 1;
constexpr LPARAM kDiscAsked = 2;
constexpr LPARAM kDiscLoading = 3;
constexpr LPARAM kDiscOpening = 5;
constexpr LPARAM kDiscOpened = 6;
constexpr LPARAM kUpgradeWithoutFlag = 2;

} // namespace

BOOL CTiltDisc::IsDiscInSlot()
{
    return GetUnitLink().IsDiscInSlot();
}

void CTiltDisc::PlanEject()
{
    if (IsDiscInSlot())
        m_bEjectPending = TRUE;
    else
        m_bForcedEject = TRUE;
}

bool CTiltDisc::MoveEnded()
{
    bool settle = false;
    if (m_bEjectPending) {
        m_bEjectPending = FALSE;
        if (IsDiscInSlot()) {
            m_bForcedEject = FALSE;
            CUnitStateWriter::Set(UnitState::DiscState, kDiscStateOpening);
            CExDeviceTilt::SetDVDOperation(1);
        } else {
            settle = true;
        }
    }
    if (m_bForcedEject) {
        m_bForcedEject = FALSE;
        if (IsDiscInSlot())
            CUnitStateWriter::Set(UnitState::DiscState, kDiscStateOpening);
    }
    return settle;
}

void CTiltDisc::Operation(LPARAM step)
{
    if (step == kDiscAsked) {
        if (m_bEjectPending)
            CExDeviceTilt::SetDVDOperation(1);
    } else if (step == kDiscOperating || step == kDiscLoading) {
        CExDeviceTilt::RestoreDVDAngle();
        CExDeviceTilt::SetDVDOperation(1);
    } else if (step != kDiscOpening && step != kDiscOpened) {
        CExDeviceTilt::SetDVDOperation(0);
        m_bUpgrading = FALSE;
    }
}

void CTiltDisc::UpgradeBegins(LPARAM param)
{
    CExDeviceTilt::DVDAngle();
    CExDeviceTilt::SetDVDOperation(1);
    if (param != kUpgradeWithoutFlag)
        m_bUpgrading = TRUE;
}
