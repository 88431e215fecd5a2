// The OpenGL ES 1.x calls: each checks its arguments as GL does (recording
// the first error for glGetError) and works on the calling thread's current
// context.
#include "platform/gl/Gl.h"

#include "platform/gl/GlInternal.h"
#include "platform/gl/GlRasterInternal.h"

#include <algorithm>
#include <cmath>

using platform::gl::Context;
using platform::gl::CurrentContext;
using platform::gl::Matrix;
using platform::gl::Texture;

namespace {

// Viewports larger than this are cut to it, which keeps window positions in
// the rasteriser's fixed-point range.
constexpr GLsizei kMaxViewport = 4096;
// Limit on a box's origin in either direction: BoundedBox clamps x and y to -16384..16384, so
// glViewport(20000, -30000, 800, 480) stores an origin of 16384, -16384.
constexpr GLint kMaxViewportOffset = 16384;

// Maps a capability to the context flag that glEnable and glDisable set. Any other value gives
// null, which SetCapability records as GL_INVALID_ENUM. GL_DEPTH_TEST and GL_DITHER are stored and
// can be queried like the rest.
bool* Capability(Context& c, GLenum cap)
{
    switch (cap) {
    case GL_TEXTURE_2D:
        return &c.texture2d;
    case GL_BLEND:
        return &c.blend;
    case GL_SCISSOR_TEST:
        return &c.scissorTest;
    case GL_CULL_FACE:
        return &c.cullFace;
    case GL_DEPTH_TEST:
        return &c.depthTest;
    case GL_DITHER:
        return &c.dither;
    default:
        return nullptr;
    }
}

// Shared by glEnable and glDisable. Without a current context nothing is changed and no error is
// recorded, because the error lives in the context.
void SetCapability(GLenum cap, bool on)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    if (bool* flag = Capability(*c, cap))
        *flag = on;
    else
        c->Fail(GL_INVALID_ENUM);
}

// Replaces the top of the stack that matrixMode selects with Top() * m, for the translate, rotate,
// scale, ortho and frustum calls. Without a context it does nothing.
void Multiply(const Matrix& m)
{
    if (Context* c = CurrentContext())
        c->Top() = c->Top() * m;
}

// n & (n - 1) clears the lowest set bit, so only a single bit leaves zero: 64 & 63 is 0 and
// passes, while 96 & 95 is 64 and fails. The n > 0 test refuses zero and negative sides.
bool IsPowerOfTwo(GLsizei n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// A zero width or height is accepted and gives an empty box. A negative one records
// GL_INVALID_VALUE and leaves the stored box as it was.
bool BoxIsValid(Context& c, GLsizei width, GLsizei height)
{
    if (width >= 0 && height >= 0)
        return true;
    c.Fail(GL_INVALID_VALUE);
    return false;
}

// A viewport or scissor box held within the bounds the renderer takes.
std::array<GLint, 4> BoundedBox(GLint x, GLint y, GLsizei width, GLsizei height)
{
    // BoxIsValid has already refused negative sizes, so only the upper cap applies to them:
    // glViewport(0, 0, 8000, 480) stores {0, 0, 4096, 480}.
    return {std::clamp(x, -kMaxViewportOffset, kMaxViewportOffset),
            std::clamp(y, -kMaxViewportOffset, kMaxViewportOffset), std::min(width, kMaxViewport),
            std::min(height, kMaxViewport)};
}

// The texture the calls on GL_TEXTURE_2D work on; null (after recording
// GL_INVALID_ENUM) for another target.
Texture* Bound(Context& c, GLenum target)
{
    // GL ES 1.x has only the 2D target, so any other target is an enum error.
    if (target != GL_TEXTURE_2D) {
        c.Fail(GL_INVALID_ENUM);
        return nullptr;
    }
    // Name 0 means the context's own default texture. Any other name uses the object that
    // glBindTexture fetched into bound.
    return c.boundName ? c.bound.get() : c.defaultTexture.get();
}

bool IsVertexType(GLenum type)
{
    return type == GL_BYTE || type == GL_SHORT || type == GL_FIXED || type == GL_FLOAT;
}

// The member pointer picks vertices or coords, so both pointer calls share one check. On error the
// array keeps its old settings. Only the address is kept, not the data.
void SetPointer(platform::gl::ClientArray Context::*array, GLint size, GLenum type, GLsizei stride, const void* p)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    // The size and stride are checked before the type, so a call with size 5 and a bad type
    // records GL_INVALID_VALUE.
    if (size < 2 || size > 4 || stride < 0)
        return c->Fail(GL_INVALID_VALUE);
    if (!IsVertexType(type))
        return c->Fail(GL_INVALID_ENUM);
    platform::gl::ClientArray& a = c->*array;
    a.size = size;
    a.type = type;
    a.stride = stride;
    a.pointer = p;
}

// Only the vertex and texture-coordinate arrays exist. Any other array, such as colours or
// normals, records GL_INVALID_ENUM.
void SetClientState(GLenum array, bool on)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    if (array == GL_VERTEX_ARRAY)
        c->vertices.enabled = on;
    else if (array == GL_TEXTURE_COORD_ARRAY)
        c->coords.enabled = on;
    else
        c->Fail(GL_INVALID_ENUM);
}

// The renderer draws only triangles, so points and lines record GL_INVALID_ENUM and both draw
// calls return before reading any array.
bool IsTriangleMode(Context& c, GLenum mode)
{
    if (mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN)
        return true;
    c.Fail(GL_INVALID_ENUM);
    return false;
}

} // namespace

// Reading the error clears it, so a second call returns GL_NO_ERROR until another call fails. With
// no current context the result is always GL_NO_ERROR.
GLenum glGetError()
{
    Context* c = CurrentContext();
    if (!c)
        return GL_NO_ERROR;
    const GLenum error = c->error;
    c->error = GL_NO_ERROR;
    return error;
}

void glEnable(GLenum cap)
{
    SetCapability(cap, true);
}

void glDisable(GLenum cap)
{
    SetCapability(cap, false);
}

// A null destination is ignored without recording an error.
void glGetFloatv(GLenum name, GLfloat* values)
{
    Context* c = CurrentContext();
    if (!c || !values)
        return;
    switch (name) {
    case GL_MODELVIEW_MATRIX:
        // The depth counts the slots in use and glPopMatrix never lets it fall below 1, so the top
        // matrix is at index depth - 1.
        std::copy_n(c->modelview[c->modelviewDepth - 1].m.begin(), 16, values);
        break;
    case GL_PROJECTION_MATRIX:
        std::copy_n(c->projection[c->projectionDepth - 1].m.begin(), 16, values);
        break;
    case GL_CURRENT_COLOR:
        std::copy_n(c->color.begin(), 4, values);
        break;
    case GL_COLOR_CLEAR_VALUE:
        std::copy_n(c->clearColor.begin(), 4, values);
        break;
    default:
        c->Fail(GL_INVALID_ENUM);
        break;
    }
}

void glGetIntegerv(GLenum name, GLint* values)
{
    Context* c = CurrentContext();
    if (!c || !values)
        return;
    switch (name) {
    case GL_VIEWPORT:
        std::copy_n(c->viewport.begin(), 4, values);
        break;
    case GL_SCISSOR_BOX:
        std::copy_n(c->scissor.begin(), 4, values);
        break;
    case GL_MODELVIEW_STACK_DEPTH:
        *values = c->modelviewDepth;
        break;
    case GL_PROJECTION_STACK_DEPTH:
        *values = c->projectionDepth;
        break;
    case GL_MAX_MODELVIEW_STACK_DEPTH:
        *values = platform::gl::kMaxModelviewDepth;
        break;
    case GL_MAX_PROJECTION_STACK_DEPTH:
        *values = platform::gl::kMaxProjectionDepth;
        break;
    case GL_MAX_TEXTURE_SIZE:
        *values = platform::gl::kMaxTextureSize;
        break;
    // The name bound by glBindTexture, or 0 after binding 0 or deleting the bound name.
    case GL_TEXTURE_BINDING_2D:
        *values = static_cast<GLint>(c->boundName);
        break;
    case GL_UNPACK_ALIGNMENT:
        *values = c->unpackAlignment;
        break;
    case GL_PACK_ALIGNMENT:
        *values = c->packAlignment;
        break;
    default:
        c->Fail(GL_INVALID_ENUM);
        break;
    }
}

// Nothing to wait for.
void glFinish()
{
    // Every call has drawn by the time it returns.
}

// The box is stored clamped, so a later glGetIntegerv(GL_VIEWPORT) returns the bounded values
// rather than the ones passed in.
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    Context* c = CurrentContext();
    if (!c || !BoxIsValid(*c, width, height))
        return;
    c->viewport = BoundedBox(x, y, width, height);
}

// The same bounds as the viewport. The box is used only while GL_SCISSOR_TEST is enabled.
void glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    Context* c = CurrentContext();
    if (!c || !BoxIsValid(*c, width, height))
        return;
    c->scissor = BoundedBox(x, y, width, height);
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    if (Context* c = CurrentContext())
        c->clearColor = {std::clamp(red, 0.0f, 1.0f), std::clamp(green, 0.0f, 1.0f), std::clamp(blue, 0.0f, 1.0f),
                         std::clamp(alpha, 0.0f, 1.0f)};
}

// The depth and stencil bits are accepted but do nothing, and bits outside the three are refused.
// A context made current without a surface clears nothing.
void glClear(GLbitfield mask)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    if (mask & ~(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))
        return c->Fail(GL_INVALID_VALUE);
    // No depth or stencil buffer to clear.
    if (!(mask & GL_COLOR_BUFFER_BIT) || !c->surface)
        return;
    platform::gl::Surface& surface = *c->surface;
    // The whole surface by default, cut to the scissor box when the test is on. On an 800x480
    // surface with scissor {100, 50, 200, 100}, the cleared region is x 100..300 and y 50..150.
    int x0 = 0, y0 = 0, x1 = surface.width, y1 = surface.height;
    if (c->scissorTest) {
        x0 = std::max(x0, c->scissor[0]);
        y0 = std::max(y0, c->scissor[1]);
        x1 = std::min(x1, c->scissor[0] + c->scissor[2]);
        y1 = std::min(y1, c->scissor[1] + c->scissor[3]);
    }
    // A scissor box that is empty or lies wholly outside the surface leaves x0 >= x1 or y0 >= y1,
    // and nothing is cleared.
    if (x0 < x1 && y0 < y1)
        platform::gl::ClearSurface(surface, x0, y0, x1, y1, c->clearColor);
}

// The mode picks the stack that Top(), push, pop and the transform calls work on.
void glMatrixMode(GLenum mode)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION)
        c->matrixMode = mode;
    else
        c->Fail(GL_INVALID_ENUM);
}

void glLoadIdentity()
{
    if (Context* c = CurrentContext())
        c->Top() = Matrix::Identity();
}

// The top is read before the depth grows and written after it, so the new top starts as a copy of
// the one below. Pushing on a full stack records GL_STACK_OVERFLOW and leaves the stack unchanged.
void glPushMatrix()
{
    Context* c = CurrentContext();
    if (!c)
        return;
    const bool modelview = c->matrixMode == GL_MODELVIEW;
    int& depth = modelview ? c->modelviewDepth : c->projectionDepth;
    if (depth == (modelview ? platform::gl::kMaxModelviewDepth : platform::gl::kMaxProjectionDepth))
        return c->Fail(GL_STACK_OVERFLOW);
    const Matrix top = c->Top();
    ++depth;
    c->Top() = top;
}

// The stack always keeps at least one matrix: popping at depth 1 records GL_STACK_UNDERFLOW. A pop
// only lowers the depth, and the next push overwrites the freed slot.
void glPopMatrix()
{
    Context* c = CurrentContext();
    if (!c)
        return;
    int& depth = c->matrixMode == GL_MODELVIEW ? c->modelviewDepth : c->projectionDepth;
    if (depth == 1)
        return c->Fail(GL_STACK_UNDERFLOW);
    --depth;
}

// The translation goes in elements 12 to 14, the last column of GL's column-major layout.
void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    Multiply(m);
}

// A zero axis leaves the matrix unchanged without an error. Otherwise the axis is normalised, so
// (0, 0, 2) acts as (0, 0, 1). For 90 degrees about z, c = 0 and s = 1, which gives m[1] = 1 and
// m[4] = -1, so the column for x becomes (0, 1, 0).
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return;
    x /= length;
    y /= length;
    z /= length;
    const float radians = angle * 3.14159265358979f / 180;
    const float c = std::cos(radians), s = std::sin(radians), d = 1 - c;
    Matrix m;
    m.m = {x * x * d + c,
           y * x * d + z * s,
           x * z * d - y * s,
           0,
           x * y * d - z * s,
           y * y * d + c,
           y * z * d + x * s,
           0,
           x * z * d + y * s,
           y * z * d - x * s,
           z * z * d + c,
           0,
           0,
           0,
           0,
           1};
    Multiply(m);
}

// The scale factors go on the diagonal. A zero factor is accepted.
void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix m;
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    Multiply(m);
}

// Equal bounds would divide by zero and are refused. With bounds 0..800, 0..480 and -1..1, m[0] =
// 0.0025 and m[12] = -1, so x = 800 maps to 1 and x = 0 maps to -1.
void glOrthof(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top, GLfloat zNear, GLfloat zFar)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    if (left == right || bottom == top || zNear == zFar)
        return c->Fail(GL_INVALID_VALUE);
    Matrix m;
    m.m[0] = 2 / (right - left);
    m.m[5] = 2 / (top - bottom);
    m.m[10] = -2 / (zFar - zNear);
    m.m[12] = -(right + left) / (right - left);
    m.m[13] = -(top + bottom) / (top - bottom);
    m.m[14] = -(zFar + zNear) / (zFar - zNear);
    Multiply(m);
}

// Both planes must be positive and the bounds distinct. With bounds -1..1 on x and y and planes
// 1..10, m[0] = 1, m[10] = -11/9 and m[14] = -20/9. Setting m[11] = -1 and m[15] = 0 makes w equal
// -z.
void glFrustumf(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top, GLfloat zNear, GLfloat zFar)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    if (zNear <= 0 || zFar <= 0 || left == right || bottom == top || zNear == zFar)
        return c->Fail(GL_INVALID_VALUE);
    Matrix m;
    m.m[0] = 2 * zNear / (right - left);
    m.m[5] = 2 * zNear / (top - bottom);
    m.m[8] = (right + left) / (right - left);
    m.m[9] = (top + bottom) / (top - bottom);
    m.m[10] = -(zFar + zNear) / (zFar - zNear);
    m.m[11] = -1;
    m.m[14] = -2 * zFar * zNear / (zFar - zNear);
    m.m[15] = 0;
    Multiply(m);
}

// Unlike the clear colour, the components are stored unclamped.
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    if (Context* c = CurrentContext())
        c->color = {red, green, blue, alpha};
}

// The mode is validated and kept for queries only.
void glShadeModel(GLenum mode)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    // One colour for all vertices: flat and smooth shading draw alike.
    if (mode == GL_FLAT || mode == GL_SMOOTH)
        c->shadeModel = mode;
    else
        c->Fail(GL_INVALID_ENUM);
}

// Some factors are valid on one side only. DST_COLOR, ONE_MINUS_DST_COLOR and SRC_ALPHA_SATURATE
// are source factors, and SRC_COLOR and ONE_MINUS_SRC_COLOR are destination factors. If either
// factor is invalid, both stay as they were.
void glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    const auto common = [](GLenum f) {
        return f == GL_ZERO || f == GL_ONE || f == GL_SRC_ALPHA || f == GL_ONE_MINUS_SRC_ALPHA || f == GL_DST_ALPHA
            || f == GL_ONE_MINUS_DST_ALPHA;
    };
    const bool srcOk = common(sfactor) || sfactor == GL_DST_COLOR || sfactor == GL_ONE_MINUS_DST_COLOR
        || sfactor == GL_SRC_ALPHA_SATURATE;
    const bool dstOk = common(dfactor) || dfactor == GL_SRC_COLOR || dfactor == GL_ONE_MINUS_SRC_COLOR;
    if (!srcOk || !dstOk)
        return c->Fail(GL_INVALID_ENUM);
    c->blendSrc = sfactor;
    c->blendDst = dfactor;
}

// The mode arrives as a float and is cast back to an enum. Both accepted values are small integers
// that a float holds exactly.
void glTexEnvf(GLenum target, GLenum name, GLfloat value)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    const auto mode = static_cast<GLenum>(value);
    if (target != GL_TEXTURE_ENV || name != GL_TEXTURE_ENV_MODE || (mode != GL_MODULATE && mode != GL_REPLACE))
        return c->Fail(GL_INVALID_ENUM);
    c->envMode = mode;
}

// The name set is shared between contexts that share textures, so it is locked. next skips 0 and
// any name in use: with 1 and 2 taken and next at 1, the call returns 3 and leaves next at 4. A
// name is reserved with a null object until its first bind.
void glGenTextures(GLsizei count, GLuint* textures)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    if (count < 0)
        return c->Fail(GL_INVALID_VALUE);
    platform::gl::TextureSet& set = *c->textures;
    std::lock_guard<std::mutex> guard(set.mutex);
    for (GLsizei i = 0; i < count; ++i) {
        while (set.next == 0 || set.objects.count(set.next))
            ++set.next;
        set.objects.emplace(set.next, nullptr);
        textures[i] = set.next++;
    }
}

// Name 0 and names not in the set are skipped. Erasing drops only the set's reference, so an
// object still held in another context's bound survives.
void glDeleteTextures(GLsizei count, const GLuint* textures)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    if (count < 0)
        return c->Fail(GL_INVALID_VALUE);
    platform::gl::TextureSet& set = *c->textures;
    std::lock_guard<std::mutex> guard(set.mutex);
    for (GLsizei i = 0; i < count; ++i) {
        if (textures[i] == 0)
            continue;
        set.objects.erase(textures[i]);
        // Deleting the bound texture binds 0; another context that has it
        // bound keeps it until it binds another.
        if (c->boundName == textures[i]) {
            c->boundName = 0;
            c->bound.reset();
        }
    }
}

// The old binding is dropped first, so binding 0 returns to the default texture. operator[] adds
// any name that is missing, so even a name glGenTextures never returned gets a new object, created
// on its first bind.
void glBindTexture(GLenum target, GLuint texture)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    if (target != GL_TEXTURE_2D)
        return c->Fail(GL_INVALID_ENUM);
    c->boundName = texture;
    c->bound.reset();
    if (texture == 0)
        return;
    platform::gl::TextureSet& set = *c->textures;
    std::lock_guard<std::mutex> guard(set.mutex);
    std::shared_ptr<Texture>& object = set.objects[texture];
    if (!object)
        object = std::make_shared<Texture>();
    c->bound = object;
}

// Each parameter accepts only its own values, and a mismatch records GL_INVALID_ENUM. The mipmap
// filters are accepted for the min filter even though images have level 0 only.
void glTexParameteri(GLenum target, GLenum name, GLint value)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    Texture* texture = Bound(*c, target);
    if (!texture)
        return;
    const auto v = static_cast<GLenum>(value);
    const bool filter = v == GL_NEAREST || v == GL_LINEAR;
    const bool mipmap = v == GL_NEAREST_MIPMAP_NEAREST || v == GL_LINEAR_MIPMAP_NEAREST || v == GL_NEAREST_MIPMAP_LINEAR
        || v == GL_LINEAR_MIPMAP_LINEAR;
    const bool wrap = v == GL_REPEAT || v == GL_CLAMP_TO_EDGE;
    if (name == GL_TEXTURE_MIN_FILTER && (filter || mipmap))
        texture->minFilter = v;
    else if (name == GL_TEXTURE_MAG_FILTER && filter)
        texture->magFilter = v;
    else if (name == GL_TEXTURE_WRAP_S && wrap)
        texture->wrapS = v;
    else if (name == GL_TEXTURE_WRAP_T && wrap)
        texture->wrapT = v;
    else
        c->Fail(GL_INVALID_ENUM);
}

// Only these two names, and only alignments 1, 2, 4 or 8. The unpack value is what glTexImage2D
// and glTexSubImage2D pass to CopyIn.
void glPixelStorei(GLenum name, GLint value)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    if (name != GL_UNPACK_ALIGNMENT && name != GL_PACK_ALIGNMENT)
        return c->Fail(GL_INVALID_ENUM);
    if (value != 1 && value != 2 && value != 4 && value != 8)
        return c->Fail(GL_INVALID_VALUE);
    (name == GL_UNPACK_ALIGNMENT ? c->unpackAlignment : c->packAlignment) = value;
}

// The checks run in order: target, format and type, then level, border and size, then
// internalFormat equal to format. The first failure returns with the texture untouched. A 64x32
// image passes, while 100x64 or 0x64 records GL_INVALID_VALUE.
void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    Texture* texture = Bound(*c, target);
    if (!texture)
        return;
    platform::gl::TexelFormat texel{};
    int bytes = 0;
    // TexelFormatOf turns the GL format and type pair into the renderer's texel format and a byte
    // count, or returns the error to record.
    if (const GLenum error = platform::gl::TexelFormatOf(format, type, texel, bytes); error != GL_NO_ERROR)
        return c->Fail(error);
    // Level 0 only: the renderer keeps no mipmaps.
    if (level != 0 || border != 0 || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)
        || width > platform::gl::kMaxTextureSize || height > platform::gl::kMaxTextureSize)
        return c->Fail(GL_INVALID_VALUE);
    if (static_cast<GLenum>(internalFormat) != format)
        return c->Fail(GL_INVALID_OPERATION);
    // An image given without pixels stays zero.
    if (!texture->MakeImage(width, height, texel, bytes)) {
        // After a failed allocation the texture is left with no image and format None, so a later
        // glTexSubImage2D records GL_INVALID_OPERATION.
        texture->data = platform::PageBuffer();
        texture->format = platform::gl::TexelFormat::None;
        return c->Fail(GL_OUT_OF_MEMORY);
    }
    // The format and type are kept so that glTexSubImage2D can require parts in the same format.
    texture->glFormat = format;
    texture->glType = type;
    if (pixels)
        platform::gl::CopyIn(*texture, 0, 0, width, height, pixels, c->unpackAlignment);
}

// Writing the range check as x > texture->width - width cannot overflow, because negative widths
// were refused first. On a 64-wide image, x = 60 with width 8 fails because 60 > 56.
void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const GLvoid* pixels)
{
    Context* c = CurrentContext();
    if (!c)
        return;
    Texture* texture = Bound(*c, target);
    if (!texture)
        return;
    platform::gl::TexelFormat texel{};
    int bytes = 0;
    if (const GLenum error = platform::gl::TexelFormatOf(format, type, texel, bytes); error != GL_NO_ERROR)
        return c->Fail(error);
    // A sub-image needs an image already made by glTexImage2D.
    if (texture->format == platform::gl::TexelFormat::None)
        return c->Fail(GL_INVALID_OPERATION);
    if (level != 0 || x < 0 || y < 0 || width < 0 || height < 0 || x > texture->width - width
        || y > texture->height - height)
        return c->Fail(GL_INVALID_VALUE);
    // Texels are kept as uploaded: a part must come in the image's format.
    if (format != texture->glFormat || type != texture->glType)
        return c->Fail(GL_INVALID_OPERATION);
    // A null pointer or an empty region copies nothing and records no error.
    if (pixels && width > 0 && height > 0)
        platform::gl::CopyIn(*texture, x, y, width, height, pixels, c->unpackAlignment);
}

void glEnableClientState(GLenum array)
{
    SetClientState(array, true);
}

void glDisableClientState(GLenum array)
{
    SetClientState(array, false);
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    SetPointer(&Context::vertices, size, type, stride, pointer);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    SetPointer(&Context::coords, size, type, stride, pointer);
}

// The mode, then first and count, are checked before drawing. The arrays are read from index first
// onwards.
void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    Context* c = CurrentContext();
    if (!c || !IsTriangleMode(*c, mode))
        return;
    if (first < 0 || count < 0)
        return c->Fail(GL_INVALID_VALUE);
    platform::gl::DrawPrimitives(*c, mode, count, 0, nullptr, first);
}

// Only byte and short indices are accepted, so GL_UNSIGNED_INT records GL_INVALID_ENUM. Null
// indices draw nothing and record no error.
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    Context* c = CurrentContext();
    if (!c || !IsTriangleMode(*c, mode))
        return;
    if (count < 0)
        return c->Fail(GL_INVALID_VALUE);
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT)
        return c->Fail(GL_INVALID_ENUM);
    if (indices)
        platform::gl::DrawPrimitives(*c, mode, count, type, indices, 0);
}
