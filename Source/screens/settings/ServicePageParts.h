// What the steering-key pages and the engineering screen are built from:
// the framed settings page (sub-background, indicator bar, title, close and
// back buttons), picture buttons whose states map onto the frames of one
// strip, and the plain text rows. Each helper creates its element ready to
// be added; a picture that is missing draws nothing.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"
#include "platform/gfx/Color.h"

class IxStaticText;

namespace servicepage {

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 480;
inline constexpr COLORREF kKeyColour = RGB(255, 0, 255); // transparent in keyed pictures
inline constexpr COLORREF kFill = RGB(10, 14, 20);

// Frames of a two-frame button: normal, pressed or selected.
extern const int kTwoFrameStates[6];

struct Box {
    int x, y, width, height;
};

// A state image over a strip of frames (table: the six states' frames, null
// for the image's own), keyed when transparent is set.
IxElement* NewPicture(int id, const Box& box, LPCWSTR path, int frames, const int* table, BOOL transparent);

// The settings page frame: an 800 x 480 page with the sub-background at
// (0,75) (none when null), the indicator bar, the title at (0,6) of the
// title width, the close button at (535,11) and the back button at
// (669,11).
struct PageFrame {
    int id;
    LPCWSTR subBackground;
    LPCWSTR title;
    int titleWidth;
    int closeId;
    LPCWSTR closePicture;
    int backId;
    LPCWSTR backPicture;
};
IxView* NewFramedPage(const PageFrame& frame);
// Gives an existing page the frame's children (the page keeps its id).
void AddFrame(IxView* page, const PageFrame& frame);

// A text row in the font of the slot, centred in its box.
IxStaticText* AddTextRow(IxView* view, int id, const Box& box, int fontSlot, LPCWSTR text);

} // namespace servicepage
