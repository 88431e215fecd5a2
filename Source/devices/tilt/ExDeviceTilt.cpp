/*
 * Keeps the tilt's four state words in one process-wide record and sends each tilt command as a
 * single byte over the micom link. Commands that change state write their words before sending, so
 * the words change even when the send is refused.
 */
#include "Source/devices/tilt/ExDeviceTilt.h"

#include "Source/base/UnitLink.h"
#include "platform/base/Debug.h"

namespace {

// -1 marks a word not yet set; NormalizeState turns it into 0 and ResetState brings every word
// back to it.
constexpr int kUnset = -1;

struct TiltState {
    int open = kUnset;              // sent fully open
    int removeDiscPending = kUnset; // a disc removal waits for the screen to open
    int moving = kUnset;            // a move runs whose end the micom has not reported
    int discBusy = kUnset;          // the disc deck works: nothing is sent
};

TiltState g_state;

// Only -1 becomes 0; any value already stored, including values other than 0 and 1 from the
// setters, stays.
void Normalize(int& word)
{
    if (word == kUnset)
        word = 0;
}

} // namespace

void CExDeviceTilt::NormalizeState()
{
    Normalize(g_state.open);
    Normalize(g_state.removeDiscPending);
    Normalize(g_state.moving);
    Normalize(g_state.discBusy);
}

void CExDeviceTilt::ResetState()
{
    g_state = TiltState{};
}

BOOL CExDeviceTilt::SendCommand(TiltCommand command)
{
    NKDbgPrintfW(u"[CExDeviceTilt] SendCommand CMD:[%d] \n\r", static_cast<int>(command));
    // Cleared before the busy check, so a refused command also ends a waiting disc removal.
    g_state.removeDiscPending = 0;
    // Any non-zero value counts as busy, an unset -1 included.
    if (g_state.discBusy != 0) {
        NKDbgPrintfW(u"[CExDeviceTilt] SendCommand fail   DVDOperating.. \n\r");
        return FALSE;
    }
    const BYTE byte = static_cast<BYTE>(command);
    return GetUnitLink().m_hMicom.IoctlByte(static_cast<DWORD>(MicomIoctl::Tilt), byte);
}

BOOL CExDeviceTilt::FullOpen()
{
    // Set before sending, so IsFullOpen gives 1 even when the deck was busy and nothing went out.
    g_state.open = 1;
    return SendCommand(TiltCommand::FullOpen);
}

BOOL CExDeviceTilt::FullClose()
{
    // Of the commands, only FullClose clears open; moving stays 1 until SetMoved changes it.
    g_state.moving = 1;
    g_state.open = 0;
    return SendCommand(TiltCommand::FullClose);
}

BOOL CExDeviceTilt::LastAngle()
{
    g_state.moving = 1;
    return SendCommand(TiltCommand::LastAngle);
}

BOOL CExDeviceTilt::RecallMemory()
{
    g_state.moving = 1;
    return SendCommand(TiltCommand::RecallMemory);
}

BOOL CExDeviceTilt::RecallMemo()
{
    g_state.moving = 1;
    return SendCommand(TiltCommand::RecallMemo);
}

BOOL CExDeviceTilt::RestoreDVDAngle()
{
    // Only exactly 0 means no move, so an unset -1 still sends Stop and then DVDAngle; Stop's
    // answer is not used.
    if (g_state.moving == 0)
        return TRUE;
    Stop();
    return DVDAngle();
}

int CExDeviceTilt::IsFullOpen()
{
    return g_state.open;
}

int CExDeviceTilt::IsRemoveDiscPending()
{
    return g_state.removeDiscPending;
}

void CExDeviceTilt::SetRemoveDiscPending(int value)
{
    g_state.removeDiscPending = value;
}

int CExDeviceTilt::IsMoving()
{
    return g_state.moving;
}

void CExDeviceTilt::SetMoved(int value)
{
    g_state.moving = value;
}

int CExDeviceTilt::IsDVDOperation()
{
    return g_state.discBusy;
}

void CExDeviceTilt::SetDVDOperation(int value)
{
    g_state.discBusy = value;
}
