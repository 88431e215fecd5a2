// The software renderer's pixels: textures reproduced texel for texel in
// every upload format, the environment, blending, the fill rule, perspective,
// clipping, the matrix stacks and the errors GL reports.
#include "platform/gfx/Screen.h"
#include "platform/gl/Egl.h"
#include "platform/gl/GlSpanInternal.h"
#include "platform/gl/GlTextureInternal.h"

#include "tests/common/ResidentPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class Raster : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = EglGetDisplay(nullptr);
        ASSERT_TRUE(eglInitialize(m_display, nullptr, nullptr));
        const EGLint attributes[] = {EGL_RED_SIZE, 5, EGL_GREEN_SIZE, 6, EGL_BLUE_SIZE, 5, EGL_ALPHA_SIZE, 0, EGL_NONE};
        EGLint count = 0;
        ASSERT_TRUE(EglChooseConfig(m_display, attributes, &m_config, 1, &count));
        ASSERT_EQ(1, count);
        m_surface = EglCreateWindowSurface(m_display, m_config, nullptr, nullptr);
        m_context = eglCreateContext(m_display, m_config, EGL_NO_CONTEXT, nullptr);
        ASSERT_TRUE(eglMakeCurrent(m_display, m_surface, m_surface, m_context));
        // Screen coordinates: (x, y) is the top-left corner of pixel (x, y).
        glMatrixMode(GL_PROJECTION);
        glOrthof(0, static_cast<GLfloat>(kScreenWidth), static_cast<GLfloat>(kScreenHeight), 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Screen::Get().Fill(kColorKey565);
    }
    void TearDown() override
    {
        Screen::Get().RemoveVideoPlane(kGateLayerPlane);
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
    }

    // The frame as shown.
    void Show() { ASSERT_TRUE(EglSwapBuffers(m_display, m_surface)); }
    static std::uint16_t At(int x, int y) { return Screen::Get().Pixel(x, y); }

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLConfig m_config = nullptr;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
};

// A quad from (x, y) to (x + w, y + h) at depth z; texture coordinates
// (0, 0) at its bottom-left and (1, 1) at its top-right when coords is set.
void Quad(float x, float y, float w, float h, bool coords, float z = 0)
{
    const float v[] = {x, y + h, z, x + w, y + h, z, x, y, z, x + w, y, z};
    const float t[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, v);
    if (coords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, t);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

GLuint Texture(GLenum format, GLenum type, int width, int height, const void* pixels, GLint alignment = 4)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, type, pixels);
    glEnable(GL_TEXTURE_2D);
    return name;
}

} // namespace

TEST_F(Raster, ATextureIsReproducedTexelForTexelInEveryFormat)
{
    // 2x2 texels: red, green (row 0, the bottom), blue, white (row 1).
    const std::uint16_t rgb565[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const std::uint16_t rgba4444[] = {0xF00F, 0x0F0F, 0x00FF, 0xFFFF};
    const std::uint16_t rgba5551[] = {0xF801, 0x07C1, 0x003F, 0xFFFF};
    // Rows of 6 bytes padded to 8 by the default alignment.
    const std::uint8_t rgb888[] = {255, 0, 0, 0, 255, 0, 9, 9, 0, 0, 255, 255, 255, 255, 9, 9};
    const std::uint8_t rgba8888[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const std::uint8_t luminance[] = {255, 0, 0, 255};
    const struct {
        GLenum format, type;
        const void* pixels;
        GLint alignment;
        std::uint16_t expected[4];
    } cases[] = {
        {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rgb565, 2, {0xF800, 0x07E0, 0x001F, 0xFFFF}},
        {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, rgba4444, 2, {0xF800, 0x07E0, 0x001F, 0xFFFF}},
        {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, rgba5551, 2, {0xF800, 0x07E0, 0x001F, 0xFFFF}},
        {GL_RGB, GL_UNSIGNED_BYTE, rgb888, 4, {0xF800, 0x07E0, 0x001F, 0xFFFF}},
        {GL_RGBA, GL_UNSIGNED_BYTE, rgba8888, 4, {0xF800, 0x07E0, 0x001F, 0xFFFF}},
        {GL_LUMINANCE, GL_UNSIGNED_BYTE, luminance, 1, {0xFFFF, 0x0000, 0x0000, 0xFFFF}},
    };
    for (const auto& c : cases) {
        Texture(c.format, c.type, 2, 2, c.pixels, c.alignment);
        // Once at one pixel a texel, once at three.
        Quad(10, 10, 2, 2, true);
        Quad(20, 10, 6, 6, true);
        Show();
        ASSERT_EQ(GL_NO_ERROR, glGetError()) << std::hex << c.format << " " << c.type;
        for (int i = 0; i < 4; ++i) {
            const int tx = i % 2, ty = i / 2;
            EXPECT_EQ(c.expected[i], At(10 + tx, 11 - ty)) << std::hex << c.type << " texel " << i;
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(c.expected[i], At(20 + 3 * tx + k % 3, 13 - 3 * ty + k / 3)) << std::hex << c.type;
        }
        EXPECT_EQ(0x0000, At(12, 10));
        EXPECT_EQ(0x0000, At(26, 10));
    }
}

TEST_F(Raster, TheColourModulatesTheTextureOrIsReplaced)
{
    const std::uint8_t white[] = {255, 255, 255, 255};
    const std::uint8_t alpha[] = {255};
    const struct {
        GLenum env, format;
        const void* pixels;
        float color[4];
        std::uint16_t expected;
    } cases[] = {
        {GL_MODULATE, GL_RGBA, white, {1, 0, 1, 1}, 0xF81F},
        {GL_MODULATE, GL_RGBA, white, {0, 1, 0, 1}, 0x07E0},
        {GL_REPLACE, GL_RGBA, white, {0, 1, 0, 1}, 0xFFFF},
        // An alpha texture has no colour of its own: the fragment's stays.
        {GL_REPLACE, GL_ALPHA, alpha, {0, 0, 1, 1}, 0x001F},
        {GL_MODULATE, GL_ALPHA, alpha, {1, 0, 0, 1}, 0xF800},
    };
    for (const auto& c : cases) {
        Texture(c.format, GL_UNSIGNED_BYTE, 1, 1, c.pixels, 1);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(c.env));
        glColor4f(c.color[0], c.color[1], c.color[2], c.color[3]);
        Quad(0, 0, 4, 4, true);
        Show();
        EXPECT_EQ(c.expected, At(1, 1)) << std::hex << c.env << " " << c.format;
    }
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(Raster, BlendingAddsOrMixesByAlpha)
{
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 0, 0, 1);
    Quad(0, 0, 10, 10, false); // red onto blue: magenta
    Quad(0, 0, 5, 10, false);  // and again: saturated
    glColor4f(0, 1, 0, 0);
    Quad(0, 0, 10, 10, false); // alpha 0 adds nothing
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 0, 0, 0.5f);
    Quad(20, 0, 10, 10, false); // half red over blue
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glColor4f(0, 0, 0.5f, 1);
    Quad(40, 0, 10, 10, false); // blue halved
    Show();
    EXPECT_EQ(0xF81F, At(2, 2));
    EXPECT_EQ(0xF81F, At(7, 2));
    const std::uint16_t half = At(22, 2);
    EXPECT_NEAR(16, half >> 11, 1);
    EXPECT_EQ(0, (half >> 5) & 63);
    EXPECT_NEAR(16, half & 31, 1);
    EXPECT_NEAR(16, At(42, 2) & 31, 1);
    EXPECT_EQ(0, At(42, 2) >> 5);
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(Raster, TrianglesSharingEdgesCoverEveryPixelExactlyOnce)
{
    // A grid of quads with their inner corners moved by fractions of a
    // pixel, drawn as separate triangles added onto black: a pixel drawn
    // twice would be brighter, one missed black.
    const int cells = 6;
    const float x0 = 10, y0 = 10, side = 13;
    std::vector<float> grid;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const bool inner = i > 0 && j > 0 && i < cells && j < cells;
            const float jx = inner ? 0.37f * static_cast<float>((i * 7 + j * 3) % 5) - 0.9f : 0;
            const float jy = inner ? 0.29f * static_cast<float>((i * 2 + j * 5) % 7) - 0.8f : 0;
            grid.push_back(x0 + side * static_cast<float>(i) + jx);
            grid.push_back(y0 + side * static_cast<float>(j) + jy + 0.5f * static_cast<float>(i % 2));
        }
    // The rows are offset by half a pixel so that edges run through pixel
    // centres too; the outline is straight on top and bottom only where the
    // offsets agree, so only the inside is checked.
    std::vector<GLushort> indices;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const auto at = [&](int di, int dj) { return static_cast<GLushort>((j + dj) * (cells + 1) + i + di); };
            indices.insert(indices.end(), {at(0, 0), at(1, 0), at(1, 1), at(0, 0), at(1, 1), at(0, 1)});
        }
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0, 0, 8.0f / 31, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, grid.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    Show();
    int once = 0;
    for (int y = 11; y < 10 + cells * 13 - 1; ++y)
        for (int x = 11; x < 10 + cells * 13 - 1; ++x) {
            ASSERT_EQ(8, At(x, y)) << x << "," << y;
            ++once;
        }
    EXPECT_GT(once, 5000);
    EXPECT_EQ(0, At(5, 5));
}

TEST_F(Raster, APerspectiveQuadHasItsCornersAndItsTexturesMiddleWhereTheyProject)
{
    // Left half red, right half green.
    const std::uint16_t halves[] = {0xF800, 0x07E0};
    Texture(GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 1, halves, 2);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustumf(-1, 1, -0.6f, 0.6f, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    // A 2x2 square 4 units away, turned 60 degrees about the vertical axis.
    glTranslatef(0, 0, -4);
    glRotatef(60, 0, 1, 0);
    const float v[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    const float t[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, v);
    glTexCoordPointer(2, GL_FLOAT, 0, t);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    Show();
    // Where a point of the square lands on the screen, worked out here.
    const auto project = [](float x, float y) {
        const float c = 0.5f, s = std::sqrt(3.0f) / 2;
        const float ex = c * x, ez = -s * x - 4;
        return std::pair<float, float>{(ex / -ez + 1) * 400, (1 - y / -ez / 0.6f) * 240};
    };
    for (const float x : {-1.0f, 1.0f})
        for (const float y : {-1.0f, 1.0f}) {
            const auto [sx, sy] = project(x, y);
            // Two pixels inside the corner drawn, two outside not.
            const int ix = static_cast<int>(sx) - static_cast<int>(x) * 2;
            const int iy = static_cast<int>(sy) + static_cast<int>(y) * 2;
            EXPECT_NE(0, At(ix, iy)) << x << "," << y;
            EXPECT_EQ(0, At(static_cast<int>(sx) + static_cast<int>(x) * 2, iy)) << x << "," << y;
        }
    // The texture's middle is at the square's middle, which perspective puts
    // well towards the far side of the middle of its projected width.
    const int middle = static_cast<int>(project(0, 0).first);
    EXPECT_EQ(0xF800, At(middle - 2, 240));
    EXPECT_EQ(0x07E0, At(middle + 2, 240));
    EXPECT_GT(static_cast<float>(middle) - (project(-1, 0).first + project(1, 0).first) / 2, 10);
}

TEST_F(Raster, WhatCrossesTheNearPlaneIsCutThere)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustumf(-1, 1, -0.6f, 0.6f, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    // A floor from behind the eye to far ahead, a unit below it.
    const float v[] = {-2, -1, 5, 2, -1, 5, -2, -1, -50, 2, -1, -50};
    glColor4f(0, 1, 0, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, v);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    Show();
    // Seen below the horizon only, to the bottom of the screen.
    EXPECT_EQ(0x07E0, At(400, 479));
    EXPECT_EQ(0x07E0, At(400, 252));
    EXPECT_EQ(0, At(400, 244));
    EXPECT_EQ(0, At(10, 250)); // beyond the floor's side
}

TEST_F(Raster, ASubImageReplacesOnlyItsTexels)
{
    const std::uint16_t black[16] = {};
    Texture(GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4, 4, black, 2);
    // Two texels in a row padded to 8 bytes.
    const std::uint16_t part[] = {0xF800, 0x07E0, 0xAAAA, 0xAAAA, 0x001F, 0xFFFF};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 1, 2, 2, 2, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, part);
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 3, 3, 2, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, part);
    EXPECT_EQ(GL_INVALID_VALUE, glGetError());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, part);
    EXPECT_EQ(GL_INVALID_OPERATION, glGetError());
    Quad(0, 0, 4, 4, true);
    Show();
    // Texel row 2 is screen row 1, row 3 screen row 0.
    const std::uint16_t expected[4][4] = {{0, 0x001F, 0xFFFF, 0}, {0, 0xF800, 0x07E0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(expected[y][x], At(x, y)) << x << "," << y;
}

TEST_F(Raster, TheMatrixStacksKeepTheirTopsAndTheirLimits)
{
    GLint depth = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &depth);
    glTranslatef(1, 2, 3);
    for (int i = 1; i < depth; ++i)
        glPushMatrix();
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    glPushMatrix();
    EXPECT_EQ(GL_STACK_OVERFLOW, glGetError());
    glScalef(2, 2, 2);
    for (int i = 1; i < depth; ++i)
        glPopMatrix();
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const GLfloat translated[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    EXPECT_EQ(0, std::memcmp(translated, m, sizeof m));
    glPopMatrix();
    EXPECT_EQ(GL_STACK_UNDERFLOW, glGetError());
    glMatrixMode(GL_PROJECTION);
    glGetIntegerv(GL_MAX_PROJECTION_STACK_DEPTH, &depth);
    for (int i = 1; i < depth; ++i)
        glPushMatrix();
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    glPushMatrix();
    EXPECT_EQ(GL_STACK_OVERFLOW, glGetError());
}

TEST_F(Raster, BadArgumentsAreReportedAndChangeNothing)
{
    const std::uint16_t texel[4] = {};
    const GLubyte indices[3] = {0, 1, 2};
    const struct {
        const char* call;
        void (*run)(const void*, const GLubyte*);
        GLenum error;
    } cases[] = {
        {"enable", [](const void*, const GLubyte*) { glEnable(0x0B50); }, GL_INVALID_ENUM},
        {"matrix mode", [](const void*, const GLubyte*) { glMatrixMode(0x1702); }, GL_INVALID_ENUM},
        {"blend", [](const void*, const GLubyte*) { glBlendFunc(GL_SRC_COLOR, GL_ZERO); }, GL_INVALID_ENUM},
        {"env", [](const void*, const GLubyte*) { glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 0x2101); },
         GL_INVALID_ENUM},
        {"filter", [](const void*, const GLubyte*) { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, 0x2700); },
         GL_INVALID_ENUM},
        {"points", [](const void*, const GLubyte*) { glDrawArrays(0, 0, 3); }, GL_INVALID_ENUM},
        {"index type", [](const void*, const GLubyte* i) { glDrawElements(GL_TRIANGLES, 3, GL_FLOAT, i); },
         GL_INVALID_ENUM},
        {"count", [](const void*, const GLubyte*) { glDrawArrays(GL_TRIANGLES, 0, -1); }, GL_INVALID_VALUE},
        {"alignment", [](const void*, const GLubyte*) { glPixelStorei(GL_UNPACK_ALIGNMENT, 3); }, GL_INVALID_VALUE},
        {"viewport", [](const void*, const GLubyte*) { glViewport(0, 0, -1, 10); }, GL_INVALID_VALUE},
        {"clear", [](const void*, const GLubyte*) { glClear(0x1); }, GL_INVALID_VALUE},
        {"ortho", [](const void*, const GLubyte*) { glOrthof(1, 1, 0, 1, 0, 1); }, GL_INVALID_VALUE},
        {"size",
         [](const void* p, const GLubyte*) {
             glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, p);
         },
         GL_INVALID_VALUE},
        {"level",
         [](const void* p, const GLubyte*) {
             glTexImage2D(GL_TEXTURE_2D, 1, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, p);
         },
         GL_INVALID_VALUE},
        {"format pair",
         [](const void* p, const GLubyte*) {
             glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_6_5, p);
         },
         GL_INVALID_OPERATION},
        {"internal format",
         [](const void* p, const GLubyte*) {
             glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, p);
         },
         GL_INVALID_OPERATION},
        {"sub-image before an image",
         [](const void* p, const GLubyte*) {
             glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, p);
         },
         GL_INVALID_OPERATION},
    };
    GLint viewport[4] = {};
    for (const auto& c : cases) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        c.run(texel, indices);
        EXPECT_EQ(c.error, glGetError()) << c.call;
        EXPECT_EQ(GL_NO_ERROR, glGetError()) << c.call;
        glDeleteTextures(1, &name);
    }
    // Only the first error is kept until it is read.
    glEnable(0x0B50);
    glViewport(0, 0, -1, 10);
    EXPECT_EQ(GL_INVALID_ENUM, glGetError());
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(kScreenWidth, viewport[2]);
}

TEST_F(Raster, ASharedContextOnAnotherThreadUploadsWhatThisOneDraws)
{
    EGLContext loader = EGL_NO_CONTEXT;
    GLuint name = 0;
    std::thread thread([&] {
        // The drawing thread's context is taken: refused here.
        EXPECT_FALSE(eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context));
        EXPECT_EQ(EGL_BAD_ACCESS, eglGetError());
        loader = eglCreateContext(m_display, m_config, m_context, nullptr);
        ASSERT_TRUE(eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, loader));
        EXPECT_EQ(loader, eglGetCurrentContext());
        const std::uint16_t green = 0x07E0;
        name = Texture(GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 1, 1, &green, 2);
        glClear(GL_COLOR_BUFFER_BIT); // no surface: nothing to clear
        glFinish();
        eglReleaseThread();
    });
    thread.join();
    EXPECT_EQ(m_context, eglGetCurrentContext());
    ASSERT_NE(0u, name);
    // A context that does not share has other names.
    EGLContext alone = eglCreateContext(m_display, m_config, EGL_NO_CONTEXT, nullptr);
    std::thread other([&] {
        ASSERT_TRUE(eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, alone));
        GLuint own = 0;
        glGenTextures(1, &own);
        EXPECT_EQ(1u, own);
        eglReleaseThread();
    });
    other.join();
    glBindTexture(GL_TEXTURE_2D, name);
    glEnable(GL_TEXTURE_2D);
    Quad(0, 0, 2, 2, true);
    Show();
    EXPECT_EQ(0x07E0, At(1, 1));
    EXPECT_TRUE(eglDestroyContext(m_display, loader));
    EXPECT_TRUE(eglDestroyContext(m_display, alone));
}

TEST_F(Raster, BackFacesAreCulledWhenAsked)
{
    glEnable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    // The screen's y runs down, GL's window y up: this strip is clockwise
    // on the screen, counter-clockwise in GL, so its front faces the viewer.
    Quad(0, 0, 4, 4, false);
    // The same quad mirrored: its back faces the viewer.
    glTranslatef(20, 0, 0);
    glScalef(-1, 1, 1);
    Quad(0, 0, 4, 4, false);
    Show();
    EXPECT_EQ(0xFFFF, At(1, 1));
    EXPECT_EQ(0, At(18, 1));
}

namespace {

// The 565 colour of texel (x, y) of the tiled test texture: every texel of
// a 128 x 64 texture differs from its neighbours and from the next tile's.
std::uint16_t TestTexel(int x, int y)
{
    return static_cast<std::uint16_t>(((x & 31) << 11) | ((y & 63) << 5) | ((x / 32 + 3 * (y / 32)) & 31));
}

// A repeatable run of 24-bit random numbers from the seed.
auto Random(std::uint32_t seed)
{
    return [seed]() mutable {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
}

// The shading of a texture's spans in a colour (modulated unless the
// environment replaces it or the colour is white), an environment and a
// blending ({on, source factor, destination factor}); `table` holds the
// modulation while the shading is used.
gl::Shading SpanShading(gl::Texture& texture, std::uint32_t color, GLenum env, const GLenum* blend, bool perspective,
                        gl::ModulateTable& table)
{
    gl::Shading shading;
    shading.texture = &texture;
    shading.color = color;
    shading.envMode = env;
    shading.perspective = perspective;
    if (env != GL_REPLACE && color != 0xFFFFFFFF) {
        gl::MakeModulateTable(color, table);
        shading.modulate = &table;
    }
    shading.blend = blend[0] != 0;
    shading.blendSrc = blend[1];
    shading.blendDst = blend[2];
    return shading;
}

} // namespace

TEST_F(Raster, TexturesOfManyTilesKeepEveryTexelAndTakeSubImagesAcrossTiles)
{
    constexpr int kWidth = 128, kHeight = 64;
    for (const GLenum filter : {GL_NEAREST, GL_LINEAR}) {
        std::vector<std::uint16_t> expected(kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                expected[y * kWidth + x] = TestTexel(x, y);
        Texture(GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kWidth, kHeight, expected.data(), 2);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
        // Zeros over written texels, across four tiles, then a part across
        // two tiles.
        const std::vector<std::uint16_t> zeros(20 * 20, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 22, 22, 20, 20, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, zeros.data());
        const std::vector<std::uint16_t> part(5 * 40, 0xABCD);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 62, 10, 5, 40, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, part.data());
        ASSERT_EQ(GL_NO_ERROR, glGetError());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (x >= 22 && x < 42 && y >= 22 && y < 42)
                    expected[y * kWidth + x] = 0;
                if (x >= 62 && x < 67 && y >= 10 && y < 50)
                    expected[y * kWidth + x] = 0xABCD;
            }
        Quad(0, 0, kWidth, kHeight, true);
        Show();
        // Texel row 0 is the quad's bottom row.
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += At(x, kHeight - 1 - y) != expected[y * kWidth + x] ? 1 : 0;
        EXPECT_EQ(0, wrong) << (filter == GL_LINEAR ? "linear" : "nearest");
    }
}

TEST(GlTexture, AnImageCostsOnlyTheTilesWhereItIsNotClear)
{
    // A 1024 x 1024 page of 32-bit texels with one 158 x 138 image at
    // (100, 40) whose left 60 columns are clear (zero): the image reaches
    // tile columns 3-8 and rows 1-5, of which columns 3-4 (texels 96-159)
    // hold only clear texels and are never written.
    platform::gl::Texture page;
    ASSERT_TRUE(page.MakeImage(1024, 1024, platform::gl::TexelFormat::Rgba8888, 4));
    std::vector<std::uint8_t> image(158 * 138 * 4, 0);
    for (int y = 0; y < 138; ++y)
        for (int x = 60; x < 158; ++x)
            image[(y * 158 + x) * 4 + 3] = 255;
    platform::gl::CopyIn(page, 100, 40, 158, 138, image.data(), 4);
    // Tile columns 5-8 (texels 160-287 hold image columns 60-157) by tile
    // rows 1-5 (texels 32-191): one 4 KB page a tile.
    EXPECT_EQ(4u * 5u, testmem::ResidentPages(page.data.data(), page.data.size()));
}

// The two blendings the menu draws with, on a buffer that keeps alpha, give
// each channel exactly: over, (s * a + d * (255 - a) + 127) / 255; added,
// d + s * a / 255 rounded, held at 255. Every alpha against channel values
// across their range.
TEST(GlSpan, BlendingOverAndAddedIsExactInEveryChannel)
{
    const gl::Config config{0, 8, 8, 8, 8, gl::BufferFormat::Argb8888};
    gl::Surface surface;
    surface.config = &config;
    surface.width = 1;
    surface.height = 1;
    surface.pixels32.assign(1, 0);
    const auto channel = [](std::uint32_t v, int shift) { return (v >> shift) & 255; };
    for (const GLenum dst : {GLenum{GL_ONE_MINUS_SRC_ALPHA}, GLenum{GL_ONE}}) {
        gl::Shading shading;
        shading.blend = true;
        shading.blendSrc = GL_SRC_ALPHA;
        shading.blendDst = dst;
        for (std::uint32_t a = 1; a < 256; a += 2)
            for (std::uint32_t s = 0; s < 256; s += 17)
                for (std::uint32_t d = 0; d < 256; d += 15) {
                    const std::uint32_t src = (a << 24) | (s << 16) | ((255 - s) << 8) | (s / 2);
                    const std::uint32_t was = (d << 24) | ((255 - d) << 16) | (d << 8) | (255 - d / 3);
                    surface.pixels32[0] = was;
                    gl::WriteSpan(shading, surface, 0, 0, 1, &src);
                    const std::uint32_t got = surface.pixels32[0];
                    for (int shift = 0; shift < 32; shift += 8) {
                        const std::uint32_t sc = channel(src, shift), dc = channel(was, shift);
                        std::uint32_t want = 0;
                        if (dst == GL_ONE_MINUS_SRC_ALPHA) {
                            want = (sc * a + dc * (255 - a) + 127) / 255;
                        } else {
                            const std::uint32_t x = sc * a + 128;
                            want = std::min<std::uint32_t>(dc + ((x + (x >> 8)) >> 8), 255);
                        }
                        ASSERT_EQ(want, channel(got, shift)) << std::hex << src << " on " << was << " shift " << shift;
                    }
                }
    }
}

// A span written straight from the texture into a 16-bit row gives what
// shading it into fragments and writing those gives, pixel for pixel: every
// direct format, environment, colour and blending, along spans drawn at the
// texture's size (runs across tiles, wrapped and clamped past the edges),
// scaled and in perspective, over a row of varied pixels.
TEST(GlSpan, DirectSpansGiveWhatShadingThenWritingGives)
{
    const gl::Config config{0, 5, 6, 5, 0, gl::BufferFormat::Rgb565};
    constexpr int kWidth = 300;
    auto next = Random(12345);
    struct Format {
        gl::TexelFormat format;
        int bytes;
    };
    const struct Span {
        float s, ds, t, dt, q = 1, dq = 0;
    } spans[] = {
        {0.0f, 1.0f / 64, 0.3f, 0},                       // at the texture's size, from its first column
        {0.41f, 1.0f / 64, 0.7f, 0},                      // at its size, from inside a tile, past the edge
        {-0.2f, 1.0f / 64, 0.5f, 0},                      // at its size, before the edge
        {0.1f, 0.7f / 64, 0.2f, 0.3f / 64},               // scaled and slanted
        {0.9f, -1.0f / 64, 0.6f, 0},                      // at its size, mirrored
        {0.2f, 0.9f / 64, 0.1f, 0.2f / 64, 0.8f, 0.003f}, // in perspective
    };
    const std::uint32_t colors[] = {0xFFFFFFFF, 0x80FF8040, 0xFF204080, 0x00FFFFFF};
    const std::uint32_t blends[][3]
        = {{0, GL_ONE, GL_ZERO}, {1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {1, GL_SRC_ALPHA, GL_ONE}};
    int spansChecked = 0;
    for (const Format f : {Format{gl::TexelFormat::Rgb565, 2}, Format{gl::TexelFormat::Rgb888, 3},
                           Format{gl::TexelFormat::Rgba8888, 4}}) {
        gl::Texture texture;
        ASSERT_TRUE(texture.MakeImage(64, 64, f.format, f.bytes));
        std::vector<std::uint8_t> texels(64 * 64 * static_cast<std::size_t>(f.bytes));
        for (std::size_t i = 0; i < texels.size(); ++i) {
            // Alphas of 0 and 255 come often, as in the menu's images.
            const std::uint32_t r = next();
            texels[i] = static_cast<std::uint8_t>(r % 3 == 0 ? 0 : r % 3 == 1 ? 255 : r >> 4);
        }
        gl::CopyIn(texture, 0, 0, 64, 64, texels.data(), 1);
        for (const GLenum wrap : {GLenum{GL_REPEAT}, GLenum{GL_CLAMP_TO_EDGE}})
            for (const GLenum env : {GLenum{GL_MODULATE}, GLenum{GL_REPLACE}})
                for (const std::uint32_t color : colors)
                    for (const auto& blend : blends)
                        for (const Span& span : spans) {
                            texture.wrapS = texture.wrapT = wrap;
                            gl::ModulateTable table;
                            const gl::Shading shading = SpanShading(texture, color, env, blend, span.dq != 0, table);
                            gl::Surface direct;
                            direct.config = &config;
                            direct.width = kWidth;
                            direct.height = 1;
                            for (int x = 0; x < kWidth; ++x)
                                direct.pixels16.push_back(static_cast<std::uint16_t>(x < 100 ? 0x8410 : next()));
                            gl::Surface shaded = direct;
                            const gl::SpanCoords coords{span.s, span.ds, span.t, span.dt, span.q, span.dq};
                            // Two chunks, the second starting inside the span.
                            for (const auto& [first, count] : {std::pair{0, 256}, std::pair{256, 44}}) {
                                ASSERT_TRUE(gl::CopySpan(shading, coords, first, count, direct, 0, first));
                                std::uint32_t fragments[gl::kSpanChunk];
                                gl::ShadeSpan(shading, coords, first, count, fragments);
                                gl::WriteSpan(shading, shaded, 0, first, count, fragments);
                            }
                            int wrong = 0;
                            for (int x = 0; x < kWidth; ++x)
                                wrong += direct.pixels16[x] != shaded.pixels16[x] ? 1 : 0;
                            ASSERT_EQ(0, wrong)
                                << "format " << f.bytes << " wrap " << wrap << " env " << env << " colour " << std::hex
                                << color << " blend " << blend[2] << " span " << span.s;
                            ++spansChecked;
                        }
    }
    EXPECT_EQ(3 * 2 * 2 * 4 * 3 * 6, spansChecked);
}

// Short spans of a 24- or 32-bit texture written, blended over or added into
// a 16-bit row (the lengths around a group of eight pixels: whole groups,
// groups and a few, fewer than one; and runs up to and across a tile's row,
// whose 24-bit texels are widened four at a time), random texels, colours and
// pixels: the direct span gives what shading it into fragments and writing
// those gives, pixel for pixel.
TEST(GlSpan, ShortSpansGiveWhatShadingThenWritingGives)
{
    const gl::Config config{0, 5, 6, 5, 0, gl::BufferFormat::Rgb565};
    auto next = Random(777);
    int spansChecked = 0;
    for (int round = 0; round < 40; ++round) {
        // Every colour kind, blending and format in turn.
        const int bytes = round / 12 % 2 == 0 ? 4 : 3;
        gl::Texture texture;
        ASSERT_TRUE(texture.MakeImage(64, 64, bytes == 4 ? gl::TexelFormat::Rgba8888 : gl::TexelFormat::Rgb888, bytes));
        std::vector<std::uint8_t> texels(64 * 64 * static_cast<std::size_t>(bytes));
        for (std::uint8_t& texel : texels) {
            const std::uint32_t r = next();
            texel = static_cast<std::uint8_t>(r % 4 == 0 ? 0 : r % 4 == 1 ? 255 : r >> 4);
        }
        gl::CopyIn(texture, 0, 0, 64, 64, texels.data(), 1);
        const std::uint32_t color = round % 4 == 0 ? 0xFFFFFFFF : next() | (round % 4 == 1 ? 0xFF000000u : 0u);
        gl::Shading shading;
        shading.texture = &texture;
        shading.color = color;
        shading.blend = round / 4 % 3 != 2;
        shading.blendSrc = GL_SRC_ALPHA;
        shading.blendDst = round / 4 % 3 == 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE; // over, added, none
        gl::ModulateTable table;
        if (color != 0xFFFFFFFF) {
            gl::MakeModulateTable(color, table);
            shading.modulate = &table;
        }
        for (const int count : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 22, 31, 32, 33, 45}) {
            // At the texture's size from a random column, scaled, in perspective.
            const float s = static_cast<float>(next() % 64) / 64, t = static_cast<float>(next() % 64) / 64 + 0.01f;
            for (const auto& [ds, dq] :
                 {std::pair{1.0f / 64, 0.0f}, std::pair{0.6f / 64, 0.0f}, std::pair{0.9f / 64, 0.004f}}) {
                gl::Surface direct;
                direct.config = &config;
                direct.width = 50;
                direct.height = 1;
                for (int x = 0; x < direct.width; ++x)
                    direct.pixels16.push_back(static_cast<std::uint16_t>(next()));
                gl::Surface shaded = direct;
                const gl::SpanCoords coords{s, ds, t, 0, 1, dq};
                shading.perspective = dq != 0;
                const int at = static_cast<int>(next() % 5);
                ASSERT_TRUE(gl::CopySpan(shading, coords, 0, count, direct, 0, at));
                std::uint32_t fragments[gl::kSpanChunk];
                gl::ShadeSpan(shading, coords, 0, count, fragments);
                gl::WriteSpan(shading, shaded, 0, at, count, fragments);
                ASSERT_EQ(shaded.pixels16, direct.pixels16)
                    << "format " << bytes << " colour " << std::hex << color << " blend " << shading.blend << ' '
                    << shading.blendDst << std::dec << " count " << count << " step " << ds * 64;
                ++spansChecked;
            }
        }
    }
    EXPECT_EQ(40 * 22 * 3, spansChecked);
}

// The direct spans of a 24- and a 32-bit texture give the same pixels at
// every vector width the processor has: a texture of several tiles a row,
// wrapped and clamped, its texels of alpha 0, 255 and between, under every
// colour kind and blending, along spans of odd lengths from unaligned
// pixels, drawn at the texture's size, scaled, mirrored, in perspective,
// reaching far past the texture (positions beyond 32 bits) and starting
// inside the span (a span cut at the window's edge).
TEST(GlSpan, EveryVectorWidthGivesTheSamePixels)
{
    const gl::Config config{0, 5, 6, 5, 0, gl::BufferFormat::Rgb565};
    auto next = Random(4242);
    const struct Span {
        float s, ds, t, dt, q, dq;
        int first, count, x;
    } spans[] = {
        {0.0f, 1.0f / 128, 0.3f, 0, 1, 0, 0, 256, 0},                  // at its size across every tile
        {0.37f, 1.0f / 128, 0.7f, 0, 1, 0, 0, 77, 3},                  // at its size, odd and unaligned
        {-0.2f, 1.0f / 128, 0.5f, 0, 1, 0, 5, 149, 1},                 // before the edge, cut
        {0.1f, 0.7f / 128, 0.2f, 0.3f / 64, 1, 0, 0, 203, 7},          // scaled and slanted
        {0.1f, 1.9f / 128, 0.9f, -0.7f / 64, 1, 0, 17, 61, 2},         // shrunk, cut
        {0.9f, -1.0f / 128, 0.6f, 0, 1, 0, 0, 131, 5},                 // mirrored
        {0.2f, 0.9f / 128, 0.1f, 0.2f / 64, 0.8f, 0.003f, 0, 255, 1},  // in perspective
        {0.7f, -0.4f / 128, 0.4f, 0.1f / 64, 1.2f, -0.002f, 9, 99, 6}, // in perspective, cut
        {3e5f, 2e3f, -4e5f, 1e3f, 1, 0, 0, 45, 0},                     // positions beyond 32 bits
        {0.5f, 1.0f / 128, 0.5f, 0, 1, 0, 0, 13, 11},                  // shorter than a group
    };
    const std::uint32_t colors[] = {0xFFFFFFFF, 0x80FF8040, 0xFF204080, 0x00FFFFFF};
    const GLenum blends[][3]
        = {{0, GL_ONE, GL_ZERO}, {1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {1, GL_SRC_ALPHA, GL_ONE}};
    const gl::SpanWidth widths[] = {gl::SpanWidth::kSse2, gl::SpanWidth::kAvx2};
    int compared = 0;
    for (const int bytes : {4, 3}) {
        gl::Texture texture;
        ASSERT_TRUE(
            texture.MakeImage(128, 64, bytes == 4 ? gl::TexelFormat::Rgba8888 : gl::TexelFormat::Rgb888, bytes));
        std::vector<std::uint8_t> texels(128 * 64 * static_cast<std::size_t>(bytes));
        for (std::size_t i = 0; i < texels.size(); ++i) {
            const std::uint32_t r = next();
            // Whole clear and whole opaque stretches as well as mixed texels.
            const std::size_t texel = i / static_cast<std::size_t>(bytes), stretch = texel / 24 % 4;
            const std::uint8_t alpha = stretch == 0 ? 0 : stretch == 1 ? 255 : static_cast<std::uint8_t>(r >> 4);
            texels[i] = bytes == 4 && i % 4 == 3 && stretch != 3 ? alpha : static_cast<std::uint8_t>(r >> 3);
        }
        gl::CopyIn(texture, 0, 0, 128, 64, texels.data(), 1);
        for (const GLenum wrap : {GLenum{GL_REPEAT}, GLenum{GL_CLAMP_TO_EDGE}})
            for (const std::uint32_t color : colors)
                for (const auto& blend : blends)
                    for (const Span& span : spans) {
                        texture.wrapS = texture.wrapT = wrap;
                        gl::ModulateTable table;
                        const gl::Shading shading
                            = SpanShading(texture, color, GL_MODULATE, blend, span.dq != 0, table);
                        gl::Surface row;
                        row.config = &config;
                        row.width = 300;
                        row.height = 1;
                        for (int x = 0; x < row.width; ++x)
                            row.pixels16.push_back(static_cast<std::uint16_t>(next()));
                        const gl::SpanCoords coords{span.s, span.ds, span.t, span.dt, span.q, span.dq};
                        std::vector<std::vector<std::uint16_t>> drawn;
                        for (const gl::SpanWidth width : widths) {
                            if (!gl::UseSpanWidth(width))
                                continue;
                            gl::Surface surface = row;
                            ASSERT_TRUE(gl::CopySpan(shading, coords, span.first, span.count, surface, 0, span.x));
                            drawn.push_back(surface.pixels16);
                        }
                        gl::UseSpanWidth(gl::SpanWidth::kWidest);
                        for (std::size_t w = 1; w < drawn.size(); ++w) {
                            ASSERT_EQ(drawn[0], drawn[w])
                                << "format " << bytes << " wrap " << wrap << " colour " << std::hex << color
                                << " blend " << blend[2] << std::dec << " span " << span.count << " at " << span.x;
                            ++compared;
                        }
                    }
    }
    // Where the processor has more than one width, every case is compared.
    if (gl::UseSpanWidth(gl::SpanWidth::kAvx2)) {
        gl::UseSpanWidth(gl::SpanWidth::kWidest);
        EXPECT_EQ(2 * 2 * 4 * 3 * 10, compared);
    }
}
