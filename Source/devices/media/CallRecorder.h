// The call recorder: the audio of a hands-free call into a WMA file.
//
// Start opens the wave input (44,100 Hz 16-bit stereo, two buffers of
// 16384 bytes, messages to the window given) and starts a writer thread.
// The window's MM_WIM_DATA messages come back through OnWaveData, which
// copies the captured bytes into the capture queue (the buffer goes back to
// the input at once) and Wake, which wakes the writer. The writer codes
// blocks of 2048 stereo frames through CWmaEncoder, writes the packet
// stream to the file in pieces of 2048 bytes behind 512 bytes of room, and
// at the end writes the file header in front; a file shorter than
// kMinimumFileBytes is deleted. Start and Stop come from one thread (the
// Bluetooth bridge's worker), the wave input's messages from the window's
// thread: the capture queue and the shared fields are under one lock.
#pragma once

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/Thread.h"
#include "platform/base/Types.h"
#include "platform/io/WaveIn.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CCallRecorder {
public:
    static constexpr DWORD kSampleRate = 44100;
    static constexpr WORD kChannels = 2;
    static constexpr DWORD kCaptureBufferBytes = 16384;
    static constexpr int kCaptureBuffers = 2;
    static constexpr int kBitRate = 128000;
    static constexpr DWORD kWriteBytes = 2048;
    static constexpr DWORD kMinimumFileBytes = 20480;
    // The longest Stop waits for the writer to finish the file.
    static constexpr DWORD kStopWaitMs = 10000;
    // The level gate's set-up (off: every frame is coded).
    static constexpr LONG kGateThreshold = 131072;
    static constexpr LONG kGateSilenceMs = 1000;

    CCallRecorder();
    ~CCallRecorder();
    CCallRecorder(const CCallRecorder&) = delete;
    CCallRecorder& operator=(const CCallRecorder&) = delete;

    // Starts recording into the file (unit path): FALSE while a recording
    // runs or its writer is still finishing, and when the wave input cannot
    // be opened or started or the writer cannot be made (nothing is then
    // left running).
    BOOL Start(HWND window, LPCWSTR fileName);
    // Ends the recording: closes the wave input, has the writer finish the
    // file and waits for it at most kStopWaitMs. TRUE when the file was
    // kept; FALSE when not running, when the file was deleted or could not
    // be made, and when the writer did not finish in time (it finishes the
    // file on its own; the next Start waits for it).
    BOOL Stop();
    BOOL IsRunning() const;
    DWORD GetStartTick() const;
    // The file of the current or last recording.
    std::u16string FileName() const;

    // The wave input's messages, on the window's thread.
    // The input closed (input: the message's handle; null for any): the
    // recording ends and the writer finishes the file on its own.
    void OnWaveClosed(HWAVEIN input = nullptr);
    // A buffer came back (from: the message's handle; null for any).
    void OnWaveData(WAVEHDR* header, HWAVEIN from = nullptr);
    void Wake();

    // Bytes captured into the queue since Start (the writer's input).
    std::uint64_t CapturedBytes() const;

private:
    class Writer;
    // The writer's thread: each round writes one recording to its end.
    class WriterThread : public IxThread {
    public:
        explicit WriterThread(CCallRecorder& recorder) : m_recorder(recorder) {}

    protected:
        int Execute() override;
        // A round still writing ends its file at once.
        void PrepareToEnd() override;

    private:
        CCallRecorder& m_recorder;
    };
    bool OpenInput(HWND window);
    void CloseInput();
    bool WaitWriter(DWORD timeoutMs);
    // The writer's side of the queue: the front buffer, or false.
    bool TakeCaptured(std::vector<std::uint8_t>* bytes);

    mutable IxLock m_lock; // the fields below
    bool m_running = false;
    bool m_fileKept = false;
    DWORD m_startTick = 0;
    std::u16string m_fileName;
    HWAVEIN m_input = nullptr;
    bool m_inputOpen = false;
    std::deque<std::vector<std::uint8_t>> m_captured;
    std::uint64_t m_capturedBytes = 0;
    HANDLE m_dataEvent = nullptr;  // auto-reset: captured bytes wait
    HANDLE m_stopEvent = nullptr;  // auto-reset: the recording ends
    HANDLE m_writerDone = nullptr; // manual-reset: no round is writing
    std::array<std::vector<char>, kCaptureBuffers> m_buffers;
    std::array<WAVEHDR, kCaptureBuffers> m_headers{};
    // Last: its thread ends before the fields it reads go.
    IxFinalThread<WriterThread> m_writer{*this};
};

// The unit's one recorder.
CCallRecorder& TheCallRecorder();
