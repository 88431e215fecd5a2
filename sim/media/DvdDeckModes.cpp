/*
 * Turns the unit's play-mode settings and its number, enter and return keys into actions on the
 * shared deck's playback, then sends the reports the change calls for. Repeat, random and scan
 * values map onto the playback, with scan on clearing the other two modes in both the playback and
 * the kept settings. Digits gather in m_digits across calls until they can only name one track,
 * which PlayNumber then starts. Every method reads and writes the same DvdDeckCore: its disc,
 * settings, play state and reports.
 */
#include "sim/media/DvdDeckModes.h"

#include "platform/base/Clock.h"

namespace sim {

namespace {

constexpr BYTE kRepeat = static_cast<BYTE>(DvdDeckControlSetting::Repeat);
constexpr BYTE kRandom = static_cast<BYTE>(DvdDeckControlSetting::Random);
constexpr BYTE kScan = static_cast<BYTE>(DvdDeckControlSetting::Scan);
constexpr BYTE kPbc = static_cast<BYTE>(DvdDeckSetting::Pbc);
constexpr BYTE kPbcSelector = 0;
constexpr BYTE kLastDigit = 0x09;
constexpr BYTE kEnter = 0x14; // the select key 4 (0x10 + 4)
constexpr BYTE kReturn = 0x26;

} // namespace

bool CDvdDeckModes::IsCompactDisc() const
{
    const DvdDiscKind kind = m_deck.disc.text.kind;
    return m_deck.play.Loaded() && (kind == DvdDiscKind::VideoCd || kind == DvdDiscKind::AudioCd);
}

bool CDvdDeckModes::PbcOn() const
{
    // Get gives -1 for a pbc value never written, so an unset setting counts as off, and only a
    // video CD can have it on.
    return m_deck.disc.text.kind == DvdDiscKind::VideoCd && m_deck.settings.Get(kPbc, kPbcSelector) > 0;
}

void CDvdDeckModes::TakePlayMode(BYTE command, BYTE value)
{
    if (!m_deck.play.Loaded() || m_deck.HasDataDisc())
        return;
    const bool dvd = m_deck.IsDvd();
    const bool scanning = m_deck.play.Scanning();
    switch (command) {
    case kRepeat:
        // 2 repeats a DVD's title, 3 its chapter; a CD has its track
        // repeated by either.
        if (value < 2)
            m_deck.play.SetRepeat(DvdRepeat::Off);
        else
            m_deck.play.SetRepeat(dvd && value == 2 ? DvdRepeat::All : DvdRepeat::One);
        break;
    case kRandom:
        m_deck.play.SetRandom(value != 0);
        break;
    case kScan:
        if (value != 0) {
            // The kept settings are cleared too, so a later query of repeat or random answers 0,
            // matching the playback.
            m_deck.play.SetRepeat(DvdRepeat::Off);
            m_deck.play.SetRandom(false);
            m_deck.settings.Set(kRepeat, CDvdDeckSettings::kNoSelector, 0);
            m_deck.settings.Set(kRandom, CDvdDeckSettings::kNoSelector, 0);
        }
        m_deck.play.SetScan(value != 0, platform::NowMs());
        // Reports only on a real change: scan on while already scanning sends nothing.
        if (m_deck.play.Scanning() != scanning) {
            m_deck.reports.SendPlayTime();
            m_deck.reports.SchedulePlay();
        }
        break;
    default:
        break;
    }
}

void CDvdDeckModes::ReportScanEnd(bool scanning)
{
    // scanning is the state the caller saw before; this acts only on a change from on to off. The
    // kept value is cleared even with the deck off, and only the frame waits for it to be on.
    if (!scanning || m_deck.play.Scanning())
        return;
    m_deck.settings.Set(kScan, CDvdDeckSettings::kNoSelector, 0);
    if (m_deck.on)
        m_deck.reports.Send(DvdFrameGroup::Control, kScan, {0});
}

void CDvdDeckModes::TakePbc(const DvdHostFrame& frame)
{
    // Only a two-parameter pbc frame for selector 0; whether pbc is on comes from the settings
    // store, not from the frame.
    if (frame.command != kPbc || frame.parameters.size() != 2 || frame.parameters[0] != kPbcSelector)
        return;
    if (PbcOn() && IsCompactDisc())
        PlayNumber(1); // the disc's menu
}

bool CDvdDeckModes::TakeNumberKey(const DvdHostFrame& frame)
{
    const BYTE key = frame.command;
    // Digit keys 0x00-0x09 are their own values, so the key is added to m_digits as it stands.
    const bool number = key <= kLastDigit || key == kEnter;
    if (!IsCompactDisc() || !frame.parameters.empty() || !(number || key == kReturn))
        return false;
    if (key == kReturn) {
        if (PbcOn())
            PlayNumber(1);
        return true;
    }
    if (key == kEnter) {
        if (m_digits > 0)
            PlayNumber(m_digits);
        m_digits = 0;
        return true;
    }
    // With 12 tracks: 1 gives 1, and 10 is not above 12, so it waits; then 3 gives 13 > 12, so no
    // track. A 2 instead gives 12, and 120 > 12, so it plays at once; a first 5 plays at once as
    // 50 > 12.
    m_digits = m_digits * 10 + key;
    if (m_digits > m_deck.play.TrackCount()) {
        m_deck.NoTrack();
        m_digits = 0;
    } else if (m_digits * 10 > m_deck.play.TrackCount()) {
        PlayNumber(m_digits);
        m_digits = 0;
    }
    return true;
}

void CDvdDeckModes::PlayNumber(int track)
{
    // The state before and after is compared so the play-state report goes out only on a change;
    // the time report and schedule always go.
    const DvdPlayState state = m_deck.play.State();
    m_deck.play.PlayTrack(track, platform::NowMs());
    if (m_deck.play.State() != state)
        m_deck.reports.SendPlayState();
    m_deck.reports.SendPlayTime();
    m_deck.reports.SchedulePlay();
}

std::string CDvdDeckModes::Text() const
{
    std::string text = m_deck.play.DescribeModes();
    if (m_deck.disc.text.kind == DvdDiscKind::VideoCd)
        text += std::string(", pbc ") + (PbcOn() ? "on" : "off");
    return text;
}

} // namespace sim
