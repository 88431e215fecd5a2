// The unit's screen on a desktop: an SDL2 window that shows the framebuffer
// and turns the mouse into the touch screen and the keyboard into keys.
#pragma once

#include <functional>
#include <string>

namespace platform {

inline constexpr int kMaxScale = 8;

// The unit's hard keys on the keyboard: F1 ... F12 (keys 1 to 12, down and
// up; the keyboard's own repeats are dropped, the unit times a hold itself)
// and the mouse wheel (kDesktopWheelUp and kDesktopWheelDown, a step each,
// sent as down only). The board installs the handler that turns them into
// its keys; it runs on the window's thread. Without one they do nothing.
inline constexpr int kDesktopWheelUp = 13;
inline constexpr int kDesktopWheelDown = 14;
using DesktopKeyHandler = std::function<void(int key, bool down)>;
// Installs the handler (an empty one removes it); once this returns, a
// handler that was replaced is no longer running.
void SetDesktopKeyHandler(DesktopKeyHandler handler);

// Opens the window with the title (the program's name), 800x480 times
// scale, and makes it the screen's backend. SDL runs on a thread of its own.
// False (and the screen stays headless) when no display can be opened or a
// window is already open; error, when given, then tells why.
bool StartDesktopWindow(int scale = 1, std::string* error = nullptr, const std::string& title = "Wren");
// Closes the window, ends its thread and puts the headless backend back.
void StopDesktopWindow();

} // namespace platform
