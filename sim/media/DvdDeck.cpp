/*
 * Simulates a DVD deck behind the device name "DVD1:". Control serves the ioctls: attach, the
 * micom and firmware versions, the firmware download, eject and the deck line. Write checks each
 * host frame and passes the valid ones through Take to the control, setup and query handlers, and
 * Read hands back the answer frames that Send queued. Power, loader, disc, playback and settings
 * live in m_core under m_lock. Timed moves (loader travel, take back, play ticks, the upgrade
 * report) run on the shared board scheduler through weak pointers and take the lock again when
 * they run. Keep writes the disc, its tray state, its resume point and its languages to the state
 * file, Load restores them at Install, and the console verb "disc" inspects the deck and drives
 * it.
 */
#include "sim/media/DvdDeck.h"

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/io/DvdDriver.h"
#include "platform/io/Io.h"
#include "platform/os/Sync.h"
#include "sim/kit/BoardFile.h"
#include "sim/kit/Install.h"
#include "sim/kit/Scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sim {

namespace {

// The versions the deck answers: its micom's four bytes and its firmware's
// six characters.
constexpr BYTE kMicomVersion[4] = {2, 1, 0, 5};
// Seven characters with the terminator, but the FirmwareVersion ioctl answers only the first six,
// so the terminator never goes out.
constexpr char kFirmwareVersion[7] = "DV0123";
constexpr int kNoSelector = CDvdDeckSettings::kNoSelector;

// Names the loader state for Describe; any value outside the enum reads "?".
const char* LoaderName(DvdLoaderStatus status)
{
    switch (status) {
    case DvdLoaderStatus::NoDisc:
        return "empty";
    case DvdLoaderStatus::Ejected:
        return "ejected";
    case DvdLoaderStatus::Ejecting:
        return "ejecting";
    case DvdLoaderStatus::Inserting:
        return "inserting";
    case DvdLoaderStatus::Loaded:
        return "loaded";
    }
    return "?";
}

// The language settings as the console tells them, by selector.
constexpr std::pair<BYTE, const char*> kLanguageNames[] = {
    {0, "audio"},
    {1, "subtitle"},
    {2, "menu"},
    {16, "start-up"},
};

} // namespace

// Load runs before InstallDevice, so a kept disc and its languages are back in place before the
// device is reachable under "DVD1:". The deck is made with make_shared so that weak_from_this
// works in the scheduled work Load may start.
std::shared_ptr<CDvdDeck> CDvdDeck::Install(const std::string& statePath, std::shared_ptr<CConnectionStatus> slot)
{
    auto deck = std::make_shared<CDvdDeck>(statePath, std::move(slot));
    deck->Load();
    return InstallDevice(std::move(deck), u"DVD1:");
}

void CDvdDeck::Uninstall()
{
    UninstallDevice(u"DVD1:");
}

CDvdDeck::CDvdDeck(std::string statePath, std::shared_ptr<CConnectionStatus> slot)
    : m_statePath(std::move(statePath)), m_slot(std::move(slot))
{
}

// Cancels the four pieces of scheduled work, keyed by their members' addresses. Each of their
// callbacks also holds only a weak pointer and does nothing once the deck is gone.
CDvdDeck::~CDvdDeck()
{
    CBoardScheduler::Shared().Cancel(&m_loaderWork);
    CBoardScheduler::Shared().Cancel(&m_upgradeWork);
    CBoardScheduler::Shared().Cancel(&m_playWork);
    CBoardScheduler::Shared().Cancel(&m_takeBackWork);
}

// ---------------------------------------------------------------------------
// The driver

BOOL CDvdDeck::Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    // One lock covers the whole ioctl, so no scheduled work or frame can change the deck while it
    // answers.
    std::lock_guard<std::mutex> guard(m_lock);
    switch (static_cast<DvdIoctl>(code)) {
    case DvdIoctl::Attach:
        if (!InputIs(in, inSize, 1))
            return FALSE;
        // Counts attaches only; the deck keeps no other attach state, and Attaches reports the
        // count.
        ++m_attaches;
        return TRUE;
    case DvdIoctl::MicomVersion:
        return Answer(kMicomVersion, sizeof(kMicomVersion), out, outSize, returned);
    case DvdIoctl::FirmwareVersion:
        return Answer(reinterpret_cast<const BYTE*>(kFirmwareVersion), 6, out, outSize, returned);
    case DvdIoctl::MicomUpgradeControl:
        // A malformed control falls out of the switch to ERROR_INVALID_PARAMETER; an unknown code
        // fails with ERROR_INVALID_FUNCTION instead.
        if (!in || inSize != 1)
            break;
        return UpgradeControl(in[0]);
    case DvdIoctl::MicomUpgradeData:
        return m_download.TakeBlock(in, inSize);
    case DvdIoctl::Eject:
        if (!InputIs(in, inSize, 0))
            return FALSE;
        // Eject works only while a disc is loaded or going in; in any other loader state it does
        // nothing and still succeeds. The deck reports Ejecting and the slot Opening at once, and
        // after the paced kEjectMs the loader becomes Ejected with the slot Opened.
        if (m_core.loader == DvdLoaderStatus::Loaded || m_core.loader == DvdLoaderStatus::Inserting) {
            SetLoader(DvdLoaderStatus::Ejecting);
            Slot(BoardDiscValue::Opening);
            MoveLoader(DvdLoaderStatus::Ejected, kEjectMs, BoardDiscValue::Opened);
        }
        return TRUE;
    case DvdIoctl::DeckLine:
        if (!InputIs(in, inSize, 1))
            return FALSE;
        // Any nonzero byte raises the line; while it is up, Take lets language frames through to a
        // switched-off deck.
        m_line = in[0] != 0;
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL CDvdDeck::Read(BYTE* buffer, DWORD size, DWORD* read)
{
    // Hands out the answer frames that Send queued in m_answers.
    return m_answers.Read(buffer, size, read);
}

BOOL CDvdDeck::Write(const BYTE* data, DWORD size, DWORD* written)
{
    if (written)
        *written = 0;
    // A null buffer is refused only when it claims bytes; a zero-length write with null data still
    // goes on and is recorded as a frame.
    if (!data && size > 0)
        return Fail(ERROR_INVALID_PARAMETER);
    // The frame is parsed before the lock is taken, so the check does not hold up the deck's other
    // work.
    DvdHostFrame frame;
    const DvdFrameCheck check = ReadDvdHostFrame(data, size, &frame);
    std::lock_guard<std::mutex> guard(m_lock);
    Received received;
    // Every write is logged with its check result, the invalid ones too, and at most kInputBytes
    // of it are kept for Frames.
    received.bytes.assign(data, data + std::min<DWORD>(size, kInputBytes));
    received.check = check;
    m_frames.Add(std::move(received));
    // Only a frame whose check is Ok reaches the deck, yet the write always reports all its bytes
    // written and succeeds.
    if (check == DvdFrameCheck::Ok)
        Take(frame);
    if (written)
        *written = size;
    return TRUE;
}

BOOL CDvdDeck::Answer(const BYTE* bytes, DWORD size, BYTE* out, DWORD outSize, DWORD* returned)
{
    // When the answer does not fit the caller's buffer, nothing is copied and the call fails.
    if (!OutputFits(out, outSize, size))
        return FALSE;
    std::copy(bytes, bytes + size, out);
    if (returned)
        *returned = size;
    return TRUE;
}

// ---------------------------------------------------------------------------
// The firmware download

BOOL CDvdDeck::UpgradeControl(BYTE control)
{
    // The single control byte picks start, end or deck reset; any other value fails with
    // ERROR_INVALID_PARAMETER.
    switch (static_cast<DvdMicomUpgradeControl>(control)) {
    case DvdMicomUpgradeControl::Start:
        return m_download.Start();
    case DvdMicomUpgradeControl::End:
        return m_download.End();
    case DvdMicomUpgradeControl::DeckReset:
        // A reset always succeeds; see ResetDeck for what it drops.
        ResetDeck();
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

void CDvdDeck::Take(const DvdHostFrame& frame)
{
    const bool power = frame.command == static_cast<BYTE>(DvdDeckCommand::Power);
    // Switched off it hears only its power, and while its line is up its
    // language settings.
    if (!m_core.on && !power && !(m_line && CDvdDeckSettings::IsLanguageFrame(frame)))
        return;
    // Control frames try the power, loader, menu, setting and data-disc handlers in turn; setup
    // and query frames each have one handler.
    switch (static_cast<DvdFrameGroup>(frame.group)) {
    case DvdFrameGroup::Control:
        // A power frame with a parameter switches on for any nonzero byte, and the answer carries
        // the power state that results. A power frame without one falls through to the branches
        // below.
        if (power && !frame.parameters.empty()) {
            SetPower(frame.parameters[0] != 0);
            Send(DvdFrameGroup::Control, frame.command, {static_cast<BYTE>(m_core.on ? 1 : 0)});
        } else if (frame.command == static_cast<BYTE>(DvdDeckCommand::Loader)
                   && m_core.loader == DvdLoaderStatus::Ejected) {
            // The loader command only draws in a disc that sticks out of the slot; in other loader
            // states it falls through to the handlers below.
            DrawIn();
        } else if (m_menu.TakeControl(frame)) {
            // a DVD's menu or stream command, taken
        } else if (IsDvdDeckControlSetting(frame.command) && frame.parameters.size() == 1) {
            // A control setting with one parameter is stored without a selector, echoed back
            // unchanged, and also handed to the modes as a play mode.
            m_core.settings.Set(frame.command, kNoSelector, frame.parameters[0]);
            Send(DvdFrameGroup::Control, frame.command, frame.parameters);
            m_modes.TakePlayMode(frame.command, frame.parameters[0]);
        } else if (!m_data.TakeControl(frame) && !m_modes.TakeNumberKey(frame)) {
            TakeControl(frame);
        }
        break;
    case DvdFrameGroup::Setup:
        TakeSetup(frame);
        break;
    case DvdFrameGroup::Query:
        TakeQuery(frame);
        break;
    }
}

void CDvdDeck::TakeQuery(const DvdHostFrame& frame)
{
    // The data disc and then the menu get the first chance at a query; only one neither answers is
    // handled here.
    if (m_data.TakeQuery(frame) || m_menu.TakeQuery(frame))
        return;
    const BYTE command = frame.command;
    switch (static_cast<DvdDeckCommand>(command)) {
    case DvdDeckCommand::Power:
        Send(DvdFrameGroup::Query, command, {static_cast<BYTE>(m_core.on ? 1 : 0)});
        return;
    case DvdDeckCommand::Loader:
        // The loader answer is two bytes, a 0 and then the loader status.
        Send(DvdFrameGroup::Query, command, {0, static_cast<BYTE>(m_core.loader)});
        return;
    case DvdDeckCommand::DiscCode: {
        const DvdDiscCode code = CodeOfDisc();
        Send(DvdFrameGroup::Query, command, {static_cast<BYTE>(code)});
        // The upgrade report goes out only once per loaded disc; LoaderArrived clears the flag
        // when a disc arrives.
        if (code == DvdDiscCode::Upgrade && !m_upgradeReported)
            ReportUpgrade();
        return;
    }
    case DvdDeckCommand::PlayStatus:
    case DvdDeckCommand::Times:
    case DvdDeckCommand::Counts:
        TakePlayQuery(frame);
        return;
    default:
        break;
    }
    // Queries for anything other than a setting or control setting get no answer at all.
    if (!IsDvdDeckSetting(command) && !IsDvdDeckControlSetting(command))
        return;
    // Without a selector the answer is the value alone; with one it echoes the selector first. For
    // example, a query with parameters {2} is answered {2, value}.
    if (frame.parameters.empty()) {
        Send(DvdFrameGroup::Query, command, {m_core.settings.Answer(command)});
    } else {
        const BYTE selector = frame.parameters[0];
        Send(DvdFrameGroup::Query, command, {selector, m_core.settings.Answer(command, selector)});
    }
}

void CDvdDeck::TakeSetup(const DvdHostFrame& frame)
{
    // One parameter stores a value without a selector, two store selector and value. Any other
    // count is ignored and gets no echo.
    if (!IsDvdDeckSetting(frame.command))
        return;
    if (frame.parameters.size() == 1)
        m_core.settings.Set(frame.command, kNoSelector, frame.parameters[0]);
    else if (frame.parameters.size() == 2)
        m_core.settings.Set(frame.command, frame.parameters[0], frame.parameters[1]);
    else
        return;
    if (CDvdDeckSettings::IsLanguageFrame(frame))
        Keep(); // the deck's memory holds its languages
    Send(DvdFrameGroup::Setup, frame.command, frame.parameters);
    // The modes see the frame only after the setting is stored and echoed.
    m_modes.TakePbc(frame);
}

void CDvdDeck::SetPower(bool on)
{
    // Only a switch from off to on sets the mode. It is kNormalMode unless the next power-on stage
    // fault is a garble, which makes it 1; the Mode fault adds such a rule for one time.
    if (on && !m_core.on) {
        // The deck comes up in its normal mode (or, faulted, in another).
        BYTE mode = kNormalMode;
        if (const auto fault = Faults().Next(FaultWhen::Stage, kPowerOnStage);
            fault && fault->what == FaultWhat::Garble)
            mode = 1;
        m_core.settings.Set(static_cast<BYTE>(DvdDeckSetting::Mode), kDvdModeSelector, mode);
    }
    // Taken before m_core.on changes, so a second power-on while already on neither resets the
    // mode nor sends a held event.
    const bool switchedOn = on && !m_core.on;
    m_core.on = on;
    // A disc event held while the deck was off goes out once, as a query answer, on the switch on,
    // and is then cleared.
    if (switchedOn && m_heldEvent) {
        Send(DvdFrameGroup::Query, static_cast<BYTE>(DvdDeckCommand::DiscEvent), {*m_heldEvent});
        m_heldEvent.reset();
    }
    // Playback is held while off and resumes on switching on; SchedulePlay then starts or drops
    // the ticks to match.
    m_core.play.Hold(!on, platform::NowMs());
    SchedulePlay();
    if (!on)
        Keep();
}

void CDvdDeck::ResetDeck()
{
    // A reset switches the deck off without Keep and clears the queued answers, so answers not yet
    // read are lost.
    ++m_resets;
    m_core.on = false;
    m_core.play.Hold(true, platform::NowMs());
    // Its settings its own again; the languages its memory holds stay.
    m_core.settings.Reset();
    m_answers.Clear();
}

void CDvdDeck::Send(DvdFrameGroup group, BYTE command, const std::vector<BYTE>& parameters)
{
    // Every answer starts with kDvdDeckStart and is queued under its command; the drop fault picks
    // its answer by that command through AnswerKey.
    m_answers.Send(MakeDvdFrame(kDvdDeckStart, static_cast<BYTE>(group), command, parameters), command);
}

void CDvdDeck::Misbehave(DvdDeckFault fault, DWORD value)
{
    // Each fault this method can add is removed first, so at most one of them is in force at a
    // time; None stops after the removal.
    for (FaultWhat what : {FaultWhat::Silence, FaultWhat::Garble, FaultWhat::Delay})
        Faults().Remove(FaultWhen::Stage, CDvdDeckAnswers::kAnswerStage, what);
    Faults().Remove(FaultWhen::Frame, FaultRule::kAnyKey, FaultWhat::Silence); // the drops
    Faults().Remove(FaultWhen::Stage, kPowerOnStage, FaultWhat::Garble);
    Faults().Remove(FaultWhen::Stage, kDiscStartStage, FaultWhat::Refuse);
    // The defaults are a stage fault on every answer, forever; the cases below change the kind
    // and, for some, the key or the count.
    FaultRule rule;
    rule.when = FaultWhen::Stage;
    rule.key = CDvdDeckAnswers::kAnswerStage;
    rule.times = FaultRule::kForever;
    switch (fault) {
    case DvdDeckFault::None:
        return;
    case DvdDeckFault::Silent:
        rule.what = FaultWhat::Silence;
        break;
    case DvdDeckFault::Sum:
        rule.what = FaultWhat::Garble;
        rule.detail = CDvdDeckAnswers::kGarbleSum;
        break;
    case DvdDeckFault::Len:
        rule.what = FaultWhat::Garble;
        rule.detail = CDvdDeckAnswers::kGarbleLen;
        break;
    case DvdDeckFault::Drop:
        rule.when = FaultWhen::Frame;
        // A drop silences the next answer to the given command byte, just once.
        rule.key = CDvdDeckAnswers::AnswerKey(static_cast<BYTE>(value));
        rule.what = FaultWhat::Silence;
        rule.times = 1;
        break;
    case DvdDeckFault::Late:
        rule.what = FaultWhat::Delay;
        // The value is the console's "late MS" milliseconds, kept as the delay fault's detail.
        rule.detail = value;
        break;
    // Garbles the next power-on once, so SetPower brings the deck up in mode 1.
    case DvdDeckFault::Mode:
        rule.key = kPowerOnStage;
        rule.what = FaultWhat::Garble;
        rule.times = 1;
        break;
    // StartDisc asks whether this refuse rule holds; for as long as it does, every disc reports
    // that it does not start, data discs included.
    case DvdDeckFault::NoStart:
        rule.key = kDiscStartStage;
        rule.what = FaultWhat::Refuse;
        break;
    }
    Faults().Add(rule);
}

void CDvdDeck::SetPace(int percent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Clamped to 1 through kMostPace: 0 becomes 1, and anything above the top becomes kMostPace.
    m_pace = std::clamp(percent, 1, kMostPace);
}

void CDvdDeck::ReportUpgrade()
{
    // Reports status 1 at once, and status 2 after the paced kUpgradeMs, but only if the deck is
    // still on with a disc loaded by then.
    m_upgradeReported = true;
    Send(DvdFrameGroup::Query, static_cast<BYTE>(DvdDeckCommand::PlayStatus), {kPlayStatusUpgrade, 1});
    std::weak_ptr<CDvdDeck> self = weak_from_this();
    CBoardScheduler::Shared().At(&m_upgradeWork, platform::NowMs() + Paced(kUpgradeMs), [self] {
        const auto deck = self.lock();
        if (!deck)
            return;
        std::lock_guard<std::mutex> guard(deck->m_lock);
        if (deck->m_core.on && deck->m_core.loader == DvdLoaderStatus::Loaded)
            deck->Send(DvdFrameGroup::Query, static_cast<BYTE>(DvdDeckCommand::PlayStatus), {kPlayStatusUpgrade, 2});
    });
}

// ---------------------------------------------------------------------------
// The slot and its loader

void CDvdDeck::SetLoader(DvdLoaderStatus status)
{
    // The loader status is always stored but only reported while the deck is on.
    m_core.loader = status;
    if (m_core.on)
        Send(DvdFrameGroup::Query, static_cast<BYTE>(DvdDeckCommand::Loader), {0, static_cast<BYTE>(status)});
}

void CDvdDeck::MoveLoader(DvdLoaderStatus status, std::uint64_t ms, BoardDiscValue slot)
{
    std::weak_ptr<CDvdDeck> self = weak_from_this();
    // Runs on m_loaderWork, the same work item each loader move uses. LoaderArrived takes the lock
    // itself, since the caller holds it only while scheduling.
    CBoardScheduler::Shared().At(&m_loaderWork, platform::NowMs() + Paced(ms), [self, status, slot] {
        if (const auto deck = self.lock())
            deck->LoaderArrived(status, slot);
    });
}

void CDvdDeck::LoaderArrived(DvdLoaderStatus status, BoardDiscValue slot)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (status == DvdLoaderStatus::Loaded) {
        // A disc is read again from its folder as it arrives, and the upgrade flag is cleared so
        // its upgrade can be reported again. Any other arrival unloads the playback and drops the
        // held event.
        m_core.disc = DvdDisc::Read(m_core.disc.folder); // read as it comes in
        m_upgradeReported = false;
    } else {
        m_core.play.Unload();
        m_heldEvent.reset();
    }
    // The status, slot and kept state change before StartDisc runs on the arriving disc.
    SetLoader(status);
    Slot(slot);
    Keep();
    if (status == DvdLoaderStatus::Loaded)
        StartDisc();
    if (status != DvdLoaderStatus::Ejected)
        return;
    // Left sticking out of the slot, the disc is taken back in.
    std::weak_ptr<CDvdDeck> self = weak_from_this();
    // A disc left ejected is drawn back in after the paced kTakeBackMs, unless it was removed or
    // drawn in meanwhile, which the Ejected check covers.
    CBoardScheduler::Shared().At(&m_takeBackWork, platform::NowMs() + Paced(kTakeBackMs), [self] {
        const auto deck = self.lock();
        if (!deck)
            return;
        std::lock_guard<std::mutex> guard(deck->m_lock);
        if (deck->m_core.loader == DvdLoaderStatus::Ejected)
            deck->DrawIn();
    });
}

void CDvdDeck::DrawIn()
{
    // Drawing in reports Inserting and signals the slot Reload then Operation; after the paced
    // kLoadMs the disc is Loaded and the slot signals OperationEnd.
    SetLoader(DvdLoaderStatus::Inserting);
    Slot(BoardDiscValue::Reload);
    Slot(BoardDiscValue::Operation);
    MoveLoader(DvdLoaderStatus::Loaded, kLoadMs, BoardDiscValue::OperationEnd);
    Keep();
}

void CDvdDeck::Slot(BoardDiscValue value)
{
    // A deck without a connection slot makes no slot signals.
    if (m_slot)
        m_slot->SetDisc(value);
}

bool CDvdDeck::Insert(const std::string& folder, std::string* error)
{
    std::error_code failed;
    // An empty name, one holding a line break, or one that is not a directory is refused. A
    // filesystem error lands in failed and counts as no folder. The error pointer must not be
    // null.
    if (folder.empty() || folder.find_first_of("\r\n") != std::string::npos
        || !std::filesystem::is_directory(folder, failed)) {
        *error = "no such folder: " + folder;
        return false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // Only an empty slot takes a disc; the disc is read here and read again when it arrives
    // Loaded.
    if (m_core.loader != DvdLoaderStatus::NoDisc) {
        *error = "a disc is in the slot already";
        return false;
    }
    m_core.disc = DvdDisc::Read(folder);
    SetLoader(DvdLoaderStatus::Inserting);
    Slot(BoardDiscValue::Inserted);
    Slot(BoardDiscValue::Operation);
    MoveLoader(DvdLoaderStatus::Loaded, kLoadMs, BoardDiscValue::OperationEnd);
    Keep();
    return true;
}

bool CDvdDeck::Remove(std::string* error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only a disc that has fully ejected can be taken out; one still Ejecting is refused.
    if (m_core.loader != DvdLoaderStatus::Ejected) {
        *error = "no disc sticks out of the slot";
        return false;
    }
    m_core.disc = DvdDisc{};
    SetLoader(DvdLoaderStatus::NoDisc);
    Slot(BoardDiscValue::Removed);
    Keep();
    return true;
}

void CDvdDeck::Keep() const
{
    // Without a state path the deck keeps nothing.
    if (m_statePath.empty())
        return;
    DvdDeckState state;
    state.disc = m_core.disc.folder;
    // Ejecting counts as ejected, so a Load after an interrupted eject finds the disc sticking
    // out.
    state.ejected = m_core.loader == DvdLoaderStatus::Ejected || m_core.loader == DvdLoaderStatus::Ejecting;
    // The resume point of what plays by titles or tracks; a data disc
    // starts at its first file, and so does a disc that played through.
    if (m_core.loader == DvdLoaderStatus::Loaded && m_core.play.Loaded() && !m_core.HasDataDisc()
        && !m_core.play.Finished()) {
        // A DVD resumes by title and anything else by track, each with its elapsed seconds.
        state.item = m_core.IsDvd() ? m_core.play.Title() : m_core.play.Track();
        state.seconds = m_core.play.ElapsedS();
    }
    state.languages = m_core.settings.Languages();
    // Languages are kept whatever the disc does.
    KeepBoardState(m_statePath, DvdDeckStateText(state));
}

void CDvdDeck::Load()
{
    if (m_statePath.empty())
        return;
    // A missing or unreadable state file leaves the deck as constructed.
    const std::optional<std::string> bytes = ReadBoardState(m_statePath, kDvdStateMostBytes, DvdDeckStateFault);
    if (!bytes)
        return;
    const DvdDeckState state = ParseDvdDeckState(*bytes);
    std::lock_guard<std::mutex> guard(m_lock);
    // Languages are restored before the disc check, so they survive even when the kept disc's
    // folder is gone.
    for (const auto& [selector, value] : state.languages)
        m_core.settings.Set(static_cast<BYTE>(DvdDeckSetting::Language), selector, value);
    std::error_code failed;
    if (state.disc.empty() || !std::filesystem::is_directory(state.disc, failed))
        return; // a disc whose folder went is no disc
    m_core.disc = DvdDisc::Read(state.disc);
    // The disc is placed straight into its kept loader state, with no load or eject travel.
    m_core.loader = state.ejected ? DvdLoaderStatus::Ejected : DvdLoaderStatus::Loaded;
    Slot(BoardDiscValue::Inserted);
    if (m_core.loader != DvdLoaderStatus::Loaded)
        return;
    StartDisc();
    // The disc stands where it stood (switched off, it waits to be on).
    if (state.item > 0 && m_core.play.Loaded() && !m_core.HasDataDisc()) {
        const std::uint64_t now = platform::NowMs();
        const bool there
            = m_core.IsDvd() ? m_core.play.PlayChapter(state.item, 1, now) : m_core.play.PlayTrack(state.item, now);
        if (there)
            m_core.play.PlayTime(state.seconds, now);
    }
}

// ---------------------------------------------------------------------------
// Playback

void CDvdDeck::TellDiscEvent(BYTE event)
{
    // While off only the latest event is held; an earlier held one is overwritten.
    if (m_core.on)
        Send(DvdFrameGroup::Query, static_cast<BYTE>(DvdDeckCommand::DiscEvent), {event});
    else
        m_heldEvent = event;
}

void CDvdDeck::StartDisc()
{
    // Each start clears the old playback, the held event, the repeat and random modes and the menu
    // before the new disc is looked at.
    m_core.play.Unload();
    m_heldEvent.reset();
    for (const DvdDeckControlSetting mode : {DvdDeckControlSetting::Repeat, DvdDeckControlSetting::Random})
        m_core.settings.Forget(static_cast<BYTE>(mode));
    m_menu.Reset();
    const DvdDiscKind kind = m_core.disc.text.kind;
    // A DVD of another region reports the region event and never loads playback.
    if (kind == DvdDiscKind::Dvd && m_core.disc.text.otherRegion) {
        TellDiscEvent(DvdDeckCore::kEventRegion);
        return;
    }
    std::vector<DvdPlayItem> items;
    const std::filesystem::path folder(m_core.disc.folder);
    // A DVD gives one item per title, with its file's length and chapters; video and audio CDs
    // give one item per track without chapters. Any other kind except Data starts nothing and
    // reports nothing.
    if (kind == DvdDiscKind::Dvd) {
        for (const DvdTitle& title : m_core.disc.text.titles)
            items.push_back({DvdFileLengthS((folder / title.file).string()), title.chapters});
    } else if (kind == DvdDiscKind::VideoCd || kind == DvdDiscKind::AudioCd) {
        for (const std::string& track : m_core.disc.tracks)
            items.push_back({DvdFileLengthS((folder / track).string()), {}});
    } else if (kind != DvdDiscKind::Data) {
        return;
    }
    const bool noStart = Faults().Holds(FaultWhen::Stage, kDiscStartStage, FaultWhat::Refuse);
    // A data disc hands playback to m_data, unless the nostart fault holds.
    if (kind == DvdDiscKind::Data && !noStart) {
        m_data.Start(); // what plays is a file of a folder
        return;
    }
    // A disc with no titles or tracks reports that it does not start, the same as the nostart
    // fault.
    if (noStart || items.empty()) {
        TellDiscEvent(DvdDeckCore::kEventNoStart);
        return;
    }
    m_core.play.Load(std::move(items), kind == DvdDiscKind::Dvd, platform::NowMs());
    m_core.play.Hold(!m_core.on, platform::NowMs()); // switched off, it waits to be on
    SendPlayState();
    SchedulePlay();
}

void CDvdDeck::TakeControl(const DvdHostFrame& frame)
{
    // Without loaded playback the play commands are ignored.
    if (!m_core.play.Loaded())
        return;
    const std::uint64_t now = platform::NowMs();
    const std::vector<BYTE>& p = frame.parameters;
    const DvdPlayState state = m_core.play.State();
    const int speed = m_core.play.Speed();
    const bool scanning = m_core.play.Scanning();
    switch (static_cast<DvdDeckCommand>(frame.command)) {
    case DvdDeckCommand::PlayStatus:
        if (p.size() == 1) {
            m_core.play.Play(now);
        } else if (p.size() == 3 && p[0] == kDvdPlayByTrack) {
            // A DVD with a nonzero p[1] plays title p[1], chapter p[2]. Otherwise the two bytes
            // form a big-endian track number: {kDvdPlayByTrack, 1, 2} on a CD plays track 258, and
            // a DVD's {kDvdPlayByTrack, 0, 5} plays track 5.
            const bool found = m_core.disc.text.kind == DvdDiscKind::Dvd && p[1] > 0
                ? m_core.play.PlayChapter(p[1], p[2], now)
                : m_core.play.PlayTrack(p[1] << 8 | p[2], now);
            if (!found) {
                // An unknown title or track is reported and the command ends there, with no play
                // state or time sent.
                Send(DvdFrameGroup::Query, static_cast<BYTE>(DvdDeckCommand::Event), {DvdDeckCore::kEventNoTrack});
                return;
            }
        } else if (p.size() == 4 && p[0] == kDvdPlayByTime) {
            // Hours, minutes and seconds: {kDvdPlayByTime, 1, 2, 3} plays from 3723 seconds.
            m_core.play.PlayTime((p[1] * 60 + p[2]) * 60 + p[3], now);
        } else {
            return;
        }
        break;
    case DvdDeckCommand::Pause:
        m_core.play.Pause(now);
        break;
    case DvdDeckCommand::Stop:
        m_core.play.Stop(now);
        break;
    case DvdDeckCommand::Search:
        if (p.size() != 2)
            return;
        m_core.play.Search(p[0] == 1, p[1], now);
        break;
    case DvdDeckCommand::NextTrack:
        m_core.play.Next(now);
        break;
    case DvdDeckCommand::PreviousTrack:
        m_core.play.Previous(now);
        break;
    default:
        return;
    }
    // The play state goes out when state or speed changed, and also on every command while a
    // search runs at nonzero speed.
    if (m_core.play.State() != state || m_core.play.Speed() != speed || m_core.play.Speed() != 0)
        SendPlayState();
    m_modes.ReportScanEnd(scanning);
    SendPlayTime();
    SchedulePlay();
    Keep();
}

void CDvdDeck::TakePlayQuery(const DvdHostFrame& frame)
{
    const BYTE command = frame.command;
    // A query without parameters is answered as selector 0.
    const BYTE selector = frame.parameters.empty() ? 0 : frame.parameters[0];
    switch (static_cast<DvdDeckCommand>(command)) {
    case DvdDeckCommand::PlayStatus:
        // While it searches the answer is the search, as its own report.
        if (m_core.play.Loaded() && m_core.play.Speed() != 0)
            SendPlayState();
        else
            Send(DvdFrameGroup::Query, command,
                 {0, static_cast<BYTE>(m_core.play.Loaded() ? m_core.play.State() : DvdPlayState::Stopped)});
        // A deck that stands (stopped at an end, paused) tells where it
        // stands with it: it sends no time of its own meanwhile.
        if (m_core.play.Loaded() && m_core.play.State() != DvdPlayState::Playing)
            SendPlayTime();
        break;
    case DvdDeckCommand::Times: {
        // A DVD's selector 3 asks for the chapter's length, 0 for the
        // title's.
        std::vector<BYTE> answer{selector};
        // Only a DVD's selector 3 gives the chapter length; every other selector, and every
        // selector on a CD, gives the total.
        const bool chapter = m_core.disc.text.kind == DvdDiscKind::Dvd && selector == 3;
        const std::vector<BYTE> hms = DvdHms(chapter ? m_core.play.ChapterLengthS() : m_core.play.TotalS());
        answer.insert(answer.end(), hms.begin(), hms.end());
        Send(DvdFrameGroup::Query, command, answer);
        break;
    }
    case DvdDeckCommand::Counts: {
        // A DVD counts its titles (selector 0) and the current title's
        // chapters (1); a CD its tracks, whatever the selector.
        const bool dvd = m_core.disc.text.kind == DvdDiscKind::Dvd;
        const int count = dvd && selector == 0 ? m_core.play.TitleCount() : m_core.play.TrackCount();
        // The count follows the selector as two big-endian bytes: 300 goes out as 1, 44.
        Send(DvdFrameGroup::Query, command, {selector, static_cast<BYTE>(count >> 8), static_cast<BYTE>(count)});
        break;
    }
    default:
        break;
    }
}

void CDvdDeck::SendPlayState()
{
    // Nothing is sent while off. A search sends 1 for forward or 2 for backward, then the speed;
    // otherwise it sends 0 and the play state.
    if (!m_core.on)
        return;
    const BYTE command = static_cast<BYTE>(DvdDeckCommand::PlayStatus);
    if (m_core.play.Speed() != 0)
        Send(DvdFrameGroup::Query, command,
             {static_cast<BYTE>(m_core.play.Forward() ? 1 : 2), static_cast<BYTE>(m_core.play.Speed())});
    else
        Send(DvdFrameGroup::Query, command, {0, static_cast<BYTE>(m_core.play.State())});
}

void CDvdDeck::SendPlayTime()
{
    if (!m_core.on || !m_core.play.Loaded())
        return;
    // The menu's streams are kept each time a time is sent.
    m_menu.KeepStreams();
    // A data disc's file counts by its entry number in its folder.
    const bool data = m_core.HasDataDisc();
    // The title and track are each cut to one byte; a data disc sends 0 and its file's entry
    // number instead.
    std::vector<BYTE> time{static_cast<BYTE>(data ? 0 : m_core.play.Title()),
                           static_cast<BYTE>(data ? m_data.Entry() : m_core.play.Track())};
    const std::vector<BYTE> hms = DvdHms(m_core.play.ElapsedS());
    time.insert(time.end(), hms.begin(), hms.end());
    Send(DvdFrameGroup::Query, static_cast<BYTE>(DvdDeckCommand::PlayTime), time);
}

void CDvdDeck::SchedulePlay()
{
    // Called with the deck's lock held, which the play work takes: the work
    // is dropped, not waited for, and a tick already running finds the deck
    // no longer playing.
    if (!IsPlaying()) {
        CBoardScheduler::Shared().Drop(&m_playWork);
        return;
    }
    std::weak_ptr<CDvdDeck> self = weak_from_this();
    // Each tick schedules the next one through SchedulePlay, so ticks run every kPlayTimeMs for as
    // long as IsPlaying holds.
    CBoardScheduler::Shared().At(&m_playWork, platform::NowMs() + kPlayTimeMs, [self] {
        if (const auto deck = self.lock())
            deck->PlayTick();
    });
}

void CDvdDeck::PlayTick()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!IsPlaying())
        return; // stopped or paused while this tick waited for the lock
    const DvdPlayState state = m_core.play.State();
    const int speed = m_core.play.Speed();
    const bool scanning = m_core.play.Scanning();
    // When a data disc stops after playing, it goes back to track 1 at once, so its folder loops.
    m_core.play.Advance(platform::NowMs());
    // A data disc's folder plays on from its first file after its last.
    if (m_core.HasDataDisc() && state == DvdPlayState::Playing && m_core.play.State() == DvdPlayState::Stopped)
        m_core.play.PlayTrack(1, platform::NowMs());
    // Unlike TakeControl, a tick reports the play state only when state or speed changed.
    if (m_core.play.State() != state || m_core.play.Speed() != speed)
        SendPlayState();
    m_modes.ReportScanEnd(scanning);
    SendPlayTime();
    SchedulePlay();
    Keep(); // its resume point, kept as it moves
}

// ---------------------------------------------------------------------------
// What it tells

bool CDvdDeck::IsOn() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_core.on;
}

BYTE CDvdDeck::Mode() const
{
    // Setting takes the lock itself; a negative value, the unset one, reads as kNormalMode.
    const int mode = Setting(static_cast<BYTE>(DvdDeckSetting::Mode), kDvdModeSelector);
    return mode < 0 ? kNormalMode : static_cast<BYTE>(mode);
}

DvdLoaderStatus CDvdDeck::Loader() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_core.loader;
}

DvdDiscCode CDvdDeck::DiscCode() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return CodeOfDisc();
}

// Called with the lock held. Only a loaded disc has a code of its own; one going in reads NotRead,
// and any other loader state reads None.
DvdDiscCode CDvdDeck::CodeOfDisc() const
{
    switch (m_core.loader) {
    case DvdLoaderStatus::Loaded:
        return m_core.disc.Code();
    case DvdLoaderStatus::Inserting:
        return DvdDiscCode::NotRead;
    default:
        return DvdDiscCode::None;
    }
}

std::string CDvdDeck::Disc() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_core.disc.folder;
}

std::string CDvdDeck::Playing() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_core.play.Describe();
}

CDvdDeck::Output CDvdDeck::VideoOutput() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return OutputNow();
}

// Called with the lock held. A copy of the playback is advanced to now, so looking at the output
// never moves the deck's own playback.
CDvdDeck::Output CDvdDeck::OutputNow() const
{
    Output output;
    if (!m_core.on || !m_core.play.Loaded())
        return output;
    // A shown menu takes the place of the disc's output, and a data disc reports through m_data.
    if (m_menu.Showing())
        return m_menu.Output();
    CDvdPlayback now = m_core.play;
    now.Advance(platform::NowMs());
    if (m_core.HasDataDisc()) {
        m_data.Output(now, &output);
        return output;
    }
    const std::size_t item = now.Item();
    const DvdDiscKind kind = m_core.disc.text.kind;
    std::string file;
    // The item indexes titles on a DVD and tracks otherwise; tracks are named from 1, so item 0 is
    // "track 1".
    if (kind == DvdDiscKind::Dvd && item < m_core.disc.text.titles.size()) {
        file = m_core.disc.text.titles[item].file;
        output.name = "title " + std::to_string(m_core.disc.text.titles[item].number) + " file " + file;
    } else if (kind != DvdDiscKind::Dvd && item < m_core.disc.tracks.size()) {
        file = m_core.disc.tracks[item];
        output.name = "track " + std::to_string(item + 1) + " file " + file;
    }
    // A stopped deck, or an item past the list, outputs nothing, even after a name was built.
    if (file.empty() || now.State() == DvdPlayState::Stopped) {
        output.name.clear();
        return output;
    }
    // Only an audio CD is sound; every other kind is video.
    output.kind = kind == DvdDiscKind::AudioCd ? Output::Kind::Sound : Output::Kind::Video;
    output.file = (std::filesystem::path(m_core.disc.folder) / file).string();
    output.positionMs = now.ElapsedMs();
    output.state = now.State();
    output.speed = now.Speed();
    return output;
}

DvdPlayState CDvdDeck::PlayState() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_core.play.State();
}

int CDvdDeck::Setting(BYTE command) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_core.settings.Get(command);
}

int CDvdDeck::Setting(BYTE command, BYTE selector) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_core.settings.Get(command, selector);
}

bool CDvdDeck::DeckLine() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_line;
}

int CDvdDeck::Attaches() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_attaches;
}

int CDvdDeck::Resets() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_resets;
}

std::vector<CDvdDeck::Received> CDvdDeck::Frames() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames.Items();
}

std::string CDvdDeck::Describe() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The tray reads open while Ejected or Ejecting, matching what Keep stores.
    const bool open = m_core.loader == DvdLoaderStatus::Ejected || m_core.loader == DvdLoaderStatus::Ejecting;
    std::string text = std::string("tray ") + (open ? "open" : "closed") + ", loader " + LoaderName(m_core.loader);
    text += ", disc "
        + (m_core.disc.folder.empty() ? std::string("none") : m_core.disc.folder + " (" + m_core.disc.Describe() + ")");
    text += std::string(", power ") + (m_core.on ? "on" : "off");
    const int mode = m_core.settings.Get(static_cast<BYTE>(DvdDeckSetting::Mode), kDvdModeSelector);
    // An unset mode shows as kNormalMode, as Mode reports it.
    text += ", mode " + std::to_string(mode < 0 ? kNormalMode : mode);
    text += ", settings " + m_core.settings.Text();
    const std::map<BYTE, BYTE> languages = m_core.settings.Languages();
    // Each language the console knows is listed, with "none" for one not set.
    for (const auto& [selector, name] : kLanguageNames) {
        const auto known = languages.find(selector);
        text += std::string(", ") + name + " language "
            + (known == languages.end() ? std::string("none") : std::to_string(known->second));
    }
    text += std::string(", line ") + (m_line ? "on" : "off");
    // Playback, menu, modes and output are described only while playback is loaded.
    if (m_core.play.Loaded()) {
        text += ", " + m_core.play.Describe() + m_menu.Text() + ", " + m_modes.Text();
        const Output output = OutputNow();
        text += ", output " + (output.name.empty() ? std::string("nothing") : output.name);
        if (output.kind == Output::Kind::Sound)
            text += " (sound only)";
    }
    if (const std::string file = m_core.HasDataDisc() ? m_data.Playing() : std::string(); !file.empty())
        text += ", file " + file;
    return text;
}

// ---------------------------------------------------------------------------
// The console

namespace {

// The console's usage text, shown when a "disc" command does not parse.
constexpr const char* kDiscUsage = "disc | disc insert FOLDER | disc remove | "
                                   "disc fault none|silent|sum|len|drop CMD|late MS|mode|nostart | "
                                   "disc pace PERCENT";

// A number of the console, decimal or 0x hexadecimal, up to most.
bool ParseNumber(const std::string& word, DWORD most, DWORD* value)
{
    // strtoull with base 0 takes decimal, 0x hexadecimal and leading-0 octal, so "0x1F" is 31 and
    // "010" is 8. Any trailing character, such as the "b" of "12b", fails the parse, and a leading
    // '-' is refused because strtoull would wrap the negative value.
    if (word.empty() || word.size() > 12)
        return false;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(word.c_str(), &end, 0);
    if (*end != '\0' || word[0] == '-' || number > most)
        return false;
    *value = static_cast<DWORD>(number);
    return true;
}

struct FaultWord {
    const char* name;
    DvdDeckFault fault;
    DWORD most; // the value's largest (0: takes none)
};

// Only drop and late take a value: drop a command byte up to 0xFF, late up to 600000 milliseconds.
constexpr FaultWord kFaultWords[] = {
    {"none", DvdDeckFault::None, 0}, {"silent", DvdDeckFault::Silent, 0},   {"sum", DvdDeckFault::Sum, 0},
    {"len", DvdDeckFault::Len, 0},   {"drop", DvdDeckFault::Drop, 0xFF},    {"late", DvdDeckFault::Late, 600000},
    {"mode", DvdDeckFault::Mode, 0}, {"nostart", DvdDeckFault::NoStart, 0},
};

// The fault and its value the words name (words[2] on).
bool ParseFault(const std::vector<std::string>& words, DvdDeckFault* fault, DWORD* value)
{
    // words[2] must exist; the verb's check only calls this with at least three words. Faults
    // without a value need exactly three words, those with one exactly four, with the number in
    // range. An unknown word fails.
    for (const FaultWord& word : kFaultWords) {
        if (words[2] != word.name)
            continue;
        *fault = word.fault;
        *value = 0;
        if (word.most == 0)
            return words.size() == 3;
        return words.size() == 4 && ParseNumber(words[3], word.most, value);
    }
    return false;
}

} // namespace

std::vector<CConsoleRegistry::CEntry> CDvdDeck::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    ConsoleVerb verb;
    verb.name = "disc";
    verb.usage = ""; // listed with wrenctl's usage
    verb.check = [](const std::vector<std::string>& words, std::string* error) {
        DvdDeckFault fault = DvdDeckFault::None;
        DWORD value = 0;
        // Accepted forms: "disc", "disc insert FOLDER", "disc remove", "disc pace N" with N from 1
        // to kMostPace, and "disc fault ..." as ParseFault allows.
        const bool known = words.size() == 1 || (words.size() == 3 && words[1] == "insert")
            || (words.size() == 2 && words[1] == "remove")
            || (words.size() == 3 && words[1] == "pace" && ParseNumber(words[2], kMostPace, &value) && value > 0)
            || (words.size() >= 3 && words[1] == "fault" && ParseFault(words, &fault, &value));
        if (!known)
            *error = std::string("usage: ") + kDiscUsage;
        return known;
    };
    // Runs only after check has passed, so words[2] is there, the parse results can be ignored,
    // and any "fault" line left over is a valid one.
    verb.run = [this](const std::vector<std::string>& words) {
        std::string error;
        if (words.size() == 1)
            return "OK " + Describe();
        if (words[1] == "insert")
            return Insert(words[2], &error) ? std::string("OK") : "ERR " + error;
        if (words[1] == "remove")
            return Remove(&error) ? std::string("OK") : "ERR " + error;
        DvdDeckFault fault = DvdDeckFault::None;
        DWORD value = 0;
        if (words[1] == "pace") {
            ParseNumber(words[2], kMostPace, &value);
            SetPace(static_cast<int>(value));
            return std::string("OK");
        }
        ParseFault(words, &fault, &value);
        Misbehave(fault, value);
        return std::string("OK");
    };
    entries.push_back(console.AddVerb(std::move(verb)));
    // The status line is the same description as a bare "disc", ended by a newline.
    entries.push_back(console.AddStatus([this] { return "disc " + Describe() + "\n"; }));
    return entries;
}

} // namespace sim
