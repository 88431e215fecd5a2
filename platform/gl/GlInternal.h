// The state behind platform/gl: the display with its configurations, the
// surfaces (each a colour buffer the size of the screen), the contexts with
// their fixed-function state, and the current context of each thread.
#pragma once

#include "platform/gl/EglApi.h"
#include "platform/gl/Gl.h"
#include "platform/gl/GlTextureInternal.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::gl {

// A 4x4 matrix, column by column as GL keeps it.
struct Matrix {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix Identity() { return {}; }
    // this * other.
    Matrix operator*(const Matrix& other) const;
    // this * (x, y, z, w).
    std::array<float, 4> Apply(float x, float y, float z, float w) const;
};

// A colour buffer layout a configuration may have.
enum class BufferFormat {
    Rgb565,   // 16 bits, red in the high 5
    Xrgb8888, // 32 bits, blue in the low byte, the high byte unused
    Argb8888, // 32 bits, alpha in the high byte
};

struct Config {
    EGLint id;
    EGLint red, green, blue, alpha;
    BufferFormat format;
};

// A surface's colour buffer. Rows are kept top row first, as the screen
// keeps them; GL's window row y is buffer row height - 1 - y.
struct Surface {
    const Config* config = nullptr;
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels16; // Rgb565
    std::vector<std::uint32_t> pixels32; // the 32-bit formats
    // Whether a thread has it current.
    bool current = false;
};

struct ClientArray {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

inline constexpr int kMaxModelviewDepth = 32;
inline constexpr int kMaxProjectionDepth = 4;
inline constexpr int kMaxTextureSize = 2048;

struct Context {
    const Config* config = nullptr;
    std::shared_ptr<TextureSet> textures;
    // Whether a thread has it current, and its draw surface there.
    bool current = false;
    std::shared_ptr<Surface> surface;
    bool viewportSet = false;

    GLenum error = GL_NO_ERROR;
    GLenum matrixMode = GL_MODELVIEW;
    std::array<Matrix, kMaxModelviewDepth> modelview{};
    int modelviewDepth = 1;
    std::array<Matrix, kMaxProjectionDepth> projection{};
    int projectionDepth = 1;

    std::array<GLint, 4> viewport{0, 0, 0, 0};
    std::array<GLint, 4> scissor{0, 0, 0, 0};
    std::array<float, 4> clearColor{0, 0, 0, 0};
    std::array<float, 4> color{1, 1, 1, 1};
    bool texture2d = false, blend = false, scissorTest = false, cullFace = false, depthTest = false, dither = true;
    GLenum shadeModel = GL_SMOOTH;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    GLenum envMode = GL_MODULATE;
    GLint unpackAlignment = 4, packAlignment = 4;
    ClientArray vertices, coords;
    GLuint boundName = 0;
    std::shared_ptr<Texture> bound;
    // Texture name 0: the context's own default texture.
    std::shared_ptr<Texture> defaultTexture = std::make_shared<Texture>();

    // Records the first error since glGetError last answered.
    void Fail(GLenum code)
    {
        if (error == GL_NO_ERROR)
            error = code;
    }
    // The stack glMatrixMode chose, and its top.
    Matrix& Top()
    {
        return matrixMode == GL_MODELVIEW ? modelview[modelviewDepth - 1] : projection[projectionDepth - 1];
    }
};

struct Display {
    std::mutex mutex;
    bool initialised = false;
    std::vector<std::shared_ptr<Surface>> surfaces;
    std::vector<std::shared_ptr<Context>> contexts;
};

// The one display; its configurations.
Display& TheDisplay();
const std::vector<Config>& Configs();
// The configuration a handle names, or null.
const Config* FindConfig(EGLConfig handle);

// The calling thread's current context (null when none), and setting it.
Context* CurrentContext();
const std::shared_ptr<Context>& CurrentContextRef();
void SetCurrentContext(std::shared_ptr<Context> context);
// Marks the context (and its surface) no longer current anywhere; the
// display's mutex is held.
void ReleaseLocked(Context& context);

} // namespace platform::gl
