/*
 * Runs the photo screen's sheet: it builds the thumbnail, viewer and list pages, handles the hard
 * keys and voice commands, and shows the storage messages. The first IXEV_ATTACHED runs BuildOnce,
 * which adopts the photo model and always opens on the thumbnails. Each IXEV_DETACHED writes the
 * active page to PHREC_PAGE. m_codes subscribes to the keys and voice codes from attach to detach.
 * On the viewer's pages the hard keys push slideshow, next or previous commands; elsewhere they
 * are left for the list. ShowPanel moves the storage message onto the thumbnail and list pages in
 * place of the folder name.
 */
#include "Source/screens/media/Photo.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/MediaFileModel.h"
#include "Source/models/MediaRecord.h"
#include "Source/models/MediaViewServices.h"
#include "Source/models/PhotoModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/PhotoListPage.h"
#include "Source/screens/media/PhotoThumbPage.h"
#include "Source/screens/media/PhotoViewer.h"
#include "Source/ui/MediaFolderView.h"
#include "Source/ui/MediaViewCodes.h"
#include "platform/ui/Window.h"

#include <initializer_list>
#include <new>

namespace {

constexpr int kPhotoRefreshMs = 500;
constexpr int kPhotoScanWatchMs = 500;

// The indicator entries of the storages (the devices from the first SD card
// on).
constexpr int kFirstStorageEntry = static_cast<int>(MVP_STORAGEBASE) + static_cast<int>(DEVNO_SD0);
// Ten entries follow from that first one; ShowPanel leaves the message as it is for those keys.
constexpr int kStorageEntries = 10;

} // namespace

// The base gets no refresh period, so the 500 ms refresh is set after it is built.
CPhotoSheet::CPhotoSheet() : CMediaSheet(kPhotoScanWatchMs, 0, nullptr)
{
    m_nRefreshInterval = kPhotoRefreshMs;
    // Next and previous are bound to themselves.
    BindCommand(MSC_NEXT, MSC_NEXT, 0, 0, 0, 0);
    BindCommand(MSC_PREVIOUS, MSC_PREVIOUS, 0, 0, 0, 0);
    // The hard keys are heard with kind 0, and the voice codes only with AEV_DEFAULT.
    for (int id : {MUS_KEY_SEEKUP, MUS_KEY_SEEKDOWN, MUS_KEY_SWNEXT, MUS_KEY_SWPREVIOUS, MUS_KEY_PLAYPAUSE,
                   MUS_KEY_NEXT, MUS_KEY_PREVIOUS})
        m_codes.Hear(id, 0);
    for (int id : {MUS_VOICELIST, MUS_VOICEPLAY})
        m_codes.Hear(id, AEV_DEFAULT);
}

CPhotoSheet::~CPhotoSheet() = default;

void CPhotoSheet::BuildOnce()
{
    if (m_bBuilt)
        return;
    // Set first, so a later attach never builds a second set of pages.
    m_bBuilt = TRUE;
    if (!m_pModel) {
        // The screen's reference, released when the screen goes.
        m_pModel = IxRef<MMediaModel>::Adopt(GetPhotoModel());
        if (m_pModel) {
            m_pServices = FacesOf(m_pModel).services;
        }
    }
    // One params block is reused for all three pages; each Set fills in the page's own id.
    IxElementParams place{};
    place.Clear();
    if (auto* thumbs = new (std::nothrow) CPhotoThumbPage(m_pModel, &m_strBrowsed)) {
        place.Set(0, 0, 800, 480, PHO_THUMBPAGE, 0);
        thumbs->Create(&place);
        AddPage(thumbs);
    }
    place.Set(0, 0, 800, 480, PHO_VIEWERPAGE, 0);
    if (auto* viewer = new (std::nothrow) CPhotoViewerPage(m_pModel)) {
        viewer->Create(&place);
        AddPage(viewer);
        // The viewer is kept in m_pViewer as well as added as a page.
        m_pViewer = viewer;
    }
    if (auto* list = new (std::nothrow) CPhotoListPage(m_pModel, &m_strBrowsed)) {
        place.Set(0, 0, 800, 480, PHO_LISTPAGE, 0);
        list->Create(&place);
        AddPage(list);
    }
    // Each build opens on the thumbnails.
    SetActivePageById(PHO_THUMBPAGE, 0, 0);
}

void CPhotoSheet::StorePage(int page) const
{
    CMediaRecord* record = FacesOf(m_pModel).record;
    if (BYTE* payload = record ? record->GetPayload() : nullptr)
        PutRecordWord(payload, PHREC_PAGE, static_cast<DWORD>(page));
}

LRESULT CPhotoSheet::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        BuildOnce();
    else if (code == IXEV_DETACHED)
        StorePage(GetActivePageId());
    // The code subscription starts on attach and ends on detach.
    m_codes.Follow(this, code);
    return CMediaSheet::OnEvent(code, param);
}

void CPhotoSheet::OnPageChanged()
{
    BindChildren();
}

int CPhotoSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    // A default, hold-start or long-press key repaints the whole sheet, before the page check.
    if (IsKeyAction(code) || code == MUS_KEY_NEXT || code == MUS_KEY_PREVIOUS) {
        if (IsKindOf(kind, {AEV_DEFAULT, AEV_HOLDSTART, AEV_LONGPRESS}))
            IxKernel::MarkUpdateAll(this);
        // Off the picture the keys are the list's.
        const int page = GetActivePageId();
        // Outside the viewer's range, returning 0 leaves the key for the list and thumbnail pages.
        if (page < IXPAGE_B_FIRST || page > IXPAGE_B_LAST)
            return 0;
        return OnHardKey(code, kind);
    }
    switch (code) {
    case MSC_VIDEOCONTROLS:
    case PHO_THUMBPAGE:
    case PHO_LISTPAGE: {
        // A picture opened in the list (the list page reports it by its
        // id) is shown over the whole screen.
        const int r = CMediaSheet::ActionIsInvoked(code, kind, param);
        // After the sheet changes page, a landing in the C range means a picture was chosen, so
        // the viewer opens.
        if (GetActivePageId() >= IXPAGE_C_FIRST && GetActivePageId() <= IXPAGE_C_LAST)
            ShowPage(PHO_VIEWERPAGE);
        return r;
    }
    case MUS_VOICELIST:
        SendVoiceFileList(static_cast<int>(param));
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    case MUS_VOICEPLAY:
        // The voice index is checked against [0, nCount). The action still goes on to the sheet
        // afterwards.
        if (param >= 0 && param < m_voice.nCount && m_pModel)
            m_pModel->Targets().PlayTargetByName(m_voice.paths[param].Text(), TRUE);
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    default:
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    }
}

int CPhotoSheet::OnHardKey(int code, int kind)
{
    switch (code) {
    case MUS_KEY_PLAYPAUSE:
        // A short play/pause press toggles the slideshow.
        if (kind == AEV_SHORTPRESS)
            PushGlobalAction(SSV_SLIDESHOW, AEV_DEFAULT, 0);
        return 1;
    case MUS_KEY_SEEKUP:
    case MUS_KEY_NEXT:
    case MUS_KEY_SWNEXT:
        // A short or long press, or a hold repeat, moves one picture. Other kinds, and any other
        // key, are still consumed.
        if (IsKindOf(kind, {AEV_SHORTPRESS, AEV_LONGPRESS, AEV_HOLDREPEAT}))
            PushGlobalAction(MSC_NEXT, AEV_DEFAULT, 0);
        return 1;
    case MUS_KEY_SEEKDOWN:
    case MUS_KEY_PREVIOUS:
    case MUS_KEY_SWPREVIOUS:
        if (IsKindOf(kind, {AEV_SHORTPRESS, AEV_LONGPRESS, AEV_HOLDREPEAT}))
            PushGlobalAction(MSC_PREVIOUS, AEV_DEFAULT, 0);
        return 1;
    default:
        return 1;
    }
}

void CPhotoSheet::ShowPanel(int key, BOOL on)
{
    if (key == MVP_STORAGECHOICE || key == MVP_EMPTY) {
        // The storage went (or holds no picture): the picture cannot stay.
        if (on && GetActivePageId() == PHO_VIEWERPAGE)
            ShowPageC();
        // Turning a storage key off passes null, which hides the message and shows the folder name
        // again.
        ShowStorageMessage(on ? StorageMessageText(key == MVP_STORAGECHOICE) : nullptr);
    } else if (key < kFirstStorageEntry || key >= kFirstStorageEntry + kStorageEntries) {
        // The storages' own entries leave the message as it is.
        ShowStorageMessage(nullptr);
    }
    CMediaSheet::ShowPanel(key, on);
}

void CPhotoSheet::ShowStorageMessage(const WCHAR* message)
{
    // Only the thumbnail and list pages carry the label; a page or label that is not found is
    // skipped.
    for (int id : {PHO_THUMBPAGE, PHO_LISTPAGE}) {
        IxElement* page = Child(id);
        IxElement* label = page ? page->FindElement(IXFIND_ID, MUS_STORAGEMESSAGE, nullptr, page, page) : nullptr;
        if (!label)
            continue;
        if (message) {
            IxString text(message);
            // The text is set before the label is shown, so it never appears with an old message.
            label->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&text));
        }
        label->Show(message != nullptr, TRUE);
        // The message stands where the folder's name is shown.
        if (IxElement* folder = page->FindElement(IXFIND_ID, MFV_FOLDERTEXT, nullptr, page, page))
            folder->Show(message == nullptr, TRUE);
    }
}

void CPhotoSheet::SendVoiceFileList(int direction)
{
    if (!m_pModel)
        return;
    // The list is built from the model's targets around the current index, in the asked direction,
    // kept in m_voice for MUS_VOICEPLAY, and offered to the voice program through the main window.
    m_voice = BuildVoiceFileList(m_pModel->Targets().GetTargetList(), m_pModel->Targets().GetCurrentIndex(), direction);
    OfferVoiceFileList(m_voice, kPhotoVoiceListData, MainWindowOf(this));
}
