// The board a unit runs on: the micom "NEC1:" (its status block kept in
// board/NEC1.state under the unit root), the audio processor "ASP1:", the
// connection status "CST1:", the remote control "RMT1:" and the DMB module
// "DMB1:", the car's microphone behind the wave input, the Bluetooth module
// with its phone on "COM3:" (its phone book and player's titles kept in
// board/phone.vcf and board/phone.tracks), the GPS receiver on "COM4:" and
// the display driver's escapes,
// registered with the platform; the navigation program and the voice
// controller, installed to start from a card that holds them; and the
// board console's side: the
// control command "board", which takes the console's words (see
// BoardCommand.h), works the board's inputs and answers.
//
// The board starts as a car on a desk (CarModel.h), no cards.
#pragma once

#include "platform/base/Debug.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/audio/Microphone.h"
#include "sim/audio/PhoneSound.h"
#include "sim/audio/TunerSound.h"
#include "sim/car/CarModel.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/car/Display.h"
#include "sim/car/GpsReceiver.h"
#include "sim/car/RemoteControl.h"
#include "sim/kit/BoardCommand.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/media/DmbModule.h"
#include "sim/micom/Micom.h"
#include "sim/micom/MicomTunerConsole.h"
#include "sim/phone/BluetoothPhone.h"
#include "sim/programs/NaviProgram.h"
#include "sim/programs/VoiceController.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class CBoard {
public:
    // While the reverse gear is in, the rear camera's picture is on this
    // video plane (above the planes of the unit's own videos).
    static constexpr int kCameraPlane = CCarModel::kCameraPlane;

    // Installs the devices under the unit root open now (UnitRoot()).
    // followLog: keep the debug output for the console's log command, from
    // its first use on (the output still goes where it went).
    explicit CBoard(bool followLog = false);
    ~CBoard();
    CBoard(const CBoard&) = delete;
    CBoard& operator=(const CBoard&) = delete;

    // Registers the control command "board" (the board must outlive it:
    // Stop, or the destructor, removes it).
    void ServeConsole();
    void StopConsole();

    // Runs one console command; the reply starts with "OK" or "ERR".
    std::string Run(const std::vector<std::string>& words);
    // A hard key of the desktop window's keyboard went down or up
    // (DesktopKeyName): the board's key goes down or up, the encoder steps.
    void DesktopKey(int key, bool down);

    CMicom& Micom() { return *m_micom; }
    CAudioProcessor& Audio() { return *m_audio; }
    CConnectionStatus& Connection() { return *m_connection; }
    CRemoteControl& Remote() { return *m_remote; }
    CGpsReceiver& Gps() { return *m_gps; }
    CDisplay& Display() { return *m_display; }
    CNaviProgram& Navi() { return *m_navi; }
    CVoiceController& Voice() { return *m_voice; }
    CCarModel& Car() { return *m_car; }
    // The car's microphone behind the wave input (what it hears in
    // board/microphone.state).
    CMicrophone& Microphone() { return *m_microphone; }
    CBluetoothPhone& Phone() { return *m_phone; }
    CTunerSound& TunerSound() { return *m_tunerSound; }
    CPhoneSound& PhoneSound() { return *m_phoneSound; }
    // The verbs and status lines of the console, as the peers added them;
    // a peer added later (a role of the micom, say) adds its own here.
    CConsoleRegistry& Console() { return m_console; }

    // The host folder of a card's drive under the unit root.
    static std::string CardFolder(BoardCard card);

private:
    // The board's own verbs (cards, the touch screen, screenshots, the
    // unit's log and records) and status lines (the view, the volume, the
    // storages).
    void AddOwnConsole();
    std::string Touches(const BoardCommand& command);
    std::string Log();
    std::string UnitStatus();
    std::string Storages();
    std::string CardInsert(BoardCard card, const std::string& folder, bool withNavi);
    std::string CardRemove(BoardCard card);
    void SetCard(BoardCard card, bool in);
    std::string Calls(const std::string& driver);
    std::string Posts();
    std::string Settings();
    std::string ScreenshotPart(long shot, long offset);

    std::shared_ptr<CMicom> m_micom;
    std::unique_ptr<CMicomTunerConsole> m_tunerConsole; // the console's tuner verbs
    std::shared_ptr<CAudioProcessor> m_audio;
    std::shared_ptr<CConnectionStatus> m_connection;
    std::shared_ptr<CRemoteControl> m_remote;
    std::shared_ptr<CGpsReceiver> m_gps;
    std::shared_ptr<CDisplay> m_display;
    std::shared_ptr<CDmbModule> m_dmb;
    std::shared_ptr<CMicrophone> m_microphone;
    std::shared_ptr<CBluetoothPhone> m_phone;
    std::unique_ptr<CTunerSound> m_tunerSound; // the tuned station heard; goes before the tuner
    std::unique_ptr<CPhoneSound> m_phoneSound; // the phone's music heard; goes before the phone
    std::unique_ptr<CCarModel> m_car;
    std::unique_ptr<CNaviProgram> m_navi;
    std::unique_ptr<CVoiceController> m_voice;
    bool m_followLog = false;
    std::unique_ptr<platform::DebugFollower> m_log;
    std::string m_pendingLog;         // taken from the capture, not yet handed out
    std::mutex m_runLock;             // one console command at a time
    std::vector<std::uint8_t> m_shot; // the last screenshot's PNG bytes
    long m_shotNumber = 0;
    bool m_serving = false;
    CConsoleRegistry m_console;
    std::vector<CConsoleRegistry::CEntry> m_consoleEntries; // go before the peers
};

} // namespace sim
