// CTiltDisc: the disc's way out through the tilt, and the deck's work, as
// the shell follows them. The tilt key held (or a disc error) plans the
// eject: with a disc in the slot it is pending and runs once the tilt's
// move to the second disc angle has ended (a disc angle refused while the
// deck works is asked again once it is free); without one the next move's
// end looks for a disc again. The deck's operation steps hold the motor still while
// it works; a firmware upgrade of the tilt is remembered until the deck
// reports its work done. Every motor command goes through the tilt device;
// what the disc player does, the DVD model (when it exists) is told.
// User-interface thread only.
#pragma once

#include "platform/base/Types.h"

class IxDVDModel;

class CTiltDisc {
public:
    // The tilt status record's disc word: a disc is in the slot.
    static BOOL IsDiscInSlot();

    // The DVD model, when one is made; null otherwise.
    static IxDVDModel* DvdModel();
    // The DVD model's command (DvdOperation) with its value; nothing
    // without the model.
    static void DvdCommand(int operation, LPARAM value);

    // The DVD model's eject; without the model (the deck not used since
    // the unit started, so still off) the deck's own eject.
    static void EjectDisc();
    // The disc is to go out: pending with a disc in the slot (the deck
    // holds its power meanwhile), else forced (the next move's end looks
    // again).
    void PlanEject();
    // The position a move's end reports is the second disc angle, where a
    // pending eject runs.
    static bool IsEjectAngle(LPARAM position);
    // A commanded move ended at the position: a pending eject runs there
    // (the deck ejects, the disc state says opening and the deck works);
    // true when the disc had left meanwhile and the tilt has to settle. The
    // end of another move (the deck's own disc angle, a stop) leaves the
    // eject pending, its disc angle asked again once the deck is free. A
    // forced eject ejects whatever the slot holds.
    bool MoveEnded(LPARAM position);
    // The disc angle that brings a pending eject was refused while the deck
    // worked: it is asked again once the deck is free.
    void AngleRefused();
    // The deck reported a step of its operation (FID_EXT_TILT_DVDOPER);
    // true when the deck is free and a refused disc angle is due again.
    bool Operation(LPARAM step);
    // The deck's firmware upgrade, as its page tells it (param: the
    // upgrade status): while it runs the tilt stands at the disc angle and
    // the deck works; its end (2) leaves the deck free and the screen at
    // its angle again. True when a refused disc angle is due again.
    bool Upgrade(LPARAM param);

    BOOL IsEjectPending() const { return m_bEjectPending; }
    BOOL IsForcedEject() const { return m_bForcedEject; }
    BOOL IsUpgrading() const { return m_bUpgrading; }

private:
    // The deck is free: no disc operation, no upgrade; true when a refused
    // disc angle is due again.
    bool DeckFree();

    BOOL m_bEjectPending = FALSE; // the disc goes out once the tilt is open
    BOOL m_bForcedEject = FALSE;  // the tilt key found no disc: the next move end ejects
    BOOL m_bUpgrading = FALSE;    // the tilt's firmware upgrade runs
    BOOL m_bAngleWaits = FALSE;   // the pending eject's disc angle waits for the deck
};
