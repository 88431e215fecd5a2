/*
 * Runs the DVD deck's menu and stream choices on the shared DvdDeckCore. TakeControl and TakeQuery
 * claim only the frames they handle. Show and Leave pause and resume playback around the menu, and
 * MoveHighlight and ChooseButton move through the buttons and start a title. The stream choice is
 * cached per playback item, so a new title falls back to its defaults. Answers go out through the
 * deck's reports, and the menu shown is mirrored into the deck settings under 0x31.
 */
#include "sim/media/DvdDeckMenu.h"

#include "platform/base/Clock.h"

#include <filesystem>
#include <limits>

namespace sim {

namespace {

constexpr BYTE kHighlight = 0x04;
constexpr BYTE kChooseButton = 0x16;
constexpr BYTE kMenu = 0x31;
constexpr BYTE kAudio = 0x32;
constexpr BYTE kSubtitle = 0x33;
constexpr BYTE kAngle = 0x34;
constexpr BYTE kLeft = 0x10;
constexpr BYTE kRight = 0x11;
constexpr BYTE kUp = 0x12;
constexpr BYTE kDown = 0x13;
constexpr BYTE kSelect = 0x14;

// Twice the centre, to stay in whole numbers.
int CentreX(const DvdBox& box)
{
    // A box from 100 to 200 gives 300, twice its centre of 150; doubling every centre keeps all
    // distance comparisons in the same order.
    return box.x1 + box.x2;
}

int CentreY(const DvdBox& box)
{
    return box.y1 + box.y2;
}

} // namespace

bool CDvdDeckMenu::HasMenu() const
{
    // Without a menu, TakeControl does not claim 0x31 and returns false for it.
    return m_deck.IsDvd() && m_deck.play.Loaded() && m_deck.disc.text.menu.Exists();
}

const DvdTitle* CDvdDeckMenu::PlayingTitle() const
{
    // An item index past the title list gives null rather than an out-of-range reference.
    if (m_deck.disc.text.kind != DvdDiscKind::Dvd || !m_deck.play.Loaded()
        || m_deck.play.Item() >= m_deck.disc.text.titles.size())
        return nullptr;
    return &m_deck.disc.text.titles[m_deck.play.Item()];
}

bool CDvdDeckMenu::TakeControl(const DvdHostFrame& frame)
{
    const std::vector<BYTE>& p = frame.parameters;
    const BYTE command = frame.command;
    // A mode other than 1, 2 or 0, or a 0 while nothing shows, only echoes the menu currently
    // shown.
    if (command == kMenu && p.size() == 1 && HasMenu()) {
        if (p[0] == 1 || p[0] == 2)
            Show(p[0]);
        else if (p[0] == 0 && m_menu != 0)
            Leave(true);
        else
            m_deck.reports.Send(DvdFrameGroup::Control, kMenu, {m_menu});
        return true;
    }
    // 0x16 is always claimed, even when ignored. Acting on it needs the menu shown, the parameters
    // 0 and 1, and a 1-based button that exists.
    if (command == kChooseButton) {
        if (m_menu != 0 && p.size() == 3 && p[0] == 0 && p[1] == 1 && p[2] >= 1
            && p[2] <= m_deck.disc.text.menu.buttons.size())
            ChooseButton(p[2]);
        return true;
    }
    // The cursor keys are claimed only while a menu shows; 0x14 chooses the highlighted button.
    if (command >= kLeft && command <= kSelect && p.empty() && m_menu != 0) {
        if (command == kSelect)
            ChooseButton(m_button);
        else
            MoveHighlight(command);
        return true;
    }
    // Stream choices are claimed only while a DVD title plays, so ChooseStream can rely on a
    // title.
    if ((command == kAudio || command == kSubtitle || command == kAngle) && p.size() == 1 && PlayingTitle()) {
        ChooseStream(command, p[0]);
        return true;
    }
    return false;
}

bool CDvdDeckMenu::TakeQuery(const DvdHostFrame& frame)
{
    const std::vector<BYTE>& p = frame.parameters;
    const BYTE command = frame.command;
    // Stream queries are always answered, with zeros when no title plays.
    if (command == kAudio || command == kSubtitle || command == kAngle) {
        SendStream(command);
        return true;
    }
    if (command != kHighlight || p.empty())
        return false;
    const std::vector<DvdMenuButton>& buttons = m_deck.disc.text.menu.buttons;
    // While no menu shows, the count is 0, so every rectangle query fails the range test.
    const int count = m_menu != 0 ? static_cast<int>(buttons.size()) : 0;
    // Subqueries 0 and 1 both answer the count. A subquery 2 with a bad button number is claimed
    // but gets no answer.
    if (p[0] == 0 || p[0] == 1) {
        m_deck.reports.Send(DvdFrameGroup::Query, kHighlight, {p[0], static_cast<BYTE>(count)});
    } else if (p[0] == 2 && p.size() == 2 && p[1] >= 1 && p[1] <= count) {
        // The button number is 1-based; each coordinate is appended as DvdSplit16 splits it.
        const DvdBox& box = buttons[p[1] - 1].box;
        std::vector<BYTE> answer{2, p[1]};
        for (int value : {box.x1, box.x2, box.y1, box.y2}) {
            const std::vector<BYTE> bytes = DvdSplit16(value);
            answer.insert(answer.end(), bytes.begin(), bytes.end());
        }
        m_deck.reports.Send(DvdFrameGroup::Query, kHighlight, answer);
    }
    return true;
}

void CDvdDeckMenu::Show(BYTE mode)
{
    const std::uint64_t now = platform::NowMs();
    // Only the first showing pauses and resets the highlight, so switching from mode 1 to 2 keeps
    // both.
    if (m_menu == 0) {
        // Recorded before pausing, so Leave(true) resumes only what was actually playing.
        m_menuResumes = m_deck.play.State() == DvdPlayState::Playing;
        // A nonzero speed is searched back to 0 before the pause.
        if (m_deck.play.Speed() != 0)
            m_deck.play.Search(true, 0, now);
        if (m_deck.play.State() == DvdPlayState::Playing)
            m_deck.play.Pause(now);
        m_button = 1;
        m_deck.reports.SendPlayState();
        m_deck.reports.SchedulePlay();
    }
    m_menu = mode;
    // Kept in the deck settings as well, so the stored 0x31 value matches the menu shown.
    m_deck.settings.Set(kMenu, CDvdDeckSettings::kNoSelector, mode);
    m_deck.reports.Send(DvdFrameGroup::Query, kHighlight, {0, static_cast<BYTE>(m_deck.disc.text.menu.buttons.size())});
    m_deck.reports.Send(DvdFrameGroup::Control, kMenu, {mode});
}

void CDvdDeckMenu::Leave(bool resume)
{
    m_menu = 0;
    m_deck.settings.Set(kMenu, CDvdDeckSettings::kNoSelector, 0);
    m_deck.reports.Send(DvdFrameGroup::Control, kMenu, {0});
    // Resumes only if the playback is still paused when the menu goes.
    if (resume && m_menuResumes && m_deck.play.State() == DvdPlayState::Paused) {
        m_deck.play.Play(platform::NowMs());
        m_deck.Restarted();
    }
}

void CDvdDeckMenu::MoveHighlight(BYTE key)
{
    const std::vector<DvdMenuButton>& buttons = m_deck.disc.text.menu.buttons;
    if (buttons.empty())
        return;
    // m_button is 1-based; it has to index an existing button here.
    const DvdBox& from = buttons[m_button - 1].box;
    // The nearest button whose centre lies that way, one out of line
    // counting twice its offset.
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const long dx = CentreX(buttons[i].box) - CentreX(from);
        const long dy = CentreY(buttons[i].box) - CentreY(from);
        // ahead is positive only toward the key. For Right from doubled centre (300,200), a button
        // at (500,260) scores 200 + 2·60 = 320 and one at (400,400) scores 100 + 2·200 = 500, so
        // the first wins.
        const long ahead = key == kLeft ? -dx : key == kRight ? dx : key == kUp ? -dy : dy;
        const long aside = key == kLeft || key == kRight ? (dy < 0 ? -dy : dy) : (dx < 0 ? -dx : dx);
        if (ahead <= 0)
            continue;
        const long distance = ahead + 2 * aside;
        // The strict comparison keeps the lower-numbered button on a tie.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i) + 1;
        }
    }
    // If no button lies that way, the highlight stays where it is.
    if (best != 0)
        m_button = best;
}

void CDvdDeckMenu::ChooseButton(int button)
{
    const int title = m_deck.disc.text.menu.buttons[button - 1].title;
    m_button = button;
    int place = 0;
    // Titles are matched by number to a 1-based place; if numbers repeat, the last match wins.
    for (std::size_t i = 0; i < m_deck.disc.text.titles.size(); ++i)
        if (m_deck.disc.text.titles[i].number == title)
            place = static_cast<int>(i) + 1;
    if (place == 0 || !m_deck.play.PlayChapter(place, 1, platform::NowMs())) {
        // A button whose title the disc lacks: the menu stays.
        m_deck.NoTrack();
        return;
    }
    // Leave(false) is used because the chosen title replaces whatever played before the menu.
    m_deck.play.Play(platform::NowMs());
    Leave(false);
    m_deck.Restarted();
}

CDvdDeckMenu::StreamChoice CDvdDeckMenu::Streams() const
{
    // The cached choice counts only for the item it was made on. Otherwise the defaults apply:
    // audio 1 if the title has audio and 0 if not, no subtitle, angle 1.
    if (m_streams.item == m_deck.play.Item())
        return m_streams;
    StreamChoice fresh;
    fresh.item = m_deck.play.Item();
    const DvdTitle* title = PlayingTitle();
    fresh.audio = title && !title->audio.empty() ? 1 : 0;
    return fresh;
}

void CDvdDeckMenu::KeepStreams()
{
    // Pins the current item's choice, which is the defaults for a title not seen before.
    m_streams = Streams();
}

void CDvdDeckMenu::ChooseStream(BYTE command, int n)
{
    const DvdTitle& title = *PlayingTitle();
    StreamChoice choice = Streams();
    // An out-of-range n, 255 included, leaves the choice as it was, but it is still stored and
    // answered.
    if (command == kAudio && n >= 1 && n <= static_cast<int>(title.audio.size()))
        choice.audio = n;
    else if (command == kSubtitle && n >= 0 && n <= static_cast<int>(title.subtitles.size()))
        choice.subtitle = n;
    else if (command == kAngle && n >= 1 && n <= title.angles)
        choice.angle = n;
    m_streams = choice;
    SendStream(command);
}

void CDvdDeckMenu::SendStream(BYTE command)
{
    const DvdTitle* title = PlayingTitle();
    const StreamChoice choice = Streams();
    std::vector<BYTE> answer;
    if (command == kAngle) {
        answer = {static_cast<BYTE>(title ? choice.angle : 0), static_cast<BYTE>(title ? title->angles : 0)};
    } else if (command == kAudio) {
        const int count = title ? static_cast<int>(title->audio.size()) : 0;
        // Seven bytes: the current stream, the count, two language letters, the format, the
        // channels and a trailing 0.
        answer = {static_cast<BYTE>(count > 0 ? choice.audio : 0), static_cast<BYTE>(count), 0, 0, 0, 0, 0};
        if (count > 0) {
            const DvdAudioStream& stream = title->audio[choice.audio - 1];
            answer[2] = static_cast<BYTE>(stream.language[0]);
            answer[3] = static_cast<BYTE>(stream.language[1]);
            answer[4] = stream.format;
            answer[5] = stream.channels;
        }
    } else {
        const int count = title ? static_cast<int>(title->subtitles.size()) : 0;
        answer = {static_cast<BYTE>(count > 0 ? choice.subtitle : 0), static_cast<BYTE>(count), 0, 0};
        // With subtitle 0 (none shown), the two language bytes stay 0.
        if (count > 0 && choice.subtitle > 0) {
            const std::string& language = title->subtitles[choice.subtitle - 1];
            answer[2] = static_cast<BYTE>(language[0]);
            answer[3] = static_cast<BYTE>(language[1]);
        }
    }
    // Always sent in the query group, even when the choice arrived as a control command.
    m_deck.reports.Send(DvdFrameGroup::Query, command, answer);
}

std::string CDvdDeckMenu::Text() const
{
    const DvdTitle* title = PlayingTitle();
    // Empty when no DVD title plays; the menu part appears only while a menu shows.
    if (!title)
        return {};
    std::string text;
    if (m_menu != 0)
        text += std::string(", menu ") + (m_menu == 1 ? "root" : "title") + ", button " + std::to_string(m_button)
            + " of " + std::to_string(m_deck.disc.text.menu.buttons.size());
    const StreamChoice choice = Streams();
    text += ", audio " + std::to_string(choice.audio) + "/" + std::to_string(title->audio.size());
    if (choice.audio > 0) {
        const DvdAudioStream& stream = title->audio[choice.audio - 1];
        text += std::string(" ") + stream.language + " " + DvdAudioFormatName(stream.format) + " "
            + DvdChannelsName(stream.channels);
    }
    text += ", subtitle " + std::to_string(choice.subtitle) + "/" + std::to_string(title->subtitles.size());
    if (choice.subtitle > 0)
        text += " " + title->subtitles[choice.subtitle - 1];
    text += ", angle " + std::to_string(choice.angle) + "/" + std::to_string(title->angles);
    return text;
}

DvdDeckOutput CDvdDeckMenu::Output() const
{
    const DvdMenu& menu = m_deck.disc.text.menu;
    DvdDeckOutput output;
    output.kind = DvdDeckOutput::Kind::Menu;
    output.name = "menu";
    if (!menu.picture.empty()) {
        // The picture name is joined to the disc's folder to give the path.
        output.menu = (std::filesystem::path(m_deck.disc.folder) / menu.picture).string();
        output.name += " picture " + menu.picture;
    }
    if (!menu.buttons.empty()) {
        // Outlines the highlighted button, which m_button indexes 1-based.
        output.outline = menu.buttons[m_button - 1].box;
        output.name += ", button " + std::to_string(m_button);
    }
    output.state = m_deck.play.State();
    return output;
}

void CDvdDeckMenu::Reset()
{
    // m_button is not reset here; Show sets it to 1 when the menu first appears.
    m_menu = 0;
    m_streams = StreamChoice{};
}

} // namespace sim
