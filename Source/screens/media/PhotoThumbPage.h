// The thumbnail page of the photo screen (4000), the page it opens on: the
// browsed folder's sub-folders and pictures as a 3 x 3 grid of cells, each
// a picture fitted into 164 x 92 (the default thumbnail for a picture that
// cannot be decoded, the folder picture for a folder) under its name, with
// the play list's paging buttons, the storage button, the list button
// (the screen's other list page), the slide-show button (the current
// picture on the picture page with the kept slide show resumed) and the
// mode button.
//
// A tap on a picture opens it on the picture page; a folder is browsed.
//
// User-interface thread only.
#pragma once

#include "Source/screens/media/PlayListPage.h"
#include "Source/ui/MediaFileList.h"

// The grid's shape and its cells' parts.
enum : int {
    PTP_ROWS = 3,
    PTP_COLUMNS = 3,
    PTP_THUMBWIDTH = 164,
};

// One cell: its background shows touched and selected frames, the picture
// is the button's icon, the name its text.
class CPhotoThumbCell : public IxItemButton {
public:
    CPhotoThumbCell() : IxItemButton(0, 0) {}

    // The picture (the caller's reference passes to the cell; null: none)
    // at its own size, centred in the picture box.
    void SetPicture(IxImage* picture);
};

// The grid: each file cell gets its picture's thumbnail as it is bound.
class CPhotoThumbGrid : public CMediaFileListCtrl {
public:
    explicit CPhotoThumbGrid(MMediaModel* model);
    ~CPhotoThumbGrid() override;

    void BindItem(IxElement* element, int index) override;

    // A new reference to the thumbnail of a picture: the picture fitted
    // into the cell's picture box, or the default thumbnail when it cannot
    // be decoded.
    IxImage* Thumbnail(const IxString& path);

private:
    IxImage* m_pDefault = nullptr;
    IxImage* m_pFolder = nullptr;
};

class CPhotoThumbPage : public CPlayListPage {
public:
    CPhotoThumbPage(MMediaModel* model, IxString* folder);
    ~CPhotoThumbPage() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

protected:
    void Build() override;

private:
    DWORD m_codes[2] = {};
    BOOL m_bHearing = FALSE;
};
