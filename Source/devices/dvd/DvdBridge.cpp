/*
 * Drives a DVD deck over a serial link and keeps the deck's state for the player model. Each round
 * of Execute, run by the worker or by the caller after RunRoundsByCaller, first reads and
 * dispatches one reply frame or waits on the wake event. It then steps the bridge's state
 * (start-up, disc reading, list preparation, power-off and eject checks, power cycle) and, in the
 * states that allow it, runs the lanes. The lanes are main, setup, query, list, highlight and
 * folder; each holds a pending action, and RunLanes performs at most one of them per round through
 * the kActionRows table. Model calls such as SetOperation (through kOperationRows), Connect,
 * Initialize and Pause change lanes and state under m_lock and then Wake the worker. Replies land
 * in the link's status record, which Word reads with -1 meaning not yet told.
 */
#include "Source/devices/dvd/DvdBridge.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Notify.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/video/XxFilter.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/io/CodePage.h"
#include "platform/io/Io.h"
#include "platform/io/Registry.h"
#include "platform/os/Sync.h"
#include "platform/os/Thread.h"

#include <algorithm>
#include <span>
#include <utility>

namespace devices {

namespace {

// Passed to Start each time Wake starts the worker.
constexpr int kWorkerPriority = 7;
constexpr DWORD kIoPauseMs = 10;
// Pauses of the timed states: while the deck's word still differs from the wanted value, the item
// is sent again once its pause has passed.
constexpr DWORD kPowerStepMs = 2000;
constexpr DWORD kModeStepMs = 1000;
constexpr DWORD kSettingStepMs = 200;
constexpr DWORD kLoaderStepMs = 500;
constexpr DWORD kPowerCycleWaitMs = 5000;
constexpr DWORD kPreEjectStepMs = 500;
constexpr DWORD kQueryRepeatMs = 1000;
constexpr DWORD kListRepeatMs = 1000;
constexpr DWORD kNameRepeatMs = 200;
constexpr DWORD kWalkStepMs = 60;
constexpr DWORD kSetupRepeatMs = 1000;
// Re-sends a setup action gets when it is performed afresh. A re-send already under way keeps the
// count it has left (Perform, RunLanes).
constexpr int kSetupRetries = 5;
// ReissueMain stops re-sending Previous and Next after this many re-sends, and PlayByNumber and
// the root folder query after kNumberGiveUp.
constexpr int kNextGiveUp = 6;
constexpr int kNumberGiveUp = 5;
constexpr int kNameSlots = 6;
// Selector given to QueryName by the QueryNameCount action, in place of a list index.
constexpr int kNameCountSelector = 17;
// Second argument of every QueryStreams call here.
constexpr int kAllStreams = 255;
constexpr BYTE kAudioStreams = static_cast<BYTE>(DvdReply::AudioStreams);
constexpr BYTE kSubtitleStreams = static_cast<BYTE>(DvdReply::SubtitleStreams);
constexpr BYTE kAngleStreams = static_cast<BYTE>(DvdReply::Angles);
// The values StartUpStep drives the deck's words to, one item at a time. The start-up ends only
// once each word reads as wanted.
constexpr int kNormalMode = 2;
constexpr int kModeSelector = 1;
constexpr int kLanguageStartUp = 16;
constexpr int kLanguageStartUpValue = 23;
constexpr int kSettingD0 = 3;
constexpr int kSetting90 = 8;
constexpr int kSettingA1 = 1;
constexpr int kSettingA3 = 8;
constexpr int kSettingB1 = 3;
// The deck's power word when it said it is on.
constexpr int kDeckOn = 1;
// The logo file holds a few digits; more is not a logo number.
constexpr DWORD kLogoMostBytes = 8;

// Whether more than ms have passed since tick.
bool Due(DWORD tick, DWORD ms)
{
    // Unsigned subtraction keeps this right across the tick's wrap. For example, tick 0xFFFFFFF0
    // and now 0x10 give 0x20 passed ms.
    return GetTickCount() - tick > ms;
}

// Written once at construction (WriteRegistry) as a REG_DWORD holding kModuleType.
const char16_t kRegistryKey[] = u"Drivers\\Halyard\\CONFIG";
const char16_t kRegistryValue[] = u"CIFMODULE_TYPE";
constexpr DWORD kModuleType = 4;
const char16_t kLogoFile[] = u"\\NAND\\Wren\\LOGO.FLG";
const char16_t kWakeEvent[] = u"DVD_THREAD_INTERVAL";

// Whether an item of the timed states (key: the command it sends) goes
// now: each is sent once the one before is answered, and again after its
// pause while the deck does not answer.
bool StepDue(int& item, DWORD& tick, int key, DWORD pause, DWORD now)
{
    // Due(tick, pause - 1) is true once at least pause ms have gone. With pause 200 and tick 1000,
    // the item goes again at 1200 but not at 1199. A key other than the current item is sent at
    // once, so moving on to the next item never waits.
    if (key == item && !Due(tick, pause - 1))
        return false;
    item = key;
    tick = now;
    return true;
}

// Zero means an empty lane. RunLanes performs a lane only when its value passes this test, apart
// from the sent markers it excludes by name.
bool IsAction(int value)
{
    return value >= 1 && value <= static_cast<int>(DvdAction::LastAction);
}

} // namespace

// m_browse gets references to the lock, link, lanes, position and pending record, plus a callback
// that posts its reports; m_menu gets the link and the lanes. The main lane's retry count and
// interval are set before the link opens.
IxDVDBridge::IxDVDBridge(IxNotifyTarget* target, LPCWSTR port)
    : IxDeviceBridge(target), m_port(port),
      m_browse(m_lock, m_link, m_lanes, m_position, m_pending, [this](DvdReport report) { PostReport(report); }),
      m_menu(m_link, m_lanes)
{
    m_lanes.main.retries = kRetryLimit;
    m_lanes.main.interval = kRetryMs;
    WriteRegistry();
    m_link.Open(m_port.Text());
    // An auto-reset event that starts unsignalled: each SetEvent releases one WaitForSingleObject
    // in Execute, and a Wake with no waiter is kept for the next wait.
    m_wake = CreateEventW(nullptr, FALSE, FALSE, kWakeEvent);
    ReadLogo();
    JoinPendingVideo(this);
}

// The video is ended first. The deck is then switched off and the link destroyed under the lock,
// so that no round holding the lock uses the link meanwhile.
IxDVDBridge::~IxDVDBridge()
{
    EndVideo();
    {
        IxLockGuard hold(m_lock);
        m_link.Power(FALSE);
        m_link.Destroy();
    }
    if (m_wake)
        CloseHandle(m_wake);
}

// Stores kModuleType in the driver's configuration. When the key cannot be opened nothing is
// written, and the result of the write is not checked.
void IxDVDBridge::WriteRegistry()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegistryKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    const DWORD value = kModuleType;
    RegSetValueExW(key, kRegistryValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

void IxDVDBridge::ReadLogo()
{
    // The deck echoes the logo number in one byte: a number it cannot hold
    // would be sent at every start-up round and never confirmed, so it
    // counts as no logo.
    m_logo = kNoLogo;
    // The file is opened with no sharing and is closed before parsing. A missing file, an empty
    // file or a failed read leaves kNoLogo.
    HANDLE file = CreateFileW(kLogoFile, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const DWORD size = GetFileSize(file, nullptr);
    char bytes[kLogoMostBytes + 1] = {};
    DWORD read = 0;
    const BOOL ok = size != 0 && size != INVALID_FILE_SIZE
        && ReadFile(file, bytes, std::min(size, kLogoMostBytes), &read, nullptr);
    CloseHandle(file);
    if (!ok)
        return;
    char16_t wide[kLogoMostBytes + 1] = {};
    // The output limit leaves the last of the kLogoMostBytes + 1 wide slots at zero, so the digit
    // loop below always stops. A file whose first byte is no digit gives logo 0.
    MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(read), wide, static_cast<int>(kLogoMostBytes));
    int number = 0;
    // The leading digits are read in turn: the bytes "12\r\n" give 1, then 12, and the loop stops
    // at the carriage return.
    for (const char16_t* c = wide; *c >= u'0' && *c <= u'9'; ++c) {
        number = number * 10 + (*c - u'0');
        if (number >= kNoLogo)
            return;
    }
    m_logo = number;
}

// From now on Wake neither signals nor starts the worker, and Execute no longer waits on the
// event: the caller runs the rounds itself.
void IxDVDBridge::RunRoundsByCaller()
{
    IxLockGuard hold(m_lock);
    m_ownRounds = true;
}

void IxDVDBridge::Wake()
{
    // The flag is read under the lock and the lock is dropped before Start, so that the worker can
    // take the lock at once.
    bool own = false;
    {
        IxLockGuard hold(m_lock);
        own = m_ownRounds;
    }
    if (own)
        return;
    if (m_wake)
        SetEvent(m_wake);
    Start(kWorkerPriority);
}

// ---------------------------------------------------------------------------
// Small helpers (m_lock held)

int IxDVDBridge::Word(DvdWord word) const
{
    // Null until the link holds a status record; every caller reads -1 as not yet known.
    const DVDDeckStatus* status = const_cast<CExDeviceDVD&>(m_link).Replies().Status();
    return status ? (*status)[word] : -1;
}

int IxDVDBridge::Language(int selector) const
{
    // The settings of selectors 0, 1 and 2 follow one another.
    return Word(static_cast<DvdWord>(static_cast<int>(DvdWord::Language0) + selector));
}

DvdDisc IxDVDBridge::Disc() const
{
    return static_cast<DvdDisc>(Word(DvdWord::DiscType));
}

void IxDVDBridge::PostReport(DvdReport report)
{
    Report(static_cast<WORD>(report));
}

void IxDVDBridge::PostPlayState(int playState)
{
    // Play states 0 and 16 count as playing, 1 as paused, 2 and 3 as stopped. Any other value,
    // including -1 for unknown, posts nothing.
    switch (playState) {
    case 0:
    case 16:
        PostReport(DvdReport::Playing);
        break;
    case 1:
        PostReport(DvdReport::Paused);
        break;
    case 2:
    case 3:
        PostReport(DvdReport::Stopped);
        // The model takes the code above only as the failure of its
        // requests in flight and would play on: a deck standing at a
        // title's end would then be paused by the play key, and played by
        // nothing. The deck's stop is told as the model's own stop.
        PostReport(DvdReport::Standing);
        break;
    default:
        break; // no play state: nothing to tell
    }
}

void IxDVDBridge::PowerOffPath()
{
    // Leaves every lane empty and drops any pending disc read or power cycle, so that nothing
    // sends after the power-off. deckOff makes the next Initialize start the deck first.
    // m_stepTick is stamped so that CheckPowerOff sends the next power-off only kPowerStepMs from
    // now.
    m_state = DvdState::PowerOffCheck;
    m_lanes.Clear();
    m_pending.powerCyclePending = false;
    m_pending.readAfterStartUp = false;
    m_pending.discRead = false;
    m_pending.deckOff = true;
    m_stepTick = GetTickCount();
    m_link.Power(FALSE);
}

DvdState IxDVDBridge::State() const
{
    // The locked accessors below are for callers outside the rounds; the helpers above expect
    // m_lock to be held already.
    IxLockGuard hold(m_lock);
    return m_state;
}

int IxDVDBridge::LaneAction(int which) const
{
    IxLockGuard hold(m_lock);
    return m_lanes.Action(which);
}

int IxDVDBridge::DeckWord(DvdWord word) const
{
    IxLockGuard hold(m_lock);
    return Word(word);
}

// ---------------------------------------------------------------------------
// The worker

DWORD IxDVDBridge::IdleWaitMs()
{
    // The worker waits without a limit only while nothing goes on by time alone. Otherwise it
    // comes round every kIntervalMs.
    IxLockGuard hold(m_lock);
    // A lane waiting for a reply, a folder asked for, a power cycle and the
    // timed states go on by time alone: the worker comes round while one of
    // them is there.
    const bool requested = m_browse.HasRequest() && m_state != DvdState::NoDisc;
    const bool waiting = m_lanes.Busy() || requested || m_pending.powerCyclePending || m_state == DvdState::PowerCycle;
    return waiting ? kIntervalMs : INFINITE;
}

int IxDVDBridge::ReceiveOnce()
{
    int command = -1;
    {
        // The frame is read and dispatched under the lock, so that a reply never lands between
        // another thread's reads of the status words.
        IxLockGuard hold(m_lock);
        command = m_link.ReadFrame();
        if (command >= 0)
            Dispatch(command);
    }
    // A reply read off the worker may leave a lane its next step: the
    // worker comes round for it.
    if (command >= 0)
        Wake();
    return command;
}

int IxDVDBridge::Execute()
{
    bool own = false;
    {
        IxLockGuard hold(m_lock);
        own = m_ownRounds;
    }
    // When the link's count is above 2, one frame is read instead of waiting. Otherwise the worker
    // waits at most kIntervalMs for a Wake, unless the caller runs the rounds.
    if (m_link.SignalCount() > 2)
        ReceiveOnce();
    else if (!own && m_wake)
        WaitForSingleObject(m_wake, kIntervalMs);

    IxLockGuard hold(m_lock);
    // A due power cycle switches the deck on whatever the state.
    if (m_pending.PowerCycleDue(GetTickCount())) {
        m_link.Power(TRUE);
    }
    // Returns 1 from states still stepping and 0 once a check has succeeded or there is nothing to
    // do. Running, NoDisc and finished list preparation answer with RunLanes.
    switch (m_state) {
    case DvdState::StartUp:
        StartUpStep();
        return 1;
    case DvdState::DiscInfo:
        DiscInfoStep();
        return 1;
    case DvdState::PowerOffCheck:
        return CheckPowerOff() ? 0 : 1;
    case DvdState::PreEject:
        return CheckPreEject() ? 0 : 1;
    case DvdState::Idle:
        return 0;
    case DvdState::PowerCycle:
        // Counted from the main lane's tick: the deck is left off for kPowerCycleWaitMs, then
        // started again.
        if (Due(m_lanes.main.tick, kPowerCycleWaitMs))
            m_state = DvdState::StartUp;
        return 0;
    case DvdState::ListPreparation:
        // Lanes do not run while the list is being prepared. They run in the round that finishes
        // it and in the rounds after.
        if (!ListPreparationStep())
            return 1;
        break;
    case DvdState::Running:
    case DvdState::NoDisc:
        break;
    }
    return RunLanes();
}

int IxDVDBridge::StartUpStep()
{
    const DWORD now = GetTickCount();
    // Until the deck says it is on, it is switched on and asked by turns. The parity of now /
    // kPowerStepMs picks which: at 4000 ms the result is 2, so Power(TRUE) is sent; at 6100 ms it
    // is 3, so QueryPower is sent.
    if (Word(DvdWord::Power) != 1) {
        // A deck that does not answer is switched on and asked in turn.
        if (Due(m_stepTick, kPowerStepMs - 1)) {
            m_stepTick = now;
            if ((now / kPowerStepMs) % 2 == 0)
                m_link.Power(TRUE);
            else
                m_link.QueryPower();
        }
        return 1;
    }
    // All items share m_stepItem and m_stepTick. Each key is the command the item sends, and
    // distinct keys are used where two items send one command, so only one item is ever timing at
    // a time.
    auto item = [&](int key, DWORD pause, auto send) {
        if (StepDue(m_stepItem, m_stepTick, key, pause, now))
            send();
        return 1;
    };
    const int mode = Word(DvdWord::DeckMode);
    if (mode != kNormalMode)
        return item(0xE1, kModeStepMs, [&] {
            if (mode < 0)
                m_link.QueryMode();
            else
                m_link.SetMode(kModeSelector, kNormalMode);
        });
    // While m_modeMismatch is set the start-up goes no further; Connect and Initialize clear it.
    if (m_modeMismatch)
        return 1;
    if (Word(DvdWord::LoaderStatus) != static_cast<int>(DvdLoader::Loaded))
        return item(0x19, kLoaderStepMs, [&] { m_link.QueryLoaderStatus(); });
    if (Word(DvdWord::SettingD0) != kSettingD0)
        return item(0xD0, kSettingStepMs, [&] { m_link.SetupD0(kSettingD0); });
    if (Word(DvdWord::Setting90) != kSetting90)
        return item(0x90, kSettingStepMs, [&] { m_link.Setup90(kSetting90); });
    const int language = Word(DvdWord::Language16);
    if (language != kLanguageStartUpValue)
        return item(0xC2, kSettingStepMs, [&] {
            if (language >= 0)
                m_link.SetLanguage(kLanguageStartUp, kLanguageStartUpValue);
            else
                m_link.QueryLanguage(kLanguageStartUp);
        });
    const int logo = Word(DvdWord::Logo);
    // The logo is sent only when the file gave one and the deck's word differs. A word of -1 is
    // first asked for.
    if (m_logo != kNoLogo && m_logo != logo)
        return item(0xE0, kSettingStepMs, [&] {
            if (logo >= 0)
                m_link.SetLogo(m_logo);
            else
                m_link.QueryLogo();
        });
    if (Word(DvdWord::SettingA1) != kSettingA1)
        return item(0xA1, kSettingStepMs, [&] { m_link.SetupA1(kSettingA1); });
    if (Word(DvdWord::SettingA3) != kSettingA3)
        return item(0xA3, kSettingStepMs, [&] { m_link.SetupA3(1, kSettingA3); });

    // Reached only when every item above matches. The reports follow in this order, and PoweredOff
    // is posted unless the power is held.
    m_state = DvdState::Running;
    PostReport(DvdReport::StartUpEnded);
    if (!m_pending.powerHold)
        PostReport(DvdReport::PoweredOff);
    // The disc asked for while the deck was off is read now.
    if (m_pending.readAfterStartUp)
        ReadDisc();
    return 1;
}

int IxDVDBridge::DiscInfoStep()
{
    // Same scheme as StartUpStep: the first unmet condition sends its item and ends the round, and
    // the order of the checks is the order of the questions.
    const DWORD now = GetTickCount();
    auto item = [&](int key, DWORD pause, auto send) {
        if (StepDue(m_stepItem, m_stepTick, key, pause, now))
            send();
        return 1;
    };
    const DvdDisc disc = Disc();
    const int type = static_cast<int>(disc);
    // The disc type is asked every kModeStepMs until the deck reports a type it has read.
    if (type == -1 || disc == DvdDisc::Unread || disc >= DvdDisc::Unreadable)
        return item(0x01, kModeStepMs, [&] { m_link.QueryDiscType(); });
    // An empty loader ends the disc reading with no disc: RunLanes then serves no folder request.
    if (Word(DvdWord::LoaderStatus) == static_cast<int>(DvdLoader::NoDisc)) {
        PostReport(DvdReport::DiscInfoEnded);
        m_state = DvdState::NoDisc;
        return 1;
    }
    // This disc type ends the reading at once, with none of the questions below.
    if (disc == DvdDisc::Code11) {
        PostReport(DvdReport::DiscInfoEnded);
        PostReport(DvdReport::DiscInfoDone);
        m_state = DvdState::Running;
        m_pending.discRead = true;
        return 1;
    }

    const bool video = disc == DvdDisc::Video || disc == DvdDisc::VideoCd;
    const int highlight = Word(DvdWord::HighlightMode);
    const bool noMenu = highlight <= 0;
    const int playState = Word(DvdWord::PlayState);
    // On a video disc the highlight mode is asked first. The play state is asked only off a video
    // disc, or when no menu shows (mode 0 or below).
    if (highlight == -1 && video)
        return item(0x31, 300, [&] { m_link.QueryHighlightMode(); });
    if (playState == -1 && (!video || noMenu))
        return item(0x20, 1000, [&] { m_link.QueryPlayStatus(); });
    const bool counts = disc != DvdDisc::Video || noMenu;
    // Keys 0x2300 and 0x2301 keep the title and track count questions apart in StepDue, although
    // both send the same command; 0xE100 and 0x3301 below do the same.
    if (Word(DvdWord::TitleCount) == -1 && counts)
        return item(0x2300, 300, [&] { m_link.QueryCounts(0); });
    if (Word(DvdWord::TrackCount) == -1 && counts)
        return item(0x2301, 300, [&] { m_link.QueryCounts(1); });
    // A data disc waits here, asking its play state every second, until the state is 0 or below.
    if (playState > 0 && disc == DvdDisc::Data)
        return item(0x20, 1000, [&] { m_link.QueryPlayStatus(); });
    const int b4 = Word(DvdWord::SettingB4);
    // Setting B4 is 2 on a video DVD and 0 on every other disc; each is set until the deck's word
    // agrees.
    if (disc == DvdDisc::Video && b4 != 2)
        return item(0xB4, 300, [&] { m_link.SetupB4(2); });
    if (disc != DvdDisc::Video && b4 != 0)
        return item(0xB4, 300, [&] { m_link.SetupB4(0); });
    // The disc walk: each folder's parent, count and name in turn.
    if (disc == DvdDisc::Data && !m_browse.Walked(Word(DvdWord::TitleCount))) {
        if (!m_browse.CanAskWalk())
            return 1;
        return item(0x50, kWalkStepMs, [&] { m_browse.AskWalk(); });
    }
    // File discs are the types from AudioCd to MovieFiles; their total time is asked until it is
    // at least 1.
    const bool fileDisc = disc >= DvdDisc::AudioCd && disc <= DvdDisc::MovieFiles;
    if (Word(DvdWord::Total) < 1 && fileDisc)
        return item(0x22, 50, [&] { m_link.QueryTimes(3); });
    // Asked at most five times, with the index passed as the query's argument and moving on at
    // each send.
    if (m_browse.contentKind == static_cast<int>(DvdDisc::Data) && m_pending.contentQueries < 5)
        return item(0x59, 50, [&] { m_link.QueryContentKind(m_pending.contentQueries++); });

    // Selector 0 is set to 0 on a film-file disc and to 1 on every other disc.
    const int wanted = disc == DvdDisc::MovieFiles ? 0 : 1;
    if (Word(DvdWord::Selector0Setting) != wanted)
        return item(0xE100, 100, [&] { m_link.SetMode(0, wanted); });
    const int selection = Word(DvdWord::Repeat);
    // On audio, film and picture file discs, a repeat other than 2 or 3 is set to 2.
    if (disc >= DvdDisc::AudioFiles && disc <= DvdDisc::PictureFiles && selection != 2 && selection != 3)
        return item(0x40, 100, [&] { m_link.Repeat(2); });
    if (Word(DvdWord::SettingE3) != 0)
        return item(0xE3, 100, [&] { m_link.SetupE3(0, 0); });
    if (disc == DvdDisc::MovieFiles) {
        if (Word(DvdWord::SubtitleCount) == -1)
            return item(0x33, 200, [&] { m_link.QueryStreams(kSubtitleStreams, kAllStreams); });
        // A film-file disc with subtitles but none chosen selects the first.
        if (Word(DvdWord::SubtitleCount) > 0 && Word(DvdWord::SubtitleCurrent) == 0)
            return item(0x3301, 200, [&] { m_link.SelectSubtitle(1); });
    }

    // Every fact is known. The reports tell the model the disc is read, and discRead marks it so
    // that Connect reads it again after a reconnect.
    PostReport(DvdReport::DiscInfoEnded);
    PostReport(DvdReport::DiscInfoDone);
    if (disc == DvdDisc::PictureFiles)
        PostReport(DvdReport::PictureDisc);
    PostPlayState(playState);
    PostReport(DvdReport::PlayBegun);
    PostReport(DvdReport::Refresh);
    m_state = DvdState::Running;
    m_pending.discRead = true;
    return 1;
}

int IxDVDBridge::ListPreparationStep()
{
    // One question at most every 100 ms, timed on the list lane's tick.
    if (!Due(m_lanes.list.tick, 100 - 1))
        return 0;
    m_lanes.list.tick = GetTickCount();
    // Each word is asked until it is known (not -1), in this order. The state returns to Running
    // only when all four are known.
    if (Word(DvdWord::AudioCurrent) == -1)
        m_link.QueryStreams(kAudioStreams, kAllStreams);
    else if (Word(DvdWord::SubtitleCurrent) == -1)
        m_link.QueryStreams(kSubtitleStreams, kAllStreams);
    else if (Word(DvdWord::VideoTime0) == -1)
        m_link.QueryTimes(0);
    else if (Word(DvdWord::VideoTime3) == -1)
        m_link.QueryTimes(3);
    else {
        m_state = DvdState::Running;
        PostReport(DvdReport::ListPrepared);
        return 1;
    }
    return 0;
}

int IxDVDBridge::CheckPowerOff()
{
    // Done once the deck reports power 0. Until then the power-off is sent again every
    // kPowerStepMs.
    if (Word(DvdWord::Power) == 0) {
        m_state = DvdState::Running;
        NKDbgPrintfW(u"[IxDVDBridge]  CheckPowerOff Success   \n\r");
        return 1;
    }
    if (Due(m_stepTick, kPowerStepMs - 1)) {
        m_stepTick = GetTickCount();
        m_link.Power(FALSE);
    }
    return 0;
}

int IxDVDBridge::CheckPreEject()
{
    // The disc goes out only once the deck's B1 word reads kSettingB1. ejectTick is stamped at the
    // eject for the model's eject window.
    if (Word(DvdWord::SettingB1) == kSettingB1) {
        m_state = DvdState::Idle;
        m_pending.discRead = false;
        m_link.Eject();
        m_pending.ejectTick = GetTickCount();
        NKDbgPrintfW(u"[IxDVDBridge]  CheckPreEject Success   \n\r");
        return 1;
    }
    // A deck switched off meanwhile (its power-off answered after the eject
    // was asked) never confirms: the disc goes out at once.
    if (Word(DvdWord::Power) == 0) {
        EjectNow(GetTickCount());
        return 1;
    }
    // SetupB1 is re-sent every kPreEjectStepMs until confirmed; the first goes at once because
    // LoaderOperation back-dates m_stepTick.
    if (Due(m_stepTick, kPreEjectStepMs - 1)) {
        m_stepTick = GetTickCount();
        m_link.SetupB1(kSettingB1);
    }
    return 0;
}

bool IxDVDBridge::ReissueMain()
{
    // The wait before re-sending the last main action depends on that action. Previous and Next
    // wait 5 s, or 15 s on a film-file disc after two re-sends. PlayByNumber waits 5 s, or 20 s
    // after one re-send. The root folder query waits 2 s, fast backward 100 ms, and any other
    // action 1 s without a limit.
    const bool movies = Disc() == DvdDisc::MovieFiles;
    DWORD wait = 1000;
    int giveUp = 0; // re-issues allowed; 0: without limit
    int* count = &m_lanes.otherRetries;
    switch (static_cast<DvdAction>(m_lanes.lastMain)) {
    case DvdAction::FastBackward:
        wait = 100;
        break;
    case DvdAction::Previous:
    case DvdAction::Next:
        wait = movies && m_lanes.nextRetries >= 2 ? 15000 : 5000;
        giveUp = kNextGiveUp;
        count = &m_lanes.nextRetries;
        break;
    case DvdAction::PlayByNumber:
        wait = movies && m_lanes.otherRetries >= 1 ? 20000 : 5000;
        giveUp = kNumberGiveUp;
        break;
    case DvdAction::QueryRootFolder:
        wait = 2000;
        giveUp = kNumberGiveUp;
        break;
    default:
        break;
    }
    if (!Due(m_lanes.main.tick, wait))
        return false;
    // Past the limit the main lane is emptied and the action dropped. For example, Next with
    // nextRetries already 6 is not sent again.
    if (giveUp > 0 && *count >= giveUp) {
        m_lanes.main.action = 0;
        m_lanes.lastMain = 0;
        return false;
    }
    // Only limited actions count their re-sends: Previous and Next in nextRetries, the others in
    // otherRetries.
    if (giveUp > 0)
        ++*count;
    // Putting the last action back in the lane lets RunLanes perform it again in the same round.
    m_lanes.main.action = m_lanes.lastMain;
    m_lanes.main.tick = GetTickCount();
    return true;
}

int IxDVDBridge::RunLanes()
{
    // A main lane waiting for its reply ends the round until its re-send is due, so no other lane
    // sends meanwhile.
    if (m_lanes.main.action == static_cast<int>(DvdAction::Sent)) {
        if (!ReissueMain())
            return 0;
    }
    // Each of these lanes that sent and has waited its interval gets its repeat action back, to be
    // performed below.
    for (DvdLane* lane : {&m_lanes.setup, &m_lanes.list, &m_lanes.highlight}) {
        const bool sent = lane->action == static_cast<int>(DvdAction::SetupSent)
            || lane->action == static_cast<int>(DvdAction::ListSent)
            || lane->action == static_cast<int>(DvdAction::HighlightSent);
        if (!sent || !Due(lane->tick, lane->interval))
            continue;
        if (lane == &m_lanes.setup) {
            // The setup lane's record counts its re-sends.
            if (lane->retries-- <= 0) {
                *lane = DvdLane{};
                continue;
            }
            // Tells Perform to keep the setup lane's re-sends left instead of giving it
            // kSetupRetries afresh. Each Perform clears the flag.
            m_lanes.setupReissued = true;
        }
        lane->action = lane->repeat;
        lane->tick = GetTickCount();
    }
    // At most one action is performed per round, taken from the lanes in this order: main, setup,
    // query, the query re-send, list, highlight, folder. std::exchange empties the lane before the
    // send, so the row's effect decides what it holds after.
    if (IsAction(m_lanes.main.action))
        return Perform(std::exchange(m_lanes.main.action, 0), &m_lanes.main);
    if (IsAction(m_lanes.setup.action) && m_lanes.setup.action != static_cast<int>(DvdAction::SetupSent))
        return Perform(std::exchange(m_lanes.setup.action, 0), &m_lanes.setup);
    if (IsAction(m_lanes.query.action))
        return Perform(std::exchange(m_lanes.query.action, 0), &m_lanes.query);
    // A query lane still waiting for its reply re-performs its repeat action every kQueryRepeatMs.
    // Perform then sets the wait again.
    if (m_lanes.query.action >= static_cast<int>(DvdAction::QueryWaitFirst) && Due(m_lanes.query.tick, kQueryRepeatMs))
        return Perform(m_lanes.query.repeat, &m_lanes.query);
    if (IsAction(m_lanes.list.action) && m_lanes.list.action != static_cast<int>(DvdAction::ListSent))
        return Perform(std::exchange(m_lanes.list.action, 0), &m_lanes.list);
    if (IsAction(m_lanes.highlight.action) && m_lanes.highlight.action != static_cast<int>(DvdAction::HighlightSent))
        return Perform(std::exchange(m_lanes.highlight.action, 0), &m_lanes.highlight);
    if (IsAction(m_lanes.folder.action)) {
        // The folder lane asks again every kRetryMs until answered.
        m_lanes.folder.repeat = m_lanes.folder.action;
        m_lanes.folder.interval = kRetryMs;
        return Perform(std::exchange(m_lanes.folder.action, 0), &m_lanes.folder);
    }
    // With the folder lane empty, a pending browse request takes this round to set up its next
    // question.
    if (m_lanes.folder.action == 0 && m_browse.HasRequest() && m_state != DvdState::NoDisc) {
        m_browse.RequestRound();
        return 0;
    }
    // An unanswered folder question is restored after its interval and performed by running the
    // lanes again; the higher lanes are found empty as before.
    if (m_lanes.folder.action > static_cast<int>(DvdAction::LastAction)
        && Due(m_lanes.folder.tick, m_lanes.folder.interval)) {
        m_lanes.folder.action = m_lanes.folder.repeat;
        return RunLanes();
    }
    return 0;
}

void IxDVDBridge::FastSearchStep(bool forward)
{
    const int direction = Word(DvdWord::SearchForward);
    const int speed = Word(DvdWord::SearchSpeed);
    if (forward)
        NKDbgPrintfW(u"[IxDVDBridge] FastFore   %d %d %d  \n\r", direction, speed, m_pending.searchStep);
    else
        NKDbgPrintfW(u"[IxDVDBridge] FastBack   %d %d %d  \n\r", direction, speed, m_pending.searchStep);
    // Performed as the FastForward or FastBackward lane action. While the deck's speed differs
    // from the step asked, the search is sent again and the main lane waits with QueryPlay as its
    // re-send; once they agree the lane is emptied.
    if (m_pending.searchStep != speed) {
        m_link.FastSearch(forward ? 1 : 2, m_pending.searchStep);
        SentMain(DvdAction::QueryPlay);
        return;
    }
    NKDbgPrintfW(forward ? u"[IxDVDBridge] FastFore   Reset  \n\r" : u"[IxDVDBridge] FastBack   Reset  \n\r");
    m_lanes.main.action = 0;
    m_lanes.lastMain = 0;
}

void IxDVDBridge::NextOrPrevious(int action)
{
    const DvdDisc disc = Disc();
    // Play state 2 counts as stopped. A stopped disc is played from track 1 through the
    // PlayByTrack action rather than stepped.
    if (Word(DvdWord::PlayState) != 2) {
        m_link.NextTrack(action == static_cast<int>(DvdAction::Previous));
        // Only AudioCd to MovieFiles discs wait for a reply, re-sent by ReissueMain; on other
        // discs the main lane is emptied at once.
        if (disc >= DvdDisc::AudioCd && disc <= DvdDisc::MovieFiles)
            SentMain(static_cast<DvdAction>(action));
        else
            m_lanes.main.action = 0;
    } else {
        // A stopped disc starts again at its first track.
        m_position.playTrack = 1;
        m_pending.playByTrackPending = true;
        m_lanes.SetMain(DvdAction::PlayByTrack);
    }
    PostReport(DvdReport::Playing);
}

// What a lane holds once its action was sent (next is the row's).
enum class IxDVDBridge::AfterSend : int {
    // The row's own send sets the lanes and gives Perform its answer.
    Own,
    // Perform leaves the lanes as the send left them.
    Nothing,
    MainWaits,       // the main lane waits for next
    MainFree,        // the main lane holds nothing
    MainSent,        // the main lane waits for the reply; next is the last main action
    ListSent,        // the list lane sends the action again after kListRepeatMs
    NameSent,        // the same after kNameRepeatMs
    SetupFree,       // the setup lane holds nothing
    SetupWaits,      // the setup lane waits for next
    SetupRetry,      // the setup lane sends next again until answered
    SetupRetryFiles, // the same, the action itself on a disc of film or picture files
    QueryWaits,      // the query lane waits for next and sends the action again
};

// What a lane action sends: the deck's command, or for an action of its
// own (AfterSend::Own) a send that leaves the lanes as they must be and
// answers for Perform.
struct IxDVDBridge::ActionSend {
    using Send = void (*)(IxDVDBridge& bridge, int action);
    using OwnSend = int (*)(IxDVDBridge& bridge, int action);

    // Exactly one of send and own is set by the ActionRow constructors; the effect Own says which
    // one.
    Send send = nullptr;
    OwnSend own = nullptr;
};

// A lane action's row: the action, what it sends and, as its effect, what
// its lane holds after (next is the row's; the deck's answers come through
// the reply table, so no row waits).
struct IxDVDBridge::ActionRow : XxStepRow<DvdAction, ActionSend, AfterSend> {
    // Rows that send a deck command: only the action, the send, then and the effect differ, and
    // the other action fields stay None.
    constexpr ActionRow(DvdAction sent, AfterSend after, DvdAction then, ActionSend::Send body)
        : XxStepRow{sent, {body, nullptr}, DvdAction::None, then, DvdAction::None, after}
    {
    }
    // Rows whose send handles the lanes itself get the effect Own.
    constexpr ActionRow(DvdAction sent, ActionSend::OwnSend body)
        : XxStepRow{sent, {nullptr, body}, DvdAction::None, DvdAction::None, DvdAction::None, AfterSend::Own}
    {
    }
};

// Perform finds an action's row by its id. An action with no row empties its lane.
const IxDVDBridge::ActionRow IxDVDBridge::kActionRows[] = {
    {DvdAction::QueryPower, AfterSend::MainWaits, DvdAction::WaitPower,
     [](IxDVDBridge& b, int) { b.m_link.QueryPower(); }},
    {DvdAction::PowerOff, AfterSend::MainFree, DvdAction::None,
     [](IxDVDBridge& b, int) {
         // deckOff makes the next Initialize switch the deck on before reading a disc. discRead
         // stops Connect from reading again.
         b.m_pending.deckOff = true;
         b.m_pending.discRead = false;
         b.m_link.Power(FALSE);
     }},
    {DvdAction::QueryLoader, AfterSend::MainWaits, DvdAction::WaitLoader,
     [](IxDVDBridge& b, int) { b.m_link.QueryLoaderStatus(); }},
    {DvdAction::Load, AfterSend::MainWaits, DvdAction::WaitLoad, [](IxDVDBridge& b, int) { b.m_link.Load(); }},
    {DvdAction::Eject, AfterSend::MainFree, DvdAction::None, [](IxDVDBridge& b, int) { b.m_link.Eject(); }},
    {DvdAction::QueryDisc, AfterSend::MainWaits, DvdAction::WaitDisc,
     [](IxDVDBridge& b, int) { b.m_link.QueryDiscType(); }},
    {DvdAction::QueryPlay, AfterSend::MainWaits, DvdAction::WaitPlay,
     [](IxDVDBridge& b, int) { b.m_link.QueryPlayStatus(); }},
    {DvdAction::PlayResume, AfterSend::MainSent, DvdAction::QueryPlay,
     [](IxDVDBridge& b, int) { b.m_link.Play(FALSE); }},
    {DvdAction::PlayByTrack, AfterSend::MainSent, DvdAction::QueryPlay,
     [](IxDVDBridge& b, int) {
         // A title below 1 plays by track number alone; otherwise by title and track.
         if (b.m_position.playTitle < 1)
             b.m_link.PlayByTrack(b.m_position.playTrack);
         else
             b.m_link.PlayByTrack(b.m_position.playTitle, b.m_position.playTrack);
     }},
    {DvdAction::PlayByNumber, AfterSend::MainSent, DvdAction::PlayByNumber,
     [](IxDVDBridge& b, int) {
         b.m_link.PlayByNumber(b.m_position.playTarget);
         // The track played is recorded as the number asked for.
         b.m_position.playTrack = b.m_position.playTarget;
     }},
    // A deck that stands plays on its own: only its play state is asked.
    {DvdAction::Play,
     [](IxDVDBridge& b, int) {
         // A deck already playing (state 0) gets no play command; only its state is asked.
         if (b.Word(DvdWord::PlayState) == 0) {
             b.m_lanes.SetMain(DvdAction::QueryPlay);
             return 1;
         }
         b.m_link.Play(TRUE);
         b.SentMain(DvdAction::QueryPlay);
         return 1;
     }},
    {DvdAction::Pause, AfterSend::MainSent, DvdAction::QueryPlay, [](IxDVDBridge& b, int) { b.m_link.Pause(); }},
    {DvdAction::FastForward, AfterSend::Nothing, DvdAction::None, [](IxDVDBridge& b, int) { b.FastSearchStep(true); }},
    {DvdAction::FastBackward, AfterSend::Nothing, DvdAction::None,
     [](IxDVDBridge& b, int) { b.FastSearchStep(false); }},
    {DvdAction::Previous, AfterSend::Nothing, DvdAction::None, [](IxDVDBridge& b, int a) { b.NextOrPrevious(a); }},
    {DvdAction::Next, AfterSend::Nothing, DvdAction::None, [](IxDVDBridge& b, int a) { b.NextOrPrevious(a); }},
    {DvdAction::QueryTitles, AfterSend::ListSent, DvdAction::None,
     [](IxDVDBridge& b, int) { b.m_link.QueryCounts(0); }},
    {DvdAction::QueryTracks, AfterSend::ListSent, DvdAction::None,
     [](IxDVDBridge& b, int) { b.m_link.QueryCounts(1); }},
    {DvdAction::QueryTimes3, AfterSend::ListSent, DvdAction::None, [](IxDVDBridge& b, int) { b.m_link.QueryTimes(3); }},
    {DvdAction::QueryTimes0, AfterSend::ListSent, DvdAction::None, [](IxDVDBridge& b, int) { b.m_link.QueryTimes(0); }},
    {DvdAction::QueryTracksMain, AfterSend::MainWaits, DvdAction::WaitTracks,
     [](IxDVDBridge& b, int) { b.m_link.QueryCounts(1); }},
    {DvdAction::Hold, AfterSend::MainSent, DvdAction::Hold, [](IxDVDBridge&, int) {}},
    {DvdAction::QueryContent, AfterSend::MainSent, DvdAction::QueryContent,
     [](IxDVDBridge& b, int) { b.m_link.QueryContentKind(b.m_pending.contentQueries); }},
    // The index moves on when the name comes; a re-send asks again. An
    // audio-file disc shows only the first names.
    {DvdAction::QueryNames,
     [](IxDVDBridge& b, int a) {
         // On an audio-file disc the names stop after index 5 (six names, the size of the name
         // list). The list lane is emptied and the names are reported.
         if (b.m_listIndex > 5 && b.Disc() == DvdDisc::AudioFiles) {
             b.m_lanes.list = DvdLane{};
             b.PostReport(DvdReport::AudioNames);
             return 1;
         }
         b.m_link.QueryName(b.m_listIndex);
         // Re-sent every kNameRepeatMs with no retry count, until the reply moves the index on.
         b.m_lanes.list.Retry(DvdAction::ListSent, static_cast<DvdAction>(a), kNameRepeatMs, 0);
         return 1;
     }},
    {DvdAction::QueryFolderCount, [](IxDVDBridge& b, int a) { return b.m_browse.SendFolderQuery(a, GetTickCount()); }},
    {DvdAction::QueryFolderEntry, [](IxDVDBridge& b, int a) { return b.m_browse.SendFolderQuery(a, GetTickCount()); }},
    {DvdAction::QueryFileFlag, [](IxDVDBridge& b, int a) { return b.m_browse.SendFolderQuery(a, GetTickCount()); }},
    {DvdAction::QueryFileName, [](IxDVDBridge& b, int a) { return b.m_browse.SendFolderQuery(a, GetTickCount()); }},
    {DvdAction::ChangeDirectory,
     [](IxDVDBridge& b, int) {
         // When m_browse sends no change of folder, the main lane is emptied and Perform answers
         // 0.
         if (!b.m_browse.SendChangeDirectory()) {
             b.m_lanes.main.action = 0;
             return 0;
         }
         b.SentMain(DvdAction::QueryRootFolder);
         return 1;
     }},
    {DvdAction::QueryRootFolder, AfterSend::MainSent, DvdAction::QueryRootFolder,
     [](IxDVDBridge& b, int) { b.m_link.QueryFolderEntries(0, 0xFFFF, 0); }},
    {DvdAction::QueryNameCount, AfterSend::NameSent, DvdAction::None,
     [](IxDVDBridge& b, int) { b.m_link.QueryName(kNameCountSelector); }},
    {DvdAction::QueryHighlightMode, AfterSend::SetupFree, DvdAction::None,
     [](IxDVDBridge& b, int) { b.m_link.QueryHighlightMode(); }},
    {DvdAction::QueryPbc, AfterSend::SetupFree, DvdAction::None, [](IxDVDBridge& b, int) { b.m_link.QueryPbc(); }},
    {DvdAction::HighlightOn, AfterSend::SetupRetryFiles, DvdAction::QueryHighlightMode,
     [](IxDVDBridge& b, int) { b.m_link.Highlight(1); }},
    {DvdAction::HighlightOff, AfterSend::SetupRetryFiles, DvdAction::QueryHighlightMode,
     [](IxDVDBridge& b, int) { b.m_link.Highlight(0); }},
    {DvdAction::TitleMenu, AfterSend::SetupRetry, DvdAction::QueryHighlightMode,
     [](IxDVDBridge& b, int) { b.m_link.Highlight(2); }},
    {DvdAction::HighlightClear, AfterSend::SetupRetry, DvdAction::QueryHighlightMode,
     [](IxDVDBridge& b, int) { b.m_link.Highlight(0); }},
    {DvdAction::PbcOn, AfterSend::SetupRetry, DvdAction::QueryPbc, [](IxDVDBridge& b, int) { b.m_link.SetPbc(1); }},
    {DvdAction::PbcOff, AfterSend::SetupRetry, DvdAction::QueryPbc, [](IxDVDBridge& b, int) { b.m_link.SetPbc(0); }},
    {DvdAction::Return, AfterSend::SetupWaits, DvdAction::WaitReturn, [](IxDVDBridge& b, int) { b.m_link.Return(); }},
    {DvdAction::QueryButtons, AfterSend::Nothing, DvdAction::None, [](IxDVDBridge& b, int) { b.m_menu.AskButtons(); }},
    {DvdAction::QueryButtonRect, AfterSend::Nothing, DvdAction::None,
     [](IxDVDBridge& b, int) { b.m_menu.AskButtonRect(); }},
    {DvdAction::QueryAudio, AfterSend::MainWaits, DvdAction::WaitStreams,
     [](IxDVDBridge& b, int) { b.m_link.QueryStreams(kAudioStreams, kAllStreams); }},
    {DvdAction::QuerySubtitles, AfterSend::MainWaits, DvdAction::WaitStreams,
     [](IxDVDBridge& b, int) { b.m_link.QueryStreams(kSubtitleStreams, kAllStreams); }},
    {DvdAction::QueryAngles, AfterSend::MainWaits, DvdAction::WaitStreams,
     [](IxDVDBridge& b, int) { b.m_link.QueryStreams(kAngleStreams, kAllStreams); }},
    {DvdAction::SelectAudio, AfterSend::MainSent, DvdAction::QueryAudio,
     [](IxDVDBridge& b, int) { b.m_link.SelectAudio(b.m_position.audio); }},
    {DvdAction::SelectSubtitle, AfterSend::MainSent, DvdAction::QuerySubtitles,
     [](IxDVDBridge& b, int) { b.m_link.SelectSubtitle(b.m_position.subtitle); }},
    {DvdAction::SelectAngle, AfterSend::MainSent, DvdAction::QueryAngles,
     [](IxDVDBridge& b, int) { b.m_link.SelectAngle(b.m_position.angle); }},
    {DvdAction::RepeatFolder, AfterSend::QueryWaits, DvdAction::WaitRepeatFolder,
     [](IxDVDBridge& b, int) { b.m_link.Repeat(2); }},
    {DvdAction::RepeatAll, AfterSend::QueryWaits, DvdAction::WaitRepeatAll,
     [](IxDVDBridge& b, int) { b.m_link.Repeat(1); }},
    {DvdAction::RepeatNone, AfterSend::QueryWaits, DvdAction::WaitRepeatNone,
     [](IxDVDBridge& b, int) { b.m_link.Repeat(0); }},
    // One title again: random and scan end first, as the deck knows no
    // repeat beside them; a CD repeats its track.
    {DvdAction::RepeatOne, AfterSend::QueryWaits, DvdAction::WaitRepeatOne,
     [](IxDVDBridge& b, int) {
         // One command per send, re-performed every kQueryRepeatMs by the query lane while its
         // reply is awaited: random is switched off first, then scan, then the repeat is set.
         // Video CDs and audio CDs use repeat 2; other discs use 3.
         const DvdDisc disc = b.Disc();
         if (b.Word(DvdWord::Random) > 0)
             b.m_link.Random(0);
         else if (b.Word(DvdWord::Scan) == 0)
             b.m_link.Repeat(disc == DvdDisc::VideoCd || disc == DvdDisc::AudioCd ? 2 : 3);
         else
             b.m_link.Scan(0);
     }},
    {DvdAction::RandomOn, AfterSend::QueryWaits, DvdAction::WaitRandomOn,
     [](IxDVDBridge& b, int) { b.m_link.Random(1); }},
    {DvdAction::RandomOff, AfterSend::QueryWaits, DvdAction::WaitRandomOff,
     [](IxDVDBridge& b, int) { b.m_link.Random(0); }},
    {DvdAction::ScanOn, AfterSend::QueryWaits, DvdAction::WaitScanOn, [](IxDVDBridge& b, int) { b.m_link.Scan(1); }},
    {DvdAction::ScanOff, AfterSend::QueryWaits, DvdAction::WaitScanOff, [](IxDVDBridge& b, int) { b.m_link.Scan(0); }},
};

void IxDVDBridge::SentMain(DvdAction last)
{
    // The main lane holds Sent and remembers last, which ReissueMain sends again when no reply has
    // come within its wait.
    m_lanes.SetMain(DvdAction::Sent);
    m_lanes.lastMain = static_cast<int>(last);
    m_lanes.main.tick = GetTickCount();
}

int IxDVDBridge::Perform(int action, DvdLane* lane)
{
    // A re-sent setup action goes on with the re-sends left.
    const int setupLeft = std::exchange(m_lanes.setupReissued, false) ? m_lanes.setup.retries : kSetupRetries;
    const ActionRow* row = FindRow(std::span<const ActionRow>(kActionRows), action);
    if (!row) {
        if (lane)
            lane->action = 0;
        return 0;
    }
    // An Own row answers with its own result and no effect is applied.
    if (row->effect == AfterSend::Own)
        return row->send.own(*this, action);
    row->send.send(*this, action);
    const DWORD now = GetTickCount();
    const DvdDisc disc = Disc();
    switch (row->effect) {
    case AfterSend::Own:
    case AfterSend::Nothing:
        break;
    case AfterSend::MainWaits:
        // The main lane then holds the row's wait action.
        m_lanes.SetMain(row->next);
        break;
    case AfterSend::MainFree:
        m_lanes.main.action = 0;
        break;
    case AfterSend::MainSent:
        SentMain(row->next);
        break;
    case AfterSend::ListSent:
    case AfterSend::NameSent:
        // The list lane sends the row's own action again after kListRepeatMs (kNameRepeatMs for
        // names), with no retry count.
        m_lanes.list.Retry(DvdAction::ListSent, row->id,
                           row->effect == AfterSend::ListSent ? kListRepeatMs : kNameRepeatMs, 0);
        break;
    case AfterSend::SetupFree:
        m_lanes.setup.action = 0;
        break;
    case AfterSend::SetupWaits:
        m_lanes.setup.action = static_cast<int>(row->next);
        break;
    case AfterSend::SetupRetry:
    case AfterSend::SetupRetryFiles: {
        // A SetupRetryFiles row repeats the action itself on a film or picture file disc. Every
        // other disc, and every SetupRetry row, repeats the row's query.
        const bool files = disc == DvdDisc::MovieFiles || disc == DvdDisc::PictureFiles;
        const DvdAction repeat = row->effect == AfterSend::SetupRetryFiles && files ? row->id : row->next;
        m_lanes.setup.Retry(DvdAction::SetupSent, repeat, kSetupRepeatMs, setupLeft);
        break;
    }
    case AfterSend::QueryWaits:
        // The lane holds the row's wait action and re-sends the action every kQueryRepeatMs
        // (RunLanes) until the reply clears the wait.
        m_lanes.query.action = static_cast<int>(row->next);
        m_lanes.query.repeat = action;
        m_lanes.query.tick = now;
        break;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The operations

void IxDVDBridge::ReadDisc()
{
    // Enters DiscInfo with the main, setup and list lanes emptied. m_stepItem 0 matches no key, so
    // DiscInfoStep sends its first question at once.
    m_pending.readAfterStartUp = false;
    m_state = DvdState::DiscInfo;
    m_lanes.main.action = 0;
    m_lanes.main.repeat = 0;
    m_lanes.setup = DvdLane{};
    m_lanes.list = DvdLane{};
    m_stepTick = GetTickCount() - kPowerStepMs;
    m_stepItem = 0;
}

int IxDVDBridge::Connect(LPARAM, LPARAM)
{
    NKDbgPrintfW(u"[IxDVDBridge] Connect() \n\r");
    bool read = false;
    {
        IxLockGuard hold(m_lock);
        // The link's open forgets what the deck told: a disc read (or
        // being read) on a deck left on is read again after the start-up,
        // so that its page is not left without it.
        read = m_pending.discRead || m_state == DvdState::DiscInfo;
        // When the link opens but switching on fails, the deck is reset after a pause, with a
        // second pause when the reset fails too.
        if (m_link.Open(m_port.Text()) && !m_link.Power(TRUE)) {
            Sleep(kIoPauseMs);
            if (!m_link.ResetDeck())
                Sleep(kIoPauseMs);
        }
        m_state = DvdState::StartUp;
        m_lanes.Clear();
        m_modeMismatch = false;
        m_stepTick = GetTickCount();
        m_stepItem = 0;
        // Every start-up restarts from the first item, with the lanes empty and the mode check
        // cleared.
        m_pending.Connect(m_stepTick);
        m_pending.deckOff = false;
    }
    // Initialize takes the lock itself, so the disc is read again after the guard ends. During the
    // start-up that read is only marked for its end.
    if (read)
        Initialize(0, 0);
    Wake();
    return 1;
}

int IxDVDBridge::Initialize(DWORD, DWORD)
{
    NKDbgPrintfW(u"[IxDVDBridge] Initialize() \n\r");
    // A deck this bridge has not switched on, or has switched off, hears
    // nothing but its power: it is started first (the model may ask for the
    // disc before it opened the deck: a screen over the map connecting
    // first after a start).
    bool start = false;
    {
        IxLockGuard hold(m_lock);
        // A deck this bridge switched off and that does not report power on is connected first.
        // Connect is skipped while a start-up already runs.
        start = m_pending.deckOff && Word(DvdWord::Power) != 1 && m_state != DvdState::StartUp;
    }
    if (start)
        Connect(0, 0);
    {
        IxLockGuard hold(m_lock);
        // The disc in the slot is read as itself: what the deck told of an
        // earlier one (a data disc's folder count that the walk would ask
        // of a disc without those folders, counts, times) is asked again.
        if (DVDDeckStatus* status = m_link.Replies().Status())
            status->ForgetDisc();
        m_position.Forget();
        m_pending.Initialize();
        m_menu.Forget();
        m_listIndex = 0;
        m_browse.StartWalk();
        m_modeMismatch = false;
        m_names.clear();
        m_pending.discRead = false;
        // A deck starting up reads the disc once its start-up has set it up
        // (its answers to the start-up's questions would take it back).
        if (m_state == DvdState::StartUp)
            m_pending.readAfterStartUp = true;
        else
            ReadDisc();
    }
    Wake();
    return 1;
}

void IxDVDBridge::Cleanup(DWORD, DWORD)
{
    IxLockGuard hold(m_lock);
    // The status record is reset, so every word reads as its reset leaves it until the deck is
    // asked again.
    if (DVDDeckStatus* status = m_link.Replies().Status())
        status->Reset();
    m_browse.Cleanup();
    m_pending.readAfterStartUp = false;
    m_pending.discRead = false;
    // An eject on its way stays: the disc still has to go out.
    if (m_state != DvdState::PreEject)
        m_state = DvdState::Running;
    m_lanes.main.action = 0;
    m_lanes.lastMain = 0;
    m_lanes.setup = DvdLane{};
    m_lanes.list = DvdLane{};
    m_lanes.highlight = DvdLane{};
}

void IxDVDBridge::Activate(BOOL on)
{
    if (!on) {
        IxLockGuard hold(m_lock);
        const DvdDisc disc = Disc();
        // A disc counts as known when its type is Video or above, or the loader reports it loaded.
        const bool known = disc >= DvdDisc::Video || Word(DvdWord::LoaderStatus) == static_cast<int>(DvdLoader::Loaded);
        const bool starting = m_state == DvdState::StartUp || m_state == DvdState::DiscInfo;
        // Leaving the deck is a no-op only for a known disc under power hold, or an eject under
        // way. With no known disc outside start-up and disc reading, the state returns to Running,
        // or ejectTick is stamped when the deck reported a disc type. Every other case switches
        // the deck off.
        if ((known && m_pending.powerHold) || m_state == DvdState::PreEject) {
            // The deck stays on for the disc, and for an eject on its way
            // (the screen leaving as the disc goes out, the deck perhaps
            // still starting): only the broadcast.
        } else if (!starting && !known) {
            if (!m_link.Replies().Status() || static_cast<int>(disc) == -1)
                m_state = DvdState::Running;
            else
                m_pending.ejectTick = GetTickCount();
        } else {
            PowerOffPath();
        }
    }
    // The model is told of the attach or detach in every case.
    IxPostEvent(IXA_MODELBROADCAST, static_cast<WORD>(on ? AEV_ATTACH : AEV_DETACH), MODELID_DVD);
}

int IxDVDBridge::Pause()
{
    {
        IxLockGuard hold(m_lock);
        // Pause is performed by the worker through its row, which then waits on the play state.
        m_lanes.SetMain(DvdAction::Pause);
    }
    Wake();
    return 1;
}

int IxDVDBridge::Stop()
{
    {
        IxLockGuard hold(m_lock);
        // The lanes are emptied before the base stop, so no action is sent after it.
        m_lanes.Clear();
    }
    return IxDeviceBridge::Stop();
}

int IxDVDBridge::HideVideo(int)
{
    return 0;
}

int IxDVDBridge::Seek(int seconds)
{
    IxLockGuard hold(m_lock);
    // Refused (1) while a fast search runs; otherwise the jump is sent at once and 0 returned.
    if (Word(DvdWord::SearchSpeed) > 0)
        return 1;
    m_link.PlayByTime(seconds);
    return 0;
}

int IxDVDBridge::GetElapsedTime()
{
    IxLockGuard hold(m_lock);
    return Word(DvdWord::Elapsed);
}

void IxDVDBridge::OnEvent(int, LPARAM) {}

int IxDVDBridge::GetVideoRect(RECT*)
{
    return 0;
}

int IxDVDBridge::SwitchVideo(BOOL)
{
    Wake();
    return 0;
}

int IxDVDBridge::ResumePlay()
{
    {
        IxLockGuard hold(m_lock);
        m_lanes.SetMain(DvdAction::PlayResume);
    }
    Wake();
    // The -1 answer is shared with SetOperation.
    return -1;
}

int IxDVDBridge::GetInfo(int id, LPARAM index, LPARAM)
{
    IxLockGuard hold(m_lock);
    // Every query answers 0 until the link holds a status record.
    if (!m_link.Replies().Status())
        return 0;
    switch (static_cast<DvdInfo>(id)) {
    case DvdInfo::PlayState:
        return Word(DvdWord::PlayState);
    case DvdInfo::Audio: {
        static constexpr DvdWord kWords[] = {DvdWord::AudioCurrent, DvdWord::AudioCount, DvdWord::AudioLanguage};
        // Indices 0 to 2 read current, count and language. Indices 3 to 5 read the stream's three
        // attribute bytes in turn; any other index gives 0.
        if (index >= 0 && index < 3)
            return Word(kWords[index]);
        // The stream's three attribute bytes follow one another.
        return index >= 3 && index < 6
            ? Word(static_cast<DvdWord>(static_cast<int>(DvdWord::AudioAttribute0) + static_cast<int>(index) - 3))
            : 0;
    }
    case DvdInfo::Subtitle: {
        static constexpr DvdWord kWords[]
            = {DvdWord::SubtitleCurrent, DvdWord::SubtitleCount, DvdWord::SubtitleLanguage};
        return index >= 0 && index < 3 ? Word(kWords[index]) : 0;
    }
    case DvdInfo::RootMenu:
    case DvdInfo::TitleMenu:
    case DvdInfo::Pbc:
        return Word(DvdWord::HighlightMode);
    case DvdInfo::Scan:
        return Word(DvdWord::Scan);
    // Forward at speed 2 gives 3 and at speed 5 gives 4; backward gives 1 and 2. Any other mix,
    // including no search, gives 0.
    case DvdInfo::Search: {
        const int speed = Word(DvdWord::SearchSpeed);
        const int forward = Word(DvdWord::SearchForward);
        if (forward == 1 && speed == 2)
            return 3;
        if (forward == 1 && speed == 5)
            return 4;
        if (forward == 0 && speed == 2)
            return 1;
        if (forward == 0 && speed == 5)
            return 2;
        return 0;
    }
    case DvdInfo::Titles: {
        static constexpr DvdWord kWords[] = {DvdWord::TitleCount, DvdWord::Title, DvdWord::Elapsed};
        return index >= 0 && index < 3 ? Word(kWords[index]) : 0;
    }
    case DvdInfo::Disc:
        if (index == 0)
            return Word(DvdWord::LoaderStatus);
        if (index == 1)
            return Word(DvdWord::DiscType);
        // Index 2 reports the power hold as 1 or 0.
        return index == 2 ? (m_pending.powerHold ? 1 : 0) : 0;
    case DvdInfo::Times:
        return index == 0 ? Word(DvdWord::VideoTime0) : index == 1 ? Word(DvdWord::VideoTime3) : 0;
    case DvdInfo::Language0:
    case DvdInfo::Language1:
    case DvdInfo::Language2:
        return Language(id - static_cast<int>(DvdInfo::Language0));
    case DvdInfo::NameCount:
        return Word(DvdWord::NameCount);
    case DvdInfo::UpgradeStatus:
        return Word(DvdWord::PlayStatus16);
    case DvdInfo::StoredValue:
        return m_pending.storedValue;
    }
    return 0;
}

IxString IxDVDBridge::Name(int index) const
{
    IxLockGuard hold(m_lock);
    // The name is copied under the lock; an index outside the list gives an empty string.
    return index >= 0 && index < static_cast<int>(m_names.size()) ? m_names[static_cast<std::size_t>(index)]
                                                                  : IxString();
}

int IxDVDBridge::GetTargetInfo(int code, XxTargetInfo* info)
{
    if (!info)
        return 0;
    IxLockGuard hold(m_lock);
    // Only the root's files count from 0 on a data disc.
    const DVDFolderNode* current = m_browse.CurrentNode();
    // The current node counts only on disc types from AudioFiles up, where it tells root files
    // from files in other folders.
    const bool files = current && Disc() >= DvdDisc::AudioFiles;
    m_position.Describe(static_cast<TargetInfoCode>(code), files && current->IsRoot(), files && !current->IsRoot(),
                        info);
    return 1;
}

namespace {

// The deck's highlight mode: on a video DVD its disc menu (1 the root
// menu, 2 the title menu; repeat belongs to the menu then), on a video CD
// its playback control (1 on).
constexpr int kRootMenuOn = 1;
constexpr int kTitleMenuOn = 2;
constexpr int kPbcOn = 1;

} // namespace

// SetOperation runs the row for the operation under m_lock and wakes the worker after. The rows
// only set lanes, state and pending values, or send one command at once.
const IxDVDBridge::OperationRow IxDVDBridge::kOperationRows[] = {
    {DvdOperation::NextTrack,
     [](IxDVDBridge& b, LPARAM value) {
         b.PostReport(DvdReport::Playing);
         // Playing is posted even for a press that TakeNextPress refuses; a refused press sends
         // nothing.
         if (!b.m_pending.TakeNextPress(GetTickCount()))
             return;
         const DvdDisc disc = b.Disc();
         // A non-zero value means the previous track. The main lane waits on the reply with its
         // re-send count reset.
         if (b.Word(DvdWord::PlayState) != 2) {
             b.m_link.NextTrack(value != 0);
             b.SentMain(value != 0 ? DvdAction::Previous : DvdAction::Next);
             b.m_lanes.nextRetries = 0;
         } else if (disc < DvdDisc::AudioFiles || disc > DvdDisc::PictureFiles) {
             // A stopped disc other than an audio, film or picture file disc plays number 1; a
             // stopped file disc gets nothing.
             b.m_position.playTarget = 1;
             b.m_lanes.SetMain(DvdAction::PlayByNumber);
             b.m_lanes.otherRetries = 0;
         }
     }},
    {DvdOperation::Loader, [](IxDVDBridge& b, LPARAM value) { b.LoaderOperation(value); }},
    {DvdOperation::Refresh,
     [](IxDVDBridge& b, LPARAM) {
         b.PostReport(DvdReport::PlayBegun);
         b.PostReport(DvdReport::Refresh);
     }},
    {DvdOperation::RepeatAll, [](IxDVDBridge& b, LPARAM) { b.AskRepeat(DvdAction::RepeatAll); }},
    {DvdOperation::RepeatFolder, [](IxDVDBridge& b, LPARAM) { b.AskRepeat(DvdAction::RepeatFolder); }},
    {DvdOperation::RepeatOne, [](IxDVDBridge& b, LPARAM) { b.AskRepeat(DvdAction::RepeatOne); }},
    {DvdOperation::RepeatNone, [](IxDVDBridge& b, LPARAM) { b.AskRepeat(DvdAction::RepeatNone); }},
    {DvdOperation::RandomAll,
     [](IxDVDBridge& b, LPARAM) { b.m_lanes.query.action = static_cast<int>(DvdAction::RandomOn); }},
    {DvdOperation::RandomFolder,
     [](IxDVDBridge& b, LPARAM) { b.m_lanes.query.action = static_cast<int>(DvdAction::RandomOn); }},
    {DvdOperation::RandomOff,
     [](IxDVDBridge& b, LPARAM) { b.m_lanes.query.action = static_cast<int>(DvdAction::RandomOff); }},
    {DvdOperation::Play,
     [](IxDVDBridge& b, LPARAM value) {
         b.PostReport(DvdReport::Playing);
         b.m_link.Play(value != 0);
     }},
    {DvdOperation::Pause, [](IxDVDBridge& b, LPARAM) { b.m_link.Pause(); }},
    {DvdOperation::Stop, [](IxDVDBridge& b, LPARAM) { b.m_link.Stop(); }},
    {DvdOperation::AudioStream,
     [](IxDVDBridge& b, LPARAM value) {
         b.StreamOperation(DvdWord::AudioCount, DvdWord::AudioCurrent, DvdAction::QueryAudio, DvdAction::SelectAudio,
                           &b.m_position.audio, value);
     }},
    {DvdOperation::Subtitle,
     [](IxDVDBridge& b, LPARAM value) {
         b.StreamOperation(DvdWord::SubtitleCount, DvdWord::SubtitleCurrent, DvdAction::QuerySubtitles,
                           DvdAction::SelectSubtitle, &b.m_position.subtitle, value);
     }},
    // The angle key has no popup to show the angle in: every press takes
    // the next one, the deck asked for its angles first when they are not
    // known yet.
    {DvdOperation::Angle,
     [](IxDVDBridge& b, LPARAM) {
         // With the angle count unknown, NextAngle asks the angles (StreamOperation) and angleNext
         // is set.
         b.m_pending.angleNext = b.Word(DvdWord::AngleCount) < 0;
         b.NextAngle();
     }},
    {DvdOperation::Return,
     [](IxDVDBridge& b, LPARAM) {
         // Off a video DVD the deck gets Return at once. On any disc the highlight then toggles
         // through the setup lane.
         if (b.Disc() != DvdDisc::Video)
             b.m_link.Return();
         b.m_lanes.setup.action
             = static_cast<int>(b.Word(DvdWord::HighlightMode) > 0 ? DvdAction::HighlightOff : DvdAction::HighlightOn);
     }},
    {DvdOperation::RootMenu,
     [](IxDVDBridge& b, LPARAM value) {
         // Value 1 always switches the root menu on. Otherwise the press toggles it, switching it
         // off only when the mode reads kRootMenuOn.
         const bool on = value == 1 || b.Word(DvdWord::HighlightMode) != kRootMenuOn;
         b.m_lanes.setup.action = static_cast<int>(on ? DvdAction::HighlightOn : DvdAction::HighlightOff);
     }},
    {DvdOperation::TitleMenu,
     [](IxDVDBridge& b, LPARAM) {
         const bool on = b.Word(DvdWord::HighlightMode) == kTitleMenuOn;
         // Pressed while the title menu shows, the highlight is cleared; otherwise the title menu
         // is asked.
         b.m_lanes.setup.action = static_cast<int>(on ? DvdAction::HighlightClear : DvdAction::TitleMenu);
     }},
    {DvdOperation::Pbc,
     [](IxDVDBridge& b, LPARAM) {
         // Playback control toggles on the highlight word: kPbcOn turns it off, any other value
         // turns it on.
         b.m_lanes.setup.action
             = static_cast<int>(b.Word(DvdWord::HighlightMode) == kPbcOn ? DvdAction::PbcOff : DvdAction::PbcOn);
     }},
    {DvdOperation::PlayRequest,
     [](IxDVDBridge& b, LPARAM value) {
         b.m_position.Ask(value);
         b.m_lanes.SetMain(DvdAction::PlayByTrack);
         b.m_pending.playByTrackPending = true;
     }},
    {DvdOperation::RawControl, [](IxDVDBridge& b, LPARAM value) { b.m_link.RawControl(static_cast<BYTE>(value)); }},
    {DvdOperation::SelectKey, [](IxDVDBridge& b, LPARAM value) { b.m_link.RawControl(static_cast<BYTE>(value + 16)); }},
    {DvdOperation::Scan,
     [](IxDVDBridge& b, LPARAM) {
         // A press that TakeScanPress accepts toggles scan on the deck's scan word.
         if (b.m_pending.TakeScanPress(GetTickCount()))
             b.m_lanes.query.action
                 = static_cast<int>(b.Word(DvdWord::Scan) == 0 ? DvdAction::ScanOn : DvdAction::ScanOff);
     }},
    {DvdOperation::FastSearch, [](IxDVDBridge& b, LPARAM value) { b.FastSearch(value); }},
    {DvdOperation::Initialize, [](IxDVDBridge& b, LPARAM) { b.Initialize(0, 0); }},
    {DvdOperation::ResetDeck, [](IxDVDBridge& b, LPARAM) { b.m_link.ResetDeck(); }},
    {DvdOperation::Touch, [](IxDVDBridge& b, LPARAM value) { b.m_menu.Touch(value); }},
    {DvdOperation::Names,
     [](IxDVDBridge& b, LPARAM) {
         b.m_listIndex = 0;
         // The list restarts at index 0 with kNameSlots placeholder names, which replies replace
         // one by one.
         b.m_names.assign(kNameSlots, IxString(u"없음"));
         b.m_lanes.list.action = static_cast<int>(DvdAction::QueryNames);
     }},
    // The streams and times are asked afresh: the ones kept may be an earlier
    // title's (the deck tells them only when asked).
    {DvdOperation::Times,
     [](IxDVDBridge& b, LPARAM) {
         // Zeroing the four words makes ListPreparationStep ask each again. The first times query
         // goes now, and the list tick is stamped so the next question waits 100 ms.
         if (DVDDeckStatus* status = b.m_link.Replies().Status())
             for (DvdWord word :
                  {DvdWord::AudioCurrent, DvdWord::SubtitleCurrent, DvdWord::VideoTime0, DvdWord::VideoTime3})
                 (*status)[word] = -1;
         b.m_state = DvdState::ListPreparation;
         b.m_link.QueryTimes(3);
         b.m_lanes.list.tick = GetTickCount();
     }},
    {DvdOperation::Language,
     [](IxDVDBridge& b, LPARAM value) {
         // The high 16 bits give the selector and the low byte the language: 0x00010017 sets
         // selector 1 to 23. Selectors above 2 are ignored.
         const int selector = static_cast<int>((value >> 16) & 0xFFFF);
         if (selector <= 2)
             b.m_link.SetLanguage(selector, static_cast<int>(value & 0xFF));
     }},
    {DvdOperation::LanguageQuery,
     [](IxDVDBridge& b, LPARAM value) {
         static constexpr DvdReport kReports[] = {DvdReport::Language0, DvdReport::Language1, DvdReport::Language2};
         // A known language is reported at once; an unknown one is asked, and nothing is posted
         // here.
         if (value < 0 || value > 2)
             return;
         if (b.Language(static_cast<int>(value)) >= 0)
             b.PostReport(kReports[value]);
         else
             b.m_link.QueryLanguage(static_cast<int>(value));
     }},
    {DvdOperation::ChangeDirectory,
     [](IxDVDBridge& b, LPARAM value) { b.m_link.ChangeDirectory_ID(static_cast<int>(value)); }},
    {DvdOperation::Control51, [](IxDVDBridge& b, LPARAM value) { b.m_link.Control51(static_cast<int>(value)); }},
    {DvdOperation::PowerHold,
     [](IxDVDBridge& b, LPARAM value) {
         // Value 1 holds the power on leaving; value 2 resets the status record; any other value
         // does nothing.
         if (value == 1)
             b.m_pending.powerHold = true;
         else if (value == 2 && b.m_link.Replies().Status())
             b.m_link.Replies().Status()->Reset();
     }},
    {DvdOperation::StoreValue, [](IxDVDBridge& b, LPARAM value) { b.m_pending.storedValue = static_cast<int>(value); }},
    {DvdOperation::EjectEnd,
     [](IxDVDBridge& b, LPARAM) {
         b.m_pending.powerHold = false;
         // The power hold always ends. Within the eject window the bridge returns to Running;
         // outside it the deck is switched off.
         if (b.m_pending.InEjectWindow(GetTickCount())) {
             b.m_state = DvdState::Running;
             b.PostReport(DvdReport::EjectEnded);
             return;
         }
         b.PowerOffPath();
         b.PostReport(DvdReport::PoweredOff);
     }},
    {DvdOperation::Power,
     [](IxDVDBridge& b, LPARAM value) {
         // Value 0 drops the hold and switches off through PowerOffPath; value 1 only sends power
         // on; any other value does nothing.
         if (value == 0) {
             b.m_pending.powerHold = false;
             b.PowerOffPath();
         } else if (value == 1) {
             b.m_link.Power(TRUE);
         }
     }},
    {DvdOperation::PlayCurrentTrack,
     [](IxDVDBridge& b, LPARAM) { b.m_link.PlayByTrack(std::max(b.Word(DvdWord::Track), 1)); }},
    {DvdOperation::DeckMode, [](IxDVDBridge& b, LPARAM value) { b.m_link.SetMode(0, static_cast<int>(value)); }},
    {DvdOperation::DeckLine, [](IxDVDBridge& b, LPARAM value) { b.m_link.SetDeckLine(value != 0); }},
};

int IxDVDBridge::SetOperation(int operation, LPARAM value)
{
    {
        IxLockGuard hold(m_lock);
        // The row runs under the lock; Wake runs after it, since Wake takes the lock too.
        RunRow(std::span<const OperationRow>(kOperationRows), operation, *this, value);
    }
    Wake();
    return -1;
}

void IxDVDBridge::AskRepeat(DvdAction repeat)
{
    // While a video DVD shows its menu (highlight kRootMenuOn or above) the repeat belongs to the
    // menu, so nothing is asked.
    if (!(Word(DvdWord::HighlightMode) >= kRootMenuOn && Disc() == DvdDisc::Video))
        m_lanes.query.action = static_cast<int>(repeat);
}

void IxDVDBridge::EjectNow(DWORD now)
{
    // Goes out without waiting for a confirmation. Lanes and the disc read are dropped, and
    // ejectTick is stamped with the caller's time.
    m_state = DvdState::Idle;
    m_lanes.Clear();
    m_pending.discRead = false;
    m_link.Eject();
    m_pending.ejectTick = now;
}

void IxDVDBridge::LoaderOperation(LPARAM value)
{
    const DWORD now = GetTickCount();
    switch (static_cast<DvdLoaderOperation>(value)) {
    case DvdLoaderOperation::Eject:
        // Any power word other than kDeckOn, including -1 after a status reset, ejects at once.
        if (Word(DvdWord::Power) != kDeckOn) {
            // Switched off, the deck hears nothing but its power and cannot
            // confirm: the disc goes out at once. So it does when the
            // record does not know the deck's power (a clean-up reset it,
            // as the model lets the deck go after switching it off).
            EjectNow(now);
            break;
        }
        // The deck that is on is told first (setting 0xB1 3); the disc goes
        // out once it confirms (CheckPreEject).
        m_state = DvdState::PreEject;
        m_lanes.Clear();
        // Back-dating by kPreEjectStepMs makes CheckPreEject's first SetupB1 go in the next round:
        // Due(now - 500, 499) sees 500 > 499.
        m_stepTick = now - kPreEjectStepMs;
        m_pending.ejectTick = now;
        break;
    case DvdLoaderOperation::Load:
        m_link.Load();
        // The eject tick is set more than the eject window into the past, so a later EjectEnd is
        // not taken as within the window.
        m_pending.ejectTick = now - (DvdPending::kEjectWindowMs + 1000);
        break;
    case DvdLoaderOperation::PowerOff:
        PowerOffPath();
        break;
    case DvdLoaderOperation::Report:
        PostReport(DvdReport::Disc);
        break;
    case DvdLoaderOperation::EjectTick:
        m_pending.ejectTick = now;
        break;
    }
}

void IxDVDBridge::StreamOperation(DvdWord count, DvdWord current, DvdAction queryAll, DvdAction select, int* number,
                                  LPARAM value)
{
    // An unknown count, or value 0, asks all streams first. Otherwise the next stream is chosen
    // and wraps to 1: with 3 streams and current 3, next is 4, which is above 3, so 1 is chosen. A
    // current of -1 gives 0, which also becomes 1.
    const int streams = Word(count);
    if (streams < 0 || value == 0) {
        m_lanes.SetMain(queryAll);
        return;
    }
    const int next = Word(current) + 1;
    *number = next > streams || next < 1 ? 1 : next;
    m_lanes.SetMain(select);
}

void IxDVDBridge::NextAngle()
{
    // Value 1, so a known angle count always selects the next angle.
    StreamOperation(DvdWord::AngleCount, DvdWord::AngleCurrent, DvdAction::QueryAngles, DvdAction::SelectAngle,
                    &m_position.angle, 1);
}

void IxDVDBridge::FastSearch(LPARAM value)
{
    const int last = m_lanes.lastMain;
    // While a Previous or Next waits for its reply, a search press only reports the search state.
    if (m_lanes.main.action == static_cast<int>(DvdAction::Sent)
        && (last == static_cast<int>(DvdAction::Previous) || last == static_cast<int>(DvdAction::Next))) {
        PostReport(DvdReport::SearchState);
        return;
    }
    const int direction = Word(DvdWord::SearchForward);
    const int speed = Word(DvdWord::SearchSpeed);
    const bool currentForward = direction == 1;
    bool forward = value == static_cast<LPARAM>(DvdSearch::Forward);
    int step = 0;
    // Normal sends step 0 in the direction now running. Other presses pass TakeSearchPress and
    // step by the deck's speed: 0 goes to 2 in the asked direction; 2 in the same direction goes
    // to 5; 2 reversed, or 5, falls back to 0; any other speed waits in the main lane instead.
    if (value == static_cast<LPARAM>(DvdSearch::Normal)) {
        forward = currentForward;
    } else {
        const DWORD now = GetTickCount();
        if (!m_pending.TakeSearchPress(now))
            return;
        if (speed == 0) {
            step = 2;
        } else if (speed == 2 && forward == currentForward) {
            step = 5;
        } else if (speed == 2 || speed == 5) {
            forward = currentForward;
        } else {
            m_lanes.SetMain(currentForward ? DvdAction::FastForward : DvdAction::FastBackward);
            PostReport(DvdReport::SearchState);
            return;
        }
    }
    m_link.FastSearch(forward ? 1 : 2, step);
    m_pending.searchStep = step;
    // The lane follows the direction word as last reported, and FastSearchStep later compares the
    // deck's speed with searchStep.
    m_lanes.SetMain(Word(DvdWord::SearchForward) == 1 ? DvdAction::FastForward : DvdAction::FastBackward);
    PostReport(DvdReport::SearchState);
}

} // namespace devices
