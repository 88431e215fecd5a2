// The DMB module's run-time side on "COM1:" (115200 baud): the tuner the
// unit's DMB/DAB link talks to once the module runs its application. It is
// one module with the firmware loader behind "DMB1:" (DmbModule.h): silent
// while the module is in its loader, and for a moment after the driver's
// reset, then on air, tuned to nothing.
//
// Frames, unit to module: 0x10, the command, 0x00, the payload's length,
// the payload; module to unit: 0x20 (a reply) or 0x30 (an error), the
// command, the payload's length (16 bits, high byte first), the payload.
// It answers:
//  - 0x42 version: the eight characters of kVersion;
//  - 0x05 select band {band, 0, 0, 0}: echoed, tuned to nothing;
//  - 0x03 set channel {0, frequency index, kind, sub channel}: echoed
//    {frequency index, kind, sub channel, 0} and tuned; a service not on
//    air here tunes to silence;
//  - 0x31 status: {0, the tuned service's level (0: nothing), 0, 0};
//  - 0x51 text: {0, kind, 0, 0, text}: the tuned radio service's labels in
//    turn, kind 4 (UTF-16, high byte first) and 6 (the unit's code page)
//    in turn (4 for a label the code page cannot hold); kind 0 when there
//    is none;
//  - 0x04 scan begin: {1, 20, 0, 0} (twenty steps), then on the board's
//    clock one progress frame {0, position, 0, 0} per frequency index 0-20
//    (position index + 1: the twentieth is the last step's, the
//    twenty-first the end's), and at the end the list of the services on
//    air in the car's region, unasked;
//  - 0x06 scan stop: an empty 0x06 reply, then a progress frame at the
//    position reached;
//  - 0x33 list: the list of the last whole scan (24-byte entries:
//    frequency index, kind, sub channel, five zero bytes, the name's 16
//    bytes in the unit's code page).
// A frame of another command, or of the wrong length, is answered with an
// error frame.
//
// The broadcasts are data (DmbBroadcasts.h), kept in its state file. The
// console's `dmb` verb loads them, moves the car, changes a service's
// level, lists what the module does, has the driver post its audio change,
// and sets its one fault (the fault plan, BoardSerialPeer.h):
//  - silent: nothing answered or sent;
//  - error CMD: the command is answered with an error frame;
//  - other CMD: its reply comes as another command's;
//  - noecho: set channel echoes another sub channel;
//  - noise: stray bytes before every frame;
//  - split: every frame in two pieces, the second a moment later;
//  - scanbegin: the scan begin is refused ({0, 0, 0, 0});
//  - scanstep N: the scan stalls at its Nth step: no progress from it on;
//  - listcut: the list at a scan's end stops part-way.
#pragma once

#include "platform/base/Types.h"
#include "sim/kit/BoardSerialPeer.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/media/DmbBroadcasts.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CDmbModule;

class CDmbRunTime : public CBoardSerialPeer, public std::enable_shared_from_this<CDmbRunTime> {
public:
    static constexpr const char* kVersion = "01050200";
    // How long the module is silent after a reset.
    static constexpr std::uint64_t kResetMs = 500;
    // The scan's time at each frequency index.
    static constexpr std::uint64_t kScanStepMs = 200;
    // The second piece of a split frame follows after this.
    static constexpr std::uint64_t kSplitMs = 10;
    static constexpr int kScanSteps = DmbBroadcasts::kLastFrequencyIndex;

    enum class Air { OnAir, Loader, Resetting };

    // Installs a new one on "COM1:", joined to the module behind "DMB1:"
    // (may be null), its broadcasts read from (and kept in) statePath when
    // not empty; the last copy of the pointer going removes it again
    // (Install.h).
    [[nodiscard]] static std::shared_ptr<CDmbRunTime> Install(std::shared_ptr<CDmbModule> module,
                                                              const std::string& statePath = {});

    CDmbRunTime(std::shared_ptr<CDmbModule> module, std::string statePath);
    ~CDmbRunTime() override;

    // The broadcasts of a text (DmbBroadcasts.h), kept; false with *error
    // set when the text is refused (the broadcasts stay as they were).
    bool LoadBroadcasts(const std::string& text, std::string* error);
    DmbBroadcasts Broadcasts() const;
    // Moves the car; false for a region the broadcasts do not have.
    bool MoveTo(const std::string& region);
    // A service's level here; false when the region has no such service.
    bool SetLevel(const std::string& name, int level);

    // The module went into its loader (true), or was reset (false): silent,
    // and after a reset on air again kResetMs later.
    void EnterLoader();
    void Reset();
    Air AirState() const;
    // The service tuned, on air here, while the module is on air.
    struct OnAir {
        int frequencyIndex = 0;
        int subChannel = 0;
        DmbService service;
    };
    std::optional<OnAir> TunedOnAir() const;
    // The tuned service's name ("" when tuned to nothing or to silence)
    // and its level here.
    std::string TunedName() const;
    int TunedLevel() const;
    bool Scanning() const;
    // "region R, tuned NAME, level L, scan ..." as `dmb list` tells it.
    std::string Describe() const;

    // The console's `dmb` verb and status line.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

    // The fault stages of the plan.
    static constexpr DWORD kStageNoise = 1;
    static constexpr DWORD kStageSplit = 2;
    static constexpr DWORD kStageScanBegin = 3;
    static constexpr DWORD kStageScanStep = 4;
    static constexpr DWORD kStageListCut = 5;
    // Garble's details for a command's reply.
    static constexpr DWORD kGarbleOther = 1;
    static constexpr DWORD kGarbleEcho = 2;

protected:
    void Receive(const BYTE* data, std::size_t size) override;

private:
    struct Tuned {
        int frequencyIndex;
        int kind;
        int subChannel;
    };
    void Answer(BYTE command, const std::vector<BYTE>& payload); // m_lock held
    void Reply(BYTE command, std::vector<BYTE> payload);         // m_lock held
    void Emit(std::vector<BYTE> frame);                          // m_lock held
    void Flush();
    void ScanTick(std::uint64_t generation);
    void ScheduleScan();                    // m_lock held
    std::vector<BYTE> FoundList() const;    // m_lock held
    const DmbService* TunedService() const; // m_lock held
    std::string Console(const std::vector<std::string>& words);
    std::string SetFault(const std::vector<std::string>& words);
    void Save() const; // m_lock held

    const std::weak_ptr<CDmbModule> m_module;
    const std::string m_statePath;
    mutable std::mutex m_lock;
    DmbBroadcasts m_broadcasts;
    Air m_air = Air::OnAir;
    std::vector<BYTE> m_in;
    std::optional<Tuned> m_tuned;
    int m_labelTurn = 0;
    bool m_scanning = false;
    int m_scanIndex = 0;
    std::uint64_t m_scanGeneration = 0;
    std::uint64_t m_scanDueMs = 0;
    std::vector<BYTE> m_found;
    std::vector<BYTE> m_held; // the second pieces of split frames
    int m_splitOwner = 0;     // the scheduler's owner of their sending
};

} // namespace sim
