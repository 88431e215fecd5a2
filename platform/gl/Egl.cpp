// The EGL calls over platform/gl's one display, and the unit's wrappers.
#include "platform/gl/Egl.h"

#include "platform/gfx/Screen.h"
#include "platform/gl/GlInternal.h"
#include "platform/gl/GlSpanInternal.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

using platform::gl::Config;
using platform::gl::Context;
using platform::gl::Display;
using platform::gl::Surface;
using platform::gl::TheDisplay;

namespace {

// The error left by the last EGL call on this thread, kept per thread so that one thread's failure
// never shows in another thread's eglGetError; the entry points set it through Fail or Succeed.
thread_local EGLint t_error = EGL_SUCCESS;

// Records error for this thread and returns EGL_FALSE, so a call can fail in one statement; entry
// points that return a handle pair it with the comma operator, as in Fail(EGL_BAD_CONFIG),
// EGL_NO_CONTEXT.
EGLBoolean Fail(EGLint error)
{
    t_error = error;
    return EGL_FALSE;
}

// Clears this thread's error on success, so eglGetError after a good call reports EGL_SUCCESS even
// if an earlier call failed.
EGLBoolean Succeed()
{
    t_error = EGL_SUCCESS;
    return EGL_TRUE;
}

// The display a handle names when it is initialised; null after setting the
// error otherwise.
Display* Initialised(EGLDisplay handle)
{
    // There is one display, so a handle is valid only when it is the address of TheDisplay().
    Display& display = TheDisplay();
    if (handle != &display) {
        Fail(EGL_BAD_DISPLAY);
        return nullptr;
    }
    // The guard ends on return, so callers that then touch the display's lists take the mutex
    // again themselves.
    std::lock_guard<std::mutex> guard(display.mutex);
    if (!display.initialised) {
        Fail(EGL_NOT_INITIALIZED);
        return nullptr;
    }
    return &display;
}

// Answers a query from the config's own fields: depth, stencil and multisampling are 0, and every
// config reports window and pbuffer surfaces and OpenGL ES rendering. For example, red 5, green 6,
// blue 5 and alpha 0 give EGL_BUFFER_SIZE 16. False for any other name, which callers turn into
// EGL_BAD_ATTRIBUTE.
bool ConfigAttribute(const Config& config, EGLint name, EGLint& value)
{
    switch (name) {
    case EGL_BUFFER_SIZE:
        value = config.red + config.green + config.blue + config.alpha;
        return true;
    case EGL_RED_SIZE:
        value = config.red;
        return true;
    case EGL_GREEN_SIZE:
        value = config.green;
        return true;
    case EGL_BLUE_SIZE:
        value = config.blue;
        return true;
    case EGL_ALPHA_SIZE:
        value = config.alpha;
        return true;
    case EGL_CONFIG_ID:
        value = config.id;
        return true;
    case EGL_DEPTH_SIZE:
    case EGL_STENCIL_SIZE:
    case EGL_SAMPLES:
    case EGL_SAMPLE_BUFFERS:
        value = 0;
        return true;
    case EGL_SURFACE_TYPE:
        value = EGL_WINDOW_BIT | EGL_PBUFFER_BIT;
        return true;
    case EGL_RENDERABLE_TYPE:
        value = EGL_OPENGL_ES_BIT;
        return true;
    default:
        return false;
    }
}

// Whether config has exactly what attributes ask (see EglChooseConfig);
// false with bad set for an attribute no config has.
bool Matches(const Config& config, const EGLint* attributes, bool& bad)
{
    // Attributes are name/value pairs ended by EGL_NONE; a null list matches every config.
    for (const EGLint* a = attributes; a && a[0] != EGL_NONE; a += 2) {
        EGLint has = 0;
        if (!ConfigAttribute(config, a[0], has)) {
            bad = true;
            return false;
        }
        // The two bitmask attributes match when the config has every bit asked for, so
        // EGL_WINDOW_BIT alone passes against window|pbuffer. Every other attribute must be
        // exactly equal, so asking for EGL_RED_SIZE 8 rejects a 5-bit red.
        const bool bits = a[0] == EGL_SURFACE_TYPE || a[0] == EGL_RENDERABLE_TYPE;
        if (bits ? (has & a[1]) != a[1] : has != a[1])
            return false;
    }
    return true;
}

// A handle is the raw address of a listed Context, so the search compares pointers; a handle that
// is not listed, such as a destroyed context, gives null. The caller holds the display's mutex.
std::shared_ptr<Context> FindContext(Display& display, EGLContext handle)
{
    for (const auto& context : display.contexts)
        if (context.get() == handle)
            return context;
    return nullptr;
}

std::shared_ptr<Surface> FindSurface(Display& display, EGLSurface handle)
{
    for (const auto& surface : display.surfaces)
        if (surface.get() == handle)
            return surface;
    return nullptr;
}

// Binds context (and surface) to this thread, letting go of what it had;
// display's mutex is held and the arguments are checked.
EGLBoolean Bind(const std::shared_ptr<Context>& context, const std::shared_ptr<Surface>& surface)
{
    // The context this thread has current now, if any.
    const std::shared_ptr<Context>& old = platform::gl::CurrentContextRef();
    // A context that is current on another thread cannot be bound here, but rebinding the context
    // this thread already has is allowed.
    if (context->current && context != old)
        return Fail(EGL_BAD_ACCESS);
    // A surface that is already current can be taken only from this thread's own context, as when
    // switching contexts on one thread while keeping the same window.
    if (surface && surface->current && (!old || old->surface != surface))
        return Fail(EGL_BAD_ACCESS);
    // The old binding is let go first, and the flags below are then set afresh, also when the
    // context or surface is the one just let go.
    if (old)
        platform::gl::ReleaseLocked(*old);
    context->current = true;
    context->surface = surface;
    if (surface) {
        surface->current = true;
        // The first surface a context meets sets its viewport and scissor.
        if (!context->viewportSet) {
            // The viewport covers the whole surface, e.g. 0, 0, kScreenWidth, kScreenHeight for a
            // window surface; later binds keep whatever the context has by then.
            context->viewport = {0, 0, surface->width, surface->height};
            context->scissor = context->viewport;
            context->viewportSet = true;
        }
    }
    platform::gl::SetCurrentContext(context);
    return Succeed();
}

// Serves both eglMakeCurrent with no context and eglReleaseThread; with nothing current it only
// clears the slot.
void Release(Display& display)
{
    std::lock_guard<std::mutex> guard(display.mutex);
    if (Context* current = platform::gl::CurrentContext())
        platform::gl::ReleaseLocked(*current);
    platform::gl::SetCurrentContext(nullptr);
}

} // namespace

EGLint eglGetError()
{
    // Reading the error clears it, so a second call returns EGL_SUCCESS.
    const EGLint error = t_error;
    t_error = EGL_SUCCESS;
    return error;
}

// Only the one display is accepted, and a repeated call just sets the flag again. Version 1.4 is
// reported through whichever pointers are non-null.
EGLBoolean eglInitialize(EGLDisplay handle, EGLint* major, EGLint* minor)
{
    Display& display = TheDisplay();
    if (handle != &display)
        return Fail(EGL_BAD_DISPLAY);
    {
        std::lock_guard<std::mutex> guard(display.mutex);
        display.initialised = true;
    }
    if (major)
        *major = 1;
    if (minor)
        *minor = 4;
    return Succeed();
}

EGLBoolean eglGetConfigAttrib(EGLDisplay handle, EGLConfig handleConfig, EGLint attribute, EGLint* value)
{
    if (!Initialised(handle))
        return EGL_FALSE;
    // Configs are looked up without holding the display's mutex.
    const Config* config = platform::gl::FindConfig(handleConfig);
    if (!config)
        return Fail(EGL_BAD_CONFIG);
    EGLint v = 0;
    if (!ConfigAttribute(*config, attribute, v))
        return Fail(EGL_BAD_ATTRIBUTE);
    // A null value pointer still lets the query succeed; it only skips the write.
    if (value)
        *value = v;
    return Succeed();
}

EGLBoolean eglQuerySurface(EGLDisplay handle, EGLSurface handleSurface, EGLint attribute, EGLint* value)
{
    Display* display = Initialised(handle);
    if (!display)
        return EGL_FALSE;
    std::lock_guard<std::mutex> guard(display->mutex);
    const std::shared_ptr<Surface> surface = FindSurface(*display, handleSurface);
    if (!surface)
        return Fail(EGL_BAD_SURFACE);
    EGLint v = 0;
    if (attribute == EGL_WIDTH)
        v = surface->width;
    else if (attribute == EGL_HEIGHT)
        v = surface->height;
    else if (attribute == EGL_CONFIG_ID)
        v = surface->config->id;
    else
        return Fail(EGL_BAD_ATTRIBUTE);
    if (value)
        *value = v;
    return Succeed();
}

// Only OpenGL ES is accepted; nothing is stored, so the call only sets the error.
EGLBoolean eglBindAPI(EGLenum api)
{
    return api == EGL_OPENGL_ES_API ? Succeed() : Fail(EGL_BAD_PARAMETER);
}

EGLContext eglCreateContext(EGLDisplay handle, EGLConfig handleConfig, EGLContext share, const EGLint* attributes)
{
    Display* display = Initialised(handle);
    if (!display)
        return EGL_NO_CONTEXT;
    const Config* config = platform::gl::FindConfig(handleConfig);
    if (!config)
        return Fail(EGL_BAD_CONFIG), EGL_NO_CONTEXT;
    // The only attribute taken is EGL_CONTEXT_CLIENT_VERSION with value 1; anything else fails
    // before a context is made.
    for (const EGLint* a = attributes; a && a[0] != EGL_NONE; a += 2) {
        if (a[0] != EGL_CONTEXT_CLIENT_VERSION)
            return Fail(EGL_BAD_ATTRIBUTE), EGL_NO_CONTEXT;
        if (a[1] != 1)
            return Fail(EGL_BAD_MATCH), EGL_NO_CONTEXT;
    }
    std::lock_guard<std::mutex> guard(display->mutex);
    std::shared_ptr<Context> shared;
    // A share handle that is not on the display fails the call instead of making an unshared
    // context.
    if (share != EGL_NO_CONTEXT && !(shared = FindContext(*display, share)))
        return Fail(EGL_BAD_CONTEXT), EGL_NO_CONTEXT;
    auto context = std::make_shared<Context>();
    context->config = config;
    // Sharing contexts hold the same texture set, so a texture made in one is seen in the other;
    // otherwise each context starts its own set.
    context->textures = shared ? shared->textures : std::make_shared<platform::gl::TextureSet>();
    // The display's list keeps the context alive, and the handle returned is its raw pointer.
    display->contexts.push_back(context);
    Succeed();
    return context.get();
}

EGLBoolean eglDestroyContext(EGLDisplay handle, EGLContext handleContext)
{
    Display* display = Initialised(handle);
    if (!display)
        return EGL_FALSE;
    std::lock_guard<std::mutex> guard(display->mutex);
    auto& contexts = display->contexts;
    // The search is written out here because erasing needs the iterator, which FindContext does
    // not give.
    const auto it = std::find_if(contexts.begin(), contexts.end(),
                                 [handleContext](const auto& c) { return c.get() == handleContext; });
    if (it == contexts.end())
        return Fail(EGL_BAD_CONTEXT);
    // A thread that has it current holds it until it lets go.
    contexts.erase(it);
    return Succeed();
}

EGLBoolean eglMakeCurrent(EGLDisplay handle, EGLSurface draw, EGLSurface read, EGLContext handleContext)
{
    Display* display = Initialised(handle);
    if (!display)
        return EGL_FALSE;
    // Separate draw and read surfaces are not supported, so both must be the same handle.
    if (draw != read)
        return Fail(EGL_BAD_MATCH);
    // Releasing takes no surface. Release locks the mutex itself, which is why it runs before the
    // guard below is taken.
    if (handleContext == EGL_NO_CONTEXT) {
        if (draw != EGL_NO_SURFACE)
            return Fail(EGL_BAD_MATCH);
        Release(*display);
        return Succeed();
    }
    std::lock_guard<std::mutex> guard(display->mutex);
    const std::shared_ptr<Context> context = FindContext(*display, handleContext);
    if (!context)
        return Fail(EGL_BAD_CONTEXT);
    std::shared_ptr<Surface> surface;
    if (draw != EGL_NO_SURFACE) {
        surface = FindSurface(*display, draw);
        if (!surface)
            return Fail(EGL_BAD_SURFACE);
        // A surface and a context must share the same config object, compared by pointer.
        if (surface->config != context->config)
            return Fail(EGL_BAD_MATCH);
    }
    return Bind(context, surface);
}

EGLContext eglGetCurrentContext()
{
    // The handle is the raw Context pointer, or null when nothing is current.
    return platform::gl::CurrentContext();
}

EGLSurface eglGetCurrentSurface(EGLint which)
{
    // Draw and read are always the same surface here, so both give the context's surface.
    if (which != EGL_DRAW && which != EGL_READ)
        return Fail(EGL_BAD_PARAMETER), EGL_NO_SURFACE;
    const Context* context = platform::gl::CurrentContext();
    return context ? context->surface.get() : EGL_NO_SURFACE;
}

EGLDisplay eglGetCurrentDisplay()
{
    return platform::gl::CurrentContext() ? &TheDisplay() : EGL_NO_DISPLAY;
}

EGLBoolean eglReleaseThread()
{
    // Lets go of this thread's context, if any, and never fails.
    Release(TheDisplay());
    return Succeed();
}

namespace platform {

// The device context is ignored, and every HDC yields the one display.
EGLDisplay EglGetDisplay(HDC)
{
    return &TheDisplay();
}

EGLBoolean EglChooseConfig(EGLDisplay display, const EGLint* attributes, EGLConfig* configs, EGLint size, EGLint* count)
{
    if (!Initialised(display))
        return EGL_FALSE;
    // count is required even when configs is null, and it is zeroed before matching, so a bad
    // attribute leaves it at 0.
    if (!count)
        return Fail(EGL_BAD_PARAMETER);
    *count = 0;
    std::vector<const gl::Config*> matching;
    for (const gl::Config& config : gl::Configs()) {
        bool bad = false;
        if (Matches(config, attributes, bad))
            matching.push_back(&config);
        // The first attribute that ConfigAttribute does not know fails the whole call, whichever
        // config is being tried.
        if (bad)
            return Fail(EGL_BAD_ATTRIBUTE);
    }
    // With no array, count reports how many configs match, so a caller can size an array and call
    // again.
    if (!configs) {
        *count = static_cast<EGLint>(matching.size());
        return Succeed();
    }
    // A negative size counts as 0. For example, 3 matches with size 2 write the first two in
    // Configs() order and set count to 2.
    const std::size_t n = std::min(matching.size(), static_cast<std::size_t>(std::max(size, 0)));
    for (std::size_t i = 0; i < n; ++i)
        configs[i] = const_cast<gl::Config*>(matching[i]);
    *count = static_cast<EGLint>(n);
    return Succeed();
}

// The native window and the attribute list are ignored, and every window surface is screen-sized.
EGLSurface EglCreateWindowSurface(EGLDisplay handle, EGLConfig handleConfig, void*, const EGLint*)
{
    gl::Display* display = Initialised(handle);
    if (!display)
        return EGL_NO_SURFACE;
    const gl::Config* config = gl::FindConfig(handleConfig);
    if (!config)
        return Fail(EGL_BAD_CONFIG), EGL_NO_SURFACE;
    auto surface = std::make_shared<gl::Surface>();
    surface->config = config;
    surface->width = kScreenWidth;
    surface->height = kScreenHeight;
    // The product is taken in size_t, so it cannot overflow int.
    const std::size_t count = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
    try {
        // Only the buffer that matches the config's format is allocated: 16-bit pixels for RGB565,
        // 32-bit pixels otherwise.
        if (config->format == gl::BufferFormat::Rgb565)
            surface->pixels16.resize(count);
        else
            surface->pixels32.resize(count);
    } catch (const std::bad_alloc&) {
        // On allocation failure the surface is dropped before it is ever listed, so no handle to
        // it exists.
        return Fail(EGL_BAD_ALLOC), EGL_NO_SURFACE;
    }
    // The surface is listed only after allocation, so the mutex is not held while memory is
    // allocated.
    std::lock_guard<std::mutex> guard(display->mutex);
    display->surfaces.push_back(surface);
    Succeed();
    return surface.get();
}

EGLBoolean EglSwapBuffers(EGLDisplay handle, EGLSurface handleSurface)
{
    if (!Initialised(handle))
        return EGL_FALSE;
    // Only the surface bound to this thread's current context can be swapped; any other handle,
    // even a valid one, gives EGL_BAD_SURFACE.
    const gl::Context* context = gl::CurrentContext();
    if (!context || !context->surface || context->surface.get() != handleSurface)
        return Fail(EGL_BAD_SURFACE);
    const gl::Surface& surface = *context->surface;
    // The whole surface goes to kGateLayerPlane at the screen's top-left.
    const RECT area{0, 0, surface.width, surface.height};
    Screen& screen = Screen::Get();
    if (surface.config->format == gl::BufferFormat::Rgb565) {
        // The buffer keeps the screen's rows and format: the plane takes it
        // as it is.
        screen.SetVideoPlane(kGateLayerPlane, area, surface.pixels16.data(), surface.width);
    } else {
        // Kept from frame to frame: a frame every 50 ms should not fault in
        // a fresh buffer each time.
        thread_local std::vector<std::uint16_t> frame;
        // Each frame asks for the same size, so memory is allocated only on the first swap of a
        // thread.
        frame.resize(surface.pixels32.size());
        // Each 32-bit pixel is converted to the screen's RGB565 by gl::To565.
        std::transform(surface.pixels32.begin(), surface.pixels32.end(), frame.begin(), gl::To565);
        screen.SetVideoPlane(kGateLayerPlane, area, frame.data(), surface.width);
    }
    // The plane presents the part of the frame that changed.
    return Succeed();
}

} // namespace platform
