/*
 * Holds one reset callback and its owner for the whole program; the owner is kept only alongside a
 * callback, so a stale owner clears nothing.
 */
#include "Source/ui/SoftKeyboardLink.h"

namespace {

SoftKeyboardReset g_reset = nullptr;
void* g_owner = nullptr;

} // namespace

void SetSoftKeyboardReset(SoftKeyboardReset reset, void* owner)
{
    g_reset = reset;
    g_owner = reset ? owner : nullptr;
}

void ClearSoftKeyboardReset(void* owner)
{
    if (g_owner == owner)
        SetSoftKeyboardReset(nullptr, nullptr);
}

void ResetSoftKeyboard()
{
    if (g_reset)
        g_reset(g_owner);
}
