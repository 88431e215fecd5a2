/*
 * Keeps the layer's state in four file-level flags and switches the layer through the display
 * driver's escape on the screen DC. While a hold is in force, SetGateUILayer only records in
 * g_wanted whether the layer is wanted, and HoldGateUILayerOff applies that wish when the hold
 * ends. Switching off and suspending both remove the gate plane from the screen.
 */
#include "Source/ui/GateUiLayer.h"

#include "platform/base/Debug.h"
#include "platform/gfx/DisplayDriver.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Screen.h"
#include "platform/gl/Egl.h"

namespace gate {
namespace {

// The escape's values for the layer.
constexpr int kLayerOn = 2;
constexpr int kLayerOff = 3;

bool g_enabled = false;
bool g_suspended = false;
bool g_heldOff = false;
bool g_wanted = false; // held off: the menu wants the layer when the hold ends

void TakeFrameOffScreen()
{
    platform::Screen::Get().RemoveVideoPlane(platform::kGateLayerPlane);
}

} // namespace

BOOL GetGateUILayerFlag()
{
    return g_enabled ? TRUE : FALSE;
}

void SetGateUILayer(int disable)
{
    if (g_heldOff) {
        g_wanted = disable != 1;
        g_suspended = false;
        return;
    }
    HDC dc = GetDC(nullptr);
    if (!dc)
        return;
    const bool off = disable == 1;
    NKDbgPrintfW(off ? u"[GATE] Disable Gate UI Layer \r\n" : u"[GATE] Enable Gate UI Layer \r\n");
    const int value = off ? kLayerOff : kLayerOn;
    ExtEscape(dc, static_cast<int>(DisplayEscape::GateUiLayer), sizeof(value), reinterpret_cast<LPCSTR>(&value), 0,
              nullptr);
    ReleaseDC(nullptr, dc);
    g_enabled = !off;
    g_suspended = false;
    if (off)
        TakeFrameOffScreen();
}

BOOL IsGateRenderingSuspended()
{
    return g_suspended ? TRUE : FALSE;
}

void SuspendGateRendering()
{
    g_suspended = true;
    // g_wanted is cleared so that a hold ending after a suspension does not switch the layer back
    // on.
    g_wanted = false;
    TakeFrameOffScreen();
}

void HoldGateUILayerOff(BOOL hold)
{
    if (hold && !g_heldOff) {
        // The state is read before SetGateUILayer(1) clears g_enabled. For example, a layer that
        // is enabled but suspended is switched off and is not wanted back.
        const bool showing = g_enabled && !g_suspended;
        if (g_enabled)
            SetGateUILayer(1);
        g_wanted = showing;
        g_heldOff = true;
    } else if (!hold && g_heldOff) {
        g_heldOff = false;
        if (g_wanted)
            SetGateUILayer(0);
        g_wanted = false;
    }
}

} // namespace gate
