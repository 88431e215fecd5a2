/*
 * Holds the per-band station-name tables and the per-region row counts, and looks up a name by
 * band, region and exact frequency. FindStationName walks the chosen table in order and returns
 * the first row matching both region and frequency, or an empty string; e.g. FM, region 23, 10490
 * finds the last FM row.
 */
#include "Source/devices/tuner/StationNames.h"

namespace devices {

namespace {

constexpr StationNameRow kFmRows[] = {
    {0, 8910, u"KBS2 FM"},
    {0, 9190, u"MBC FM4U"},
    {0, 9510, u"교통방송(TBN)"},
    {23, 10490, u"교육방송"},
};

constexpr StationNameRow kAmRows[] = {
    {0, 603, u"KBS2 라디오FM"},
    {0, 1530, u"AFN thunderAM"},
    {23, 1566, u"극동방송(FEBC) AM"},
};

// One count per region, indexed by region number; these count the full tables, not the rows listed
// above.
constexpr std::array<int, kStationRegions> kFmCounts
    = {26, 14, 8, 10, 6, 12, 10, 6, 14, 9, 8, 5, 12, 8, 8, 11, 10, 8, 2, 9, 9, 12, 11, 18};
constexpr std::array<int, kStationRegions> kAmCounts
    = {11, 4, 2, 4, 2, 5, 4, 2, 2, 2, 2, 2, 5, 3, 3, 2, 6, 2, 2, 3, 3, 4, 3, 5};

} // namespace

std::span<const StationNameRow> FmStationNames()
{
    return kFmRows;
}

std::span<const StationNameRow> AmStationNames()
{
    return kAmRows;
}

const std::array<int, kStationRegions>& FmStationRowsPerRegion()
{
    return kFmCounts;
}

const std::array<int, kStationRegions>& AmStationRowsPerRegion()
{
    return kAmCounts;
}

IxString FindStationName(bool fm, int region, int frequency)
{
    for (const StationNameRow& row : fm ? FmStationNames() : AmStationNames()) {
        if (row.region == region && row.frequency == frequency)
            return IxString(row.name);
    }
    return IxString();
}

} // namespace devices
