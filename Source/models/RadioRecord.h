// The radio models' last-status records, as bytes. FM and AM
// ("Wren_FMRadio.reg", "Wren_AMRadio.reg"): a 748-byte payload, three bands,
// little-endian words:
//
//   0    current band index
//   4    current frequency of each band (3 words)
//   16   found list of each band: 50 slots per band (band x 200 bytes)
//   616  current preset index of each band (3 words)
//   628  the eight presets of each band (band x 32 bytes)
//   724  region of each band (3 words)
//   736  used found-list slots of each band, at most 50 (3 words)
//
// DMB and DAB ("Wren_DMB.reg", "Wren_DAB.reg"): an 8-byte payload, the
// current channel (-1 none) and the video mode.
//
// Everything here works on bytes read from a file and takes any content:
// counts are clamped, every access stays inside the payload.
#pragma once

#include "platform/base/Types.h"

#include <array>
#include <vector>

inline constexpr int kRadioRecordBands = 3;
inline constexpr int kRadioRecordPresets = 8;
inline constexpr int kRadioFoundSlots = 50;
inline constexpr DWORD kRadioPayloadSize = 748;
inline constexpr DWORD kRadioRecordSize = 764;
inline constexpr DWORD kBroadcastPayloadSize = 8;
inline constexpr DWORD kBroadcastRecordSize = 24;
inline constexpr const WCHAR* kFmRecordName = u"Wren_FMRadio.reg";
inline constexpr const WCHAR* kAmRecordName = u"Wren_AMRadio.reg";
inline constexpr const WCHAR* kDmbRecordName = u"Wren_DMB.reg";
inline constexpr const WCHAR* kDabRecordName = u"Wren_DAB.reg";

enum : DWORD {
    RREC_BAND = 0,
    RREC_CURRENT = 4,
    RREC_FOUND = 16,
    RREC_PRESETINDEX = 616,
    RREC_PRESETS = 628,
    RREC_REGION = 724,
    RREC_FOUNDCOUNT = 736,
};

struct RadioBandRecord {
    int current = -1;
    int currentPreset = -1;
    int region = -1;
    std::vector<int> presets;
    std::vector<int> found;
};

struct RadioRecord {
    int band = 0;
    std::array<RadioBandRecord, kRadioRecordBands> bands;
};

// The plan of the band a record belongs to.
struct RadioRecordPlan {
    int first;
    int last;
    int step;
};

// Writes the defaults of the FM (fm) or AM record over the whole payload.
void DefaultRadioPayload(bool fm, BYTE* payload);
// Check an FM or AM payload read from a file against the band's plan: each
// band's current frequency must be a frequency of the plan and its
// found-list count 0 ... 50, and each preset is rounded down to a multiple
// of the step. Answer true when the payload stands (presets possibly
// rounded); false when it was replaced by that band's defaults.
bool ValidateFMStatus(const RadioRecordPlan& plan, BYTE* payload);
bool ValidateAMStatus(const RadioRecordPlan& plan, BYTE* payload);
// Reads the payload; false when a preset or a listed frequency is -1 (the
// record is unusable). The found-list count is clamped to 0 ... 50.
bool DecodeRadioPayload(const BYTE* payload, RadioRecord* record);
// Writes the whole payload; at most 50 found-list entries are written and
// counted, at most eight presets (missing ones are 0).
void EncodeRadioPayload(const RadioRecord& record, BYTE* payload);

struct BroadcastRecord {
    int channel = -1;
    int videoMode = 0;
};

void DefaultBroadcastPayload(BYTE* payload);
BroadcastRecord DecodeBroadcastPayload(const BYTE* payload);
void EncodeBroadcastPayload(const BroadcastRecord& record, BYTE* payload);
// What a DMB (dmb) or DAB model starts with: the record, then the status
// block's channel when it names one, and its video-mode byte.
BroadcastRecord MergeBroadcastBlock(bool dmb, const BroadcastRecord& record, const BYTE* block0);
// The status block's copies of a DMB or DAB model's channel and video mode.
void PutBroadcastBlock(bool dmb, const BroadcastRecord& record, BYTE* block0);
