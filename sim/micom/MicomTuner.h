// The micom's tuner: a station list per band, the tuned frequency and band,
// and the searches, with no input or output of its own. The micom peer
// hands it the tuner frames read and written on "NEC1:" (Micom.cpp) and
// gives it two outlets: one that signals that a search report is ready
// ("NECMICOM_RADIO_CMD_END_EVENT"), one that tells the stereo indication.
//
// A seek finds the next station of the band above (or below) the tuned
// frequency, round the band's end; a BSM reports every station of the band
// in ascending order. Each report is read with the search-report frame; the
// last carries 0xED. The next report is signalled when the one before was
// read; a stop drops the reports left.
//
// Faults: the next tuner call fails, the tuner answers another frequency
// (by an offset), or it stays silent (reports are kept but never signalled).
#pragma once

#include "platform/base/Types.h"

#include "sim/kit/FaultPlan.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CMicomTuner {
public:
    struct Station {
        int frequency = 0; // FM in 10 kHz, AM in kHz
        int level = 0;
        bool stereo = false;
        int region = 0;   // the region of the station's name
        std::string wave; // a WAV file that plays for it, or empty
        bool operator==(const Station&) const = default;
    };

    // The stages of the tuner's fault plan: its calls (a Refuse rule fails
    // one), its tuned frequency (a Garble rule's detail, a signed offset, is
    // added to it), its search reports (a Silence rule holds them back).
    static constexpr DWORD kCallStage = 1;
    static constexpr DWORD kTuneStage = 2;
    static constexpr DWORD kReportStage = 3;

    // The bands' ends: FM in 10 kHz, AM in kHz. A band switch tunes the
    // band's first frequency.
    static constexpr int kFmFirst = 8750;
    static constexpr int kFmLast = 10800;
    static constexpr int kAmFirst = 531;
    static constexpr int kAmLast = 1602;

    // Parses "8910:60:stereo" (frequency, level, "stereo" or "mono", region,
    // WAV file; all after the frequency optional).
    static std::optional<Station> ParseStation(const std::string& text);
    static std::string Describe(const Station& station);
    // The station's text with a relative WAV file made absolute under the
    // folder (the console's user names it from their own folder; the unit
    // runs in another); any other text as it is.
    static std::string WithWaveIn(const std::string& text, const std::string& folder);

    void SetReportSignal(std::function<void()> signal);
    void SetStereoSignal(std::function<void(bool)> signal);

    void SetStations(bool fm, std::vector<Station> stations);
    std::vector<Station> Stations(bool fm) const;
    // The station tuned now, if the tuned frequency has one.
    std::optional<Station> Tuned() const;
    bool IsFm() const;
    int Frequency() const;
    bool Powered() const;
    // True while a search's reports wait to be read (a seek or a BSM in
    // progress).
    bool Searching() const;

    // The next call fails; the tuner answers offset away from the frequency
    // asked; its reports are held back (until the faults are cleared).
    void FailNextCall();
    void AnswerOffBy(int offset);
    void KeepSilent();
    void ClearFaults();

    // A read call: the frame in the buffer, the answer in its place. False
    // when the call fails.
    bool Read(BYTE* buffer, DWORD size);
    // A write call of a command frame.
    bool Write(const BYTE* data, DWORD size);
    void SetPower(bool on);

private:
    struct Report {
        int frequency;
        int level;
        bool last;
    };
    // Takes the failing fault; true when the call must fail.
    bool TakeFailure();
    // The offset the frequency tuned is answered away by.
    int WrongBy();
    void Search(BYTE command);
    void SignalNext(std::unique_lock<std::mutex>& lock);
    const Station* Find(int frequency) const;
    void PutAnswer(BYTE* buffer, int frequency, BYTE status) const;

    mutable std::mutex m_lock;
    std::vector<Station> m_fm;
    std::vector<Station> m_am;
    bool m_bFm = true;
    bool m_bPowered = false;
    int m_nFrequency = kFmFirst;
    std::deque<Report> m_reports;
    CFaultPlan m_faults;
    std::function<void()> m_signal;
    std::function<void(bool)> m_stereo;
};

} // namespace sim
