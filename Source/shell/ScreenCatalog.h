// The unit's screens by view id: the shell's own pages (the 3D menu, the
// intro, the navigation start picture) and the tables of the screen
// libraries, looked up in that order.
#pragma once

#include "Source/base/ScreenTable.h"

// The row of the view's screen; null when no library has one.
const CScreenEntry* FindScreen(ViewId view);

// The shell's own rows.
CScreenTable ShellScreens();

// Every table, the shell's first.
std::span<const CScreenTable> AllScreenTables();

// Every library's table of picture-in-picture pages.
std::span<const CScreenTable> AllPipPageTables();
