// The requests a device-source model keeps in flight: the play mode asked
// of the bridge and the modes it reports (A and B), the option requests (8
// and 52, with a repeat each while one is out), and the one deferred request
// that waits while another is in flight (the last one wins). User-interface
// thread only.
#pragma once

#include "Source/base/DeviceSourceCodes.h"
#include "platform/base/Types.h"

class AuxModel;

class AuxRequests {
public:
    explicit AuxRequests(AuxModel& model) : m_model(model) {}
    AuxRequests(const AuxRequests&) = delete;
    AuxRequests& operator=(const AuxRequests&) = delete;

    // ---- Modes, commands and options ----
    int RequestPlayMode(int mode);
    int SendCommand(int code, LPARAM argument);
    int RequestOption8(LPARAM argument);
    int RequestOption6(LPARAM argument);
    int RequestOption52(LPARAM argument);
    int GetPlayModeA() const { return m_nModeA; }
    int GetPlayModeB() const { return m_nModeB; }
    BOOL IsPlayMode(int mode) const { return mode == m_nModeA || mode == m_nModeB; }
    int GetPendingPlayMode() const { return m_nModeRequest; }
    BOOL GetOption8Repeat() const { return (m_dwOptions & kOpt8Repeat) != 0; }
    LPARAM GetOption52Argument() const { return m_lOption52; }
    int GetDeferredRequest() const { return m_nDeferred; }

    // ---- Steps of the model ----
    // An option request is out: play and pause requests wait.
    BOOL OptionsPending() const { return (m_dwOptions & (kOpt8 | kOpt52)) != 0; }
    // A request waits; without an argument the last one stays.
    void Defer(int request) { m_nDeferred = request; }
    void Defer(int request, LPARAM argument)
    {
        m_nDeferred = request;
        m_lDeferred = argument;
    }
    void ClearDeferred() { Defer(0, 0); }
    // Runs the deferred request, if any.
    void RunDeferred();
    // The bridge answered every option request out (success or not).
    void OptionsReplied(BOOL success);
    // The bridge confirmed option 8 (the name) or 52: TRUE when one was out.
    BOOL Option8Replied();
    void Option52Replied();
    // The bridge reports a mode or a device event: the request for it is done.
    void ModeReported(int event)
    {
        if (m_nModeRequest == event)
            m_nModeRequest = 0;
    }
    // A play mode the bridge reports: TRUE when the event is one.
    BOOL PlayModeIsReported(int event);
    // Back to a new device, or the source given up: the options are dropped.
    void DropOptions() { m_dwOptions = 0; }
    void Forget()
    {
        m_dwOptions = 0;
        m_nModeRequest = 0;
        ClearDeferred();
    }

private:
    static constexpr DWORD kOpt8 = 0x100;
    static constexpr DWORD kOpt8Repeat = 0x200;
    static constexpr DWORD kOpt52 = 0x1;
    static constexpr DWORD kOpt52Repeat = 0x2;

    int SendOperation(int code, LPARAM argument);
    void OptionIsReplied(DWORD bit, BOOL success);
    // Sends the option again with a new argument (one is out already).
    void ResendOption(DWORD bit, LPARAM argument);

    AuxModel& m_model;
    int m_nModeRequest = 0;
    int m_nModeA = AUXM_A_OFF;
    int m_nModeB = AUXM_B_OFF;
    DWORD m_dwOptions = 0;
    LPARAM m_lOption8 = 0;
    LPARAM m_lOption52 = 0;
    int m_nDeferred = 0;
    LPARAM m_lDeferred = 0;
};
