// The music screen (view 5103): plays the songs of the SD cards and the USB
// disk through the music model. Three pages: the play page (3300: level
// meter, album art, folder, title, number, times, progress, the play and
// mode buttons), the album page (3301: the album art of the previous,
// current and next songs) and the play list (4000). It adds to the media
// sheet the wait animation while a song is prepared, the failure message
// with the skip to the next song 5 s later, the storage messages, the hard
// keys' commands and the file list offered to the voice-recognition
// program. The page shown when the screen goes is kept in the music
// record and shown again next time.
//
// User-interface thread only.
#pragma once

#include "Source/base/ShellIds.h"
#include "Source/screens/media/MediaFileSheet.h"
#include "Source/screens/media/MediaScreenCodes.h"

// Pages and children of the music screen.
enum : int {
    MUS_PLAYPAGE = 3300,
    MUS_ALBUMPAGE = 3301,
    MUS_LISTPAGE = 4000,
    MUS_METER = 10020,
    MUS_PIP = FID_EXT_VOICELAST,
};

class CMusic : public CMediaFileSheet {
public:
    CMusic();

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void ChangeMode(int message, LPARAM parameter) override;
    void ShowPanel(int key, BOOL on) override;

    const IxString& GetBrowsedFolder() const { return m_strBrowsed; }

protected:
    // On the album page the neighbour's tag moves in while its skip is held.
    void ShowSkipHeld(BOOL next, BOOL held) override;
    // The shown page's children are bound anew.
    void OnPageChanged() override;

private:
    // The model and the pages, at the first attach.
    void BuildOnce();
    void BuildPages();
    void StorageMessage(int key, BOOL on);
    int OnMusicButton(int code, int kind, LPARAM param);
    int OnHardKey(int code, int kind, LPARAM param);
    // Play and pause: the scan's step or the end of trick play, and the
    // album page's pressed look.
    int OnPlayPauseButton(int code, int kind, LPARAM param);
    // The tag (the play page's next page, the album page's play toggle) and
    // the previous and next tags.
    int OnTagButton(int code, int kind, LPARAM param);
    void MoveChild(int id, int x, int y);
    // The page kept in the music record (3300 when none).
    int StoredPage() const;
    void StorePage(int page) const;

    IxString m_strBrowsed;
    BOOL m_bBuilt = FALSE;
};
