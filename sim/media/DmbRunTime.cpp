/*
 * Simulates the DMB tuner's run-time protocol as the serial peer on "COM1:". Receive collects host
 * bytes and cuts them into frames at the host marker, and Answer replies from the broadcasts of
 * the region the car is in. A scan advances one frequency index per scheduler tick and ends by
 * sending the list of live services; "dmb" console verbs load broadcasts, move the car, set levels
 * and install faults. The module drives its air state: Reset keeps it quiet for kResetMs,
 * EnterLoader keeps it quiet until a reset, and nothing is received or sent while it is not OnAir.
 * Public methods and scheduled callbacks take m_lock, and the helpers Answer, Emit, TunedService
 * and FoundList run with it held.
 */
#include "sim/media/DmbRunTime.h"

#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "sim/kit/BoardFile.h"
#include "sim/kit/Install.h"
#include "sim/kit/Scheduler.h"
#include "sim/media/DmbModule.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace sim {

namespace {

// Frames start with their kind: host frames kHostFrame, replies kReplyFrame, refusals kErrorFrame.
// Then come the command and a two-byte payload length.
constexpr BYTE kHostFrame = 0x10;
constexpr BYTE kReplyFrame = 0x20;
constexpr BYTE kErrorFrame = 0x30;
constexpr std::size_t kHeader = 4;
// A channel list entry has the frequency index, kind and sub channel in bytes 0-2, then the name
// from byte 8, zero-padded, at most kNameBytes, filling the 24 bytes.
constexpr std::size_t kEntryBytes = 24;
constexpr std::size_t kEntryNameAt = 8;
// Reply byte 1 of a Text answer says how the label bytes that follow are encoded.
constexpr BYTE kTextUtf16 = 4;
constexpr BYTE kTextCodePage = 6;
constexpr BYTE kScanStarted = 1;
// What the line carries before a frame under the noise fault: none of it
// starts a frame.
constexpr BYTE kNoise[] = {0x00, 0x5A, 0xFF};
// The largest state or channels file read.
constexpr std::size_t kDmbRunTimeMostStateBytes = 1u << 20;

enum class Command : BYTE {
    SetChannel = 0x03,
    Scan = 0x04,
    SelectBand = 0x05,
    ScanStop = 0x06,
    Status = 0x31,
    ChannelList = 0x33,
    Version = 0x42,
    Text = 0x51,
};

// The command words that "dmb fault error CMD" and "other CMD" accept.
const std::map<std::string, Command>& CommandNames()
{
    static const std::map<std::string, Command> names = {
        {"channel", Command::SetChannel}, {"scan", Command::Scan},     {"band", Command::SelectBand},
        {"stop", Command::ScanStop},      {"status", Command::Status}, {"list", Command::ChannelList},
        {"version", Command::Version},    {"text", Command::Text},
    };
    return names;
}

constexpr const char* kUsage
    = "usage: dmb channels FILE | dmb region NAME | dmb level NAME LEVEL | dmb list | dmb reconfig | dmb fault "
      "none|silent|error CMD|other CMD|noecho|noise|split|scanbegin|scanstep N|listcut "
      "(CMD: version, band, channel, status, text, scan, stop, list)";

std::vector<BYTE> Frame(BYTE kind, BYTE command, const std::vector<BYTE>& payload)
{
    // The length goes high byte first; e.g. an 8-byte payload gives header kind, command, 0, 8.
    std::vector<BYTE> frame{kind, command, static_cast<BYTE>(payload.size() >> 8), static_cast<BYTE>(payload.size())};
    for (BYTE b : payload)
        frame.push_back(b);
    return frame;
}

// Joins words[first, end) with single spaces, which rebuilds a service name the console split into
// several words.
std::string Joined(const std::vector<std::string>& words, std::size_t first, std::size_t end)
{
    std::string text;
    for (std::size_t i = first; i < end; ++i)
        text += (i > first ? " " : "") + words[i];
    return text;
}

bool DmbRunTimeNumber(const std::string& word, int low, int high, int* value)
{
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, *value);
    // Succeeds only when the whole word parses as an int within [low, high]; an empty word or
    // trailing characters fail.
    return error == std::errc() && at == end && *value >= low && *value <= high;
}

} // namespace

std::shared_ptr<CDmbRunTime> CDmbRunTime::Install(std::shared_ptr<CDmbModule> module, const std::string& statePath)
{
    auto runTime = std::make_shared<CDmbRunTime>(module, statePath);
    // Joined to the module before being installed, so a reset from the driver reaches it; the
    // module keeps only a weak pointer.
    if (module)
        module->JoinRunTime(runTime);
    return InstallSerialPeer(std::move(runTime), u"COM1:");
}

CDmbRunTime::CDmbRunTime(std::shared_ptr<CDmbModule> module, std::string statePath)
    : m_module(std::move(module)), m_statePath(std::move(statePath))
{
    // Without a path nothing is kept, and the broadcasts start empty.
    if (m_statePath.empty())
        return;
    // ReadBoardState is given Fault to judge the text. The parse error is discarded, so a bad file
    // does not stop construction.
    const std::optional<std::string> text
        = ReadBoardState(m_statePath, kDmbRunTimeMostStateBytes, DmbBroadcasts::Fault);
    std::string error;
    if (text)
        DmbBroadcasts::Parse(*text, &m_broadcasts, &error);
}

CDmbRunTime::~CDmbRunTime()
{
    // Both schedule owners are cancelled: this for reset and scan ticks, m_splitOwner for flushes
    // of held-back bytes.
    CBoardScheduler::Shared().Cancel(this);
    CBoardScheduler::Shared().Cancel(&m_splitOwner);
}

bool CDmbRunTime::LoadBroadcasts(const std::string& text, std::string* error)
{
    // Parsed into a local, so a refused text leaves the current broadcasts untouched; the lock is
    // held only to swap it in and save.
    DmbBroadcasts read;
    if (!DmbBroadcasts::Parse(text, &read, error))
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    m_broadcasts = std::move(read);
    Save();
    return true;
}

DmbBroadcasts CDmbRunTime::Broadcasts() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_broadcasts;
}

bool CDmbRunTime::MoveTo(const std::string& region)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_broadcasts.FindRegion(region))
        return false;
    // The tuning is kept but looked up in the new region, so the same frequency and sub channel
    // may now name another service or none.
    m_broadcasts.at = region;
    Save();
    return true;
}

bool CDmbRunTime::SetLevel(const std::string& name, int level)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only the region the car is in is searched, and only the first service with that name
    // changes. Level 0 takes a service off air for tuning and scans.
    DmbRegion* region = m_broadcasts.FindRegion(m_broadcasts.at);
    if (!region || level < 0 || level > DmbBroadcasts::kMaxLevel)
        return false;
    for (DmbEnsemble& ensemble : region->ensembles)
        for (DmbService& service : ensemble.services)
            if (service.name == name) {
                service.level = level;
                Save();
                return true;
            }
    return false;
}

void CDmbRunTime::Save() const
{
    if (!m_statePath.empty())
        KeepBoardState(m_statePath, m_broadcasts.Format());
}

void CDmbRunTime::EnterLoader()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_air = Air::Loader;
    m_scanning = false;
    // The generation bump turns scan ticks already scheduled into no-ops. Held bytes stay, but
    // Flush sends nothing while not on air.
    ++m_scanGeneration;
    m_tuned.reset();
    m_in.clear();
}

void CDmbRunTime::Reset()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_air = Air::Resetting;
        m_scanning = false;
        ++m_scanGeneration;
        m_tuned.reset();
        m_in.clear();
        m_held.clear();
    }
    std::weak_ptr<CDmbRunTime> self = weak_from_this();
    // The scheduled end changes only Resetting, so entering the loader in the meantime is not
    // undone.
    CBoardScheduler::Shared().At(this, platform::NowMs() + kResetMs, [self] {
        if (const auto runTime = self.lock()) {
            std::lock_guard<std::mutex> guard(runTime->m_lock);
            if (runTime->m_air == Air::Resetting)
                runTime->m_air = Air::OnAir;
        }
    });
}

CDmbRunTime::Air CDmbRunTime::AirState() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_air;
}

const DmbService* CDmbRunTime::TunedService() const
{
    if (!m_tuned)
        return nullptr;
    const DmbService* service = m_broadcasts.Find(m_tuned->frequencyIndex, m_tuned->kind, m_tuned->subChannel);
    // A tuning whose service is missing or at level 0 counts as nothing tuned.
    return service && service->level > 0 ? service : nullptr;
}

std::optional<CDmbRunTime::OnAir> CDmbRunTime::TunedOnAir() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const DmbService* service = TunedService();
    if (!service || m_air != Air::OnAir)
        return std::nullopt;
    return OnAir{m_tuned->frequencyIndex, m_tuned->subChannel, *service};
}

std::string CDmbRunTime::TunedName() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const DmbService* service = TunedService();
    return service ? service->name : std::string();
}

int CDmbRunTime::TunedLevel() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const DmbService* service = TunedService();
    return service ? service->level : 0;
}

bool CDmbRunTime::Scanning() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_scanning;
}

std::string CDmbRunTime::Describe() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string text = "region " + (m_broadcasts.at.empty() ? std::string("none") : m_broadcasts.at);
    const DmbService* service = TunedService();
    if (service)
        text += ", tuned " + service->name + ", level " + std::to_string(service->level);
    else
        text += m_tuned ? ", tuned to silence, level 0" : ", tuned to nothing, level 0";
    if (m_air == Air::Loader)
        text += ", in its loader";
    else if (m_air == Air::Resetting)
        text += ", resetting";
    else if (m_scanning)
        text += ", scanning at " + std::to_string(m_scanIndex);
    else
        text += ", not scanning";
    return text;
}

void CDmbRunTime::Receive(const BYTE* data, std::size_t size)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Bytes arriving while resetting or in the loader are dropped, not buffered.
    if (m_air != Air::OnAir)
        return;
    m_in.insert(m_in.end(), data, data + size);
    for (;;) {
        // Bytes before the next host marker are discarded, so noise and reply bytes never start a
        // frame.
        m_in.erase(m_in.begin(), std::find(m_in.begin(), m_in.end(), kHostFrame));
        if (m_in.size() < kHeader)
            return;
        // For example, a header 0x10 0x04 0x00 0x04 is answered only once all 8 bytes are in; the
        // loop answers several frames from one write.
        const std::size_t length = kHeader + m_in[3];
        if (m_in.size() < length)
            return;
        const BYTE command = m_in[1];
        const std::vector<BYTE> payload(m_in.begin() + kHeader, m_in.begin() + static_cast<std::ptrdiff_t>(length));
        m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(length));
        Answer(command, payload);
    }
}

void CDmbRunTime::Answer(BYTE command, const std::vector<BYTE>& payload)
{
    // One Frame rule keyed by the command byte is taken per frame. A Refuse rule sends an error
    // frame before the payload is even checked.
    const std::optional<FaultRule> fault = Faults().Next(FaultWhen::Frame, command);
    if (fault && fault->what == FaultWhat::Refuse) {
        Emit(Frame(kErrorFrame, command, {}));
        return;
    }
    const bool other = fault && fault->what == FaultWhat::Garble && fault->detail == kGarbleOther;
    // The "other" fault replies under the command byte with bit 7 flipped, e.g. 0x03 becomes 0x83.
    // Refusals keep the original byte.
    const BYTE replyCommand = other ? static_cast<BYTE>(command ^ 0x80) : command;
    const auto refuse = [&] { Emit(Frame(kErrorFrame, command, {})); };
    const bool fourBytes = payload.size() == 4;

    switch (static_cast<Command>(command)) {
    case Command::Version:
        if (!payload.empty())
            return refuse();
        Reply(replyCommand, std::vector<BYTE>(kVersion, kVersion + 8));
        return;
    case Command::SelectBand:
        if (!fourBytes)
            return refuse();
        m_tuned.reset();
        // Changing band drops the tuning, and the reply echoes the band byte.
        Reply(replyCommand, {payload[0], 0, 0, 0});
        return;
    case Command::SetChannel: {
        if (!fourBytes)
            return refuse();
        // Any values are accepted without lookup. A tuning that names no live service reads as
        // silence, and the label rotation restarts.
        m_tuned = Tuned{payload[1], payload[2], payload[3]};
        m_labelTurn = 0;
        const bool noEcho = fault && fault->what == FaultWhat::Garble && fault->detail == kGarbleEcho;
        // Under noecho the last echoed byte is one higher, wrapping 255 to 0, so the host sees an
        // echo that does not match.
        Reply(replyCommand, {payload[1], payload[2], static_cast<BYTE>(payload[3] + (noEcho ? 1 : 0)), 0});
        return;
    }
    case Command::Status: {
        if (!fourBytes)
            return refuse();
        const DmbService* service = TunedService();
        // The level goes in byte 1, and is 0 when nothing live is tuned.
        Reply(replyCommand, {0, static_cast<BYTE>(service ? service->level : 0), 0, 0});
        return;
    }
    case Command::Text: {
        if (!fourBytes)
            return refuse();
        const DmbService* service = TunedService();
        if (!service || service->kind != DmbServiceKind::Radio || service->labels.empty()) {
            Reply(replyCommand, {0, 0, 0, 0});
            return;
        }
        const int turn = m_labelTurn++;
        // Labels rotate by turn; with three labels, turns 0-3 send labels 0, 1, 2, 0.
        const std::string& label = service->labels[static_cast<std::size_t>(turn) % service->labels.size()];
        std::vector<BYTE> reply{0, kTextUtf16, 0, 0};
        std::string bytes;
        // Odd turns use the code page when the label fits it exactly. Even turns, and labels the
        // code page cannot hold, go as UTF-16 units, high byte first.
        if (turn % 2 == 1 && DmbCodePageBytes(label, &bytes)) {
            reply[1] = kTextCodePage;
            reply.insert(reply.end(), bytes.begin(), bytes.end());
        } else {
            for (char16_t c : platform::FromUtf8(label)) {
                reply.push_back(static_cast<BYTE>(c >> 8));
                reply.push_back(static_cast<BYTE>(c));
            }
        }
        Reply(replyCommand, std::move(reply));
        return;
    }
    case Command::Scan: {
        if (!fourBytes)
            return refuse();
        // The scanbegin fault answers with a zero start byte and starts nothing.
        if (Faults().Holds(FaultWhen::Stage, kStageScanBegin, FaultWhat::Refuse)) {
            Reply(replyCommand, {0, 0, 0, 0});
            return;
        }
        m_scanning = true;
        m_scanIndex = 0;
        ++m_scanGeneration;
        // Due times count from now, so the first tick comes one kScanStepMs later.
        m_scanDueMs = platform::NowMs();
        Reply(replyCommand, {kScanStarted, static_cast<BYTE>(kScanSteps), 0, 0});
        ScheduleScan();
        return;
    }
    case Command::ScanStop:
        if (!payload.empty())
            return refuse();
        m_scanning = false;
        ++m_scanGeneration;
        Reply(replyCommand, {});
        // Stop answers twice: the stop itself, then a Scan progress frame with the index reached.
        Reply(static_cast<BYTE>(Command::Scan), {0, static_cast<BYTE>(m_scanIndex), 0, 0});
        return;
    case Command::ChannelList:
        if (!payload.empty())
            return refuse();
        // The list kept from the last finished scan; it is empty before any scan finishes.
        Reply(replyCommand, m_found);
        return;
    }
    // An unknown command byte gets an error frame.
    refuse();
}

void CDmbRunTime::Reply(BYTE command, std::vector<BYTE> payload)
{
    Emit(Frame(kReplyFrame, command, payload));
}

void CDmbRunTime::Emit(std::vector<BYTE> frame)
{
    // Replies are dropped while silent or not on air.
    if (IsSilent() || m_air != Air::OnAir)
        return;
    if (Faults().Holds(FaultWhen::Stage, kStageNoise, FaultWhat::Garble))
        frame.insert(frame.begin(), std::begin(kNoise), std::end(kNoise));
    const bool split = Faults().Holds(FaultWhen::Stage, kStageSplit, FaultWhat::Garble);
    // Once bytes are held, later frames queue wholly behind them, which keeps the order. For
    // example, a 9-byte frame under split sends 4 bytes now and 5 later; each call schedules a
    // Flush, and the first sends everything held.
    if (!m_held.empty() || split) {
        // Behind what is held back, or half now and half a moment later.
        const std::size_t now = m_held.empty() ? frame.size() / 2 : 0;
        Transmit(frame.data(), now);
        m_held.insert(m_held.end(), frame.begin() + static_cast<std::ptrdiff_t>(now), frame.end());
        std::weak_ptr<CDmbRunTime> self = weak_from_this();
        CBoardScheduler::Shared().At(&m_splitOwner, platform::NowMs() + kSplitMs, [self] {
            if (const auto runTime = self.lock())
                runTime->Flush();
        });
        return;
    }
    Transmit(frame);
}

void CDmbRunTime::Flush()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_held.empty() && !IsSilent() && m_air == Air::OnAir)
        Transmit(m_held);
    // Held bytes are cleared even when they could not be sent.
    m_held.clear();
}

void CDmbRunTime::ScanTick(std::uint64_t generation)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A tick from before a stop, restart, reset or loader entry carries an old generation and does
    // nothing.
    if (!m_scanning || generation != m_scanGeneration || m_air != Air::OnAir)
        return;
    // A stalled scan reports nothing more and does not end by itself.
    if (const auto fault = Faults().Next(FaultWhen::Stage, kStageScanStep); fault && fault->key == kStageScanStep)
        return;
    // Progress runs from 1 to kLastFrequencyIndex+1; the report past the last index ends the scan
    // and sends the list unasked.
    ++m_scanIndex;
    Reply(static_cast<BYTE>(Command::Scan), {0, static_cast<BYTE>(m_scanIndex), 0, 0});
    if (m_scanIndex > DmbBroadcasts::kLastFrequencyIndex) {
        m_scanning = false;
        m_found = FoundList();
        std::vector<BYTE> list = Frame(kReplyFrame, static_cast<BYTE>(Command::ChannelList), m_found);
        // Under listcut the header still gives the full length but only half the entries' bytes
        // follow.
        if (Faults().Holds(FaultWhen::Stage, kStageListCut, FaultWhat::Garble))
            list.resize(kHeader + m_found.size() / 2);
        Emit(std::move(list));
        return;
    }
    ScheduleScan();
}

void CDmbRunTime::ScheduleScan()
{
    // Each frequency index takes its time from the last one's end, however
    // late the board ran it.
    m_scanDueMs += kScanStepMs;
    std::weak_ptr<CDmbRunTime> self = weak_from_this();
    // Captured now, so a tick belonging to a scan that has since been stopped or restarted sees a
    // generation that no longer matches.
    const std::uint64_t generation = m_scanGeneration;
    CBoardScheduler::Shared().At(this, m_scanDueMs, [self, generation] {
        if (const auto runTime = self.lock())
            runTime->ScanTick(generation);
    });
}

std::vector<BYTE> CDmbRunTime::FoundList() const
{
    std::vector<BYTE> list;
    const DmbRegion* region = m_broadcasts.Here();
    if (!region)
        return list;
    std::vector<const DmbEnsemble*> ensembles;
    for (const DmbEnsemble& ensemble : region->ensembles)
        ensembles.push_back(&ensemble);
    // Stable, so ensembles with equal indexes keep their order in the text.
    std::stable_sort(ensembles.begin(), ensembles.end(),
                     [](const DmbEnsemble* a, const DmbEnsemble* b) { return a->frequencyIndex < b->frequencyIndex; });
    for (const DmbEnsemble* ensemble : ensembles)
        for (const DmbService& service : ensemble->services) {
            if (service.level <= 0)
                continue;
            std::vector<BYTE> entry(kEntryBytes, 0);
            entry[0] = static_cast<BYTE>(ensemble->frequencyIndex);
            entry[1] = static_cast<BYTE>(service.kind);
            entry[2] = static_cast<BYTE>(service.subChannel);
            std::string name;
            // The conversion's result is not checked; whatever bytes it leaves are copied, cut at
            // kNameBytes.
            DmbCodePageBytes(service.name, &name);
            std::copy_n(name.begin(), std::min(name.size(), DmbBroadcasts::kNameBytes), entry.begin() + kEntryNameAt);
            list.insert(list.end(), entry.begin(), entry.end());
        }
    return list;
}

std::vector<CConsoleRegistry::CEntry> CDmbRunTime::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    ConsoleVerb verb;
    verb.name = "dmb";
    verb.usage = ""; // listed with wrenctl's usage
    verb.check = [](const std::vector<std::string>& words, std::string* error) {
        const std::size_t n = words.size();
        const std::string what = n >= 2 ? words[1] : std::string();
        // Only word counts are checked, and run relies on them. "level" allows more than four
        // words because the name may contain spaces.
        const bool ok = (what == "channels" && n == 3) || (what == "region" && n == 3) || (what == "level" && n >= 4)
            || ((what == "list" || what == "reconfig") && n == 2) || (what == "fault" && (n == 3 || n == 4));
        if (!ok)
            *error = kUsage;
        return ok;
    };
    verb.run = [this](const std::vector<std::string>& words) { return Console(words); };
    entries.push_back(console.AddVerb(std::move(verb)));
    entries.push_back(console.AddStatus([this] { return "dmb " + Describe() + "\n"; }));
    return entries;
}

std::string CDmbRunTime::Console(const std::vector<std::string>& words)
{
    const std::string& what = words[1];
    if (what == "channels") {
        const std::optional<std::string> text = ReadBoardFile(words[2], kDmbRunTimeMostStateBytes);
        if (!text)
            return "ERR cannot read " + words[2];
        std::string error;
        return LoadBroadcasts(*text, &error) ? std::string("OK") : "ERR " + error;
    }
    if (what == "region")
        return MoveTo(words[2]) ? std::string("OK") : "ERR no region " + words[2];
    if (what == "level") {
        int level = 0;
        // The last word is the level, and the words between it and "level" form the name.
        if (!DmbRunTimeNumber(words.back(), 0, DmbBroadcasts::kMaxLevel, &level))
            return "ERR the level is 0-100";
        const std::string name = Joined(words, 2, words.size() - 1);
        return SetLevel(name, level) ? std::string("OK") : "ERR no service " + name + " here";
    }
    if (what == "list")
        return "OK\n" + Describe() + "\n";
    if (what == "reconfig") {
        const auto module = m_module.lock();
        if (!module)
            return "ERR no DMB driver";
        module->PostAudioChange();
        return "OK";
    }
    return SetFault(words);
}

std::string CDmbRunTime::SetFault(const std::vector<std::string>& words)
{
    const std::string& kind = words[2];
    const bool withWord = words.size() == 4;
    FaultRule rule;
    // Every rule lasts until the next fault command, and most are Stage Garble rules keyed below.
    rule.times = FaultRule::kForever;
    rule.what = FaultWhat::Garble;
    rule.when = FaultWhen::Stage;
    if ((kind == "error" || kind == "other") && withWord) {
        const auto found = CommandNames().find(words[3]);
        if (found == CommandNames().end())
            return std::string("ERR ") + kUsage;
        rule.when = FaultWhen::Frame;
        rule.key = static_cast<DWORD>(found->second);
        rule.what = kind == "error" ? FaultWhat::Refuse : FaultWhat::Garble;
        rule.detail = kGarbleOther;
    } else if (kind == "scanstep" && withWord) {
        // The step is the tick on which the scan stalls, 1 to kScanSteps+1.
        if (!DmbRunTimeNumber(words[3], 1, kScanSteps + 1, &rule.nth))
            return "ERR the step is 1-" + std::to_string(kScanSteps + 1);
        rule.key = kStageScanStep;
    } else if (withWord) {
        return std::string("ERR ") + kUsage;
    } else if (kind == "noecho") {
        rule.when = FaultWhen::Frame;
        rule.key = static_cast<DWORD>(Command::SetChannel);
        rule.detail = kGarbleEcho;
    } else if (kind == "noise") {
        rule.key = kStageNoise;
    } else if (kind == "split") {
        rule.key = kStageSplit;
    } else if (kind == "scanbegin") {
        rule.key = kStageScanBegin;
        rule.what = FaultWhat::Refuse;
    } else if (kind == "listcut") {
        rule.key = kStageListCut;
    } else if (kind != "none" && kind != "silent") {
        return std::string("ERR ") + kUsage;
    }
    // Every fault command starts from an empty plan, so at most one rule is in force; "none"
    // leaves it empty.
    Faults().Clear();
    if (kind == "silent")
        SetSilent(true);
    else if (kind != "none")
        Faults().Add(rule);
    return "OK";
}

} // namespace sim
