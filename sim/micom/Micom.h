// The main micom behind the driver "NEC1:", one peer with two parts: its
// run-time part (MicomRunTime.h: the status word, the requests and the kept
// blocks) and its loader (MicomLoader.h: the firmware download and the
// reset). The peer itself takes the window registration (answered with the
// driver's version), hands every other code to the part that serves it,
// and posts the board's changes of ACC, tail lamp and reverse gear, the keys
// and the end of a tilt move as "AP_MSG_NEC_2_SHELL". Its tilt part
// (MicomTilt.h) moves the screen on the unit's tilt commands; its steering
// part (MicomSteering.h) decodes the steering-wheel keys and learns them
// (`swkey NAME` presses a wheel button). Its tuner part
// (MicomTuner.h) takes the tuner frames read and written on the driver and
// the tuner's power; it signals its search reports on the named event
// "NECMICOM_RADIO_CMD_END_EVENT" and its stereo indication as a notice.
//
// Tests make it misbehave through its fault plan (BoardDevice.h) and the
// loader's refusals.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/MicomDriver.h"
#include "sim/kit/BoardCommand.h"
#include "sim/kit/BoardDevice.h"
#include "sim/micom/MicomLoader.h"
#include "sim/micom/MicomRunTime.h"
#include "sim/micom/MicomSteering.h"
#include "sim/micom/MicomTilt.h"
#include "sim/micom/MicomTuner.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class CMicom : public CBoardDevice {
public:
    static constexpr DWORD kDefaultDriverVersion = 0x00010203;
    // The micom firmware's version, as its four bytes answer it.
    static constexpr BYTE kFirmwareVersion[4] = {1, 0, 8, 2};

    using FirmwareState = CMicomLoader::FirmwareState;
    using Block0 = CMicomRunTime::Block0;
    using TextBlock = CMicomRunTime::TextBlock;

    // A micom whose blocks live only in memory, or in the state file (see
    // MicomRunTime.h; the tilt's angles beside it, in "<file>-tilt", the
    // steering keys' set in "<file>-swkey").
    explicit CMicom(std::string stateFile = {});

    // Registers a new micom under "NEC1:" and returns it.
    // The last copy of the pointer going removes it again (Install.h);
    // Uninstall removes whatever is installed now.
    [[nodiscard]] static std::shared_ptr<CMicom> Install(std::string stateFile = {});
    static void Uninstall();
    static DWORD Block0Sum(const Block0& block) { return CMicomRunTime::Block0Sum(block); }

    CMicomRunTime& RunTime() { return m_runTime; }
    CMicomLoader& Loader() { return m_loader; }
    CMicomTuner& Tuner() { return m_tuner; }
    CMicomTilt& Tilt() { return m_tilt; }
    CMicomSteering& Steering() { return m_steering; }
    // The key notice's code of a steering key of the learned set.
    static MicomKey SteeringKey(int code);

    // The board's inputs. Each changes the status word and, when it changed
    // something, posts its notice.
    void SetAcc(bool on);
    void SetTailLamp(bool on);
    void SetReverseGear(bool on);
    void SetStatusBit(MicomStatusBit bit, bool on) { m_runTime.SetStatusBit(bit, on); } // no notice
    // A key: down, then up; encoder steps post one notice.
    void KeyDown(MicomKey key);
    void KeyUp(MicomKey key);
    // A key pressed and let go holdMs after the unit took its going down
    // (PostedPair.h), so that the unit sees it held as long as it was
    // pressed however late the board or the unit comes to it. On the real
    // clock it returns once the unit took the release, at the latest
    // kLetGoWaitMs after the hold (a unit that far behind is not waited
    // for, and the console answers within wrenctl's 5 s beyond the hold;
    // the release stays queued for the unit); under a manual clock at once
    // (the test moves the clock).
    void Press(MicomKey key, DWORD holdMs);
    static constexpr DWORD kLetGoWaitMs = 3000;
    void Encoder(bool up);
    void TiltMoveEnd(DWORD position);
    // Any notice, for what the helpers above do not cover.
    void Notify(MicomNotice notice, DWORD value);

    // The parts' own, for the callers that knew the micom as one.
    void RefuseLine(int line, DWORD error) { m_loader.RefuseLine(line, error); }
    void RefuseStart(DWORD error) { m_loader.RefuseStart(error); }
    DWORD Status() const { return m_runTime.Status(); }
    Block0 StoredBlock0() const { return m_runTime.StoredBlock0(); }
    TextBlock StoredTextBlock() const { return m_runTime.StoredTextBlock(); }
    // Puts a block in as if written earlier (checksum not checked), and
    // keeps it in the state file.
    void PutBlock0(const Block0& block) { m_runTime.PutBlock0(block); }
    int Backlight() const { return m_runTime.Backlight(); }
    int AmpMute() const { return m_runTime.AmpMute(); }
    int Setting() const { return m_runTime.Setting(); }
    int IntroSound() const { return m_runTime.IntroSound(); }
    std::array<BYTE, 2> State2() const { return m_runTime.State2(); }
    int Alives() const { return m_runTime.Alives(); }
    int Inits() const { return m_runTime.Inits(); }
    int RtcSets() const { return m_runTime.RtcSets(); }
    FirmwareState State() const { return m_loader.State(); }
    std::vector<std::string> Lines() const { return m_loader.Lines(); }
    int UpgradeStarts() const { return m_loader.UpgradeStarts(); }
    int UpgradeEnds() const { return m_loader.UpgradeEnds(); }
    std::vector<DWORD> Resets() const { return m_loader.Resets(); }
    // What the unit does when the micom resets it (its processor restarts):
    // run by the reset request, after it was recorded. Without it the reset
    // is only recorded (Resets), as the tests that hold the micom want.
    void OnReset(std::function<void()> restart);
    std::map<DWORD, BYTE> Firmware() const { return m_loader.Firmware(); }

    // The console verbs and status lines this peer answers; they stay while
    // the entries live (the peer must outlive them).
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

protected:
    BOOL Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned) override;
    // The tuner's frames.
    BOOL Read(BYTE* buffer, DWORD size, DWORD* read) override;
    BOOL Write(const BYTE* data, DWORD size, DWORD* written) override;

private:
    BOOL Register(const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned);
    // Sets the status bit and posts the notice when the bit changed.
    void Change(MicomStatusBit bit, bool on, MicomNotice notice, DWORD value);

    CMicomRunTime m_runTime;
    CMicomLoader m_loader;
    CMicomTuner m_tuner;
    CMicomTilt m_tilt;
    CMicomSteering m_steering;
    std::mutex m_resetLock;
    std::function<void()> m_onReset;
};

} // namespace sim
