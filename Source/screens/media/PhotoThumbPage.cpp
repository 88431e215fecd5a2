/*
 * Lays out the thumbnail page and fills its grid while the pictures decode on a separate thread.
 * CPhotoThumbGrid binds each row to a CPhotoThumbCell: folder and parent rows get the shared
 * folder picture, and picture files go to the cell's LoadPicture, which shows the stand-by colour
 * and queues the file on the shared loader thread. The loader's result comes back to the cell as
 * IXEV_PICTUREREADY, where TakeLoadedPicture shows it, or shows the default picture when the
 * result has no size. The slide-show button pushes the picture page, then the resumed or a new
 * slide show.
 */
#include "Source/screens/media/PhotoThumbPage.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageLoader.h"
#include "Lib_cpp/controls/ImageRequest.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/MediaFileModel.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaRecord.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/PhotoViewer.h"
#include "Source/ui/MediaFolderView.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/SlideShowView.h"

#include <new>

namespace {

using namespace mediafont;

constexpr int kColumnGap = 12;
constexpr int kRowGap = 4;
constexpr RECT kGridMargins{12, 2, 12, 2};
constexpr int kCells = 12;
constexpr int kPictureInset = 2;
constexpr int kNameTop = 72;
constexpr int kNameHeight = 18;

// The cell's size in the grid of 553 x 300.
constexpr int kGridWidth = 553;
constexpr int kGridHeight = 300;
// The cell's width is what is left of the grid after the margins and the two column gaps: (553 -
// 12 - 12 - 2 * 12) / 3 = 168 after integer division.
constexpr int kCellWidth
    = (kGridWidth - kGridMargins.left - kGridMargins.right - (PTP_COLUMNS - 1) * kColumnGap) / PTP_COLUMNS;
// Likewise (300 - 2 - 2 - 2 * 4) / 3 = 96, so the picture box is 96 - 2 * 2 = 92 high.
constexpr int kCellHeight
    = (kGridHeight - kGridMargins.top - kGridMargins.bottom - (PTP_ROWS - 1) * kRowGap) / PTP_ROWS;
constexpr int kPictureHeight = kCellHeight - 2 * kPictureInset;

constexpr COLORREF kStandbyColor = RGB(36, 44, 54);

// Decodes every picture fitted into the box (the picture's own shape).
class FittedDecoder : public IxImageDecoder {
public:
    // The mode asked for is ignored: every decode fits the picture into width by height, keeping
    // its own shape.
    IxImage* Decode(LPCWSTR path, int* width, int* height, int) override
    {
        return IxImageDecoder::Default()->Decode(path, width, height, IXLM_FITTED);
    }
};

bool HasPicture(IxImage* image)
{
    SIZE size{0, 0};
    if (image)
        image->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    // A null picture, or one whose size query leaves a side at zero, counts as no picture.
    return size.cx > 0 && size.cy > 0;
}

IxImage* CellBackground()
{
    IxStringArray frames;
    frames.AddText(MultiMediaPath(u"Photo_pic_touch.png").Text());
    frames.AddText(MultiMediaPath(u"Photo_pic_sel.png").Text());
    return new (std::nothrow) IxDecodedImage(frames, IXLM_NOW, 0);
}

} // namespace

IxImageLoader& PhotoThumbnailLoader()
{
    // Both are function-local statics built on the first call, so every cell shares one loader.
    // The decoder is constructed first and is therefore destroyed after the loader that points at
    // it.
    static FittedDecoder decoder;
    static IxFinalThread<IxImageLoader> loader(IXA_PICTUREREADY, &decoder);
    return loader;
}

// ---------------------------------------------------------------------------
// The cell

CPhotoThumbCell::CPhotoThumbCell(IxImageLoader* loader)
    : IxItemButton(0, 0), m_pLoader(loader ? loader : &PhotoThumbnailLoader())
{
}

CPhotoThumbCell::~CPhotoThumbCell()
{
    CancelLoad();
}

LRESULT CPhotoThumbCell::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_PICTUREREADY) {
        TakeLoadedPicture();
        return 1;
    }
    // A detached cell drops its pending request, as the destructor does.
    if (code == IXEV_DETACHED)
        CancelLoad();
    return IxItemButton::OnEvent(code, param);
}

void CPhotoThumbCell::CancelLoad()
{
    if (m_path.IsEmpty())
        return;
    m_pLoader->CancelAndWake(this);
    m_path.Release();
}

void CPhotoThumbCell::LoadPicture(const IxString& path, IxImage* standby, IxImage* fallback)
{
    // A cell bound again to the picture it shows or loads keeps it.
    if (!m_shown.IsEmpty() && m_shown.Equals(path))
        return;
    // The extra reference is the one SetPicture takes over, so the caller keeps its own.
    if (standby)
        standby->AddRef();
    // SetPicture cancels any earlier load and clears m_shown before the new path is recorded.
    SetPicture(standby);
    m_pFallback = IxRef<IxImage>::Share(fallback);
    // When the loader refuses the request, both strings stay empty and the stand-by picture
    // remains, so a later bind to the same path tries again.
    if (m_pLoader->Enqueue(this, path, PTP_THUMBWIDTH, kPictureHeight)) {
        m_path.Share(path);
        m_shown.Share(path);
    }
}

void CPhotoThumbCell::TakeLoadedPicture()
{
    BOOL taken = FALSE;
    IxImage* picture = m_pLoader->TakeResult(this, &taken);
    if (!taken)
        return; // not this cell's result (yet): the load stays pending
    m_path.Release();
    // A result with no usable size is released, and the fallback is shown in its place with a
    // reference of its own, so m_pFallback keeps one.
    if (!HasPicture(picture)) {
        if (picture)
            picture->Release();
        picture = m_pFallback;
        if (picture)
            picture->AddRef();
    }
    ShowPicture(picture);
}

void CPhotoThumbCell::SetPicture(IxImage* picture)
{
    CancelLoad();
    m_shown.Release();
    ShowPicture(picture);
}

void CPhotoThumbCell::ShowPicture(IxImage* picture)
{
    // The picture keeps its shape, centred in the cell's picture box.
    SIZE size{PTP_THUMBWIDTH, kPictureHeight};
    if (picture)
        picture->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    // A side that is not positive, or not smaller than the box, takes the box's size. Example: a
    // 120 x 92 picture is placed at x = 2 + (164 - 120) / 2 = 24, y = 2 + 0 = 2.
    size.cx = size.cx > 0 && size.cx < PTP_THUMBWIDTH ? size.cx : PTP_THUMBWIDTH;
    size.cy = size.cy > 0 && size.cy < kPictureHeight ? size.cy : kPictureHeight;
    const int x = kPictureInset + (PTP_THUMBWIDTH - size.cx) / 2;
    const int y = kPictureInset + (kPictureHeight - size.cy) / 2;
    // Before the first layout the box is given as x, y, width, height.
    m_rcIcon = m_bLaidOut ? RECT{x, y, x + size.cx, y + size.cy} : RECT{x, y, size.cx, size.cy};
    SetProperty(IXP_ICON, reinterpret_cast<LPARAM>(picture));
}

// ---------------------------------------------------------------------------
// The grid

CPhotoThumbGrid::CPhotoThumbGrid(MMediaModel* model)
    : CMediaFileListCtrl(model, PTP_ROWS, PTP_COLUMNS, kColumnGap, kRowGap,
                         IXLS_KEEPINVIEW | IXLS_MOVEPIXELS | IXLS_OWNINPUT, kGridMargins),
      m_pDefault(IxAdopt(MediaPicture(MultiMediaPath(kPhotoUnshown).Text(), 1))),
      m_pFolder(IxAdopt(MediaPicture(MultiMediaPath(u"photo_folderUP_nor.bmp").Text(), 1))),
      m_pStandby(IxMakeRef<IxColorImage>(kStandbyColor, PTP_THUMBWIDTH, kPictureHeight))
{
}

CPhotoThumbGrid::~CPhotoThumbGrid() = default;

void CPhotoThumbGrid::BindItem(IxElement* element, int index)
{
    // The base binds the row first; then the picture is chosen by the row's kind.
    CMediaFileListCtrl::BindItem(element, index);
    auto* cell = dynamic_cast<CPhotoThumbCell*>(element);
    if (!cell)
        return;
    const int kind = RowKind(index);
    if (kind == MFR_FILE) {
        cell->LoadPicture(RowPath(index), m_pStandby, m_pDefault);
    } else if ((kind == MFR_FOLDER || kind == MFR_PARENT) && m_pFolder) {
        // The shared folder picture gets a reference for the cell, because SetPicture takes over
        // the one it is given.
        m_pFolder->AddRef();
        cell->SetPicture(m_pFolder);
    } else {
        // Any other kind shows no picture and cancels any load left over from the cell's previous
        // row.
        cell->SetPicture(nullptr);
    }
}

int CPhotoThumbGrid::CountLoading()
{
    int loading = 0;
    EachChild([&loading](IxElement* child) {
        if (auto* cell = dynamic_cast<CPhotoThumbCell*>(child))
            loading += cell->IsLoading() ? 1 : 0;
    });
    return loading;
}

// ---------------------------------------------------------------------------
// The page

CPhotoThumbPage::CPhotoThumbPage(MMediaModel* model, IxString* folder)
    : CPlayListPage(model, folder), m_codes{{SSV_SLIDESHOW, AEV_DEFAULT}}
{
}

CPhotoThumbPage::~CPhotoThumbPage() = default;

void CPhotoThumbPage::Build()
{
    AddMediaPicture(this, 0, MediaBox(0, 75, 661, 405), MediaPicture(MultiMediaPath(u"Photo_list_BG2.bmp").Text(), 1));
    AddMediaPicture(this, 0, MediaBox(661, 75, 139, 405),
                    MediaPicture(u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_3.bmp", 1));
    AddMediaText(this, MFV_FOLDERTEXT, MediaBox(38, 106, 450, 34), FONT_TITLE);
    AddMediaText(this, MUS_STORAGEMESSAGE, MediaBox(38, 106, 450, 34), FONT_MESSAGE, IXF_VCENTER | IXF_HIDDEN);
    AddMediaText(this, MVC_NUMBER, MediaBox(531, 106, 100, 34), FONT_SMALL, IXF_VCENTER | IXF_HEND);
    AddIndicatorBar();
    AddMediaPicture(this, 0, MediaBox(0, 6, 183, 62), MediaPicture(MultiMediaPath(u"Photo_list_title2.bmp").Text(), 1));
    // The grid sits at 84, 154 with the 553 x 300 size its cell arithmetic assumes; if it cannot
    // be allocated, it is left out.
    if (auto* grid = new (std::nothrow) CPhotoThumbGrid(m_pModel)) {
        IxElementParams place{};
        place.Clear();
        place.Set(84, 154, kGridWidth, kGridHeight, MFV_LIST, 0);
        grid->Create(&place);
        grid->SetParentText(IxString(u".."));
        grid->SetFonts(MediaFont(FONT_SMALL), MediaFont(FONT_SMALL));
        for (int i = 0; i < kCells; ++i) {
            auto* cell = new (std::nothrow) CPhotoThumbCell;
            // A cell that cannot be allocated is skipped, and the grid gets fewer cells.
            if (!cell)
                continue;
            cell->SetRectNow(RECT{0, 0, kCellWidth, kCellHeight});
            cell->SetFlags(IXF_VCENTER | IXF_HCENTER, 0);
            cell->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(CellBackground()));
            RECT name{kPictureInset, kNameTop, PTP_THUMBWIDTH, kNameHeight}; // x, y, width, height
            cell->SetProperty(IXP_TEXTRECT, reinterpret_cast<LPARAM>(&name));
            grid->AddItemElement(cell);
        }
        AddChild(grid);
    }
    AddMediaButton(this, MUS_TITLEMODE, MediaBox(669, 11, 125, 54),
                   MediaPicture(MultiMediaPath(u"title_mode_all.bmp").Text(), 2));
    AddPagingButtons();
    const struct {
        int id;
        const WCHAR* picture;
        int y;
    } side[] = {{MUS_STORAGEBUTTON, u"device_all.bmp", 75},
                {MSC_STEPPAGEC, u"photo_list_all.bmp", 141},
                {SSV_SLIDESHOW, u"Photo_slideshow_all.bmp", 209}};
    // The side strip's buttons share x 661 and the size 139 x 68, stacked at the listed y values.
    for (const auto& b : side)
        AddMediaButton(this, b.id, MediaBox(661, b.y, 139, 68), MediaPicture(MultiMediaPath(b.picture).Text(), 2));
}

LRESULT CPhotoThumbPage::OnEvent(int code, LPARAM param)
{
    m_codes.Follow(this, code);
    return CPlayListPage::OnEvent(code, param);
}

int CPhotoThumbPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The slide show: the current picture over the whole screen, then the
    // kept slide show from it, or the first interval when none is kept
    // (nothing without a current picture).
    if (code == SSV_SLIDESHOW && kind == AEV_DEFAULT) {
        if (m_pModel && !m_pModel->Targets().GetCurrentTargetName().IsEmpty()) {
            CMediaRecord* files = FacesOf(m_pModel).record;
            const BYTE* record = files ? files->GetPayload() : nullptr;
            // A non-zero slide interval in the photo record marks a kept slide show.
            const BOOL kept = record && RecordWord(record, PHREC_SLIDEMS) != 0;
            // The picture page action is pushed first, then the slide action.
            PushGlobalAction(MSC_SHOWPAGEB, AEV_DEFAULT, 0);
            PushGlobalAction(kept ? static_cast<int>(PHV_RESUMESLIDES) : static_cast<int>(SSV_SLIDESHOW), AEV_DEFAULT,
                             0);
        }
        // The button is consumed here even without a current picture, so the play list never sees
        // it.
        return 1;
    }
    return CPlayListPage::ActionIsInvoked(code, kind, param);
}
