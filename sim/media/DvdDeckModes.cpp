// The simulated DVD deck's play modes and a video CD's playback control:
// repeat (0x40), random play (0x41) and the scan (0x42) act on what plays
// (DvdPlayback.h); a scan that ends by itself is reported off. A scan put
// on turns repeat and random off, as the deck has one play mode at a time.
// On a video or audio CD the number keys (raw commands 0x00-0x09) play that
// track: a number that could not grow into another track's plays at once,
// one that could waits for the next digit or the enter key (0x14). With
// playback control on (setting 0xC1), a video CD goes to its menu, the
// disc's first track, and the return key (0x26) brings it back there.
#include "sim/media/DvdDeck.h"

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

bool CDvdDeck::IsCompactDisc() const
{
    const DvdDiscKind kind = m_disc.text.kind;
    return m_play.Loaded() && (kind == DvdDiscKind::VideoCd || kind == DvdDiscKind::AudioCd);
}

bool CDvdDeck::PbcOn() const
{
    const auto kept = m_settings.find({kPbc, kPbcSelector});
    return m_disc.text.kind == DvdDiscKind::VideoCd && kept != m_settings.end() && kept->second != 0;
}

void CDvdDeck::TakePlayMode(BYTE command, BYTE value)
{
    if (!m_play.Loaded() || HasDataDisc())
        return;
    const bool dvd = m_disc.text.kind == DvdDiscKind::Dvd;
    const bool scanning = m_play.Scanning();
    switch (command) {
    case kRepeat:
        // 2 repeats a DVD's title, 3 its chapter; a CD has its track
        // repeated by either.
        if (value < 2)
            m_play.SetRepeat(DvdRepeat::Off);
        else
            m_play.SetRepeat(dvd && value == 2 ? DvdRepeat::All : DvdRepeat::One);
        break;
    case kRandom:
        m_play.SetRandom(value != 0);
        break;
    case kScan:
        if (value != 0) {
            m_play.SetRepeat(DvdRepeat::Off);
            m_play.SetRandom(false);
            m_settings[{kRepeat, kNoSelector}] = 0;
            m_settings[{kRandom, kNoSelector}] = 0;
        }
        m_play.SetScan(value != 0, platform::NowMs());
        if (m_play.Scanning() != scanning) {
            SendPlayTime();
            SchedulePlay();
        }
        break;
    default:
        break;
    }
}

void CDvdDeck::ReportScanEnd(bool scanning)
{
    if (!scanning || m_play.Scanning())
        return;
    m_settings[{kScan, kNoSelector}] = 0;
    if (m_on)
        Send(DvdFrameGroup::Control, kScan, {0});
}

void CDvdDeck::TakePbc(const DvdHostFrame& frame)
{
    if (frame.command != kPbc || frame.parameters.size() != 2 || frame.parameters[0] != kPbcSelector)
        return;
    if (PbcOn() && IsCompactDisc())
        PlayNumber(1); // the disc's menu
}

bool CDvdDeck::TakeNumberKey(const DvdHostFrame& frame)
{
    const BYTE key = frame.command;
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
    m_digits = m_digits * 10 + key;
    if (m_digits > m_play.TrackCount()) {
        Send(DvdFrameGroup::Query, static_cast<BYTE>(DvdDeckCommand::Event), {kEventNoTrack});
        m_digits = 0;
    } else if (m_digits * 10 > m_play.TrackCount()) {
        PlayNumber(m_digits);
        m_digits = 0;
    }
    return true;
}

void CDvdDeck::PlayNumber(int track)
{
    const DvdPlayState state = m_play.State();
    m_play.PlayTrack(track, platform::NowMs());
    if (m_play.State() != state)
        SendPlayState();
    SendPlayTime();
    SchedulePlay();
}

std::string CDvdDeck::ModesText() const
{
    std::string text = m_play.DescribeModes();
    if (m_disc.text.kind == DvdDiscKind::VideoCd)
        text += std::string(", pbc ") + (PbcOn() ? "on" : "off");
    return text;
}

} // namespace sim
