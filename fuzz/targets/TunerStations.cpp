// The tuner's kept station lists, board/tuner.stations, as any bytes: every
// station read is within the tuner's ranges, the lists written back read
// the same and are whole, and a text called whole is read in full (written
// back byte for byte).
#include "sim/micom/TunerStations.h"
#include "fuzz/FuzzTarget.h"

#include <string>
#include <string_view>

WREN_FUZZ_TARGET(TunerStations)
{
    if (size > (1u << 16))
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sim::TunerStations stations = sim::ParseTunerStations(text);
    for (const auto* list : {&stations.fm, &stations.am})
        for (const sim::CMicomTuner::Station& station : *list)
            FUZZ_CHECK(station.frequency > 0 && station.level >= 0 && station.level <= 127 && station.region >= 0
                       && station.wave.find(':') == std::string::npos);
    const std::string written = sim::TunerStationsText(stations);
    FUZZ_CHECK(sim::TunerStationsFault(written) == nullptr);
    const sim::TunerStations again = sim::ParseTunerStations(written);
    FUZZ_CHECK(again.fm == stations.fm && again.am == stations.am);
    if (!sim::TunerStationsFault(text))
        FUZZ_CHECK(written == text);
    return 0;
}
