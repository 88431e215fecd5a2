// The photo screen (view 5104): the pictures of the SD cards and the USB
// disk through the photo model. Three pages: the thumbnails of the browsed
// folder (4000, shown first), the picture page (3305, the picture over the
// whole screen with its panel and the slide show) and the list of the
// browsed folder's pictures with a preview (4001); the list button and the
// list's back button step between the two list pages. It adds to the media
// sheet the hard keys (next, previous and the slide show while the picture
// is shown), the storage messages (back to the list pages when the storage
// goes, the message shown on them) and the file list offered to the
// voice-recognition program. The page shown when the screen goes is kept
// in the photo record.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/screens/media/VoiceFileList.h"
#include "Source/ui/MediaSheet.h"

// Pages of the photo screen.
enum : int {
    PHO_VIEWERPAGE = 3305,
    PHO_THUMBPAGE = 4000,
    PHO_LISTPAGE = 4001,
};

// The voice program's message carrying the photo screen's list.
inline constexpr ULONG_PTR kPhotoVoiceListData = 1061;

class CPhotoViewerPage;

class CPhotoSheet : public CMediaSheet {
public:
    CPhotoSheet();
    ~CPhotoSheet() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void ShowPanel(int key, BOOL on) override;

    // Offers the voice program the pictures around the current one.
    void SendVoiceFileList(int direction);
    const CVoiceFileList& GetVoiceFileList() const { return m_voice; }
    CPhotoViewerPage* GetViewer() const { return m_pViewer; }

protected:
    void OnPageChanged() override;

private:
    void BuildOnce();
    int OnHardKey(int code, int kind);
    void StorePage(int page) const;
    // The storage message of the list pages (null: hidden).
    void ShowStorageMessage(const WCHAR* message);

    CVoiceFileList m_voice;
    IxString m_strBrowsed;
    CPhotoViewerPage* m_pViewer = nullptr;
    BOOL m_bBuilt = FALSE;
    IxListenScope m_codes; // the keys and the voice commands, from attach to detach
};
