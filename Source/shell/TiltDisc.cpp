#include "Source/shell/TiltDisc.h"

#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/devices/dvd/ExDeviceDVD.h"
#include "Source/devices/tilt/ExDeviceTilt.h"
#include "Source/models/DVDModel.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/MicomDriver.h"
#include "platform/io/RawDisk.h"

namespace {

// The values of FID_EXT_TILT_DVDOPER the board's disc reports give.
constexpr LPARAM kDiscOperating = 1;
constexpr LPARAM kDiscAsked = 2;
constexpr LPARAM kDiscLoading = 3;
constexpr LPARAM kDiscOpening = 5;
constexpr LPARAM kDiscOpened = 6;
// The upgrade page's status once the deck's upgrade has ended.
constexpr LPARAM kUpgradeEnded = 2;
// The DVD model's disc status that tells the deck holds its power.
constexpr int kPowerHoldStatus = 2;

} // namespace

BOOL CTiltDisc::IsDiscInSlot()
{
    return GetUnitLink().IsDiscInSlot();
}

IxDVDModel* CTiltDisc::DvdModel()
{
    return CenterModelOf<IxDVDModel>(MODELID_DVD);
}

void CTiltDisc::DvdCommand(int operation, LPARAM value)
{
    if (IxDVDModel* dvd = DvdModel())
        dvd->SendCommand(operation, value);
}

void CTiltDisc::EjectDisc()
{
    if (IxDVDModel* dvd = DvdModel()) {
        dvd->EjectDisc();
        return;
    }
    // No DVD model yet: the unit has not switched the deck on since it
    // started, and a deck switched off takes the eject at once, as the
    // bridge sends it to a deck that is off.
    devices::CExDeviceDVD deck;
    if (deck.Open(u"DVD1:"))
        deck.Eject();
}

void CTiltDisc::PlanEject()
{
    if (IsDiscInSlot()) {
        m_bEjectPending = TRUE;
        DvdCommand(static_cast<int>(devices::DvdOperation::PowerHold), 1);
    } else {
        m_bForcedEject = TRUE;
    }
}

void CTiltDisc::AngleRefused()
{
    if (m_bEjectPending)
        m_bAngleWaits = TRUE;
}

bool CTiltDisc::IsEjectAngle(LPARAM position)
{
    return position == static_cast<LPARAM>(kTiltDiscAngle2);
}

bool CTiltDisc::MoveEnded(LPARAM position)
{
    bool settle = false;
    if (m_bEjectPending && !IsEjectAngle(position) && IsDiscInSlot()) {
        // Not the eject's move: the disc stays in until the tilt stands at
        // the second disc angle.
        m_bAngleWaits = TRUE;
    } else if (m_bEjectPending) {
        m_bEjectPending = FALSE;
        m_bAngleWaits = FALSE;
        if (IsDiscInSlot()) {
            m_bForcedEject = FALSE;
            EjectDisc();
            CUnitStateWriter::Set(UnitState::DiscState, static_cast<int>(BoardDiscValue::Opening));
            CExDeviceTilt::SetDVDOperation(1);
        } else {
            settle = true;
        }
    }
    if (m_bForcedEject) {
        m_bForcedEject = FALSE;
        EjectDisc();
        if (IsDiscInSlot())
            CUnitStateWriter::Set(UnitState::DiscState, static_cast<int>(BoardDiscValue::Opening));
    }
    return settle;
}

bool CTiltDisc::Operation(LPARAM step)
{
    if (step == kDiscAsked) {
        // The deck holding its power counts as its work, as a pending
        // eject does.
        IxDVDModel* dvd = DvdModel();
        if (m_bEjectPending || (dvd && dvd->DiscStatus(kPowerHoldStatus) != 0))
            CExDeviceTilt::SetDVDOperation(1);
    } else if (step == kDiscOperating || step == kDiscLoading) {
        CExDeviceTilt::RestoreDVDAngle();
        CExDeviceTilt::SetDVDOperation(1);
    } else if (step == kDiscOpening || step == kDiscOpened) {
        DvdCommand(static_cast<int>(devices::DvdOperation::Loader),
                   static_cast<int>(devices::DvdLoaderOperation::EjectTick));
    } else {
        return DeckFree();
    }
    return false;
}

bool CTiltDisc::DeckFree()
{
    CExDeviceTilt::SetDVDOperation(0);
    m_bUpgrading = FALSE;
    // The eject planned while the deck worked goes on now.
    const bool again = m_bAngleWaits && m_bEjectPending;
    m_bAngleWaits = FALSE;
    return again;
}

bool CTiltDisc::Upgrade(LPARAM param)
{
    if (param == kUpgradeEnded) {
        // The deck's work is over and the disc stays in the slot, where no
        // loader step will tell the deck free: it is free now, and the
        // screen goes back to its angle.
        const bool again = DeckFree();
        CExDeviceTilt::LastAngle();
        return again;
    }
    CExDeviceTilt::DVDAngle();
    CExDeviceTilt::SetDVDOperation(1);
    m_bUpgrading = TRUE;
    return false;
}
