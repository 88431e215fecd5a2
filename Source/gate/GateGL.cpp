/*
 * Sets the fixed GL state of the menu's context and gives out the one lock that keeps GL work on
 * the shared textures apart. InitState takes that lock itself while it sets the state.
 */
#include "Source/gate/GateGL.h"

#include "platform/gfx/Screen.h"

#include "platform/gl/Gl.h"

namespace gate {

void GateGL::InitState()
{
    auto lock = Lock();
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glViewport(0, 0, platform::kScreenWidth, platform::kScreenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, static_cast<GLfloat>(platform::kScreenWidth), static_cast<GLfloat>(platform::kScreenHeight), 0, 1000,
             -1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

IxLockGuard GateGL::Lock()
{
    // Allocated once and never deleted, so the lock is not destroyed during static destruction at
    // program exit.
    static IxLock* lock = new IxLock;
    return IxLockGuard(*lock);
}

} // namespace gate
