/*
 * Simulates the unit's video capture port and the inputs behind it. The AUX input and the two
 * cameras each keep a signal and a file, picture or scene, saved as tab-separated console lines;
 * joined sources such as the iPod report what they show. Graphs the unit opens step through
 * filters, pins, format, region, plane and run; each step is logged, and a console-set fault may
 * refuse it. The last graph to run decides where the picture goes. A scheduled tick counts frames,
 * looks at sources, drives a media engine, flaps signals and redraws, then reschedules only while
 * needed. One recursive lock guards the state, and notices are posted after it is released.
 */
#include "sim/media/VideoInputs.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Screen.h"
#include "platform/io/File.h"
#include "platform/media/MediaDecoder.h"
#include "platform/unit/Unit.h"
#include "sim/kit/BoardFile.h"
#include "sim/kit/Install.h"
#include "sim/kit/Scheduler.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>

namespace sim {
namespace {

using platform::media::CapturedFrame;
using platform::media::kCaptureHeight;
using platform::media::kCapturePlane;
using platform::media::kCaptureRate;
using platform::media::kCaptureWidth;
using platform::media::RegionMode;

constexpr char kVideoInputsInstallName[] = "capture port";
constexpr std::size_t kVideoInputsMostStateBytes = 16384;
// The engine's volume that is silence (hundredths of a decibel).
constexpr long kSilentVolume = -10000;
// Integer division: a rate of 30 gives 33 ms, a period slightly shorter than the rate implies.
constexpr std::uint64_t kFramePeriodMs = 1000 / kCaptureRate;
// While the engine shows the deck's title playing or paused, it draws the
// picture itself: the port only follows the deck, whose pause, search or
// next title a look every few frames catches in time.
constexpr std::uint64_t kFollowPeriodMs = 100;
// The largest region a graph may place: the screen.
constexpr LONG kMostRegionSide = 4096;
// The AUX film of the board's demo, a file the board keeps itself beside
// the demo's state files; and where the demo kept it before, on the unit's
// NAND store, which an update formats (a kept state may still name it).
constexpr const char16_t* kDemoAuxFilm = u"board/demo/aux.mp4";
// Load rewrites a kept AUX file equal to this path to kDemoAuxFilm; no other path is rewritten.
constexpr const char16_t* kFormerDemoAuxFilm = u"\\NAND\\Demo\\aux.mp4";

// Gives the console's word for each fault. ParseVideoCommand matches words against these, so
// renaming a case changes the accepted command. The last return covers values outside the enum.
const char* FaultName(VideoFault fault)
{
    switch (fault) {
    case VideoFault::None:
        return "none";
    case VideoFault::NoFilter:
        return "nofilter";
    case VideoFault::NoPins:
        return "nopins";
    case VideoFault::Frozen:
        return "frozen";
    case VideoFault::NoGrab:
        return "nograb";
    case VideoFault::Flap:
        return "flap";
    }
    return "none";
}

// The console's faults as rules of the port's fault plan, each at a stage
// of the port's own: adding the capture filter refused, connecting the
// pins refused, the picture held (frozen), a grab finding no frame, the
// routed input's signal garbled (coming and going every detail ms).
struct FaultStage {
    VideoFault fault;
    // The key of the plan's Stage rule; each fault has its own, 1 to 5, so their rules never
    // collide.
    DWORD stage;
    // What the rule does at that stage. Step refuses a call only for Refuse, while the other kinds
    // are read through Holds.
    FaultWhat what;
};

// The row order is FaultIn's search order. None has no row, so StageOf(None) is null.
constexpr FaultStage kFaultStages[] = {
    {VideoFault::NoFilter, 1, FaultWhat::Refuse}, {VideoFault::NoPins, 2, FaultWhat::Refuse},
    {VideoFault::Frozen, 3, FaultWhat::Delay},    {VideoFault::NoGrab, 4, FaultWhat::Silence},
    {VideoFault::Flap, 5, FaultWhat::Garble},
};

// Null for None and for any fault without a row; the callers read null as no fault.
const FaultStage* StageOf(VideoFault fault)
{
    for (const FaultStage& row : kFaultStages)
        if (row.fault == fault)
            return &row;
    return nullptr;
}

// Whether the plan holds the console's fault.
bool Holds(const CFaultPlan& plan, VideoFault fault)
{
    const FaultStage* row = StageOf(fault);
    // Asks the plan only for this fault's stage and kind, so a rule of another kind at the same
    // stage does not count.
    return row && plan.Holds(FaultWhen::Stage, row->stage, row->what);
}

// The console's fault the plan holds (None: none of them).
VideoFault FaultIn(const CFaultPlan& plan)
{
    // Returns the first row, in table order, whose rule the plan holds.
    for (const FaultStage& row : kFaultStages)
        if (plan.Holds(FaultWhen::Stage, row.stage, row.what))
            return row.fault;
    return VideoFault::None;
}

// The flapping signal's period (0: it does not flap).
DWORD FlapMs(const CFaultPlan& plan)
{
    // Flap has a row, so the dereference always finds one. The rule's detail carries the period
    // that SetFault stored.
    const FaultStage& row = *StageOf(VideoFault::Flap);
    const std::optional<FaultRule> rule = plan.Find(FaultWhen::Stage, row.stage, row.what);
    return rule ? rule->detail : 0;
}

// The console's fault from now on, in place of the one before.
void SetFault(CFaultPlan& plan, VideoFault fault, DWORD flapMs)
{
    // All five rules are removed first, so setting one fault replaces another, and None leaves the
    // plan with none of them.
    for (const FaultStage& row : kFaultStages)
        plan.Remove(FaultWhen::Stage, row.stage, row.what);
    const FaultStage* row = StageOf(fault);
    if (!row)
        return;
    FaultRule rule;
    rule.when = FaultWhen::Stage;
    rule.key = row->stage;
    rule.what = row->what;
    // kForever keeps the rule in force until the next SetFault.
    rule.times = FaultRule::kForever;
    // Only a flap carries a period: "video fault flap 250" stores 250 as the detail, while other
    // faults store 0.
    rule.detail = fault == VideoFault::Flap ? flapMs : 0;
    plan.Add(rule);
}

const char* InputName(int input)
{
    // Only the AUX and camera inputs have names here. Describe asks a joined source for its own
    // name first, so any other unnamed input reads "black".
    switch (input) {
    case CVideoInputs::kAuxInput:
        return "aux";
    case CVideoInputs::kRearCameraInput:
        return "rear camera";
    case CVideoInputs::kFrontCameraInput:
        return "front camera";
    default:
        return "black";
    }
}

std::string RectText(const RECT& r)
{
    // Written as left, top, width and height: RECT{10, 20, 110, 80} gives "10 20 100 60".
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " "
        + std::to_string(r.bottom - r.top);
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Empty(const RECT& r)
{
    // A rectangle with zero or negative width or height is empty, and so is the zero RECT{} used
    // to clear an engine's area.
    return r.right <= r.left || r.bottom <= r.top;
}

std::uint16_t To565(std::uint32_t rgb)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF0000 gives 0xF800, 0x00FF00 gives
    // 0x07E0, and 0xFFFFFF gives 0xFFFF.
    return static_cast<std::uint16_t>(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 | ((rgb >> 3) & 0x1F));
}

BYTE Clamp(int value)
{
    return static_cast<BYTE>(std::clamp(value, 0, 255));
}

// 0xRRGGBB pixels to planar YUV 4:2:0, full range as JPEG takes it; the
// chroma of each 2 x 2 block is its mean.
CapturedFrame ToYuv(const std::vector<std::uint32_t>& rgb, int width, int height)
{
    CapturedFrame frame;
    frame.width = width;
    frame.height = height;
    // The chroma planes are half size, rounded up: a 5x3 frame has 3x2 chroma, so the buffer holds
    // 15 + 2*6 = 27 bytes. They all start at 128, which is neutral chroma.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    frame.yuv.assign(static_cast<std::size_t>(width) * height + 2 * static_cast<std::size_t>(cw) * ch, 128);
    BYTE* y = frame.yuv.data();
    BYTE* u = y + static_cast<std::size_t>(width) * height;
    BYTE* v = u + static_cast<std::size_t>(cw) * ch;
    const auto channel = [](std::uint32_t p, int shift) { return static_cast<int>(p >> shift & 0xFF); };
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = rgb[static_cast<std::size_t>(row) * width + x];
            // The luma weights sum to 256, and adding 128 rounds before the shift: white (255 in
            // each channel) gives (256*255+128)>>8 = 255, and black gives 0.
            y[static_cast<std::size_t>(row) * width + x]
                = Clamp((77 * channel(p, 16) + 150 * channel(p, 8) + 29 * channel(p, 0) + 128) >> 8);
        }
    for (int by = 0; by < ch; ++by)
        for (int bx = 0; bx < cw; ++bx) {
            int r = 0, g = 0, b = 0, n = 0;
            // Blocks on an odd right or bottom edge average only the pixels that exist. n is at
            // least 1, because 2*by < height and 2*bx < width.
            for (int dy = 0; dy < 2 && 2 * by + dy < height; ++dy)
                for (int dx = 0; dx < 2 && 2 * bx + dx < width; ++dx) {
                    const std::uint32_t p = rgb[static_cast<std::size_t>(2 * by + dy) * width + 2 * bx + dx];
                    r += channel(p, 16), g += channel(p, 8), b += channel(p, 0), ++n;
                }
            r /= n, g /= n, b /= n;
            // Each chroma row's weights sum to 0, so any grey gives 128: for white, (0+128)>>8 is
            // 0, plus 128. Negative sums shift arithmetically.
            u[static_cast<std::size_t>(by) * cw + bx] = Clamp(((-43 * r - 85 * g + 128 * b + 128) >> 8) + 128);
            v[static_cast<std::size_t>(by) * cw + bx] = Clamp(((128 * r - 107 * g - 21 * b + 128) >> 8) + 128);
        }
    return frame;
}

// One plane of a frame taken to another size, nearest sample.
void ScalePlane(const BYTE* from, int fw, int fh, BYTE* to, int tw, int th)
{
    for (int y = 0; y < th; ++y) {
        // Nearest sample: target row y reads source row y*fh/th. When scaling 720 columns to 480,
        // target columns 1 and 2 read source columns 1 and 3.
        const BYTE* row = from + static_cast<std::size_t>(y * fh / th) * fw;
        for (int x = 0; x < tw; ++x)
            to[static_cast<std::size_t>(y) * tw + x] = row[x * fw / tw];
    }
}

// A frame of the engine at its own size taken to the port's.
CapturedFrame ScaleFrame(const CapturedFrame& from, int width, int height)
{
    // The source's chroma planes are taken as half size rounded up, the same layout ToYuv makes.
    const int fcw = (from.width + 1) / 2, fch = (from.height + 1) / 2;
    const std::size_t fy = static_cast<std::size_t>(from.width) * from.height;
    const std::size_t fc = static_cast<std::size_t>(fcw) * fch;
    CapturedFrame frame;
    frame.width = width;
    frame.height = height;
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    const std::size_t ty = static_cast<std::size_t>(width) * height, tc = static_cast<std::size_t>(cw) * ch;
    frame.yuv.assign(ty + 2 * tc, 128);
    // A frame with no size, or a buffer shorter than its three planes, gives a black frame of the
    // target size (luma 0, chroma 128) instead of being read.
    if (from.width <= 0 || from.height <= 0 || from.yuv.size() < fy + 2 * fc)
        return ToYuv(std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height), width, height);
    // Luma, U and V are scaled plane by plane, each with its own size and offset.
    ScalePlane(from.yuv.data(), from.width, from.height, frame.yuv.data(), width, height);
    ScalePlane(from.yuv.data() + fy, fcw, fch, frame.yuv.data() + ty, cw, ch);
    ScalePlane(from.yuv.data() + fy + fc, fcw, fch, frame.yuv.data() + ty + tc, cw, ch);
    return frame;
}

// Leaves *camera untouched when the word is neither "front" nor "rear"; ReadOnOff does the same
// with *on.
bool ReadCamera(const std::string& word, VideoCamera* camera)
{
    if (word == "front" || word == "rear") {
        *camera = word == "front" ? VideoCamera::Front : VideoCamera::Rear;
        return true;
    }
    return false;
}

bool ReadOnOff(const std::string& word, bool* on)
{
    if (word == "on" || word == "off") {
        *on = word == "on";
        return true;
    }
    return false;
}

// A unit path: absolute, of some length, without control characters; the
// unit's own separator ("\NAND\media\x.mp4") or a slash ("/NAND/x.mp4").
bool ReadPath(const std::string& word, std::u16string* path)
{
    // Refused when empty, longer than 260 bytes, not starting with '/' or a backslash, or holding
    // a byte below 0x20 such as a tab. The length is counted in UTF-8 bytes, before conversion.
    if (word.empty() || word.size() > 260 || (word[0] != '/' && word[0] != '\\')
        || std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return false;
    *path = platform::FromUtf8(word);
    return true;
}

// What the AUX input plays: a unit path, or a file the board keeps itself,
// named from the unit root in the board's folder ("board/demo/aux.mp4"),
// which no unit path reaches and no update formats.
bool ReadAuxPath(const std::string& word, std::u16string* path)
{
    if (ReadPath(word, path))
        return true;
    // Otherwise the word must start with "board/" (rfind at 0 tests that prefix), be at most 260
    // bytes long, and hold no control byte.
    if (word.size() > 260 || word.rfind("board/", 0) != 0
        || std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return false;
    // Any ".." part refuses the word: "board/../x" fails, while "board/demo/aux.mp4" passes.
    for (const std::filesystem::path& part : std::filesystem::path(word))
        if (part == "..")
            return false;
    *path = platform::FromUtf8(word);
    return true;
}

// The host's path of the file the AUX input names (ReadAuxPath); empty when
// there is none.
std::string AuxFileHost(const std::u16string& named)
{
    if (named.empty())
        return {};
    // Unit paths go through the platform's host mapping, and its result is returned as it is. Only
    // board-kept files are checked here for being a regular file.
    if (named[0] == u'\\' || named[0] == u'/')
        return platform::HostPath(named.c_str(), true);
    // "board/demo/aux.mp4" becomes UnitRoot() + "/board/demo/aux.mp4", returned only while that is
    // a regular file.
    const std::string host = platform::UnitRoot() + "/" + platform::ToUtf8(named);
    std::error_code error;
    return std::filesystem::is_regular_file(host, error) ? host : std::string();
}

} // namespace

bool ParseVideoCommand(const std::vector<std::string>& words, VideoCommand* command, std::string* error)
{
    using Kind = VideoCommand::Kind;
    // The command is built in a local and copied out only on success, so a refused line leaves
    // *command as it was. *error holds the usage of the verb that was recognized and is cleared on
    // success.
    VideoCommand read;
    bool ok = false;
    const std::size_t n = words.size();
    if (n >= 1 && words[0] == "aux") {
        *error = "usage: aux on|off | aux file UNIT_PATH|board/FILE|none";
        if (n == 2 && ReadOnOff(words[1], &read.on)) {
            read.kind = Kind::Aux;
            ok = true;
        } else if (n == 3 && words[1] == "file") {
            read.kind = Kind::AuxFile;
            // "none" leaves the path empty, which the port reads as no AUX file; anything else
            // must be a unit path or a board file.
            ok = words[2] == "none" || ReadAuxPath(words[2], &read.path);
        }
    } else if (n >= 1 && words[0] == "camera") {
        *error = "usage: camera front|rear on|off | camera front|rear picture UNIT_PATH | camera front|rear scene "
                 "parking|street";
        if (n == 3 && ReadCamera(words[1], &read.camera) && ReadOnOff(words[2], &read.on)) {
            read.kind = Kind::Camera;
            ok = true;
        } else if (n == 4 && ReadCamera(words[1], &read.camera) && words[2] == "picture") {
            read.kind = Kind::CameraPicture;
            ok = ReadPath(words[3], &read.path);
        } else if (n == 4 && ReadCamera(words[1], &read.camera) && words[2] == "scene") {
            read.kind = Kind::CameraScene;
            const std::optional<CameraScene> scene = CameraSceneNamed(words[3]);
            ok = scene.has_value();
            // An unknown scene name fails through ok; the value_or only keeps read.scene defined.
            read.scene = scene.value_or(CameraScene::Parking);
        }
    } else if (n >= 1 && words[0] == "video") {
        *error = "usage: video | video fault none|nofilter|nopins|frozen|nograb|flap MS";
        if (n == 1) {
            read.kind = Kind::Status;
            ok = true;
        } else if (n >= 3 && words[1] == "fault") {
            read.kind = Kind::Fault;
            for (VideoFault fault : {VideoFault::None, VideoFault::NoFilter, VideoFault::NoPins, VideoFault::Frozen,
                                     VideoFault::NoGrab, VideoFault::Flap})
                if (words[2] == FaultName(fault))
                    read.fault = fault, ok = true;
            // A flap needs exactly four words and a period from 1 to kVideoMaxFlapMs: "video fault
            // flap 250" gives 250, while "video fault flap" and "video fault flap 0" fail.
            if (ok && read.fault == VideoFault::Flap) {
                // With three words, ms is an empty string, which from_chars refuses.
                const std::string& ms = n == 4 ? words[3] : std::string();
                DWORD value = 0;
                const auto [end, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), value);
                ok = n == 4 && ec == std::errc() && end == ms.data() + ms.size() && value >= 1
                    && value <= kVideoMaxFlapMs;
                read.flapMs = value;
            } else {
                // Every other fault takes no period, so "video fault frozen 5" fails because of
                // its fourth word.
                ok = ok && n == 3;
            }
        }
    } else {
        *error = "not a video input's command";
    }
    if (!ok)
        return false;
    error->clear();
    *command = read;
    return true;
}

namespace {

// The command of one kept line: only what the inputs hold is kept; faults
// and questions are not.
bool ParseKeptLine(const std::string& line, VideoCommand* command)
{
    // Words are split on tabs only, as Save writes them, so a line using spaces stays one word and
    // fails to parse.
    std::vector<std::string> words(1);
    for (char c : line)
        if (c == '\t')
            words.emplace_back();
        else
            words.back() += c;
    std::string error;
    // Faults and the status question are never kept, so such a line in the file is refused like an
    // unknown one.
    return ParseVideoCommand(words, command, &error) && command->kind != VideoCommand::Kind::Fault
        && command->kind != VideoCommand::Kind::Status;
}

// The lines the inputs write: the AUX input's signal and file, each
// camera's signal and picture or scene.
constexpr std::size_t kKeptLines = 6;

} // namespace

std::vector<VideoCommand> ParseVideoInputs(const std::string& text)
{
    std::vector<VideoCommand> commands;
    std::istringstream in(text);
    std::string line;
    // Lines that do not parse are passed over. The rest are returned in file order, so when Load
    // applies them, a later line for the same input wins.
    while (std::getline(in, line)) {
        VideoCommand command;
        if (ParseKeptLine(line, &command))
            commands.push_back(command);
    }
    return commands;
}

const char* VideoInputsFault(std::string_view text)
{
    // The strict check that Load hands to ReadBoardState. The text must end in '\n', each line
    // must parse as a kept command, and there must be at least kKeptLines lines, though which
    // lines they are is not checked.
    if (text.empty())
        return "empty";
    if (text.back() != '\n')
        return "cut short";
    std::istringstream in{std::string(text)};
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) {
        VideoCommand command;
        if (!ParseKeptLine(line, &command))
            return "a line the inputs do not write";
        ++lines;
    }
    // Because the text ends in '\n', getline yields no empty last line, so the count is of real
    // lines only.
    return lines < kKeptLines ? "cut short" : nullptr;
}

void VideoFrameCount::Advance(std::uint64_t nowMs, bool carried)
{
    if (carried) {
        // rest keeps the part of a frame not yet counted, in thousandths. At 30 frames a second,
        // 50 ms adds 1500, counting 1 frame and keeping 500; the next 50 ms counts 2 more and
        // leaves 0. Time that is not carried moves lastMs on without counting.
        rest += (nowMs - lastMs) * kCaptureRate;
        frames += rest / 1000;
        rest %= 1000;
    }
    lastMs = nowMs;
}

// A graph on the port: its filters, pins, region, plane and run state; the
// port shows the one that ran last.
class CVideoInputs::CGraph final : public platform::media::CaptureGraph {
public:
    // Each graph keeps the port alive through its shared_ptr, and its destructor tells the port it
    // is gone, so the port outlives every graph it handed out.
    explicit CGraph(std::shared_ptr<CVideoInputs> port) : m_port(std::move(port)) {}
    ~CGraph() override { m_port->GraphGone(this); }

    bool AddCaptureFilter() override
    {
        // Refused when the nofilter fault holds; otherwise marks the capture filter as added.
        return Change("add capture", VideoFault::NoFilter, [this] { m_state.capture = true; });
    }
    bool AddRenderer() override
    {
        return Change("add renderer", VideoFault::None, [this] { m_state.renderer = true; });
    }
    bool RendererSetting(DWORD values[3]) override
    {
        // The stored setting is copied out before Change, so values is filled even when the call
        // is refused because no renderer was added.
        std::copy(m_setting, m_setting + 3, values);
        return Change(
            "get setting", VideoFault::None, [] {}, m_state.renderer);
    }
    bool SetRendererSetting(const DWORD values[3]) override
    {
        return Change(
            "set setting " + std::to_string(values[0]), VideoFault::None,
            [this, values] { std::copy(values, values + 3, m_setting); }, m_state.renderer);
    }
    bool SetUpRenderer(DWORD value) override
    {
        return Change(
            "set up " + std::to_string(value), VideoFault::None, [] {}, m_state.renderer);
    }
    void RemoveFilters() override
    {
        // Resets every flag, so a running graph stops and loses its region and connection;
        // GraphChanged then drops it as the active graph.
        Change("remove filters", VideoFault::None, [this] { m_state = GraphState(); });
    }
    bool Connect() override
    {
        // The pins connect only after both filters are added, and the nopins fault refuses the
        // connection even then.
        return Change(
            "connect", VideoFault::NoPins, [this] { m_state.connected = true; }, m_state.capture && m_state.renderer);
    }
    bool Disconnect() override
    {
        return Change(
            "disconnect", VideoFault::None, [this] { m_state.connected = false; }, m_state.connected);
    }
    bool ResetFormat(DWORD value) override
    {
        return Change(
            "format reset " + std::to_string(value), VideoFault::None, [] {}, m_state.capture);
    }
    bool SetFormat(int width, int height, int rate) override
    {
        // Only the port's own width, height and rate are accepted; any other format is refused.
        const bool ours = width == kCaptureWidth && height == kCaptureHeight && rate == kCaptureRate;
        return Change(
            "format " + std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(rate),
            VideoFault::None, [] {}, m_state.capture && ours);
    }
    bool SetRegion(RegionMode mode, const RECT& area) override
    {
        // A region must be non-empty and at most kMostRegionSide on each side, and a renderer must
        // already be added.
        const bool fits
            = !Empty(area) && area.right - area.left <= kMostRegionSide && area.bottom - area.top <= kMostRegionSide;
        return Change(
            "region " + std::to_string(static_cast<DWORD>(mode)) + " " + RectText(area), VideoFault::None,
            [this, area] { m_state.region = area; }, m_state.renderer && fits);
    }
    bool SetPlane(bool on) override
    {
        return Change(
            std::string("plane ") + (on ? "1" : "0"), VideoFault::None, [this, on] { m_state.plane = on; },
            m_state.renderer);
    }
    bool Run() override
    {
        return Change("run", VideoFault::None, [this] {
            m_state.running = true;
            // The graph that ran last becomes the port's active one, even while another graph
            // still runs.
            m_port->m_active = this;
        });
    }
    bool Stop() override
    {
        return Change("stop", VideoFault::None, [this] { m_state.running = false; });
    }
    bool Grab(CapturedFrame& frame, DWORD timeoutMs) override
    {
        {
            // The grab is logged with its timeout before the port decides whether it succeeds.
            std::lock_guard<std::recursive_mutex> guard(m_port->m_lock);
            m_port->m_calls.Add("grab " + std::to_string(timeoutMs));
        }
        return m_port->Grab(this, frame);
    }

    const GraphState& State() const { return m_state; }

private:
    // A step of the graph: recorded, refused by its fault or when it does
    // not hold, else done and shown.
    template <class Do> bool Change(const std::string& call, VideoFault refusedBy, Do done, bool holds = true)
    {
        // Step logs the call first, so refused calls appear in the graph log too. When a fault or
        // the precondition refuses, nothing changes and nothing is redrawn. On success,
        // GraphChanged places the picture and schedules ticks, all under the port's lock.
        std::lock_guard<std::recursive_mutex> guard(m_port->m_lock);
        if (!m_port->Step(call, refusedBy) || !holds)
            return false;
        done();
        m_port->GraphChanged();
        return true;
    }

    std::shared_ptr<CVideoInputs> m_port;
    GraphState m_state;
    // The renderer's three setting values as last set; RendererSetting hands these back.
    DWORD m_setting[3] = {0, 0, 0};
};

std::shared_ptr<CVideoInputs> CVideoInputs::Install(std::shared_ptr<CAudioProcessor> audio,
                                                    CConnectionStatus& connection, CCarModel* car,
                                                    const std::string& statePath)
{
    auto inputs = std::make_shared<CVideoInputs>(audio, connection, car, statePath);
    // The kept state is loaded before any hook is set, so the first callbacks already see it.
    inputs->Load();
    // The hooks hold a weak_ptr, so they never keep the port alive; once it is gone they do
    // nothing, and the rear view gets an empty pixel vector.
    std::weak_ptr<CVideoInputs> weak = inputs;
    if (audio)
        audio->OnMainInput([weak](int input) {
            if (const auto self = weak.lock())
                self->MainInput(input);
        });
    if (car)
        car->FollowRearCamera([weak] {
            std::vector<std::uint16_t> pixels;
            if (const auto self = weak.lock()) {
                std::lock_guard<std::recursive_mutex> guard(self->m_lock);
                // The rear view is screen-sized 565 pixels: the rear camera's picture while its
                // signal is on, black otherwise. PictureMs keeps a frozen scene still here too.
                const std::vector<std::uint32_t> rgb = self->m_rear.on
                    ? self->CameraPicture(self->m_rear, self->PictureMs(), platform::kScreenWidth,
                                          platform::kScreenHeight)
                    : std::vector<std::uint32_t>(static_cast<std::size_t>(platform::kScreenWidth)
                                                 * platform::kScreenHeight);
                pixels.resize(rgb.size());
                std::transform(rgb.begin(), rgb.end(), pixels.begin(), To565);
            }
            return pixels;
        });
    // An aliasing shared_ptr: it shares ownership with inputs while pointing at its CapturePort
    // base.
    std::shared_ptr<platform::media::CapturePort> registered(inputs, inputs.get());
    CAudioProcessor* processor = audio.get();
    // Installed gets a register step and an undo step. The undo unregisters the port and clears
    // both hooks through raw pointers taken before inputs was moved.
    return Installed<CVideoInputs>(
        std::move(inputs), kVideoInputsInstallName, [&] { platform::media::RegisterCapturePort(registered); },
        [processor, car] {
            platform::media::RegisterCapturePort(nullptr);
            if (processor)
                processor->OnMainInput(nullptr);
            if (car)
                car->FollowRearCamera(nullptr);
        });
}

CVideoInputs::CVideoInputs(std::shared_ptr<CAudioProcessor> audio, CConnectionStatus& connection, CCarModel* car,
                           std::string statePath)
    : m_audio(std::move(audio)), m_connection(connection), m_car(car), m_statePath(std::move(statePath))
{
    // A unit on the desk: the rear camera is fitted and sees the parking bay.
    m_rear.on = true;
    // The routed input starts as the audio processor's current main source, so the port's view
    // matches the processor before any change is reported.
    if (m_audio)
        m_input = m_audio->Value(AudioIoctl::MainSource);
}

CVideoInputs::~CVideoInputs()
{
    // The pending tick is cancelled first, so no tick runs against a port being torn down. The
    // plane is removed only if a drawn picture had placed it.
    CBoardScheduler::Shared().Cancel(&m_owner);
    if (m_engine)
        m_engine->Stop();
    if (m_placed == Placed::Picture)
        platform::Screen::Get().RemoveVideoPlane(kCapturePlane);
}

std::unique_ptr<platform::media::CaptureGraph> CVideoInputs::OpenGraph()
{
    // shared_from_this needs the port to be owned by a shared_ptr, as Install makes it. The graph
    // is made before the lock is taken.
    auto graph = std::make_unique<CGraph>(shared_from_this());
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_graphs.push_back(graph.get());
    m_calls.Add("open");
    return graph;
}

bool CVideoInputs::Step(const std::string& call, VideoFault refusedBy)
{
    // Every step is logged, even a refused one. Only faults with a table row consult the plan, so
    // a step passed None is never refused here. The plan's rule at that stage refuses only when it
    // is a Refuse rule.
    m_calls.Add(call);
    const FaultStage* row = StageOf(refusedBy);
    if (!row)
        return true;
    const std::optional<FaultRule> fault = m_faults.Next(FaultWhen::Stage, row->stage);
    return !fault || fault->what != FaultWhat::Refuse;
}

void CVideoInputs::GraphChanged()
{
    // A graph that stopped is no longer active. The only caller, Change, holds the lock.
    if (m_active && !m_active->State().running)
        m_active = nullptr;
    m_dirty = true;
    Place();
    Schedule();
}

void CVideoInputs::GraphGone(CGraph* graph)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_calls.Add("close");
    std::erase(m_graphs, graph);
    // When the active graph is destroyed, Place then removes or replaces its picture.
    if (m_active == graph)
        m_active = nullptr;
    m_dirty = true;
    Place();
}

bool CVideoInputs::Grab(CGraph* graph, CapturedFrame& frame)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The renderer holds a frame only while its graph runs connected; a
    // grab that finds none answers at once (the board's clock may be a
    // test's, which nobody moves while the unit waits).
    if (Holds(m_faults, VideoFault::NoGrab) || !graph->State().connected || !graph->State().running) {
        m_lastGrab = "failed at " + std::to_string(GetTickCount());
        return false;
    }
    frame = Frame();
    m_lastGrab
        = std::to_string(frame.width) + "x" + std::to_string(frame.height) + " at " + std::to_string(GetTickCount());
    return true;
}

CapturedFrame CVideoInputs::Frame()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The engine's frame is used only while the engine plays the same file the routed input plays
    // and that file has video; otherwise the routed input's drawn picture is converted.
    if (m_engine && m_engineFile == PlayedFile()) {
        CapturedFrame engineFrame;
        if (m_engine->Info().hasVideo && m_engine->CaptureFrame(engineFrame))
            return ScaleFrame(engineFrame, kCaptureWidth, kCaptureHeight);
    }
    // The fallback is drawn at the capture size and converted to YUV, so a grab's frame has the
    // capture size either way.
    return ToYuv(Picture(m_input, PictureMs(), kCaptureWidth, kCaptureHeight), kCaptureWidth, kCaptureHeight);
}

int CVideoInputs::RoutedInput() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_input;
}

std::uint64_t CVideoInputs::Frames() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_frames.frames;
}

platform::media::PlaybackStats CVideoInputs::EngineStats() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_engine ? m_engine->Stats() : platform::media::PlaybackStats{};
}

std::vector<std::string> CVideoInputs::GraphCalls() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_calls.Items();
}

std::uint64_t CVideoInputs::PictureMs() const
{
    // Under the frozen fault, pictures are drawn at the moment the fault was set, so a moving
    // scene holds still; otherwise they follow the board's clock.
    return Holds(m_faults, VideoFault::Frozen) ? m_frozenMs : platform::NowMs();
}

CVideoInputs::Camera* CVideoInputs::CameraOfInput(int input)
{
    // Only the two camera inputs have a Camera; every other input gives null.
    return input == kFrontCameraInput ? &m_front : input == kRearCameraInput ? &m_rear : nullptr;
}

const CVideoInputs::Camera* CVideoInputs::CameraOfInput(int input) const
{
    return input == kFrontCameraInput ? &m_front : input == kRearCameraInput ? &m_rear : nullptr;
}

void CVideoInputs::Join(std::unique_ptr<CVideoSource> source)
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const int input = source->Input();
        // Sources are kept ordered by input. A new one goes after any source with the same input,
        // and SourceOf returns the first.
        const auto at = std::find_if(m_sources.begin(), m_sources.end(),
                                     [input](const Joined& joined) { return joined.source->Input() > input; });
        m_sources.insert(at, Joined{std::move(source), {}});
        m_dirty = true;
    }
    // Schedule is called after the lock is released and takes the lock itself.
    Schedule();
}

const CVideoInputs::Joined* CVideoInputs::SourceOf(int input) const
{
    for (const Joined& joined : m_sources)
        if (joined.source->Input() == input)
            return &joined;
    return nullptr;
}

std::vector<std::pair<BoardNotice, bool>> CVideoInputs::LookAtSources()
{
    std::vector<std::pair<BoardNotice, bool>> notices;
    for (Joined& joined : m_sources) {
        CVideoSource& source = *joined.source;
        // A source with a signal of its own is looked at whatever input is
        // routed: its film's start and end are that signal.
        const std::optional<BoardNotice> signal = source.Signal();
        // A source with its own signal is looked at even when it is not routed. An absent source,
        // or one not looked at, reads as an empty Seen.
        const bool looked = source.Present() && (signal || source.Input() == m_input);
        CVideoSource::Seen seen = looked ? source.Look() : CVideoSource::Seen{};
        // A change of file or picture marks a redraw. Only a change between no film and some film
        // posts the source's signal notice: the iPod starting a film gives (IpodVideoSignal, on).
        // The notices are returned so the caller can post them after unlocking.
        if (seen.file != joined.seen.file || seen.picture != joined.seen.picture) {
            if (signal && seen.file.empty() != joined.seen.file.empty())
                notices.emplace_back(*signal, !seen.file.empty());
            m_dirty = true;
        }
        joined.seen = std::move(seen);
    }
    return notices;
}

std::string CVideoInputs::PlayedFile() const
{
    // The AUX file wins when AUX is routed with its signal on and a file set. Otherwise the routed
    // source's last seen file is used, and otherwise nothing plays.
    if (m_input == kAuxInput && m_auxOn && !m_auxFile.empty())
        return HostOf(m_auxFile);
    if (const Joined* routed = SourceOf(m_input))
        return routed->seen.file;
    return std::string();
}

bool CVideoInputs::CameraAudio() const
{
    // A camera-audio value of 1 means the processor has switched the camera's path in, and Drive
    // then silences looped films.
    return m_audio && m_audio->Value(AudioIoctl::CameraAudio) == 1;
}

const std::string& CVideoInputs::HostOf(const std::u16string& file) const
{
    // Looked up once per file and routing: the frames ask for it 30 times a
    // second. A file that is not there leaves the input black and silent,
    // which the debug output says.
    if (file != m_hostOf) {
        m_hostOf = file;
        m_host = AuxFileHost(file);
        if (m_host.empty())
            NKDbgPrintfW(u"[video] the AUX input's file %s is missing: the input is black and silent\r\n",
                         file.c_str());
    }
    return m_host;
}

void CVideoInputs::Follow(const CVideoSource::Seen& deck)
{
    // Further apart than this, the picture is moved to the source's position.
    constexpr std::int64_t kMostDriftUs = 500000;
    // Compares the deck's position, in microseconds, with the engine's. An engine at 12,800,000 us
    // against a deck at 12,000 ms drifts by 800,000 and is sought again, while 300,000 apart stays
    // put.
    const std::int64_t targetUs = deck.positionMs * 1000;
    const std::int64_t drift = m_engine->PositionUs() - targetUs;
    const bool apart = drift > kMostDriftUs || drift < -kMostDriftUs;
    // Speed 0 means no search, so a playing deck runs the engine, seeking accurately first when
    // they are apart.
    if (deck.playing && deck.speed == 0) {
        if (apart)
            m_engine->Seek(targetUs, platform::media::SeekMode::Accurate);
        if (m_engine->State() != platform::media::EngineState::Running)
            m_engine->Run();
        return;
    }
    // Paused the frame holds; a search shows the key frames it passes.
    if (m_engine->State() == platform::media::EngineState::Running)
        m_engine->Pause();
    // A paused deck seeks accurately to show its exact frame, while a search seeks key frames
    // only.
    if (apart)
        m_engine->Seek(targetUs,
                       deck.speed == 0 ? platform::media::SeekMode::Accurate : platform::media::SeekMode::KeyFrame);
}

bool CVideoInputs::SignalOf(int input) const
{
    // Only the AUX input and the cameras have a signal here; any other input reads false.
    if (input == kAuxInput)
        return m_auxOn;
    const Camera* camera = CameraOfInput(input);
    return camera && camera->on;
}

std::vector<std::uint32_t> CVideoInputs::CameraPicture(const Camera& camera, std::uint64_t ms, int width,
                                                       int height) const
{
    // Without a picture file, the camera draws its scene at ms.
    if (camera.picturePath.empty())
        return DrawCameraScene(camera.scene, ms, width, height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    const platform::Picture& picture = camera.picture;
    // LoadPicture resets a picture it cannot read, so its width is 0 and the camera shows black.
    if (picture.width <= 0 || picture.height <= 0)
        return pixels; // a picture that cannot be read is black
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x]
                = picture.At(x * picture.width / width, y * picture.height / height) & 0xFFFFFF;
    return pixels;
}

std::vector<std::uint32_t> CVideoInputs::Picture(int input, std::uint64_t ms, int width, int height) const
{
    const Camera* camera = CameraOfInput(input);
    // A camera with its signal on shows its picture. A camera without one falls through to the
    // sources, then to black.
    if (camera && camera->on)
        return CameraPicture(*camera, ms, width, height);
    if (const Joined* source = SourceOf(input)) {
        // The source's still for its last Seen; an empty still leaves black.
        std::vector<std::uint32_t> still = source->source->Still(source->seen, width, height);
        if (!still.empty())
            return still;
    }
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height); // black
}

bool CVideoInputs::Shown() const
{
    // Shown only while the last graph to run has its plane on, its pins connected and a non-empty
    // region.
    return m_active && m_active->State().plane && m_active->State().connected && !Empty(m_active->State().region);
}

bool CVideoInputs::Moving() const
{
    const Camera* camera = CameraOfInput(m_input);
    // True only for the routed camera's moving scene while the picture is not frozen; Place then
    // redraws on each tick instead of keeping the last picture.
    return camera && camera->on && camera->picturePath.empty() && CameraSceneMoves(camera->scene)
        && !Holds(m_faults, VideoFault::Frozen);
}

bool CVideoInputs::RearMoves() const
{
    // The rear camera counts whatever input is routed, because the car's reverse view follows it.
    return m_car && m_rear.on && m_rear.picturePath.empty() && CameraSceneMoves(m_rear.scene)
        && !Holds(m_faults, VideoFault::Frozen);
}

bool CVideoInputs::FollowsSource() const
{
    const Joined* routed = SourceOf(m_input);
    if (!routed || routed->source->HowPlayed() != CVideoSource::Film::Follow)
        return false;
    const CVideoSource::Seen& seen = routed->seen;
    // The slower follow period applies only while the routed source's film plays or is paused
    // without a search, the engine already plays that file, no redraw is waiting, no fault is set
    // and no rear scene moves.
    const bool steady = seen.speed == 0 && (seen.playing || seen.paused);
    return m_engine && m_engineFile == seen.file && steady && !m_dirty && FaultIn(m_faults) == VideoFault::None
        && !RearMoves();
}

bool CVideoInputs::NeedsTicks() const
{
    // Ticks continue while a graph is active, an engine exists, a redraw waits, a flap is set, a
    // routed AUX file has not yet failed, the rear scene moves, or a present source is routed or
    // has its own signal.
    return m_active || m_engine || m_dirty || FlapMs(m_faults) > 0
        || (m_input == kAuxInput && m_auxOn && !m_auxFile.empty() && m_failedFile != PlayedFile()) || RearMoves()
        || std::any_of(m_sources.begin(), m_sources.end(), [this](const Joined& joined) {
               return joined.source->Present() && (joined.source->Input() == m_input || joined.source->Signal());
           });
}

void CVideoInputs::Place()
{
    // There are three outcomes: the engine draws into the region, nothing is shown, or a picture
    // is drawn into the capture plane. The callers hold the lock.
    platform::Screen& screen = platform::Screen::Get();
    const bool shown = Shown();
    const RECT area = shown ? m_active->State().region : RECT{};
    // The engine is used only for the file now played and only when it has video, so a sound-only
    // AUX file gets a drawn picture.
    const bool engine = shown && m_engine && m_engineFile == PlayedFile() && m_engine->Info().hasVideo;
    if (engine) {
        if (m_placed == Placed::Picture)
            screen.RemoveVideoPlane(kCapturePlane);
        // The engine's area is set only when it was not already placed in that same area.
        if (m_placed != Placed::Engine || !Same(m_placedArea, area))
            m_engine->SetVideoArea(kCapturePlane, area);
        m_placed = Placed::Engine;
        m_placedArea = area;
        m_dirty = false;
        return;
    }
    // Leaving the engine clears its area, so Place never shows the engine's picture and the drawn
    // plane together.
    if (m_placed == Placed::Engine && m_engine)
        m_engine->SetVideoArea(kCapturePlane, RECT{});
    if (!shown) {
        if (m_placed == Placed::Picture)
            screen.RemoveVideoPlane(kCapturePlane);
        m_placed = Placed::None;
        m_dirty = false;
        return;
    }
    // An unchanged picture is kept when the area is the same, nothing is dirty and no scene moves.
    if (m_placed == Placed::Picture && Same(m_placedArea, area) && !m_dirty && !Moving())
        return;
    // The picture fills the region: a 320x240 region draws 76,800 pixels with a row stride of 320.
    const int width = area.right - area.left, height = area.bottom - area.top;
    const std::vector<std::uint32_t> rgb = Picture(m_input, PictureMs(), width, height);
    std::vector<std::uint16_t> pixels(rgb.size());
    std::transform(rgb.begin(), rgb.end(), pixels.begin(), To565);
    screen.SetVideoPlane(kCapturePlane, area, pixels.data(), width);
    m_placed = Placed::Picture;
    m_placedArea = area;
    m_dirty = false;
}

void CVideoInputs::MainInput(int input)
{
    BoardNotice notice = BoardNotice::AuxSignal;
    bool post = false;
    std::vector<std::pair<BoardNotice, bool>> notices; // films that started or ended
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Routing the same input again does nothing, not even a notice.
        if (input == m_input)
            return;
        m_input = input;
        m_dirty = true;
        // The AUX input's file is looked up again as the input is routed: a
        // file put in its place since plays.
        if (input == kAuxInput)
            m_hostOf.clear();
        // A source is looked at only while it is routed: the one routed now
        // is looked at at once, so that a grab before the next frame's tick
        // carries its picture, not what it showed (nothing) while another
        // input was routed.
        notices = LookAtSources();
        // The decoder locks on to a signal routed to it.
        post = SignalOf(input);
        // Only AUX and camera inputs can have a signal, so the rear-camera notice chosen for any
        // other input is never posted.
        notice = input == kAuxInput      ? BoardNotice::AuxSignal
            : input == kFrontCameraInput ? BoardNotice::FrontCameraSignal
                                         : BoardNotice::RearCameraSignal;
    }
    // Notices are posted after the lock is released, signal first, then films that started or
    // ended.
    if (post)
        Notice(notice, true);
    for (const auto& [film, on] : notices)
        Notice(film, on);
    Schedule();
}

void CVideoInputs::Notice(BoardNotice notice, bool on)
{
    // on is sent as 1 and off as 0.
    m_connection.Notify(notice, on ? 1 : 0);
}

void CVideoInputs::SetSignal(int input, bool on)
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Setting a signal the input already has changes, saves and posts nothing.
        if (SignalOf(input) == on)
            return;
        if (input == kAuxInput)
            m_auxOn = on;
        else if (Camera* camera = CameraOfInput(input))
            camera->on = on;
        m_dirty = true;
        // The file is written while the lock is held, so it matches the state just set.
        Save();
    }
    // The notice goes out after the lock is released, then the rear view is refreshed for the rear
    // camera.
    Notice(input == kAuxInput               ? BoardNotice::AuxSignal
               : input == kFrontCameraInput ? BoardNotice::FrontCameraSignal
                                            : BoardNotice::RearCameraSignal,
           on);
    // The reverse gear shows what the rear camera gives, nothing without
    // its signal.
    if (input == kRearCameraInput && m_car)
        m_car->RefreshRearView();
    Schedule();
}

void CVideoInputs::Schedule()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // With nothing to do, ticks stop and stay stopped until something calls Schedule again.
    if (!NeedsTicks()) {
        m_ticking = false;
        return;
    }
    const std::uint64_t now = platform::NowMs();
    // Coming back from idle restarts the frame count's clock, so the idle time is not counted as
    // frames.
    if (!m_ticking)
        m_frames.Restart(now);
    m_ticking = true;
    std::weak_ptr<CVideoInputs> self = weak_from_this();
    // The next tick comes one frame period later, or kFollowPeriodMs while an engine follows a
    // steady source. The callback holds a weak pointer and does nothing once the port is gone.
    CBoardScheduler::Shared().At(&m_owner, now + (FollowsSource() ? kFollowPeriodMs : kFramePeriodMs), [self] {
        if (const auto inputs = self.lock())
            inputs->Tick();
    });
}

void CVideoInputs::Tick()
{
    std::unique_ptr<platform::media::MediaEngine> gone;
    int flapInput = -1;
    bool flapOn = false;
    bool refreshRear = false;
    std::vector<std::pair<BoardNotice, bool>> notices; // films that started or ended
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const std::uint64_t now = platform::NowMs();
        // Frames carried while a graph ran.
        m_frames.Advance(now, m_active && !Holds(m_faults, VideoFault::Frozen));
        // Each source as it shows now; the routed one's film plays.
        notices = LookAtSources();
        // Drive may hand back an engine it replaced; that engine is destroyed only after the lock
        // is dropped.
        gone = Drive(SourceOf(m_input));
        // The flap toggles the routed input's signal once per period. With a 250 ms flap set at t,
        // flips are due at t+250, t+500 and so on, each taken at the first tick past it. Inputs
        // without a signal are not flapped.
        if (const DWORD flapMs = FlapMs(m_faults); flapMs > 0 && now >= m_flapNextMs) {
            m_flapNextMs = now + flapMs;
            if (m_input == kAuxInput || CameraOfInput(m_input)) {
                flapInput = m_input;
                flapOn = !SignalOf(m_input);
            }
        }
        // The reverse view follows a moving scene, and the flapping signal.
        refreshRear = m_car
            && ((m_rear.on && m_rear.picturePath.empty() && CameraSceneMoves(m_rear.scene))
                || flapInput == kRearCameraInput);
        Place();
    }
    // The replaced engine is destroyed outside the lock.
    gone.reset();
    if (flapInput >= 0) {
        // The signal comes and goes; the inputs' file keeps what was set.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // The flap sets the signal directly, without Save, so the file keeps the signal the
        // console set.
        if (flapInput == kAuxInput)
            m_auxOn = flapOn;
        else
            CameraOfInput(flapInput)->on = flapOn;
        m_dirty = true;
    }
    if (flapInput >= 0)
        Notice(flapInput == kAuxInput               ? BoardNotice::AuxSignal
                   : flapInput == kFrontCameraInput ? BoardNotice::FrontCameraSignal
                                                    : BoardNotice::RearCameraSignal,
               flapOn);
    for (const auto& [notice, on] : notices)
        Notice(notice, on);
    if (refreshRear)
        m_car->RefreshRearView();
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Ticking is marked off before Schedule, which schedules the next tick if anything still
        // needs it.
        m_ticking = false;
    }
    Schedule();
}

std::unique_ptr<platform::media::MediaEngine> CVideoInputs::Drive(const Joined* routed)
{
    using Film = CVideoSource::Film;
    std::unique_ptr<platform::media::MediaEngine> gone;
    // The AUX file plays while it is routed, round and round; a source's
    // film as the source says.
    const std::string file = PlayedFile();
    // With no routed source, the AUX file loops.
    const Film how = routed ? routed->source->HowPlayed() : Film::Loop;
    // A Start film plays from the source's position and follows its play and pause.
    const bool started = how == Film::Start && !file.empty();
    const bool play = !file.empty();
    // A film whose source makes its own sound plays silent.
    const bool ownSound = routed && routed->source->OwnSound();
    // The engine is replaced when nothing plays or another file does. Its area is cleared, and it
    // is handed back to be destroyed outside the lock.
    if (m_engine && (!play || m_engineFile != file)) {
        m_engine->SetVideoArea(kCapturePlane, RECT{});
        m_engine->Stop();
        gone = std::move(m_engine);
        if (m_placed == Placed::Engine)
            m_placed = Placed::None;
        m_dirty = true;
    }
    // A file that failed is not opened again; m_failedFile stays until Run sets a new AUX file.
    if (play && !m_engine && m_failedFile != file) {
        std::unique_ptr<platform::media::MediaEngine> engine
            = platform::media::CreateFfmpegEngine(platform::media::EngineSound::Stream);
        // Start films and sources with their own sound open silent; looped films get their volume
        // set below.
        if (started || ownSound)
            engine->SetVolume(kSilentVolume);
        // A Start film opens at the source's position: 61,500 ms seeks to 61,500,000 us at a key
        // frame. A failed open, seek or run marks the file failed.
        if (engine->Open(file) == platform::media::OpenResult::Ok
            && (!started || engine->Seek(routed->seen.positionMs * 1000, platform::media::SeekMode::KeyFrame))
            && engine->Run()) {
            m_engine = std::move(engine);
            m_engineFile = file;
            m_dirty = true;
        } else {
            m_failedFile = file; // not tried again until another file is set
        }
    }
    if (!m_engine)
        return gone;
    // A Start film runs or pauses to match whether its source plays.
    if (started && (m_engine->State() == platform::media::EngineState::Running) != routed->seen.playing) {
        if (routed->seen.playing)
            m_engine->Run();
        else
            m_engine->Pause();
    }
    if (!started) {
        // The film's sound goes quiet while the processor's camera mode
        // switches the camera's path in.
        const long volume = CameraAudio() || ownSound ? kSilentVolume : 0;
        if (m_engine->Volume() != volume)
            m_engine->SetVolume(volume);
    }
    platform::media::MediaEvent event;
    while (m_engine->TakeEvent(event))
        if (event.code == platform::media::kMediaEventComplete && how != Film::Follow) {
            m_engine->Seek(0, platform::media::SeekMode::KeyFrame);
            m_engine->Run();
        }
    if (how == Film::Follow)
        Follow(routed->seen);
    return gone;
}

void CVideoInputs::LoadPicture(Camera& camera) const
{
    // The old picture is dropped first, so a path that cannot be read or decoded leaves the camera
    // black.
    camera.picture = platform::Picture();
    if (camera.picturePath.empty())
        return;
    std::vector<BYTE> bytes;
    if (platform::ReadPictureFile(camera.picturePath.c_str(), bytes) != platform::PictureStatus::Ok)
        return;
    platform::PictureInfo info;
    platform::DecodeOptions options;
    options.minWidth = kCaptureWidth;
    options.minHeight = kCaptureHeight;
    if (platform::DecodePicture(bytes.data(), bytes.size(), options, info, camera.picture)
        != platform::PictureStatus::Ok)
        camera.picture = platform::Picture();
}

namespace {

// Why the command's file cannot be what an input plays or shows (empty: it
// can): a path that leads nowhere, or to a file that is no film or sound
// for the AUX input or no picture for a camera, would leave the input
// black, and is refused instead.
std::string FileRefusal(const VideoCommand& command)
{
    using Kind = VideoCommand::Kind;
    // Only a file path for the AUX input or a camera picture is checked; "none" and every other
    // command pass.
    if (command.path.empty() || (command.kind != Kind::AuxFile && command.kind != Kind::CameraPicture))
        return {};
    const std::string named = platform::ToUtf8(command.path);
    if (command.kind == Kind::CameraPicture) {
        std::vector<BYTE> bytes;
        const platform::PictureStatus read = platform::ReadPictureFile(command.path.c_str(), bytes);
        // A missing picture is reported as no such file, and any other read or decode failure as
        // not a picture.
        if (read == platform::PictureStatus::NotFound)
            return "no such file: " + named;
        platform::PictureInfo info;
        platform::Picture picture;
        if (read != platform::PictureStatus::Ok
            || platform::DecodePicture(bytes.data(), bytes.size(), platform::DecodeOptions(), info, picture)
                != platform::PictureStatus::Ok)
            return "not a picture (BMP, PNG, JPEG): " + named;
        return {};
    }
    const std::string host = AuxFileHost(command.path);
    platform::media::MediaDecoder film;
    // A name with no host file reads as not found, and a file the decoder refuses for any other
    // reason is not a film.
    const platform::media::OpenResult opened = host.empty() ? platform::media::OpenResult::NotFound : film.Open(host);
    if (opened == platform::media::OpenResult::NotFound)
        return "no such file: " + named;
    if (opened != platform::media::OpenResult::Ok)
        return "not a film or sound file: " + named;
    return {};
}

} // namespace

std::string CVideoInputs::Run(const VideoCommand& command)
{
    using Kind = VideoCommand::Kind;
    // A refused file changes nothing; the reason is returned after "ERR".
    if (const std::string refused = FileRefusal(command); !refused.empty())
        return "ERR " + refused;
    // Worked out for every command, but only the camera commands use it.
    const int cameraInput = command.camera == VideoCamera::Front ? kFrontCameraInput : kRearCameraInput;
    switch (command.kind) {
    case Kind::Aux:
        SetSignal(kAuxInput, command.on);
        break;
    case Kind::Camera:
        SetSignal(cameraInput, command.on);
        break;
    case Kind::AuxFile: {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // A new AUX file clears the failed mark and the host cache, so Drive tries it on the next
        // tick.
        m_auxFile = command.path;
        m_failedFile.clear();
        m_hostOf.clear(); // looked up again, as it may be there now
        m_dirty = true;
        Save();
        break;
    }
    case Kind::CameraPicture:
    case Kind::CameraScene: {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // cameraInput is always one of the two camera inputs, so the pointer is never null.
        Camera& camera = *CameraOfInput(cameraInput);
        if (command.kind == Kind::CameraScene) {
            camera.picturePath.clear();
            camera.scene = command.scene;
        } else {
            camera.picturePath = command.path;
        }
        // A scene clears the picture path, so LoadPicture leaves an empty picture and the scene is
        // drawn instead.
        LoadPicture(camera);
        m_dirty = true;
        Save();
        break;
    }
    case Kind::Fault: {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Faults are not saved. A flap's first flip comes one period from now, and a frozen
        // picture holds at now.
        SetFault(m_faults, command.fault, command.flapMs);
        m_flapNextMs = platform::NowMs() + command.flapMs;
        m_frozenMs = platform::NowMs();
        m_dirty = true;
        break;
    }
    case Kind::Status:
        // The status question returns before Schedule, since it changes nothing.
        return "OK\n" + Describe();
    }
    Schedule();
    return "OK";
}

std::string CVideoInputs::Describe() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const Joined* routed = SourceOf(m_input);
    // Lists the routed input's number and name, the active region, the plane, the frames counted,
    // the last grab, and the fault, with its period for a flap.
    std::string text
        = "input " + std::to_string(m_input) + " " + (routed ? routed->source->Name() : InputName(m_input)) + "\n";
    text += "region " + (m_active ? RectText(m_active->State().region) : std::string("none")) + "\n";
    text += std::string("plane ") + (Shown() ? "on" : "off") + "\n";
    text += "frames " + std::to_string(m_frames.frames) + "\n";
    text += "grab " + m_lastGrab + "\n";
    const VideoFault fault = FaultIn(m_faults);
    text += std::string("fault ") + FaultName(fault)
        + (fault == VideoFault::Flap ? " " + std::to_string(FlapMs(m_faults)) : std::string()) + "\n";
    return text;
}

std::string CVideoInputs::DescribeInputs() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Each camera line shows its signal, then its scene name, or the picture path when one is set.
    const auto camera = [](const char* name, const Camera& c) {
        return std::string("camera ") + name + " " + (c.on ? "on" : "off") + ", "
            + (c.picturePath.empty() ? std::string("scene ") + CameraSceneName(c.scene)
                                     : "picture " + platform::ToUtf8(c.picturePath))
            + "\n";
    };
    // The AUX input's sound is heard while the main zone listens to it and
    // its file plays.
    const bool auxHeard = m_engine && m_input == kAuxInput && m_auxOn && !m_auxFile.empty()
        && m_engineFile == PlayedFile() && m_engine->Info().hasAudio && m_audio && !m_audio->Silenced()
        && !CameraAudio();
    // A file that is not there (gone since it was chosen) is said so.
    const bool missing = !m_auxFile.empty() && AuxFileHost(m_auxFile).empty();
    // The AUX sound counts as heard only while the engine plays the routed AUX file with audio,
    // the processor is not silenced and the camera path is not in. A set file that no longer maps
    // to a host file is marked missing.
    std::string text = std::string("aux ") + (m_auxOn ? "on" : "off") + ", file "
        + (m_auxFile.empty() ? std::string("none") : platform::ToUtf8(m_auxFile)) + (missing ? ", missing" : "")
        + (auxHeard ? ", sound heard" : "") + "\n" + camera("front", m_front) + camera("rear", m_rear);
    // What each source shows, as seen at the last frame; its film's sound
    // is heard only while it is routed, and, as the AUX input's, not through
    // the camera's path.
    for (const Joined& joined : m_sources)
        if (joined.source->Present()) {
            const CVideoSource::Seen& seen = joined.seen;
            // A source's film counts as heard under the same rules as the AUX file, for the file
            // it was last seen showing.
            const bool heard = m_engine && m_input == joined.source->Input() && !seen.file.empty()
                && m_engineFile == seen.file && m_audio && !m_audio->Silenced() && !CameraAudio();
            text += joined.source->Line(seen, heard);
        }
    return text;
}

void CVideoInputs::Load()
{
    if (m_statePath.empty())
        return;
    // ReadBoardState is given VideoInputsFault as its check. A missing state path or a refused
    // file leaves the state the constructor set.
    const std::optional<std::string> bytes = ReadBoardState(m_statePath, kVideoInputsMostStateBytes, VideoInputsFault);
    if (!bytes)
        return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Applied in file order under the lock, without posting notices or saving.
    for (const VideoCommand& command : ParseVideoInputs(*bytes)) {
        // What was plugged before the start posts nothing: the unit reads it
        // as it routes the input.
        Camera* camera = CameraOfInput(command.camera == VideoCamera::Front ? kFrontCameraInput : kRearCameraInput);
        switch (command.kind) {
        case VideoCommand::Kind::Aux:
            m_auxOn = command.on;
            break;
        case VideoCommand::Kind::AuxFile:
            // The demo's film where it lay before names it where it lies now.
            m_auxFile = command.path == kFormerDemoAuxFilm ? kDemoAuxFilm : command.path;
            break;
        case VideoCommand::Kind::Camera:
            camera->on = command.on;
            break;
        case VideoCommand::Kind::CameraPicture:
            camera->picturePath = command.path;
            LoadPicture(*camera);
            break;
        case VideoCommand::Kind::CameraScene:
            camera->picturePath.clear();
            camera->scene = command.scene;
            break;
        default:
            break;
        }
    }
}

void CVideoInputs::Save() const
{
    if (m_statePath.empty())
        return;
    // Writes exactly kKeptLines lines, tab-separated the way ParseKeptLine splits them, which is
    // what VideoInputsFault needs.
    std::string text = std::string("aux\t") + (m_auxOn ? "on" : "off") + "\n";
    text += "aux\tfile\t" + (m_auxFile.empty() ? std::string("none") : platform::ToUtf8(m_auxFile)) + "\n";
    for (const auto& [name, camera] : {std::pair<const char*, const Camera*>{"front", &m_front}, {"rear", &m_rear}}) {
        text += std::string("camera\t") + name + "\t" + (camera->on ? "on" : "off") + "\n";
        text += std::string("camera\t") + name + "\t"
            + (camera->picturePath.empty() ? std::string("scene\t") + CameraSceneName(camera->scene)
                                           : "picture\t" + platform::ToUtf8(camera->picturePath))
            + "\n";
    }
    KeepBoardFile(m_statePath, text);
}

std::vector<CConsoleRegistry::CEntry> CVideoInputs::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    const auto verb = [this](const char* name, const char* usage) {
        ConsoleVerb verb;
        verb.name = name;
        verb.usage = usage;
        // The check only parses the words. Run parses them again and applies them, answering "ERR"
        // with the usage on a bad line.
        verb.check = [](const std::vector<std::string>& words, std::string* error) {
            VideoCommand command;
            return ParseVideoCommand(words, &command, error);
        };
        verb.run = [this](const std::vector<std::string>& words) {
            VideoCommand command;
            std::string error;
            return ParseVideoCommand(words, &command, &error) ? Run(command) : "ERR " + error;
        };
        return verb;
    };
    entries.push_back(
        console.AddVerb(verb("aux",
                             "aux on|off                the AUX input's signal\n"
                             "aux file UNIT_PATH|board/FILE|none  what the AUX input plays, round and round\n")));
    entries.push_back(
        console.AddVerb(verb("camera",
                             "camera front|rear on|off  a camera's signal\n"
                             "camera front|rear picture FILE   a camera shows a still picture (BMP, PNG, JPEG)\n"
                             "camera front|rear scene parking|street   a camera shows a scene\n")));
    entries.push_back(
        console.AddVerb(verb("video",
                             "video                     the capture port: input, region, plane, frames, last grab\n"
                             "video fault none|nofilter|nopins|frozen|nograb|flap MS   the video inputs misbehave\n")));
    // The status hook reports the inputs as DescribeInputs writes them.
    entries.push_back(console.AddStatus([this] { return DescribeInputs(); }));
    return entries;
}

} // namespace sim
