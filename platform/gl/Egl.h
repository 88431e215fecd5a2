// EGL and OpenGL ES 1.x for the 3D menu, rendered in software by platform/gl
// itself (EglApi.h, Gl.h), with the few calls that meet the unit's display
// here. The unit has no window system for EGL: there is one display, a
// "window" surface is an 800x480 colour buffer, and a swap copies the frame
// into the gate layer of the screen (a plane beneath the windows that shows
// wherever they draw the colour key), so it appears in screenshots and in the
// desktop window.
#pragma once

#include "platform/base/Types.h"

#include "platform/gl/EglApi.h"
#include "platform/gl/Gl.h"

namespace platform {

// The screen plane the menu's frames are copied into; above every video
// plane.
inline constexpr int kGateLayerPlane = 1000;

// The unit's EGL display (the device context is only where the unit would
// find its display; every call answers the same one).
EGLDisplay EglGetDisplay(HDC dc);

// eglChooseConfig with exact matching: a colour, alpha or sample-buffer size
// given must equal the config's (EGL's own call takes them as minimums and
// would answer a 32-bit config first); the renderable and surface type bits
// given must all be set. The configs that match come in the order of their
// ids (none has depth or stencil bits). An attribute the configs do not have
// fails with EGL_BAD_ATTRIBUTE.
EGLBoolean EglChooseConfig(EGLDisplay display, const EGLint* attributes, EGLConfig* configs, EGLint size,
                           EGLint* count);

// A full-screen surface for the config: an 800x480 colour buffer whose frames
// a swap shows. The native window is not used (the unit has one screen).
EGLSurface EglCreateWindowSurface(EGLDisplay display, EGLConfig config, void* window, const EGLint* attributes);

// Shows the frame of the context current on this thread, which draws into
// surface: copies it into the gate layer and presents it. EGL_FALSE, and
// nothing shown, when the surface is not current here (EGL_BAD_SURFACE) or
// the display is not initialised.
EGLBoolean EglSwapBuffers(EGLDisplay display, EGLSurface surface);

} // namespace platform
