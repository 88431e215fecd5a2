// The tuner's kept station lists, board/tuner.stations: two lines, "FM"
// then "AM", each with its band's stations after it, a space before each,
// in the tuner's whole form (CMicomTuner::Describe:
// "8910:60:stereo:0[:WAV]"); in a WAV file's name a space, a control
// character and '%' are written "%XX" (hexadecimal, capitals), so that the
// station stays one word.
#pragma once

#include "sim/micom/MicomTuner.h"

#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct TunerStations {
    std::vector<CMicomTuner::Station> fm;
    std::vector<CMicomTuner::Station> am;
};

// The lists of the text; a line of no band and a station that cannot be
// read are passed over.
TunerStations ParseTunerStations(std::string_view text);
// The text that reads back as the lists.
std::string TunerStationsText(const TunerStations& stations);
// Null when the text is whole lists as the tuner writes them (both lines,
// each ended, every station in its whole form), else what is wrong with it.
const char* TunerStationsFault(std::string_view text);

} // namespace sim
