// The board a unit runs on: every peer of the table (BoardPeers.h) that the
// unit's board has - the micom "NEC1:" (its status block kept in
// board/NEC1.state under the unit root), the audio processor "ASP1:", the
// connection status "CST1:", the remote control "RMT1:", the DMB module
// "DMB1:", the DVD deck "DVD1:" (the disc in its slot kept in
// board/dvd.state), the car's microphone behind the wave input, the Bluetooth module
// with its phone on "COM3:" (its phone book and player's titles kept in
// board/phone.vcf and board/phone.tracks), the GPS receiver on "COM4:" and
// the display driver's escapes, registered with the platform; the
// navigation program and the voice controller, installed to start from a
// card that holds them; and the board console's side: the control command
// "board", which takes the console's words (see BoardCommand.h), works the
// board's inputs and answers.
//
// The board starts as a car on a desk (CarModel.h), no cards.
#pragma once

#include "sim/BoardConsole.h"
#include "sim/BoardPeers.h"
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
#include "sim/micom/Micom.h"
#include "sim/phone/BluetoothPhone.h"
#include "sim/programs/NaviProgram.h"
#include "sim/programs/VoiceController.h"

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
    // The peers of the rows given, in place of the board's own table.
    explicit CBoard(std::vector<PeerRow> rows);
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

    CMicom& Micom() { return m_peers.Get<CMicom>("NEC1:"); }
    CAudioProcessor& Audio() { return m_peers.Get<CAudioProcessor>("ASP1:"); }
    CConnectionStatus& Connection() { return m_peers.Get<CConnectionStatus>("CST1:"); }
    CRemoteControl& Remote() { return m_peers.Get<CRemoteControl>("RMT1:"); }
    CGpsReceiver& Gps() { return m_peers.Get<CGpsReceiver>("COM4:"); }
    CDisplay& Display() { return m_peers.Get<CDisplay>("display"); }
    CNaviProgram& Navi() { return m_peers.Get<CNaviProgram>("navi"); }
    CVoiceController& Voice() { return m_peers.Get<CVoiceController>("voice"); }
    CCarModel& Car() { return m_peers.Get<CCarModel>("car"); }
    // The car's microphone behind the wave input (what it hears in
    // board/microphone.state).
    CMicrophone& Microphone() { return m_peers.Get<CMicrophone>("microphone"); }
    CBluetoothPhone& Phone() { return m_peers.Get<CBluetoothPhone>("COM3:"); }
    CTunerSound& TunerSound() { return m_peers.Get<CTunerSound>("tuner sound"); }
    CPhoneSound& PhoneSound() { return m_peers.Get<CPhoneSound>("phone sound"); }
    // Every peer of the board by its row's name.
    CPeerSet& Peers() { return m_peers; }
    // The verbs and status lines of the console, as the peers added them;
    // a peer added later (a role of the micom, say) adds its own here.
    CConsoleRegistry& Console() { return m_console; }

    // The host folder of a card's drive under the unit root.
    static std::string CardFolder(BoardCard card) { return CBoardConsole::CardFolder(card); }

private:
    CConsoleRegistry m_console; // outlives the peers' entries
    CPeerSet m_peers;
    std::vector<CConsoleRegistry::CEntry> m_consoleEntries; // go before the peers
    std::mutex m_runLock;                                   // one console command at a time
    bool m_serving = false;
};

} // namespace sim
