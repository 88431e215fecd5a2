// The simulated DVD deck's menu and streams, with a DVD-Video disc in.
//
// The menu (the disc's "menu" and "button" lines): 0x08 0x31 1 shows the
// root menu, 2 the title menu (both the disc's one menu), 0 leaves it; the
// deck tells its button count (0x04 0 N) and the menu shown (0x31), and
// answers 0x0C 0x04 1 (the count) and 0x0C 0x04 2 n (button n's rectangle:
// x1, x2, y1, y2 in the deck's 720 x 480, 16 bits each, high byte first).
// While the menu shows, the title stands still, the cursor keys (0x10 left,
// 0x11 right, 0x12 up, 0x13 down) move the highlight to the nearest button
// that way, and 0x14 or 0x16 0 1 n plays the button's title from its first
// chapter, the menu gone. A disc without a menu keeps and echoes 0x31 as
// any other deck setting.
//
// The streams of the title that plays (its "audio", "subtitle" and
// "angles" lines): 0x0C 0x32, 0x33, 0x34 (any stream number; 255 asks for
// all) answer the current stream and the count, with the language's two
// letters (audio: its format's and channel layout's places, and 0; a
// subtitle's current 0 is none shown); 0x08 0x32, 0x33, 0x34 n choose one
// and are answered the same way. A new title starts with its first audio
// stream, no subtitle and its first angle.
#include "sim/media/DvdDeck.h"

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
constexpr int kNoSelector = -1;

std::vector<BYTE> Split16(int value)
{
    return {static_cast<BYTE>(value >> 8 & 0xFF), static_cast<BYTE>(value & 0xFF)};
}

// Twice the centre, to stay in whole numbers.
int CentreX(const DvdBox& box)
{
    return box.x1 + box.x2;
}

int CentreY(const DvdBox& box)
{
    return box.y1 + box.y2;
}

} // namespace

bool CDvdDeck::HasMenu() const
{
    return m_disc.text.kind == DvdDiscKind::Dvd && m_play.Loaded() && m_disc.text.menu.Exists();
}

const DvdTitle* CDvdDeck::PlayingTitle() const
{
    if (m_disc.text.kind != DvdDiscKind::Dvd || !m_play.Loaded() || m_play.Item() >= m_disc.text.titles.size())
        return nullptr;
    return &m_disc.text.titles[m_play.Item()];
}

bool CDvdDeck::TakeMenuControl(const DvdHostFrame& frame)
{
    const std::vector<BYTE>& p = frame.parameters;
    const BYTE command = frame.command;
    if (command == kMenu && p.size() == 1 && HasMenu()) {
        if (p[0] == 1 || p[0] == 2)
            ShowMenu(p[0]);
        else if (p[0] == 0 && m_menu != 0)
            LeaveMenu(true);
        else
            Send(DvdFrameGroup::Control, kMenu, {m_menu});
        return true;
    }
    if (command == kChooseButton) {
        if (m_menu != 0 && p.size() == 3 && p[0] == 0 && p[1] == 1 && p[2] >= 1
            && p[2] <= m_disc.text.menu.buttons.size())
            ChooseButton(p[2]);
        return true;
    }
    if (command >= kLeft && command <= kSelect && p.empty() && m_menu != 0) {
        if (command == kSelect)
            ChooseButton(m_button);
        else
            MoveHighlight(command);
        return true;
    }
    if ((command == kAudio || command == kSubtitle || command == kAngle) && p.size() == 1 && PlayingTitle()) {
        ChooseStream(command, p[0]);
        return true;
    }
    return false;
}

bool CDvdDeck::TakeMenuQuery(const DvdHostFrame& frame)
{
    const std::vector<BYTE>& p = frame.parameters;
    const BYTE command = frame.command;
    if (command == kAudio || command == kSubtitle || command == kAngle) {
        SendStream(command);
        return true;
    }
    if (command != kHighlight || p.empty())
        return false;
    const std::vector<DvdMenuButton>& buttons = m_disc.text.menu.buttons;
    const int count = m_menu != 0 ? static_cast<int>(buttons.size()) : 0;
    if (p[0] == 0 || p[0] == 1) {
        Send(DvdFrameGroup::Query, kHighlight, {p[0], static_cast<BYTE>(count)});
    } else if (p[0] == 2 && p.size() == 2 && p[1] >= 1 && p[1] <= count) {
        const DvdBox& box = buttons[p[1] - 1].box;
        std::vector<BYTE> answer{2, p[1]};
        for (int value : {box.x1, box.x2, box.y1, box.y2}) {
            const std::vector<BYTE> bytes = Split16(value);
            answer.insert(answer.end(), bytes.begin(), bytes.end());
        }
        Send(DvdFrameGroup::Query, kHighlight, answer);
    }
    return true;
}

void CDvdDeck::ShowMenu(BYTE mode)
{
    const std::uint64_t now = platform::NowMs();
    if (m_menu == 0) {
        m_menuResumes = m_play.State() == DvdPlayState::Playing;
        if (m_play.Speed() != 0)
            m_play.Search(true, 0, now);
        if (m_play.State() == DvdPlayState::Playing)
            m_play.Pause(now);
        m_button = 1;
        SendPlayState();
        SchedulePlay();
    }
    m_menu = mode;
    m_settings[{kMenu, kNoSelector}] = mode;
    Send(DvdFrameGroup::Query, kHighlight, {0, static_cast<BYTE>(m_disc.text.menu.buttons.size())});
    Send(DvdFrameGroup::Control, kMenu, {mode});
}

void CDvdDeck::LeaveMenu(bool resume)
{
    m_menu = 0;
    m_settings[{kMenu, kNoSelector}] = 0;
    Send(DvdFrameGroup::Control, kMenu, {0});
    if (resume && m_menuResumes && m_play.State() == DvdPlayState::Paused) {
        m_play.Play(platform::NowMs());
        SendPlayState();
        SendPlayTime();
        SchedulePlay();
    }
}

void CDvdDeck::MoveHighlight(BYTE key)
{
    const std::vector<DvdMenuButton>& buttons = m_disc.text.menu.buttons;
    if (buttons.empty())
        return;
    const DvdBox& from = buttons[m_button - 1].box;
    // The nearest button whose centre lies that way, one out of line
    // counting twice its offset.
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const long dx = CentreX(buttons[i].box) - CentreX(from);
        const long dy = CentreY(buttons[i].box) - CentreY(from);
        const long ahead = key == kLeft ? -dx : key == kRight ? dx : key == kUp ? -dy : dy;
        const long aside = key == kLeft || key == kRight ? (dy < 0 ? -dy : dy) : (dx < 0 ? -dx : dx);
        if (ahead <= 0)
            continue;
        const long distance = ahead + 2 * aside;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i) + 1;
        }
    }
    if (best != 0)
        m_button = best;
}

void CDvdDeck::ChooseButton(int button)
{
    const int title = m_disc.text.menu.buttons[button - 1].title;
    m_button = button;
    int place = 0;
    for (std::size_t i = 0; i < m_disc.text.titles.size(); ++i)
        if (m_disc.text.titles[i].number == title)
            place = static_cast<int>(i) + 1;
    if (place == 0 || !m_play.PlayChapter(place, 1, platform::NowMs())) {
        // A button whose title the disc lacks: the menu stays.
        Send(DvdFrameGroup::Query, static_cast<BYTE>(DvdDeckCommand::Event), {kEventNoTrack});
        return;
    }
    m_play.Play(platform::NowMs());
    LeaveMenu(false);
    SendPlayState();
    SendPlayTime();
    SchedulePlay();
}

CDvdDeck::StreamChoice CDvdDeck::Streams() const
{
    if (m_streams.item == m_play.Item())
        return m_streams;
    StreamChoice fresh;
    fresh.item = m_play.Item();
    const DvdTitle* title = PlayingTitle();
    fresh.audio = title && !title->audio.empty() ? 1 : 0;
    return fresh;
}

void CDvdDeck::KeepStreams()
{
    m_streams = Streams();
}

void CDvdDeck::ChooseStream(BYTE command, int n)
{
    const DvdTitle& title = *PlayingTitle();
    StreamChoice choice = Streams();
    if (command == kAudio && n >= 1 && n <= static_cast<int>(title.audio.size()))
        choice.audio = n;
    else if (command == kSubtitle && n >= 0 && n <= static_cast<int>(title.subtitles.size()))
        choice.subtitle = n;
    else if (command == kAngle && n >= 1 && n <= title.angles)
        choice.angle = n;
    m_streams = choice;
    SendStream(command);
}

void CDvdDeck::SendStream(BYTE command)
{
    const DvdTitle* title = PlayingTitle();
    const StreamChoice choice = Streams();
    std::vector<BYTE> answer;
    if (command == kAngle) {
        answer = {static_cast<BYTE>(title ? choice.angle : 0), static_cast<BYTE>(title ? title->angles : 0)};
    } else if (command == kAudio) {
        const int count = title ? static_cast<int>(title->audio.size()) : 0;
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
        if (count > 0 && choice.subtitle > 0) {
            const std::string& language = title->subtitles[choice.subtitle - 1];
            answer[2] = static_cast<BYTE>(language[0]);
            answer[3] = static_cast<BYTE>(language[1]);
        }
    }
    Send(DvdFrameGroup::Query, command, answer);
}

std::string CDvdDeck::MenuText() const
{
    const DvdTitle* title = PlayingTitle();
    if (!title)
        return {};
    std::string text;
    if (m_menu != 0)
        text += std::string(", menu ") + (m_menu == 1 ? "root" : "title") + ", button " + std::to_string(m_button)
            + " of " + std::to_string(m_disc.text.menu.buttons.size());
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

void CDvdDeck::MenuOutput(Output* output) const
{
    const DvdMenu& menu = m_disc.text.menu;
    *output = Output{};
    output->kind = Output::Kind::Menu;
    output->name = "menu";
    if (!menu.picture.empty()) {
        output->menu = (std::filesystem::path(m_disc.folder) / menu.picture).string();
        output->name += " picture " + menu.picture;
    }
    if (!menu.buttons.empty()) {
        output->outline = menu.buttons[m_button - 1].box;
        output->name += ", button " + std::to_string(m_button);
    }
    output->state = m_play.State();
}

} // namespace sim
