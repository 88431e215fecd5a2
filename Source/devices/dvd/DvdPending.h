// The DVD bridge's requests waiting on the deck and the ticks that space its
// operations: the power hold and the eject in progress, the play requests
// waiting for their confirmation, the stored value, the next, search and
// scan presses that come too close together, the unreadable replies
// counted, the power cycle waiting to switch the deck on again, the search
// step sent and the content kind asked. Owned by the bridge (DvdBridge.h)
// and used under its lock; every tick is GetTickCount's.
#pragma once

#include "platform/base/Types.h"

namespace devices {

class DvdPending {
public:
    // The operations that must not come too close together.
    static constexpr DWORD kNextGapMs = 1000;
    static constexpr DWORD kSearchGapMs = 300;
    static constexpr DWORD kScanGapMs = 500;
    // Operation 108 this soon after an eject ends the eject, not the deck.
    static constexpr DWORD kEjectWindowMs = 11000;
    // The pause between power off and power on after a mode change.
    static constexpr DWORD kPowerCycleMs = 2000;
    // The 11th unreadable reply gives up.
    static constexpr int kUnreadableReplies = 11;

    // A connection: nothing held, no power cycle, no unreadable reply; the
    // next press counts from now.
    void Connect(DWORD now);
    // A disc's information starts: no play request, stored value or
    // content query, the power not held.
    void Initialize();
    // Whether a next or previous press, a search press or a scan turned on or off at now
    // stands far enough from the last one; it then becomes the last one.
    bool TakeNextPress(DWORD now);
    bool TakeSearchPress(DWORD now);
    bool TakeScanPress(DWORD now);
    // Whether now lies in the window after an eject that operation 108
    // ends.
    bool InEjectWindow(DWORD now) const;
    // Counts an unreadable reply: true (and the count starts again) at the
    // last one allowed.
    bool CountUnreadable();
    // The deck switched off for a power cycle at tick; whether it is due
    // to be switched on at now (the cycle then ends).
    void StartPowerCycle(DWORD tick);
    bool PowerCycleDue(DWORD now);

    bool powerHold = false;
    DWORD ejectTick = 0;
    bool playByTrackPending = false;
    bool playTargetPending = false;
    int storedValue = 0;
    int unreadable = 0;
    bool powerCyclePending = false;
    int searchStep = 0;
    int contentQueries = 0;
    // The angle key pressed while the angles were unknown: the next angle is
    // chosen once the deck has told them.
    bool angleNext = false;
    // The deck has not been switched on by the bridge, or was switched off
    // since; a disc read asked for while it starts follows its start-up;
    // the disc information was gathered since the deck was switched on.
    bool deckOff = true;
    bool readAfterStartUp = false;
    bool discRead = false;
    // The start-up was left at the empty slot's answer: a disc loaded then
    // finishes it (the model that opened the deck waits for its end).
    bool startUpCut = false;

private:
    DWORD m_nextTick = 0;
    DWORD m_searchTick = 0;
    DWORD m_scanTick = 0;
    DWORD m_powerCycleTick = 0;
};

} // namespace devices
