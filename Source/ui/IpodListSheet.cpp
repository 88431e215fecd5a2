/*
 * Builds and runs the paged list screen of a browse-tree model. OnCreate lays out the indicator
 * bar, title, back button, playing labels, up-folder and page buttons, page labels, a four-row
 * list and a position bar. Keys heard through m_keys arrive in ActionIsInvoked: row keys move the
 * current entry, and page keys are pushed as the IPL_PAGEUP or IPL_PAGEDOWN command, whose cases
 * run PageUp or PageDown. m_nCurrentPage and m_nPageCount are set only by ShowPage, fed from the
 * model on attach or from the list's scroll notices, and the paging arithmetic reads them back.
 * Choosing an entry opens a child list, climbs to the parent, or has the model select and play,
 * after which the back command is pushed.
 */
#include "Source/ui/IpodListSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/SliderBar.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/BrowseTree.h"
#include "Source/devices/DataNode.h"
#include "Source/models/IpodModel.h"
#include "Source/ui/PictureParts.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/StatusIndicators.h"

#include <new>
#include <string>

namespace {

// Color key for the list's bitmaps: KeyedPicture and the row bars set it, so pixels of this color
// are not drawn.
constexpr COLORREF kIpodListTransparent = 0xFF00FF;
constexpr DWORD kListStyle = IXLS_PAGED | IXLS_WRAP | IXLS_KEEPINVIEW | IXLS_OWNINPUT | IXLS_MOVEPIXELS;

// Fonts (slots of the unit's font index array).
constexpr int kRowFont = 61;        // 24 px white: a row
constexpr int kPlayingRowFont = 62; // 24 px yellow: the row that plays
constexpr int kPlayInfoFont = 36;   // 18 px white: the list that plays
constexpr int kPlayTitleFont = 41;  // 19 px white: the title that plays
constexpr int kFolderFont = 52;     // 22 px white: the folder shown
// Same slot as kPlayInfoFont, so the page labels and the playing-list label share one font.
constexpr int kPageFont = 36;       // 18 px white: page number and count

// Joins the picture folder and a file name by literal concatenation, so each path below is a
// compile-time constant.
#define IPOD_PICTURE(name) u"\\NAND\\Wren\\Images\\ipod\\" name

constexpr const WCHAR* kMusicIcon = IPOD_PICTURE("ipod_list_musicicon.bmp");
constexpr const WCHAR* kVideoIcon = IPOD_PICTURE("ipod_list_videoicon.bmp");
constexpr const WCHAR* kFolderIcon = IPOD_PICTURE("ipod_list_foldericon.bmp");
constexpr const WCHAR* kFocus = IPOD_PICTURE("long_list_focus.png");
constexpr const WCHAR* kRowBar = IPOD_PICTURE("ipod_listbar_all.bmp");
constexpr const WCHAR* kIpodListTitle = IPOD_PICTURE("ipod_main_title_bg.bmp");
constexpr const WCHAR* kIpodListBack = u"\\NAND\\Wren\\Images\\Multi media\\back_all.bmp";
constexpr const WCHAR* kPanel = IPOD_PICTURE("ipod_list_subbg.bmp");
constexpr const WCHAR* kMusicPlaying = IPOD_PICTURE("ipod_list_music_playicon.bmp");
constexpr const WCHAR* kVideoPlaying = IPOD_PICTURE("ipod_list_video_playicon.bmp");
constexpr const WCHAR* kUpFolder = IPOD_PICTURE("ipod_upfol_all.bmp");
constexpr const WCHAR* kPageUp = IPOD_PICTURE("ipod_listup_all.bmp");
constexpr const WCHAR* kPageDown = IPOD_PICTURE("ipod_listdw_all.bmp");
constexpr const WCHAR* kFolderShown = IPOD_PICTURE("ipod_folder_icon.bmp");
constexpr const WCHAR* kScroll = IPOD_PICTURE("ipod_scr.bmp");

#undef IPOD_PICTURE

// Loads a one-frame picture and sets the sheet's color key on it; returns null when loading fails,
// and the caller takes the returned reference.
IxImage* KeyedPicture(const WCHAR* path)
{
    IxImage* image = LoadPicture(path, 1);
    if (image)
        image->Control(IXIC_COLORKEY, kIpodListTransparent);
    return image;
}

// A box by its place and size.
RECT IpodListBox(int x, int y, int width, int height)
{
    // Width and height are added to the corner: IpodListBox(0, 75, 800, 405) gives {0, 75, 800,
    // 480}.
    return RECT{x, y, x + width, y + height};
}

// The image is adopted first, so it is released if the button cannot be allocated; Detach then
// hands its reference to the button. On allocation failure nothing is added.
void AddButton(IxView* view, int id, const RECT& box, const WCHAR* picture, int frames, DWORD flags)
{
    auto image = IxAdopt(LoadPicture(picture, frames));
    auto* button = new (std::nothrow) IxStateButton(0, 0);
    if (!button)
        return;
    // The whole button takes the touch, not only its drawn pixels.
    IxElementParams params = PlaceElement(id, box, IXF_HITCLIENT | flags);
    button->Create(&params);
    if (image)
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(image.Detach()));
    view->AddChild(button);
}

// A static text in the given box, with the font of the given slot; nothing is added if allocation
// fails.
void AddLabel(IxView* view, int id, const RECT& box, DWORD flags, int fontSlot)
{
    auto* label = new (std::nothrow) IxStaticText;
    if (!label)
        return;
    IxElementParams params = PlaceElement(id, box, flags);
    label->Create(&params);
    label->SetProperty(IXP_FONT, PopupFont(fontSlot));
    view->AddChild(label);
}

// Decimal digits widened one by one to UTF-16, which is enough because std::to_string gives only
// ASCII: 12 becomes u"12".
IxString IpodListNumber(int value)
{
    const std::string digits = std::to_string(value);
    return IxString(std::u16string(digits.begin(), digits.end()).c_str());
}

// The held keys the sheet hears by subscription.
constexpr int kHeldKeys[] = {KEY_REMOTE_LEFTUPHELD,    KEY_REMOTE_LEFTDOWNHELD, KEY_REMOTE_RIGHTUPHELD,
                             KEY_REMOTE_RIGHTDOWNHELD, FID_EXT_SEEKUPHELD,      FID_EXT_SEEKDOWNHELD};

// A short press that ended, or a repeat while held, counts as a press; other kinds do not move the
// list.
bool IsPress(int kind)
{
    return kind == AEV_SHORTEND || kind == AEV_HOLDREPEAT;
}

} // namespace

// Page buttons are heard with AEV_DEFAULT, the bezel keys with kind 0, and the held keys by
// subscription. OnEvent passes every event to m_keys.Follow, which ties this listening to attach
// and detach.
CiPodListSheet::CiPodListSheet(CiPodModel* model) : CModelListSheet(model), m_pIpod(model)
{
    SetFlags(IXF_CREATEONACTIVATE, 0); // built when it is first shown
    for (int id : {IPL_PAGEUP, IPL_PAGEDOWN})
        m_keys.Hear(id, AEV_DEFAULT);
    for (int id : {FID_EXT_ROWUP, FID_EXT_ROWDOWN, FID_EXT_RIGHT, FID_EXT_LEFT, FID_EXT_ENTER})
        m_keys.Hear(id, 0);
    m_keys.Subscribe(kHeldKeys);
}

CiPodListSheet::~CiPodListSheet() {}

// Chooses video or music icons; FALSE when there is no model.
BOOL CiPodListSheet::IsVideo() const
{
    return m_pModel && m_pModel->GetModelId() == MODELID_IPODVIDEO;
}

// The base sheet's result is returned whatever happens to the children below; a child that cannot
// be allocated is simply left out.
int CiPodListSheet::OnCreate(const IxElementParams* params)
{
    const int result = CModelListSheet::OnCreate(params);
    const BOOL video = IsVideo();
    if (auto* bar = new (std::nothrow) CIndicatorBar) {
        IxElementParams place = PlaceElement(0, IpodListBox(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight), 0);
        bar->Create(&place);
        AddChild(bar);
    }
    AddPictureElement(this, 0, IpodListBox(0, 6, 183, 62), LoadPicture(kIpodListTitle, 1));
    AddButton(this, IPL_BACK, IpodListBox(669, 11, 125, 54), kIpodListBack, 2, IXF_INVALIDATEALL);
    AddPictureElement(this, 0, IpodListBox(0, 75, 800, 405), LoadPicture(kPanel, 1));
    // The playing icon beside the two playing labels, picked by the model kind.
    AddPictureElement(this, 0, IpodListBox(175, 86, 20, 49), KeyedPicture(video ? kVideoPlaying : kMusicPlaying));
    AddLabel(this, IPL_PLAYINFO, IpodListBox(210, 86, 500, 18), IXF_VCENTER, kPlayInfoFont);
    AddLabel(this, IPL_PLAYTITLE, IpodListBox(210, 111, 500, 24), IXF_VCENTER, kPlayTitleFont);
    AddButton(this, MLS_UPBUTTON, IpodListBox(38, 154, 95, 59), kUpFolder, 3, IXF_INVALIDATEALL);
    AddButton(this, IPL_PAGEUP, IpodListBox(38, 219, 95, 74), kPageUp, 3, IXF_INVALIDATEALL);
    AddButton(this, IPL_PAGEDOWN, IpodListBox(38, 379, 95, 74), kPageDown, 3, 0);
    AddLabel(this, IPL_PAGENUMBER, IpodListBox(41, 302, 73, 20), IXF_VCENTER, kPageFont);
    AddLabel(this, IPL_PAGECOUNT, IpodListBox(57, 348, 73, 20), IXF_VCENTER | IXF_HEND, kPageFont);
    AddPictureElement(this, 0, IpodListBox(178, 167, 36, 36), KeyedPicture(kFolderShown));
    AddLabel(this, MLS_FOLDERTEXT, IpodListBox(235, 173, 500, 24), IXF_VCENTER, kFolderFont);

    // The list builds IPL_ROWS + 1 row elements, five in all, each one IPL_ROWS-th of the content
    // height (a content 228 high gives rows 57 high). A row that cannot be allocated is skipped.
    if (auto* list = new (std::nothrow) CModelListCtrl(m_pModel, IPL_ROWS, kListStyle)) {
        IxElementParams place = PlaceElement(MLS_LIST, IpodListBox(160, 217, 604, 228), 0);
        list->Create(&place);
        list->SetUpEntry(FALSE); // the up-folder button stands for it
        list->SetItemData(MLI_ITEM, KeyedPicture(video ? kVideoIcon : kMusicIcon));
        list->SetItemData(MLI_FOLDER, KeyedPicture(kFolderIcon));
        // The focus picture is decoded at once instead of on first draw.
        list->SetItemData(IXLIMG_CURRENT, new (std::nothrow) IxDecodedImage(kFocus, IXLM_NOW));
        const RECT content = list->GetContentRect();
        const int width = content.right - content.left;
        const int height = (content.bottom - content.top) / IPL_ROWS;
        for (int i = 0; i <= IPL_ROWS; ++i) {
            auto* row = new (std::nothrow) CModelListRow;
            if (!row)
                continue;
            row->SetRectNow(RECT{0, 0, width, height});
            row->SetFlags(IXF_DIRECTNOTIFY, 0);
            // Each row loads its own two-frame bar and keys it; a row whose bar fails to load has
            // no background.
            if (IxImage* bar = LoadPicture(kRowBar, 2)) {
                bar->Control(IXIC_COLORKEY, kIpodListTransparent);
                row->SetBackground(bar);
            }
            // Icon column from x 18 to 54, text from x 75 to 575; the second font draws the row
            // that plays.
            row->Build(RECT{18, 0, 18 + 36, height}, RECT{75, 0, 75 + 500, height}, PopupFont(kRowFont),
                       PopupFont(kPlayingRowFont));
            list->AddItemElement(row);
        }
        AddChild(list);
    }
    if (auto* bar = new (std::nothrow) IxSliderBar(TRUE, 300, -1, 0, 0)) {
        IxElementParams place = PlaceElement(IPL_POSITIONBAR, IpodListBox(144, 218, 7, 233), 0);
        bar->Create(&place);
        bar->SetProperty(IXP_SLIDERTHUMB, reinterpret_cast<LPARAM>(LoadPicture(kScroll, 1)));
        AddChild(bar);
        // Set after AddChild. A value of 0 packs a range of 0 and a position of 0, one page at the
        // top, until ShowPage sets the real values.
        bar->SetProperty(IXP_SLIDERRANGEVALUE, 0);
    }
    return result;
}

LRESULT CiPodListSheet::OnEvent(int code, LPARAM param)
{
    // Runs for every event, so the keys are heard only while the sheet is attached.
    m_keys.Follow(this, code);
    // The page labels are filled from the model before the base class handles the attach; the
    // kernel check skips this when no kernel exists.
    if (code == IXEV_ATTACHED && IxGetKernel())
        UpdatePage();
    const LRESULT result = CModelListSheet::OnEvent(code, param);
    if (code == IXEV_ATTACHED && m_pModel) {
        // The list opens at the entry the model stands on.
        if (CModelListCtrl* list = GetList()) {
            const int current = m_pModel->GetTrackNumber();
            // The model's index is shown as current only when the list shows the node the model
            // plays from; otherwise the list keeps its own position.
            if (current >= 0 && list->GetNode() == m_pModel->GetTargetNode())
                list->SetCurrentIndex(list->IndexOfEntry(current), TRUE, TRUE);
            // The list the model stands on may never have been fetched (the
            // model played from it without browsing it): it is fetched now.
            CDataNode* node = list->GetNode();
            const devices::IxBrowseTree* tree = m_pModel->Browse().GetTree();
            if (node && tree && !tree->IsComplete(node))
                m_pModel->Browse().LoadNode(node);
        }
    }
    return result;
}

int CiPodListSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Every action, handled here or not, is first given to MarkKeyRepaint.
    MarkKeyRepaint(code, kind);
    switch (code) {
    case FID_EXT_ROWUP:
    case FID_EXT_ROWDOWN:
    case FID_EXT_LEFT:
    case FID_EXT_RIGHT:
    case FID_EXT_ENTER:
    case KEY_REMOTE_LEFTUPHELD:
    case KEY_REMOTE_LEFTDOWNHELD:
    case KEY_REMOTE_RIGHTUPHELD:
    case KEY_REMOTE_RIGHTDOWNHELD:
    case FID_EXT_SEEKUPHELD:
    case FID_EXT_SEEKDOWNHELD:
        // A non-press of a bezel key falls through to the playing check and the base class. A
        // non-press of any other key in this group is consumed here. The test is a range of codes,
        // so it relies on the held keys' codes lying outside FID_EXT_ROWUP..FID_EXT_ENTER.
        if (!IsPress(kind)) {
            // The held keys' other kinds are taken without effect; the
            // remote's go on.
            if (code >= FID_EXT_ROWUP && code <= FID_EXT_ENTER)
                break;
            return 1;
        }
        // Up keys step back one row and down keys forward one. Left, right-up and seek-up push
        // page up; right, right-down and seek-down push page down. Enter pushes play-current.
        switch (code) {
        case FID_EXT_ROWUP:
        case KEY_REMOTE_LEFTUPHELD:
            MoveCurrent(IXLI_PREVIOUS);
            break;
        case FID_EXT_ROWDOWN:
        case KEY_REMOTE_LEFTDOWNHELD:
            MoveCurrent(IXLI_NEXT);
            break;
        case FID_EXT_LEFT:
        case KEY_REMOTE_RIGHTUPHELD:
        case FID_EXT_SEEKUPHELD:
            PushGlobalAction(IPL_PAGEUP, AEV_DEFAULT, 0);
            break;
        case FID_EXT_RIGHT:
        case KEY_REMOTE_RIGHTDOWNHELD:
        case FID_EXT_SEEKDOWNHELD:
            PushGlobalAction(IPL_PAGEDOWN, AEV_DEFAULT, 0);
            break;
        default:
            PushGlobalAction(MLS_PLAYCURRENT, AEV_DEFAULT, 0);
            break;
        }
        return 1;
    // Reached from the page button and from the command pushed above.
    case IPL_PAGEUP:
        PageUp();
        return 1;
    case IPL_PAGEDOWN:
        PageDown();
        return 1;
    case MLS_LIST:
        // The scroll notice also goes on to the base class after the page display is refreshed.
        if (kind == AEV_LISTSCROLL)
            UpdatePage(param);
        break;
    default:
        break;
    }
    // A title, play-outcome or node-complete notice under the model's own action id refreshes the
    // playing labels before the base class sees it.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))
        && (kind == AUXN_TITLE || kind == AUXN_PLAYOUTCOME || kind == AUXN_NODECOMPLETE))
        ShowPlaying();
    return CModelListSheet::ActionIsInvoked(code, kind, param);
}

void CiPodListSheet::PageUp()
{
    if (CModelListCtrl* list = GetList())
        list->SetProperty(IXP_LISTBYLINES, -1);
    // Page 1 wraps to the last page: with 3 pages, page 1 goes to entry 3*4-4 = 8, and page 3 goes
    // to (3-2)*4 = 4.
    MoveCurrent(m_nCurrentPage == 1 ? m_nPageCount * IPL_ROWS - IPL_ROWS : (m_nCurrentPage - 2) * IPL_ROWS);
}

void CiPodListSheet::PageDown()
{
    if (CModelListCtrl* list = GetList())
        list->SetProperty(IXP_LISTBYLINES, 1);
    // The last page wraps to entry 0: with 3 pages, page 3 goes to 0 and page 2 goes to 2*4 = 8.
    MoveCurrent(m_nCurrentPage == m_nPageCount ? 0 : m_nCurrentPage * IPL_ROWS);
}

void CiPodListSheet::UpdatePage()
{
    // With no model this shows ShowPage(0, 0): (0-1)/4 truncates to 0, giving page 1 of 1.
    ShowPage(m_pModel ? m_pModel->GetTrackNumber() : 0, m_pModel ? m_pModel->GetTrackTotal() : 0);
}

void CiPodListSheet::UpdatePage(LPARAM notice)
{
    // The notice carries the first row and the count less a page in signed
    // 16-bit halves: a longer list (an iPod holds tens of thousands of
    // songs) is read from the list itself.
    CModelListCtrl* list = GetList();
    // A count above 0x7FFF does not fit a signed 16-bit half, so the list's own top index and
    // count are used.
    if (list && list->GetCount() > 0x7FFF) {
        ShowPage(list->GetTopIndex(), list->GetCount());
        return;
    }
    const int first = static_cast<SHORT>(notice & 0xFFFF);
    // The high half is the count less IPL_ROWS; IPL_ROWS is added back. A low half of 8 and a high
    // half of 6 give first 8 and count 10, that is page 3 of 3.
    const int count = static_cast<SHORT>((notice >> 16) & 0xFFFF) + IPL_ROWS;
    ShowPage(first, count);
}

void CiPodListSheet::ShowPage(int first, int count)
{
    // One-based pages of IPL_ROWS entries: first 5 gives page 2; count 9 gives 3 pages and count 8
    // gives 2.
    m_nCurrentPage = first / IPL_ROWS + 1;
    m_nPageCount = (count - 1) / IPL_ROWS + 1;
    SetChildText(this, IPL_PAGENUMBER, IpodListNumber(m_nCurrentPage), TRUE);
    SetChildText(this, IPL_PAGECOUNT, IpodListNumber(m_nPageCount), TRUE);
    // The position bar gets the last page index in the low half and the current page index in the
    // high half: page 2 of 3 packs as 0x00010002.
    if (IxElement* bar = FindElement(IXFIND_ID, IPL_POSITIONBAR, nullptr, this, this))
        bar->SetProperty(IXP_SLIDERRANGEVALUE,
                         static_cast<LPARAM>(((m_nPageCount - 1) & 0xFFFF) | ((m_nCurrentPage - 1) & 0xFFFF) << 16));
}

void CiPodListSheet::ShowPlaying()
{
    IxString list;
    IxString title;
    // Both labels are emptied when there is no model or it is not active; the list name comes from
    // the node it plays from.
    if (m_pIpod && m_pIpod->IsActiveState()) {
        if (CDataNode* target = m_pIpod->GetTargetNode())
            list = target->GetName();
        title = m_pIpod->GetTitle();
    }
    SetChildText(this, IPL_PLAYINFO, list, TRUE);
    SetChildText(this, IPL_PLAYTITLE, title, TRUE);
}

void CiPodListSheet::UpdateList()
{
    CModelListSheet::UpdateList();
    // The root's own name is the bridge's; the driver reads the device's.
    CModelListCtrl* list = GetList();
    // At the root the folder label reads a fixed name instead of the name the base class set.
    if (list && m_pModel && list->GetNode() && list->GetNode() == m_pModel->GetRoot())
        SetFolderText(IxString(u"iPod"));
    // Refreshed on every list update, so the playing labels follow the browsing.
    ShowPlaying();
}

void CiPodListSheet::EnableButtons(BOOL up, BOOL page, BOOL play)
{
    CModelListSheet::EnableButtons(up, page, play);
    // Both page buttons follow the one page flag that the base class also receives.
    SetChildEnabled(this, IPL_PAGEUP, page, TRUE);
    SetChildEnabled(this, IPL_PAGEDOWN, page, TRUE);
}

void CiPodListSheet::SelectEntry(BOOL toParent, int index)
{
    CModelListCtrl* list = GetList();
    // Going up clears the selection and refreshes the list. When the current node has a parent,
    // that parent becomes current, the scroll is reset and the list is refreshed again. At a node
    // with no parent, or with no node, the model reloads the node instead.
    if (toParent) {
        if (list)
            list->SetSelectedIndex(-1, FALSE, FALSE);
        UpdateList();
        CDataNode* node = m_pModel ? m_pModel->GetCurrentNode() : nullptr;
        if (node && node->GetParent()) {
            m_pModel->SetCurrentNode(node->GetParent());
            if (list)
                list->ScrollTo(IxListView::kIxListReset, 0, FALSE, FALSE);
            UpdateList();
        } else if (m_pModel) {
            m_pModel->Browse().LoadNode(node);
        }
        return;
    }
    if (!m_pIpod)
        return;
    CDataNode* node = m_pIpod->GetCurrentNode();
    // An index inside the current node's children opens a further list through the base class. Any
    // other index, or no node, is passed to the model's select, and the back command is pushed
    // only when that call reports success.
    if (node && index >= 0 && index < node->GetChildCount()) {
        // A further list opens.
        CModelListSheet::SelectEntry(FALSE, index);
        return;
    }
    if (m_pIpod->IPodSelectAndReshuffle(node, index, TRUE))
        PushGlobalAction(IPL_BACK, AEV_DEFAULT, 0);
}
