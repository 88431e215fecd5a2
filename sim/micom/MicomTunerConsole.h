// The board console's tuner verb, which the tuner's console adds to the
// board's console:
//   tuner stations FM|AM STATION...   the band's station list (MicomTuner.h
//                                     gives the form "8910:60:stereo")
//   tuner list                        both lists, one station a line
//   tuner fault none|fail|silent|wrong OFFSET
// The station lists are kept in a file of the board's state
// (TunerStations.h) and read back when the board starts; a damaged file is
// set aside and the lists start empty.
#pragma once

#include "sim/kit/ConsoleRegistry.h"
#include "sim/micom/MicomTuner.h"

#include <string>
#include <vector>

namespace sim {

class CMicomTunerConsole {
public:
    CMicomTunerConsole(CMicomTuner& tuner, std::string stateFile);

    // Adds the verb "tuner" to the console.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);
    // The reply to a "tuner" command.
    std::string Run(const std::vector<std::string>& words);
    // Reads the kept station lists into the tuner.
    void Load();

private:
    static bool Check(const std::vector<std::string>& words, std::string* error);
    std::string Stations(const std::vector<std::string>& words);
    std::string List() const;
    std::string Fault(const std::vector<std::string>& words);
    void Save() const;

    CMicomTuner& m_tuner;
    std::string m_stateFile;
};

} // namespace sim
