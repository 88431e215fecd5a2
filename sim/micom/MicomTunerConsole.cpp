/*
 * Adds a "tuner" verb to the board console that sets a band's station list, lists both lists with
 * the tuned frequency and power, and arms or clears the tuner's faults. Check screens the word
 * count before Run dispatches on the second word, so the helpers read words[2] and words[3] only
 * where Check or Fault has already seen them. Each accepted station change is saved to the state
 * file, and Load puts the kept lists back into the tuner at start; an empty file name turns both
 * off.
 */
#include "sim/micom/MicomTunerConsole.h"

#include "sim/kit/BoardFile.h"
#include "sim/micom/TunerStations.h"

#include <optional>

namespace sim {

CMicomTunerConsole::CMicomTunerConsole(CMicomTuner& tuner, std::string stateFile)
    : m_tuner(tuner), m_stateFile(std::move(stateFile))
{
}

namespace {

constexpr const char* kMicomTunerConsoleUsage
    = "tuner stations FM|AM FREQ[:LEVEL[:stereo|mono[:REGION[:WAV]]]]..., tuner list, "
      "tuner fault none|fail|silent|wrong OFFSET";

} // namespace

std::vector<CConsoleRegistry::CEntry> CMicomTunerConsole::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    // The entry calls Run through this object, so the console has to stay alive while the entry is
    // registered.
    entries.push_back(console.AddVerb(ConsoleVerb{
        "tuner",
        "", // listed with wrenctl's usage
        &CMicomTunerConsole::Check,
        [this](const std::vector<std::string>& words) { return Run(words); },
    }));
    return entries;
}

bool CMicomTunerConsole::Check(const std::vector<std::string>& words, std::string* error)
{
    // "stations" needs at least a band word, "list" takes nothing after it, and "fault" needs a
    // kind; "tuner list FM" is refused with the usage text.
    const bool known = words.size() >= 2
        && ((words[1] == "stations" && words.size() >= 3) || (words[1] == "list" && words.size() == 2)
            || (words[1] == "fault" && words.size() >= 3));
    if (!known)
        *error = kMicomTunerConsoleUsage;
    return known;
}

std::string CMicomTunerConsole::Run(const std::vector<std::string>& words)
{
    // Run relies on Check having passed, so anything that is not "stations" or "list" can only be
    // "fault".
    if (words[1] == "stations")
        return Stations(words);
    if (words[1] == "list")
        return List();
    return Fault(words);
}

std::string CMicomTunerConsole::Stations(const std::vector<std::string>& words)
{
    if (words[2] != "FM" && words[2] != "AM")
        return "ERR the band is FM or AM";
    std::vector<CMicomTuner::Station> stations;
    // Stations start at the fourth word, and one bad word rejects the whole command with the tuner
    // unchanged; "tuner stations FM" with no stations empties the FM list.
    for (std::size_t i = 3; i < words.size(); ++i) {
        auto station = CMicomTuner::ParseStation(words[i]);
        if (!station)
            return "ERR not a station: " + words[i];
        stations.push_back(*station);
    }
    m_tuner.SetStations(words[2] == "FM", std::move(stations));
    // Both bands are written, not only the one that changed.
    Save();
    return "OK";
}

std::string CMicomTunerConsole::List() const
{
    std::string text;
    for (bool fm : {true, false}) {
        for (const auto& station : m_tuner.Stations(fm))
            text += std::string(fm ? "FM " : "AM ") + CMicomTuner::Describe(station) + "\n";
    }
    // The placeholder appears only when both bands are empty.
    if (text.empty())
        text = "no stations\n";
    // What the tuner is tuned to, whether or not a station is there.
    return "OK\n" + text + "tuned " + (m_tuner.IsFm() ? "FM " : "AM ") + std::to_string(m_tuner.Frequency())
        + (m_tuner.Powered() ? " on\n" : " off\n");
}

std::string CMicomTunerConsole::Fault(const std::vector<std::string>& words)
{
    const std::string& kind = words[2];
    if (kind == "none" && words.size() == 3) {
        m_tuner.ClearFaults();
    } else if (kind == "fail" && words.size() == 3) {
        m_tuner.FailNextCall();
    } else if (kind == "silent" && words.size() == 3) {
        m_tuner.KeepSilent();
    } else if (kind == "wrong" && words.size() == 4) {
        try {
            std::size_t used = 0;
            // stoi allows a leading sign, so "-50" answers 50 below the asked frequency; the
            // used-count check rejects trailing text such as "12x", and an out-of-range or
            // non-numeric word throws into the catch below.
            int offset = std::stoi(words[3], &used);
            if (used != words[3].size())
                return "ERR the offset is a number";
            m_tuner.AnswerOffBy(offset);
        } catch (const std::exception&) {
            return "ERR the offset is a number";
        }
    } else {
        return "ERR tuner fault none|fail|silent|wrong OFFSET";
    }
    return "OK";
}

void CMicomTunerConsole::Save() const
{
    // With no state file, changes live only in the tuner.
    if (m_stateFile.empty())
        return;
    KeepBoardFile(m_stateFile, TunerStationsText({m_tuner.Stations(true), m_tuner.Stations(false)}));
}

void CMicomTunerConsole::Load()
{
    // TunerStationsFault vets the text while it is read; when nothing comes back, the tuner's
    // lists are left as they were.
    const std::optional<std::string> text
        = m_stateFile.empty() ? std::nullopt : ReadBoardState(m_stateFile, kBoardFileBytes, TunerStationsFault);
    if (!text)
        return;
    // ParseTunerStations is lenient, but the text reaching here has already passed the strict
    // check.
    TunerStations stations = ParseTunerStations(*text);
    m_tuner.SetStations(true, std::move(stations.fm));
    m_tuner.SetStations(false, std::move(stations.am));
}

} // namespace sim
