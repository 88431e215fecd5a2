// The video graph against a capture port that records what it is asked:
// the callers' bring-up and take-down in order, the region's first mode and
// the moves after it, the plane switched, each failing step's result, a
// capture into a JPEG file (none left when the grab or the encode fails),
// and a file played over the media engine.
#include "Source/devices/video/XxFilter.h"

#include "Source/devices/video/JpegEncoder.h"
#include "platform/media/FakeMediaEngine.h"
#include "tests/common/TempRoot.h"
#include "tests/devices/video/RecordingPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using devices::BridgeResult;
using devices::XxFilter;
using videotest::GreyFrame;
using videotest::Port;

constexpr DWORD ResultCode(BridgeResult result)
{
    return static_cast<DWORD>(result);
}

class XxFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(std::filesystem::path(m_root.Root()) / "NAND");
        platform::media::RegisterCapturePort(m_port);
    }
    void TearDown() override { platform::media::RegisterCapturePort(nullptr); }

    // The callers' bring-up with the plane on, at the full screen.
    DWORD BringUp(XxFilter& filter) { return filter.BringUp(TRUE, 0, 0, 800, 480); }

    bool Exists(const char* name) const
    {
        return std::filesystem::exists(std::filesystem::path(m_root.Root()) / "NAND" / name);
    }

    TempRoot m_root;
    std::shared_ptr<Port> m_port = std::make_shared<Port>();
};

TEST_F(XxFilterTest, BringsUpMovesAndTakesDownInTheCallersOrder)
{
    {
        XxFilter filter;
        ASSERT_EQ(BringUp(filter), ResultCode(BridgeResult::Done));
        EXPECT_EQ(filter.SetVideoRegion(FALSE, 100, 50, 400, 240), ResultCode(BridgeResult::Done));
        EXPECT_EQ(filter.SetPlane(FALSE), ResultCode(BridgeResult::Done));
        EXPECT_EQ(filter.StopGraph(), ResultCode(BridgeResult::Done));
        filter.Destroy();
        // Gone once: a second take-down asks the port nothing.
        filter.Destroy();
    }
    const std::vector<std::string> expected = {
        "open", "capture", "renderer", "getsetting", "setsetting 1 7 9", "setup 0", "connect", "reset 0",
        "format 720 480 30", "plane 1", "region 101 0 0 800 480", "run", "region 1 100 50 500 290", "plane 0", "stop",
        // Destroy: the pins apart once the graph stopped, the filters out.
        "stop", "disconnect", "remove", "close"};
    EXPECT_EQ(m_port->calls, expected);
}

TEST_F(XxFilterTest, EachFailingStepAnswersItsResult)
{
    struct Case {
        const char* refused;
        DWORD result;
    };
    const Case cases[] = {
        {"capture", ResultCode(BridgeResult::DeviceFailure)},
        {"renderer", ResultCode(BridgeResult::DeviceFailure)},
        {"getsetting", ResultCode(BridgeResult::DeviceFailure)},
        {"setsetting", ResultCode(BridgeResult::DeviceFailure)},
        {"setup", ResultCode(BridgeResult::DeviceFailure)},
        {"connect", ResultCode(BridgeResult::Refused)},
        {"format", ResultCode(BridgeResult::DeviceFailure)},
        {"plane", ResultCode(BridgeResult::DeviceFailure)},
        {"region", ResultCode(BridgeResult::DeviceFailure)},
        {"run", ResultCode(BridgeResult::DeviceFailure)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        m_port->calls.clear();
        m_port->refuse = {c.refused};
        XxFilter filter;
        EXPECT_EQ(BringUp(filter), c.result);
        const std::string refused = c.refused;
        // A renderer that did not join, and the capture filter with it, leave.
        if (refused == "renderer" || refused == "getsetting" || refused == "setsetting" || refused == "setup") {
            EXPECT_NE(std::find(m_port->calls.begin(), m_port->calls.end(), "remove"), m_port->calls.end());
        }
        // A failed bring-up lets the graph go.
        EXPECT_EQ(m_port->calls.back(), "close");
    }
    // No port: no graph.
    platform::media::RegisterCapturePort(nullptr);
    XxFilter filter;
    EXPECT_EQ(filter.Create(), ResultCode(BridgeResult::DeviceFailure));
    m_port->opens = false;
    platform::media::RegisterCapturePort(m_port);
    EXPECT_EQ(filter.Create(), ResultCode(BridgeResult::DeviceFailure));
}

TEST_F(XxFilterTest, WithoutGraphOrRendererTheStepsAnswerNotAvailable)
{
    XxFilter filter;
    EXPECT_EQ(filter.AddFilters(), ResultCode(BridgeResult::NotAvailable));
    EXPECT_EQ(filter.ConnectPins(), 0);
    EXPECT_EQ(filter.DisconnectPins(), 0);
    EXPECT_EQ(filter.Run(), ResultCode(BridgeResult::NotAvailable));
    EXPECT_EQ(filter.StopGraph(), ResultCode(BridgeResult::NotAvailable));
    EXPECT_EQ(filter.RenderFile(u"\\NAND\\a.mp4"), ResultCode(BridgeResult::NotAvailable));
    EXPECT_EQ(filter.GetDuration(), 0u);
    ASSERT_EQ(filter.Create(), ResultCode(BridgeResult::Done));
    EXPECT_EQ(filter.SetVideoRegion(TRUE, 0, 0, 800, 480), ResultCode(BridgeResult::NotAvailable));
    EXPECT_EQ(filter.SetPlane(TRUE), ResultCode(BridgeResult::NotAvailable));
    EXPECT_EQ(filter.Capture(u"\\NAND\\c.jpg", 0, 0, 0), ResultCode(BridgeResult::NotAvailable));
    EXPECT_FALSE(Exists("c.jpg"));
}

TEST_F(XxFilterTest, ACaptureWritesTheFrameOrLeavesNoFile)
{
    XxFilter filter;
    ASSERT_EQ(BringUp(filter), ResultCode(BridgeResult::Done));
    m_port->frame = GreyFrame(720, 480);
    EXPECT_EQ(filter.Capture(u"\\NAND\\capture.jpg", 0, 0, 500), ResultCode(BridgeResult::Done));
    EXPECT_EQ(m_port->calls.back(), "grab 2500"); // the extra wait and the frame's own
    std::ifstream in(std::filesystem::path(m_root.Root()) / "NAND" / "capture.jpg", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::vector<BYTE> header = devices::XxJpegEncoder::ExifHeader(720, 480);
    ASSERT_GT(bytes.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin(),
                           [](BYTE a, char b) { return a == static_cast<BYTE>(b); }));

    // No frame, a frame above 1280 x 720, a file that cannot be made: 3 and
    // no file.
    m_port->refuse = {"grab"};
    EXPECT_EQ(filter.Capture(u"\\NAND\\nograb.jpg", 0, 0, 0), ResultCode(BridgeResult::DeviceFailure));
    EXPECT_FALSE(Exists("nograb.jpg"));
    m_port->refuse.clear();
    m_port->frame = GreyFrame(1282, 720);
    EXPECT_EQ(filter.Capture(u"\\NAND\\large.jpg", 0, 0, 0), ResultCode(BridgeResult::DeviceFailure));
    EXPECT_FALSE(Exists("large.jpg"));
    m_port->frame = GreyFrame(720, 480);
    EXPECT_EQ(filter.Capture(u"\\NAND\\missing\\c.jpg", 0, 0, 0), ResultCode(BridgeResult::DeviceFailure));
}

TEST_F(XxFilterTest, AFilePlaysOverTheMediaEngine)
{
    platform::media::FakeMediaEngine::Script script;
    script.info.hasAudio = true;
    script.info.durationUs = 83'900'000; // not a code: 83.9 s
    platform::media::FakeMediaEngine* engine = nullptr;
    XxFilter filter([&] {
        auto made = std::make_unique<platform::media::FakeMediaEngine>(script);
        engine = made.get();
        return made;
    });
    ASSERT_EQ(filter.Create(), ResultCode(BridgeResult::Done));
    EXPECT_EQ(filter.RenderFile(u"\\NAND\\missing.wav"), ResultCode(BridgeResult::DeviceFailure));
    std::ofstream(std::filesystem::path(m_root.Root()) / "NAND" / "ring.wav") << "RIFF";
    ASSERT_EQ(filter.RenderFile(u"\\NAND\\ring.wav"), ResultCode(BridgeResult::Done));
    EXPECT_EQ(filter.GetDuration(), 83u);
    ASSERT_EQ(filter.Run(), ResultCode(BridgeResult::Done));
    EXPECT_EQ(engine->State(), platform::media::EngineState::Running);
    EXPECT_EQ(filter.StopGraph(), ResultCode(BridgeResult::Done));
    EXPECT_EQ(engine->State(), platform::media::EngineState::Stopped);
}

} // namespace
