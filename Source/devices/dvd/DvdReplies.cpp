/*
 * Turns the deck's reply frames into the words of the status record. ParseReply checks the frame
 * held in m_received against the command byte and the minimum parameter count from
 * DvdReplyParameters, then hands it to that command's parser. Parsers read Parameter and Number
 * and write status words. Many of them depend on the disc type that earlier replies set, so the
 * order replies arrive in decides what a play-time or count reply means. A parser returns 0 when
 * it refuses a frame, and otherwise a non-zero value, usually the selector read. PrepareStatus
 * must have made the record first.
 */
#include "Source/devices/dvd/DvdReplies.h"

#include "Source/devices/dvd/ExDeviceDVD.h"

#include "platform/base/Debug.h"

#include <algorithm>
#include <new>
#include <utility>

namespace devices {

namespace {

// The parameters start after these four bytes, and the last byte of the frame is the sum.
constexpr std::size_t kHeaderBytes = 4; // start, LEN, group, command
constexpr double kWidthScale = 1.1111111;
constexpr double kHeightScale = 0.8333333;
constexpr int kScaledFromY = 481;

BYTE Low(int value)
{
    return static_cast<BYTE>(value & 0xFF);
}

// The cast truncates: 576 scaled by 0.8333333 gives 479, not 480.
int Scaled(int value, double scale)
{
    return static_cast<int>(value * scale);
}

} // namespace

void DvdReplies::PrepareStatus()
{
    if (!m_status) {
        // If the allocation fails, m_status stays null and ParseReply refuses every frame.
        m_status.reset(new (std::nothrow) DVDDeckStatus);
        if (m_status)
            m_status->Initialize();
    } else {
        m_status->Reset();
    }
    // A new status starts with unscaled heights, so StoreHighlight detects the tall picture again.
    m_highlightScaled = FALSE;
}

void DvdReplies::Release()
{
    // Swapping with an empty vector frees the buffer's memory, which clear would keep.
    std::vector<BYTE>().swap(m_received);
}

int DvdReplies::ParameterCount() const
{
    // The frame minus the four header bytes and the trailing sum: an 8-byte frame holds 3
    // parameters.
    return m_received.size() < kHeaderBytes + 1 ? 0 : static_cast<int>(m_received.size() - kHeaderBytes - 1);
}

int DvdReplies::Parameter(int k) const
{
    // Out-of-range indexes give -1, so a short frame reads as -1 and never past the buffer.
    return k >= 0 && k < ParameterCount() ? m_received[kHeaderBytes + k] : -1;
}

// The fewest parameters a reply needs for its parser, chosen by the command and sometimes by the
// first parameter. A highlight rectangle (0x04, selector 2) needs 10: the selector, the button and
// the coordinates read from 2 to 9.
int DvdReplyParameters(int command, int first)
{
    switch (command) {
    case 0x04:
        return first == 2 ? 10 : 2;
    case 0x19:
    case 0x34:
    case 0xA1:
    case 0xA3:
    case 0xC1:
    case 0xC2:
    case 0xE1:
    case 0xE3:
        return 2;
    case 0x20:
        return first == 5 || first == 6 ? 1 : 2;
    case 0x21:
        return 5;
    case 0x22:
    case 0x33:
        return 4;
    case 0x23:
        return 3;
    case 0x32:
        return 7;
    case 0x59:
        return first == 2 ? 2 : 1;
    case 0x5A:
        return first == 17 ? 2 : 1;
    default:
        return 1;
    }
}

int DvdReplies::ParseReply(int command)
{
    // A missing status, a frame below the minimum size, a different command byte or too few
    // parameters all give 0.
    if (!m_status || m_received.size() < kDvdMinFrame || m_received[3] != command
        || ParameterCount() < DvdReplyParameters(command, Parameter(0)))
        return 0;
    switch (static_cast<DvdReply>(command)) {
    case DvdReply::DiscType:
        return ParseDiscType();
    case DvdReply::Highlight:
        return ParseHighlight();
    case DvdReply::Loader:
        return ReceiveLoaderStatus();
    case DvdReply::PlayStatus:
        return ParsePlayStatus();
    case DvdReply::PlayTime:
        return ParsePlayTime();
    case DvdReply::Times:
        return ParseTimes();
    case DvdReply::Counts:
        return ParseCounts();
    case DvdReply::AudioStreams:
        return ParseAudioStreams();
    case DvdReply::SubtitleStreams:
        return ReceiveSubtitleStreamInfo();
    case DvdReply::Repeat:
        return ParseRepeat();
    case DvdReply::SetupAnswer:
        return Parse58();
    case DvdReply::ContentKind:
        return ParseContentKind();
    case DvdReply::Name:
        return ParseNameCount();
    case DvdReply::Language:
        return ParseLanguageSetting();
    case DvdReply::Mode:
        return ParseMode();
    default:
        return CopySingle(command);
    }
}

int DvdReplies::ParseDiscType()
{
    DVDDeckStatus& s = *m_status;
    // A disc-type reply means the deck is on. Parameter 0 set to 0 means the slot is empty, and
    // any other code means a disc is loaded.
    s[DvdWord::Power] = 1;
    s[DvdWord::LoaderStatus] = static_cast<int>(Parameter(0) == 0 ? DvdLoader::NoDisc : DvdLoader::Loaded);
    s[DvdWord::DiscType] = static_cast<int>(DvdDiscOfCode(Parameter(0)));
    return 1;
}

int DvdReplies::ReceiveLoaderStatus()
{
    // Repeats the status and count checks, and only selector 0 carries the loader state.
    if (!m_status || Parameter(0) != 0 || ParameterCount() < 2)
        return 0;
    const int loader = Parameter(1);
    NKDbgPrintfW(u"[CExDeviceDVD] ReceiveLoaderStatus %d \n\r", loader);
    (*m_status)[DvdWord::LoaderStatus] = loader;
    (*m_status)[DvdWord::DiscType] = static_cast<int>(loader ? DvdDisc::Unread : DvdDisc::None);
    return 1;
}

int DvdReplies::ParsePlayStatus()
{
    DVDDeckStatus& s = *m_status;
    const int selector = Parameter(0);
    const int value = Parameter(1);
    switch (selector) {
    case 0:
        // Selector 0 is a new play state, so the search speed is cleared and set back to forward.
        // States 0 and 16 also clear the setup answer.
        s[DvdWord::PlayState] = value;
        s[DvdWord::SearchSpeed] = 0;
        s[DvdWord::SearchForward] = 1;
        if (value == 0 || value == 16)
            s[DvdWord::Value58] = 0;
        break;
    case 1:
    case 2:
        s[DvdWord::SearchSpeed] = value;
        // Selector 1 searches forward, 2 backward.
        s[DvdWord::SearchForward] = selector == 1 ? 1 : 0;
        break;
    case 3:
    case 4:
        s[DvdWord::SearchSpeed] = value;
        break;
    case 16:
        s[DvdWord::DiscType] = static_cast<int>(DvdDisc::Code11);
        s[DvdWord::PlayStatus16] = value;
        break;
    default:
        break;
    }
    return 1;
}

int DvdReplies::ParsePlayTime()
{
    DVDDeckStatus& s = *m_status;
    switch (s.Disc()) {
    case DvdDisc::Video:
    case DvdDisc::VideoCd:
        s[DvdWord::Title] = Parameter(0);
        s[DvdWord::Track] = Parameter(1);
        // Video discs get a fixed total of 20000, and picture discs 300 below.
        s[DvdWord::Total] = 20000;
        break;
    case DvdDisc::AudioCd:
        s[DvdWord::Title] = Parameter(0);
        s[DvdWord::Track] = Parameter(1);
        break;
    case DvdDisc::AudioFiles:
    case DvdDisc::MovieFiles:
    case DvdDisc::PictureFiles:
    case DvdDisc::MixedFiles:
        // A disc of mixed files numbers its files as the others do: without
        // the number the file list and the position stay on the first file
        // while the deck plays on.
        s[DvdWord::Title] = 0;
        s[DvdWord::Track] = Number(0);
        if (s.Disc() == DvdDisc::PictureFiles)
            s[DvdWord::Total] = 300;
        break;
    default:
        break;
    }
    // The elapsed time is written for every disc type, including those the switch skips.
    s[DvdWord::Elapsed] = Seconds(2);
    return 1;
}

int DvdReplies::ParseTimes()
{
    DVDDeckStatus& s = *m_status;
    const int selector = Parameter(0);
    const int seconds = Seconds(1);
    switch (s.Disc()) {
    case DvdDisc::Video:
        if (selector != 0 && selector != 3)
            return 0;
        s[selector == 0 ? DvdWord::VideoTime0 : DvdWord::VideoTime3] = seconds;
        // Selector 0 is reported as 1, because 0 is the refusal value.
        return selector ? selector : 1;
    case DvdDisc::VideoCd:
        if (selector != 3)
            return 0;
        // A video CD with no time below 1 second gets the same fixed total of 20000 as a play-time
        // reply.
        s[DvdWord::Total] = seconds < 1 ? 20000 : seconds;
        return selector;
    case DvdDisc::AudioCd:
    case DvdDisc::AudioFiles:
    case DvdDisc::MovieFiles:
        if (selector != 3)
            return 0;
        s[DvdWord::Total] = seconds;
        return selector;
    default:
        return 0;
    }
}

int DvdReplies::ParseCounts()
{
    DVDDeckStatus& s = *m_status;
    const int selector = Parameter(0);
    const int count = Number(1);
    const DvdDisc disc = s.Disc();
    // DVD-Video and data discs read titles with selector 0 and tracks with 1. CDs take only
    // selector 0, as the track count, with no titles.
    if (disc == DvdDisc::Video || disc == DvdDisc::Data) {
        if (selector == 0)
            s[DvdWord::TitleCount] = count;
        else if (selector == 1)
            s[DvdWord::TrackCount] = count;
        else
            return 0;
        return 1;
    }
    if ((disc == DvdDisc::VideoCd || disc == DvdDisc::AudioCd) && selector == 0) {
        s[DvdWord::TitleCount] = 0;
        s[DvdWord::TrackCount] = count;
        return 1;
    }
    return 0;
}

int DvdReplies::ParseAudioStreams()
{
    DVDDeckStatus& s = *m_status;
    s[DvdWord::AudioCurrent] = Parameter(0);
    s[DvdWord::AudioCount] = Parameter(1);
    // The language is built from the low bytes of parameters 2 and 3. The three attributes fill
    // the three words that follow AudioAttribute0.
    s[DvdWord::AudioLanguage] = DvdLanguageNumber(Low(Parameter(2)), Low(Parameter(3)));
    for (int i = 0; i < 3; ++i)
        s.words[static_cast<int>(DvdWord::AudioAttribute0) + i] = Parameter(4 + i);
    return 1;
}

int DvdReplies::ReceiveSubtitleStreamInfo()
{
    if (!m_status || ParameterCount() < 4)
        return 0;
    DVDDeckStatus& s = *m_status;
    s[DvdWord::SubtitleCurrent] = Parameter(0);
    s[DvdWord::SubtitleCount] = Parameter(1);
    s[DvdWord::SubtitleLanguage] = DvdLanguageNumber(Low(Parameter(2)), Low(Parameter(3)));
    NKDbgPrintfW(u"[CExDeviceDVD] ReceiveSubtitleStreamInfo %d/%d \n\r", Parameter(0), Parameter(1));
    return 1;
}

int DvdReplies::ParseRepeat()
{
    DVDDeckStatus& s = *m_status;
    int value = Parameter(0);
    // On CDs any repeat value from 2 up is stored as 3.
    if ((s.Disc() == DvdDisc::VideoCd || s.Disc() == DvdDisc::AudioCd) && value >= 2)
        value = 3;
    s[DvdWord::Repeat] = value;
    return 1;
}

int DvdReplies::ParseLanguageSetting()
{
    const int selector = Parameter(0);
    DvdWord word;
    switch (selector) {
    case 0:
    case 1:
    case 2:
        // Selectors 0 to 2 fill Language0 and the two words that follow it.
        word = static_cast<DvdWord>(static_cast<int>(DvdWord::Language0) + selector);
        break;
    case 16:
        word = DvdWord::Language16;
        break;
    default:
        return 0;
    }
    (*m_status)[word] = Parameter(1);
    // As in ParseTimes, selector 0 is reported as 1.
    return selector ? selector : 1;
}

int DvdReplies::ParseMode()
{
    const int selector = Parameter(0);
    if (selector != 0 && selector != 1)
        return 0;
    (*m_status)[selector == 0 ? DvdWord::Selector0Setting : DvdWord::DeckMode] = Parameter(1);
    return selector ? selector : 1;
}

int DvdReplies::ParseHighlight()
{
    DVDDeckStatus& s = *m_status;
    switch (Parameter(0)) {
    case 0:
        // Selector 0 is the button count, 1 the position count, and 2 one button's rectangle.
        s[DvdWord::HighlightButtons] = Parameter(1);
        return 1;
    case 1:
        s[DvdWord::HighlightPositions] = Parameter(1);
        return 1;
    case 2:
        return StoreHighlight(Parameter(1));
    default:
        return 0;
    }
}

int DvdReplies::StoreHighlight(int button)
{
    // Buttons count from 1: a rectangle for button 0 has no place.
    if (button < 1)
        return 0;
    DVDDeckStatus& s = *m_status;
    // Widths are stretched by 1.1111111 and heights are left as read until a tall picture is
    // found.
    int x1 = Scaled(Number(2), kWidthScale);
    int x2 = Scaled(Number(4), kWidthScale);
    int y1 = Number(6);
    int y2 = Number(8);
    // The corners may come in either order, and the rectangle is normalised.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (m_highlightScaled) {
        y1 = Scaled(y1, kHeightScale);
        y2 = Scaled(y2, kHeightScale);
    }
    const RECT rect{x1, y1, x2, y2};
    const std::size_t index = static_cast<std::size_t>(button - 1);
    // A button already stored is overwritten in place. Any other is appended at the next free
    // place, which for button 5 with two stored is index 2.
    if (index < s.highlights.size())
        s.highlights[index] = rect;
    else
        s.highlights.push_back(rect);
    // The first y at or above 481 scales every stored height once by 0.8333333. The flag then
    // scales each later rectangle as it is stored.
    if (!m_highlightScaled && (y1 >= kScaledFromY || y2 >= kScaledFromY)) {
        // The deck draws its menu for a taller picture than the screen's:
        // every rectangle kept is brought to the screen's height once.
        m_highlightScaled = TRUE;
        for (RECT& r : s.highlights) {
            r.top = Scaled(r.top, kHeightScale);
            r.bottom = Scaled(r.bottom, kHeightScale);
        }
    }
    // The count follows the vector, so it includes rectangles kept from earlier replies.
    s[DvdWord::HighlightCount] = static_cast<int>(s.highlights.size());
    return 2;
}

int DvdReplies::ParseContentKind()
{
    if (Parameter(0) != 2)
        return 0;
    DVDDeckStatus& s = *m_status;
    const int kind = Parameter(1);
    s[DvdWord::ContentKind] = kind;
    // Only selector 2 is read: kind 1 means audio files, 3 movie files, 2 pictures, and any other
    // kind mixed files.
    s[DvdWord::DiscType] = static_cast<int>(kind == 1       ? DvdDisc::AudioFiles
                                                : kind == 3 ? DvdDisc::MovieFiles
                                                : kind == 2 ? DvdDisc::PictureFiles
                                                            : DvdDisc::MixedFiles);
    return 2;
}

int DvdReplies::ParseNameCount()
{
    // Only selector 17 carries the name count, and 17 is returned.
    if (Parameter(0) != 17)
        return 0;
    (*m_status)[DvdWord::NameCount] = Parameter(1);
    return 17;
}

int DvdReplies::Parse58()
{
    DVDDeckStatus& s = *m_status;
    s[DvdWord::Value58] = Parameter(0);
    // An answer of 1 on a movie-file disc sets the menu mode to 1.
    if (Parameter(0) == 1 && s.Disc() == DvdDisc::MovieFiles)
        s[DvdWord::HighlightMode] = 1;
    return 1;
}

// Handles replies that copy one parameter into one word. Commands 0x34, 0xA1, 0xA3, 0xC1 and 0xE3
// need two parameters, as DvdReplyParameters requires, and the last three write only for one
// selector. Commands not listed give 0.
int DvdReplies::CopySingle(int command)
{
    DVDDeckStatus& s = *m_status;
    const int p0 = Parameter(0);
    const int p1 = Parameter(1);
    switch (command) {
    case 0x10:
    case 0x11:
        s[DvdWord::Event] = p0;
        return 1;
    case 0x18:
        s[DvdWord::Power] = p0;
        return 1;
    case 0x31:
        // Both 0x31 and 0xC1 with selector 0 write the menu mode, so the later reply sets it.
        s[DvdWord::HighlightMode] = p0;
        return 1;
    case 0x34:
        s[DvdWord::AngleCurrent] = p0;
        s[DvdWord::AngleCount] = p1;
        return 1;
    case 0x41:
        s[DvdWord::Random] = p0;
        return 1;
    case 0x42:
        s[DvdWord::Scan] = p0;
        return 1;
    case 0x90:
        s[DvdWord::Setting90] = p0;
        return 1;
    case 0xA1:
        s[DvdWord::SettingA1] = p1;
        return 1;
    case 0xA3:
        if (p0 == 1)
            s[DvdWord::SettingA3] = p1;
        return 1;
    case 0xB1:
        s[DvdWord::SettingB1] = p0;
        return 1;
    case 0xB4:
        s[DvdWord::SettingB4] = p0;
        return 1;
    case 0xC1:
        if (p0 == 0)
            s[DvdWord::HighlightMode] = p1;
        return 1;
    case 0xD0:
        s[DvdWord::SettingD0] = p0;
        return 1;
    case 0xE0:
        s[DvdWord::Logo] = p0;
        return 1;
    case 0xE3:
        if (p0 == 0)
            s[DvdWord::SettingE3] = p1;
        return 1;
    default:
        return 0;
    }
}

} // namespace devices
