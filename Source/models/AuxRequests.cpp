// The requests of a device-source model: play modes, commands, the option
// requests and the deferred request.
#include "Source/models/AuxRequests.h"

#include "Source/base/CodeRanges.h"
#include "Source/models/AuxModel.h"

// An operation the bridge answers with 1 is remembered as the request in flight. Until it is
// cleared, it holds back further commands and play modes.
int AuxRequests::SendOperation(int code, LPARAM argument)
{
    devices::IxDeviceBridge* bridge = m_model.m_pBridge;
    const int answer = bridge ? bridge->SetOperation(code, argument) : 0;
    if (answer == 1)
        m_nModeRequest = code;
    return answer;
}

int AuxRequests::RequestPlayMode(int mode)
{
    devices::IxDeviceBridge* bridge = m_model.m_pBridge;
    if (!IsAuxPlayMode(mode) || !bridge)
        return 0;
    // A play mode needs no request in flight and a started playback. An answer of -1 counts as
    // success but is not remembered.
    if (m_nModeRequest != 0 || m_model.m_playback.GetState() < AUXS_STARTED)
        return 0;
    const int answer = bridge->SetOperation(mode, 0);
    if (answer == 1) {
        m_nModeRequest = mode;
        return 1;
    }
    return answer == -1 ? 1 : 0;
}

int AuxRequests::SendCommand(int code, LPARAM argument)
{
    if (m_nModeRequest != 0)
        return 0;
    // Any nonzero answer, including -1, counts as success.
    return SendOperation(code, argument) == 0 ? 0 : 1;
}

int AuxRequests::RequestOption8(LPARAM argument)
{
    if (!m_model.m_pBridge || !m_model.m_connection.IsConnected())
        return 0;
    // While an option or a play step is pending, the option is deferred and 0 is answered.
    if (OptionsPending() || m_model.m_playback.PlayStepPending()) {
        Defer(AUXR_OPTION8, argument);
        return 0;
    }
    // Sending the option drops whatever was deferred. The pending bit is set before sending and
    // cleared if the bridge refuses.
    ClearDeferred();
    m_dwOptions |= kOpt8;
    m_lOption8 = argument;
    if (SendOperation(AUXR_OPTION8, argument) == 0) {
        m_dwOptions &= ~kOpt8;
        return 0;
    }
    return 1;
}

int AuxRequests::RequestOption6(LPARAM argument)
{
    if (!m_model.m_pBridge)
        return 0;
    if (OptionsPending() || m_model.m_playback.PlayStepPending()) {
        Defer(AUXR_OPTION6, argument);
        return 0;
    }
    // Option 6 is sent as option 8 with the same argument.
    m_lOption8 = argument;
    return RequestOption8(argument);
}

int AuxRequests::RequestOption52(LPARAM argument)
{
    if (!m_model.m_pBridge || !m_model.m_connection.IsConnected())
        return 0;
    if (OptionsPending() || m_model.m_playback.PlayStepPending()) {
        Defer(AUXR_OPTION52, argument);
        return 0;
    }
    ClearDeferred();
    m_dwOptions |= kOpt52;
    m_lOption52 = argument;
    if (SendOperation(AUXR_OPTION52, argument) == 0) {
        m_dwOptions &= ~kOpt52;
        return 0;
    }
    return 1;
}

void AuxRequests::ResendOption(DWORD bit, LPARAM argument)
{
    // Any bit other than kOpt8 is treated as option 52.
    const BOOL is8 = bit == kOpt8;
    (is8 ? m_lOption8 : m_lOption52) = argument;
    if (SendOperation(is8 ? AUXR_OPTION8 : AUXR_OPTION52, argument) == 0)
        m_dwOptions &= ~bit;
}

void AuxRequests::OptionIsReplied(DWORD bit, BOOL success)
{
    const BOOL is8 = bit == kOpt8;
    // The reply confirms the request: it no longer holds the play steps.
    if (m_nModeRequest == (is8 ? AUXR_OPTION8 : AUXR_OPTION52))
        m_nModeRequest = 0;
    // A deferred request takes precedence: it runs, and the option's bits are not cleared here.
    if (m_nDeferred != 0) {
        RunDeferred();
        return;
    }
    const DWORD repeat = is8 ? kOpt8Repeat : kOpt52Repeat;
    // A failed reply drops the pending bit, and for option 8 the repeat bit too. A successful
    // reply with the repeat bit set sends the option again with its stored argument.
    if (!success) {
        m_dwOptions &= is8 ? ~(kOpt8 | kOpt8Repeat) : ~kOpt52;
        return;
    }
    if (m_dwOptions & repeat) {
        m_dwOptions &= ~repeat;
        ResendOption(bit, is8 ? m_lOption8 : m_lOption52);
        return;
    }
    m_dwOptions &= ~bit;
}

void AuxRequests::OptionsReplied(BOOL success)
{
    // One reply answers both options when both are pending.
    if (m_dwOptions & kOpt8)
        OptionIsReplied(kOpt8, success);
    if (m_dwOptions & kOpt52)
        OptionIsReplied(kOpt52, success);
}

BOOL AuxRequests::Option8Replied()
{
    if (!(m_dwOptions & kOpt8))
        return FALSE;
    OptionIsReplied(kOpt8, TRUE);
    return TRUE;
}

void AuxRequests::Option52Replied()
{
    if (m_dwOptions & kOpt52)
        OptionIsReplied(kOpt52, TRUE);
}

BOOL AuxRequests::PlayModeIsReported(int event)
{
    if (!IsAuxPlayMode(event))
        return FALSE;
    ModeReported(event);
    // Codes up to AUXM_A_OFF belong to mode A and the rest to mode B. Listeners get 1 unless the
    // code is that mode's off code.
    if (event <= AUXM_A_OFF) {
        m_nModeA = event;
        m_model.Notify(AUXN_PLAYMODEA, event != AUXM_A_OFF ? 1 : 0);
    } else {
        m_nModeB = event;
        m_model.Notify(AUXN_PLAYMODEB, event != AUXM_B_OFF ? 1 : 0);
    }
    return TRUE;
}

void AuxRequests::RunDeferred()
{
    // The deferred request is taken and cleared first, so a request that defers again while
    // running is kept.
    const int request = m_nDeferred;
    const LPARAM argument = m_lDeferred;
    ClearDeferred();
    switch (request) {
    case AUXR_PLAY:
    case AUXR_PAUSE:
        // A deferred play or pause forgets all pending options. It runs only where it changes the
        // state: play from paused, pause from playing.
        m_dwOptions = 0;
        if (request == AUXR_PLAY && m_model.m_playback.GetState() == AUXS_PAUSED)
            m_model.m_playback.PlayTarget(nullptr, -1);
        else if (request == AUXR_PAUSE && m_model.m_playback.GetState() == AUXS_PLAYING)
            m_model.m_playback.Pause();
        break;
    case AUXR_OPTION8:
        // An option already pending is resent with the new argument instead of being requested
        // afresh.
        if (!(m_dwOptions & kOpt8))
            RequestOption8(argument);
        else
            ResendOption(kOpt8, argument);
        break;
    case AUXR_OPTION6:
        // Option 6 checks the option 8 repeat bit, not the pending bit.
        if (!(m_dwOptions & kOpt8Repeat))
            RequestOption6(argument);
        else
            ResendOption(kOpt8, argument);
        break;
    case AUXR_OPTION52:
        if (m_dwOptions & kOpt52)
            ResendOption(kOpt52, argument);
        else
            RequestOption52(argument);
        break;
    default:
        // With no deferred request, a load that waits for the step runs.
        m_model.m_browse.RunWaitingLoad();
        break;
    }
}
