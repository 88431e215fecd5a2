// The geometry side of platform/gl: clearing a surface, and the triangles of
// a draw call transformed, clipped and scanned into spans of fragments.
#pragma once

#include "platform/gl/GlInternal.h"

namespace platform::gl {

// Fills the rectangle (window coordinates, clipped by the caller) of the
// surface with the colour, each channel 0..1.
void ClearSurface(Surface& surface, int x0, int y0, int x1, int y1, const std::array<float, 4>& color);

// Draws count vertices' primitives (indices null: first..first+count-1)
// with the context's state.
void DrawPrimitives(Context& context, GLenum mode, GLsizei count, GLenum indexType, const void* indices, GLint first);

} // namespace platform::gl
