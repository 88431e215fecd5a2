/*
 * Builds the play list page for a music or movie model: backgrounds and widths chosen by IsMusic,
 * folder and number texts, the indicator bar, a file list of PLP_ROWS rows, back, paging and
 * storage buttons and, for music only, an album-art panel. Input comes two ways: m_keys hears the
 * paging and storage buttons and the unit's keys, which ActionIsInvoked turns into global actions
 * or list scrolls, while the list's click notices come through OnChildNotify and are re-sent as an
 * MFV_LIST action to the base page. On attach an empty shared folder string is filled from the
 * current file's folder, and once the children are attached the art panel gets the current file's
 * name.
 */
#include "Source/screens/media/PlayListPage.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ServiceCodes.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/MediaModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/MediaFileList.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/StatusIndicators.h"

#include <initializer_list>
#include <new>

namespace {

using namespace mediafont;

bool IsKeyKind(int kind)
{
    // Only these press kinds make a key act; ActionIsInvoked swallows every other kind.
    return kind == AEV_SHORTPRESS || kind == AEV_LONGPRESS || kind == AEV_HOLDREPEAT;
}

} // namespace

CPlayListPage::CPlayListPage(MMediaModel* model, IxString* folder) : CMediaListPage(model, folder)
{
    // The browsed folder's own name ends the text.
    m_strFolderPattern = IxString(u"<dev><dir>\\<last>");
    // The on-screen buttons are heard with AEV_DEFAULT, the unit's keys below with kind 0; Follow
    // in OnEvent ties their hearing to the page's events.
    for (int id : std::initializer_list<int>{PLP_PAGEUP, PLP_PAGEDOWN, PLP_UP, PLP_DOWN, MUS_STORAGEBUTTON})
        m_keys.Hear(id, AEV_DEFAULT);
    for (int id : std::initializer_list<int>{MUS_KEY_SEEKUP, MUS_KEY_SEEKDOWN, MUS_KEY_SWNEXT, MUS_KEY_SWPREVIOUS,
                                             MUS_KEY_ENCUP, MUS_KEY_ENCDOWN, MUS_KEY_ENCRIGHT, MUS_KEY_ENCLEFT,
                                             MUS_KEY_ENCPRESS, MUS_KEY_NEXT, MUS_KEY_PREVIOUS})
        m_keys.Hear(id, 0);
}

BOOL CPlayListPage::IsMusic() const
{
    // False without a model, so such a page gets the movie layout.
    return m_pModel && m_pModel->GetModelId() == MODELID_MUSIC;
}

int CPlayListPage::OnCreate(const IxElementParams* params)
{
    // Children are built after the view itself is created, then ProbeChildren runs over them.
    const int r = IxView::OnCreate(params);
    Build();
    ProbeChildren();
    return r;
}

void CPlayListPage::Build()
{
    const BOOL music = IsMusic();
    if (music) {
        // The music background spans all 800 pixels; the movie one stops at 661, leaving a
        // 139-wide strip where the storage button sits.
        AddMediaPicture(this, 0, MediaBox(0, 75, 800, 405),
                        MediaPicture(MultiMediaPath(u"audio_play list_bg.bmp").Text(), 1));
    } else {
        AddMediaPicture(this, 0, MediaBox(0, 75, 661, 405),
                        MediaPicture(MultiMediaPath(u"video_play list_bg.bmp").Text(), 1));
        AddMediaPicture(this, 0, MediaBox(661, 75, 139, 405),
                        MediaPicture(u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_1.bmp", 1));
    }
    AddMediaText(this, MFV_FOLDERTEXT, MediaBox(38, 106, 450, 34), FONT_TITLE);
    AddMediaText(this, MVC_NUMBER, MediaBox(music ? 483 : 531, 106, 100, 34), FONT_SMALL, IXF_VCENTER | IXF_HEND);
    AddIndicatorBar();
    AddMediaPicture(this, 0, MediaBox(0, 6, 183, 62),
                    MediaPicture(MultiMediaPath(u"play list_title_bg.bmp").Text(), 1));
    // The list starts at x 84: music's 502 ends at 586, before the art panel at 613; the movie's
    // 552 ends at 636, before the strip at 661.
    AddFileList(music ? 502 : 552);
    AddMediaButton(this, PLP_BACK, MediaBox(669, 11, 125, 54), MediaPicture(MultiMediaPath(u"back_all.bmp").Text(), 2));
    AddPagingButtons();
    AddMediaButton(this, MUS_STORAGEBUTTON, MediaBox(661, 75, 139, 68),
                   MediaPicture(MultiMediaPath(u"device_all.bmp").Text(), 2));
    if (music) {
        // Made only for music; a failed allocation leaves no MVC_TAG element, which OnEvent's
        // lookup tolerates.
        auto* art = new (std::nothrow) CMusicTagPanel(1, u"__CurrentTag.tmg_", u"audio_play list_album.bmp");
        if (art) {
            IxElementParams place{};
            place.Clear();
            place.Set(613, 197, 163, 163, MVC_TAG, 0);
            art->Create(&place);
            AddChild(art);
        }
    }
}

void CPlayListPage::AddFileList(int width)
{
    auto* list
        = new (std::nothrow) CMediaFileListCtrl(m_pModel, PLP_ROWS, IXLS_KEEPINVIEW | IXLS_MOVEPIXELS | IXLS_OWNINPUT);
    if (list) {
        IxElementParams place{};
        place.Clear();
        // Height is PLP_ROWS * PLP_ROWHEIGHT, 6 * 50 = 300, so the list runs from y 154 to 454.
        place.Set(84, 154, width, PLP_ROWS * PLP_ROWHEIGHT, MFV_LIST, 0);
        list->Create(&place);
        list->SetParentText(IxString(u".."));
        list->SetFonts(MediaFont(FONT_ROW), MediaFont(FONT_ROW));
        // Makes PLP_ROWS + 1 row elements, seven for six rows; a row that cannot be allocated is
        // skipped, leaving the list fewer.
        for (int i = 0; i <= PLP_ROWS; ++i) {
            auto* row = new (std::nothrow) CMediaFileListItem;
            if (!row)
                continue;
            row->SetRectNow(RECT{0, 0, width, PLP_ROWHEIGHT});
            row->SetFlags(IXF_VCENTER, 0);
            // For music's width of 502 the text is 439 wide from x 55, ending at 494.
            RECT text{55, 0, width - 63, PLP_ROWHEIGHT}; // x, y, width, height
            row->SetProperty(IXP_TEXTRECT, reinterpret_cast<LPARAM>(&text));
            list->AddItemElement(row);
        }
        AddChild(list);
    }
}

void CPlayListPage::AddIndicatorBar()
{
    auto* bar = new (std::nothrow) CIndicatorBar;
    if (bar) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight, 0, 0);
        bar->Create(&place);
        AddChild(bar);
    }
}

void CPlayListPage::AddPagingButtons()
{
    const struct {
        int id;
        const WCHAR* file;
        int y;
    } paging[] = {{PLP_PAGEUP, u"video_page_up_all.bmp", 154},
                  {PLP_UP, u"video_up_all.bmp", 229},
                  {PLP_DOWN, u"video_down_all.bmp", 304},
                  {PLP_PAGEDOWN, u"video_page_down_all.bmp", 379}};
    // Four 66x75 buttons stacked from y 154 to 454, the same span as the list.
    for (const auto& b : paging)
        AddMediaButton(this, b.id, MediaBox(17, b.y, 66, 75), MediaPicture(MultiMediaPath(b.file).Text(), 2));
}

LRESULT CPlayListPage::OnEvent(int code, LPARAM param)
{
    // Filled only while empty, so a folder the screen already set is kept.
    if (code == IXEV_ATTACHED && m_pFolder && m_pFolder->IsEmpty() && m_pModel)
        *m_pFolder = CMediaFileListCtrl::FolderOf(m_pModel->Targets().GetCurrentTargetName());
    m_keys.Follow(this, code);
    if (code == IXEV_CHILDRENATTACHED && m_pModel) {
        // The art panel gets the current file's name only once the children are attached, when it
        // can be found.
        if (IxElement* art = FindElement(IXFIND_ID, MVC_TAG, nullptr, this, this)) {
            const IxString current = m_pModel->Targets().GetCurrentTargetName();
            art->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&current));
        }
    }
    return CMediaListPage::OnEvent(code, param);
}

int CPlayListPage::OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin)
{
    // Only clicks from the list are taken over; data is read as an IxNoticeRecord and its lValue
    // becomes the action's param.
    if (kind == IXCN_NOTICE && data && sender && sender->GetId() == MFV_LIST) {
        const auto* notice = reinterpret_cast<const IxNoticeRecord*>(data);
        if (IxActionKind(notice->dwWord) == AEV_CLICK) {
            ActionIsInvoked(MFV_LIST, AEV_DEFAULT, notice->lValue);
            return 1;
        }
    }
    return CMediaListPage::OnChildNotify(kind, data, sender, origin);
}

void CPlayListPage::ScrollRows(int rows)
{
    if (IxElement* list = FindElement(IXFIND_ID, MFV_LIST, nullptr, this, this))
        list->SetProperty(IXP_LISTBYLINES, rows);
}

int CPlayListPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (IsKeyAction(code) || code == MUS_KEY_NEXT || code == MUS_KEY_PREVIOUS) {
        // Hold start, long press and default kinds mark the whole page for update even when
        // nothing else follows.
        if (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT)
            IxKernel::MarkUpdateAll(this);
        if (!IsKeyKind(kind))
            return 1; // the other kinds of the keys are taken without effect
        // Keys are not handled here but re-posted as global actions with AEV_DEFAULT; PLP_UP and
        // PLP_DOWN are codes this page hears, which the switch below maps to one-row scrolls.
        switch (code) {
        case MUS_KEY_SEEKUP:
        case MUS_KEY_ENCUP:
            PushGlobalAction(MFV_KEYOPEN, AEV_DEFAULT, 0);
            return 1;
        case MUS_KEY_SEEKDOWN:
        case MUS_KEY_ENCDOWN:
            PushGlobalAction(MFV_KEYNEXT, AEV_DEFAULT, 0);
            return 1;
        case MUS_KEY_NEXT:
        case MUS_KEY_ENCLEFT:
        case MUS_KEY_SWNEXT:
            PushGlobalAction(PLP_UP, AEV_DEFAULT, 0);
            return 1;
        case MUS_KEY_PREVIOUS:
        case MUS_KEY_ENCRIGHT:
        case MUS_KEY_SWPREVIOUS:
            PushGlobalAction(PLP_DOWN, AEV_DEFAULT, 0);
            return 1;
        case MUS_KEY_ENCPRESS:
            // The encoder press acts only on a short press; its long press and hold repeat are
            // consumed.
            if (kind == AEV_SHORTPRESS)
                PushGlobalAction(MFV_KEYPREVIOUS, AEV_DEFAULT, 0);
            return 1;
        default:
            return 1;
        }
    }
    // The scroll codes act on any kind that reaches here; only the storage button checks for
    // AEV_DEFAULT.
    switch (code) {
    case PLP_UP:
        ScrollRows(-1);
        return 1;
    case PLP_DOWN:
        ScrollRows(1);
        return 1;
    case PLP_PAGEUP:
        ScrollRows(-PLP_ROWS);
        return 1;
    case PLP_PAGEDOWN:
        ScrollRows(PLP_ROWS);
        return 1;
    case MUS_STORAGEBUTTON:
        if (kind == AEV_DEFAULT)
            OpenMediaStorageBar(this, m_pModel);
        return 1;
    default:
        return CMediaListPage::ActionIsInvoked(code, kind, param);
    }
}
