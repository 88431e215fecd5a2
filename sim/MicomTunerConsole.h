// The board console's tuner verbs, kept apart from the board's command
// table so they move as one piece:
//   tuner stations FM|AM STATION...   the band's station list (MicomTuner.h
//                                     gives the form "8910:60:stereo")
//   tuner list                        both lists, one station a line
//   tuner fault none|fail|silent|wrong OFFSET
// The station lists are kept in a file of the board's state and read back
// when the board starts.
#pragma once

#include "sim/MicomTuner.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

class CMicomTunerConsole {
public:
    CMicomTunerConsole(CMicomTuner& tuner, std::string stateFile);

    // The reply to the words, or none when they are not a tuner verb.
    std::optional<std::string> Run(const std::vector<std::string>& words);
    // Reads the kept station lists into the tuner.
    void Load();

private:
    std::string Stations(const std::vector<std::string>& words);
    std::string List() const;
    std::string Fault(const std::vector<std::string>& words);
    void Save() const;

    CMicomTuner& m_tuner;
    std::string m_stateFile;
};

} // namespace sim
