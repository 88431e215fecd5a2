// What the picture-in-picture screens share: their pictures (under
// "\NAND\Wren\Images\PIP\"), the layout grid of the 400 x 480 panel (the
// top bar with the source's title, the bottom bar with the player buttons,
// the mute indicator, the message lines), the text labels in the PIP fonts,
// and the key mapping that turns the hard keys into player actions.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "Source/ui/PIPCodes.h"
#include "platform/base/Types.h"

class IxFrameView;
class IxImage;

// RECT from x, y, width, height.
constexpr RECT PipBox(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

// "\NAND\Wren\Images\PIP\<file>".
IxString PipPicturePath(const WCHAR* file);
// The picture of a path (a strip of frames side by side when frames > 1),
// loaded now.
IxImage* PipPicture(const WCHAR* path, int frames);

// A picture of the PIP folder.
IxImageElement* AddPipPicture(IxView* view, int id, const RECT& box, const WCHAR* file);
// A page-wide colour (the video window's key colour, the video-off black).
IxElement* AddPipColour(IxView* view, int id, const RECT& box, COLORREF colour);
// A two-frame button of the PIP folder; held: inside the auto-repeat wrapper
// that reports its hold after 800 ms and repeats every 800 ms.
IxElement* AddPipButton(IxView* view, int id, const RECT& box, const WCHAR* file, BOOL held);
// A two-frame button of the picture at path; repeatMs > 0: inside the
// auto-repeat wrapper that reports its hold after 800 ms, then repeats at
// that interval.
IxElement* AddPipButtonOf(IxView* view, int id, const RECT& box, const WCHAR* path, int repeatMs);
// A text label in a PIP font, vertically centred.
IxElement* AddPipText(IxView* view, int id, const RECT& box, int fontSlot);
// The scrolling text line (10000 ms before it moves, a step every 100 ms).
IxElement* AddPipMarquee(IxView* view, int id, const RECT& box, int fontSlot);

// The top bar and the source's title picture (titleHeight: 62, 92 for
// music).
void AddPipTitleBar(IxView* view, const WCHAR* titleFile, int titleHeight);
// The two storage message lines, hidden, in the yellow font: the media
// removed, and which media to play.
void AddPipMediaMessages(IxView* view);
// The bottom bar, the buttons' backing, previous, play, pause, next (the
// two in the auto-repeat wrapper when held), the full-screen button and
// the mute indicator.
void AddPipControlBar(IxView* view, BOOL held);
// The mute indicator with its top left at the point of the page (the
// pages' usual place: 0, PIP_MIDDLETOP).
void AddPipMute(IxView* view, POINT at);
// A page of a PIP frame over the whole panel, made when it is first shown
// (nothing when the page could not be made).
void AddPipPage(IxFrameView* frame, IxView* page, int id);
// The font of a PIP text.
void SetPipFont(IxElement* scope, int id, int fontSlot);

// A player action a key asks for: the code (0: none) and its kind.
struct CPipAction {
    int nCode;
    int nKind;
};

// Whether a play state counts as playing for the play and pause key
// (playing, or searching while playing).
BOOL IsPipPlaying(int playState);
// The key mapping of the music and movie screens: the next and previous
// keys (pressed, held, repeated, released) to next and previous with their
// kind, the play and pause key's click to pause while playing and play
// otherwise, the call's end to play.
CPipAction PipKeyAction(int event, int kind, BOOL playing);
// Whether a key event marks the whole screen for repaint.
BOOL PipKeyRepaints(int event, int kind);
