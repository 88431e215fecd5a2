/*
 * Runs the phonebook page and the frame that switches among the phonebook's pages. The frame
 * creates the main page first and makes it active, then adds the recent-call, search-menu,
 * number-search, name-search and details pages, and switches pages when a page button is clicked.
 * The main page handles each action in a fixed order: model notices, hard keys, popup answers, the
 * list, and then its own buttons. A download runs from RequestDownload through OpenService's
 * retried module request and the question popup to StartDownload, while the model's start and
 * finish notices clear and rebuild the list.
 */
#include "Source/screens/bluetooth/BluetoothPhonebook.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/bluetooth/BluetoothCallList.h"
#include "Source/screens/bluetooth/BluetoothContactInfo.h"
#include "Source/screens/bluetooth/BluetoothMenuBar.h"
#include "Source/screens/bluetooth/BluetoothNameSearch.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/screens/bluetooth/BluetoothSearchMenu.h"
#include "Source/screens/bluetooth/BluetoothSearchView.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtMessagePopup.h"
#include "Source/ui/BtPhonebookList.h"
#include "Source/ui/MessagePopup.h"
#include "Source/ui/PhonebookDownloadPopup.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"

#include <new>

namespace {

using devices::BtNode;
using devices::BtOperation;
using devices::BtReport;

constexpr WCHAR kPhonebookFolder[] = u"\\PhoneBook\\";
// Begins with a backslash, so BtPicture uses it as a whole path rather than looking under the
// Bluetooth folder.
constexpr WCHAR kBluetoothPhonebookBack[] = u"\\NAND\\Wren\\Images\\Multi media\\back_all.bmp";

constexpr CBtMenuEntry kBluetoothPhonebookMenu[] = {
    {TRUE, BTPB_SHOWSEARCHMENU, u"bluetooth_menu_search_all.bmp"},
    {TRUE, BTPB_SHOWRECENT, u"bluetooth_menu_lastcall_all.bmp"},
    {TRUE, BTPM_DOWNLOAD, u"bluetooth_menu_phonedown_all.bmp"},
    {TRUE, BTPM_DELETEALL, u"btmenu_alldel_all.bmp"},
};

// Heard ids that arrive with AEV_DEFAULT go to OnButton, except BTL_QUESTION and BTL_DOWNLOAD,
// which ActionIsInvoked handles before that point.
constexpr int kBluetoothPhonebookHeard[]
    = {BTPM_PAGEUP,   BTPM_PAGEDOWN,  BTPM_LINEUP,       BTPM_LINEDOWN, BTPM_CALL,    BTPM_DETAILS,
       BTPM_DOWNLOAD, BTPM_DELETEALL, BTPM_SHOWDOWNLOAD, BTL_QUESTION,  BTL_DOWNLOAD, BTL_CHECKING};
// Hard keys go to OnHardKey in every kind, ahead of the popup and button checks.
constexpr int kBluetoothPhonebookKeys[]
    = {FID_EXT_SEEKUPHELD,     FID_EXT_SEEKDOWNHELD,     KEY_REMOTE_LEFTUPHELD, KEY_REMOTE_LEFTDOWNHELD,
       KEY_REMOTE_RIGHTUPHELD, KEY_REMOTE_RIGHTDOWNHELD, FID_EXT_PHONEOFFHELD};

// The frame's page buttons and the pages they show.
constexpr struct {
    int button;
    int page;
} kFramePages[] = {
    {BTPB_SHOWMAIN, BTPB_MAIN},
    {BTPB_SHOWDETAILS, BTPB_DETAILS},
    {BTPB_SHOWSEARCHMENU, BTPB_SEARCHMENU},
    {BTPB_SHOWNUMBERSEARCH, BTPB_NUMBERSEARCH},
    {BTPB_SHOWNAMESEARCH, BTPB_NAMESEARCH},
    {BTPB_SHOWRECENT, BTPB_RECENT},
};

} // namespace

// Built on the first call; every phonebook page reads this one instance.
CBtPhonebookShare& BtPhonebookShare()
{
    static CBtPhonebookShare share;
    return share;
}

void BtForgetSharedContacts()
{
    // Only the pointers are dropped; the contact nodes themselves are not touched here.
    BtPhonebookShare().pSelected = nullptr;
    BtPhonebookShare().results.clear();
}

// ---------------------------------------------------------------------------
// The phonebook page

CBluetoothPBMain::CBluetoothPBMain(CBluetoothModel* model)
    : CBluetoothListPage(model, BTLM_PHONEBOOK, kBluetoothPhonebookHeard, 0, kBluetoothPhonebookKeys)
{
}

CBluetoothPBMain::~CBluetoothPBMain()
{
    StopListening();
}

BOOL CBluetoothPBMain::CardRoot(IxString* path) const
{
    // TRUE only when the model centre exists, SD0 is mounted and a non-empty path is read; the
    // checks run in that order, so the path is asked for only on a mounted card.
    IxModelCenter* center = IxModelCenter::GetInstance();
    return center && center->Devices().GetState(DEVNO_SD0) == IXDEV_MOUNTED
        && center->Devices().GetPath(DEVNO_SD0, *path) && path->Text() && path->Text()[0];
}

void CBluetoothPBMain::AddChildren()
{
    BtAddTitle(this, u"phonebook_title_bg.bmp");
    BtAddButton(this, BTB_CALLPAGE, BtBox(669, 11, 125, 54), kBluetoothPhonebookBack);
    CBluetoothMenuBar::AddTo(this, kBluetoothPhonebookMenu);
    BtAddPicture(this, 0, BtBox(0, 75, 661, 405), u"bluetooth_tel_subbg_3.bmp");
    BtAddLabel(this, BTPM_POSITION, BtBox(356, 112, 100, 24), IXF_HEND | IXF_VCENTER, BTSF_STATE, u"");
    BtAddButton(this, BTPM_DETAILS, BtBox(484, 207, 133, 49), u"bluetooth_listinfo_all.bmp");
    BtAddButton(this, BTPM_CALL, BtBox(484, 346, 133, 109), u"bluetooth_dial_call_all.bmp");
    BtAddListColumn(this, m_pBtModel, BTLM_PHONEBOOK, 372);
}

void CBluetoothPBMain::StopListening()
{
    Listen(FALSE);
    IxKillTimer(this, 0);
}

LRESULT CBluetoothPBMain::OnEvent(int code, LPARAM param)
{
    // On attach a download still in progress shows its progress popup again.
    if (code == IXEV_ATTACHED) {
        Listen(TRUE);
        if (Status(BTV_DOWNLOADING))
            ShowDownloadPopup();
    } else if (code == IXEV_PAUSED) {
        ShowPosition();
    } else if (code == IXEV_DETACHED) {
        StopListening();
    } else if (code == IXEV_TIMER && static_cast<UINT_PTR>(param) == IxTimerId(&m_nRetryPeriod)) {
        OpenService();
        return 0;
    }
    return CBluetoothListPage::OnEvent(code, param);
}

// ---------------------------------------------------------------------------
// Position, selection and dialling

void CBluetoothPBMain::ShowPosition()
{
    SetChildText(this, BTPM_POSITION, PositionIn(Contacts()), TRUE);
}

void CBluetoothPBMain::RemoveContacts()
{
    // The shared pointers are cleared and the list's current item reset to 0 around the removal,
    // so no page keeps a removed contact; the list is then rebuilt and its first row selected.
    BtForgetSharedContacts();
    if (CDataNode* contacts = Contacts())
        contacts->RemoveAllChildren();
    // The list and this page forget the removed contact they pointed at.
    SetChildProperty(this, BTL_LIST, BTL_SETCURRENT, 0);
    UpdateList();
    SelectIndex(0);
}

BOOL CBluetoothPBMain::DialSelected()
{
    const int summary = Status(BTV_SUMMARY);
    CDataNode* contact = GetCurrentItem();
    // Dialling needs a model, a current contact, a summary from hands-free through phonebook, and
    // no call being talked.
    if (!m_pBtModel || !contact || summary < BTSUM_HANDSFREE || summary > BTSUM_PHONEBOOK
        || Status(BTQ_CALLSTATE) == CALLSTATE_TALKING)
        return FALSE;
    // The contact is shared even when it has no number to dial.
    BtPhonebookShare().pSelected = contact;
    // The numbers are the contact's children; the first with a non-empty name is dialled and
    // Dial's result returned.
    for (CDataNode* number = contact->FirstChild(); number; number = number->Next()) {
        if (number->GetName().Text() && number->GetName().Text()[0])
            return m_pBtModel->Dial(number);
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// The download

void CBluetoothPBMain::ShowMessage(int layer, int message, int periodMs)
{
    // Only one popup per layer: while the layer is shown, a new request is dropped.
    if (IsLayerShown(layer))
        return;
    if (auto* popup = new (std::nothrow) CBTMessagePopup(message, periodMs))
        popup->Show(this, layer, kMessageBox, -1);
}

void CBluetoothPBMain::ShowDownloadPopup()
{
    if (IsLayerShown(BTL_DOWNLOAD))
        return;
    if (auto* popup = new (std::nothrow) CPhonebookDownloadPopup(kDownloadStepMs))
        popup->Show(this, BTL_DOWNLOAD, kMessageBox, -1);
}

void CBluetoothPBMain::OpenService()
{
    IxKernel* kernel = IxGetKernel();
    if (kernel)
        IxKillTimer(this, IxTimerId(&m_nRetryPeriod));
    // A refusal is tried again a second later, without holding the screen.
    if (!Command(Op(BtOperation::ModuleOption)) && ++m_nServiceTries < kServiceTries && kernel) {
        IxSetTimer(this, IxTimerId(&m_nRetryPeriod), kServiceRetryMs);
        return;
    }
    ShowMessage(BTL_CHECKING, BTMSG_CHECKING, kCheckingMs);
}

void CBluetoothPBMain::RequestDownload(BOOL fromButton)
{
    // Only a request from the button is refused during a call; a request from BTL_CHECKING skips
    // this check.
    if (fromButton && Status(BTQ_CALLSTATE) > CALLSTATE_NONE) {
        ShowMessage(BTL_NOPHONEBOOKINCALL, BTMSG_NOPHONEBOOKINCALL, 0);
        return;
    }
    IxString root;
    if (!CardRoot(&root)) {
        ShowMessage(BTL_NOCARD, BTMSG_NOCARD, 0);
        return;
    }
    root.Append(kPhonebookFolder, lstrlenW(kPhonebookFolder));
    IxCreateDirectoryPath(root.Text());
    // Below the hands-free summary the request ends silently, after the folder has already been
    // created.
    if (Status(BTV_SUMMARY) < BTSUM_HANDSFREE)
        return;
    // READY resets the tries and opens the service; CONNECTED asks before the contacts are
    // replaced; NOSERVICE uses the no-card layer, so only one of those two messages can be up; any
    // other state does nothing.
    switch (Status(BTV_PBSERVICE)) {
    case BTPBS_READY:
        m_nServiceTries = 0;
        OpenService();
        break;
    case BTPBS_CONNECTING:
    case BTPBS_DOWNLOADING:
        ShowMessage(BTL_SERVICEBUSY, BTMSG_SERVICEBUSY, 0);
        break;
    case BTPBS_CONNECTED:
        ShowMessage(BTL_QUESTION, BTMSG_QUESTION, 0);
        break;
    case BTPBS_NOSERVICE:
        ShowMessage(BTL_NOCARD, BTMSG_NOSERVICE, 0);
        break;
    default:
        break;
    }
}

void CBluetoothPBMain::StartDownload()
{
    Command(Op(BtOperation::DownloadStart));
    // Once the start command is sent, the checking and framework-panel layers are removed if
    // shown, and the progress popup takes their place.
    for (int layer : {int(BTL_CHECKING), int(BTL_FRAMEWORKPANEL)}) {
        if (IsLayerShown(layer))
            PopLayer(layer);
    }
    ShowDownloadPopup();
}

// ---------------------------------------------------------------------------
// Actions

int CBluetoothPBMain::OnHardKey(int code, int kind)
{
    if (code == FID_EXT_PHONEOFFHELD) {
        // The phone-off key dials on the end of a short press or on a long press; its other kinds
        // are taken without a dial.
        if (kind == AEV_SHORTEND || kind == AEV_LONGPRESS)
            DialSelected();
        return 1;
    }
    return BtStepListByKey(code, kind);
}

int CBluetoothPBMain::OnModelNotice(int kind)
{
    // A profile change is taken here and never reaches the base page.
    if (kind == Notice(BtReport::ProfileChanged))
        return 1;
    if (kind == Notice(BtReport::DownloadStarted)) {
        // Stored contacts are removed before the new ones arrive, which also clears the shared
        // selection and results.
        if (Contacts() && Contacts()->GetChildCount() > 0)
            RemoveContacts();
        NKDbgPrintfW(u"[CBluetoothPBMain] Phonebook Download Start \r\n");
    } else if (kind == Notice(BtReport::DownloadFinished)) {
        // The list is built again: the first new contact is selected.
        BuildList();
        PopLayerLater(BTL_DOWNLOAD);
        ShowPosition();
        NKDbgPrintfW(u"[CBluetoothPBMain] Phonebook Download stop and complete \r\n");
    }
    // Every other notice also reaches the base page under the model's id; m_pBtModel is non-null
    // here because ActionIsInvoked checked it first.
    return CBluetoothListPage::ActionIsInvoked(m_pBtModel->GetModelId(), kind, 0);
}

int CBluetoothPBMain::OnButton(int code, int kind)
{
    switch (code) {
    case BTPM_PAGEUP:
    case BTPM_PAGEDOWN:
    case BTPM_LINEUP:
    case BTPM_LINEDOWN:
        Scroll(code);
        ShowPosition();
        break;
    case BTPM_CALL:
        DialSelected();
        break;
    case BTPM_DETAILS:
        // Details open only when there is a current contact: it is shared first, then a posted
        // action asks the frame for the details page.
        if (GetCurrentItem()) {
            BtPhonebookShare().pSelected = GetCurrentItem();
            PushGlobalAction(BTPB_SHOWDETAILS, AEV_DEFAULT, 0);
        }
        break;
    case BTPM_DOWNLOAD:
        RequestDownload(TRUE);
        break;
    // From the checking popup, the request is made again without the in-call check.
    case BTL_CHECKING:
        RequestDownload(FALSE);
        break;
    case BTPM_DELETEALL:
        RemoveContacts();
        Status(BTV_SAVEPHONEBOOK);
        ShowPosition();
        break;
    case BTPM_SHOWDOWNLOAD:
        if (Status(BTV_DOWNLOADING))
            ShowDownloadPopup();
        break;
    default:
        break;
    }
    (void)kind;
    return 0;
}

int CBluetoothPBMain::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // A key action other than the remote's left up and down, in its hold-start, long-press or
    // default kind, marks the whole page for redraw before it is routed.
    if (IsKeyAction(code) && code != KEY_REMOTE_LEFTUPHELD && code != KEY_REMOTE_LEFTDOWNHELD
        && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        IxKernel::MarkUpdateAll(this);
    if (m_pBtModel && code == m_pBtModel->GetModelId())
        return OnModelNotice(kind);
    for (int key : kBluetoothPhonebookKeys) {
        if (code == key)
            return OnHardKey(code, kind);
    }
    // Only an OK answer starts the download; any other answer is taken with nothing done.
    if (code == BTL_QUESTION) {
        if (kind == PPN_OK)
            StartDownload();
        return 0;
    }
    if (code == BTL_DOWNLOAD) {
        if (kind == PPN_CANCEL)
            Command(Op(BtOperation::DownloadStop));
        return 0;
    }
    if (code == BTL_LIST) {
        // The base page moves the list first; the position is refreshed afterwards because the
        // current row may have changed.
        const int result = CBluetoothListPage::ActionIsInvoked(code, kind, param);
        ShowPosition();
        return result;
    }
    // Heard ids count as buttons only in the default kind; other kinds fall through to the base
    // page.
    if (kind == AEV_DEFAULT)
        for (int id : kBluetoothPhonebookHeard) {
            if (id == code)
                return OnButton(code, kind);
        }
    return CBluetoothListPage::ActionIsInvoked(code, kind, param);
}

// ---------------------------------------------------------------------------
// The frame

CBluetoothPhonebookFrame::CBluetoothPhonebookFrame(CBluetoothModel* model)
    : m_pModel(IxRef<CBluetoothModel>::Share(model))
{
    // Only the page buttons in their default kind are heard, and OnEvent lets m_listen follow each
    // event.
    for (const auto& entry : kFramePages)
        m_listen.Hear(entry.button, AEV_DEFAULT);
}

CBluetoothPhonebookFrame::~CBluetoothPhonebookFrame() = default;

CBluetoothPBMain* CBluetoothPhonebookFrame::NewMainPage(CBluetoothModel* model)
{
    return new (std::nothrow) CBluetoothPBMain(model);
}

int CBluetoothPhonebookFrame::OnCreate(const IxElementParams* params)
{
    const int result = IxFrameView::OnCreate(params);
    // The virtual NewMainPage is called here rather than in the constructor, so a derived frame's
    // page is used; if it cannot be made, no page becomes active.
    if (CBluetoothPBMain* main = NewMainPage(m_pModel)) {
        IxElementParams pageParams{};
        pageParams.Clear();
        pageParams.Set(0, 0, Width(), Height(), BTPB_MAIN, 0);
        main->Create(&pageParams);
        AddPage(main);
        SetActivePage(main, 0, 0);
    }
    // These pages are added but not made active; one that cannot be allocated is left out.
    AddFramePage(new (std::nothrow) CBluetoothCallListView(m_pModel), BTPB_RECENT);
    AddFramePage(new (std::nothrow) CBluetoothSearchMenu, BTPB_SEARCHMENU);
    AddFramePage(new (std::nothrow) CBluetoothNumberSearch(m_pModel), BTPB_NUMBERSEARCH);
    AddFramePage(new (std::nothrow) CBluetoothNameSearch(m_pModel), BTPB_NAMESEARCH);
    AddFramePage(new (std::nothrow) CBluetoothContactInfo(m_pModel), BTPB_DETAILS);
    return result;
}

void CBluetoothPhonebookFrame::AddFramePage(IxElement* page, int id)
{
    if (!page)
        return; // a page that cannot be made is left out
    IxElementParams pageParams{};
    pageParams.Clear();
    pageParams.Set(0, 0, Width(), Height(), id, 0);
    page->Create(&pageParams);
    AddPage(page);
}

LRESULT CBluetoothPhonebookFrame::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    return IxFrameView::OnEvent(code, param);
}

int CBluetoothPhonebookFrame::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (kind == AEV_DEFAULT) {
        for (const auto& entry : kFramePages) {
            // A page button switches only when its page is not already active, and it is taken
            // with 0 either way.
            if (entry.button == code) {
                IxElement* active = GetActivePage();
                if (!active || active->GetId() != entry.page)
                    SetActivePageById(entry.page, 0, 0);
                return 0;
            }
        }
    }
    return IxFrameView::ActionIsInvoked(code, kind, param);
}
