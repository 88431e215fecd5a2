/*
 * Runs the music screen's sheet: it builds its pages and picks the page to show, keeps that page
 * in the music record, and routes mode and panel messages. Nothing is built in OnCreate. The first
 * IXEV_ATTACHED calls BuildOnce, which adopts the music model, takes its services, builds the
 * play, album and list pages and shows the page kept in the record. Each IXEV_DETACHED writes the
 * active page back to MREC_KEPT. ChangeMode and ShowPanel send the play list's messages and the
 * storage keys to the sheet, and add this screen's own failure and storage-message handling first.
 */
#include "Source/screens/media/Music.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/MediaFileModel.h"
#include "Source/models/MediaRecord.h"
#include "Source/models/MediaViewServices.h"
#include "Source/models/MusicModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/MusicPages.h"
#include "platform/base/Debug.h"
#include "platform/ui/Window.h"

#include <initializer_list>
#include <new>

namespace {

using namespace mediafont;

constexpr int kMusicRefreshMs = 500;
constexpr int kMusicScanWatchMs = 500;

} // namespace

// Both the scan watch and the refresh run every 500 ms. The first list holds the hard keys, the
// play and pause commands and the device event; the second holds the storage button, the voice
// list and play codes, the audio-taken code and the play command.
CMusic::CMusic()
    : CMediaFileSheet(
        kMusicScanWatchMs, kMusicRefreshMs, kVoiceFileListData,
        {MUS_KEY_SEEKUP, MUS_KEY_SEEKDOWN, MUS_KEY_SWNEXT, MUS_KEY_SWPREVIOUS, MUS_KEY_PLAYPAUSE, MUS_KEY_RANDOM,
         MUS_KEY_NEXT, MUS_KEY_PREVIOUS, MUS_KEY_SCAN, MUS_KEY_REPEAT, static_cast<int>(MSC_PLAY),
         static_cast<int>(MSC_PAUSE), static_cast<int>(IXA_DEVICEEVENT)},
        {static_cast<int>(MUS_STORAGEBUTTON), MUS_VOICELIST, MUS_VOICEPLAY, MUS_AUDIOTAKEN, MUS_PLAYCOMMAND})
{
}

int CMusic::OnCreate(const IxElementParams* params)
{
    // The pages are built when the screen is first shown, not while the
    // unit starts.
    return CMediaSheet::OnCreate(params);
}

void CMusic::BuildOnce()
{
    // Each later attach returns here, so the pages are never added twice to the sheet.
    if (m_bBuilt)
        return;
    m_bBuilt = TRUE;
    // A model already set is kept. When GetMusicModel gives none, m_pServices is left as it was
    // and the pages are still built with a null model.
    if (!m_pModel) {
        // The screen's reference, released when the screen goes.
        m_pModel = IxRef<MMediaModel>::Adopt(GetMusicModel());
        if (m_pModel) {
            m_pServices = FacesOf(m_pModel).services;
        }
    }
    // The pages must exist before SetActivePageById, or the stored id would find no page.
    BuildPages();
    const int stored = StoredPage();
    // Only the album and list pages are restored. A stored 3301 shows the album page and 4000
    // shows the list, while 0, 3300 or any other word falls back to the play page 3300.
    SetActivePageById(stored == MUS_ALBUMPAGE || stored == MUS_LISTPAGE ? stored : MUS_PLAYPAGE, 0, 0);
}

void CMusic::BuildPages()
{
    // A failed allocation skips only that page. Each page fills the 800x480 screen and uses its
    // page id as its element id.
    for (int id : {static_cast<int>(MUS_PLAYPAGE), static_cast<int>(MUS_ALBUMPAGE)}) {
        auto* page = new (std::nothrow) CMusicPage(m_pModel, id);
        if (!page)
            continue;
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, 800, 480, id, 0);
        page->Create(&place);
        AddPage(page);
    }
    // The list page is given the address of m_strBrowsed, the same string GetBrowsedFolder
    // returns, so the folder it browses stays readable here.
    if (IxElement* list = NewMusicListPage(m_pModel, &m_strBrowsed))
        AddPage(list);
}

int CMusic::StoredPage() const
{
    // With no record or no payload the play page is reported.
    CMediaRecord* record = FacesOf(m_pModel).record;
    const BYTE* payload = record ? record->GetPayload() : nullptr;
    return payload ? static_cast<int>(RecordWord(payload, MREC_KEPT)) : MUS_PLAYPAGE;
}

void CMusic::StorePage(int page) const
{
    CMediaRecord* record = FacesOf(m_pModel).record;
    // Without a record or payload the page is not kept.
    if (BYTE* payload = record ? record->GetPayload() : nullptr)
        PutRecordWord(payload, MREC_KEPT, static_cast<DWORD>(page));
}

// ---------------------------------------------------------------------------
// Events

LRESULT CMusic::OnEvent(int code, LPARAM param)
{
    // The build runs before the base sees the attach, and the active page is stored before the
    // base handles the detach.
    if (code == IXEV_ATTACHED)
        BuildOnce();
    else if (code == IXEV_DETACHED)
        StorePage(GetActivePageId());
    return CMediaFileSheet::OnEvent(code, param);
}

void CMusic::OnPageChanged()
{
    // The new page's children are bound first, so RefreshModes updates the buttons of the page now
    // shown.
    BindChildren();
    RefreshModes();
}

// ---------------------------------------------------------------------------
// The wait animation and the failure message

void CMusic::ChangeMode(int message, LPARAM parameter)
{
    // The messages that keep the play list go to the sheet; every other
    // is a song that cannot be played.
    if (message == MVG_CONNECTION || message == MVG_KEEP || message == MVG_EMPTY) {
        CMediaSheet::ChangeMode(message, parameter);
        return;
    }
    // Any other message code is handled here and never reaches the sheet.
    ShowPlayFailure();
}

// ---------------------------------------------------------------------------
// Storage messages

void CMusic::ShowPanel(int key, BOOL on)
{
    // The storage keys first update this screen's message and then still go to the sheet.
    if (key == MVP_STORAGECHOICE || key == MVP_EMPTY)
        StorageMessage(key, on);
    CMediaSheet::ShowPanel(key, on);
}

void CMusic::StorageMessage(int key, BOOL on)
{
    // Any wait animation stops, and the other music screens learn through the global action that
    // the message changed.
    StopWait();
    PushGlobalAction(MUS_STORAGEMESSAGEPOSTED, AEV_DEFAULT, 0);
    const int page = GetActivePageId();
    if (page == MUS_PLAYPAGE) {
        ShowStorageMessageLines(this, StorageMessageText(key == MVP_STORAGECHOICE), on);
        // On the play page the message lines replace the song, so the album-art tag is emptied.
        SetText(MVC_TAG, IxString(u""));
    } else if (page == MUS_ALBUMPAGE) {
        // On the album page no message is shown; the sheet steps away from it through NextPageA.
        // On the list page the play page comes up only when the message turns on.
        NextPageA(0);
    } else if (on) {
        ShowPageA();
    }
}

// ---------------------------------------------------------------------------
// The voice list
