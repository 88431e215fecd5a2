/*
 * Simulates a radio tuner that answers fixed-size frames. Read takes a command in buffer[0] with
 * five decimal digits after it and answers in place, digits first and then a status byte. Write
 * starts a seek or a BSM search, or stops one. A search fills m_reports, a queue that a kBsm Read
 * drains one report at a time, and each report is announced through the report signal. Each band's
 * stations come from SetStations sorted by frequency; m_faults holds rules that refuse a call,
 * shift a tuned frequency or withhold report signals, and callbacks run with m_lock released.
 */
#include "sim/micom/MicomTuner.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace sim {

namespace {

// The tuner frames (see the radio bridge's port): a command byte, five
// decimal digit values, a status byte, and in 7-byte frames one more byte.
constexpr BYTE kTune = 0x20;
constexpr BYTE kSeekUp = 0x25;
constexpr BYTE kSeekDown = 0x26;
constexpr BYTE kBsm = 0x27;
constexpr BYTE kSelectBand = 0x28;
constexpr BYTE kStop = 0x2E;
constexpr BYTE kRead = 0x2F;
// The two frame sizes; a long frame's extra byte, at index kShort, carries the band, the read's
// zero, or the BSM report's last flag.
constexpr DWORD kShort = 6;
constexpr DWORD kLong = 7;
constexpr int kMicomTunerDigits = 5;
// Written into a BSM report's extra byte when it is the search's last report.
constexpr BYTE kLastReport = 0xED;
// The band byte for AM; any other value selects FM.
constexpr BYTE kBandAm = 1;
constexpr int kMaxFrequency = 99999;
constexpr int kWaveField = 4; // fields before a station's WAV file

int DigitsValue(const BYTE* digits)
{
    // Digits are values 0 to 9, not characters, most significant first, and any byte above 9
    // counts as 0: {0, 9, 8, 1, 0} gives 9810.
    int value = 0;
    for (int i = 0; i < kMicomTunerDigits; ++i)
        value = value * 10 + (digits[i] > 9 ? 0 : digits[i]);
    return value;
}

void PutDigits(BYTE* digits, int value)
{
    // Clamped to fit five digits: 123456 writes 99999 and -3 writes 00000.
    value = std::clamp(value, 0, kMaxFrequency);
    for (int i = kMicomTunerDigits - 1; i >= 0; --i) {
        digits[i] = static_cast<BYTE>(value % 10);
        value /= 10;
    }
}

} // namespace

// Parses "frequency[:level[:stereo|mono[:region[:wave]]]]", e.g. "9810:40:stereo:2:news.wav";
// omitted fields keep Station's defaults, and more than five fields are refused.
std::optional<CMicomTuner::Station> CMicomTuner::ParseStation(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, ':');)
        parts.push_back(part);
    if (parts.empty() || parts.size() > 5)
        return std::nullopt;
    Station station;
    try {
        std::size_t used = 0;
        // stoi throws on a field that is not a number or is out of int range, which the catch
        // below turns into a refusal; used must also reach the field's end, so "98x" is refused.
        station.frequency = std::stoi(parts[0], &used);
        if (used != parts[0].size() || station.frequency <= 0 || station.frequency > kMaxFrequency)
            return std::nullopt;
        if (parts.size() > 1) {
            station.level = std::stoi(parts[1], &used);
            if (used != parts[1].size() || station.level < 0 || station.level > 127)
                return std::nullopt;
        }
        if (parts.size() > 2) {
            if (parts[2] != "stereo" && parts[2] != "mono")
                return std::nullopt;
            station.stereo = parts[2] == "stereo";
        }
        if (parts.size() > 3) {
            station.region = std::stoi(parts[3], &used);
            if (used != parts[3].size() || station.region < 0)
                return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The wave name is kept as written.
    if (parts.size() > 4)
        station.wave = parts[4];
    return station;
}

std::string CMicomTuner::Describe(const Station& station)
{
    // Writes the first four fields even when they were defaulted, in the form ParseStation reads
    // back.
    std::string text = std::to_string(station.frequency) + ":" + std::to_string(station.level) + ":"
        + (station.stereo ? "stereo" : "mono") + ":" + std::to_string(station.region);
    if (!station.wave.empty())
        text += ":" + station.wave;
    return text;
}

std::string CMicomTuner::WithWaveIn(const std::string& text, const std::string& folder)
{
    // The WAV file is the fifth field: after the fourth colon.
    std::size_t field = 0;
    // Text with fewer than four colons has no wave field and is returned unchanged.
    for (int colons = 0; colons < kWaveField; ++colons) {
        field = text.find(':', field);
        if (field == std::string::npos)
            return text;
        ++field;
    }
    const std::filesystem::path wave(text.substr(field));
    // An empty or absolute wave path, or an empty folder, leaves the text as is; otherwise
    // "9810:40:stereo:2:news.wav" in folder "st" becomes "9810:40:stereo:2:st/news.wav", using the
    // platform's separator.
    if (wave.empty() || wave.is_absolute() || folder.empty())
        return text;
    return text.substr(0, field) + (std::filesystem::path(folder) / wave).lexically_normal().string();
}

void CMicomTuner::SetReportSignal(std::function<void()> signal)
{
    std::lock_guard lock(m_lock);
    m_signal = std::move(signal);
}

void CMicomTuner::SetStereoSignal(std::function<void(bool)> signal)
{
    std::lock_guard lock(m_lock);
    m_stereo = std::move(signal);
}

void CMicomTuner::SetStations(bool fm, std::vector<Station> stations)
{
    // Sorted before the lock is taken; Search's seek and the BSM report order both rely on
    // ascending frequency.
    std::sort(stations.begin(), stations.end(),
              [](const Station& a, const Station& b) { return a.frequency < b.frequency; });
    std::lock_guard lock(m_lock);
    (fm ? m_fm : m_am) = std::move(stations);
}

std::vector<CMicomTuner::Station> CMicomTuner::Stations(bool fm) const
{
    std::lock_guard lock(m_lock);
    return fm ? m_fm : m_am;
}

const CMicomTuner::Station* CMicomTuner::Find(int frequency) const
{
    // The caller holds m_lock, and the pointer stays valid only until that band's list is
    // replaced.
    for (const Station& station : m_bFm ? m_fm : m_am) {
        if (station.frequency == frequency)
            return &station;
    }
    return nullptr;
}

std::optional<CMicomTuner::Station> CMicomTuner::Tuned() const
{
    std::lock_guard lock(m_lock);
    // Power is checked only here; Read and Write answer whether the tuner is powered or not.
    if (!m_bPowered)
        return std::nullopt;
    const Station* station = Find(m_nFrequency);
    return station ? std::optional<Station>(*station) : std::nullopt;
}

bool CMicomTuner::IsFm() const
{
    std::lock_guard lock(m_lock);
    return m_bFm;
}

int CMicomTuner::Frequency() const
{
    std::lock_guard lock(m_lock);
    return m_nFrequency;
}

bool CMicomTuner::Powered() const
{
    std::lock_guard lock(m_lock);
    return m_bPowered;
}

bool CMicomTuner::Searching() const
{
    std::lock_guard lock(m_lock);
    // Queued reports mean a search is still being read out.
    return !m_reports.empty();
}

void CMicomTuner::SetPower(bool on)
{
    std::lock_guard lock(m_lock);
    m_bPowered = on;
}

void CMicomTuner::FailNextCall()
{
    // Remove then Add leaves one refuse rule for the call stage, replacing any earlier one.
    m_faults.Remove(FaultWhen::Stage, kCallStage, FaultWhat::Refuse);
    m_faults.Add({FaultWhen::Stage, kCallStage, 1, 1, FaultWhat::Refuse, 0});
}

void CMicomTuner::AnswerOffBy(int offset)
{
    m_faults.Remove(FaultWhen::Stage, kTuneStage, FaultWhat::Garble);
    // kForever keeps the offset on every tune and band selection until ClearFaults.
    m_faults.Add({FaultWhen::Stage, kTuneStage, 1, FaultRule::kForever, FaultWhat::Garble, static_cast<DWORD>(offset)});
}

void CMicomTuner::KeepSilent()
{
    m_faults.Remove(FaultWhen::Stage, kReportStage, FaultWhat::Silence);
    // Reports still queue, but SignalNext finds this rule and withholds the signal.
    m_faults.Add({FaultWhen::Stage, kReportStage, 1, FaultRule::kForever, FaultWhat::Silence, 0});
}

void CMicomTuner::ClearFaults()
{
    std::unique_lock lock(m_lock);
    m_faults.Clear();
    // Signals a report withheld while silent, so a reader waiting for it resumes.
    SignalNext(lock);
}

bool CMicomTuner::TakeFailure()
{
    // The call stage's next rule refuses the call only when it is a refuse rule.
    const std::optional<FaultRule> fault = m_faults.Next(FaultWhen::Stage, kCallStage);
    return fault && fault->what == FaultWhat::Refuse;
}

int CMicomTuner::WrongBy()
{
    const std::optional<FaultRule> fault = m_faults.Next(FaultWhen::Stage, kTuneStage);
    // The offset travels in detail; when there is no garble rule the offset is 0.
    return fault && fault->what == FaultWhat::Garble ? static_cast<int>(fault->detail) : 0;
}

void CMicomTuner::PutAnswer(BYTE* buffer, int frequency, BYTE status) const
{
    // The answer overwrites the command byte: digits go in buffer[0..4] and status in buffer[5],
    // whereas the request had the command in buffer[0] and digits in buffer[1..5].
    PutDigits(buffer, frequency);
    buffer[kMicomTunerDigits] = status;
}

void CMicomTuner::SignalNext(std::unique_lock<std::mutex>& lock)
{
    // Returns when there is nothing to announce, when silence withholds it, or when there is no
    // listener.
    if (m_reports.empty() || m_faults.Holds(FaultWhen::Stage, kReportStage, FaultWhat::Silence) || !m_signal)
        return;
    auto signal = m_signal;
    // Unlocked around the call so the listener may call Read at once, then relocked for the
    // caller, whose state may have changed meanwhile.
    lock.unlock();
    signal();
    lock.lock();
}

bool CMicomTuner::Read(BYTE* buffer, DWORD size)
{
    std::unique_lock lock(m_lock);
    if (!buffer || (size != kShort && size != kLong) || TakeFailure())
        return false;
    const BYTE command = buffer[0];
    bool stereo = false;
    if (command == kTune && size == kShort) {
        // With an offset of 0, a tune to 09810 with a station of level 40 there answers 09810 with
        // status 40, and with no station there it answers status 0; the stereo flag goes to the
        // stereo signal after unlocking.
        m_nFrequency = DigitsValue(buffer + 1) + WrongBy();
        const Station* station = Find(m_nFrequency);
        stereo = station && station->stereo;
        PutAnswer(buffer, m_nFrequency, station ? static_cast<BYTE>(station->level) : 0);
    } else if (command == kSelectBand && size == kLong) {
        // Selecting a band drops any search and moves to the band's first frequency, echoing the
        // band byte back.
        m_bFm = buffer[kShort] != kBandAm;
        m_reports.clear();
        m_nFrequency = (m_bFm ? kFmFirst : kAmFirst) + WrongBy();
        const BYTE band = buffer[kShort];
        PutAnswer(buffer, m_nFrequency, 0);
        buffer[kShort] = band;
    } else if (command == kRead && size == kLong) {
        const Station* station = Find(m_nFrequency);
        PutAnswer(buffer, m_nFrequency, station ? static_cast<BYTE>(station->level) : 0);
        buffer[kShort] = 0;
    } else if (command == kBsm && size == kLong) {
        // With no report queued the read fails; otherwise each read takes the oldest report and
        // signals the next.
        if (m_reports.empty())
            return false;
        Report report = m_reports.front();
        m_reports.pop_front();
        PutAnswer(buffer, report.frequency, static_cast<BYTE>(report.level));
        buffer[kShort] = report.last ? kLastReport : 0;
        SignalNext(lock);
        return true;
    } else {
        return false;
    }
    // The lock is released and not retaken, and the unique_lock's destructor leaves it released.
    if (command == kTune && m_stereo) {
        auto signal = m_stereo;
        lock.unlock();
        signal(stereo);
    }
    return true;
}

bool CMicomTuner::Write(const BYTE* data, DWORD size)
{
    std::unique_lock lock(m_lock);
    // Writes accept only short frames.
    if (!data || size != kShort || TakeFailure())
        return false;
    switch (data[0]) {
    case kSeekUp:
    case kSeekDown:
    case kBsm:
        Search(data[0]);
        SignalNext(lock);
        return true;
    case kStop:
        // A Stop drops the queued reports without a signal.
        m_reports.clear();
        return true;
    default:
        return false;
    }
}

void CMicomTuner::Search(BYTE command)
{
    m_reports.clear();
    const std::vector<Station>& band = m_bFm ? m_fm : m_am;
    if (command == kBsm) {
        // A BSM search reports every station of the band in ascending order with the last one
        // flagged; an empty band gives one flagged report at the current frequency with level 0.
        // The search leaves m_nFrequency unchanged.
        for (const Station& station : band)
            m_reports.push_back({station.frequency, station.level, false});
        if (m_reports.empty())
            m_reports.push_back({m_nFrequency, 0, true});
        m_reports.back().last = true;
        return;
    }
    // A seek goes round the band's end; with no other station it stays.
    const Station* found = nullptr;
    // With stations at 8750, 9810 and 10150, a seek up from 10150 finds none higher and wraps to
    // 8750. A lone station at the current frequency wraps to itself, and an empty band keeps the
    // frequency with level 0.
    if (command == kSeekUp) {
        auto next
            = std::find_if(band.begin(), band.end(), [&](const Station& s) { return s.frequency > m_nFrequency; });
        found = next != band.end() ? &*next : (band.empty() ? nullptr : &band.front());
    } else {
        auto next
            = std::find_if(band.rbegin(), band.rend(), [&](const Station& s) { return s.frequency < m_nFrequency; });
        found = next != band.rend() ? &*next : (band.empty() ? nullptr : &band.back());
    }
    if (found)
        m_nFrequency = found->frequency;
    m_reports.push_back({m_nFrequency, found ? found->level : 0, true});
}

} // namespace sim
