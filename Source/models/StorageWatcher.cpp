/*
 * Reports storage and unit devices to the device manager. USB volume notices go on to the base
 * class, while card notices arrive another way. A card that comes or goes sets one of two named
 * events: the left event for DEVNO_SD0 and the right one for DEVNO_SD1. The probes read the unit
 * link's state words, and a USB mount that gives up is passed to the connection driver. The
 * constructor makes the events and the destructor closes whichever of them were made.
 */
#include "Source/models/StorageWatcher.h"

#include "Lib_cpp/core/Utility.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/os/Sync.h"

StorageWatcher::StorageWatcher() : IxDeviceManager(FALSE)
{
    // Both events reset automatically and start unsignalled. If a create fails, the handle stays
    // null, and SignalCard and the destructor check for that.
    m_hLeftEvent = CreateEventW(nullptr, FALSE, FALSE, kSdLeftEventName);
    m_hRightEvent = CreateEventW(nullptr, FALSE, FALSE, kSdRightEventName);
}

StorageWatcher::~StorageWatcher()
{
    if (m_hRightEvent)
        CloseHandle(m_hRightEvent);
    if (m_hLeftEvent)
        CloseHandle(m_hLeftEvent);
}

// Picks the card that holds the navigation program. If only the second card has it, DEVNO_SD0
// gives DEVNO_SD1 and DEVNO_SD1 gives DEVNO_SD0. If the first card has it, each alias keeps its
// own card. A non-card alias, or neither file, gives 0.
int StorageWatcher::PreferredTarget(int alias)
{
    if (alias != DEVNO_SD0 && alias != DEVNO_SD1)
        return 0;
    // The first card is looked at first for both aliases.
    if (IxFileExists(kNaviProgramOnFirstCard))
        return alias == DEVNO_SD0 ? DEVNO_SD0 : DEVNO_SD1;
    if (IxFileExists(kNaviProgramOnSecondCard))
        return alias == DEVNO_SD0 ? DEVNO_SD1 : DEVNO_SD0;
    return 0;
}

void StorageWatcher::OnVolumeNotice(int device, BOOL arrived)
{
    // The cards' notices come from the board's messages to the main window.
    if (device == DEVNO_USB)
        IxDeviceManager::OnVolumeNotice(device, arrived);
}

// Any other device number, or a handle that could not be made, is ignored.
void StorageWatcher::SignalCard(int device)
{
    if (device == DEVNO_SD0 && m_hLeftEvent)
        EventModify(m_hLeftEvent, EVENT_SET);
    else if (device == DEVNO_SD1 && m_hRightEvent)
        EventModify(m_hRightEvent, EVENT_SET);
}

void StorageWatcher::OnPresent(int device)
{
    SignalCard(device);
}

void StorageWatcher::OnAbsent(int device)
{
    SignalCard(device);
}

// Only a USB mount that gives up is passed to the connection driver; nothing is returned from it.
void StorageWatcher::OnMountGaveUp(int device)
{
    if (device == DEVNO_USB)
        GetUnitLink().m_hConnection.Ioctl(static_cast<DWORD>(ConnectionIoctl::GiveUp), nullptr, 0, nullptr, 0, nullptr);
}

// Only index 0 (the first card's state word) can be present.
BOOL StorageWatcher::ProbeStorage(int index)
{
    return index == 0 ? GetUnitLink().Get(UnitState::FirstSdCard) != 0 : FALSE;
}

BOOL StorageWatcher::ProbeCamera(int index)
{
    const CUnitLink& link = GetUnitLink();
    if (index == 0)
        return link.Get(UnitState::RearCamera) != 0;
    if (index == 1)
        return link.Get(UnitState::Camera71) != 0;
    return FALSE;
}

BOOL StorageWatcher::ProbeOther(int number)
{
    const CUnitLink& link = GetUnitLink();
    switch (number) {
    case DEVNO_ACC:
        return link.Get(UnitState::AccOn) != 0;
    case DEVNO_101:
        return link.Get(UnitState::Device101) != 0;
    case DEVNO_PARK:
        return link.Get(UnitState::ParkBrake) != 0;
    default:
        return FALSE;
    }
}

// The second argument is ignored, so readiness is the same as presence.
BOOL StorageWatcher::ProbeCameraReady(int index, int)
{
    return ProbeCamera(index);
}

BOOL StorageWatcher::ProbeOtherReady(int number, int)
{
    return ProbeOther(number);
}
