/*
 * Counts references to the hooks holder and passes questions and notices to the chosen hook, with
 * fixed answers when none is chosen.
 */
#include "Source/devices/media/IxFilterHooks.h"

void IxFilterHooks::Release()
{
    if (--m_refs == 0)
        delete this;
}

int IxFilterHooks::Ask(int code, int value)
{
    return m_hook ? m_hook->Ask(code, value) : 1;
}

int IxFilterHooks::Notify(int code, int* position)
{
    if (m_hook)
        return m_hook->Notify(code, position);
    return code == IXHOOK_BEFOREPLAY || code == IXHOOK_BEFORECAPTURE ? 1 : 0;
}
