#include "sim/BoardPeers.h"

#include "sim/BoardConsole.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/audio/Microphone.h"
#include "sim/audio/PhoneSound.h"
#include "sim/audio/TunerSound.h"
#include "sim/car/CarModel.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/car/Display.h"
#include "sim/car/GpsReceiver.h"
#include "sim/car/RemoteControl.h"
#include "sim/media/DmbModule.h"
#include "sim/media/DvdDeck.h"
#include "sim/media/FlashStore.h"
#include "sim/media/Ipod.h"
#include "sim/micom/Micom.h"
#include "sim/micom/MicomTunerConsole.h"
#include "sim/phone/BluetoothModule.h"
#include "sim/phone/BluetoothPhone.h"
#include "sim/programs/NaviProgram.h"
#include "sim/programs/VoiceController.h"

#include <filesystem>

namespace sim {

std::vector<PeerRow> BoardPeers(const BoardOptions& options)
{
    constexpr unsigned kUnit = static_cast<unsigned>(BoardKind::Unit);
    constexpr unsigned kUpdater = static_cast<unsigned>(BoardKind::Updater);
    constexpr unsigned kBoth = BoardKind::Unit | BoardKind::Updater;
    using Board = CPeerSet;
    using Path = const std::string&;
    return {
        // A car on a desk; what it sets at its start is no message of the test's.
        Peer<CCarModel>("car", kUnit, "",
                        [](Board& board, Path) {
                            auto car = std::make_shared<CCarModel>(board.Get<CMicom>("NEC1:"),
                                                                   board.Get<CConnectionStatus>("CST1:"));
                            board.Get<CConnectionStatus>("CST1:").ClearRecord();
                            return car;
                        }),
        Peer<CMicom>("NEC1:", kBoth, "board/NEC1.state", [](Board&, Path state) { return CMicom::Install(state); }),
        Peer<CMicomTunerConsole>("tuner", kUnit, "board/tuner.stations",
                                 [](Board& board, Path state) {
                                     auto tuner = std::make_shared<CMicomTunerConsole>(
                                         board.Get<CMicom>("NEC1:").Tuner(), state);
                                     tuner->Load();
                                     return tuner;
                                 }),
        Peer<CConnectionStatus>("CST1:", kUnit, "", [](Board&, Path) { return CConnectionStatus::Install(); }),
        Peer<CRemoteControl>("RMT1:", kUnit, "", [](Board&, Path) { return CRemoteControl::Install(); }),
        Peer<CBoardConsole>(
            "board", kUnit, "",
            [options](Board& board, Path) { return std::make_shared<CBoardConsole>(board, options.followLog); }),
        Peer<CNaviProgram>("navi", kUnit, "",
                           [](Board&, Path) {
                               auto navi = std::make_shared<CNaviProgram>();
                               navi->Install();
                               return navi;
                           }),
        Peer<CVoiceController>("voice", kUnit, "",
                               [](Board&, Path) {
                                   auto voice = std::make_shared<CVoiceController>();
                                   voice->Install();
                                   return voice;
                               }),
        Peer<CMicrophone>("microphone", kUnit, "board/microphone.state",
                          [](Board&, Path state) { return CMicrophone::Install(state); }),
        Peer<CAudioProcessor>("ASP1:", kUnit, "", [](Board&, Path) { return CAudioProcessor::Install(); }),
        // The phone book and the player's titles beside each other.
        Peer<CBluetoothPhone>("COM3:", kUnit, "board/phone.vcf",
                              [](Board& board, Path state) {
                                  auto phone = CBluetoothPhone::Install();
                                  phone->FollowAudio(board.Shared<CAudioProcessor>("ASP1:"));
                                  phone->KeepMediaIn(std::filesystem::path(state).parent_path().string());
                                  return phone;
                              }),
        Peer<CTunerSound>("tuner sound", kUnit, "",
                          [](Board& board, Path) {
                              return std::make_shared<CTunerSound>(board.Get<CMicom>("NEC1:").Tuner(),
                                                                   board.Shared<CAudioProcessor>("ASP1:"));
                          }),
        Peer<CPhoneSound>("phone sound", kUnit, "",
                          [](Board& board, Path) {
                              return std::make_shared<CPhoneSound>(board.Get<CBluetoothPhone>("COM3:"),
                                                                   board.Shared<CAudioProcessor>("ASP1:"));
                          }),
        // Plugged in again with the folder it held when the board went.
        Peer<CIpod>(
            "COM2:", kUnit, "board/ipod.state",
            [](Board& board, Path state) { return CIpod::Install(board.Shared<CConnectionStatus>("CST1:"), state); }),
        Peer<CGpsReceiver>("COM4:", kUnit, "", [](Board&, Path) { return CGpsReceiver::Install(); }),
        Peer<CDisplay>("display", kUnit, "", [](Board&, Path) { return CDisplay::Install(); }),
        // Its medium, board/DSK1.flash, it keeps itself.
        Peer<CFlashStore>("DSK1:", kUpdater, "", [](Board&, Path) { return CFlashStore::Install(); }),
        Peer<CDmbModule>("DMB1:", kBoth, "", [](Board&, Path) { return CDmbModule::Install(); }),
        Peer<CDvdDeck>("DVD1:", kUpdater, "", [](Board&, Path) { return CDvdDeck::Install(); }),
        Peer<CBluetoothModule>("COM3:", kUpdater, "", [](Board&, Path) { return CBluetoothModule::Install(); }),
    };
}

std::vector<std::string> BoardDriverNames()
{
    std::vector<std::string> names;
    for (const PeerRow& row : BoardPeers())
        if (row.device)
            names.push_back(row.name);
    return names;
}

} // namespace sim
