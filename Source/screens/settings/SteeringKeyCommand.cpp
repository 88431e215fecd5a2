/*
 * Sends one two-byte steering-key command over the unit link's micom handle and logs a failure
 * with the caller's line.
 */
#include "Source/screens/settings/SteeringKeyCommand.h"

#include "Source/base/UnitLink.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"

BOOL SendSteeringKeyCommand(BYTE letter, BYTE argument, int line)
{
    BYTE command[2] = {letter, argument};
    if (GetUnitLink().m_hMicom.IoctlIn(static_cast<DWORD>(MicomIoctl::SetUserHandleKey), command, sizeof(command)))
        return TRUE;
    // The error is read before logging, since the log calls may change the last error.
    const DWORD error = GetLastError();
    NKDbgPrintfW(u"ERROR: %s line %d: ", u"SettingSystem", line);
    NKDbgPrintfW(u"IOCTL_DEVICE_NECMICOM_SET_USER_HANDLEKEY :  %d\r\n", static_cast<int>(error));
    return FALSE;
}
