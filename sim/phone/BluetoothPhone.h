// The Bluetooth module on "COM3:" at run time, with a phone behind it: the
// hands-free and audio module the unit drives with host frames
// (01 CD FF CD, LEN, command, payload) and that answers and reports in
// module frames (CD, LEN, reply code, payload).
//
// The module keeps up to kMaxPairings registered phones, as many as the
// unit lists; a phone that would be one more is turned down and nothing
// changes (the connected phone stays). One phone is in reach at a time: it pairs, connects (hands-free, audio, remote
// control and phonebook profiles) and disconnects; calls come in (ringing, then talking once answered, then ended) or
// go out (dialled by the unit or on the phone) and may be put on hold; its phonebook is served as a vCard stream ended
// by the end frame CD 02 BC 01; its player plays and pauses with a track title.
//
// The unit's commands are answered at once, on the writer's thread; what
// the phone does on its own (the console's verbs) is reported when it
// happens. A long phonebook goes out as the port's queue takes it, the rest
// on the board's scheduler.
//
// While a call rings, the phone's ring (RingTone.h), and while a call is up
// with its audio on the unit, the far end's voice (CallVoice.h), go to the
// desktop's sound as the audio processor lets them through: its call audio
// switched on, or its main input on the Bluetooth module's. Headless the
// sound goes nowhere.
//
// Faults (its fault plan, BoardSerialPeer.h): a frame of a reply code
// dropped (Frame rule, Silence) or sent damaged (Garble: its LEN byte 0, so
// the unit must drop it), a command of the unit refused (Call rule, Refuse:
// not carried out, answered with its failure reply where it has one), the
// module silent, and the phone going away after so many bytes of the
// phonebook (Stage rule keyed kPhonebookStage, Silence with the bytes as
// detail).
//
// What the phone serves is data: its phone book (vCard text) and its
// player's track titles, kept in "phone.vcf" and "phone.tracks" (one title a
// line) in the board's state folder when the board names one
// (KeepMediaIn; PhoneFiles.h gives the files' forms, a damaged one is set
// aside); a track past the list is called "Track N". A track line
// may name a WAV file instead of a title: the file is what the track
// sounds like (PhoneSound.h), its name the title.
#pragma once

#include "platform/base/Types.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/audio/CallVoice.h"
#include "sim/audio/RingTone.h"
#include "sim/kit/BoardSerialPeer.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/FaultPlan.h"
#include "sim/kit/Record.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CBluetoothPhone : public CBoardSerialPeer {
public:
    static constexpr std::size_t kMaxPairings = 8;
    static constexpr std::size_t kStreamPiece = 4096;
    static constexpr DWORD kStreamRetryMs = 10;
    static constexpr DWORD kVoiceBlockMs = 100;
    // From the module's start-up to the phone in reach connecting by itself
    // to the module it is paired with (a phone's own reconnection).
    static constexpr DWORD kReconnectMs = 1500;
    static constexpr int kBluetoothInput = 6;   // the audio processor's input of the module
    static constexpr DWORD kPhonebookStage = 1; // a phonebook download starts
    using Address = std::array<BYTE, 6>;

    enum class Call { None, Outgoing, Incoming, Active, Held };

    CBluetoothPhone();
    ~CBluetoothPhone() override;

    // Registers a new module under the port; the last copy of the pointer
    // going removes it again (Install.h).
    [[nodiscard]] static std::shared_ptr<CBluetoothPhone> Install(LPCWSTR port = u"COM3:");

    void OnOpen() override;
    void OnClose() override;

    // ---- the phone (the console's verbs) ----
    // A phone of that name pairs with the unit and connects. False when the
    // module's list is full and the phone is not on it.
    bool Pair(const std::string& name);
    // The paired phone in reach connects or goes away. False when there is
    // no paired phone, or nothing to disconnect.
    bool Connect();
    bool Disconnect();
    // A call comes in from the number; the phone answers or hangs up (the
    // far end answers an outgoing call). False when not connected or no
    // call is there to answer or end.
    bool Ring(const std::string& number);
    bool Answer();
    bool Hangup();
    // The phone puts the call on hold (its audio goes, the call stays) or
    // takes it back. False when no call is talking or held.
    bool Hold();
    // The phone's phonebook: vCard text (kept in the media folder, if any).
    void SetContacts(std::string vcards);
    // The player's track titles, in order (kept likewise).
    void SetTracks(std::vector<std::string> titles);
    // Reads the phone book and the titles kept in the folder and keeps them
    // there from now on.
    void KeepMediaIn(const std::string& folder);
    bool Play(const std::string& title = {});
    bool Pause();
    // What the player streams to the module now: the title, and the WAV
    // file of the desktop that its track names (empty: none). Nothing while
    // it does not stream.
    struct Playing {
        std::string title;
        std::string wave;
    };
    std::optional<Playing> Streaming() const;
    // A track line that names a WAV file (it ends in ".wav") plays that
    // file, under the file's name without its folder and ending.
    static std::string TitleOfLine(const std::string& line);
    static bool IsWaveLine(const std::string& line);

    // The audio processor whose inputs decide whether the call is heard.
    void FollowAudio(const std::shared_ptr<CAudioProcessor>& audio);
    // Blocks of the voice let through so far.
    int VoiceBlocks() const;
    // Blocks of the ring let through so far.
    int RingBlocks() const;

    // ---- faults ----
    // The phone goes away after this many bytes of the next phonebook
    // download (-1: never): the plan's rule for short.
    void CutDownloadAfter(long bytes);

    // ---- what happened ----
    std::vector<BYTE> Commands() const; // the command codes taken, in order
    std::string Dialled() const;        // the last number the unit dialled
    std::vector<std::string> Pairings() const;
    bool IsConnected() const;
    Call CallState() const;
    std::array<int, 3> Levels() const;
    std::string Status() const;

    // Adds the verb "phone" and its status line to the console.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);
    static bool CheckVerb(const std::vector<std::string>& words, std::string* error);
    std::string RunVerb(const std::vector<std::string>& words);

    static Address AddressOf(const std::string& name);

protected:
    void Receive(const BYTE* data, std::size_t size) override;

private:
    struct Pairing {
        std::string name;
        Address address;
    };

    void TakeCommands();
    void Handle(BYTE code, const std::vector<BYTE>& payload);
    // Answers a refused command with its failure reply, if it has one.
    void Refuse(BYTE code);
    void HandleLink(BYTE code, const std::vector<BYTE>& payload);
    void HandleCall(BYTE code, const std::vector<BYTE>& payload);
    void HandlePlayer(BYTE code);
    std::string TrackTitle(int track) const;
    void Emit(BYTE code, std::vector<BYTE> payload = {});
    void EmitHf(int state);
    void EmitA2dp(int state);
    void EmitNamed(BYTE code, const std::string& name, const Address& address);
    bool ConnectLocked(const Address& address);
    // The module started up: the phone in reach that it is paired with
    // connects by itself a moment later.
    void ReconnectLaterLocked();
    void DisconnectLocked();
    void EndCallLocked();
    // A call that begins holds the music, as a phone does; its end plays
    // it on.
    void HoldMusicForCallLocked();
    void KeepPairingsLocked();
    void StartDownload();
    void Pump();
    const Pairing* FindPairing(const Address& address) const;
    void StartVoiceLocked();
    void VoiceTick();
    bool CallHeard() const;
    std::string FaultVerb(const std::vector<std::string>& words);

    mutable std::mutex m_lock;
    bool m_open = false;
    std::vector<BYTE> m_input;
    CRecord<BYTE> m_commands;

    // The module.
    std::array<int, 3> m_levels{0, 0, 0};
    std::vector<Pairing> m_pairings;
    bool m_searching = false;

    // The phone in reach.
    std::string m_name = "Wren Phone";
    bool m_connected = false;
    bool m_inReach = false; // the phone is near the car (its console connect, until its disconnect)
    int m_hf = 2;
    int m_a2dp = 0;
    int m_avrcp = 1;
    int m_pb = 0;
    Call m_call = Call::None;
    std::string m_number;
    std::string m_dialled;
    bool m_audioOnPhone = false;
    bool m_musicHeldForCall = false; // the music was streaming when the call began
    std::string m_title = "Track 1";
    int m_track = 1;
    std::vector<std::string> m_tracks;
    std::string m_contacts;
    std::string m_mediaFolder;  // empty: the media are not kept
    std::vector<BYTE> m_stream; // phonebook bytes not yet taken by the port
    bool m_streaming = false;
    long m_cutAfter = -1;
    long m_streamed = 0;

    // The voice of the call.
    std::weak_ptr<CAudioProcessor> m_audio;
    CCallVoice m_voice;
    int m_voiceBlocks = 0;
    CRingTone m_ring;
    int m_ringBlocks = 0;
    bool m_voiceRuns = false;    // the voice's (or the ring's) blocks are scheduled
    const char m_voiceOwner = 0; // the voice's own slot at the scheduler
};

} // namespace sim
