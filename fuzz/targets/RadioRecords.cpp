// The radio records' loaders over any bytes. The first byte picks the
// record: bit 0 clear an FM/AM payload (bit 1: AM), set a DMB/DAB payload
// (bit 1: DAB) followed by a micom status block; the rest is the payload,
// cut or padded with zeros to its size. Whatever the bytes: a validated
// FM/AM payload names only frequencies of the plan, a decoded one holds at
// most 50 listed stations and eight presets per band and comes back
// unchanged through a write and a read; a DMB/DAB payload comes back byte
// for byte, and the status block's channel wins unless it is "none".
#include "Source/devices/tuner/TunerPort.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/RadioRecord.h"
#include "fuzz/FuzzTarget.h"
#include "platform/io/RawDisk.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

void RadioPayload(bool fm, const std::uint8_t* data, std::size_t size)
{
    std::array<BYTE, kRadioPayloadSize> payload{};
    std::memcpy(payload.data(), data, std::min(size, payload.size()));
    devices::TunerBandPlan band{};
    FUZZ_CHECK(devices::GetRadioBandPlan(fm, devices::kTunerBandNumber, &band));
    const RadioRecordPlan plan{band.first, band.last, band.step};
    const bool stands = (fm ? ValidateFMStatus : ValidateAMStatus)(plan, payload.data());
    RadioRecord record;
    const bool decoded = DecodeRadioPayload(payload.data(), &record);
    if (!stands)
        FUZZ_CHECK(decoded); // the defaults
    if (!decoded)
        return;
    for (const RadioBandRecord& b : record.bands) {
        FUZZ_CHECK(b.found.size() <= static_cast<std::size_t>(kRadioFoundSlots));
        FUZZ_CHECK(b.presets.size() == static_cast<std::size_t>(kRadioRecordPresets));
        FUZZ_CHECK(b.current >= plan.first && b.current <= plan.last && (b.current - plan.first) % plan.step == 0);
        for (int preset : b.presets)
            FUZZ_CHECK(preset <= 0 || preset % plan.step == 0);
    }
    std::array<BYTE, kRadioPayloadSize> written{};
    EncodeRadioPayload(record, written.data());
    RadioRecord back;
    FUZZ_CHECK(DecodeRadioPayload(written.data(), &back));
    for (std::size_t i = 0; i < record.bands.size(); ++i) {
        FUZZ_CHECK(back.bands[i].current == record.bands[i].current);
        FUZZ_CHECK(back.bands[i].presets == record.bands[i].presets);
        FUZZ_CHECK(back.bands[i].found == record.bands[i].found);
        FUZZ_CHECK(back.bands[i].region == record.bands[i].region);
    }
    FUZZ_CHECK(back.band == record.band);
}

void BroadcastPayload(bool dmb, const std::uint8_t* data, std::size_t size)
{
    BYTE payload[kBroadcastPayloadSize] = {};
    std::memcpy(payload, data, std::min(size, sizeof payload));
    BYTE block[kMicomBlock0Size] = {};
    if (size > sizeof payload)
        std::memcpy(block, data + sizeof payload, std::min(size - sizeof payload, sizeof block));
    const BroadcastRecord record = DecodeBroadcastPayload(payload);
    BYTE again[kBroadcastPayloadSize] = {};
    EncodeBroadcastPayload(record, again);
    FUZZ_CHECK(std::memcmp(payload, again, sizeof payload) == 0);
    const BroadcastRecord merged = MergeBroadcastBlock(dmb, record, block);
    const int blockChannel = static_cast<int>(platform::GetRawWord(block + (dmb ? B0_DMBCHANNEL : B0_DABCHANNEL)));
    FUZZ_CHECK(merged.channel == (blockChannel == -1 ? record.channel : blockChannel));
    FUZZ_CHECK(merged.videoMode == block[dmb ? B0_DMBMODE : B0_DABMODE]);
}

} // namespace

WREN_FUZZ_TARGET(RadioRecords)
{
    if (size < 1 || size > 4096)
        return 0;
    const bool second = (data[0] & 2) != 0;
    if (data[0] & 1)
        BroadcastPayload(!second, data + 1, size - 1);
    else
        RadioPayload(!second, data + 1, size - 1);
    return 0;
}
