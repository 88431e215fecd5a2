#include "sim/Board.h"

#include "platform/gfx/Screen.h"
#include "platform/io/RawDisk.h"
#include "platform/os/Thread.h"
#include "platform/ui/DesktopWindow.h"
#include "platform/ui/Window.h"
#include "platform/unit/Unit.h"
#include "platform/unit/UnitQuery.h"
#include "sim/DmbModule.h"
#include "sim/ScreenTransfer.h"
#include "sim/UnitWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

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

void Keep(std::vector<CConsoleRegistry::CEntry>* into, std::vector<CConsoleRegistry::CEntry> entries)
{
    for (CConsoleRegistry::CEntry& entry : entries)
        into->push_back(std::move(entry));
}

} // namespace

CBoard::CBoard(bool followLog)
{
    if (followLog)
        m_log = std::make_unique<platform::DebugFollower>();
    m_micom = CMicom::Install(platform::UnitRoot() + "/board/NEC1.state");
    m_tunerConsole
        = std::make_unique<CMicomTunerConsole>(m_micom->Tuner(), platform::UnitRoot() + "/board/tuner.stations");
    m_tunerConsole->Load();
    m_audio = CAudioProcessor::Install();
    m_connection = CConnectionStatus::Install();
    m_remote = CRemoteControl::Install();
    m_dmb = CDmbModule::Install();
    m_microphone = CMicrophone::Install(platform::UnitRoot() + "/board/microphone.state");
    m_phone = CBluetoothPhone::Install();
    m_phone->FollowAudio(m_audio);
    m_phone->KeepMediaIn(platform::UnitRoot() + "/board");
    m_tunerSound = std::make_unique<CTunerSound>(m_micom->Tuner(), m_audio);
    m_phoneSound = std::make_unique<CPhoneSound>(*m_phone, m_audio);
    m_gps = CGpsReceiver::Install();
    m_display = CDisplay::Install();
    m_navi = std::make_unique<CNaviProgram>();
    m_navi->Install();
    m_voice = std::make_unique<CVoiceController>();
    m_voice->Install();
    // A car on a desk; what it sets at its start is no message of the test's.
    m_car = std::make_unique<CCarModel>(*m_micom, *m_connection);
    m_connection->ClearRecord();
    // The console: each peer adds its verbs and status lines; the status
    // reads in the order they are added.
    Keep(&m_consoleEntries, m_car->AddConsole(m_console));
    Keep(&m_consoleEntries, m_micom->AddConsole(m_console));
    Keep(&m_consoleEntries, m_tunerConsole->AddConsole(m_console));
    Keep(&m_consoleEntries, m_remote->AddConsole(m_console));
    AddOwnConsole();
    Keep(&m_consoleEntries, m_navi->AddConsole(m_console));
    Keep(&m_consoleEntries, m_voice->AddConsole(m_console));
    Keep(&m_consoleEntries, m_microphone->AddConsole(m_console));
    Keep(&m_consoleEntries, m_audio->AddConsole(m_console));
    Keep(&m_consoleEntries, m_phone->AddConsole(m_console));
    Keep(&m_consoleEntries, m_tunerSound->AddConsole(m_console));
    Keep(&m_consoleEntries, m_phoneSound->AddConsole(m_console));
    // The desktop window's keyboard is the unit's hard keys.
    platform::SetDesktopKeyHandler([this](int key, bool down) { DesktopKey(key, down); });
}

void CBoard::DesktopKey(int key, bool down)
{
    const char* name = DesktopKeyName(key);
    BoardCommand command;
    std::string error;
    if (!name || !ParseBoardCommand({"key", name}, &command, &error))
        return;
    if (command.encoder) {
        if (down)
            m_micom->Encoder(command.encoderUp);
    } else if (down) {
        m_micom->KeyDown(command.key);
    } else {
        m_micom->KeyUp(command.key);
    }
}

CBoard::~CBoard()
{
    platform::SetDesktopKeyHandler({});
    StopConsole();
    m_consoleEntries.clear();
    // The programs first (their threads post to the devices' windows); each
    // installed part removes itself as its member goes.
    m_navi.reset();
    m_voice.reset();
}

void CBoard::ServeConsole()
{
    m_serving = true;
    platform::SetControlHandler("board", [this](const std::vector<std::string>& args) {
        return Run(std::vector<std::string>(args.begin() + 1, args.end()));
    });
}

void CBoard::StopConsole()
{
    if (m_serving)
        platform::SetControlHandler("board", nullptr);
    m_serving = false;
}

std::string CBoard::Run(const std::vector<std::string>& words)
{
    std::string error;
    if (!m_console.Check(words, &error))
        return "ERR " + error;
    std::lock_guard<std::mutex> guard(m_runLock);
    return m_console.Run(words);
}

void CBoard::AddOwnConsole()
{
    auto add = [this](const char* name, std::function<std::string(const BoardCommand&)> handler) {
        m_consoleEntries.push_back(m_console.AddVerb(BoardVerb(name, std::move(handler))));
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
    add("status", [this](const BoardCommand&) { return m_console.Status(); });
    add("log", [this](const BoardCommand&) { return Log(); });
    add("calls", [this](const BoardCommand& command) { return Calls(command.driver); });
    add("posts", [this](const BoardCommand&) { return Posts(); });
    add("settings", [this](const BoardCommand&) { return Settings(); });
    m_consoleEntries.push_back(m_console.AddStatus([this] { return UnitStatus(); }));
    m_consoleEntries.push_back(m_console.AddStatus([this] { return Storages(); }));
}

std::string CBoard::Touches(const BoardCommand& command)
{
    // The finger rests where it touched for the hold, as a held key does
    // (the unit runs on meanwhile: its long presses and repeats come).
    Touch(platform::kPointerDown, command.x1, command.y1);
    if (command.holdMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(command.holdMs));
    if (command.kind == BoardCommand::Kind::Tap) {
        Touch(platform::kPointerUp, command.x1, command.y1);
        return "OK";
    }
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i)
        Touch(platform::kPointerMove, command.x1 + (command.x2 - command.x1) * i / kSteps,
              command.y1 + (command.y2 - command.y1) * i / kSteps);
    Touch(platform::kPointerUp, command.x2, command.y2);
    return "OK";
}

std::string CBoard::Log()
{
    // The output is kept from the first log command on, within bounds and
    // only while somebody follows, and handed out once: a follower asks
    // again and again.
    if (!m_log)
        return "ERR this unit does not keep its debug output";
    m_pendingLog += m_log->Take();
    return "OK\n" + TakeFront(&m_pendingLog);
}

std::string CBoard::UnitStatus()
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
    return "view " + (view > 0 ? std::to_string(view) : std::string("none")) + "\n" + "volume "
        + (volume < 0 ? std::string("unset") : std::to_string(volume)) + " mute "
        + (m_audio->Value(AudioIoctl::Mute) == 1 ? "on" : "off") + "\n";
}

std::string CBoard::Storages()
{
    std::string storages;
    const std::pair<ConnectionWord, BoardCard> cards[] = {{ConnectionWord::Sd0, BoardCard::Sd1},
                                                          {ConnectionWord::Sd1, BoardCard::Sd2},
                                                          {ConnectionWord::Usb, BoardCard::Usb}};
    for (const auto& [word, card] : cards)
        if (m_connection->Word(word))
            storages += std::string(storages.empty() ? "" : " ") + CardName(card);
    return "storage " + (storages.empty() ? std::string("none") : storages) + "\n";
}

std::string CBoard::ScreenshotPart(long shot, long offset)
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

std::string CBoard::CardFolder(BoardCard card)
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

void CBoard::SetCard(BoardCard card, bool in)
{
    switch (card) {
    case BoardCard::Sd1:
        m_connection->SetSd0(in);
        break;
    case BoardCard::Sd2:
        m_connection->SetSd1(in);
        break;
    case BoardCard::Usb:
        m_connection->SetUsb(in);
        break;
    }
}

namespace {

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

} // namespace

std::string CBoard::CardInsert(BoardCard card, const std::string& folder, bool withNavi)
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
    EmptyFolder(drive);
    // The card's files are copied, links as links: the unit does not follow
    // links out of its drives. Where the folder shares the root's disk its
    // files are linked instead, so that the same card inserted again holds
    // the same files (their creation times too), as a real card does.
    const auto options
        = fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks;
    fs::copy(source, drive, options | fs::copy_options::create_hard_links, error);
    if (error) {
        error.clear();
        EmptyFolder(drive);
        fs::copy(source, drive, options, error);
    }
    if (error)
        return "ERR cannot copy " + folder + ": " + error.message();
    if (withNavi) {
        m_navi->PutOnCard(drive.string());
        m_voice->PutOnCard(drive.string());
    }
    SetCard(card, true);
    return "OK";
}

std::string CBoard::CardRemove(BoardCard card)
{
    const fs::path drive = CardFolder(card);
    if (std::string refused = CheckDrive(drive); !refused.empty())
        return refused;
    // The navigation program and the voice controller run from the card
    // that holds them: pulled, they lose their image and end at once,
    // without a word to the unit.
    std::error_code error;
    if (fs::exists(drive / "Quickroute_Lumo", error)) {
        if (m_navi->IsRunning())
            m_navi->SetFault(ProgramFault::Crash);
        if (m_voice->IsRunning())
            m_voice->SetFault(ProgramFault::Crash);
    }
    EmptyFolder(drive);
    SetCard(card, false);
    return "OK";
}

std::string CBoard::Calls(const std::string& driver)
{
    CBoardDevice* device = driver == "NEC1:" ? static_cast<CBoardDevice*>(m_micom.get())
        : driver == "ASP1:"                  ? static_cast<CBoardDevice*>(m_audio.get())
        : driver == "CST1:"                  ? static_cast<CBoardDevice*>(m_connection.get())
                                             : static_cast<CBoardDevice*>(m_remote.get());
    std::string reply;
    char code[16];
    for (const CBoardDevice::Call& call : device->Calls()) {
        std::snprintf(code, sizeof(code), "0x%08X", call.code);
        reply += std::string(code) + " in " + Hex(call.input) + " out " + std::to_string(call.outSize)
            + (call.result ? " ok" : " error " + std::to_string(call.error)) + "\n";
    }
    return "OK\n" + KeepTail(reply);
}

std::string CBoard::Settings()
{
    const auto value = [this](AudioIoctl code) {
        const int v = m_audio->Value(code);
        return v < 0 ? std::string("-") : std::to_string(v);
    };
    const auto bytes = [this](AudioIoctl code) {
        const std::vector<BYTE> last = m_audio->Last(code);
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
        const int level = m_audio->EqBand(band);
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
    const std::vector<unsigned char> settings = m_display->Settings();
    for (size_t at = 0; at + 4 <= settings.size(); at += 4) {
        int v = 0;
        std::memcpy(&v, settings.data() + at, 4);
        gains.push_back(v);
    }
    const int brightness = m_display->Brightness();
    const int day = m_display->DayMode();
    reply += "colour " + words(gains) + "\nbrightness "
        + (brightness < 0 ? std::string("-") : std::to_string(brightness)) + " picture "
        + words(m_display->BrightContrast()) + " day " + (day < 0 ? std::string("-") : std::to_string(day)) + "\n";
    return "OK\n" + reply;
}

std::string CBoard::Posts()
{
    std::vector<CBoardDevice::Posted> posts;
    for (CBoardDevice* device :
         {static_cast<CBoardDevice*>(m_micom.get()), static_cast<CBoardDevice*>(m_connection.get()),
          static_cast<CBoardDevice*>(m_remote.get())})
        for (const CBoardDevice::Posted& posted : device->Posts())
            posts.push_back(posted);
    std::string reply;
    for (const CBoardDevice::Posted& posted : posts)
        reply += Narrow(posted.message) + " " + std::to_string(posted.code) + " " + std::to_string(posted.value)
            + (posted.delivered ? "" : " undelivered") + "\n";
    return "OK\n" + KeepTail(reply);
}

} // namespace sim
