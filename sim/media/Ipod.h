// The iPod on the iPod connector, "COM2:" (57600 baud, 8N1): an iPod made
// from a host folder (`wrenctl ipod attach FOLDER`, IpodLibrary.h) that
// speaks the accessory protocol's frames: FF 55, LEN (0: a 16-bit length
// follows), the lingo, the command (one byte in the General lingo, two in
// the Extended Interface), the parameters and the checksum that makes the
// length through the parameters sum to 0.
//
// In the General lingo it takes the mode entry (command 0x05), answered by
// the acknowledgement "pending 3000 ms" and at once the final one, and the
// mode's exit (0x06); in the Extended Interface, once entered, every
// command of the unit's table, answered by its database and player
// (IpodDatabase.h), whose play runs on the board's clock (Scheduler.h) and
// sends its notifications while the unit has them on.
//
// Plugging it in and pulling it set the connection status driver's iPod
// word and post its notice (ConnectionStatus.h). The folder and the play
// are kept in board/ipod.state. Without an iPod on the connector nothing
// answers.
//
// Faults (FaultPlan.h): a command refused with a status (Call, the unit's
// command, Refuse), its replies lost (Frame, the command, Silence) or sent
// with a bad checksum (Frame, Garble), and, for every frame while held,
// replies cut across reads, in the long form, behind noise, or the mode
// entry's pending acknowledgement carrying another time (Stage rules).
#pragma once

#include "sim/kit/BoardSerialPeer.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/media/IpodDatabase.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CConnectionStatus;

// One frame of the unit, as the iPod takes it.
struct IpodRequest {
    BYTE lingo = 0;
    WORD command = 0; // one byte in the General lingo
    std::vector<BYTE> parameters;
};

enum class IpodIntake {
    Incomplete, // the next frame is not whole yet
    Dropped,    // a frame with a bad checksum or too short for its command was removed
    Frame,      // a frame was taken off the front
};

// The stages the fault plan holds rules for (FaultWhen::Stage).
enum class IpodStage : DWORD {
    Split = 1,   // each reply cut in two, its second half a moment later
    Long = 2,    // replies in the long form
    Noise = 3,   // bytes that are no frame before each reply
    Pending = 4, // detail: the pending time of the mode entry's acknowledgement
};

class CIpod : public CBoardSerialPeer {
public:
    // The most bytes the iPod holds of a frame not yet whole.
    static constexpr std::size_t kIntakeLimit = 0xFFFF + 6;
    static constexpr DWORD kPendingMs = 3000;
    // How long after its first half a cut reply's rest comes.
    static constexpr DWORD kSplitMs = 5;

    // Installs a new one on the port, the folder and play of statePath
    // (empty: none kept) plugged in again.
    [[nodiscard]] static std::shared_ptr<CIpod> Install(std::shared_ptr<CConnectionStatus> connection,
                                                        const std::string& statePath, LPCWSTR port = u"COM2:");
    static void Uninstall(LPCWSTR port = u"COM2:");

    CIpod(std::shared_ptr<CConnectionStatus> connection, std::string statePath);
    ~CIpod() override;

    // Takes the first frame off the front of the bytes (those before a
    // frame's FF 55 are dropped one by one).
    static IpodIntake TakeFrame(std::vector<BYTE>* bytes, IpodRequest* request);
    // A frame of the iPod: short, or long when asked or when its parameters
    // do not fit the short form.
    static std::vector<BYTE> MakeFrame(BYTE lingo, WORD command, const std::vector<BYTE>& parameters,
                                       bool longForm = false);

    // Plugs in an iPod holding the folder's files; false when it cannot be
    // read.
    bool Attach(const std::string& folder);
    // Plugs in an iPod holding the library (a test's own).
    void Attach(IpodLibrary library);
    void Detach();
    bool Attached() const;
    // The iPod's own wheel (IpodControl); false without an iPod.
    bool Wheel(IpodControl control);
    bool InExtendedMode() const;
    CIpodDatabase Database() const;
    // What the iPod holds as its current track: the file on the host, its
    // title, which play of a track it is (each start of a track from its
    // start, the same track again included, is another), where the play
    // stands and whether it runs (not paused or stopped). None without an
    // iPod or a track, or while it is stopped.
    struct NowPlaying {
        std::string file;
        std::string title;
        std::size_t track = 0;
        std::uint64_t play = 0;
        DWORD positionMs = 0;
        bool playing = false;
        bool video = false;
    };
    std::optional<NowPlaying> Current() const;

    void OnOpen() override;

    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);
    std::string List() const;
    std::string Status() const;

protected:
    void Receive(const BYTE* data, std::size_t size) override;

private:
    static bool CheckVerb(const std::vector<std::string>& words, std::string* error);
    std::string RunVerb(const std::vector<std::string>& words);
    ConsoleVerb::Handler PrepareVerb(const std::vector<std::string>& words);
    std::string FaultVerb(const std::vector<std::string>& words);

    // m_lock held for each.
    void Handle(const IpodRequest& request, std::vector<BYTE>* out);
    void Reply(BYTE lingo, WORD command, const std::vector<BYTE>& parameters, DWORD fromCommand,
               std::vector<BYTE>* out);
    void Notices(std::vector<BYTE>* out);
    void Keep();
    void Schedule();
    void Load();

    void Tick();
    // Sends the bytes (outside m_lock), a held-back half when cut.
    void Deliver(std::vector<BYTE> bytes);
    void DeliverRest();

    std::shared_ptr<CConnectionStatus> m_connection;
    std::string m_statePath;
    mutable std::mutex m_lock;
    bool m_attached = false;
    bool m_extended = false;
    std::vector<BYTE> m_intake;
    CIpodDatabase m_database;
    std::mutex m_restLock;
    std::vector<BYTE> m_rest; // the second halves of cut replies, still to come
    int m_split = 0;          // the scheduler's owner of the halves
};

} // namespace sim
