// What every title bar of the on-screen display is made of and follows:
// the bar's background, the source's title picture, the mute indicator, the
// sideways-moving title text and the time text, each at its place; the rule
// that a source key repaints the whole screen; and whether the bar's keys
// act, which they do only while the bar's layer may come up (a source
// screen that runs handles its own keys, and a bar that acted then would
// act a second time).
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

#include <initializer_list>

// The bar's background over the whole page.
void AddOsdBackground(IxView* bar);
// The source's title picture at its place, width wide (0: none).
IxElement* AddOsdTitle(IxView* bar, LPCWSTR picture, int width);
// The source's title picture at its place with one frame per picture named
// (under \NAND\Wren\Images\OSD\), the first shown; id is the element's.
IxElement* AddOsdTitleFrames(IxView* bar, int id, std::initializer_list<LPCWSTR> names);
void AddOsdMute(IxView* bar);
// The title text (-3703) that moves sideways when it is too long.
IxElement* AddOsdTitleText(IxView* bar);
// The elapsed time (-3711).
IxElement* AddOsdTimeText(IxView* bar);
// A fixed label in the bar's normal font.
IxElement* AddOsdLabel(IxView* bar, int id, const RECT& box, LPCWSTR text, BOOL hidden);
// The picture under \NAND\Wren\Images\OSD\ of that name.
IxString OsdPicture(LPCWSTR name);
// The title text's font by its slot.
void SetOsdTitleFont(IxElement* bar, int slot);

// Whether the action is one of the unit's source keys (10101 to 10166).
BOOL IsOsdSourceKey(int code);
// Whether a key the bar hears is its to act on: the bar stands in an
// overlay layer that is not held down by a running screen.
BOOL OsdBarActs(const IxElement* bar);
// A source key the bar hears: one of 10130 to 10166 pressed, held or
// clicked repaints the whole screen; then whether the bar acts on it
// (OsdBarActs).
BOOL OsdActsOnSourceKey(const IxElement* bar, int code, int kind);
// Whether a radio bar passes an action on to its radio view. Under a running
// screen the screen's own buttons are the screen's: only the tune's start,
// the video's pause and resume and the preset store's start go on then.
BOOL RadioOsdBarPasses(const IxElement* bar, int code, int kind);
// Shows the bar (action 329 with 1).
void ShowOsdBar();
// The player bars' skip keys (the seek keys and the remote's right-hand
// skip keys): in the phases that step or search, shows the bar and posts
// the next or previous command with the key's phase. FALSE for another key
// or phase.
BOOL PostOsdSkipKey(int code, int kind);
// The player bars' play key, clicked: pause while the player plays (or
// searches), else play; then the bar shows. FALSE for another phase.
BOOL PostOsdPlayKey(int kind, int playState);
