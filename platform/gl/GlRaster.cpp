#include "platform/gl/GlRasterInternal.h"

#include "platform/gl/GlSpanInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gl {
namespace {

// Window positions are snapped to 1/256 pixel, so that the edge tests are
// exact integers and two triangles sharing an edge agree on every pixel.
constexpr int kSubpixelBits = 8;
constexpr std::int64_t kOne = std::int64_t{1} << kSubpixelBits;
constexpr std::int64_t kHalf = kOne / 2;
// x and y are clipped only beyond this many times w (the guard band): inside
// it the viewport bounds clip by pixels, which keeps shared edges exact.
constexpr float kGuardBand = 8;
// The smallest w kept, so that no vertex divides by (nearly) zero.
constexpr float kMinW = 1e-5f;
// A triangle clipped by the seven planes has at most ten corners.
constexpr int kMaxPolygon = 12;

struct ClipVertex {
    float x, y, z, w, s, t;
};

struct WindowVertex {
    std::int64_t X, Y; // fixed point
    double x, y;       // the same, in pixels
    float sq, tq, q;   // s / w, t / w, 1 / w
};

// What one draw call draws with.
struct Draw {
    Surface* surface;
    Matrix mvp;
    const ClientArray* vertices;
    const ClientArray* coords; // null: the texture coordinate is (0, 0)
    std::array<float, 4> viewport;
    int x0, y0, x1, y1; // pixel bounds, window coordinates, half open
    bool cull;
    Shading shading;
    ModulateTable modulate; // the colour's products, when shading.modulate points here
};

std::int64_t FloorDiv(std::int64_t n, std::int64_t d)
{
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

std::int64_t CeilDiv(std::int64_t n, std::int64_t d)
{
    return -FloorDiv(-n, d);
}

float Component(const ClientArray& array, GLsizei index, int component, float fallback)
{
    if (component >= array.size)
        return fallback;
    const std::size_t bytes = array.type == GL_FLOAT || array.type == GL_FIXED ? 4 : array.type == GL_SHORT ? 2 : 1;
    const std::size_t stride
        = array.stride ? static_cast<std::size_t>(array.stride) : bytes * static_cast<std::size_t>(array.size);
    const auto* p = static_cast<const std::uint8_t*>(array.pointer) + static_cast<std::size_t>(index) * stride
        + static_cast<std::size_t>(component) * bytes;
    switch (array.type) {
    case GL_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case GL_FIXED: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(v) / 65536.0f;
    }
    case GL_SHORT: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default:
        return static_cast<std::int8_t>(*p);
    }
}

ClipVertex Transform(const Draw& draw, GLsizei index)
{
    const ClientArray& v = *draw.vertices;
    const auto p = draw.mvp.Apply(Component(v, index, 0, 0), Component(v, index, 1, 0), Component(v, index, 2, 0),
                                  Component(v, index, 3, 1));
    ClipVertex out{p[0], p[1], p[2], p[3], 0, 0};
    if (draw.coords) {
        out.s = Component(*draw.coords, index, 0, 0);
        out.t = Component(*draw.coords, index, 1, 0);
    }
    return out;
}

// The signed distance of v inside clip plane k.
float Distance(const ClipVertex& v, int k)
{
    switch (k) {
    case 0:
        return v.z + v.w; // near
    case 1:
        return v.w - v.z; // far
    case 2:
        return v.w - kMinW;
    case 3:
        return kGuardBand * v.w + v.x;
    case 4:
        return kGuardBand * v.w - v.x;
    case 5:
        return kGuardBand * v.w + v.y;
    default:
        return kGuardBand * v.w - v.y;
    }
}
constexpr int kPlanes = 7;

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f,
            a.w + (b.w - a.w) * f, a.s + (b.s - a.s) * f, a.t + (b.t - a.t) * f};
}

// Clips the polygon against every plane it crosses; its new corner count.
int Clip(ClipVertex* polygon, int count)
{
    ClipVertex scratch[kMaxPolygon];
    for (int k = 0; k < kPlanes && count >= 3; ++k) {
        bool allIn = true;
        for (int i = 0; i < count; ++i)
            allIn = allIn && Distance(polygon[i], k) >= 0;
        if (allIn)
            continue;
        int out = 0;
        for (int i = 0; i < count; ++i) {
            const ClipVertex& a = polygon[i];
            const ClipVertex& b = polygon[(i + 1) % count];
            const float da = Distance(a, k), db = Distance(b, k);
            if (da >= 0)
                scratch[out++] = a;
            if ((da >= 0) != (db >= 0) && out < kMaxPolygon)
                scratch[out++] = Lerp(a, b, da / (da - db));
        }
        count = std::min(out, kMaxPolygon);
        std::copy_n(scratch, count, polygon);
    }
    return count;
}

WindowVertex ToWindow(const Draw& draw, const ClipVertex& v)
{
    const float q = 1.0f / v.w;
    const float xw = draw.viewport[0] + (v.x * q + 1) * draw.viewport[2] * 0.5f;
    const float yw = draw.viewport[1] + (v.y * q + 1) * draw.viewport[3] * 0.5f;
    WindowVertex out{};
    out.X = std::llround(static_cast<double>(xw) * static_cast<double>(kOne));
    out.Y = std::llround(static_cast<double>(yw) * static_cast<double>(kOne));
    out.x = static_cast<double>(out.X) / static_cast<double>(kOne);
    out.y = static_cast<double>(out.Y) / static_cast<double>(kOne);
    out.sq = v.s * q;
    out.tq = v.t * q;
    out.q = q;
    return out;
}

// An attribute as a plane over the window: value at (x, y) is
// base + dx * (x - x0) + dy * (y - y0).
struct Plane {
    double base, dx, dy;
};

Plane PlaneOf(const WindowVertex* v, float f0, float f1, float f2, double area)
{
    const double dx1 = v[1].x - v[0].x, dy1 = v[1].y - v[0].y;
    const double dx2 = v[2].x - v[0].x, dy2 = v[2].y - v[0].y;
    const double d1 = static_cast<double>(f1) - f0, d2 = static_cast<double>(f2) - f0;
    return {f0, (d1 * dy2 - d2 * dy1) / area, (d2 * dx1 - d1 * dx2) / area};
}

struct Edge {
    std::int64_t a, b, c; // E = a * px + b * py + c (fixed point), biased
};

// Whether the triangle's texels are larger than its pixels, by the texture
// coordinates' rate of change at its centroid.
bool Magnified(const Texture& texture, const Plane& s, const Plane& t, const Plane& q, double cx, double cy)
{
    const double qv = q.base + q.dx * cx + q.dy * cy;
    const double sv = s.base + s.dx * cx + s.dy * cy, tv = t.base + t.dx * cx + t.dy * cy;
    const auto rate = [&](double ds, double dt, double dq) {
        const double du = (ds * qv - sv * dq) / (qv * qv) * texture.width;
        const double dv = (dt * qv - tv * dq) / (qv * qv) * texture.height;
        return du * du + dv * dv;
    };
    return std::max(rate(s.dx, t.dx, q.dx), rate(s.dy, t.dy, q.dy)) <= 1.0;
}

// Where an edge bounds a row's pixels, row after row: pixel x of row y is
// inside when a * (x * kOne + kHalf) + b * (y * kOne + kHalf) + c >= 0, so
// the edge's bound is the value of that at x = 0 divided by -a * kOne,
// rounded up for a left edge (a > 0) and down for a right one (a level edge,
// a = 0, keeps or drops the whole row). The quotient
// and its remainder are stepped from row to row, which gives the same
// bounds as dividing anew at each row.
class EdgeBound {
public:
    EdgeBound() = default;
    EdgeBound(const Edge& e, int row)
    {
        const std::int64_t step = e.a * kOne, at0 = e.a * kHalf + e.b * (std::int64_t{row} * kOne + kHalf) + e.c;
        if (step == 0) {
            // Level: the whole row is inside or outside, by the sign of
            // its value, which changes by b * kOne a row.
            m_kind = Kind::Level;
            m_quotient = at0;
            m_quotientStep = e.b * kOne;
            return;
        }
        m_kind = step > 0 ? Kind::Left : Kind::Right;
        // The bound is n / d (d > 0) rounded up (left) or down (right), n
        // growing by the row's change each row.
        m_divisor = step > 0 ? step : -step;
        const std::int64_t n = step > 0 ? -at0 : at0, perRow = step > 0 ? -e.b * kOne : e.b * kOne;
        m_quotient = FloorDiv(n, m_divisor);
        m_remainder = n - m_quotient * m_divisor;
        m_quotientStep = FloorDiv(perRow, m_divisor);
        m_remainderStep = perRow - m_quotientStep * m_divisor;
    }

    // Narrows the row's pixels [left, right] to the edge's inside.
    void Limit(std::int64_t& left, std::int64_t& right) const
    {
        switch (m_kind) {
        case Kind::Left:
            left = std::max(left, m_quotient + (m_remainder != 0 ? 1 : 0));
            break;
        case Kind::Right:
            right = std::min(right, m_quotient);
            break;
        case Kind::Level:
            if (m_quotient < 0)
                right = left - 1;
            break;
        }
    }

    void NextRow()
    {
        m_quotient += m_quotientStep;
        m_remainder += m_remainderStep;
        if (m_remainder >= m_divisor) {
            m_remainder -= m_divisor;
            ++m_quotient;
        }
    }

private:
    enum class Kind { Left, Right, Level };
    Kind m_kind = Kind::Level;
    std::int64_t m_divisor = 1, m_quotient = 0, m_remainder = 0, m_quotientStep = 0, m_remainderStep = 0;
};

void ScanTriangle(Draw& draw, const WindowVertex* v, double area, const Shading& shading);

void RasterTriangle(Draw& draw, WindowVertex a, WindowVertex b, WindowVertex c)
{
    std::int64_t area2 = (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y);
    if (area2 == 0 || (draw.cull && area2 < 0))
        return;
    if (area2 < 0)
        std::swap(b, c);
    const WindowVertex v[3] = {a, b, c};
    const double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    Shading shading = draw.shading;
    if (shading.texture) {
        shading.perspective = !(a.q == b.q && b.q == c.q);
        const Texture& texture = *shading.texture;
        if (texture.minFilter == texture.magFilter) {
            shading.linear = texture.magFilter == GL_LINEAR;
        } else {
            const Plane s = PlaneOf(v, a.sq, b.sq, c.sq, area), t = PlaneOf(v, a.tq, b.tq, c.tq, area);
            const Plane q = PlaneOf(v, a.q, b.q, c.q, area);
            const double cx = (v[1].x + v[2].x - 2 * v[0].x) / 3, cy = (v[1].y + v[2].y - 2 * v[0].y) / 3;
            const bool magnified = Magnified(texture, s, t, q, cx, cy);
            shading.linear = (magnified ? texture.magFilter : texture.minFilter) == GL_LINEAR;
        }
    }
    ScanTriangle(draw, v, area, shading);
}

void ScanTriangle(Draw& draw, const WindowVertex* v, double area, const Shading& shading)
{
    Edge edges[3];
    for (int k = 0; k < 3; ++k) {
        const WindowVertex& p = v[k];
        const WindowVertex& n = v[(k + 1) % 3];
        const std::int64_t dx = n.X - p.X, dy = n.Y - p.Y;
        // Top-left rule: pixels on a left or top edge are the triangle's,
        // those on its right or bottom edges the neighbour's.
        const bool topLeft = dy < 0 || (dy == 0 && dx < 0);
        edges[k] = {-dy, dx, dy * p.X - dx * p.Y + (topLeft ? 0 : -1)};
    }
    const std::int64_t minY = std::min({v[0].Y, v[1].Y, v[2].Y}), maxY = std::max({v[0].Y, v[1].Y, v[2].Y});
    const std::int64_t minX = std::min({v[0].X, v[1].X, v[2].X}), maxX = std::max({v[0].X, v[1].X, v[2].X});
    const int rowFirst = static_cast<int>(std::max<std::int64_t>(draw.y0, CeilDiv(minY - kHalf, kOne)));
    const int rowLast = static_cast<int>(std::min<std::int64_t>(draw.y1 - 1, FloorDiv(maxY - kHalf, kOne)));
    const std::int64_t colFirst = std::max<std::int64_t>(draw.x0, CeilDiv(minX - kHalf, kOne));
    const std::int64_t colLast = std::min<std::int64_t>(draw.x1 - 1, FloorDiv(maxX - kHalf, kOne));
    const bool perspective = shading.perspective;
    const Plane s = PlaneOf(v, perspective ? v[0].sq : v[0].sq / v[0].q, perspective ? v[1].sq : v[1].sq / v[1].q,
                            perspective ? v[2].sq : v[2].sq / v[2].q, area);
    const Plane t = PlaneOf(v, perspective ? v[0].tq : v[0].tq / v[0].q, perspective ? v[1].tq : v[1].tq / v[1].q,
                            perspective ? v[2].tq : v[2].tq / v[2].q, area);
    const Plane q = PlaneOf(v, v[0].q, v[1].q, v[2].q, area);
    std::uint32_t fragments[kSpanChunk];
    EdgeBound bounds[3];
    if (rowFirst <= rowLast)
        for (int k = 0; k < 3; ++k)
            bounds[k] = EdgeBound(edges[k], rowFirst);
    for (int row = rowFirst; row <= rowLast; ++row) {
        std::int64_t left = colFirst, right = colLast;
        for (EdgeBound& bound : bounds) {
            bound.Limit(left, right);
            bound.NextRow();
        }
        if (left > right)
            continue;
        const double x = static_cast<double>(left) + 0.5 - v[0].x, y = row + 0.5 - v[0].y;
        SpanCoords coords{static_cast<float>(s.base + s.dx * x + s.dy * y), static_cast<float>(s.dx),
                          static_cast<float>(t.base + t.dx * x + t.dy * y), static_cast<float>(t.dx),
                          static_cast<float>(q.base + q.dx * x + q.dy * y), static_cast<float>(q.dx)};
        const int bufferRow = draw.surface->height - 1 - row;
        for (std::int64_t first = left; first <= right; first += kSpanChunk) {
            const int count = static_cast<int>(std::min<std::int64_t>(kSpanChunk, right - first + 1));
            if (CopySpan(shading, coords, static_cast<int>(first - left), count, *draw.surface, bufferRow,
                         static_cast<int>(first)))
                continue;
            ShadeSpan(shading, coords, static_cast<int>(first - left), count, fragments);
            WriteSpan(shading, *draw.surface, bufferRow, static_cast<int>(first), count, fragments);
        }
    }
}

void DrawTriangle(Draw& draw, GLsizei i0, GLsizei i1, GLsizei i2)
{
    ClipVertex polygon[kMaxPolygon] = {Transform(draw, i0), Transform(draw, i1), Transform(draw, i2)};
    const int count = Clip(polygon, 3);
    if (count < 3)
        return;
    WindowVertex window[kMaxPolygon];
    for (int i = 0; i < count; ++i)
        window[i] = ToWindow(draw, polygon[i]);
    for (int i = 1; i + 1 < count; ++i)
        RasterTriangle(draw, window[0], window[i], window[i + 1]);
}

std::uint8_t ToByte(float f)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
}

std::uint32_t ToArgb(const std::array<float, 4>& c)
{
    return Pack(ToByte(c[0]), ToByte(c[1]), ToByte(c[2]), ToByte(c[3]));
}

Draw DrawOf(Context& context)
{
    Draw draw{};
    draw.surface = context.surface.get();
    draw.mvp = context.projection[context.projectionDepth - 1] * context.modelview[context.modelviewDepth - 1];
    draw.vertices = &context.vertices;
    draw.coords = context.coords.enabled ? &context.coords : nullptr;
    for (int i = 0; i < 4; ++i)
        draw.viewport[i] = static_cast<float>(context.viewport[i]);
    draw.x0 = std::max(0, context.viewport[0]);
    draw.y0 = std::max(0, context.viewport[1]);
    draw.x1 = std::min(draw.surface->width, context.viewport[0] + context.viewport[2]);
    draw.y1 = std::min(draw.surface->height, context.viewport[1] + context.viewport[3]);
    if (context.scissorTest) {
        draw.x0 = std::max(draw.x0, context.scissor[0]);
        draw.y0 = std::max(draw.y0, context.scissor[1]);
        draw.x1 = std::min(draw.x1, context.scissor[0] + context.scissor[2]);
        draw.y1 = std::min(draw.y1, context.scissor[1] + context.scissor[3]);
    }
    draw.cull = context.cullFace;
    const Texture* texture = context.boundName ? context.bound.get() : context.defaultTexture.get();
    if (context.texture2d && texture && texture->Complete())
        draw.shading.texture = texture;
    draw.shading.color = ToArgb(context.color);
    draw.shading.envMode = context.envMode;
    draw.shading.blend = context.blend;
    draw.shading.blendSrc = context.blendSrc;
    draw.shading.blendDst = context.blendDst;
    return draw;
}

} // namespace

void ClearSurface(Surface& surface, int x0, int y0, int x1, int y1, const std::array<float, 4>& color)
{
    const std::uint32_t argb = ToArgb(color);
    for (int y = y0; y < y1; ++y) {
        const std::size_t at
            = static_cast<std::size_t>(surface.height - 1 - y) * static_cast<std::size_t>(surface.width)
            + static_cast<std::size_t>(x0);
        const std::size_t n = static_cast<std::size_t>(x1 - x0);
        switch (surface.config->format) {
        case BufferFormat::Rgb565:
            std::fill_n(surface.pixels16.begin() + static_cast<std::ptrdiff_t>(at), n, To565(argb));
            break;
        case BufferFormat::Xrgb8888:
            std::fill_n(surface.pixels32.begin() + static_cast<std::ptrdiff_t>(at), n, argb | 0xFF000000);
            break;
        case BufferFormat::Argb8888:
            std::fill_n(surface.pixels32.begin() + static_cast<std::ptrdiff_t>(at), n, argb);
            break;
        }
    }
}

void DrawPrimitives(Context& context, GLenum mode, GLsizei count, GLenum indexType, const void* indices, GLint first)
{
    if (!context.surface || !context.vertices.enabled || !context.vertices.pointer || count < 3)
        return;
    Draw draw = DrawOf(context);
    if (draw.shading.texture && draw.shading.envMode != GL_REPLACE && draw.shading.color != 0xFFFFFFFF) {
        MakeModulateTable(draw.shading.color, draw.modulate);
        draw.shading.modulate = &draw.modulate;
    }
    if (draw.x0 >= draw.x1 || draw.y0 >= draw.y1)
        return;
    const auto index = [&](GLsizei k) -> GLsizei {
        if (!indices)
            return first + k;
        if (indexType == GL_UNSIGNED_BYTE)
            return static_cast<const GLubyte*>(indices)[k];
        return static_cast<const GLushort*>(indices)[k];
    };
    switch (mode) {
    case GL_TRIANGLES:
        for (GLsizei k = 0; k + 2 < count; k += 3)
            DrawTriangle(draw, index(k), index(k + 1), index(k + 2));
        break;
    case GL_TRIANGLE_STRIP:
        // Every other triangle is taken in the other order, so that all keep
        // the strip's winding.
        for (GLsizei k = 0; k + 2 < count; ++k)
            if (k % 2 == 0)
                DrawTriangle(draw, index(k), index(k + 1), index(k + 2));
            else
                DrawTriangle(draw, index(k + 1), index(k), index(k + 2));
        break;
    default: // GL_TRIANGLE_FAN
        for (GLsizei k = 1; k + 1 < count; ++k)
            DrawTriangle(draw, index(0), index(k), index(k + 1));
        break;
    }
}

} // namespace platform::gl
