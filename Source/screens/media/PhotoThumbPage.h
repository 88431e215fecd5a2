// The thumbnail page of the photo screen (4000), the page it opens on: the
// browsed folder's sub-folders and pictures as a 3 x 3 grid of cells, each
// a picture fitted into 164 x 92 (the default thumbnail for a picture that
// cannot be decoded, the folder picture for a folder) under its name, with
// the play list's paging buttons, the storage button, the list button
// (the screen's other list page), the slide-show button (the current
// picture on the picture page with the kept slide show resumed) and the
// mode button.
//
// A tap on a picture opens it on the picture page; a folder is browsed. The
// pictures are decoded off the user-interface thread, one at a time, each
// cell showing a plain stand-by picture until its own arrives.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/media/PlayListPage.h"
#include "Source/ui/MediaFileList.h"

// The grid's shape and its cells' parts.
enum : int {
    PTP_ROWS = 3,
    PTP_COLUMNS = 3,
    PTP_THUMBWIDTH = 164,
};

class IxImageLoader;

// One cell: its background shows touched and selected frames, the picture
// is the button's icon, the name its text. A picture file is decoded by the
// thumbnail loader's thread while the cell shows its stand-by picture.
class CPhotoThumbCell : public IxItemButton {
public:
    // loader: null for the photo screen's thumbnail loader.
    explicit CPhotoThumbCell(IxImageLoader* loader = nullptr);
    ~CPhotoThumbCell() override;

    LRESULT OnEvent(int code, LPARAM param) override;

    // The picture (the caller's reference passes to the cell; null: none)
    // at its own size, centred in the picture box; a pending load is
    // cancelled.
    void SetPicture(IxImage* picture);
    // Shows the stand-by picture and hands the file to the loader; the
    // decoded picture, or the fallback when the file cannot be decoded,
    // replaces it (the cell takes its own references of both).
    void LoadPicture(const IxString& path, IxImage* standby, IxImage* fallback);
    // A load is pending.
    BOOL IsLoading() const { return !m_path.IsEmpty(); }

private:
    void CancelLoad();
    void TakeLoadedPicture();
    void ShowPicture(IxImage* picture);

    IxImageLoader* m_pLoader;
    IxString m_path;  // non-empty while a load is pending
    IxString m_shown; // the file shown or being loaded
    IxRef<IxImage> m_pFallback;
};

// The grid: each file cell gets its picture's thumbnail as it is bound.
class CPhotoThumbGrid : public CMediaFileListCtrl {
public:
    explicit CPhotoThumbGrid(MMediaModel* model);
    ~CPhotoThumbGrid() override;

    void BindItem(IxElement* element, int index) override;

    // Cells whose picture is still being decoded.
    int CountLoading();

private:
    IxRef<IxImage> m_pDefault;
    IxRef<IxImage> m_pFolder;
    IxRef<IxImage> m_pStandby;
};

// The photo screen's thumbnail loader: a thread that decodes each picture
// fitted into the box it is asked for.
IxImageLoader& PhotoThumbnailLoader();

class CPhotoThumbPage : public CPlayListPage {
public:
    CPhotoThumbPage(MMediaModel* model, IxString* folder);
    ~CPhotoThumbPage() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

protected:
    void Build() override;

private:
    IxListenScope m_codes; // the slide show button, from attach to detach
};
