/*
 * Holds the process-wide display and config list, each thread's current context, and 4 x 4
 * column-major matrix maths. A thread's current context lives in a thread_local holder.
 * SetCurrentContext replaces the holder's pointer, and CurrentContext and CurrentContextRef read
 * it. If the thread ends while still holding a context, the holder's destructor takes the display
 * mutex and releases that context.
 */
#include "platform/gl/GlInternal.h"

namespace platform::gl {
namespace {

// Lets go of the context a thread holds when the thread ends without
// having let go of it itself.
struct CurrentHolder {
    std::shared_ptr<Context> context;
    // Runs at thread exit and takes the display mutex itself before calling ReleaseLocked.
    ~CurrentHolder()
    {
        if (!context)
            return;
        Display& display = TheDisplay();
        std::lock_guard<std::mutex> guard(display.mutex);
        ReleaseLocked(*context);
    }
};

thread_local CurrentHolder t_current;

} // namespace

// Elements are column-major (m[col * 4 + row]). Entry (row, col) of the product is this matrix's
// row times other's column, so applying the product to a vector applies other first.
Matrix Matrix::operator*(const Matrix& other) const
{
    Matrix out;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[static_cast<std::size_t>(k * 4 + row)] * other.m[static_cast<std::size_t>(col * 4 + k)];
            out.m[static_cast<std::size_t>(col * 4 + row)] = sum;
        }
    return out;
}

// Multiplies the column vector (x, y, z, w) by the matrix: out[row] sums that row's entries across
// the four columns.
std::array<float, 4> Matrix::Apply(float x, float y, float z, float w) const
{
    std::array<float, 4> out{};
    for (std::size_t row = 0; row < 4; ++row)
        out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    return out;
}

Display& TheDisplay()
{
    static Display display;
    return display;
}

const std::vector<Config>& Configs()
{
    // The colour buffers the renderer draws into; none has depth, stencil or
    // samples.
    static const std::vector<Config> configs = {
        {1, 5, 6, 5, 0, BufferFormat::Rgb565},
        {2, 8, 8, 8, 0, BufferFormat::Xrgb8888},
        {3, 8, 8, 8, 8, BufferFormat::Argb8888},
    };
    return configs;
}

// A handle is the address of one of the static Configs entries, so matching is by pointer; an
// unknown handle gives null.
const Config* FindConfig(EGLConfig handle)
{
    for (const Config& config : Configs())
        if (&config == handle)
            return &config;
    return nullptr;
}

// Clears the current flags of the context and of its surface, then drops the context's hold on the
// surface.
void ReleaseLocked(Context& context)
{
    context.current = false;
    if (context.surface)
        context.surface->current = false;
    context.surface.reset();
}

Context* CurrentContext()
{
    return t_current.context.get();
}

const std::shared_ptr<Context>& CurrentContextRef()
{
    return t_current.context;
}

// Replacing the pointer drops this thread's share of the previous context without clearing that
// context's current flag.
void SetCurrentContext(std::shared_ptr<Context> context)
{
    t_current.context = std::move(context);
}

} // namespace platform::gl
