#include "sim/BoardConsole.h"

#include "platform/gfx/Screen.h"
#include "platform/io/RawDisk.h"
#include "platform/os/Thread.h"
#include "platform/ui/DesktopWindow.h"
#include "platform/ui/Window.h"
#include "platform/unit/Unit.h"
#include "platform/unit/UnitQuery.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/car/Display.h"
#include "sim/kit/ScreenTransfer.h"
#include "sim/kit/UnitWindow.h"
#include "sim/programs/NaviProgram.h"
#include "sim/programs/VoiceController.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {
namespace {

namespace fs = std::filesystem;

std::string Hex(const std::vector<BYTE>& bytes)
{
    std::string text;
    char digits[3];
    for (BYTE b : bytes) {
        std::snprintf(digits, sizeof(digits), "%02X", b);
        text += digits;
    }
    return text.empty() ? "-" : text;
}

std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

const char* CardName(BoardCard card)
{
    switch (card) {
    case BoardCard::Sd1:
        return "sd1";
    case BoardCard::Sd2:
        return "sd2";
    case BoardCard::Usb:
        return "usb";
    }
    return "?";
}

// A reply carries at most this much text; the control socket's lines are
// bounded.
constexpr std::size_t kReplyText = 32 * 1024;

std::string TakeFront(std::string* text)
{
    std::string front = text->substr(0, kReplyText);
    text->erase(0, front.size());
    return front;
}

// The last whole lines of the text that fit a reply.
std::string KeepTail(std::string text)
{
    if (text.size() <= kReplyText)
        return text;
    const std::size_t cut = text.find('\n', text.size() - kReplyText);
    return cut == std::string::npos ? std::string() : text.substr(cut + 1);
}

// A card's drive is a plain folder under the root: a link in its place is
// never followed (emptying it would empty whatever it points to).
std::string CheckDrive(const fs::path& drive)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(drive, error);
    if (fs::is_symlink(status))
        return "ERR " + drive.filename().string() + " is a link; the board does not follow it";
    if (fs::exists(status) && !fs::is_directory(status))
        return "ERR " + drive.filename().string() + " is not a folder";
    return {};
}

// A touch of the screen, delivered as the touch panel's driver would: to
// the window under it (or the one holding the pointer).
void Touch(int kind, int x, int y)
{
    platform::DeliverPointer(kind, x, y);
}

// Removes what is in the folder, not the folder (it is a drive of the unit).
void EmptyFolder(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        fs::remove_all(it->path(), error);
}

} // namespace

CBoardConsole::CBoardConsole(CPeerSet& board, bool followLog)
    : m_board(board), m_audio(board.Get<CAudioProcessor>("ASP1:")), m_connection(board.Get<CConnectionStatus>("CST1:")),
      m_display(board.Get<CDisplay>("display")), m_navi(board.Get<CNaviProgram>("navi")),
      m_voice(board.Get<CVoiceController>("voice"))
{
    if (followLog)
        m_log = std::make_unique<platform::DebugFollower>();
    // A card stays in its slot while the unit restarts: a card's drive holds
    // files only while it is in (a card removed is shelved); so does the USB
    // disk, which the host driver then reports once the unit runs.
    // An empty slot's folder, left by an older board, goes.
    for (const BoardCard card : {BoardCard::Sd1, BoardCard::Sd2, BoardCard::Usb}) {
        std::error_code error;
        const fs::path drive = CardFolder(card);
        if (!CheckDrive(drive).empty() || !fs::is_directory(drive, error))
            continue;
        if (!fs::is_empty(drive, error) && !error)
            SetCard(card, true);
        else
            RemoveSlotFolder(card);
    }
}

CBoardConsole::~CBoardConsole() = default;

std::vector<CConsoleRegistry::CEntry> CBoardConsole::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    auto add = [&](const char* name, std::function<std::string(const BoardCommand&)> handler) {
        entries.push_back(console.AddVerb(BoardVerb(name, std::move(handler))));
    };
    add("card", [this](const BoardCommand& command) {
        return command.kind == BoardCommand::Kind::CardInsert ? CardInsert(command.card, command.path, command.navi)
                                                              : CardRemove(command.card);
    });
    add("tap", [this](const BoardCommand& command) { return Touches(command); });
    add("swipe", [this](const BoardCommand& command) { return Touches(command); });
    // The unit writes no file a console names: the console takes the
    // picture's bytes and writes the file itself.
    add("screenshot", [](const BoardCommand&) {
        return std::string("ERR the console writes screenshots: ask for screenshot-part 0 0");
    });
    add("screenshot-part",
        [this](const BoardCommand& command) { return ScreenshotPart(command.shot, command.offset); });
    add("status", [&console](const BoardCommand&) { return console.Status(); });
    add("log", [this](const BoardCommand&) { return Log(); });
    add("calls", [this](const BoardCommand& command) { return Calls(command.driver); });
    add("posts", [this](const BoardCommand&) { return Posts(); });
    add("settings", [this](const BoardCommand&) { return Settings(); });
    entries.push_back(console.AddStatus([this] { return UnitStatus(); }));
    entries.push_back(console.AddStatus([this] { return Storages(); }));
    return entries;
}

std::string CBoardConsole::Touches(const BoardCommand& command)
{
    // The finger rests where it touched for the hold, as a held key does
    // (the unit runs on meanwhile: its long presses and repeats come).
    Touch(platform::kPointerDown, command.x1, command.y1);
    m_fingerHold.Hold(static_cast<std::uint32_t>(command.holdMs), [command] {
        if (command.kind == BoardCommand::Kind::Tap) {
            Touch(platform::kPointerUp, command.x1, command.y1);
            return;
        }
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i)
            Touch(platform::kPointerMove, command.x1 + (command.x2 - command.x1) * i / kSteps,
                  command.y1 + (command.y2 - command.y1) * i / kSteps);
        Touch(platform::kPointerUp, command.x2, command.y2);
    });
    return "OK";
}

std::string CBoardConsole::Log()
{
    // The output is kept from the first log command on, within bounds and
    // only while somebody follows, and handed out once: a follower asks
    // again and again.
    if (!m_log)
        return "ERR this unit does not keep its debug output";
    m_pendingLog += m_log->Take();
    return "OK\n" + TakeFront(&m_pendingLog);
}

std::string CBoardConsole::UnitStatus()
{
    // What the screen shows and the volume, as the running unit tells them:
    // on the unit's own thread it is asked (a call), from any other thread
    // its answers are those it published when it last handled a message,
    // never a wait on its thread, which may be busy for seconds.
    auto ask = [](UnitQuery question) -> LRESULT {
        HWND unit = FindUnitWindow();
        if (!unit)
            return -1;
        if (GetWindowThreadProcessId(unit, nullptr) != GetCurrentThreadId())
            return platform::UnitAnswer(question);
        static const UINT query = RegisterWindowMessageW(kUnitQueryMessageName);
        return SendMessageW(unit, query, static_cast<WPARAM>(question), 0);
    };
    const LRESULT view = ask(UnitQuery::ShownView);
    const LRESULT volume = ask(UnitQuery::MainVolume);
    const LRESULT boxOpens = ask(UnitQuery::VolumeBoxOpens);
    return "view " + (view > 0 ? std::to_string(view) : std::string("none")) + "\n" + "volume "
        + (volume < 0 ? std::string("unset") : std::to_string(volume)) + " mute " + (m_audio.Silenced() ? "on" : "off")
        + "\n" + "volume box " + (ask(UnitQuery::VolumeBoxShown) > 0 ? "up" : "down") + ", opened "
        + std::to_string(std::max<LRESULT>(boxOpens, 0)) + " times\n";
}

std::string CBoardConsole::Storages()
{
    std::string storages;
    const std::pair<ConnectionWord, BoardCard> cards[] = {{ConnectionWord::Sd0, BoardCard::Sd1},
                                                          {ConnectionWord::Sd1, BoardCard::Sd2},
                                                          {ConnectionWord::Usb, BoardCard::Usb}};
    for (const auto& [word, card] : cards)
        if (m_connection.Word(word))
            storages += std::string(storages.empty() ? "" : " ") + CardName(card);
    return "storage " + (storages.empty() ? std::string("none") : storages) + "\n";
}

std::string CBoardConsole::ScreenshotPart(long shot, long offset)
{
    if (shot == 0 && offset == 0) {
        m_shot = ScreenPng();
        if (m_shot.empty())
            return "ERR cannot make the screen's picture";
        ++m_shotNumber;
    } else if (shot != m_shotNumber || m_shot.empty()) {
        return "ERR that screenshot was replaced by a newer one";
    }
    if (static_cast<std::size_t>(offset) > m_shot.size())
        return "ERR the screenshot is " + std::to_string(m_shot.size()) + " bytes";
    const std::size_t size = std::min(kScreenshotPartBytes, m_shot.size() - static_cast<std::size_t>(offset));
    return "OK\n" + std::to_string(m_shotNumber) + " " + std::to_string(m_shot.size()) + " "
        + ToBase64(m_shot.data() + offset, size);
}

std::string CBoardConsole::CardFolder(BoardCard card)
{
    switch (card) {
    case BoardCard::Sd1:
        return platform::UnitRoot() + "/Storage Card";
    case BoardCard::Sd2:
        return platform::UnitRoot() + "/Storage Card2";
    case BoardCard::Usb:
        return platform::UnitRoot() + "/HDD";
    }
    return {};
}

void CBoardConsole::SetCard(BoardCard card, bool in)
{
    switch (card) {
    case BoardCard::Sd1:
        m_connection.SetSd0(in);
        break;
    case BoardCard::Sd2:
        m_connection.SetSd1(in);
        break;
    case BoardCard::Usb:
        m_connection.SetUsb(in);
        break;
    }
}

namespace {

// Whether one of the folders holds the other (or they are the same).
bool Overlap(const fs::path& a, const fs::path& b)
{
    const auto inside = [](const fs::path& outer, const fs::path& inner) {
        auto o = outer.begin(), i = inner.begin();
        for (; o != outer.end(); ++o, ++i)
            if (i == inner.end() || *o != *i)
                return false;
        return true;
    };
    return inside(a, b) || inside(b, a);
}

// Copies a regular file: a clone that shares the blocks until either side
// is written where the file system has one, else the bytes. The copy keeps
// the source's access and write times (the same card inserted again holds
// the same files). Opened without blocking and without following a link.
bool CopyCardFile(const fs::path& from, const fs::path& to, std::error_code* error)
{
    const auto fail = [error](int code) {
        *error = std::error_code(code, std::generic_category());
        return false;
    };
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (in < 0)
        return fail(errno);
    struct stat status {};
    if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(in);
        return fail(EINVAL);
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                           (status.st_mode & 0777) | S_IRUSR | S_IWUSR);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return fail(code);
    }
    bool copied = ioctl(out, FICLONE, in) == 0;
    if (!copied) {
        std::vector<char> buffer(1 << 16);
        copied = true;
        for (;;) {
            const ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                copied = got == 0;
                break;
            }
            for (ssize_t put = 0; copied && put < got;) {
                const ssize_t wrote = ::write(out, buffer.data() + put, static_cast<std::size_t>(got - put));
                if (wrote < 0 && errno == EINTR)
                    continue;
                copied = wrote > 0;
                put += wrote > 0 ? wrote : 0;
            }
            if (!copied)
                break;
        }
    }
    const int code = errno;
    if (copied) {
        const timespec times[2] = {status.st_atim, status.st_mtim};
        futimens(out, times);
    }
    ::close(in);
    ::close(out);
    return copied || fail(code ? code : EIO);
}

// Moves what is in the drive onto the shelf (emptied first), unless the
// drive is empty (the card was pulled and is on the shelf already): a card
// pulled keeps its files, as a real card does.
void Shelve(const fs::path& drive, const fs::path& shelf)
{
    std::error_code error;
    if (fs::is_empty(drive, error) || error)
        return;
    fs::remove_all(shelf, error);
    fs::create_directories(shelf, error);
    for (fs::directory_iterator it(drive, error), end; !error && it != end; it.increment(error)) {
        std::error_code moved;
        fs::rename(it->path(), shelf / it->path().filename(), moved);
        if (moved)
            fs::remove_all(it->path(), moved);
    }
}

// The shelved file, when it is the source's file as it was copied (the same
// size and write time): the same card inserted again holds the same files,
// their creation times too.
bool TakeShelved(const fs::path& shelved, const fs::path& source, const fs::path& target)
{
    struct stat from {
    }, kept{};
    if (lstat(source.c_str(), &from) != 0 || lstat(shelved.c_str(), &kept) != 0 || !S_ISREG(kept.st_mode)
        || kept.st_size != from.st_size || kept.st_mtim.tv_sec != from.st_mtim.tv_sec
        || kept.st_mtim.tv_nsec != from.st_mtim.tv_nsec)
        return false;
    return ::rename(shelved.c_str(), target.c_str()) == 0;
}

// Copies the folder's tree into the drive: folders, regular files (or, from
// the shelf when given, the card's own files as they were), links as links
// (the unit follows no link out of its drives); FIFOs, devices and sockets,
// which no card holds, are left out.
bool CopyCard(const fs::path& source, const fs::path& drive, const fs::path& shelf, std::error_code* error)
{
    fs::recursive_directory_iterator it(source, *error), end;
    for (; !*error && it != end; it.increment(*error)) {
        const fs::path relative = it->path().lexically_relative(source);
        const fs::path target = drive / relative;
        const fs::file_status status = it->symlink_status(*error);
        if (*error)
            break;
        if (fs::is_directory(status))
            fs::create_directory(target, *error);
        else if (fs::is_symlink(status))
            fs::copy_symlink(it->path(), target, *error);
        else if (fs::is_regular_file(status) && (shelf.empty() || !TakeShelved(shelf / relative, it->path(), target)))
            CopyCardFile(it->path(), target, error);
    }
    return !*error;
}

} // namespace

std::string CBoardConsole::CardInsert(BoardCard card, const std::string& folder, bool withNavi)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return "ERR no folder " + folder;
    const fs::path drive = CardFolder(card);
    if (std::string refused = CheckDrive(drive); !refused.empty())
        return refused;
    // A folder holding the drive (the root, say) would be copied into
    // itself, and one within the drive is emptied before it is copied.
    const fs::path source = fs::weakly_canonical(folder, error);
    const fs::path target = fs::weakly_canonical(drive, error);
    if (error || Overlap(source, target))
        return "ERR " + folder + " holds the card's drive or lies in it";
    fs::create_directories(drive, error);
    // The card's files are copied, never linked: the unit writes to its
    // cards, and a write must never reach the caller's files. The same
    // folder inserted again takes back the files it had.
    const fs::path shelf = ShelfFolder(card);
    Shelve(drive, shelf);
    const auto known = m_cards.find(card);
    const bool again = known != m_cards.end() && known->second == source;
    m_cards[card] = source;
    const bool copied = CopyCard(source, drive, again ? shelf : fs::path(), &error);
    std::error_code cleared;
    fs::remove_all(shelf, cleared);
    if (!copied) {
        EmptyFolder(drive);
        m_cards.erase(card);
        return "ERR cannot copy " + folder + ": " + error.message();
    }
    if (withNavi) {
        m_navi.PutOnCard(drive.string());
        m_voice.PutOnCard(drive.string());
    }
    SetCard(card, true);
    return "OK";
}

void CBoardConsole::RemoveSlotFolder(BoardCard card)
{
    // A storage card's folder is there only while the card is in, as on
    // the unit's own system: its storage layer gives a card that comes the
    // first slot whose folder it finds. The USB disk's drive stays (a
    // package may be put there before the unit starts).
    if (card == BoardCard::Usb)
        return;
    std::error_code error;
    fs::remove(CardFolder(card), error); // only when empty
}

std::string CBoardConsole::ShelfFolder(BoardCard card)
{
    return platform::UnitRoot() + "/board/cards/" + CardName(card);
}

std::string CBoardConsole::CardRemove(BoardCard card)
{
    const fs::path drive = CardFolder(card);
    if (std::string refused = CheckDrive(drive); !refused.empty())
        return refused;
    // The navigation program and the voice controller run from the card
    // that holds them: pulled, they lose their image and end at once,
    // without a word to the unit.
    std::error_code error;
    if (fs::exists(drive / "Quickroute_Lumo", error)) {
        if (m_navi.IsRunning())
            m_navi.SetFault(ProgramFault::Crash);
        if (m_voice.IsRunning())
            m_voice.SetFault(ProgramFault::Crash);
    }
    Shelve(drive, ShelfFolder(card));
    RemoveSlotFolder(card);
    SetCard(card, false);
    return "OK";
}

std::string CBoardConsole::Calls(const std::string& driver)
{
    CBoardDevice* device = m_board.Driver(driver);
    if (!device) {
        std::string drivers;
        for (const std::string& name : m_board.Drivers())
            drivers += " " + name;
        return "ERR " + driver + " is no driver of this board; it has" + drivers;
    }
    std::string reply;
    char code[16];
    for (const CBoardDevice::Call& call : device->Calls()) {
        std::snprintf(code, sizeof(code), "0x%08X", call.code);
        reply += std::string(code) + " in " + Hex(call.input) + " out " + std::to_string(call.outSize)
            + (call.result ? " ok" : " error " + std::to_string(call.error)) + "\n";
    }
    return "OK\n" + KeepTail(reply);
}

std::string CBoardConsole::Settings()
{
    const auto value = [this](AudioIoctl code) {
        const int v = m_audio.Value(code);
        return v < 0 ? std::string("-") : std::to_string(v);
    };
    const auto bytes = [this](AudioIoctl code) {
        const std::vector<BYTE> last = m_audio.Last(code);
        std::string text;
        for (BYTE b : last) {
            if (!text.empty())
                text += ' ';
            text += std::to_string(b);
        }
        return text.empty() ? std::string("-") : text;
    };
    std::string eq;
    for (int band = 1; band <= kAudioEqBands; ++band) {
        const int level = m_audio.EqBand(band);
        eq += ' ';
        eq += level < 0 ? std::string("-") : std::to_string(level);
    }
    // Appended piece by piece: GCC 12 at -O3 warns falsely on a literal
    // joined to a temporary string.
    std::string reply = "volume ";
    for (const std::string& piece :
         {value(AudioIoctl::MainVolume), std::string(" mute "), value(AudioIoctl::Mute),
          std::string("\nbalance fader "), bytes(AudioIoctl::BalanceFader), std::string("\neq"), eq,
          std::string("\nsrs "), value(AudioIoctl::SrsOnOff), std::string(" effect "), value(AudioIoctl::Effect),
          std::string(" key sound "), value(AudioIoctl::KeySoundType), std::string(" gain "),
          value(AudioIoctl::ButtonGain), std::string("\n")})
        reply += piece;
    const auto words = [](const std::vector<int>& list) {
        std::string text;
        for (int v : list) {
            if (!text.empty())
                text += ' ';
            text += std::to_string(v);
        }
        return text.empty() ? std::string("-") : text;
    };
    std::vector<int> gains;
    const std::vector<unsigned char> settings = m_display.Settings();
    for (size_t at = 0; at + 4 <= settings.size(); at += 4) {
        int v = 0;
        std::memcpy(&v, settings.data() + at, 4);
        gains.push_back(v);
    }
    const int brightness = m_display.Brightness();
    const int day = m_display.DayMode();
    reply += "colour " + words(gains) + "\nbrightness "
        + (brightness < 0 ? std::string("-") : std::to_string(brightness)) + " picture "
        + words(m_display.BrightContrast()) + " day " + (day < 0 ? std::string("-") : std::to_string(day)) + "\n";
    return "OK\n" + reply;
}

std::string CBoardConsole::Posts()
{
    std::vector<CBoardDevice::Posted> posts;
    for (const std::string& driver : m_board.Drivers())
        for (const CBoardDevice::Posted& posted : m_board.Driver(driver)->Posts())
            posts.push_back(posted);
    std::string reply;
    for (const CBoardDevice::Posted& posted : posts)
        reply += Narrow(posted.message) + " " + std::to_string(posted.code) + " " + std::to_string(posted.value)
            + (posted.delivered ? "" : " undelivered") + "\n";
    return "OK\n" + KeepTail(reply);
}

} // namespace sim
