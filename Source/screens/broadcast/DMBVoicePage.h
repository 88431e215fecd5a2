// The DMB channel list the voice-recognition program asks for, a page of up
// to five channel names around the current channel: page 0 the five before
// it, page 1 it and the four after, page 2 the five after those.
//
// The record (WM_COPYDATA, dwData 1055, to the window "VoiceController";
// little-endian): byte 0 is 1 when channels lie before the page, byte 1 when
// channels lie after it, then the slot size in characters (80) and the name
// count, each as two 16-bit halves (low first), then the names, 80 UTF-16
// characters each, zero-filled; only the first `count` slots are sent.
//
// A page never counts more than five names, never fewer than none, and
// never a channel outside the band: near the band's end the plain
// arithmetic would count backwards or past the last channel.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <functional>
#include <vector>

inline constexpr ULONG_PTR kDmbVoiceData = 1055;
inline constexpr int kDmbVoiceSlots = 5;
inline constexpr int kDmbVoiceSlotChars = 80;
inline constexpr int kDmbVoiceHeader = 10;

struct DmbVoicePage {
    int start = 0;
    int count = 0;
    BYTE before = 0; // channels before the page
    BYTE after = 0;  // channels after it
};

// The page p of the channels first ... last around current.
DmbVoicePage MakeDmbVoicePage(int first, int last, int current, int page);

// The bytes sent: the header and the page's names (name(i) for channel i).
std::vector<BYTE> EncodeDmbVoicePage(const DmbVoicePage& page, const std::function<IxString(int)>& name);
