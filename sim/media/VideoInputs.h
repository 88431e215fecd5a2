// The board's video inputs behind the capture port: the AUX input and the
// two cameras, and the port (platform/media/CapturePort.h) that carries the
// input the audio processor's main input routes to it, as the unit's input
// table pairs them (DMB 1, DVD 2, iPod 4, AUX 5, rear camera 7, front
// camera 8; the cameras have no sound: the processor is the AV switch). The
// AUX input and the cameras are the port's own; the other inputs are the
// sources joined to it (VideoSource.h), each on its own input. Any other
// input gives black.
//
// The port's picture goes into its video plane (1) at the region of the
// graph that runs, while that graph's plane is on; the frames come 30 a
// second on the platform clock, 720 x 480. The AUX input plays a video or
// sound file round and round through the media engine while it is routed:
// its picture in the plane (a sound file: black), its sound on the desktop's
// stream (the processor's volume and mute apply). The file is one of the
// unit's drives ("\NAND\media\x.mp4") or one the board keeps itself in its
// folder under the unit root ("board/demo/aux.mp4", the demo's film, which
// an update of the unit leaves where it is); a file that is not there (gone
// since it was chosen) leaves the input black and silent, which its status
// line ("missing") and, as the input is routed, the debug output say. A
// camera shows a still picture (BMP, PNG, JPEG) or a scene (CameraScene.h);
// the rear camera's picture (black while it has no signal) is also what the
// reverse gear shows. A joined source's film plays through the media engine
// as the source says (round and round, held at the source's position, or
// started where the source stands), its sound heard only while it is
// routed; without a film the source's still.
//
// Switching an input's signal posts its connection-status notice (7 AUX,
// 9 front, 10 rear) with 1 or 0; routing an input whose signal is on posts
// it again, as a decoder locking on. Faults, the console's words for rules
// of the port's fault plan (FaultPlan.h): no capture filter, pins refused,
// frozen frames, grabs that find no frame, a signal that flaps.
//
// What the inputs hold is kept in the state file as the console's words,
// one command a line, its words tab-separated.
#pragma once

#include "platform/base/Types.h"
#include "platform/gfx/Picture.h"
#include "platform/media/CapturePort.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/CameraScene.h"
#include "sim/car/CarModel.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/FaultPlan.h"
#include "sim/kit/Record.h"
#include "sim/media/VideoSource.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

enum class VideoCamera { Front, Rear };
enum class VideoFault { None, NoFilter, NoPins, Frozen, NoGrab, Flap };

// One console command of the video inputs, as read from its words.
struct VideoCommand {
    enum class Kind {
        Aux,           // aux on|off
        AuxFile,       // aux file UNIT_PATH|board/FILE|none
        Camera,        // camera front|rear on|off
        CameraPicture, // camera front|rear picture PATH
        CameraScene,   // camera front|rear scene parking|street
        Fault,         // video fault none|nofilter|nopins|frozen|nograb|flap MS
        Status,        // video
    };
    Kind kind = Kind::Status;
    bool on = false;
    VideoCamera camera = VideoCamera::Front;
    std::u16string path; // a unit path; empty: none
    CameraScene scene = CameraScene::Parking;
    VideoFault fault = VideoFault::None;
    DWORD flapMs = 0;
};

inline constexpr DWORD kVideoMaxFlapMs = 60000;

// Reads the words of a command (words[0] the verb: aux, camera or video);
// false with *error set when they make none.
bool ParseVideoCommand(const std::vector<std::string>& words, VideoCommand* command, std::string* error);
// The commands of a kept state file; lines that make none are skipped.
std::vector<VideoCommand> ParseVideoInputs(const std::string& text);
// Null when the text is a whole state file as the inputs write it (the
// AUX input's two lines and each camera's two, every line ended), else what
// is wrong with it.
const char* VideoInputsFault(std::string_view text);

// The frames the port carried while a graph ran, counted on the platform
// clock at each of its ticks.
struct VideoFrameCount {
    // Counting goes on from nowMs.
    void Restart(std::uint64_t nowMs) { lastMs = nowMs; }
    // The time up to nowMs, its frames counted when they were carried.
    void Advance(std::uint64_t nowMs, bool carried);

    std::uint64_t frames = 0;
    std::uint64_t rest = 0; // frames x 1000 not yet whole
    std::uint64_t lastMs = 0;
};

class CVideoInputs : public platform::media::CapturePort, public std::enable_shared_from_this<CVideoInputs> {
public:
    // The processor's inputs of the port's own.
    static constexpr int kAuxInput = 5;
    static constexpr int kRearCameraInput = 7;
    static constexpr int kFrontCameraInput = 8;

    // Installs a new one as the board's capture port, its inputs read from
    // (and kept in) statePath when not empty, following the processor's
    // main input and showing the rear camera for the car's reverse gear.
    // The peers must outlive it; the last copy of the pointer going removes
    // it again (Install.h).
    [[nodiscard]] static std::shared_ptr<CVideoInputs> Install(std::shared_ptr<CAudioProcessor> audio,
                                                               CConnectionStatus& connection, CCarModel* car,
                                                               const std::string& statePath = {});

    CVideoInputs(std::shared_ptr<CAudioProcessor> audio, CConnectionStatus& connection, CCarModel* car,
                 std::string statePath);
    ~CVideoInputs() override;

    // A source the port carries on its input from now on; the port keeps
    // it. Its status line follows those of the sources on lower inputs.
    void Join(std::unique_ptr<CVideoSource> source);

    // Runs a command read by ParseVideoCommand; its reply.
    std::string Run(const VideoCommand& command);

    // The input routed to the port (-1: none yet).
    int RoutedInput() const;
    // The frame the port carries now, 720 x 480 planar YUV 4:2:0.
    platform::media::CapturedFrame Frame();
    // Frames carried while a graph ran.
    std::uint64_t Frames() const;
    // What the engine that plays the routed input's file has shown (zero
    // without one).
    platform::media::PlaybackStats EngineStats() const;
    // What the graphs asked of the port, in order ("region 101 0 0 800
    // 480", "run", ...).
    std::vector<std::string> GraphCalls() const;
    // The `video` answer: input, region, plane, frames, last grab.
    std::string Describe() const;
    // The status lines of the inputs.
    std::string DescribeInputs() const;

    std::unique_ptr<platform::media::CaptureGraph> OpenGraph() override;

    // The console's verbs `aux`, `camera` and `video`.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

private:
    class CGraph;
    friend class CGraph;
    struct Camera {
        bool on = false;
        std::u16string picturePath; // empty: the scene
        platform::Picture picture;  // decoded; empty when the file could not be read
        CameraScene scene = CameraScene::Parking;
    };
    struct GraphState {
        bool capture = false;
        bool renderer = false;
        bool connected = false;
        bool running = false;
        bool plane = false;
        RECT region{};
    };
    enum class Placed { None, Picture, Engine };
    // A joined source and what it showed at the last tick.
    struct Joined {
        std::unique_ptr<CVideoSource> source;
        CVideoSource::Seen seen;
    };

    // A graph's step: recorded, refused by the fault due. Lock held.
    bool Step(const std::string& call, VideoFault refusedBy);
    void GraphChanged(); // a graph's state changed (lock held)
    void GraphGone(CGraph* graph);
    bool Grab(CGraph* graph, platform::media::CapturedFrame& frame);

    void Load();
    void Save() const; // lock held
    void LoadPicture(Camera& camera) const;
    void MainInput(int input);
    void Schedule();
    void Tick();
    bool Shown() const;      // the active graph shows its plane (lock held)
    bool Moving() const;     // the picture shown changes with time (lock held)
    bool NeedsTicks() const; // lock held
    bool RearMoves() const;  // the reverse view's scene moves (lock held)
    // The engine shows a followed source's film steadily: ticks only
    // follow the source (lock held).
    bool FollowsSource() const;
    std::uint64_t PictureMs() const;
    // The routed input's picture, width x height 0xRRGGBB, at the time (lock
    // held; the AUX input's is the engine's).
    std::vector<std::uint32_t> Picture(int input, std::uint64_t ms, int width, int height) const;
    std::vector<std::uint32_t> CameraPicture(const Camera& camera, std::uint64_t ms, int width, int height) const;
    Camera* CameraOfInput(int input);
    const Camera* CameraOfInput(int input) const;
    bool SignalOf(int input) const;
    // The source joined on the input (null: none; lock held).
    const Joined* SourceOf(int input) const;
    // Looks at the joined sources; the notices of the films that started
    // or ended (lock held).
    std::vector<std::pair<BoardNotice, bool>> LookAtSources();
    // The host's path of the file the routed input plays through the
    // engine; empty: none (lock held).
    std::string PlayedFile() const;
    // Whether the processor's camera mode holds the main output (the
    // routed film is then not heard).
    bool CameraAudio() const;
    // The host's path of the AUX input's file, empty when it is not there
    // (lock held).
    const std::string& HostOf(const std::u16string& file) const;
    // The engine at the followed source's position and state (lock held).
    void Follow(const CVideoSource::Seen& seen);
    // The engine as the routed input's film asks; the engine that went
    // (lock held).
    std::unique_ptr<platform::media::MediaEngine> Drive(const Joined* routed);
    void Place(); // the plane as the state has it (lock held)
    void Notice(BoardNotice notice, bool on);
    void SetSignal(int input, bool on); // lock not held

    std::shared_ptr<CAudioProcessor> m_audio;
    CConnectionStatus& m_connection;
    CCarModel* m_car;
    const std::string m_statePath;

    mutable std::recursive_mutex m_lock;
    bool m_auxOn = false;
    std::u16string m_auxFile;
    Camera m_front;
    Camera m_rear;
    int m_input = -1;
    CFaultPlan m_faults; // the console's fault, as rules at the port's own stages
    std::uint64_t m_flapNextMs = 0;
    std::uint64_t m_frozenMs = 0;
    std::vector<CGraph*> m_graphs;
    CGraph* m_active = nullptr; // the graph that ran last
    VideoFrameCount m_frames;
    std::string m_lastGrab = "none";
    CRecord<std::string> m_calls;
    std::vector<Joined> m_sources; // by their input
    std::unique_ptr<platform::media::MediaEngine> m_engine;
    std::string m_engineFile;
    std::string m_failedFile;        // the file the engine could not play
    mutable std::u16string m_hostOf; // the unit path last looked up
    mutable std::string m_host;      // its host's path
    Placed m_placed = Placed::None;
    RECT m_placedArea{};
    bool m_dirty = true;
    bool m_ticking = false;
    const char m_owner = 0; // the scheduler's slot
};

} // namespace sim
