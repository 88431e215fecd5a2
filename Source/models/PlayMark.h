// The mark of the media file in play, so that a file that ends the process
// (a decoder's crash) is never the one the unit starts on again: the music
// record keeps the file, and without the mark every start would play it and
// end again.
//
// The player's start marks the file before it opens it, and the mark is
// cleared once the file has played a moment (the player's timer of
// kMomentMs, run while it plays), to its end, or when the model gives its
// source up (an orderly stop: another source, ACC off, the unit's end). The mark lives
// in a small kept file of its own, "\NAND\DATA\Wren_InPlay.dat" (the file's
// unit path as UTF-16LE, nothing when no file is in play), written through
// the kept-file writer: a mark that was written outlives a power cut. The
// first start of the process reads it: a mark found names the file that was
// in play when the process last ended, and the first start of that file is
// refused once (the model goes on with the next; when its scan has found no
// other yet, the start waits for the next file the scan finds, and plays
// none when the scan ends without one).
//
// The user-interface thread's only.
#pragma once

#include "platform/base/Types.h"

class CPlayMark {
public:
    // How long a file plays before its mark is cleared; its address is
    // the id of the player's timer for it (IxTimerId).
    static constexpr int kMomentMs = 5000;

    // The player starts on the file: FALSE when the mark found at the
    // process's start names it (the file is to be skipped, and the mark is
    // forgotten); else TRUE with the mark naming it.
    static BOOL Start(LPCWSTR file);
    // A file is marked.
    static BOOL IsMarked();
    // The file in play has played a moment, to its end, or was let go in
    // order: no mark.
    static void Played();
    // What was read is forgotten: the next Start reads the mark again, as
    // the process's first start does.
    static void Forget();
};
