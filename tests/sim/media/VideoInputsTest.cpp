// The board's video inputs behind the capture port, on the manual clock:
// the port carries the input the audio processor's main input routes to it
// (black for the others), the same clock gives the same frames, a graph
// that runs shows the picture in the port's plane at its region and counts
// the frames, the presence notices, each fault, and the inputs kept in
// their file.
#include "sim/media/VideoInputs.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/gfx/Screen.h"
#include "platform/io/Io.h"
#include "platform/ui/Sound.h"
#include "sim/Board.h"
#include "sim/audio/DmbSound.h"
#include "sim/kit/Scheduler.h"
#include "sim/media/DmbRunTime.h"
#include "sim/media/DmbVideo.h"
#include "sim/media/Ipod.h"
#include "sim/media/IpodVideo.h"
#include "tests/common/TempRoot.h"
#include "tests/common/TestPaths.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::media::CapturedFrame;
using platform::media::kCapturePlane;
using sim::CDmbVideo;
using sim::CIpodVideo;
using sim::CVideoInputs;

class VideoInputsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, asp);
        inputs = Install();
    }
    void TearDown() override
    {
        CloseHandle(asp);
        inputs.reset();
    }

    std::shared_ptr<CVideoInputs> Install()
    {
        return CVideoInputs::Install(audio, *connection, nullptr, root.Root() + "/board/video.inputs");
    }
    void Route(BYTE input)
    {
        DWORD returned = 0;
        EXPECT_TRUE(DeviceIoControl(asp, static_cast<DWORD>(AudioIoctl::MainSource), &input, 1, nullptr, 0, &returned,
                                    nullptr));
    }
    // The demo card's film and one of its photos, at these host paths.
    static void PutDemoFiles(const std::filesystem::path& film, const std::filesystem::path& picture)
    {
        const std::filesystem::path card = WREN_DEMO_CARD;
        for (const auto& [from, to] :
             {std::pair{card / "Movie" / "Coast Road.avi", film}, std::pair{card / "Photo" / "Flowers.jpg", picture}}) {
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        }
    }
    std::string Console(const std::vector<std::string>& words)
    {
        sim::VideoCommand command;
        std::string error;
        if (!sim::ParseVideoCommand(words, &command, &error))
            return "ERR " + error;
        return inputs->Run(command);
    }
    void Pass(std::uint64_t ms)
    {
        for (std::uint64_t gone = 0; gone < ms; gone += 10) {
            clock.Advance(10);
            sim::CBoardScheduler::Shared().Settle();
        }
    }
    // The notices posted since the last look, as "notice value".
    std::vector<std::string> Notices()
    {
        std::vector<std::string> notices;
        for (const auto& posted : connection->Posts())
            notices.push_back(std::to_string(posted.code) + " " + std::to_string(posted.value));
        connection->ClearRecord();
        return notices;
    }
    // A graph brought up as the unit's video graph does it, at the region.
    std::unique_ptr<platform::media::CaptureGraph> Show(const RECT& region)
    {
        auto graph = inputs->OpenGraph();
        EXPECT_TRUE(graph->AddCaptureFilter() && graph->AddRenderer() && graph->Connect());
        EXPECT_TRUE(graph->SetFormat(720, 480, 30) && graph->SetPlane(true));
        EXPECT_TRUE(graph->SetRegion(platform::media::RegionMode::First, region) && graph->Run());
        return graph;
    }

    TempRoot root;
    platform::ManualClock clock;
    std::shared_ptr<sim::CAudioProcessor> audio = sim::CAudioProcessor::Install();
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    HANDLE asp = INVALID_HANDLE_VALUE;
    std::shared_ptr<CVideoInputs> inputs;
};

bool Black(const CapturedFrame& frame)
{
    const std::size_t luma = static_cast<std::size_t>(frame.width) * frame.height;
    return std::all_of(frame.yuv.begin(), frame.yuv.begin() + static_cast<std::ptrdiff_t>(luma),
                       [](BYTE y) { return y == 0; });
}

TEST_F(VideoInputsTest, TheRoutedInputIsCarriedAndTheOthersAreBlack)
{
    Console({"camera", "front", "on"});
    Console({"camera", "front", "scene", "street"});
    Console({"aux", "on"});
    struct Case {
        BYTE input;
        bool black;
    };
    const Case cases[] = {{8, false}, {7, false}, {3, true}, {5, true}, {0, true}}; // not codes: the inputs
    std::vector<std::vector<BYTE>> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.input));
        Route(c.input);
        EXPECT_EQ(inputs->RoutedInput(), c.input);
        const CapturedFrame frame = inputs->Frame();
        EXPECT_EQ(frame.width, 720);
        EXPECT_EQ(frame.height, 480);
        EXPECT_EQ(Black(frame), c.black);
        pictures.push_back(frame.yuv);
    }
    EXPECT_NE(pictures[0], pictures[1]); // the street is not the parking bay
    // Off, a camera gives black too.
    Console({"camera", "front", "off"});
    Route(8);
    EXPECT_TRUE(Black(inputs->Frame()));
}

TEST_F(VideoInputsTest, TheSameClockGivesTheSameFrames)
{
    Console({"camera", "front", "on"});
    Console({"camera", "front", "scene", "street"});
    Route(8);
    const auto run = [this] {
        std::vector<std::vector<BYTE>> frames;
        clock.Set(5000);
        for (int i = 0; i < 3; ++i) {
            frames.push_back(inputs->Frame().yuv);
            clock.Advance(400);
        }
        return frames;
    };
    const auto first = run();
    inputs.reset();
    inputs = Install(); // the inputs as kept, a run anew
    Route(3);
    Route(8);
    EXPECT_EQ(run(), first);
    EXPECT_NE(first[0], first[1]); // the street moves
}

TEST_F(VideoInputsTest, ARunningGraphShowsThePictureAtItsRegion)
{
    Console({"camera", "rear", "scene", "parking"});
    Route(7);
    {
        auto graph = Show(RECT{100, 50, 500, 290});
        EXPECT_TRUE(platform::Screen::Get().HasVideoPlane(kCapturePlane));
        Pass(1000);
        const std::string described = inputs->Describe();
        EXPECT_NE(described.find("input 7 rear camera\nregion 100 50 400 240\nplane on\n"), std::string::npos)
            << described;
        EXPECT_GE(inputs->Frames(), 29u);
        EXPECT_LE(inputs->Frames(), 30u);
        CapturedFrame frame;
        EXPECT_TRUE(graph->Grab(frame, 2000));
        EXPECT_EQ(frame.yuv, inputs->Frame().yuv);
        EXPECT_TRUE(graph->SetPlane(false));
        EXPECT_FALSE(platform::Screen::Get().HasVideoPlane(kCapturePlane));
        EXPECT_TRUE(graph->SetPlane(true));
        EXPECT_TRUE(graph->SetRegion(platform::media::RegionMode::Move, RECT{0, 0, 800, 480}));
        EXPECT_TRUE(platform::Screen::Get().HasVideoPlane(kCapturePlane));
    }
    // The graph gone takes its picture with it.
    EXPECT_FALSE(platform::Screen::Get().HasVideoPlane(kCapturePlane));
    const std::vector<std::string> calls = inputs->GraphCalls();
    EXPECT_EQ(calls.front(), "open");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "region 101 100 50 400 240"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "region 1 0 0 800 480"), calls.end());
    EXPECT_EQ(calls.back(), "close");
}

TEST_F(VideoInputsTest, SignalsAndRoutingPostThePresenceNotices)
{
    Notices();
    Console({"aux", "on"});
    Console({"camera", "front", "on"});
    Console({"camera", "front", "on"}); // no change, no notice
    Console({"camera", "rear", "off"});
    EXPECT_EQ(Notices(), (std::vector<std::string>{"7 1", "9 1", "10 0"}));
    Route(8); // a decoder locking on
    Route(7); // no signal: nothing
    Route(5);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"9 1", "7 1"}));
}

TEST_F(VideoInputsTest, EachFaultMisbehavesAsNamed)
{
    Console({"camera", "front", "on"});
    Console({"camera", "front", "scene", "street"});
    Route(8);
    EXPECT_EQ(Console({"video", "fault", "nofilter"}), "OK");
    EXPECT_FALSE(inputs->OpenGraph()->AddCaptureFilter());
    EXPECT_EQ(Console({"video", "fault", "nopins"}), "OK");
    {
        auto graph = inputs->OpenGraph();
        EXPECT_TRUE(graph->AddCaptureFilter() && graph->AddRenderer());
        EXPECT_FALSE(graph->Connect());
    }
    Console({"video", "fault", "none"});
    auto graph = Show(RECT{0, 0, 800, 480});
    Console({"video", "fault", "nograb"});
    CapturedFrame frame;
    EXPECT_FALSE(graph->Grab(frame, 2000));
    EXPECT_NE(inputs->Describe().find("grab failed"), std::string::npos);
    Console({"video", "fault", "frozen"});
    const std::uint64_t frames = inputs->Frames();
    const std::vector<BYTE> still = inputs->Frame().yuv;
    Pass(500);
    EXPECT_EQ(inputs->Frame().yuv, still);
    EXPECT_EQ(inputs->Frames(), frames);
    Console({"video", "fault", "flap", "300"});
    Notices();
    Pass(1000);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"9 0", "9 1", "9 0"}));
    EXPECT_EQ(Console({"video", "fault", "flap", "0"}).rfind("ERR", 0), 0u);
    EXPECT_EQ(Console({"video", "fault", "flap"}).rfind("ERR", 0), 0u);
}

TEST_F(VideoInputsTest, TheInputsAreKeptInTheirFile)
{
    const std::filesystem::path nand = std::filesystem::path(root.Root()) / "NAND";
    PutDemoFiles(nand / "movie.avi", nand / "gone.jpg");
    EXPECT_EQ(Console({"aux", "on"}), "OK");
    EXPECT_EQ(Console({"aux", "file", "/NAND/movie.avi"}), "OK");
    EXPECT_EQ(Console({"camera", "front", "on"}), "OK");
    EXPECT_EQ(Console({"camera", "front", "picture", "/NAND/gone.jpg"}), "OK");
    EXPECT_EQ(Console({"camera", "rear", "scene", "street"}), "OK");
    EXPECT_EQ(inputs->DescribeInputs(),
              "aux on, file /NAND/movie.avi\ncamera front on, picture /NAND/gone.jpg\n"
              "camera rear on, scene street\n");
    // Files that went after they were chosen are still the inputs' own; the
    // AUX input's is said to be missing.
    std::filesystem::remove(nand / "movie.avi");
    std::filesystem::remove(nand / "gone.jpg");
    inputs.reset();
    inputs = Install();
    EXPECT_EQ(inputs->DescribeInputs(),
              "aux on, file /NAND/movie.avi, missing\ncamera front on, picture /NAND/gone.jpg\n"
              "camera rear on, scene street\n");
    // A picture that cannot be read is black, and so is a file that is not
    // there, which the debug output says once as the input is routed.
    Route(8);
    EXPECT_TRUE(Black(inputs->Frame()));
    platform::DebugCapture log;
    Route(5);
    Pass(200);
    EXPECT_TRUE(Black(inputs->Frame()));
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "[video] the AUX input's file /NAND/movie.avi is missing: the input is black and silent"),
              1)
        << log.Text();
}

// A film the board keeps itself, under board/ of the unit root (where the
// demo's lies, which no update of the unit formats), plays as a file of the
// unit's drives does; a state kept when the demo's film lay on the NAND
// store names it where it lies now.
TEST_F(VideoInputsTest, AFilmTheBoardKeepsPlaysAndTheDemosFormerPlaceNamesIt)
{
    const std::filesystem::path demo = std::filesystem::path(root.Root()) / "board" / "demo";
    PutDemoFiles(demo / "aux.mp4", demo / "still.jpg");
    // Refused files leave the input on the one it took first.
    const struct {
        const char* path;
        const char* answer;
    } kCases[] = {
        {"board/demo/aux.mp4", "OK"},
        {"board/demo/gone.mp4", "ERR no such file: board/demo/gone.mp4"},
        {"board/../board/demo/aux.mp4", "ERR usage: aux on|off | aux file UNIT_PATH|board/FILE|none"},
        {"demo/aux.mp4", "ERR usage: aux on|off | aux file UNIT_PATH|board/FILE|none"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Console({"aux", "file", c.path}), c.answer) << c.path;
    ASSERT_EQ(Console({"aux", "on"}), "OK");
    Route(5);
    const auto heard = [this](const char* line) {
        return WaitUntil([&] {
            Pass(40);
            return inputs->DescribeInputs().rfind(line, 0) == 0;
        });
    };
    EXPECT_TRUE(heard("aux on, file board/demo/aux.mp4, sound heard\n")) << inputs->DescribeInputs();

    inputs.reset();
    std::ofstream(std::filesystem::path(root.Root()) / "board" / "video.inputs")
        << "aux\ton\naux\tfile\t\\NAND\\Demo\\aux.mp4\ncamera\tfront\toff\ncamera\tfront\tscene\tparking\n"
           "camera\trear\ton\ncamera\trear\tscene\tparking\n";
    inputs = Install();
    Route(3);
    Route(5);
    EXPECT_TRUE(heard("aux on, file board/demo/aux.mp4, sound heard\n")) << inputs->DescribeInputs();
}

// The unit's own paths, as the unit writes them, name the AUX film and a
// camera's picture, and are kept as such.
TEST_F(VideoInputsTest, TheUnitsOwnPathsNameTheFilmAndThePicture)
{
    PutDemoFiles(std::filesystem::path(root.Root()) / "NAND" / "media" / "x.mp4",
                 std::filesystem::path(root.Root()) / "HDD" / "x.jpg");
    EXPECT_EQ(Console({"aux", "on"}).rfind("ERR", 0), std::string::npos);
    EXPECT_EQ(Console({"aux", "file", "\\NAND\\media\\x.mp4"}).rfind("ERR", 0), std::string::npos);
    EXPECT_EQ(Console({"camera", "rear", "picture", "\\HDD\\x.jpg"}).rfind("ERR", 0), std::string::npos);
    const std::string kept = inputs->DescribeInputs();
    EXPECT_NE(kept.find("aux on, file \\NAND\\media\\x.mp4\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("camera rear on, picture \\HDD\\x.jpg\n"), std::string::npos) << kept;
    inputs.reset();
    inputs = Install();
    EXPECT_EQ(inputs->DescribeInputs(), kept);
    // What is not a path of the unit is still refused, with the usage.
    const std::string refused = Console({"aux", "file", "NAND\\x.mp4"});
    EXPECT_EQ(refused.rfind("ERR", 0), 0u);
    EXPECT_NE(refused.find("UNIT_PATH"), std::string::npos) << refused;
}

// A path that leads to no file, or to a file the input cannot play or show,
// is refused with why, and the input keeps what it had.
TEST_F(VideoInputsTest, AFileThatIsMissingOrOfAnotherKindIsRefusedWithWhy)
{
    const std::filesystem::path nand = std::filesystem::path(root.Root()) / "NAND";
    PutDemoFiles(nand / "film.avi", nand / "still.jpg");
    std::ofstream(nand / "notes.txt") << "not a film, not a picture";
    ASSERT_EQ(Console({"aux", "file", "/NAND/film.avi"}), "OK");
    ASSERT_EQ(Console({"camera", "rear", "picture", "/NAND/still.jpg"}), "OK");
    const std::string kept = inputs->DescribeInputs();
    const struct {
        std::vector<std::string> words;
        const char* answer;
    } kCases[] = {
        {{"aux", "file", "/NAND/missing.avi"}, "ERR no such file: /NAND/missing.avi"},
        {{"aux", "file", "/NOWHERE/film.avi"}, "ERR no such file: /NOWHERE/film.avi"},
        {{"aux", "file", "/NAND/notes.txt"}, "ERR not a film or sound file: /NAND/notes.txt"},
        {{"camera", "rear", "picture", "/NAND/missing.png"}, "ERR no such file: /NAND/missing.png"},
        {{"camera", "front", "picture", "/NAND/notes.txt"}, "ERR not a picture (BMP, PNG, JPEG): /NAND/notes.txt"},
        {{"camera", "front", "picture", "/NAND/film.avi"}, "ERR not a picture (BMP, PNG, JPEG): /NAND/film.avi"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Console(c.words), c.answer) << c.words[0] << " " << c.words.back();
    EXPECT_EQ(inputs->DescribeInputs(), kept);
    EXPECT_EQ(Console({"aux", "file", "none"}), "OK");
}

} // namespace

namespace {

// The board serves the words, keeps them, and the reverse gear shows the
// rear camera's picture, following it as it moves.
TEST(VideoInputsBoard, TheConsoleWordsAndTheReverseGear)
{
    TempRoot root("video-board");
    platform::ManualClock clock;
    sim::CBoard board;
    EXPECT_EQ(board.Run({"camera", "rear", "scene", "street"}), "OK");
    EXPECT_EQ(board.Run({"camera", "side", "on"}).rfind("ERR", 0), 0u);
    EXPECT_EQ(board.Run({"video"}).rfind("OK\ninput ", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(root.Root()) / "board" / "video.inputs"));
    EXPECT_EQ(board.Run({"reverse", "on"}), "OK");
    platform::Screen& screen = platform::Screen::Get();
    ASSERT_TRUE(screen.HasVideoPlane(sim::CCarModel::kCameraPlane));
    std::vector<std::uint16_t> before(static_cast<std::size_t>(screen.Width()) * screen.Height());
    screen.Fill(platform::kColorKey565);
    screen.CopyShown(RECT{0, 0, screen.Width(), screen.Height()}, before.data(), screen.Width());
    clock.Advance(500);
    sim::CBoardScheduler::Shared().Settle();
    std::vector<std::uint16_t> after(before.size());
    screen.CopyShown(RECT{0, 0, screen.Width(), screen.Height()}, after.data(), screen.Width());
    EXPECT_NE(before, after); // the street moved on
    EXPECT_EQ(board.Run({"reverse", "off"}), "OK");
    EXPECT_FALSE(screen.HasVideoPlane(sim::CCarModel::kCameraPlane));
}

// The reverse gear shows what the rear camera gives: black while it has no
// signal (switched off, or coming and going), its picture again when the
// signal is back.
TEST(VideoInputsBoard, TheReverseGearShowsTheRearCamerasSignal)
{
    TempRoot root("video-board-signal");
    platform::ManualClock clock;
    sim::CBoard board;
    platform::Screen& screen = platform::Screen::Get();
    const auto black = [&screen] {
        std::vector<std::uint16_t> shown(static_cast<std::size_t>(screen.Width()) * screen.Height());
        screen.Fill(platform::kColorKey565);
        screen.CopyShown(RECT{0, 0, screen.Width(), screen.Height()}, shown.data(), screen.Width());
        return std::all_of(shown.begin(), shown.end(), [](std::uint16_t p) { return p == 0; });
    };
    EXPECT_EQ(board.Run({"reverse", "on"}), "OK");
    ASSERT_TRUE(screen.HasVideoPlane(sim::CCarModel::kCameraPlane));
    EXPECT_FALSE(black());
    EXPECT_EQ(board.Run({"camera", "rear", "off"}), "OK");
    sim::CBoardScheduler::Shared().Settle();
    EXPECT_TRUE(black());
    EXPECT_EQ(board.Run({"camera", "rear", "on"}), "OK");
    sim::CBoardScheduler::Shared().Settle();
    EXPECT_FALSE(black());
    EXPECT_EQ(board.Run({"reverse", "off"}), "OK");
}

} // namespace

// The DMB input carries the tuned television service while it is strong
// enough to be heard: a test card with its name (it has no media file);
// weak reception, or a radio service, is black.
TEST_F(VideoInputsTest, TheDmbInputShowsTheTunedTelevisionService)
{
    auto dmb = sim::CDmbRunTime::Install(nullptr);
    std::string error;
    ASSERT_TRUE(dmb->LoadBroadcasts("region Seoul\nensemble 12\ntv 1 60 KBS1\nradio 2 45 FM4U\n", &error)) << error;
    HANDLE port = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, port);
    const auto tune = [&](BYTE kind, BYTE sub) {
        const BYTE frame[] = {0x10, 0x03, 0x00, 0x04, 0, 12, kind, sub};
        DWORD done = 0;
        ASSERT_TRUE(WriteFile(port, frame, sizeof frame, &done, nullptr));
        Pass(50);
    };
    inputs->Join(std::make_unique<CDmbVideo>(dmb));
    Route(CDmbVideo::kDmbInput);
    tune(0, 1);
    EXPECT_FALSE(Black(inputs->Frame()));
    EXPECT_NE(inputs->DescribeInputs().find("dmb picture KBS1\n"), std::string::npos);

    ASSERT_TRUE(dmb->SetLevel("KBS1", sim::CDmbSound::kWeakLevel - 1));
    Pass(50);
    EXPECT_TRUE(Black(inputs->Frame())) << "weak reception";
    EXPECT_NE(inputs->DescribeInputs().find("dmb picture black\n"), std::string::npos);

    ASSERT_TRUE(dmb->SetLevel("KBS1", 60));
    tune(1, 2);
    EXPECT_TRUE(Black(inputs->Frame())) << "a radio service";
    CloseHandle(port);
}

// The DMB input's sound is the module's service sound (DmbSound.h): the
// service's film plays without its own and puts nothing on the desktop's
// stream, which the service's sound alone fills in time. (Queued one after
// the other, two sounds would stretch the stream further every second, and
// the service would still be heard long after the rear view's camera audio
// took the input's sound away.)
TEST_F(VideoInputsTest, TheDmbFilmLeavesTheStreamToTheServicesSound)
{
    const std::filesystem::path nand = std::filesystem::path(root.Root()) / "NAND";
    std::filesystem::create_directories(nand);
    std::filesystem::copy_file(std::string(WREN_DEMO_CARD) + "/Movie/Coast Road.avi", nand / "kbs1.avi");
    std::atomic<std::uint64_t> queued{0};
    platform::StreamSoundTap tap;
    tap.queued = [&queued](const std::int16_t*, std::size_t count) { queued += count; };
    platform::SetStreamSoundTap(tap);
    auto dmb = sim::CDmbRunTime::Install(nullptr);
    std::string error;
    ASSERT_TRUE(dmb->LoadBroadcasts("region Seoul\nensemble 12\ntv 1 60 KBS1 | media \\NAND\\kbs1.avi\n", &error))
        << error;
    HANDLE port = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, port);
    inputs->Join(std::make_unique<CDmbVideo>(dmb));
    Route(CDmbVideo::kDmbInput);
    const BYTE tune[] = {0x10, 0x03, 0x00, 0x04, 0, 12, 0, 1};
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(port, tune, sizeof tune, &done, nullptr));
    // The film plays: its frames (and its sound with them) are decoded.
    EXPECT_TRUE(WaitUntil([&] {
        Pass(10);
        return inputs->EngineStats().framesShown >= 10;
    }));
    EXPECT_EQ(queued, 0u);
    platform::SetStreamSoundTap({});
    CloseHandle(port);
}

// A source is looked at only while it is routed: a grab right after the
// unit switched to it carries its picture, not the black of a source
// never looked at, however late the port's next frame comes.
TEST_F(VideoInputsTest, AGrabRightAfterASwitchCarriesTheNewInputsPicture)
{
    auto dmb = sim::CDmbRunTime::Install(nullptr);
    std::string error;
    ASSERT_TRUE(dmb->LoadBroadcasts("region Seoul\nensemble 12\ntv 1 60 KBS1\n", &error)) << error;
    HANDLE port = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, port);
    inputs->Join(std::make_unique<CDmbVideo>(dmb));
    const BYTE tune[] = {0x10, 0x03, 0x00, 0x04, 0, 12, 0, 1};
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(port, tune, sizeof tune, &done, nullptr));
    Route(CVideoInputs::kAuxInput);
    Pass(50);
    ASSERT_TRUE(Black(inputs->Frame())) << "the AUX input has no signal";
    // The clock stands still: no frame's tick comes between the switch and
    // the grab.
    Route(CDmbVideo::kDmbInput);
    EXPECT_FALSE(Black(inputs->Frame()));
    CloseHandle(port);
}

// The iPod input carries the film the iPod plays (its frames, still while
// paused), black for a song; a film starting and ending is the iPod's
// video signal, whatever the input.
TEST_F(VideoInputsTest, TheIpodInputShowsTheFilmTheIpodPlays)
{
    auto ipod = sim::CIpod::Install(connection, "");
    sim::IpodLibrary library;
    library.folder = std::string(WREN_DEMO_CARD) + "/Movie";
    library.tracks.push_back({"Coast Road.avi", "Coast Road", "", "", "", "", 10000, true});
    ipod->Attach(library);
    inputs->Join(std::make_unique<CIpodVideo>(ipod));
    Pass(50);
    Notices();
    // The unit's mode entry and its choice of the video hierarchy.
    HANDLE port = CreateFileW(u"COM2:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, port);
    for (const std::vector<BYTE>& frame :
         {sim::CIpod::MakeFrame(0x00, 0x05, {}), sim::CIpod::MakeFrame(0x04, 0x3B, {2})}) {
        DWORD done = 0;
        ASSERT_TRUE(WriteFile(port, frame.data(), static_cast<DWORD>(frame.size()), &done, nullptr));
        Pass(50);
    }
    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Toggle));
    Pass(100);
    EXPECT_EQ(Notices(), std::vector<std::string>{"8 1"});
    EXPECT_NE(inputs->DescribeInputs().find("ipod picture Coast Road\n"), std::string::npos);
    Route(CIpodVideo::kIpodInput);
    Pass(200);
    EXPECT_EQ(inputs->RoutedInput(), CIpodVideo::kIpodInput);

    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Stop));
    Pass(100);
    EXPECT_EQ(Notices(), std::vector<std::string>{"8 0"});
    EXPECT_NE(inputs->DescribeInputs().find("ipod picture black\n"), std::string::npos);
    EXPECT_TRUE(Black(inputs->Frame()));
    CloseHandle(port);
    sim::CIpod::Uninstall();
}

// A film source of the test's own, its line saying whether its film is
// heard.
class VideoInputsTestFilm : public sim::CVideoSource {
public:
    int Input() const override { return kInput; }
    const char* Name() const override { return "film"; }
    Film HowPlayed() const override { return Film::Loop; }
    bool Present() const override { return true; }
    Seen Look() override
    {
        Seen seen;
        seen.file = std::string(WREN_DEMO_CARD) + "/Movie/Coast Road.avi";
        seen.name = "Coast Road";
        seen.playing = true;
        return seen;
    }
    std::string Line(const Seen&, bool heard) const override
    {
        return std::string("film sound ") + (heard ? "heard" : "off") + "\n";
    }
    static constexpr int kInput = 2;
};

// The rear camera's path carries no sound: a routed film is not heard
// through it, and is heard again when the path goes.
TEST_F(VideoInputsTest, ARoutedFilmIsNotHeardThroughTheCamerasPath)
{
    inputs->Join(std::make_unique<VideoInputsTestFilm>());
    Route(VideoInputsTestFilm::kInput);
    const auto says = [this](const char* line) {
        return WaitUntil([&] {
            Pass(40);
            return inputs->DescribeInputs().find(line) != std::string::npos;
        });
    };
    EXPECT_TRUE(says("\nfilm sound heard\n")) << inputs->DescribeInputs();
    for (const BYTE camera : {1, 0}) {
        DWORD returned = 0;
        ASSERT_TRUE(DeviceIoControl(asp, static_cast<DWORD>(AudioIoctl::CameraAudio), const_cast<BYTE*>(&camera), 1,
                                    nullptr, 0, &returned, nullptr));
        EXPECT_TRUE(says(camera ? "\nfilm sound off\n" : "\nfilm sound heard\n")) << inputs->DescribeInputs();
    }
}
