// What the media screens share: their pictures (most under
// "\NAND\Wren\Images\Multi media\"), plain and keyed picture elements, state
// buttons (optionally in an auto-repeat wrapper), text labels in the unit's
// font slots, icon elements with one picture per icon, and the album-art
// panel CMusicTagPanel.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <initializer_list>

class IxImage;
class MMediaModel;

// The unit's font slots the media screens write with.
namespace mediafont {
enum : int {
    FONT_TITLE = 41,      // 19 px white: folder and title
    FONT_HELD = 46,       // 19 px yellow: a held skip button, the failure message
    FONT_MESSAGE = 37,    // 18 px yellow: storage messages
    FONT_ALBUMTITLE = 52, // 22 px white: the album page's title
    FONT_SMALL = 36,      // 18 px white: times, counts, neighbours
    FONT_ROW = 48,        // 20 px white: a row of the play list
};
} // namespace mediafont

// RECT from x, y, width, height.
constexpr RECT MediaBox(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

// "\NAND\Wren\Images\Multi media\<file>".
IxString MultiMediaPath(const WCHAR* file);
// The photo screens' picture for a file that cannot be shown (in that
// folder).
inline constexpr const WCHAR* kPhotoUnshown = u"photo_tn_164_92.bmp";
// The picture (a strip of frames side by side when frames > 1), loaded now;
// keyed: magenta 0xFF00FF is left unpainted.
IxImage* MediaPicture(const WCHAR* path, int frames, BOOL keyed = FALSE);

IxImageElement* AddMediaPicture(IxView* view, int id, const RECT& box, IxImage* image);
// An element with one picture per icon (IXP_FRAME chooses the icon).
IxImageElement* AddIconElement(IxView* view, int id, const RECT& box, const WCHAR* const* paths, int count,
                               DWORD flags = 0);
// A state button over its picture's frames; with repeatMs the button sits
// in an auto-repeat wrapper (hold and repeat reported to the sheet).
IxElement* AddMediaButton(IxView* view, int id, const RECT& box, IxImage* image, int repeatMs = 0);
IxElement* AddMediaText(IxView* view, int id, const RECT& box, int fontSlot, DWORD flags = IXF_VCENTER);
IxElement* AddMarquee(IxView* view, int id, const RECT& box, int fontSlot, int delayMs, int stepMs);
// The unit's font table row of a font slot.
int MediaFont(int slot);

// Whether an action's kind is one of the kinds.
inline bool IsKindOf(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

// Creates the element at the box (x, y, width, height as a RECT of MediaBox)
// with the id and flags and makes it the view's child; null when element is.
template <class T> T* PlaceMediaElement(IxView* view, T* element, int id, const RECT& box, DWORD flags = 0)
{
    if (!element)
        return nullptr;
    IxElementParams place{};
    place.Clear();
    place.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, flags);
    element->Create(&place);
    view->AddChild(element);
    return element;
}

// The unit's main window the element stands in (null: none).
HWND MainWindowOf(const IxElement* element);
// The storage message: the chosen storage removed, or no file on it to play.
const WCHAR* StorageMessageText(BOOL removed);
// The two hidden lines of the storage message of a play page (the message,
// then how to choose a storage), in the place of the folder and title lines.
void AddStorageMessageLines(IxView* view);
// Shows the storage message under scope (text: its first line) in the place
// of the folder, title and file-number lines of its page, which go while it
// shows; off takes it away and gives them back.
void ShowStorageMessageLines(IxElement* scope, const WCHAR* text, BOOL on);

// The storage chooser (the media source bar) over the owner's screen, marking
// the model's target storage.
void OpenMediaStorageBar(IxElement* owner, MMediaModel* model);

// The album art of one file: the picture attached to the file's tags,
// written to the panel's picture file and shown scaled to the panel; the
// default picture when the file has none, has no tags to read (OGG files
// are not read) or no file is set. IXP_TEXTNOW / IXP_TEXTLATER set the
// file (an empty text clears it).
class CMusicTagPanel : public IxImageElement {
public:
    // index: 1 the current file, 0 a neighbour. The pictures are files of
    // the media folder; the default picture may be a full path.
    CMusicTagPanel(int index, const WCHAR* pictureFile, const WCHAR* defaultPicture);

    int OnCreate(const IxElementParams* params) override;
    int SetProperty(int id, LPARAM value) override;
    // Only a touch inside the round picture hits the panel.
    IxElement* FindTarget(int inputCode, POINT point) override;

    void SetSource(const IxString& path);
    const IxString& GetSource() const { return m_strSource; }
    BOOL ShowsDefault() const { return m_bDefault; }
    int GetIndex() const { return m_nIndex; }

protected:
    // Writes the file's attached picture to the picture file: 1 written.
    virtual int MakePicture(const IxString& source, const IxString& picture);

private:
    void ShowDefault();

    int m_nIndex;
    IxString m_strPicture;
    IxString m_strDefault;
    IxString m_strSource;
    BOOL m_bDefault = TRUE;
};
