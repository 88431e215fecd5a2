/*
 * Builds the simulated board's peer table, in which each row names a peer (a driver such as
 * "NEC1:" or a console such as "tuner"), the board kinds that have it, its state file, and a
 * factory that receives the peer set and that state path. Factories reach other peers through
 * board.Get and board.Shared, so the peers are wired together here: sound peers follow the audio
 * processor, and the iPod, DMB and DVD peers join the video inputs' capture port. WithDemoFiles
 * then adds first-run demo files to four unit rows. BoardPeersUsage, BoardPathWords and
 * BoardDriverNames each rebuild the table and read one field from every row.
 */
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
#include <utility>

namespace sim {

namespace {

// Each peer's lines of the console's help.
constexpr const char* kMicomHelp
    = "tilt                       the screen's tilt: its angle and the angles the micom keeps\n"
      "tilt jam|free              the tilt motor stops where it is (and reports nothing), or runs again\n"
      "swkey                      the steering-wheel keys' decoding: the vehicle type, the learned keys\n"
      "swkey NAME                 presses the wheel's button NAME (seekup seekdown mode mute volup\n"
      "                           voldown power voice phoneoff phoneon): learned when the unit learns a\n"
      "                           key, else the key it is decoded as\n";
// Help for the tuner console row, whose stations persist in board/tuner.stations; that same path
// is also its demo file.
constexpr const char* kMicomTunerConsoleHelp
    = "tuner stations FM|AM F[:LEVEL[:stereo|mono[:REGION[:WAV]]]]...  the simulated tuner's stations;\n"
      "                           the tuned one is heard in the desktop window (its WAV file, or a tone)\n"
      "tuner list                 the stations of both bands and what the tuner is tuned to\n"
      "tuner fault none|fail|silent|wrong OFFSET  make the tuner misbehave\n";
// Help for the microphone row, whose state is kept in board/microphone.state.
constexpr const char* kMicrophoneHelp
    = "mic voice                  the car's microphone hears a talker\n"
      "mic file UNIT_PATH         the microphone hears a WAV file of the unit, round and round\n"
      "mic fail on|off            opening the wave input fails\n";
// Help for the audio processor "ASP1:", which has no state file of its own.
constexpr const char* kAudioProcessorHelp
    = "meter BAND|all DB          the level (-100..0 dB) the audio processor's level meter reads for\n"
      "                           band 1-7, or for every band\n"
      "meter silent on|off        the level meter's frames and reads fail\n";
// Help for the phone row "COM3:"; its contacts and tracks commands are also registered as path
// words, so their arguments are treated as paths.
constexpr const char* kBluetoothPhoneHelp
    = "phone pair NAME            a phone of that name pairs with the unit and connects\n"
      "phone connect|disconnect   the paired phone comes into reach or goes away\n"
      "phone ring NUMBER          a call comes in\n"
      "phone answer|hangup        the call is answered (or the far end answers) or ended\n"
      "phone hold                 the phone puts the call on hold, or takes it back\n"
      "phone contacts FILE.vcf    the phone's phonebook (whole vCards), served at the next download\n"
      "phone tracks FILE          the titles of the phone's player, one a line of UTF-8 text (a line\n"
      "                           naming a WAV file plays that file)\n"
      "phone play [TITLE]|pause   the phone's player\n"
      "phone fault none|silent|drop CODE|garble CODE|refuse CODE|cut BYTES\n"
      "                           make the Bluetooth module misbehave (refuse: the unit's commands\n"
      "                           of that code)\n";
// Help for the capture port and its inputs; the iPod, DMB and DVD peers join this peer as further
// inputs.
constexpr const char* kVideoInputsHelp
    = "aux on|off                 the AUX input's signal\n"
      "aux file UNIT_PATH|board/FILE|none\n"
      "                           what the AUX input plays, round and round (a video or sound file on\n"
      "                           the unit's drives, or one the board keeps under board/ of the unit\n"
      "                           root)\n"
      "camera front|rear on|off   a camera's signal\n"
      "camera front|rear picture UNIT_PATH   a camera shows a still picture (BMP, PNG, JPEG)\n"
      "camera front|rear scene parking|street   a camera shows a scene (the street moves)\n"
      "video                      the capture port: the input routed, the region, the plane, the\n"
      "                           frames carried, the last grab\n"
      "video fault none|nofilter|nopins|frozen|nograb|flap MS   make the video inputs misbehave\n";
// Help for the iPod row "COM2:"; "ipod attach" takes a path argument, matching that row's path
// words.
constexpr const char* kIpodHelp
    = "ipod attach FOLDER         an iPod holding the folder's songs and films (their tags) and .m3u\n"
      "                           playlists is plugged into the iPod connector\n"
      "ipod detach                the iPod is pulled\n"
      "ipod list                  the iPod's mode, selection, track and position\n"
      "ipod play|pause|next|previous  the iPod's own wheel\n"
      "ipod fault none|silent|nack CMD STATUS|drop CMD|garble CMD|split|long|noise|pending MS\n"
      "                           make the iPod misbehave (CMD: the unit's command, hexadecimal):\n"
      "                           refuse it, lose or garble its reply, cut replies across reads,\n"
      "                           send the long form or noise between frames, or another pending\n"
      "                           time in the mode entry\n";
// Help for the DMB runtime "COM1:"; the channel file it names is kept in board/dmb.channels, the
// row's state file and demo file.
constexpr const char* kDmbRunTimeHelp
    = "dmb channels FILE          the DMB/DAB broadcasts: regions, their ensembles and services\n"
      "                           (see docs/board.md), kept in board/dmb.channels\n"
      "dmb region NAME            the car moves into the region\n"
      "dmb level NAME LEVEL       a service's reception here (0-100; 0: off air)\n"
      "dmb list                   the region, the tuned service, its level, the scan\n"
      "dmb reconfig               the DMB driver tells the unit that the module's audio changed\n"
      "dmb fault none|silent|error CMD|other CMD|noecho|noise|split|scanbegin|scanstep N|listcut\n"
      "                           make the DMB module misbehave (CMD: version band channel status\n"
      "                           text scan stop list)\n";
// Help for the unit's DVD deck only; the updater's "DVD1:" row carries no help.
constexpr const char* kDvdDeckHelp
    = "disc                       the DVD deck: its tray, loader, disc, power, mode, settings and what\n"
      "                           plays (title, chapter or track, elapsed, play state, speed; a DVD's\n"
      "                           menu shown and its button, its audio, subtitle and angle streams)\n"
      "disc insert FOLDER         a disc (the folder; its disc.txt tells its kind, a DVD's titles, streams\n"
      "                           and menu) is pushed into the slot\n"
      "disc remove                the ejected disc is taken out of the slot\n"
      "disc fault none|silent|sum|len|drop CMD|late MS|mode|nostart\n"
      "                           make the deck misbehave: no answers, a wrong SUM or LEN, the answer\n"
      "                           to command CMD left out once, answers held back MS, mode 1 at the\n"
      "                           next power-on, a disc that cannot start\n";

// The unit's board plays something on every source on a first run: these
// state files start as the demo's when none is stored.
std::vector<PeerRow> WithDemoFiles(std::vector<PeerRow> rows)
{
    // Pairs of row name and demo file; these are the four sources that have something to play on a
    // first run.
    const std::pair<const char*, const char*> demoFiles[] = {
        {"tuner", "board/tuner.stations"},
        {"COM3:", "board/phone.tracks"},
        {"video", "board/video.inputs"},
        {"COM1:", "board/dmb.channels"},
    };
    // A row gains a demo file only when its boards value is exactly the unit. For "COM3:", the
    // unit's phone row matches but the updater's Bluetooth module row does not, and a row built
    // for both kinds would be skipped.
    for (PeerRow& row : rows)
        for (const auto& [name, file] : demoFiles)
            if (row.name == name && row.boards == static_cast<unsigned>(BoardKind::Unit))
                row.demoFiles.emplace_back(file);
    // The rows are returned in their original order; only demoFiles changes.
    return rows;
}

} // namespace

// Every factory captures nothing except the options, which only the board console uses
// (followLog). Two names, "DVD1:" and "COM3:", each appear twice, once per board kind, with
// different factories.
std::vector<PeerRow> BoardPeers(const BoardOptions& options)
{
    // The kind bits are cast to unsigned so they can be compared with and masked against
    // PeerRow::boards.
    constexpr unsigned kUnit = static_cast<unsigned>(BoardKind::Unit);
    constexpr unsigned kUpdater = static_cast<unsigned>(BoardKind::Updater);
    // Both bits set: the row belongs to the unit and the updater (the micom "NEC1:" and the DMB
    // module "DMB1:").
    constexpr unsigned kBoth = BoardKind::Unit | BoardKind::Updater;
    using Board = CPeerSet;
    using Path = const std::string&;
    // The whole list is passed through WithDemoFiles before it is returned, so callers always see
    // the demo files already attached.
    return WithDemoFiles({
        // A car on a desk; what it sets at its start is no message of the test's.
        Peer<CCarModel>("car", kUnit, "",
                        [](Board& board, Path) {
                            // The car model gets the micom and the connection status; Get is
                            // called for both even though their rows come later in the list.
                            auto car = std::make_shared<CCarModel>(board.Get<CMicom>("NEC1:"),
                                                                   board.Get<CConnectionStatus>("CST1:"));
                            // The connection status record is cleared after the car is built, so
                            // whatever the car sets while starting up is not recorded as one of
                            // the test's messages.
                            board.Get<CConnectionStatus>("CST1:").ClearRecord();
                            return car;
                        }),
        WithHelp(
            Peer<CMicom>("NEC1:", kBoth, "board/NEC1.state", [](Board&, Path state) { return CMicom::Install(state); }),
            kMicomHelp),
        WithHelp(Peer<CMicomTunerConsole>("tuner", kUnit, "board/tuner.stations",
                                          [](Board& board, Path state) {
                                              // The tuner console wraps the micom's tuner and is
                                              // given the state path "board/tuner.stations".
                                              auto tuner = std::make_shared<CMicomTunerConsole>(
                                                  board.Get<CMicom>("NEC1:").Tuner(), state);
                                              // The stored stations are loaded before the peer is
                                              // handed out, so the tuner has its stations from the
                                              // start.
                                              tuner->Load();
                                              return tuner;
                                          }),
                 kMicomTunerConsoleHelp),
        Peer<CConnectionStatus>("CST1:", kUnit, "", [](Board&, Path) { return CConnectionStatus::Install(); }),
        Peer<CRemoteControl>("RMT1:", kUnit, "", [](Board&, Path) { return CRemoteControl::Install(); }),
        Peer<CBoardConsole>(
            "board", kUnit, "",
            [options](Board& board, Path) { return std::make_shared<CBoardConsole>(board, options.followLog); }),
        Peer<CNaviProgram>("navi", kUnit, "",
                           [](Board&, Path) {
                               // Navi and voice programs are made and then installed as separate
                               // steps, unlike the drivers, whose static Install returns the peer.
                               auto navi = std::make_shared<CNaviProgram>();
                               navi->Install();
                               return navi;
                           }),
        Peer<CVoiceController>("voice", kUnit, "",
                               [](Board&, Path) {
                                   // Same two-step construction as navi: make the object, then
                                   // call Install.
                                   auto voice = std::make_shared<CVoiceController>();
                                   voice->Install();
                                   return voice;
                               }),
        WithHelp(Peer<CMicrophone>("microphone", kUnit, "board/microphone.state",
                                   [](Board&, Path state) { return CMicrophone::Install(state); }),
                 kMicrophoneHelp),
        // The amplifier behind the processor mutes on the micom's line.
        WithHelp(Peer<CAudioProcessor>("ASP1:", kUnit, "",
                                       [](Board& board, Path) {
                                           // The processor is installed first and then tied to the
                                           // micom's amplifier mute line.
                                           auto audio = CAudioProcessor::Install();
                                           CMicom& micom = board.Get<CMicom>("NEC1:");
                                           // The mute is set from the line's current value (1
                                           // means muted) so that the processor is right before
                                           // the line next changes.
                                           audio->SetAmplifierMute(micom.AmpMute() == 1);
                                           // The callback holds only a weak pointer, so the
                                           // micom's runtime does not keep the processor alive,
                                           // and a change reported after the processor is gone
                                           // does nothing.
                                           micom.RunTime().OnAmpMute(
                                               [weak = std::weak_ptr<CAudioProcessor>(audio)](bool muted) {
                                                   if (const auto processor = weak.lock())
                                                       processor->SetAmplifierMute(muted);
                                               });
                                           return audio;
                                       }),
                 kAudioProcessorHelp),
        // The phone book and the player's titles beside each other.
        WithHelp(Peer<CBluetoothPhone>("COM3:", kUnit, "board/phone.vcf",
                                       [](Board& board, Path state) {
                                           // The phone follows the audio processor through a
                                           // shared pointer, so the processor lives as long as the
                                           // phone holds it.
                                           auto phone = CBluetoothPhone::Install();
                                           phone->FollowAudio(board.Shared<CAudioProcessor>("ASP1:"));
                                           // Media files are kept in the state file's folder:
                                           // "board/phone.vcf" gives "board", where phone.tracks
                                           // and its WAV files also live.
                                           phone->KeepMediaIn(std::filesystem::path(state).parent_path().string());
                                           return phone;
                                       }),
                 kBluetoothPhoneHelp, {{"phone", "contacts"}, {"phone", "tracks"}}),
        Peer<CTunerSound>("tuner sound", kUnit, "",
                          [](Board& board, Path) {
                              // Tuner sound pairs the micom's tuner with the audio processor, so
                              // the tuned station is heard through the processor.
                              return std::make_shared<CTunerSound>(board.Get<CMicom>("NEC1:").Tuner(),
                                                                   board.Shared<CAudioProcessor>("ASP1:"));
                          }),
        Peer<CPhoneSound>("phone sound", kUnit, "",
                          [](Board& board, Path) {
                              // Phone sound reads the Bluetooth phone "COM3:" of the unit; only
                              // the unit has this peer.
                              return std::make_shared<CPhoneSound>(board.Get<CBluetoothPhone>("COM3:"),
                                                                   board.Shared<CAudioProcessor>("ASP1:"));
                          }),
        // The capture port and the inputs behind it (AUX, cameras).
        WithHelp(Peer<CVideoInputs>("video", kUnit, "board/video.inputs",
                                    [](Board& board, Path state) {
                                        // The video inputs take the audio processor, the
                                        // connection status and a pointer to the car model, from
                                        // which the moving street scene is drawn.
                                        return CVideoInputs::Install(board.Shared<CAudioProcessor>("ASP1:"),
                                                                     board.Get<CConnectionStatus>("CST1:"),
                                                                     &board.Get<CCarModel>("car"), state);
                                    }),
                 kVideoInputsHelp),
        // Plugged in again with the folder it held when the board went.
        WithHelp(Peer<CIpod>("COM2:", kUnit, "board/ipod.state",
                             [](Board& board, Path state) {
                                 // The iPod reports to the connection status, and its state file
                                 // keeps the attached folder across runs.
                                 auto ipod = CIpod::Install(board.Shared<CConnectionStatus>("CST1:"), state);
                                 // Its films show on the capture port's iPod input.
                                 board.Get<CVideoInputs>("video").Join(std::make_unique<CIpodVideo>(ipod));
                                 // The video inputs' Join owns the CIpodVideo, which refers back
                                 // to this iPod.
                                 return ipod;
                             }),
                 kIpodHelp, {{"ipod", "attach"}}),
        // The iPod's track, heard while the audio processor is on its input.
        Peer<CIpodSound>("ipod sound", kUnit, "",
                         [](Board& board, Path) {
                             // iPod sound plays the iPod's current track through the audio
                             // processor.
                             return std::make_shared<CIpodSound>(board.Get<CIpod>("COM2:"),
                                                                 board.Shared<CAudioProcessor>("ASP1:"));
                         }),
        Peer<CGpsReceiver>("COM4:", kUnit, "", [](Board&, Path) { return CGpsReceiver::Install(); }),
        Peer<CDisplay>("display", kUnit, "", [](Board&, Path) { return CDisplay::Install(); }),
        // Its medium, board/DSK1.flash, it keeps itself.
        Peer<CFlashStore>("DSK1:", kUpdater, "", [](Board&, Path) { return CFlashStore::Install(); }),
        Peer<CDmbModule>("DMB1:", kBoth, "", [](Board&, Path) { return CDmbModule::Install(); }),
        // The DMB module's tuner side, joined to the module behind "DMB1:".
        WithHelp(Peer<CDmbRunTime>("COM1:", kUnit, "board/dmb.channels",
                                   [](Board& board, Path state) {
                                       // The runtime shares the DMB module, which both board kinds
                                       // have under "DMB1:".
                                       auto runTime = CDmbRunTime::Install(board.Shared<CDmbModule>("DMB1:"), state);
                                       // Its television services show on the capture port's DMB input.
                                       board.Get<CVideoInputs>("video").Join(std::make_unique<CDmbVideo>(runTime));
                                       // Its video has already joined the capture port at this
                                       // point, as the iPod's has.
                                       return runTime;
                                   }),
                 kDmbRunTimeHelp, {{"dmb", "channels"}}),
        Peer<CDmbSound>("dmb sound", kUnit, "",
                        [](Board& board, Path) {
                            // DMB sound plays the tuned service through the audio processor.
                            return std::make_shared<CDmbSound>(board.Get<CDmbRunTime>("COM1:"),
                                                               board.Shared<CAudioProcessor>("ASP1:"));
                        }),
        // The disc in its slot is kept; the slot reports to the connection status.
        WithHelp(Peer<CDvdDeck>("DVD1:", kUnit, "board/dvd.state",
                                [](Board& board, Path state) {
                                    // The unit's deck keeps its slot in board/dvd.state and
                                    // reports the slot to the connection status.
                                    auto deck = CDvdDeck::Install(state, board.Shared<CConnectionStatus>("CST1:"));
                                    // Its video output is the capture port's DVD input.
                                    board.Get<CVideoInputs>("video").Join(std::make_unique<CDvdVideo>(deck));
                                    // The next row has the same name "DVD1:" for the updater,
                                    // built with no state and no connection status.
                                    return deck;
                                }),
                 kDvdDeckHelp, {{"disc", "insert"}}),
        Peer<CDvdDeck>("DVD1:", kUpdater, "", [](Board&, Path) { return CDvdDeck::Install(); }),
        Peer<CBluetoothModule>("COM3:", kUpdater, "", [](Board&, Path) { return CBluetoothModule::Install(); }),
    });
}

// Gathers the help of every row the unit has, in table order, so rows for both kinds (such as the
// micom) add theirs too.
std::string BoardPeersUsage()
{
    std::string text;
    // BoardPeers is called with no arguments, so the table is built again on each call; its
    // factories only run when the peer set calls them.
    for (const PeerRow& row : BoardPeers())
        if (row.boards & static_cast<unsigned>(BoardKind::Unit))
            text += row.help;
    // The usage text is just the help strings joined, each already ending in a newline.
    return text;
}

// Gathers the console words whose arguments are host paths, for example {"phone","contacts"} and
// {"ipod","attach"}, from the unit's rows.
std::vector<std::vector<std::string>> BoardPathWords()
{
    std::vector<std::vector<std::string>> words;
    for (const PeerRow& row : BoardPeers())
        if (row.boards & static_cast<unsigned>(BoardKind::Unit))
            words.insert(words.end(), row.pathWords.begin(), row.pathWords.end());
    // Duplicates are kept, because each unit row lists its own words.
    return words;
}

// Names every row marked as a device, for both board kinds, in table order.
std::vector<std::string> BoardDriverNames()
{
    std::vector<std::string> names;
    // "DVD1:" and "COM3:" each have a unit row and an updater row; the find check keeps the first
    // one, so the list holds each name only once.
    for (const PeerRow& row : BoardPeers())
        // A driver both boards have (the DVD deck) is named once.
        if (row.device && std::find(names.begin(), names.end(), row.name) == names.end())
            names.push_back(row.name);
    // The order follows the first appearance of each name in the table.
    return names;
}

} // namespace sim
