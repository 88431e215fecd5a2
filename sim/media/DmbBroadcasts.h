// The DMB and DAB broadcasts the board's DMB module receives, as data: the
// regions the car may be in, each with its ensembles (a frequency index
// 0-20) and their services (television or radio, a sub channel, a name of
// at most 16 bytes in the unit's code page, a reception level 0-100, the
// media file a television service shows, the label texts a radio service
// sends in turn), and the region the car is in.
//
// Kept as text, one thing a line ('#' starts a comment line):
//
//   at Seoul
//   region Seoul
//   ensemble 12
//   tv 1 60 KBS1 | media \Storage Card\kbs1.mp4
//   radio 2 45 FM4U | label Morning show | label Traffic news
//
// "at" names the region the car is in (the first region when missing); a
// service line gives its kind, sub channel, level and name, then "| media
// PATH" and "| label TEXT" parts. A service's name is unique in its
// region. The reader refuses the whole text at its first fault, saying
// which line and why.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class DmbServiceKind : int { Television = 0, Radio = 1 };

struct DmbService {
    DmbServiceKind kind = DmbServiceKind::Television;
    int subChannel = 0;
    int level = 0;
    std::string name;  // UTF-8
    std::string media; // a unit path, UTF-8; empty: none
    std::vector<std::string> labels;
};

struct DmbEnsemble {
    int frequencyIndex = 0;
    std::vector<DmbService> services;
};

struct DmbRegion {
    std::string name;
    std::vector<DmbEnsemble> ensembles;
};

struct DmbBroadcasts {
    static constexpr int kLastFrequencyIndex = 20;
    static constexpr int kMaxLevel = 100;
    static constexpr int kMaxSubChannel = 255;
    static constexpr std::size_t kNameBytes = 16;
    static constexpr std::size_t kMaxLabelChars = 128;
    static constexpr std::size_t kMaxRegions = 64;
    static constexpr std::size_t kMaxServicesPerRegion = 512;

    std::vector<DmbRegion> regions;
    std::string at; // the region the car is in

    // The broadcasts of the text, or false with *error set.
    static bool Parse(std::string_view text, DmbBroadcasts* broadcasts, std::string* error);
    // The text Parse reads back.
    std::string Format() const;
    // Null when the text is broadcasts as Format writes them (every line
    // ended, none that Parse refuses or Format would not write), else what
    // is wrong with it.
    static const char* Fault(std::string_view text);

    // The region the car is in (null: none).
    const DmbRegion* Here() const;
    DmbRegion* FindRegion(std::string_view name);
    // The service on air here at the frequency index with that kind and sub
    // channel (null: none).
    const DmbService* Find(int frequencyIndex, int kind, int subChannel) const;
};

// The name's bytes in the unit's code page; false when it cannot be held
// there exactly.
bool DmbCodePageBytes(std::string_view utf8, std::string* bytes);

} // namespace sim
