// How a data disc's list names its rows: the icon of an entry by its file
// name's extension (movies, songs, pictures; anything else plain), whether
// a name has an extension at all (a file the deck may play, which gets a
// check mark), and the list's "%d/%d" position text.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

// The icons of the disc list's image table.
enum : int {
    DLI_NONE = -1,   // no icon: the up entry
    DLI_FILE = 0,    // a file of no known kind
    DLI_FOLDER = 1,  // a sub-folder
    DLI_MOVIE = 2,   // "avi", "asf", "wmv", "mp4", "mpg"
    DLI_SONG = 3,    // "mp2", "mp3", "wma", "wav", "ogg"
    DLI_PICTURE = 4, // "jpg", "jpeg", "bmp", "png", "gif"
};

class CDVDLibTextPattern {
public:
    // The text after the last "." that follows the last "\" (empty: none).
    static IxString Extension(const IxString& name);
    // The icon of a file by its extension, case ignored (DLI_FILE when it
    // has none or an unknown one).
    static int IconOf(const IxString& name);
    // A row's text that gets the check mark: not the up entry, and with an
    // extension.
    static BOOL HasCheckMark(const IxString& text);
    // "current/total" with the current index counted from 1 (a negative
    // index counts as 0; a total not known yet, negative, as 0).
    static IxString PageText(int current, int total);
};
