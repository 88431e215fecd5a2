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
// titles' audio, subtitle and angle streams are answered as its menu's
// collaborator tells (DvdDeckMenu.h). A data disc's folder walk, file
// entries and names are answered, and its files played, as its data
// disc's collaborator tells (DvdDeckData.h); the play modes and a CD's
// number keys as DvdDeckModes.h tells. The state they share, the power,
// loader, disc, playback and kept settings, is DvdDeckCore.h's.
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
#include "sim/media/DvdDeckAnswers.h"
#include "sim/media/DvdDeckCore.h"
#include "sim/media/DvdDeckData.h"
#include "sim/media/DvdDeckFirmware.h"
#include "sim/media/DvdDeckFrames.h"
#include "sim/media/DvdDeckMenu.h"
#include "sim/media/DvdDeckModes.h"
#include "sim/media/DvdDeckState.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// What the console's "disc fault" makes the deck do to its answers: none
// at all, a wrong SUM, a wrong LEN, one answer to a command left out,
// every answer held back some milliseconds, the mode 1 once at the next
// power-on, or a disc that cannot start.
enum class DvdDeckFault { None, Silent, Sum, Len, Drop, Late, Mode, NoStart };

class CDvdDeck : public CBoardDevice, public std::enable_shared_from_this<CDvdDeck>, private IDvdDeckReports {
public:
    using FirmwareState = CDvdDeckFirmware::State;
    using Output = DvdDeckOutput;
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
    // The slot's mechanics at a pace: the loader's moves, the take-back of
    // an ejected disc and an upgrade's second report take percent of their
    // time (100: as a deck takes them; the console's "disc pace", for
    // walks that would wait on them). Play keeps the board's clock.
    void SetPace(int percent);
    static constexpr int kMostPace = 100;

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
    // What the deck's video output carries now (DvdDeckCore.h).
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
    BOOL UpgradeControl(BYTE control);
    static BOOL Answer(const BYTE* bytes, DWORD size, BYTE* out, DWORD outSize, DWORD* returned);

    // m_lock held by all below.
    void Take(const DvdHostFrame& frame);
    void TakeQuery(const DvdHostFrame& frame);
    void TakeSetup(const DvdHostFrame& frame);
    void SetPower(bool on);
    void ReportUpgrade();
    void ResetDeck();
    void Send(DvdFrameGroup group, BYTE command, const std::vector<BYTE>& parameters) override;
    void SetLoader(DvdLoaderStatus status);
    // The loader moves on to status after ms; slot: the notice then.
    void MoveLoader(DvdLoaderStatus status, std::uint64_t ms, BoardDiscValue slot);
    // A mechanical time at the pace.
    std::uint64_t Paced(std::uint64_t ms) const { return ms * static_cast<std::uint64_t>(m_pace) / kMostPace; }
    void LoaderArrived(DvdLoaderStatus status, BoardDiscValue slot);
    // The ejected disc drawn in again (the Reload notice) and loaded.
    void DrawIn();
    void Slot(BoardDiscValue value);
    void Keep() const;
    void Load();
    // Playback: the disc started as it loads, the unit's control commands,
    // the reports.
    void StartDisc();
    // A disc the deck cannot play is told when the deck is on: at once, or
    // when it is next switched on with that disc still in.
    void TellDiscEvent(BYTE event);
    void TakeControl(const DvdHostFrame& frame);
    void TakePlayQuery(const DvdHostFrame& frame);
    void SendPlayState() override;
    void SendPlayTime() override;
    bool IsPlaying() const { return m_core.play.Loaded() && m_core.play.State() == DvdPlayState::Playing; }
    void SchedulePlay() override;
    void PlayTick();
    DvdDiscCode CodeOfDisc() const;
    Output OutputNow() const;

    const std::string m_statePath;
    const std::shared_ptr<CConnectionStatus> m_slot;
    CDvdDeckFirmware m_download{Faults()};
    CDvdDeckAnswers m_answers{Faults()};

    mutable std::mutex m_lock;

    DvdDeckCore m_core{*this};
    CDvdDeckMenu m_menu{m_core};
    CDvdDeckData m_data{m_core};
    CDvdDeckModes m_modes{m_core};
    bool m_upgradeReported = false;  // since the disc was loaded
    std::optional<BYTE> m_heldEvent; // the loaded disc's, told at power-on
    int m_pace = kMostPace;          // percent of the slot's mechanical times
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
