// The DMB module behind the driver "DMB1:". Its run-time side, the tuner on
// "COM1:", is its own peer (DmbRunTime.h) joined to it: the driver's reset
// (DmbIoctl::Reset) resets it, and while the module is in its loader it is
// silent. The driver posts the module's audio change to the unit
// (PostAudioChange).
//
// Its loader, as the SPI link carries it: each write is one command frame,
// each read the response to the last one (DmbDriver.h): readied by the driver's
// control call, rebooted into its loader, told the image size, given the
// image in 12-byte blocks (each checked against its checksum word; a block
// sent again with the same sequence number is answered without being stored
// twice), then asked to check the image and
// to write it into its flash.
//
// Tests make it misbehave through its fault plan (BoardDevice.h; Frame
// rules keyed by the command id): the next responses to a command with a
// wrong sequence number, id or type (Garble with the Fault as detail), not
// at all (Silence: the read times out), or as if the frame had been garbled
// on the way (Garble, Fault::Garbled: refused, nothing stored); and an image
// check that reports the image bad.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/DmbDriver.h"
#include "sim/kit/BoardDevice.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {

class CDmbRunTime;

class CDmbModule : public CBoardDevice {
public:
    static constexpr DWORD kLoaderVersion = 0xF0000102;
    static constexpr DWORD kCapacity = 4u << 20;

    enum class Mode { Application, Ready, Loader };
    enum class Fault { WrongSequence, WrongId, WrongType, Silence, Garbled };

    // Installs a new one; the last copy of the pointer going removes it again
    // (Install.h). Uninstall removes whatever is installed now.
    [[nodiscard]] static std::shared_ptr<CDmbModule> Install();
    static void Uninstall();

    BOOL Read(BYTE* buffer, DWORD size, DWORD* read) override;
    BOOL Write(const BYTE* data, DWORD size, DWORD* written) override;

    // The next count responses to the command carry the fault.
    void Misbehave(DmbSpiCommand command, Fault fault, int count);
    // The image check reports the image bad while set.
    void FailImageCheck(bool fail);

    // The run-time side the module resets and silences.
    void JoinRunTime(std::weak_ptr<CDmbRunTime> runTime);
    // The driver's "TCC_TDMB_AUDIOCHANGE_MSG" to the unit.
    void PostAudioChange();

    Mode CurrentMode() const;
    // The bytes received for the image announced (at most its size).
    std::vector<BYTE> ReceivedImage() const;
    // The firmware in the module's flash (empty until an image was written).
    std::vector<BYTE> Flash() const;
    // Frames received by command id, resends included.
    int FramesOf(DmbSpiCommand command) const;
    // Data frames received again after they had been stored.
    int Duplicates() const;

protected:
    BOOL Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned) override;

private:
    void Answer(const DmbFrameWord& command, const std::vector<BYTE>& frame);
    bool Faulted(DmbSpiCommand command, Fault* fault);
    // The response: the command word with the type, then the payload.
    void Respond(const DmbFrameWord& command, DmbFrameType type, std::vector<DWORD> payload = {});
    bool TakeData(const DmbFrameWord& command, const std::vector<BYTE>& frame);

    mutable std::mutex m_lock;
    std::weak_ptr<CDmbRunTime> m_runTime;
    bool m_enteredLoader = false; // by the last frame: the run-time side falls silent
    Mode m_mode = Mode::Application;
    std::vector<BYTE> m_pending;
    bool m_hasPending = false;
    BYTE m_lastSequence = 0;
    std::vector<BYTE> m_lastFrame;
    DWORD m_size = 0;
    std::vector<BYTE> m_image;
    bool m_checked = false;
    bool m_failCheck = false;
    std::vector<BYTE> m_flash;
    std::map<BYTE, int> m_frames;
    int m_duplicates = 0;
};

} // namespace sim
