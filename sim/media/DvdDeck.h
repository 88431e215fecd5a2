// The DVD deck behind the driver "DVD1:".
//
// Its micom's firmware download is its collaborator's (DvdDeckFirmware.h).
//
// At run time: the unit's frames come in through WriteFile (one frame per
// write; one with a wrong LEN or SUM is recorded and dropped), and the
// deck's answers wait in a queue, one frame per ReadFile, as its answers'
// collaborator keeps them (DvdDeckAnswers.h). Switched off, the deck hears only its
// power, and while its line is up (DeckLine) its language settings. The
// deck has a power (0x18) and a mode
// (setting 0xE1 selector 1; 2 normal, set at each power-on), a store of
// the setup values (each 0x09 write is kept and echoed, each 0x0C query of
// a setting answered with the same command byte; its language settings,
// 0xC2 selectors 0, 1, 2 and 16, kept in the state file as its memory
// keeps them across a restart and a deck reset; the one value of the
// control commands 0x31 and 0x40 to 0x42 kept and echoed too), and a slot
// loader: no
// disc 0, ejected 1 (sticking out of the slot), ejecting 2, inserting 3,
// loaded 4, reported by 0x19 at each change and asked by 0x0C 0x19; the
// disc code (0x01) follows the disc (DvdDisc.h); an upgrade disc, asked
// for it, then reports play status 16 with 1, and later with 2. A DVD, a
// video CD or an audio CD plays as it loads (DvdPlayback.h): the play state
// (0x20) at each change, the play time (0x21) every second of the board's
// clock while it plays, its times (0x22) and counts (0x23) when asked; a
// track it does not have is event 4 (0x10), a DVD of another region event
// 21 and a disc that cannot start event 23 (0x11). A DVD's menu and its
// titles' audio, subtitle and angle streams are answered as
// DvdDeckMenu.cpp tells. A data disc's folder
// walk, file entries and names are answered, and its files played, as
// DvdDeckData.cpp tells.
// The driver's control codes: the link is there (Attach), a deck reset
// (MicomUpgradeControl DeckReset: off, nothing queued, settings back to the
// deck's own), the disc goes out (Eject), the deck line.
//
// Discs are folders: one pushed into the slot (Insert) is drawn in and
// loaded, one ejected sticks out until it is taken (Remove) or drawn in
// again (0x08 0x19 1, or by itself after 10 s). The slot tells the connection status what happens
// (the disc word and its notices: Inserted, Operation, OperationEnd,
// Opening, Opened, Reload, Removed), as the board's loader does; the
// disc's folder is kept in the state file, so a disc stays in across a
// restart. The loader's moves take their time on the board's scheduler.
//
// Tests make it misbehave through its fault plan (BoardDevice.h): its
// download's faults and its answers' (DvdDeckFirmware.h, DvdDeckAnswers.h),
// every call timing out (silence); the mode 1
// at a power-on (a Garble rule at the stage kPowerOnStage); a disc that
// cannot start (a Refuse rule at the stage kDiscStartStage).
#pragma once

#include "platform/base/Types.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/kit/BoardDevice.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Record.h"
#include "sim/media/DvdDataDisc.h"
#include "sim/media/DvdDeckAnswers.h"
#include "sim/media/DvdDeckFirmware.h"
#include "sim/media/DvdDeckFrames.h"
#include "sim/media/DvdDeckState.h"
#include "sim/media/DvdDisc.h"
#include "sim/media/DvdPlayback.h"
#include "sim/media/DvdSongNames.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sim {

enum class DvdLoaderStatus : BYTE {
    NoDisc = 0,
    Ejected = 1,
    Ejecting = 2,
    Inserting = 3,
    Loaded = 4,
};

// What the console's "disc fault" makes the deck do to its answers: none
// at all, a wrong SUM, a wrong LEN, one answer to a command left out,
// every answer held back some milliseconds, the mode 1 once at the next
// power-on, or a disc that cannot start.
enum class DvdDeckFault { None, Silent, Sum, Len, Drop, Late, Mode, NoStart };

class CDvdDeck : public CBoardDevice, public std::enable_shared_from_this<CDvdDeck> {
public:
    using FirmwareState = CDvdDeckFirmware::State;
    // The versions the deck answers: its micom's four bytes and its
    // firmware's six characters.
    static constexpr BYTE kMicomVersion[4] = {2, 1, 0, 5};
    static constexpr char kFirmwareVersion[7] = "DV0123";
    static constexpr DWORD kPowerOnStage = 2;
    static constexpr DWORD kDiscStartStage = 4; // a disc starts as it loads
    // The loader's moves.
    static constexpr std::uint64_t kLoadMs = 1500;
    static constexpr std::uint64_t kEjectMs = 800;
    // An ejected disc left in the slot this long is drawn in again.
    static constexpr std::uint64_t kTakeBackMs = 10000;
    // An upgrade disc's second report comes this long after its first.
    static constexpr std::uint64_t kUpgradeMs = 3000;
    static constexpr BYTE kPlayStatusUpgrade = 16;
    // Event words (0x10, 0x11): a track out of range, a disc of another
    // region, a disc that cannot start.
    static constexpr BYTE kEventNoTrack = 4;
    static constexpr BYTE kEventRegion = 21;
    static constexpr BYTE kEventNoStart = 23;
    // The play time is reported this often while the disc plays.
    static constexpr std::uint64_t kPlayTimeMs = 1000;
    static constexpr BYTE kNormalMode = 2;

    // A frame the unit wrote and what the deck made of it.
    struct Received {
        std::vector<BYTE> bytes;
        DvdFrameCheck check = DvdFrameCheck::Ok;
    };

    // Installs a new one; the last copy of the pointer going removes it again
    // (Install.h). Uninstall removes whatever is installed now. statePath:
    // where the disc in the slot is kept (empty: nowhere); slot: the
    // connection status the slot reports to (null: none).
    [[nodiscard]] static std::shared_ptr<CDvdDeck> Install(const std::string& statePath = {},
                                                           std::shared_ptr<CConnectionStatus> slot = nullptr);
    static void Uninstall();

    CDvdDeck(std::string statePath, std::shared_ptr<CConnectionStatus> slot);
    ~CDvdDeck() override;

    BOOL Read(BYTE* buffer, DWORD size, DWORD* read) override;
    BOOL Write(const BYTE* data, DWORD size, DWORD* written) override;

    // Its micom's firmware download.
    CDvdDeckFirmware& Download() { return m_download; }
    const CDvdDeckFirmware& Download() const { return m_download; }

    // The fault from now on, in place of the one before (value: Drop's
    // command, Late's milliseconds).
    void Misbehave(DvdDeckFault fault, DWORD value = 0);

    // A disc (a folder) pushed into the slot; false with *error set when
    // the slot is not empty.
    bool Insert(const std::string& folder, std::string* error);
    // The ejected disc taken out of the slot; false with *error set when
    // none sticks out.
    bool Remove(std::string* error);
    // The deck's own state.
    bool IsOn() const;
    BYTE Mode() const;
    DvdLoaderStatus Loader() const;
    DvdDiscCode DiscCode() const;
    std::string Disc() const;
    // What plays: "title 1, chapter 2, 0:01:05, playing" ...
    std::string Playing() const;
    // What the deck's video output carries now: the file of the title or
    // track that plays, paused or searches, at the position its times
    // report; an audio CD's track is sound only. Nothing while the deck is
    // off or stopped, or the disc plays nothing of its own.
    // While the disc's menu shows, the output is its still picture (menu:
    // the host's path, empty for a menu without one, which is black) with
    // the selected button's rectangle outlined. A data disc's movie file is
    // its video, a song its sound, a photo a still (menu: the photo's path).
    struct Output {
        enum class Kind { Nothing, Video, Sound, Menu, Still };
        Kind kind = Kind::Nothing;
        std::string file; // the host's path
        std::string name; // "title 2 file movie.mp4", "track 3 file song.wav"
        std::int64_t positionMs = 0;
        DvdPlayState state = DvdPlayState::Stopped;
        int speed = 0; // 0: normal
        std::string menu;
        DvdBox outline; // in the deck's 720 x 480
        bool operator==(const Output&) const = default;
    };
    Output VideoOutput() const;
    DvdPlayState PlayState() const;
    // A kept setting: the value of the command's one value, or of its
    // selector; -1 when never set.
    int Setting(BYTE command) const;
    int Setting(BYTE command, BYTE selector) const;
    bool DeckLine() const;
    int Attaches() const;
    int Resets() const;
    // The frames the unit wrote, in order; the answers waiting.
    std::vector<Received> Frames() const;
    std::size_t Waiting() const { return m_answers.Waiting(); }
    // "tray closed, loader loaded, disc FOLDER (cd, 5 tracks), power on,
    // mode 2, settings ..., track 2, 0:01:05, playing" (what plays, while a
    // disc plays).
    std::string Describe() const;

    // The console's "disc" verb and status line.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

protected:
    BOOL Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned) override;

private:
    using SettingKey = std::pair<BYTE, int>; // the command, its selector (kNoSelector: none)
    static constexpr int kNoSelector = -1;

    BOOL UpgradeControl(BYTE control);
    static BOOL Answer(const BYTE* bytes, DWORD size, BYTE* out, DWORD outSize, DWORD* returned);

    // m_lock held by all below.
    void Take(const DvdHostFrame& frame);
    void TakeQuery(const DvdHostFrame& frame);
    void TakeSetup(const DvdHostFrame& frame);
    void SetPower(bool on);
    void ReportUpgrade();
    void ResetDeck();
    // Queues the deck's frame of the group and command (through the fault
    // plan).
    void Send(DvdFrameGroup group, BYTE command, const std::vector<BYTE>& parameters);
    void SetLoader(DvdLoaderStatus status);
    // The loader moves on to status after ms; slot: the notice then.
    void MoveLoader(DvdLoaderStatus status, std::uint64_t ms, BoardDiscValue slot);
    void LoaderArrived(DvdLoaderStatus status, BoardDiscValue slot);
    // The ejected disc drawn in again (the Reload notice) and loaded.
    void DrawIn();
    void Slot(BoardDiscValue value);
    void Keep() const;
    void Load();
    // A setting or query frame of one of the language settings.
    static bool IsLanguageFrame(const DvdHostFrame& frame);
    // The language settings held, by selector.
    std::map<BYTE, BYTE> Languages() const;
    // Playback: the disc started as it loads, the unit's control commands,
    // the reports.
    void StartDisc();
    void TakeControl(const DvdHostFrame& frame);
    void TakePlayQuery(const DvdHostFrame& frame);
    void SendPlayState();
    void SendPlayTime();
    // The time reports run once a second while the deck plays (lock held).
    bool IsPlaying() const { return m_play.Loaded() && m_play.State() == DvdPlayState::Playing; }
    void SchedulePlay();
    void PlayTick();
    std::string SettingsText() const;
    DvdDiscCode CodeOfDisc() const;
    Output OutputNow() const;

    // A file's length in whole seconds, as the media decoder reads it; 0
    // when it cannot be read.
    static int LengthOf(const std::string& path);

    // The play modes and a CD's number keys and playback control
    // (DvdDeckModes.cpp).
    bool IsCompactDisc() const;
    bool PbcOn() const;
    void TakePlayMode(BYTE command, BYTE value);
    // Reports the scan off when it ended by itself since it was scanning.
    void ReportScanEnd(bool scanning);
    void TakePbc(const DvdHostFrame& frame);
    // A number key, the enter or the return key; false when the frame is
    // none of them, or the disc takes none.
    bool TakeNumberKey(const DvdHostFrame& frame);
    void PlayNumber(int track);
    // "repeat one, random off, scan on, pbc on".
    std::string ModesText() const;

    // A data disc (DvdDeckData.cpp): its answers, entering a folder and
    // playing a file of it; false when the frame is not a data disc's.
    bool HasDataDisc() const;
    void StartData();
    bool TakeDataControl(const DvdHostFrame& frame);
    bool TakeDataQuery(const DvdHostFrame& frame);
    // Plays the file (from 0) of the folder the deck is in.
    void PlayDataFile(int file);
    const DvdDataFolder* PlayingFolder() const;
    // The entry number that plays, by its folder's count.
    int DataEntry() const;
    // The path on the disc of the file that plays (empty: none).
    std::string DataPlaying() const;
    // The path on the disc of the folder's file (its index).
    std::string DataPath(const DvdDataFolder& folder, std::size_t file) const;

    // A DVD's menu and its titles' streams (DvdDeckMenu.cpp): false when
    // the frame is not theirs.
    bool TakeMenuControl(const DvdHostFrame& frame);
    bool TakeMenuQuery(const DvdHostFrame& frame);
    bool HasMenu() const;
    void ShowMenu(BYTE mode);
    // The menu gone; resume: what played before it plays on.
    void LeaveMenu(bool resume);
    void MoveHighlight(BYTE key);
    // The menu's button (1-based) chosen: its title plays.
    void ChooseButton(int button);
    // The title that plays (null: none, or not a DVD).
    const DvdTitle* PlayingTitle() const;
    // The streams chosen of the title that plays.
    struct StreamChoice {
        std::size_t item = static_cast<std::size_t>(-1); // the title they belong to
        int audio = 1;
        int subtitle = 0; // 0: none shown
        int angle = 1;
    };
    StreamChoice Streams() const;
    // A new title starts with its own first streams.
    void KeepStreams();
    // Chooses stream n of the command's kind (0x32, 0x33, 0x34) when the
    // title has it, then tells the stream's information.
    void ChooseStream(BYTE command, int n);
    void SendStream(BYTE command);
    // ", menu title, button 2 of 3, audio 1/2 en ac3 2ch, subtitle 0/1, angle 1/1".
    std::string MenuText() const;
    void MenuOutput(Output* output) const;
    // A data disc's file that plays, as the output carries it.
    void DataOutput(const CDvdPlayback& now, Output* output) const;

    const std::string m_statePath;
    const std::shared_ptr<CConnectionStatus> m_slot;
    CDvdDeckFirmware m_download{Faults()};
    CDvdDeckAnswers m_answers{Faults()};

    mutable std::mutex m_lock;

    bool m_on = false;
    std::map<SettingKey, BYTE> m_settings;
    DvdLoaderStatus m_loader = DvdLoaderStatus::NoDisc;
    DvdDisc m_disc;                 // its folder empty: none
    bool m_upgradeReported = false; // since the disc was loaded
    CDvdPlayback m_play;
    DvdDataDisc m_data;
    DvdSongNames m_songs;       // the data disc's songs' names
    int m_dataFolder = 0;       // the folder the deck is in
    int m_dataPlaying = -1;     // the folder whose files m_play holds
    BYTE m_menu = 0;            // the menu shown: 0 none, 1 the root menu, 2 the title menu
    int m_button = 1;           // the button selected in it
    bool m_menuResumes = false; // the disc played when the menu came
    StreamChoice m_streams;
    int m_digits = 0; // the number keyed so far
    bool m_line = false;
    int m_attaches = 0;
    int m_resets = 0;
    CRecord<Received> m_frames;
    // Owners of the deck's work on the board's scheduler.
    char m_loaderWork = 0;
    char m_upgradeWork = 0;
    char m_playWork = 0;
    char m_takeBackWork = 0;
};

} // namespace sim
