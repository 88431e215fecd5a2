// EGL 1.4 as the 3D menu uses it: the types, the enumerants (with their
// standard values) and the calls over platform/gl's own display. The display,
// its configurations and its full-screen surfaces come from the wrappers in
// platform/gl/Egl.h; the calls here initialise the display, make OpenGL ES
// 1.x contexts (sharing texture names when asked) and make one current on the
// calling thread, with or without a surface. Each call sets the thread's
// error (eglGetError) as EGL does.
#pragma once

#include <cstdint>

using EGLint = std::int32_t;
using EGLBoolean = unsigned int;
using EGLenum = unsigned int;
using EGLDisplay = void*;
using EGLConfig = void*;
using EGLSurface = void*;
using EGLContext = void*;

inline constexpr EGLBoolean EGL_FALSE = 0;
inline constexpr EGLBoolean EGL_TRUE = 1;
inline const EGLDisplay EGL_NO_DISPLAY = nullptr;
inline const EGLSurface EGL_NO_SURFACE = nullptr;
inline const EGLContext EGL_NO_CONTEXT = nullptr;

// Errors (eglGetError).
inline constexpr EGLint EGL_SUCCESS = 0x3000;
inline constexpr EGLint EGL_NOT_INITIALIZED = 0x3001;
inline constexpr EGLint EGL_BAD_ACCESS = 0x3002;
inline constexpr EGLint EGL_BAD_ALLOC = 0x3003;
inline constexpr EGLint EGL_BAD_ATTRIBUTE = 0x3004;
inline constexpr EGLint EGL_BAD_CONFIG = 0x3005;
inline constexpr EGLint EGL_BAD_CONTEXT = 0x3006;
inline constexpr EGLint EGL_BAD_CURRENT_SURFACE = 0x3007;
inline constexpr EGLint EGL_BAD_DISPLAY = 0x3008;
inline constexpr EGLint EGL_BAD_MATCH = 0x3009;
inline constexpr EGLint EGL_BAD_PARAMETER = 0x300C;
inline constexpr EGLint EGL_BAD_SURFACE = 0x300D;

// Configuration attributes.
inline constexpr EGLint EGL_BUFFER_SIZE = 0x3020;
inline constexpr EGLint EGL_ALPHA_SIZE = 0x3021;
inline constexpr EGLint EGL_BLUE_SIZE = 0x3022;
inline constexpr EGLint EGL_GREEN_SIZE = 0x3023;
inline constexpr EGLint EGL_RED_SIZE = 0x3024;
inline constexpr EGLint EGL_DEPTH_SIZE = 0x3025;
inline constexpr EGLint EGL_STENCIL_SIZE = 0x3026;
inline constexpr EGLint EGL_CONFIG_ID = 0x3028;
inline constexpr EGLint EGL_SAMPLES = 0x3031;
inline constexpr EGLint EGL_SAMPLE_BUFFERS = 0x3032;
inline constexpr EGLint EGL_SURFACE_TYPE = 0x3033;
inline constexpr EGLint EGL_NONE = 0x3038;
inline constexpr EGLint EGL_RENDERABLE_TYPE = 0x3040;

// EGL_SURFACE_TYPE bits.
inline constexpr EGLint EGL_PBUFFER_BIT = 0x0001;
inline constexpr EGLint EGL_WINDOW_BIT = 0x0004;

// EGL_RENDERABLE_TYPE bits.
inline constexpr EGLint EGL_OPENGL_ES_BIT = 0x0001;
inline constexpr EGLint EGL_OPENGL_ES2_BIT = 0x0004;

// Surface attributes and eglGetCurrentSurface's choice.
inline constexpr EGLint EGL_HEIGHT = 0x3056;
inline constexpr EGLint EGL_WIDTH = 0x3057;
inline constexpr EGLint EGL_DRAW = 0x3059;
inline constexpr EGLint EGL_READ = 0x305A;

// Context attributes and client APIs.
inline constexpr EGLint EGL_CONTEXT_CLIENT_VERSION = 0x3098;
inline constexpr EGLenum EGL_OPENGL_ES_API = 0x30A0;

EGLint eglGetError();
EGLBoolean eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor);
EGLBoolean eglGetConfigAttrib(EGLDisplay display, EGLConfig config, EGLint attribute, EGLint* value);
EGLBoolean eglQuerySurface(EGLDisplay display, EGLSurface surface, EGLint attribute, EGLint* value);
EGLBoolean eglBindAPI(EGLenum api);
// share_context: EGL_NO_CONTEXT, or a context whose texture names the new
// one shares. The attributes may ask for client version 1 only.
EGLContext eglCreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attributes);
// A context still current on a thread goes when that thread lets it go.
EGLBoolean eglDestroyContext(EGLDisplay display, EGLContext context);
// draw and read must be the same surface, or both EGL_NO_SURFACE (a context
// current without a surface draws nothing but may upload textures). A
// context or surface current on another thread is refused (EGL_BAD_ACCESS).
EGLBoolean eglMakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context);
EGLContext eglGetCurrentContext();
EGLSurface eglGetCurrentSurface(EGLint which);
EGLDisplay eglGetCurrentDisplay();
// Lets go of the thread's current context and clears its error.
EGLBoolean eglReleaseThread();
