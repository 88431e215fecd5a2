/*
 * Plays an iPod on a serial port for the unit. Bytes the unit sends collect in m_intake, TakeFrame
 * cuts out checksummed FF 55 frames, and Handle answers them: it switches the mode for the General
 * lingo and asks m_database for Extended answers. Reply turns each answer into a frame and applies
 * the fault plan, and Deliver then sends the bytes whole or split in two. State changes run under
 * m_lock and are written to the state file by Keep, which Load reads back in the constructor.
 * Schedule and Tick advance playback on the board scheduler, and the console verbs drive all of it
 * by hand.
 */
#include "sim/media/Ipod.h"

#include "platform/base/Clock.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/kit/BoardFile.h"
#include "sim/kit/Install.h"
#include "sim/kit/Scheduler.h"
#include "sim/media/IpodState.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace sim {
namespace {

// The General lingo is 0x00 and the Extended one is 0x04; TakeFrame and MakeFrame give Extended
// commands two bytes in a frame and every other lingo one.
constexpr BYTE kGeneral = 0x00;
constexpr BYTE kExtended = 0x04;
// The General lingo's commands and its acknowledgement.
constexpr WORD kGeneralAck = 0x02;
constexpr WORD kEnterExtended = 0x05;
constexpr WORD kExitExtended = 0x06;
// The Extended acknowledgement uses the database's Ack reply number, so Handle can tell when an
// answer from the database is a plain acknowledgement.
constexpr WORD kExtendedAck = static_cast<WORD>(IpodExReply::Ack);

// The most bytes of board/ipod.state read.
constexpr std::size_t kStateBytes = 4u << 20;

// Bytes that are no frame: a lone FF and 55s that never make FF 55.
const std::vector<BYTE> kIpodNoise{0x00, 0x55, 0xFF, 0x12, 0x55};

// Whether a held rule of the stage is in the plan (silence, a rule for
// every stage, is none of them).
bool Held(CFaultPlan& faults, IpodStage stage, DWORD* detail = nullptr)
{
    // A stage counts as held only when the plan's rule for it is a Delay; its detail carries the
    // value, such as the milliseconds for Pending.
    const auto rule = faults.Next(FaultWhen::Stage, static_cast<DWORD>(stage));
    if (!rule || rule->what != FaultWhat::Delay)
        return false;
    // When no rule is held, detail is left alone, so the caller's default stands (kPendingMs in
    // Handle).
    if (detail)
        *detail = rule->detail;
    return true;
}

// The checksum makes the covered bytes plus the checksum add up to 0 mod 256. Example: bytes 03 04
// 00 add to 07, so the checksum is F9.
BYTE IpodChecksum(const BYTE* bytes, std::size_t count)
{
    BYTE sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum = static_cast<BYTE>(sum + bytes[i]);
    // A sum of 0 gives 0x100, which the cast turns into 0.
    return static_cast<BYTE>(0x100 - sum);
}

} // namespace

// The new iPod is handed to InstallSerialPeer, which ties it to the port and returns the pointer
// the caller keeps.
std::shared_ptr<CIpod> CIpod::Install(std::shared_ptr<CConnectionStatus> connection, const std::string& statePath,
                                      LPCWSTR port)
{
    auto ipod = std::make_shared<CIpod>(std::move(connection), statePath);
    return InstallSerialPeer(std::move(ipod), port);
}

void CIpod::Uninstall(LPCWSTR port)
{
    UninstallSerialPeer(port);
}

// The saved state is loaded under the lock, so an iPod that was attached before comes back
// attached and playing where it left off.
CIpod::CIpod(std::shared_ptr<CConnectionStatus> connection, std::string statePath)
    : m_connection(std::move(connection)), m_statePath(std::move(statePath))
{
    std::lock_guard guard(m_lock);
    Load();
}

// Both scheduler keys are cancelled, so no Tick (keyed by this) and no DeliverRest (keyed by
// &m_split) can run on a destroyed object.
CIpod::~CIpod()
{
    CBoardScheduler::Shared().Cancel(this);
    CBoardScheduler::Shared().Cancel(&m_split);
}

// Takes at most one frame off the front of the buffer. It returns Incomplete when more bytes are
// needed, Frame when request is filled, and Dropped when bytes were thrown away. Callers loop
// until Incomplete.
IpodIntake CIpod::TakeFrame(std::vector<BYTE>* bytes, IpodRequest* request)
{
    std::vector<BYTE>& b = *bytes;
    // What lies further back than a frame can hold is no frame's.
    if (b.size() > kIntakeLimit)
        b.erase(b.begin(), b.end() - static_cast<std::ptrdiff_t>(kIntakeLimit));
    // Skips to the first FF 55 sync pair; everything before it is junk.
    std::size_t start = 0;
    while (start < b.size() && !(b[start] == 0xFF && start + 1 < b.size() && b[start + 1] == 0x55))
        ++start;
    // A last FF may begin a frame still coming.
    if (start == b.size() && !b.empty() && b.back() == 0xFF)
        --start;
    // Junk before the sync is erased, but a trailing FF is kept because the next read may bring
    // its 55.
    b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(start));
    if (b.size() < 3)
        return IpodIntake::Incomplete;
    // In short form the length is b[2]. A zero there means long form, with a big-endian length in
    // b[3] and b[4]: FF 55 00 01 2C gives a length of 300 and a header of 5.
    std::size_t header = 3, length = b[2];
    if (length == 0) {
        if (b.size() < 5)
            return IpodIntake::Incomplete;
        header = 5;
        length = static_cast<std::size_t>(b[3]) << 8 | b[4];
    }
    // The size is the header, the payload and one checksum byte. Example: FF 55 03 00 05 01 cs has
    // a header of 3 and a length of 3, so 7 bytes.
    const std::size_t size = header + length + 1;
    if (b.size() < size)
        return IpodIntake::Incomplete;
    // The checksum covers the length byte(s) and the payload, from b[2] up to the checksum byte.
    const bool sound = IpodChecksum(b.data() + 2, size - 3) == b[size - 1];
    const BYTE lingo = length > 0 ? b[header] : 0;
    const std::size_t commandBytes = lingo == kExtended ? 2 : 1;
    IpodIntake result = IpodIntake::Dropped;
    // The payload must hold the lingo plus the command bytes. The parameters are whatever follows
    // them, up to the checksum.
    if (sound && length >= 1 + commandBytes) {
        request->lingo = lingo;
        request->command = commandBytes == 2 ? static_cast<WORD>(b[header + 1] << 8 | b[header + 2]) : b[header + 1];
        request->parameters.assign(b.begin() + static_cast<std::ptrdiff_t>(header + 1 + commandBytes),
                                   b.begin() + static_cast<std::ptrdiff_t>(size - 1));
        result = IpodIntake::Frame;
    }
    // A frame with a sound checksum is consumed whole, even when it is too short to use. With a
    // bad checksum only the leading FF goes, so the scan resumes one byte later and can still find
    // a real frame that began inside the bad one.
    b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(sound ? size : 1));
    return result;
}

// The length counts the lingo, the command bytes and the parameters. An Extended frame with two
// parameters has length 5: FF 55 05 04 hi lo p1 p2 cs.
std::vector<BYTE> CIpod::MakeFrame(BYTE lingo, WORD command, const std::vector<BYTE>& parameters, bool longForm)
{
    const std::size_t length = (lingo == kExtended ? 3 : 2) + parameters.size();
    std::vector<BYTE> frame;
    frame.reserve(length + 6);
    frame.push_back(0xFF);
    frame.push_back(0x55);
    // Long form writes a 00 marker and then the high byte; the low byte is pushed below for both
    // forms. It is used when asked for or when the length exceeds 255.
    if (longForm || length > 255) {
        frame.push_back(0x00);
        frame.push_back(static_cast<BYTE>(length >> 8));
    }
    frame.push_back(static_cast<BYTE>(length));
    frame.push_back(lingo);
    if (lingo == kExtended)
        frame.push_back(static_cast<BYTE>(command >> 8));
    frame.push_back(static_cast<BYTE>(command));
    for (BYTE b : parameters)
        frame.push_back(b);
    // The checksum covers everything after FF 55, matching what TakeFrame checks.
    frame.push_back(IpodChecksum(frame.data() + 2, frame.size() - 2));
    return frame;
}

// When the folder's library cannot be loaded, false is returned and the current state is
// untouched.
bool CIpod::Attach(const std::string& folder)
{
    IpodLibrary library;
    if (!LoadIpodLibrary(folder, &library))
        return false;
    Attach(std::move(library));
    return true;
}

// A new library always starts in General mode with an empty intake, so the unit has to enter
// Extended mode again. The state is saved at once.
void CIpod::Attach(IpodLibrary library)
{
    {
        std::lock_guard guard(m_lock);
        m_database.SetLibrary(std::move(library));
        m_attached = true;
        m_extended = false;
        m_intake.clear();
        Keep();
    }
    // Any Tick pending from the old library is cancelled outside m_lock. The next Wheel or Receive
    // schedules a new one.
    CBoardScheduler::Shared().Cancel(this);
    if (m_connection)
        m_connection->SetIpod(true);
}

// The library is emptied and m_attached cleared, so Keep writes empty state text and a later Load
// stays detached.
void CIpod::Detach()
{
    {
        std::lock_guard guard(m_lock);
        m_database.SetLibrary({});
        m_attached = false;
        m_extended = false;
        m_intake.clear();
        Keep();
    }
    CBoardScheduler::Shared().Cancel(this);
    if (m_connection)
        m_connection->SetIpod(false);
}

bool CIpod::Attached() const
{
    std::lock_guard guard(m_lock);
    return m_attached;
}

bool CIpod::InExtendedMode() const
{
    std::lock_guard guard(m_lock);
    return m_extended;
}

CIpodDatabase CIpod::Database() const
{
    std::lock_guard guard(m_lock);
    return m_database;
}

// Gives nothing when detached, stopped, without a current track, or when the index lies past the
// track list. The position is taken at the present clock.
std::optional<CIpod::NowPlaying> CIpod::Current() const
{
    std::lock_guard guard(m_lock);
    std::size_t track = 0;
    if (!m_attached || m_database.State() == IpodPlayState::Stopped || !m_database.Current(&track)
        || track >= m_database.Library().tracks.size())
        return std::nullopt;
    const IpodTrack& t = m_database.Library().tracks[track];
    NowPlaying now;
    now.file = (std::filesystem::path(m_database.Library().folder) / t.path).string();
    now.title = t.title;
    now.track = track;
    now.play = m_database.Plays();
    now.positionMs = m_database.Position(platform::NowMs());
    now.playing = m_database.State() == IpodPlayState::Playing;
    now.video = t.video;
    return now;
}

// Returns false when detached. Frames are built under m_lock but transmitted after it is released.
bool CIpod::Wheel(IpodControl control)
{
    std::vector<BYTE> out;
    {
        std::lock_guard guard(m_lock);
        if (!m_attached)
            return false;
        m_database.Control(static_cast<BYTE>(control), platform::NowMs());
        Notices(&out);
        Keep();
        Schedule();
    }
    Deliver(std::move(out));
    return true;
}

// Drops half-received bytes, so bytes from before the port was opened never join the new ones.
void CIpod::OnOpen()
{
    std::lock_guard guard(m_lock);
    m_intake.clear();
}

// While detached, bytes are discarded and never kept. Replies to every complete frame collect in
// out and are sent after m_lock is released.
void CIpod::Receive(const BYTE* data, std::size_t size)
{
    std::vector<BYTE> out;
    {
        std::lock_guard guard(m_lock);
        // Nothing on the connector hears the unit.
        if (!m_attached)
            return;
        m_intake.insert(m_intake.end(), data, data + size);
        IpodRequest request;
        // Dropped frames are skipped and taking goes on; only Incomplete ends the loop.
        for (IpodIntake taken; (taken = TakeFrame(&m_intake, &request)) != IpodIntake::Incomplete;)
            if (taken == IpodIntake::Frame)
                Handle(request, &out);
        Schedule();
    }
    Deliver(std::move(out));
}

void CIpod::Handle(const IpodRequest& request, std::vector<BYTE>* out)
{
    const BYTE command = static_cast<BYTE>(request.command);
    // The fault plan is asked first, keyed by the command's low byte. A Refuse rule answers with
    // an acknowledgement carrying the rule's detail as its status, and the request is not carried
    // out.
    if (const auto refused = Faults().Next(FaultWhen::Call, command); refused && refused->what == FaultWhat::Refuse) {
        if (request.lingo == kGeneral)
            Reply(kGeneral, kGeneralAck, {static_cast<BYTE>(refused->detail), command}, command, out);
        else
            Reply(kExtended, kExtendedAck, {static_cast<BYTE>(refused->detail), 0x00, command}, command, out);
        return;
    }
    if (request.lingo == kGeneral) {
        // Entering Extended mode sends a Pending acknowledgement with a 4-byte big-endian wait,
        // then Success. A held Pending rule sets the wait: 1500 ms gives 00 00 05 DC.
        if (request.command == kEnterExtended) {
            DWORD ms = kPendingMs;
            Held(Faults(), IpodStage::Pending, &ms);
            Reply(kGeneral, kGeneralAck,
                  {static_cast<BYTE>(IpodStatus::Pending), command, static_cast<BYTE>(ms >> 24),
                   static_cast<BYTE>(ms >> 16), static_cast<BYTE>(ms >> 8), static_cast<BYTE>(ms)},
                  command, out);
            m_extended = true;
            Reply(kGeneral, kGeneralAck, {static_cast<BYTE>(IpodStatus::Success), command}, command, out);
        } else if (request.command == kExitExtended) {
            m_extended = false;
            Reply(kGeneral, kGeneralAck, {static_cast<BYTE>(IpodStatus::Success), command}, command, out);
        } else {
            // Any other General command is acknowledged as UnknownId.
            Reply(kGeneral, kGeneralAck, {static_cast<BYTE>(IpodStatus::UnknownId), command}, command, out);
        }
        return;
    }
    // Commands above 0xFF cannot come through the one-byte fault key, the database or the
    // acknowledgement, so they fail here with other lingos.
    if (request.lingo != kExtended || request.command > 0xFF || !m_extended) {
        // Another lingo, or the Extended Interface before its mode.
        Reply(kExtended, kExtendedAck, {static_cast<BYTE>(IpodStatus::CommandFailed), 0x00, command}, command, out);
        return;
    }
    // Each database answer becomes a frame, followed by any notices the request raised.
    const std::vector<IpodAnswer> answers
        = m_database.Answer(command, request.parameters.data(), request.parameters.size(), platform::NowMs());
    for (const IpodAnswer& answer : answers)
        Reply(kExtended, answer.command, answer.parameters, command, out);
    Notices(out);
    // What the unit changes answers with an acknowledgement.
    if (answers.size() == 1 && answers[0].command == kExtendedAck)
        Keep();
}

// The Frame rule for fromCommand can drop the reply (Silence) or spoil it (Garble). The Long stage
// forces long form, and the Noise stage puts junk bytes before the frame.
void CIpod::Reply(BYTE lingo, WORD command, const std::vector<BYTE>& parameters, DWORD fromCommand,
                  std::vector<BYTE>* out)
{
    const auto fault = Faults().Next(FaultWhen::Frame, fromCommand);
    if (fault && fault->what == FaultWhat::Silence)
        return;
    const bool longForm = Held(Faults(), IpodStage::Long);
    std::vector<BYTE> frame = MakeFrame(lingo, command, parameters, longForm);
    // XOR with 0x5A always changes the checksum byte, so the unit's check fails on this frame.
    if (fault && fault->what == FaultWhat::Garble)
        frame.back() = static_cast<BYTE>(frame.back() ^ 0x5A);
    if (Held(Faults(), IpodStage::Noise))
        out->insert(out->end(), kIpodNoise.begin(), kIpodNoise.end());
    out->insert(out->end(), frame.begin(), frame.end());
}

// Notices are keyed in the fault plan by their own command, as no request led to them.
void CIpod::Notices(std::vector<BYTE>* out)
{
    for (const IpodAnswer& notice : m_database.TakeNotices())
        Reply(kExtended, notice.command, notice.parameters, notice.command, out);
}

void CIpod::Schedule()
{
    // UINT64_MAX from the database means nothing is due, so no Tick is scheduled.
    const std::uint64_t due = m_database.NextDueMs();
    if (due == UINT64_MAX)
        return;
    CBoardScheduler::Shared().At(this, due, [this] { Tick(); });
}

// The state is saved only when the presence of a current track, its index or the play state
// changed, so plain progress within a track does not rewrite the file on every tick.
void CIpod::Tick()
{
    std::vector<BYTE> out;
    {
        std::lock_guard guard(m_lock);
        if (!m_attached)
            return;
        std::size_t before = 0, after = 0;
        const bool had = m_database.Current(&before);
        const IpodPlayState state = m_database.State();
        m_database.Advance(platform::NowMs());
        Notices(&out);
        if (had != m_database.Current(&after) || before != after || state != m_database.State())
            Keep();
        Schedule();
    }
    Deliver(std::move(out));
}

// Nothing is sent when there is nothing to send or the iPod is silenced with "fault silent".
void CIpod::Deliver(std::vector<BYTE> bytes)
{
    if (bytes.empty() || IsSilent())
        return;
    if (!Held(Faults(), IpodStage::Split)) {
        Transmit(bytes);
        return;
    }
    // The first half now, the rest a moment later: the unit reads them apart.
    const std::size_t half = (bytes.size() + 1) / 2;
    Transmit(bytes.data(), half);
    {
        // m_rest has its own lock because DeliverRest runs from the scheduler without m_lock. A
        // second split before the first finishes appends behind it.
        std::lock_guard guard(m_restLock);
        m_rest.insert(m_rest.end(), bytes.begin() + static_cast<std::ptrdiff_t>(half), bytes.end());
    }
    CBoardScheduler::Shared().At(&m_split, platform::NowMs() + kSplitMs, [this] { DeliverRest(); });
}

// The rest is swapped out under m_restLock and transmitted after the lock is released.
void CIpod::DeliverRest()
{
    std::vector<BYTE> rest;
    {
        std::lock_guard guard(m_restLock);
        rest.swap(m_rest);
    }
    if (!rest.empty())
        Transmit(rest);
}

// ---- what it keeps ----

void CIpod::Keep()
{
    // Without a state path nothing is kept.
    if (m_statePath.empty())
        return;
    IpodState state;
    // The playing and order lists are saved as file paths rather than indexes, so Load can match
    // them against a library read again.
    if (m_attached) {
        const IpodLibrary& library = m_database.Library();
        state.record = m_database.Record(platform::NowMs());
        state.folder = library.folder;
        for (std::size_t track : state.record.playing)
            state.playing.push_back(library.tracks[track].path);
        for (std::size_t track : state.record.order)
            state.order.push_back(library.tracks[track].path);
    }
    // A detached iPod writes empty text, which Load finds without a folder and so stays detached.
    KeepBoardState(m_statePath, m_attached ? IpodStateText(state) : std::string());
}

void CIpod::Load()
{
    if (m_statePath.empty())
        return;
    // The read is capped at kStateBytes; when there is no text the iPod stays detached.
    const std::optional<std::string> text = ReadBoardState(m_statePath, kStateBytes, IpodStateFault);
    if (!text)
        return;
    IpodState state = ParseIpodState(*text);
    const std::string& folder = state.folder;
    IpodPlayRecord& record = state.record;
    const std::vector<std::string>& playing = state.playing;
    const std::vector<std::string>& order = state.order;
    IpodLibrary library;
    // An empty folder or one that cannot be read leaves the iPod detached with an empty database.
    if (folder.empty() || !LoadIpodLibrary(folder, &library))
        return;
    // The lists by their files' paths: a file gone since drops the play.
    const auto indexes = [&](const std::vector<std::string>& paths, std::vector<std::size_t>* out) {
        for (const std::string& path : paths) {
            const auto found = std::find_if(library.tracks.begin(), library.tracks.end(),
                                            [&](const IpodTrack& t) { return t.path == path; });
            // A path no longer in the library maps to tracks.size(), one past the end, standing
            // for the missing file.
            out->push_back(found == library.tracks.end() ? library.tracks.size()
                                                         : static_cast<std::size_t>(found - library.tracks.begin()));
        }
    };
    indexes(playing, &record.playing);
    indexes(order, &record.order);
    m_database.SetLibrary(std::move(library));
    m_database.Restore(record, platform::NowMs());
    m_attached = true;
    if (m_connection)
        m_connection->SetIpod(true);
    // Restored playback resumes its timer at once, as Wheel and Receive would schedule it.
    Schedule();
}

// ---- the console ----

namespace {

constexpr const char* kIpodUsage = "ipod attach FOLDER, ipod detach|list|play|pause|next|previous, ipod fault "
                                   "none|silent|nack CMD STATUS|drop CMD|garble CMD|split|long|noise|pending MS";

// A number in hexadecimal ("29", "0x29") up to most.
bool ParseHex(const std::string& word, DWORD most, DWORD* value)
{
    // Base 16 in stoul accepts an optional 0x prefix. Trailing characters, values above most, and
    // stoul's exceptions for empty or non-hex words all give false. Example: "29" and "0x29" both
    // give 41.
    try {
        std::size_t used = 0;
        const unsigned long n = std::stoul(word, &used, 16);
        if (used != word.size() || n > most)
            return false;
        *value = static_cast<DWORD>(n);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// Registers the ipod verb with its check, run and prepare handlers, plus a status line, and
// returns the registry entries.
std::vector<CConsoleRegistry::CEntry> CIpod::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    entries.push_back(console.AddVerb(ConsoleVerb{
        "ipod",
        "", // listed with wrenctl's usage
        &CIpod::CheckVerb,
        [this](const std::vector<std::string>& words) { return RunVerb(words); },
        [this](const std::vector<std::string>& words) { return PrepareVerb(words); },
    }));
    entries.push_back(console.AddStatus([this] { return Status(); }));
    return entries;
}

// Counts include "ipod" itself: "ipod attach F" is 3 words and "ipod fault nack 29 04" is 5.
// Otherwise the usage text is the error.
bool CIpod::CheckVerb(const std::vector<std::string>& words, std::string* error)
{
    const std::size_t n = words.size();
    const std::string verb = n >= 2 ? words[1] : std::string();
    const bool bare = verb == "detach" || verb == "list" || verb == "play" || verb == "pause" || verb == "next"
        || verb == "previous";
    const bool known = (bare && n == 2) || (verb == "attach" && n == 3) || (verb == "fault" && n >= 3 && n <= 5);
    if (!known)
        *error = kIpodUsage;
    return known;
}

// Only attach is prepared, with an empty handler for the others. The library is read at
// preparation and held in a shared_ptr the returned handler captures; the handler attaches it or
// reports the folder.
ConsoleVerb::Handler CIpod::PrepareVerb(const std::vector<std::string>& words)
{
    if (words[1] != "attach")
        return {};
    // The folder's tags are read before the command's turn: a library of
    // thousands of songs takes seconds.
    auto library = std::make_shared<IpodLibrary>();
    if (!LoadIpodLibrary(words[2], library.get()))
        return [](const std::vector<std::string>& w) { return "ERR cannot read the folder " + w[2]; };
    return [this, library](const std::vector<std::string>&) {
        Attach(std::move(*library));
        return std::string("OK");
    };
}

std::string CIpod::RunVerb(const std::vector<std::string>& words)
{
    // attach never reaches here, as PrepareVerb's handler runs it instead.
    const std::string& verb = words[1]; // attach is prepared
    if (verb == "detach") {
        Detach();
        return "OK";
    }
    if (verb == "list")
        return List();
    if (verb == "fault")
        return FaultVerb(words);
    IpodControl control = IpodControl::Next;
    {
        // play and pause press the wheel's play button only when it changes
        // what the iPod does.
        std::lock_guard guard(m_lock);
        const bool playing = m_database.State() == IpodPlayState::Playing;
        // play while already playing, or pause while not playing, sends no press. The reply then
        // depends only on whether an iPod is attached.
        if ((verb == "play" && playing) || (verb == "pause" && !playing))
            return m_attached ? "OK" : "ERR no iPod is attached";
        if (verb == "play" || verb == "pause")
            control = IpodControl::Toggle;
        else if (verb == "previous")
            control = IpodControl::Previous;
    }
    // next keeps the default Next control.
    return Wheel(control) ? "OK" : "ERR no iPod is attached";
}

std::string CIpod::FaultVerb(const std::vector<std::string>& words)
{
    const std::string& kind = words[2];
    const std::size_t n = words.size();
    DWORD command = 0, detail = 0;
    // Stage faults are Delay rules with FaultRule::kForever, while nack, drop and garble use 1 in
    // that place.
    const auto held = [&](IpodStage stage, DWORD value) {
        Faults().Add({FaultWhen::Stage, static_cast<DWORD>(stage), 1, FaultRule::kForever, FaultWhat::Delay, value});
        return std::string("OK");
    };
    if (kind == "none" && n == 3) {
        Faults().Clear();
        SetSilent(false);
        return "OK";
    }
    if (kind == "silent" && n == 3) {
        SetSilent(true);
        return "OK";
    }
    // nack takes a hex command and a nonzero hex status, each at most FF.
    if (kind == "nack" && n == 5 && ParseHex(words[3], 0xFF, &command) && ParseHex(words[4], 0xFF, &detail)
        && detail != 0) {
        Faults().Add({FaultWhen::Call, command, 1, 1, FaultWhat::Refuse, detail});
        return "OK";
    }
    // drop silences the reply frames to the command and garble spoils their checksum; the key is
    // the command byte in hex.
    if ((kind == "drop" || kind == "garble") && n == 4 && ParseHex(words[3], 0xFF, &command)) {
        Faults().Add({FaultWhen::Frame, command, 1, 1, kind == "drop" ? FaultWhat::Silence : FaultWhat::Garble, 0});
        return "OK";
    }
    if (n == 3 && kind == "split")
        return held(IpodStage::Split, 0);
    if (n == 3 && kind == "long")
        return held(IpodStage::Long, 0);
    if (n == 3 && kind == "noise")
        return held(IpodStage::Noise, 0);
    // The pending wait is decimal milliseconds up to 0xFFFFFFFF, such as "1500"; any other word
    // falls through to the usage error.
    if (kind == "pending" && n == 4) {
        try {
            std::size_t used = 0;
            const unsigned long ms = std::stoul(words[3], &used);
            if (used == words[3].size() && ms <= 0xFFFFFFFFul)
                return held(IpodStage::Pending, static_cast<DWORD>(ms));
        } catch (const std::exception&) {
        }
    }
    return std::string("ERR ") + kIpodUsage;
}

std::string CIpod::List() const
{
    std::lock_guard guard(m_lock);
    if (!m_attached)
        return "OK\nipod none\n";
    const std::uint64_t now = platform::NowMs();
    // The name tables are indexed by the enum value, so they rely on the orders stopped, playing,
    // paused; off, tracks, albums; and off, one, all.
    static const char* const kStates[] = {"stopped", "playing", "paused"};
    static const char* const kShuffles[] = {"off", "tracks", "albums"};
    static const char* const kRepeats[] = {"off", "one", "all"};
    const IpodPlayRecord record = m_database.Record(now);
    std::ostringstream out;
    out << "OK\nipod " << m_database.Library().folder << " tracks " << m_database.Library().tracks.size()
        << " playlists " << m_database.Library().playlists.size() << "\n"
        << "mode " << (m_extended ? "extended" : "general") << "\n"
        << "selection " << m_database.SelectionText() << "\n";
    std::size_t track = 0;
    if (m_database.Current(&track)) {
        const IpodTrack& t = m_database.Library().tracks[track];
        // record.index is zero-based, so index 0 of 12 shows as "1/12".
        out << "track " << record.index + 1 << "/" << record.order.size() << " \"" << t.title << "\" " << t.artist
            << " / " << t.album << "\n";
    } else {
        out << "track none\n";
    }
    // Without a current track the length shows as 0. A rate above 1 while playing shows as fast
    // forward, and a negative rate as rewind.
    out << "position " << record.positionMs << "/"
        << (m_database.Current(&track) ? m_database.Library().tracks[track].lengthMs : 0) << " ms "
        << kStates[static_cast<int>(record.state)]
        << (record.state != IpodPlayState::Playing ? ""
                : m_database.Rate() > 1            ? " fast forward"
                : m_database.Rate() < 0            ? " rewind"
                                                   : "")
        << "\n"
        << "shuffle " << kShuffles[static_cast<int>(record.shuffle)] << " repeat "
        << kRepeats[static_cast<int>(record.repeat)] << "\n";
    return out.str();
}

// Gives a single line for the console's status. Silence is shown only while attached, since a
// detached iPod gives "ipod none".
std::string CIpod::Status() const
{
    std::lock_guard guard(m_lock);
    static const char* const kStates[] = {"stopped", "playing", "paused"};
    if (!m_attached)
        return "ipod none\n";
    std::ostringstream line;
    line << "ipod attached " << (m_extended ? "extended" : "general") << " "
         << kStates[static_cast<int>(m_database.State())] << (IsSilent() ? " silent" : "") << "\n";
    return line.str();
}

} // namespace sim
