// The one sender of the screen's tilt commands: each writes one command
// byte to the micom ("NEC1:"), which drives the motor. Four words of the
// whole process describe the tilt: the screen was sent fully open, a disc
// removal waits for the screen to open, a move runs that the micom has not
// reported ended, and the disc deck is busy (then no command is sent, not
// even a stop). Each word starts unset (-1); constructing an instance sets
// the unset words to 0, and every user constructs one before it reads a
// word or sends a command. User-interface thread only.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/MicomDriver.h"

class CExDeviceTilt {
public:
    CExDeviceTilt() { NormalizeState(); }

    // Unset state words become 0.
    static void NormalizeState();

    // Sends one command: the remove-disc request ends (sent or not); while
    // the deck is busy nothing is sent and the answer is FALSE, else the
    // micom's answer.
    static BOOL SendCommand(TiltCommand command);

    // One per command; each changes its state words first, then sends.
    static BOOL Stop() { return SendCommand(TiltCommand::Stop); }
    static BOOL MoveUp() { return SendCommand(TiltCommand::MoveUp); }
    static BOOL MoveDown() { return SendCommand(TiltCommand::MoveDown); }
    static BOOL FullOpen();
    static BOOL FullClose();
    static BOOL LastAngle();
    static BOOL BasicAngle() { return SendCommand(TiltCommand::BasicAngle); }
    static BOOL AdjustUp() { return SendCommand(TiltCommand::AdjustUp); }
    static BOOL AdjustDown() { return SendCommand(TiltCommand::AdjustDown); }
    static BOOL StoreMemory() { return SendCommand(TiltCommand::StoreMemory); }
    static BOOL RecallMemory();
    static BOOL StoreMemo() { return SendCommand(TiltCommand::StoreMemo); }
    static BOOL RecallMemo();
    static BOOL DVDAngle() { return SendCommand(TiltCommand::DVDAngle); }
    static BOOL DVDAngle2() { return SendCommand(TiltCommand::DVDAngle2); }
    // Back to the disc angle after a move: nothing to do (TRUE) unless a
    // move runs; else a stop, then the disc angle (its answer).
    static BOOL RestoreDVDAngle();

    static int IsFullOpen();
    static int IsRemoveDiscPending();
    static void SetRemoveDiscPending(int value);
    static int IsMoving();
    static void SetMoved(int value);
    static int IsDVDOperation();
    static void SetDVDOperation(int value);
    // Every word back to unset, as at the start of the process.
    static void ResetState();
};
