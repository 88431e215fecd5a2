// The micom's run-time part: the status word (ACC, tail lamp, rear camera,
// start-up and auto-light bits), the backlight, amplifier mute, clock,
// state, alive, setting, init, intro and engineering-screen requests, and the status block
// (Block0) with the text block, which the micom keeps across power cycles:
// with a state file they are kept in it (written under a temporary name and
// renamed, so that a power cut leaves the old blocks or the new ones), so
// they survive a restart of the unit. As the micom takes a block into its
// own memory and writes its flash later, a written block is taken at once
// and kept by the micom's keeper thread: writes that come faster than the
// medium takes them are kept together, the last one always, and the micom
// ends only once what was written is kept. A written status block is taken only
// when its checksum (the byte sum of its first 136 bytes, at byte 136) is
// right.
//
// One part of the micom peer (Micom.h), beside its loader; a tuner part
// would stand beside them the same way.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/MicomDriver.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

class CMicomRunTime {
public:
    using Block0 = std::array<BYTE, kMicomBlock0Size>;
    using TextBlock = std::array<BYTE, kMicomTextBlockSize>;

    // Blocks only in memory (all zero at first), or in the state file
    // (created when a block is first written; a file of the wrong size
    // reads as absent).
    explicit CMicomRunTime(std::string stateFile);
    // Waits until the blocks written are kept.
    ~CMicomRunTime();
    CMicomRunTime(const CMicomRunTime&) = delete;
    CMicomRunTime& operator=(const CMicomRunTime&) = delete;

    // The byte sum of the first 136 bytes, as the block's checksum.
    static DWORD Block0Sum(const Block0& block);

    // Answers a run-time code (ERROR_INVALID_FUNCTION for any other). A
    // block write answers ERROR_WRITE_FAULT when the keeping of the blocks
    // written before it failed (the new block is taken and kept again).
    BOOL Control(MicomIoctl code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned);

    void SetStatusBit(MicomStatusBit bit, bool on);
    DWORD Status() const;
    Block0 StoredBlock0() const;
    TextBlock StoredTextBlock() const;
    // Puts the status block and returns once it is kept.
    void PutBlock0(const Block0& block);
    int Backlight() const;
    int AmpMute() const;
    // Told each accepted write of the amplifier's mute line (1: muted), on
    // the writer's thread, without the micom's lock held.
    void OnAmpMute(std::function<void(bool)> listener);
    int Setting() const;
    int IntroSound() const;
    // The engineering screen's word: 0 while it is shown, 1 after; -1 never sent.
    int SendAlive() const;
    std::array<BYTE, 2> State2() const;
    int Alives() const;
    int Inits() const;
    int RtcSets() const;

private:
    BOOL OneByte(const BYTE* in, DWORD inSize, int* value);
    // The kept blocks' reads and writes (m_lock held).
    BOOL BlockControl(MicomIoctl code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned);
    void LoadState();
    // A save of the blocks as they are now is due (m_lock held); false when
    // the save before it failed.
    bool SaveSoon();
    // The keeper thread: saves the blocks whenever a save is due.
    void Keep();

    mutable std::mutex m_lock;
    std::string m_stateFile;
    std::uint64_t m_written = 0; // the blocks' writes, counted
    std::uint64_t m_saved = 0;   // the write the state file holds
    bool m_saveFailed = false;   // the last save did not reach the medium
    bool m_ending = false;
    std::condition_variable m_due;
    std::condition_variable m_kept;
    std::thread m_keeper; // started with the first save
    DWORD m_status = static_cast<DWORD>(MicomStatusBit::Acc);
    Block0 m_block0{};
    TextBlock m_text{};
    int m_backlight = -1;
    int m_ampMute = -1;
    std::function<void(bool)> m_ampListener;
    int m_setting = -1;
    int m_intro = -1;
    int m_sendAlive = -1;
    std::array<BYTE, 2> m_state2{};
    int m_alives = 0;
    int m_inits = 0;
    int m_rtcSets = 0;
};

} // namespace sim
