/*
 * Lists a DVD disc's browse tree as folder and file rows and plays the file chosen. CDVDFileRow
 * shows one entry with its icon and a check mark. CDVDFileList counts a node's sub-folders first
 * and its files after them, and keeps the chosen file together with the tree number.
 * CDVDTitleListSheet builds the page, turns keys into row moves, page scrolls and play actions,
 * and updates the page text from the model. Attaching asks the deck for the list; choosing a file
 * stops scan and repeat-one before the deck is told to play it, and may then switch to the film or
 * photo page.
 */
#include "Source/screens/media/dvd/DVDTitleListSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/SourceModelCodes.h"
#include "Source/devices/DataNode.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/dvd/DVDLibTextPattern.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/ui/PictureParts.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/StatusIndicators.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

#include <new>

namespace {

// Pixels of this colour are left undrawn in pictures loaded through DvdTitleListKeyedPicture.
constexpr COLORREF kDvdTitleListTransparent = 0xFF00FF;
constexpr DWORD kDvdTitleListListStyle = IXLS_PAGED | IXLS_WRAP | IXLS_KEEPINVIEW | IXLS_OWNINPUT | IXLS_MOVEPIXELS;
constexpr DWORD kDvdTitleListButtonFlags = IXF_HITCLIENT | IXF_INVALIDATEALL;

// Fonts (slots of the unit's font index array).
constexpr int kDvdTitleListRowFont = 61;    // 24 px white: a row
constexpr int kDvdTitleListFolderFont = 52; // 22 px white: the folder shown
constexpr int kDvdTitleListPageFont = 36;   // 18 px white: the page text
// The disc kinds (status 87, part 1) of the movie and photo pages.
constexpr int kMovieDisc = 6;
// Passed to DvdPageOffset in ShowChosenKind to find the page a film or photo opens on.
constexpr int kPhotoDisc = 7;

// Each macro joins a folder prefix and a name into one literal; both are undefined after the
// paths.
#define DVD_PICTURE(name) u"\\NAND\\Wren\\Images\\DVD\\" name
#define MEDIA_PICTURE(name) u"\\NAND\\Wren\\Images\\Multi media\\" name

constexpr const WCHAR* kDvdTitleListFolderIcon = DVD_PICTURE("Photo_folder_icon.bmp");
constexpr const WCHAR* kMovieIcon = DVD_PICTURE("movie_small_icon.bmp");
constexpr const WCHAR* kSongIcon = DVD_PICTURE("audio_small_icon.bmp");
constexpr const WCHAR* kPictureIcon = DVD_PICTURE("Photo_small_icon.bmp");
constexpr const WCHAR* kDvdTitleListBackground = DVD_PICTURE("DVD_VCD_basic_BG1.BMP");
constexpr const WCHAR* kDvdTitleListTitle = DVD_PICTURE("DVD_title_multi.bmp");
constexpr const WCHAR* kDvdTitleListPanel = MEDIA_PICTURE("video_play list_bg.bmp");
constexpr const WCHAR* kDvdTitleListRowBar = MEDIA_PICTURE("long_list_play.bmp");
constexpr const WCHAR* kRowPressed = MEDIA_PICTURE("long_list_touch.bmp");
constexpr const WCHAR* kCheck = MEDIA_PICTURE("check_all.bmp");
constexpr const WCHAR* kDvdTitleListBack = MEDIA_PICTURE("back_all.bmp");
constexpr const WCHAR* kDvdTitleListPageUp = u"\\NAND\\Wren\\Images\\Bluetooth\\list_page_longup_all.bmp";
constexpr const WCHAR* kDvdTitleListPageDown = u"\\NAND\\Wren\\Images\\Bluetooth\\list_page_longdown_all.bmp";

#undef DVD_PICTURE
#undef MEDIA_PICTURE

// The check mark's frames: off, on (the strip has two more).
constexpr int kCheckFrames = 4;

// A picture that fails to load comes back null with no key set, and callers add it as it is.
IxImage* DvdTitleListKeyedPicture(const WCHAR* path, int frames)
{
    IxImage* image = LoadPicture(path, frames);
    if (image)
        image->Control(IXIC_COLORKEY, kDvdTitleListTransparent);
    return image;
}

// Built from origin and size: (11, 6, 38, 38) gives left 11, top 6, right 49, bottom 44.
RECT DvdTitleListBox(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

void DvdTitleListAddButton(IxView* view, int id, const RECT& box, const WCHAR* picture)
{
    IxImage* image = LoadPicture(picture, 2);
    auto* button = new (std::nothrow) IxStateButton(0, 0);
    // If the button cannot be allocated, the loaded picture is released here; a picture that
    // failed to load leaves the button without a background.
    if (!button) {
        if (image)
            image->Release();
        return;
    }
    IxElementParams params = PlaceElement(id, box, kDvdTitleListButtonFlags);
    button->Create(&params);
    if (image)
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(image));
    view->AddChild(button);
}

void DvdTitleListAddLabel(IxView* view, int id, const RECT& box, int fontSlot)
{
    auto* label = new (std::nothrow) IxStaticText;
    if (!label)
        return;
    IxElementParams params = PlaceElement(id, box, IXF_VCENTER);
    label->Create(&params);
    label->SetProperty(IXP_FONT, PopupFont(fontSlot));
    view->AddChild(label);
}

// The keys the list hears: the page buttons pressed, the rest any kind.
constexpr int kAnyKindKeys[] = {
    FID_EXT_ROWUP,
    FID_EXT_ROWDOWN,
    FID_EXT_RIGHT,
    FID_EXT_LEFT,
    FID_EXT_ENTER,
    KEY_REMOTE_LEFTUPHELD,
    KEY_REMOTE_LEFTDOWNHELD,
    KEY_REMOTE_RIGHTUPHELD,
    KEY_REMOTE_RIGHTDOWNHELD,
    FID_EXT_SEEKUPHELD,
    FID_EXT_SEEKDOWNHELD,
};
// The buttons of the play page the list takes while it shows.
constexpr int kDvdTitleListSubscribed[] = {DTL_BACK, BTN_PREV, BTN_NEXT, BTN_LEFTUP, BTN_LEFTDOWN};

// Row moves happen on a short press's end and on each hold repeat, so holding a key walks the list
// one row per repeat.
bool IsStep(int kind)
{
    return kind == AEV_SHORTEND || kind == AEV_HOLDREPEAT;
}

// Page and play actions fire once, on a short press or on the release of a long one.
bool DvdTitleListIsPress(int kind)
{
    return kind == AEV_SHORTPRESS || kind == AEV_LONGRELEASE;
}

} // namespace

// ---------------------------------------------------------------------------
// The row

void CDVDFileRow::BuildRow(int height, int font)
{
    // The check strip is keyed and hidden until ShowTextValue shows it; the icon then sits from x
    // 55, 32 wide, and the text from x 97, 552 wide, both the row's height.
    AddPictureElement(this, DTL_CHECK, DvdTitleListBox(11, 6, 38, 38), DvdTitleListKeyedPicture(kCheck, kCheckFrames));
    SetChildVisible(this, DTL_CHECK, FALSE, FALSE);
    Build(DvdTitleListBox(55, 0, 32, height), DvdTitleListBox(97, 0, 552, height), font, font);
}

void CDVDFileRow::ShowTextValue(const IxString& text, LPARAM value)
{
    CModelListRow::ShowTextValue(text, value);
    // Only the file that plays shows its mark: an empty mark on every
    // other file reads as checked at a glance.
    const BOOL checked = CDVDLibTextPattern::HasCheckMark(text) && PlaysIn(value);
    // Frame 1 is set only when the mark is shown; a row without the mark child is left as it is.
    if (IxElement* check = FindChildDeep(DTL_CHECK)) {
        if (checked)
            check->SetProperty(IXP_FRAME, 1);
        check->Show(checked, FALSE);
    }
}

// ---------------------------------------------------------------------------
// The list

CDVDFileList::CDVDFileList(AuxModel* model) : CModelListCtrl(model, DTL_ROWS, kDvdTitleListListStyle) {}

int CDVDFileList::FolderCount() const
{
    const CDataNode* node = GetNode();
    // No node counts as no folders.
    return node ? node->GetChildCount() : 0;
}

// Folders come first: 3 sub-folders and 5 files give 8 items, with the files at 3 to 7.
int CDVDFileList::GetItemCount() const
{
    // The disc's browse tree counts a folder's files as its entries.
    return FolderCount() + CModelListCtrl::GetItemCount();
}

int CDVDFileList::PlayingEntry() const
{
    // A file the base reports as playing is moved past the folders: file 1 under 2 folders is
    // entry 3. Without one, the file chosen here is used while its node is the one shown and its
    // entry falls below the item count, less one when the up entry shows; otherwise the result is
    // -1.
    const int file = CModelListCtrl::PlayingEntry();
    if (file >= 0)
        return FolderCount() + file;
    CDataNode* node = GetNode();
    const int chosen = ChosenFile();
    if (node && chosen >= 0 && node == ChosenNode()
        && FolderCount() + chosen < GetItemCount() - (ShowsUpEntry() ? 1 : 0))
        return FolderCount() + chosen;
    return -1;
}

int CDVDFileList::TreeNumber() const
{
    // 0 without a model, which ChosenNode compares like any other number.
    return GetModel() ? GetModel()->Browse().GetTreeNumber() : 0;
}

void CDVDFileList::Choose(CDataNode* node, int file)
{
    m_pChosenNode = node;
    m_nChosenFile = file;
    // The tree number is kept so that ChosenNode drops the choice once the browse tree changes.
    m_nChosenTree = TreeNumber();
}

void CDVDFileList::ForgetChoice()
{
    // The tree number is left as it is; a null node already makes ChosenFile -1.
    m_pChosenNode = nullptr;
    m_nChosenFile = -1;
}

CDataNode* CDVDFileList::ChosenNode() const
{
    // A folder of an earlier tree is gone with it: its address may be
    // a node of the new one.
    return m_nChosenTree == TreeNumber() ? m_pChosenNode : nullptr;
}

int CDVDFileList::ChosenFile() const
{
    return ChosenNode() ? m_nChosenFile : -1;
}

void CDVDFileList::BindItem(IxElement* element, int index)
{
    auto* row = dynamic_cast<CModelListRow*>(element);
    // Elements of another class are logged and left unchanged.
    if (!row) {
        platform::DebugWrite(u"[CDVDLibTextPattern]SetItemContents  lpItem is NULL \n\r");
        return;
    }
    const int entry = EntryOf(index);
    // -2 empties the row; -1 is the parent row; folders and then files follow, as GetItemCount
    // counts them.
    if (entry == -2) {
        row->ShowNone();
        return;
    }
    CDataNode* node = GetNode();
    if (!node) {
        platform::DebugWrite(u"[CDVDLibTextPattern]SetItemContents  m_lpCurrentNode is NULL \n\r");
        return;
    }
    if (entry == -1) {
        // The parent row shows ".." with no icon and no mark.
        row->ShowEntry(IxString(u".."), DLI_NONE, FALSE);
        return;
    }
    const int folders = FolderCount();
    if (entry < folders) {
        const CDataNode* folder = node->ChildAt(entry);
        // A folder missing from the node shows an empty name.
        row->ShowEntry(folder ? folder->GetName() : IxString(), DLI_FOLDER, FALSE);
        return;
    }
    IxString name;
    const devices::IxBrowseTree* tree = GetModel() ? GetModel()->Browse().GetTree() : nullptr;
    // Files come from the browse tree at entry less folders, and a missing tree or name empties
    // the row. The icon follows the name and the mark the playing entry.
    if (!tree || !tree->EntryName(node, entry - folders, name)) {
        row->ShowNone();
        return;
    }
    row->ShowEntry(name, CDVDLibTextPattern::IconOf(name), entry == PlayingEntry());
}

// ---------------------------------------------------------------------------
// The sheet

CDVDTitleListSheet::CDVDTitleListSheet(CDVDModel* model) : CModelListSheet(model), m_pDvd(model)
{
    SetFlags(IXF_CREATEONACTIVATE, 0); // built when it is first shown
    for (int id : {DTL_PAGEUP, DTL_PAGEDOWN})
        m_keys.Hear(id, AEV_DEFAULT);
    for (int id : kAnyKindKeys)
        m_keys.Hear(id, 0);
    m_keys.Subscribe(kDvdTitleListSubscribed);
}

CDVDTitleListSheet::~CDVDTitleListSheet() {}

CDVDFileList* CDVDTitleListSheet::GetFileList() const
{
    return dynamic_cast<CDVDFileList*>(GetList());
}

int CDVDTitleListSheet::OnCreate(const IxElementParams* params)
{
    // The base is created first, and its result is returned after the children are added.
    const int result = CModelListSheet::OnCreate(params);
    AddPictureElement(this, 0, DvdTitleListBox(0, 0, 800, 480), LoadPicture(kDvdTitleListBackground, 1));
    AddPictureElement(this, 0, DvdTitleListBox(0, 75, 661, 405), LoadPicture(kDvdTitleListPanel, 1));
    // The folder and title labels share one origin, 500 and 300 pixels wide.
    DvdTitleListAddLabel(this, MLS_FOLDERTEXT, DvdTitleListBox(38, 110, 500, 25), kDvdTitleListFolderFont);
    DvdTitleListAddLabel(this, DTL_TITLETEXT, DvdTitleListBox(38, 110, 300, 25), kDvdTitleListFolderFont);
    DvdTitleListAddLabel(this, DTL_PAGETEXT, DvdTitleListBox(531, 111, 100, 20), kDvdTitleListPageFont);
    if (auto* bar = new (std::nothrow) CIndicatorBar) {
        IxElementParams place
            = PlaceElement(0, DvdTitleListBox(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight), 0);
        bar->Create(&place);
        AddChild(bar);
    }
    AddPictureElement(this, 0, DvdTitleListBox(0, 6, 183, 62), LoadPicture(kDvdTitleListTitle, 1));
    // The list reads the sheet's model, and each item kind gets its keyed icon.
    if (auto* list = new (std::nothrow) CDVDFileList(m_pModel)) {
        IxElementParams place = PlaceElement(MLS_LIST, DvdTitleListBox(84, 154, 552, 300), 0);
        list->Create(&place);
        list->SetItemData(DLI_FOLDER, DvdTitleListKeyedPicture(kDvdTitleListFolderIcon, 1));
        list->SetItemData(DLI_MOVIE, DvdTitleListKeyedPicture(kMovieIcon, 1));
        list->SetItemData(DLI_SONG, DvdTitleListKeyedPicture(kSongIcon, 1));
        list->SetItemData(DLI_PICTURE, DvdTitleListKeyedPicture(kPictureIcon, 1));
        const RECT content = list->GetContentRect();
        const int width = content.right - content.left;
        // Row height is the content height over DTL_ROWS with the remainder dropped; DTL_ROWS + 1
        // rows are made.
        const int height = (content.bottom - content.top) / DTL_ROWS;
        for (int i = 0; i <= DTL_ROWS; ++i) {
            auto* row = new (std::nothrow) CDVDFileRow;
            if (!row)
                continue;
            row->SetRectNow(RECT{0, 0, width, height});
            row->SetFlags(IXF_DIRECTNOTIFY, 0);
            // A row gets a background only when both pictures exist.
            if (PopupPictureExists(kDvdTitleListRowBar) && PopupPictureExists(kRowPressed)) {
                IxStringArray bars;
                bars.AddText(kDvdTitleListRowBar);
                bars.AddText(kRowPressed);
                // Scaled to the row once: each page's rows are then copied.
                row->SetBackground(IxImageRef::CreateScaledList(nullptr, bars, width, height));
            }
            // Built after its size is set, so the icon and text boxes get the row's height.
            row->BuildRow(height, PopupFont(kDvdTitleListRowFont));
            list->AddItemElement(row);
        }
        AddChild(list);
    }
    DvdTitleListAddButton(this, DTL_BACK, DvdTitleListBox(669, 11, 125, 54), kDvdTitleListBack);
    DvdTitleListAddButton(this, DTL_PAGEUP, DvdTitleListBox(17, 154, 66, 150), kDvdTitleListPageUp);
    DvdTitleListAddButton(this, DTL_PAGEDOWN, DvdTitleListBox(17, 304, 66, 150), kDvdTitleListPageDown);
    return result;
}

LRESULT CDVDTitleListSheet::OnEvent(int code, LPARAM param)
{
    // Attach and detach both drop the chosen file, so no choice outlives a showing of the list.
    if (code == IXEV_ATTACHED || code == IXEV_DETACHED) {
        if (CDVDFileList* list = GetFileList())
            list->ForgetChoice();
    }
    m_keys.Follow(this, code);
    // The deck is asked for the list before the base handles the attach, and the page text is
    // updated after it.
    if (code == IXEV_ATTACHED && m_pDvd)
        m_pDvd->SendCommand(DTL_LISTREQUEST, 1);
    const LRESULT result = CModelListSheet::OnEvent(code, param);
    if (code == IXEV_ATTACHED)
        UpdatePageText();
    return result;
}

int CDVDTitleListSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Every code is marked for key repaint before it is handled.
    MarkKeyRepaint(code, kind);
    switch (code) {
    // Row keys move the current row and return 1 for every kind, so none reaches the base.
    case KEY_REMOTE_LEFTUPHELD:
    case FID_EXT_ROWUP:
        if (IsStep(kind))
            MoveCurrent(IXLI_PREVIOUS);
        return 1;
    case KEY_REMOTE_LEFTDOWNHELD:
    case FID_EXT_ROWDOWN:
        if (IsStep(kind))
            MoveCurrent(IXLI_NEXT);
        return 1;
    // Right and the up-held keys page up, and left and the down-held keys page down, by pushing
    // the page buttons' actions, which come back here as DTL_PAGEUP or DTL_PAGEDOWN.
    case FID_EXT_RIGHT:
    case KEY_REMOTE_RIGHTUPHELD:
    case FID_EXT_SEEKUPHELD:
        if (DvdTitleListIsPress(kind))
            PushGlobalAction(DTL_PAGEUP, AEV_DEFAULT, 0);
        return 1;
    case FID_EXT_LEFT:
    case KEY_REMOTE_RIGHTDOWNHELD:
    case FID_EXT_SEEKDOWNHELD:
        if (DvdTitleListIsPress(kind))
            PushGlobalAction(DTL_PAGEDOWN, AEV_DEFAULT, 0);
        return 1;
    case FID_EXT_ENTER:
        if (DvdTitleListIsPress(kind))
            PushGlobalAction(MLS_PLAYCURRENT, AEV_DEFAULT, 0);
        return 1;
    case DTL_PAGEUP:
    case DTL_PAGEDOWN:
        if (CModelListCtrl* list = GetList())
            list->SetProperty(IXP_LISTBYLINES, code == DTL_PAGEUP ? -1 : 1);
        return 1;
    case DTL_BACK:
        // Back acts on the default kind or a short press and returns what Back gives; other kinds
        // return 0.
        if (kind == AEV_DEFAULT || kind == AEV_SHORTPRESS)
            return Back();
        return 0;
    case BTN_PREV:
    case BTN_NEXT:
    case BTN_LEFTUP:
    case BTN_LEFTDOWN:
        // The play page's buttons are swallowed while the list shows.
        return 1;
    case MLS_LIST:
        // A scroll notice's value brings the current row into view and updates the text, then goes
        // on to the base.
        if (kind == AEV_LISTSCROLL)
            UpdatePageText(param);
        break;
    default:
        break;
    }
    // The deck tells its number and its folder's count each when it
    // changes, the count often after the number: either moves the text.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))
        && (kind == AUXN_TRACKNUMBER || kind == AUXN_TRACKTOTAL || kind == AUXN_PLAYOUTCOME))
        UpdatePageText();
    return CModelListSheet::ActionIsInvoked(code, kind, param);
}

void CDVDTitleListSheet::UpdatePageText()
{
    // The text is the model's track number over its total, 0 each without a model. Example: before
    // the deck tells a count, a folder of 2 sub-folders and 5 files reads with a total of 7.
    const int current = m_pModel ? m_pModel->GetTrackNumber() : 0;
    int total = m_pModel ? m_pModel->GetTrackTotal() : 0;
    // Before the deck has told its count, the folder shown counts its
    // sub-folders and files: "1/0" would read as an empty folder.
    if (total < 1) {
        CModelListCtrl* list = GetList();
        CDataNode* node = list ? list->GetNode() : nullptr;
        const devices::IxBrowseTree* tree = m_pModel ? m_pModel->Browse().GetTree() : nullptr;
        if (node && tree)
            total = node->GetChildCount() + tree->EntryCount(node);
    }
    SetChildText(this, DTL_PAGETEXT, CDVDLibTextPattern::PageText(current, total), TRUE);
}

void CDVDTitleListSheet::UpdatePageText(LPARAM notice)
{
    // The low 16 bits, signed, are the first index shown. With first 12, a current index of 3
    // moves to 12, while one from 12 to 12 + DTL_ROWS - 1 stays.
    const int first = static_cast<SHORT>(notice & 0xFFFF);
    CModelListCtrl* list = GetList();
    if (list) {
        const int current = list->GetCurrentIndex();
        if (current < first || current > first + DTL_ROWS - 1)
            list->SetCurrentIndex(first, FALSE, FALSE);
    }
    UpdatePageText();
}

void CDVDTitleListSheet::UpdateList()
{
    // The base refreshes first; a node the tree has not completed is then loaded through the
    // model's browse.
    CModelListSheet::UpdateList();
    // A folder shown before the deck sent its entries is asked for them.
    CModelListCtrl* list = GetList();
    CDataNode* node = list ? list->GetNode() : nullptr;
    const devices::IxBrowseTree* tree = m_pModel ? m_pModel->Browse().GetTree() : nullptr;
    if (node && tree && !tree->IsComplete(node))
        m_pModel->Browse().LoadNode(node);
}

void CDVDTitleListSheet::SelectEntry(BOOL toParent, int index)
{
    CModelListCtrl* list = GetList();
    // To the parent: the selection is cleared, and unless the node is the root the model moves up
    // and the scroll resets. The list updates either way.
    if (toParent) {
        if (list)
            list->SetSelectedIndex(-1, FALSE, FALSE);
        CDataNode* node = m_pModel ? m_pModel->GetCurrentNode() : nullptr;
        if (node && node->GetParent()) {
            m_pModel->SetCurrentNode(node->GetParent());
            if (list)
                list->ScrollTo(IxListView::kIxListReset, 0, FALSE, FALSE);
        }
        UpdateList();
        return;
    }
    if (!m_pDvd)
        return;
    CDataNode* node = m_pDvd->GetCurrentNode();
    const int folders = node ? node->GetChildCount() : 0;
    // Sub-folders go to the base; other indexes are files counted after the folders, so index 5
    // under 3 folders is file 2.
    if (node && index >= 0 && index < folders) {
        CModelListSheet::SelectEntry(FALSE, index);
        return;
    }
    const int file = index - folders;
    if (CDVDFileList* files = GetFileList())
        files->Choose(node, file);
    // A running scan and repeat-one are each ended first, each with a wait of kModeWaitMs that
    // blocks this thread.
    if (m_pDvd->GetBridgeStatus(DTL_SCAN, 0) != 0) {
        m_pDvd->SendCommand(DTL_SCAN, 0);
        Sleep(kModeWaitMs);
    }
    if (m_pDvd->IsPlayMode(SPM_REPEATONE)) {
        m_pDvd->RequestPlayMode26();
        Sleep(kModeWaitMs);
    }
    // The deck is told to play the file; the list then selects the row of the index and is
    // refreshed.
    m_pDvd->SelectTarget(node, file, TRUE);
    if (list) {
        list->SetSelectedIndex(list->IndexOfEntry(index), FALSE, FALSE);
        list->Refresh();
    }
    ShowChosenKind(node, file);
}

void CDVDTitleListSheet::ShowChosenKind(CDataNode* node, int file)
{
    // A disc of mixed files is told first as such, then as the kind of the
    // file that plays (the bridge tells the chosen file's kind as soon as
    // it is asked to play it): the file's name tells the page of a film or
    // a photo whenever the list shows on another kind's page.
    IxString name;
    const devices::IxBrowseTree* tree = m_pDvd->Browse().GetTree();
    const int disc = m_pDvd->DiscStatus(1);
    // Only disc statuses from DTL_MUSICDISC to DTL_MIXEDDISC with a named file go on.
    if (disc < DTL_MUSICDISC || disc > DTL_MIXEDDISC || !tree || !tree->EntryName(node, file, name))
        return;
    const int icon = CDVDLibTextPattern::IconOf(name);
    // A movie name gives kind 6, a picture name kind 7, any other none; nothing happens when the
    // parent page already is that kind's page.
    const int kind = icon == DLI_MOVIE ? kMovieDisc : icon == DLI_PICTURE ? kPhotoDisc : 0;
    const IxElement* page = GetParent();
    if (kind == 0 || (page && page->GetId() == DVDP_MANAGER + DvdPageOffset(kind)))
        return;
    // The list is done with: the page opens on the film or photo.
    m_pDvd->SendCommand(DTL_LISTREQUEST, 0);
    PushGlobalAction(DVDA_SHOWPAGE, AEV_DEFAULT, DvdPageOffset(kind));
}

int CDVDTitleListSheet::FileOfDeckNumber(CDataNode* node, int number, int files)
{
    // Example: 3 sub-folders, deck number 5 and 4 files give file 2; numbers below 3 or from 7 up
    // give -1.
    if (!node)
        return -1;
    // The number comes with a folder's parent entry already taken off: only
    // the sub-folders stand before the files.
    const int file = number - node->GetChildCount();
    return file >= 0 && file < files ? file : -1;
}

BOOL CDVDTitleListSheet::Back()
{
    if (!m_pDvd)
        return FALSE;
    // On a music disc Back ends the list request and returns FALSE.
    if (m_pDvd->DiscStatus(1) == DTL_MUSICDISC) {
        m_pDvd->SendCommand(DTL_LISTREQUEST, 0);
        return FALSE;
    }
    // Otherwise the file that the deck's track number points at in the target node is selected
    // again, and TRUE is returned.
    CDataNode* node = m_pDvd->GetTargetNode();
    const devices::IxBrowseTree* tree = m_pDvd->Browse().GetTree();
    const int files = node && tree ? tree->EntryCount(node) : 0;
    const int file = FileOfDeckNumber(node, m_pDvd->GetTrackNumber(), files);
    if (file < 0)
        return FALSE; // nothing to play again: the list lets back go
    m_pDvd->SelectTarget(node, file, TRUE);
    return TRUE;
}
