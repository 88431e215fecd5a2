// CKernelVoice: the shell's side of the voice controller, a program on the
// first card: its start, the mode of the view now shown and its close, and
// the message with a time-out that every command to a program goes out as.
//
// User-interface thread only.
#pragma once

#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

class CKernelObj;

class CKernelVoice {
public:
    // How long a command may keep the user-interface thread waiting for the
    // voice controller or the navigation program; it is dropped after that.
    static constexpr UINT kProgramSendTimeoutMs = 500;

    explicit CKernelVoice(CKernelObj& shell) : m_shell(shell) {}
    CKernelVoice(const CKernelVoice&) = delete;
    CKernelVoice& operator=(const CKernelVoice&) = delete;

    // Tells the voice controller the mode of the view now shown (with the
    // micom's alive signal before and after).
    void SendCommandToVC(ViewId view);
    // The voice controller's mode value of a view; 0 for a view it has none.
    static int VoiceModeOf(ViewId view);
    // Starts the voice controller unless its window exists; the two log
    // lines name the caller.
    void StartVoiceController(LPCWSTR tag);
    // Asks the voice controller's window to close and waits for it to go
    // (timer 30009 asks again while it stays).
    void CloseVoiceController();
    // WM_COPYDATA to a program's window with the time-out; the answer, or 0
    // when dropped.
    static LRESULT SendToProgram(HWND window, ULONG_PTR command, const void* data, DWORD size);

private:
    CKernelObj& m_shell;
};
