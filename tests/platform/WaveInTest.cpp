/*
 * Tests the platform's wave input against a ScriptedSource, which records the format it was opened
 * with and counts starts, stops and closes. The fixture makes a window for CALLBACK_WINDOW
 * notifications and registers the source before each test; TearDown unregisters it. A test opens
 * the input through waveInOpen, queues prepared buffers and starts it. platform::WaveInDeliver
 * stands in for the device: it copies captured bytes into the queued buffers in order. Taken()
 * then drains the MM_WIM_* messages posted to the window so their order and lParam can be checked.
 */
#include "platform/io/WaveIn.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A source that records what the input asked of it.
class ScriptedSource : public platform::WaveInSource {
public:
    // Records every requested format and answers with openResult, so a test can make opening fail
    // with a chosen error.
    MMRESULT Open(const WAVEFORMATEX& format) override
    {
        opened.push_back(format);
        return openResult;
    }
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    void Close() override { ++closes; }

    // Set by a test before calling Open; OpenFailures uses MMSYSERR_ALLOCATED to check that the
    // source's error reaches the caller unchanged.
    MMRESULT openResult = MMSYSERR_NOERROR;
    std::vector<WAVEFORMATEX> opened;
    int starts = 0;
    int stops = 0;
    int closes = 0;
};

// 16-bit stereo PCM at 44100 Hz: the block align is 2 channels × 2 bytes = 4, and the byte rate is
// 44100 × 4 = 176400.
constexpr WAVEFORMATEX kStereo44{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};

class WaveInTest : public testing::Test {
protected:
    // The class and window exist only to receive the input's notifications. The source is
    // registered last, so an open always finds it.
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"WaveInTest";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"WaveInTest", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        platform::RegisterWaveInSource(source);
    }
    void TearDown() override
    {
        // The source is unregistered before the window goes, so nothing delivered later can post
        // to a destroyed window.
        platform::RegisterWaveInSource(nullptr);
        DestroyWindow(window);
        UnregisterClassW(u"WaveInTest", nullptr);
    }

    MMRESULT Open(HWAVEIN* input)
    {
        // Opens the default device (WAVE_MAPPER) in kStereo44 and passes the fixture's window as
        // the callback target.
        return waveInOpen(input, WAVE_MAPPER, &kStereo44, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW);
    }

    // The messages posted to the window since the last call: {message, lParam}.
    std::vector<std::pair<UINT, LPARAM>> Taken()
    {
        // Only messages for this window are removed, so each call returns just what arrived since
        // the previous call.
        std::vector<std::pair<UINT, LPARAM>> taken;
        MSG msg;
        while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
            taken.emplace_back(msg.message, msg.lParam);
        return taken;
    }

    // Resets the header, points it at the vector's bytes, then prepares and queues it. A buffer
    // must be prepared before waveInAddBuffer accepts it (see BufferRules).
    void Queue(HWAVEIN input, WAVEHDR* header, std::vector<char>* bytes)
    {
        *header = WAVEHDR{};
        header->lpData = bytes->data();
        header->dwBufferLength = static_cast<DWORD>(bytes->size());
        ASSERT_EQ(waveInPrepareHeader(input, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(input, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }

    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
    HWND window = nullptr;
};

// Trace: 12 bytes go to two 8-byte buffers. The first fills with bytes 1..8 and is marked done.
// The second takes bytes 9..12 and stays queued, since it is only half full.
TEST_F(WaveInTest, BuffersFillInOrderAndComeBackDone)
{
    HWAVEIN input = nullptr;
    ASSERT_EQ(Open(&input), MMSYSERR_NOERROR);
    EXPECT_EQ(source->opened.size(), 1u);
    std::vector<char> a(8), b(8);
    WAVEHDR first, second;
    Queue(input, &first, &a);
    Queue(input, &second, &b);
    const BYTE bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Before waveInStart, delivery takes nothing and reports 0 bytes, even with buffers queued.
    EXPECT_EQ(platform::WaveInDeliver(bytes, sizeof bytes), 0u); // not started
    ASSERT_EQ(waveInStart(input), MMSYSERR_NOERROR);
    EXPECT_EQ(source->starts, 1);
    EXPECT_EQ(platform::WaveInDeliver(bytes, sizeof bytes), 12u);
    EXPECT_EQ(first.dwBytesRecorded, 8u);
    EXPECT_TRUE(first.dwFlags & WHDR_DONE);
    EXPECT_EQ(a[7], 8);
    EXPECT_EQ(second.dwBytesRecorded, 4u);
    EXPECT_TRUE(second.dwFlags & WHDR_INQUEUE);
    auto taken = Taken();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].first, MM_WIM_OPEN);
    EXPECT_EQ(taken[1], std::make_pair(MM_WIM_DATA, reinterpret_cast<LPARAM>(&first)));
    // The close is refused while the second buffer is still queued.
    EXPECT_EQ(waveInClose(input), WAVERR_STILLPLAYING);
    // The second buffer takes what fits; with no buffer left the source keeps the rest.
    EXPECT_EQ(platform::WaveInDeliver(bytes, sizeof bytes), 4u);
    EXPECT_EQ(platform::WaveInDeliver(bytes, sizeof bytes), 0u);
    EXPECT_EQ(b[4], 1);
    // With no buffer queued, the close succeeds. It stops the source, then closes it, once each.
    // It also posts the partial buffer's MM_WIM_DATA ahead of MM_WIM_CLOSE.
    EXPECT_EQ(waveInClose(input), MMSYSERR_NOERROR);
    EXPECT_EQ(source->stops, 1);
    EXPECT_EQ(source->closes, 1);
    taken = Taken();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0], std::make_pair(MM_WIM_DATA, reinterpret_cast<LPARAM>(&second)));
    EXPECT_EQ(taken[1].first, MM_WIM_CLOSE);
    EXPECT_EQ(waveInStart(input), MMSYSERR_INVALHANDLE); // a closed handle names nothing
}

// Each refusal is checked in turn: a format tag other than WAVE_FORMAT_PCM, no CALLBACK_WINDOW
// flag, a device id other than WAVE_MAPPER, a failing source, and a second open while one input is
// open.
TEST_F(WaveInTest, OpenFailures)
{
    HWAVEIN input = nullptr;
    WAVEFORMATEX compressed = kStereo44;
    compressed.wFormatTag = 0x0161;
    EXPECT_EQ(waveInOpen(&input, WAVE_MAPPER, &compressed, 0, 0, CALLBACK_WINDOW), WAVERR_BADFORMAT);
    EXPECT_EQ(waveInOpen(&input, WAVE_MAPPER, &kStereo44, 0, 0, 0), MMSYSERR_INVALFLAG);
    EXPECT_EQ(waveInOpen(&input, 3, &kStereo44, 0, 0, CALLBACK_WINDOW), MMSYSERR_BADDEVICEID);
    source->openResult = MMSYSERR_ALLOCATED;
    EXPECT_EQ(Open(&input), MMSYSERR_ALLOCATED);
    source->openResult = MMSYSERR_NOERROR;
    ASSERT_EQ(Open(&input), MMSYSERR_NOERROR);
    HWAVEIN second = nullptr;
    EXPECT_EQ(Open(&second), MMSYSERR_ALLOCATED); // one input at a time
    EXPECT_EQ(waveInClose(input), MMSYSERR_NOERROR);
    // With no source registered, no device is counted and opening reports MMSYSERR_NODRIVER.
    platform::RegisterWaveInSource(nullptr);
    EXPECT_EQ(waveInGetNumDevs(), 0u);
    EXPECT_EQ(Open(&input), MMSYSERR_NODRIVER);
}

// Header states in turn: an unprepared header is refused; a short size is an invalid parameter; a
// queued header can be neither queued again nor unprepared.
TEST_F(WaveInTest, BufferRules)
{
    HWAVEIN input = nullptr;
    ASSERT_EQ(Open(&input), MMSYSERR_NOERROR);
    std::vector<char> bytes(8);
    WAVEHDR header{};
    header.lpData = bytes.data();
    header.dwBufferLength = 8;
    EXPECT_EQ(waveInAddBuffer(input, &header, sizeof header), WAVERR_UNPREPARED);
    EXPECT_EQ(waveInPrepareHeader(input, &header, sizeof header - 1), MMSYSERR_INVALPARAM);
    ASSERT_EQ(waveInPrepareHeader(input, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(input, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInAddBuffer(input, &header, sizeof header), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInUnprepareHeader(input, &header, sizeof header), WAVERR_STILLPLAYING);
    // A stop gives back only the buffer holding part of a recording.
    ASSERT_EQ(waveInStart(input), MMSYSERR_NOERROR);
    // Nothing was delivered, so the buffer holds no part of a recording: the stop leaves it in the
    // queue. Only waveInReset returns it, and after that it can be unprepared.
    ASSERT_EQ(waveInStop(input), MMSYSERR_NOERROR);
    EXPECT_TRUE(header.dwFlags & WHDR_INQUEUE);
    ASSERT_EQ(waveInReset(input), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInUnprepareHeader(input, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(input), MMSYSERR_NOERROR);
}

} // namespace
