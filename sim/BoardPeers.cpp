#include "sim/BoardPeers.h"

#include "sim/BoardConsole.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/audio/DmbSound.h"
#include "sim/audio/IpodSound.h"
#include "sim/audio/Microphone.h"
#include "sim/audio/PhoneSound.h"
#include "sim/audio/TunerSound.h"
#include "sim/car/CarModel.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/car/Display.h"
#include "sim/car/GpsReceiver.h"
#include "sim/car/RemoteControl.h"
#include "sim/media/DmbModule.h"
#include "sim/media/DmbRunTime.h"
#include "sim/media/DmbVideo.h"
#include "sim/media/DvdDeck.h"
#include "sim/media/DvdVideo.h"
#include "sim/media/FlashStore.h"
#include "sim/media/Ipod.h"
#include "sim/media/IpodVideo.h"
#include "sim/media/VideoInputs.h"
#include "sim/micom/Micom.h"
#include "sim/micom/MicomTunerConsole.h"
#include "sim/phone/BluetoothModule.h"
#include "sim/phone/BluetoothPhone.h"
#include "sim/programs/NaviProgram.h"
#include "sim/programs/VoiceController.h"

#include <algorithm>
#include <filesystem>
#include <memory>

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
        // The amplifier behind the processor mutes on the micom's line.
        Peer<CAudioProcessor>("ASP1:", kUnit, "",
                              [](Board& board, Path) {
                                  auto audio = CAudioProcessor::Install();
                                  CMicom& micom = board.Get<CMicom>("NEC1:");
                                  audio->SetAmplifierMute(micom.AmpMute() == 1);
                                  micom.RunTime().OnAmpMute([weak = std::weak_ptr<CAudioProcessor>(audio)](bool muted) {
                                      if (const auto processor = weak.lock())
                                          processor->SetAmplifierMute(muted);
                                  });
                                  return audio;
                              }),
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
        // The capture port and the inputs behind it (AUX, cameras).
        Peer<CVideoInputs>("video", kUnit, "board/video.inputs",
                           [](Board& board, Path state) {
                               return CVideoInputs::Install(board.Shared<CAudioProcessor>("ASP1:"),
                                                            board.Get<CConnectionStatus>("CST1:"),
                                                            &board.Get<CCarModel>("car"), state);
                           }),
        // Plugged in again with the folder it held when the board went.
        Peer<CIpod>("COM2:", kUnit, "board/ipod.state",
                    [](Board& board, Path state) {
                        auto ipod = CIpod::Install(board.Shared<CConnectionStatus>("CST1:"), state);
                        // Its films show on the capture port's iPod input.
                        board.Get<CVideoInputs>("video").Join(std::make_unique<CIpodVideo>(ipod));
                        return ipod;
                    }),
        // The iPod's track, heard while the audio processor is on its input.
        Peer<CIpodSound>("ipod sound", kUnit, "",
                         [](Board& board, Path) {
                             return std::make_shared<CIpodSound>(board.Get<CIpod>("COM2:"),
                                                                 board.Shared<CAudioProcessor>("ASP1:"));
                         }),
        Peer<CGpsReceiver>("COM4:", kUnit, "", [](Board&, Path) { return CGpsReceiver::Install(); }),
        Peer<CDisplay>("display", kUnit, "", [](Board&, Path) { return CDisplay::Install(); }),
        // Its medium, board/DSK1.flash, it keeps itself.
        Peer<CFlashStore>("DSK1:", kUpdater, "", [](Board&, Path) { return CFlashStore::Install(); }),
        Peer<CDmbModule>("DMB1:", kBoth, "", [](Board&, Path) { return CDmbModule::Install(); }),
        // The DMB module's tuner side, joined to the module behind "DMB1:".
        Peer<CDmbRunTime>("COM1:", kUnit, "board/dmb.channels",
                          [](Board& board, Path state) {
                              auto runTime = CDmbRunTime::Install(board.Shared<CDmbModule>("DMB1:"), state);
                              // Its television services show on the capture port's DMB input.
                              board.Get<CVideoInputs>("video").Join(std::make_unique<CDmbVideo>(runTime));
                              return runTime;
                          }),
        Peer<CDmbSound>("dmb sound", kUnit, "",
                        [](Board& board, Path) {
                            return std::make_shared<CDmbSound>(board.Get<CDmbRunTime>("COM1:"),
                                                               board.Shared<CAudioProcessor>("ASP1:"));
                        }),
        // The disc in its slot is kept; the slot reports to the connection status.
        Peer<CDvdDeck>("DVD1:", kUnit, "board/dvd.state",
                       [](Board& board, Path state) {
                           auto deck = CDvdDeck::Install(state, board.Shared<CConnectionStatus>("CST1:"));
                           // Its video output is the capture port's DVD input.
                           board.Get<CVideoInputs>("video").Join(std::make_unique<CDvdVideo>(deck));
                           return deck;
                       }),
        Peer<CDvdDeck>("DVD1:", kUpdater, "", [](Board&, Path) { return CDvdDeck::Install(); }),
        Peer<CBluetoothModule>("COM3:", kUpdater, "", [](Board&, Path) { return CBluetoothModule::Install(); }),
    };
}

std::vector<std::string> BoardDriverNames()
{
    std::vector<std::string> names;
    for (const PeerRow& row : BoardPeers())
        // A driver both boards have (the DVD deck) is named once.
        if (row.device && std::find(names.begin(), names.end(), row.name) == names.end())
            names.push_back(row.name);
    return names;
}

} // namespace sim
