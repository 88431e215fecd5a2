// The file list the music screen offers the voice-recognition program: up
// to five files around the current one (the five before, from it, or the
// five after), each a file title in the message and a full path kept for
// the answer that plays one of them.
//
// The message (WM_COPYDATA, dwData kVoiceFileListData, to the window
// "VoiceController"): byte 0 has-previous, byte 1 has-next, bytes 2-3 the
// entry length in characters (260), bytes 4-5 zero, bytes 6-9 the entry
// count, then the entries of 260 wide characters each, zero-padded; all
// little-endian.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <vector>

inline constexpr int kVoiceEntries = 5;
inline constexpr int kVoiceEntryChars = 260;
inline constexpr ULONG_PTR kVoiceFileListData = 1057; // the music screen's
inline constexpr ULONG_PTR kMovieVoiceData = 1056;    // the movie screen's

// Directions of a voice list request.
enum : int {
    VFL_PREVIOUS = 0,
    VFL_CURRENT = 1,
    VFL_NEXT = 2,
};

struct CVoiceFileList {
    BOOL bHasPrevious = FALSE;
    BOOL bHasNext = FALSE;
    int nCount = 0; // entries filled
    IxString titles[kVoiceEntries];
    IxString paths[kVoiceEntries];
};

// The list of the targets around the current index for the direction
// (another direction lists from the first target). The start never lies
// below the first target.
CVoiceFileList BuildVoiceFileList(const IxStringArray& targets, int current, int direction);

// The message's bytes.
std::vector<BYTE> EncodeVoiceFileList(const CVoiceFileList& list);

// Sends the message (dwData data) from the window from to the voice
// program's window; nothing when that window is not there.
void OfferVoiceFileList(const CVoiceFileList& list, ULONG_PTR data, HWND from);
