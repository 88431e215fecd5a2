// The station names the radio shows, by region (0 to 23, the regions of the
// radio screens) and frequency, one table per band. The look-up takes the
// first row of the region with that frequency; a name repeats across rows.
//
// The tables hold the rows known to this build (see Source/devices/README.md);
// the per-region row counts of the full tables are kept beside them.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <array>
#include <span>

namespace devices {

inline constexpr int kStationRegions = 24;

struct StationNameRow {
    int region;
    int frequency;
    const char16_t* name;
};

std::span<const StationNameRow> FmStationNames();
std::span<const StationNameRow> AmStationNames();
// Rows per region of the full tables (246 FM rows, 83 AM rows).
const std::array<int, kStationRegions>& FmStationRowsPerRegion();
const std::array<int, kStationRegions>& AmStationRowsPerRegion();

// The name of the station, or an empty string.
IxString FindStationName(bool fm, int region, int frequency);

} // namespace devices
