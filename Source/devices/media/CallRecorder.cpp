#include "Source/devices/media/CallRecorder.h"

#include "Source/devices/media/WmaEncoder.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Handle.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "platform/os/Sync.h"
#include "platform/os/Thread.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kStagingValues = kWmaFrameSamples * CCallRecorder::kChannels;
constexpr DWORD kUnknownSize = 0xFFFFFFFF; // GetFileSize failed
constexpr DWORD kBytesPerFrame = CCallRecorder::kChannels * sizeof(std::int16_t);

} // namespace

// The writer thread's work: the file, the encoder, the staging block of one
// frame of stereo values and the packet bytes not yet written.
class CCallRecorder::Writer {
public:
    explicit Writer(CCallRecorder& recorder) : m_recorder(recorder) {}

    // Runs the recording to its end; whether the file was kept.
    bool Run()
    {
        m_file = CreateFileW(m_recorder.FileName().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_ARCHIVE, nullptr);
        if (m_file == INVALID_HANDLE_VALUE) {
            NKDbgPrintfW(u"!!! warning [CCallRecorder] Writer() : failed to create the file, at [%ld]\r\n",
                         GetTickCount());
            return false;
        }
        const std::vector<std::uint8_t> room(kWmaFileHeaderBytes, 0);
        WmaSetupGate(&m_gate, false, kGateThreshold, kGateSilenceMs);
        bool ok = Write(room.data(), room.size()) && m_encoder.Init({kBitRate}, &m_gate) == 0;
        const HANDLE events[] = {m_recorder.m_dataEvent, m_recorder.m_stopEvent};
        while (ok) {
            const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
            // What was captured before the stop is recorded too.
            ok = Drain();
            if (woken != WAIT_OBJECT_0)
                break;
        }
        return ok && Finish();
    }

private:
    bool Write(const std::uint8_t* data, std::size_t size)
    {
        DWORD written = 0;
        return WriteFile(m_file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
    }

    // Codes the queued buffers; whole pieces of the packet stream go out.
    bool Drain()
    {
        std::vector<std::uint8_t> bytes;
        while (m_recorder.TakeCaptured(&bytes)) {
            const std::size_t frames = bytes.size() / kBytesPerFrame;
            for (std::size_t i = 0; i < frames; ++i) {
                std::int16_t values[CCallRecorder::kChannels];
                std::memcpy(values, bytes.data() + i * kBytesPerFrame, kBytesPerFrame);
                m_staging[m_staged++] = values[0];
                m_staging[m_staged++] = values[1];
                if (m_staged == kStagingValues && !CodeStaged())
                    return false;
            }
        }
        return WritePieces(false);
    }

    // The staging block to the encoder, split into its two channels.
    bool CodeStaged()
    {
        std::int16_t left[kWmaFrameSamples];
        std::int16_t right[kWmaFrameSamples];
        for (int i = 0; i < kWmaFrameSamples; ++i) {
            left[i] = m_staging[2 * i];
            right[i] = m_staging[2 * i + 1];
        }
        m_staged = 0;
        if (m_encoder.EncodeFrame(left, right) != 0)
            return false;
        if (m_encoder.BlockComplete()) {
            m_out.insert(m_out.end(), m_encoder.Packet(), m_encoder.Packet() + m_encoder.PacketBytes());
            m_encoder.AdvancePacket();
            m_blockBegun = false;
        } else {
            m_blockBegun = true;
        }
        return true;
    }

    // Writes the stream in pieces of kWriteBytes; all of it at the end.
    bool WritePieces(bool all)
    {
        std::size_t at = 0;
        while (m_out.size() - at >= kWriteBytes || (all && at < m_out.size())) {
            const std::size_t piece = std::min<std::size_t>(kWriteBytes, m_out.size() - at);
            if (!Write(m_out.data() + at, piece))
                return false;
            at += piece;
        }
        m_out.erase(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }

    // The last frames are filled with silence up to a whole block, so that
    // the file ends in whole packets holding the end of the call.
    bool CompleteBlock()
    {
        if (m_staged == 0 && !m_blockBegun)
            return true;
        do {
            std::fill(m_staging + m_staged, m_staging + kStagingValues, std::int16_t{0});
            m_staged = kStagingValues;
            if (!CodeStaged())
                return false;
        } while (m_blockBegun);
        return true;
    }

    bool Finish()
    {
        const bool written = CompleteBlock() && WritePieces(true) && FlushFileBuffers(m_file);
        const DWORD size = GetFileSize(m_file, nullptr);
        if (!written || size == kUnknownSize || size < kMinimumFileBytes) {
            CloseHandle(m_file);
            DeleteFileW(m_recorder.FileName().c_str());
            return false;
        }
        std::uint8_t header[kWmaFileHeaderBytes];
        m_encoder.FillHeader(header, size);
        const bool kept = SetFilePointer(m_file, 0, nullptr, FILE_BEGIN) == 0 && Write(header, sizeof header);
        CloseHandle(m_file);
        if (!kept)
            DeleteFileW(m_recorder.FileName().c_str());
        return kept;
    }

    CCallRecorder& m_recorder;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    WmaLevelGate m_gate;
    CWmaEncoder m_encoder;
    std::int16_t m_staging[kStagingValues] = {};
    int m_staged = 0;
    bool m_blockBegun = false;
    std::vector<std::uint8_t> m_out;
};

CCallRecorder::CCallRecorder()
{
    for (int i = 0; i < kCaptureBuffers; ++i)
        m_buffers[i].resize(kCaptureBufferBytes);
    m_dataEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_writerDone = CreateEventW(nullptr, TRUE, TRUE, nullptr);
}

CCallRecorder::~CCallRecorder()
{
    Stop();
    WaitWriter(INFINITE);
    m_writer.Stop(INFINITE); // ended before the events it waits on go
    CloseHandle(m_dataEvent);
    CloseHandle(m_stopEvent);
    CloseHandle(m_writerDone);
    m_dataEvent = m_stopEvent = m_writerDone = nullptr;
}

int CCallRecorder::WriterThread::Execute()
{
    // The writer and its encoder are gone before the recording reads as
    // done: the encoder holds the codec's module, which must not be let go
    // after a stop has returned (the program may be ending by then).
    const bool kept = Writer(m_recorder).Run();
    IxLockGuard hold(m_recorder.m_lock);
    m_recorder.m_fileKept = kept;
    SetEvent(m_recorder.m_writerDone);
    return 0;
}

void CCallRecorder::WriterThread::PrepareToEnd()
{
    if (m_recorder.m_stopEvent)
        SetEvent(m_recorder.m_stopEvent);
}

bool CCallRecorder::OpenInput(HWND window)
{
    WAVEFORMATEX format{WAVE_FORMAT_PCM,
                        kChannels,
                        kSampleRate,
                        kSampleRate * kBytesPerFrame,
                        static_cast<WORD>(kBytesPerFrame),
                        16,
                        0};
    HWAVEIN input = nullptr;
    const MMRESULT opened
        = waveInOpen(&input, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW);
    if (opened != MMSYSERR_NOERROR) {
        NKDbgPrintfW(u"!!! warning [CCallRecorder] Start() : waveInOpen failed, error=[%d], at [%ld]\r\n",
                     static_cast<int>(opened), GetTickCount());
        return false;
    }
    bool ok = true;
    for (int i = 0; i < kCaptureBuffers && ok; ++i) {
        m_headers[i] = WAVEHDR{};
        m_headers[i].lpData = m_buffers[i].data();
        m_headers[i].dwBufferLength = kCaptureBufferBytes;
        ok = waveInPrepareHeader(input, &m_headers[i], sizeof(WAVEHDR)) == MMSYSERR_NOERROR
            && waveInAddBuffer(input, &m_headers[i], sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    }
    ok = ok && waveInStart(input) == MMSYSERR_NOERROR;
    IxLockGuard hold(m_lock);
    m_input = input;
    m_inputOpen = true;
    if (!ok) {
        waveInReset(input);
        waveInClose(input);
        m_inputOpen = false;
    }
    return ok;
}

void CCallRecorder::CloseInput()
{
    HWAVEIN input = nullptr;
    {
        IxLockGuard hold(m_lock);
        if (!m_inputOpen)
            return;
        m_inputOpen = false;
        input = m_input;
    }
    waveInReset(input);
    for (WAVEHDR& header : m_headers)
        waveInUnprepareHeader(input, &header, sizeof(WAVEHDR));
    waveInClose(input);
}

bool CCallRecorder::WaitWriter(DWORD timeoutMs)
{
    return WaitForSingleObject(m_writerDone, timeoutMs) == WAIT_OBJECT_0;
}

BOOL CCallRecorder::Start(HWND window, LPCWSTR fileName)
{
    if (IsRunning() || !fileName || !WaitWriter(kStopWaitMs))
        return FALSE;
    CloseInput(); // left open by a recording that ended with its input's close
    {
        IxLockGuard hold(m_lock);
        m_fileName = fileName;
        m_captured.clear();
        m_capturedBytes = 0;
        m_fileKept = false;
    }
    if (!OpenInput(window))
        return FALSE;
    {
        IxLockGuard hold(m_lock);
        ResetEvent(m_dataEvent);
        ResetEvent(m_stopEvent);
        ResetEvent(m_writerDone);
        m_running = true;
        m_fileKept = true;
        m_startTick = GetTickCount();
    }
    if (!m_dataEvent || !m_stopEvent || !m_writerDone || !m_writer.Start()) {
        CloseInput();
        IxLockGuard hold(m_lock);
        if (m_writerDone)
            SetEvent(m_writerDone);
        m_running = m_fileKept = false;
        return FALSE;
    }
    return TRUE;
}

BOOL CCallRecorder::Stop()
{
    {
        IxLockGuard hold(m_lock);
        if (!m_running)
            return FALSE;
        m_running = false;
    }
    CloseInput();
    {
        IxLockGuard hold(m_lock);
        SetEvent(m_stopEvent);
    }
    if (!WaitWriter(kStopWaitMs)) {
        NKDbgPrintfW(u"!!! warning [CCallRecorder] Stop() : the writer did not finish in time, at [%ld]\r\n",
                     GetTickCount());
        return FALSE;
    }
    IxLockGuard hold(m_lock);
    return m_fileKept ? TRUE : FALSE;
}

BOOL CCallRecorder::IsRunning() const
{
    IxLockGuard hold(m_lock);
    return m_running ? TRUE : FALSE;
}

DWORD CCallRecorder::GetStartTick() const
{
    IxLockGuard hold(m_lock);
    return m_startTick;
}

std::u16string CCallRecorder::FileName() const
{
    IxLockGuard hold(m_lock);
    return m_fileName;
}

std::uint64_t CCallRecorder::CapturedBytes() const
{
    IxLockGuard hold(m_lock);
    return m_capturedBytes;
}

void CCallRecorder::OnWaveClosed(HWAVEIN input)
{
    IxLockGuard hold(m_lock);
    if (input && input != m_input)
        return; // the close of an earlier recording's input
    // The input is gone: the writer finishes the file of what it has.
    if (m_running && m_stopEvent)
        SetEvent(m_stopEvent);
    m_running = false;
}

void CCallRecorder::OnWaveData(WAVEHDR* header, HWAVEIN from)
{
    if (!header)
        return;
    HWAVEIN input = nullptr;
    {
        IxLockGuard hold(m_lock);
        if (from && from != m_input)
            return; // a buffer an earlier recording's input gave back
        if (m_running && header->dwBytesRecorded > 0) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(header->lpData);
            m_captured.emplace_back(data, data + std::min(header->dwBytesRecorded, header->dwBufferLength));
            m_capturedBytes += m_captured.back().size();
        }
        if (m_inputOpen)
            input = m_input;
    }
    // The buffer goes back to the input while it is open.
    if (input)
        waveInAddBuffer(input, header, sizeof(WAVEHDR));
}

void CCallRecorder::Wake()
{
    IxLockGuard hold(m_lock);
    if (m_running && m_dataEvent)
        SetEvent(m_dataEvent);
}

bool CCallRecorder::TakeCaptured(std::vector<std::uint8_t>* bytes)
{
    IxLockGuard hold(m_lock);
    if (m_captured.empty())
        return false;
    *bytes = std::move(m_captured.front());
    m_captured.pop_front();
    return true;
}

CCallRecorder& TheCallRecorder()
{
    // Made once and kept to the program's end: gone in the static
    // destructors, it would close its events after the platform's handles.
    static CCallRecorder* const recorder = new CCallRecorder;
    return *recorder;
}
