/*
 * Keeps the latches for requests A and B and broadcasts one only when its truth value changes, so
 * repeating the same state sends nothing.
 */
#include "Source/models/CenterRequests.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"

void CenterRequests::SetRequestA(BOOL on)
{
    // The comparison is by truth, not by value: on = 2 while the latch is TRUE counts as no
    // change.
    if ((on != 0) == (m_bPollFlagA != 0))
        return;
    // Delivered at once; the latch follows.
    IxBroadcast(MCA_REQUESTA, AEV_DEFAULT, on ? TRUE : FALSE);
    m_bPollFlagA = on ? TRUE : FALSE;
}

void CenterRequests::SetRequestB(BOOL on)
{
    if ((on != 0) == (m_bPollFlagB != 0))
        return;
    // Delivered at once; the latch follows.
    IxBroadcast(MCA_REQUESTB, AEV_DEFAULT, on ? TRUE : FALSE);
    m_bPollFlagB = on ? TRUE : FALSE;
}

void CenterRequests::WantRequestB()
{
    m_bRequestBWanted = TRUE;
    // While the center is not running, only the wish is recorded.
    if (m_center.IsRunning())
        SetRequestB(TRUE);
}

void CenterRequests::UnwantRequestB()
{
    m_bRequestBWanted = FALSE;
    SetRequestB(FALSE);
}
