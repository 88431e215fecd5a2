/*
 * Converts the FM/AM and DMB/DAB last-status payloads between raw bytes and the RadioRecord and
 * BroadcastRecord structures, and writes their defaults. Every access goes through Word and
 * RadioRecordPutWord at offsets built from the RREC_ fields. Per-band fields are three words four
 * bytes apart, and preset and found lists are per-band blocks. ValidateFMStatus and
 * ValidateAMStatus check a payload against a band plan and may replace it with defaults.
 * DecodeRadioPayload reads a payload into a record and EncodeRadioPayload writes one back. The
 * broadcast functions also copy channel and video mode to and from a status block.
 */
#include "Source/models/RadioRecord.h"

#include "Source/models/ModelCenter.h"
#include "platform/io/RawDisk.h"

#include <algorithm>
#include <cstring>

namespace {

// Preset rows: DefaultRadioPayload uses row 1 for band 1 and row 0 for bands 0 and 2.
constexpr int kFmDefaults[2][kRadioRecordPresets] = {
    {8750, 8910, 9190, 9590, 9810, 10270, 10770, 10800},
    {8810, 8890, 9270, 9490, 9590, 9710, 9990, 10770},
};
// Default current frequency of each band, indexed by band.
constexpr int kFmDefaultCurrent[kRadioRecordBands] = {8750, 8810, 8750};
constexpr int kAmDefaults[2][kRadioRecordPresets] = {
    {603, 639, 711, 792, 900, 972, 1134, 1251},
    {531, 891, 1026, 1161, 1260, 1404, 1503, 1602},
};
constexpr int kAmDefaultCurrent[kRadioRecordBands] = {603, 891, 639};
// A word of -1 marks a missing preset, found frequency or broadcast channel.
constexpr int kNone = -1;

int Word(const BYTE* payload, DWORD offset)
{
    return static_cast<int>(platform::GetRawWord(payload + offset));
}

void RadioRecordPutWord(BYTE* payload, DWORD offset, int value)
{
    platform::PutRawWord(payload + offset, static_cast<DWORD>(value));
}

DWORD BandWord(DWORD field, int band)
{
    // Offset of a per-band word: band 2 of RREC_CURRENT is 4 + 8 = 12, just below RREC_FOUND at
    // 16.
    return field + 4 * static_cast<DWORD>(band);
}

DWORD PresetOffset(int band, int index)
{
    // Each band's eight presets take 32 bytes: band 2, index 7 lands at 628 + 64 + 28 = 720, the
    // last word before RREC_REGION.
    return RREC_PRESETS + static_cast<DWORD>(band * kRadioRecordPresets * 4 + index * 4);
}

DWORD FoundOffset(int band, int index)
{
    // Each band has 50 four-byte slots: band 2, slot 49 lands at 16 + 400 + 196 = 612, the last
    // word before RREC_PRESETINDEX.
    return RREC_FOUND + static_cast<DWORD>(band * kRadioFoundSlots * 4 + index * 4);
}

} // namespace

void DefaultRadioPayload(bool fm, BYTE* payload)
{
    // Zeroing first leaves band index, preset indexes and regions at 0; each band's found list is
    // seeded with its eight presets and counted as eight, and found slots 8 to 49 stay zero.
    std::memset(payload, 0, kRadioPayloadSize);
    const auto& presets = fm ? kFmDefaults : kAmDefaults;
    const int* current = fm ? kFmDefaultCurrent : kAmDefaultCurrent;
    for (int band = 0; band < kRadioRecordBands; ++band) {
        const int* row = presets[band == 1 ? 1 : 0];
        RadioRecordPutWord(payload, BandWord(RREC_CURRENT, band), current[band]);
        for (int i = 0; i < kRadioRecordPresets; ++i) {
            RadioRecordPutWord(payload, PresetOffset(band, i), row[i]);
            RadioRecordPutWord(payload, FoundOffset(band, i), row[i]);
        }
        RadioRecordPutWord(payload, BandWord(RREC_FOUNDCOUNT, band), kRadioRecordPresets);
    }
}

namespace {

bool ValidateBands(bool fm, const RadioRecordPlan& plan, BYTE* payload)
{
    // Bands are checked in order and the first bad one overwrites the whole payload with defaults,
    // including any presets of earlier bands already rounded.
    for (int band = 0; band < kRadioRecordBands; ++band) {
        const int current = Word(payload, BandWord(RREC_CURRENT, band));
        // The writer never counts more than the slots: a count beyond them
        // is a damaged record.
        const int count = Word(payload, BandWord(RREC_FOUNDCOUNT, band));
        if (count < 0 || count > kRadioFoundSlots) {
            DefaultRadioPayload(fm, payload);
            return false;
        }
        // The whole plan is valid, its last frequency included: a unit left
        // on the band's end keeps its record.
        if (plan.step <= 0 || current < plan.first || current > plan.last || (current - plan.first) % plan.step != 0) {
            DefaultRadioPayload(fm, payload);
            return false;
        }
        for (int i = 0; i < kRadioRecordPresets; ++i) {
            const int preset = Word(payload, PresetOffset(band, i));
            // Positive presets are rounded down to a multiple of the step, not to an offset from
            // plan.first: step 10 turns 8755 into 8750; zero and negative presets, -1 included,
            // are left alone.
            if (preset > 0)
                RadioRecordPutWord(payload, PresetOffset(band, i), preset - preset % plan.step);
        }
    }
    return true;
}

} // namespace

bool ValidateFMStatus(const RadioRecordPlan& plan, BYTE* payload)
{
    return ValidateBands(true, plan, payload);
}

bool ValidateAMStatus(const RadioRecordPlan& plan, BYTE* payload)
{
    return ValidateBands(false, plan, payload);
}

bool DecodeRadioPayload(const BYTE* payload, RadioRecord* record)
{
    // The record is built locally and copied out only when every read succeeds, so *record is
    // untouched on false; a null record makes this a check only.
    RadioRecord out;
    out.band = Word(payload, RREC_BAND);
    for (int band = 0; band < kRadioRecordBands; ++band) {
        RadioBandRecord& b = out.bands[static_cast<std::size_t>(band)];
        b.current = Word(payload, BandWord(RREC_CURRENT, band));
        b.currentPreset = Word(payload, BandWord(RREC_PRESETINDEX, band));
        b.region = Word(payload, BandWord(RREC_REGION, band));
        for (int i = 0; i < kRadioRecordPresets; ++i) {
            const int preset = Word(payload, PresetOffset(band, i));
            if (preset == kNone)
                return false;
            b.presets.push_back(preset);
        }
        // A count past 50 reads only 50 slots and a negative one none, so the reads stay inside
        // the found area.
        const int count = std::clamp(Word(payload, BandWord(RREC_FOUNDCOUNT, band)), 0, kRadioFoundSlots);
        for (int i = 0; i < count; ++i) {
            const int frequency = Word(payload, FoundOffset(band, i));
            if (frequency == kNone)
                return false;
            b.found.push_back(frequency);
        }
    }
    if (record)
        *record = std::move(out);
    return true;
}

void EncodeRadioPayload(const RadioRecord& record, BYTE* payload)
{
    RadioRecordPutWord(payload, RREC_BAND, record.band);
    for (int band = 0; band < kRadioRecordBands; ++band) {
        const RadioBandRecord& b = record.bands[static_cast<std::size_t>(band)];
        RadioRecordPutWord(payload, BandWord(RREC_CURRENT, band), b.current);
        RadioRecordPutWord(payload, BandWord(RREC_PRESETINDEX, band), b.currentPreset);
        RadioRecordPutWord(payload, BandWord(RREC_REGION, band), b.region);
        for (int i = 0; i < kRadioRecordPresets; ++i) {
            // Presets past the vector's size are written as 0 and extra ones are dropped.
            const int preset = i < static_cast<int>(b.presets.size()) ? b.presets[static_cast<std::size_t>(i)] : 0;
            RadioRecordPutWord(payload, PresetOffset(band, i), preset);
        }
        // Found slots past the written count keep whatever the payload already held.
        const int count = std::min(static_cast<int>(b.found.size()), kRadioFoundSlots);
        for (int i = 0; i < count; ++i)
            RadioRecordPutWord(payload, FoundOffset(band, i), b.found[static_cast<std::size_t>(i)]);
        RadioRecordPutWord(payload, BandWord(RREC_FOUNDCOUNT, band), count);
    }
}

// ---------------------------------------------------------------------------
// DMB and DAB

void DefaultBroadcastPayload(BYTE* payload)
{
    // The default record gives channel -1 and video mode 0.
    EncodeBroadcastPayload(BroadcastRecord{}, payload);
}

BroadcastRecord DecodeBroadcastPayload(const BYTE* payload)
{
    return BroadcastRecord{Word(payload, 0), Word(payload, 4)};
}

void EncodeBroadcastPayload(const BroadcastRecord& record, BYTE* payload)
{
    RadioRecordPutWord(payload, 0, record.channel);
    RadioRecordPutWord(payload, 4, record.videoMode);
}

BroadcastRecord MergeBroadcastBlock(bool dmb, const BroadcastRecord& record, const BYTE* block0)
{
    // Without a block the record comes back as is; a block channel of -1 keeps the record's
    // channel, while the block's video-mode byte is always taken, as an unsigned byte.
    BroadcastRecord out = record;
    if (!block0)
        return out;
    const int channel = Word(block0, dmb ? B0_DMBCHANNEL : B0_DABCHANNEL);
    if (channel != kNone)
        out.channel = channel;
    out.videoMode = block0[dmb ? B0_DMBMODE : B0_DABMODE];
    return out;
}

void PutBroadcastBlock(bool dmb, const BroadcastRecord& record, BYTE* block0)
{
    // Nothing is written without a block; the video mode is stored in one byte, so only its low
    // eight bits survive.
    if (!block0)
        return;
    RadioRecordPutWord(block0, dmb ? B0_DMBCHANNEL : B0_DABCHANNEL, record.channel);
    block0[dmb ? B0_DMBMODE : B0_DABMODE] = static_cast<BYTE>(record.videoMode);
}
