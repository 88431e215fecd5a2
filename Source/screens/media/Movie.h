// The movie screen (view 5102): plays the video files of the SD cards and
// the USB disk through the movie model. Two pages: the video page (3305:
// the video with its play panel, hidden after 5 s idle while the video
// plays, the subtitles, the park notice) and the play list (4000). It adds
// to the media sheet the picture-mode key, the subtitle size and colour
// keys (kept in the movie record), the capture of the picture shown with
// its popup, the wait animation while a file is prepared, the message of a
// file that cannot be played with the skip to the next 5 s later, the
// warning of a large video, the storage messages, the hard keys and the
// file list offered to the voice-recognition program. The page shown when
// the screen goes is kept in the movie record and shown again next time.
//
// User-interface thread only.
#pragma once

#include "Source/base/ShellIds.h"
#include "Source/screens/media/MediaFileSheet.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/screens/media/MoviePages.h"

// Popups, messages and timers of the movie screen (by their codes).
enum : int {
    MOV_CAPTUREPOPUP = 10811,
    MOV_WARNINGPOPUP = 10810,
    MOV_PIPLAYER = FID_VOLUME,
    MOV_TIMER_CAPTURE = 15200,
    MOV_KEY_PICTUREMODE = KEY_REMOTE_DISPLAYHELD,
    MOV_UPDATE_REMOVED = 1,
    MOV_UPDATE_NOFILES = 26,
};

// The words of the movie record the screen keeps.
struct CMovieKept {
    DWORD page;
    DWORD subtitleSize;
    DWORD subtitleColour;
};

class CMovieSheet : public CMediaFileSheet {
public:
    CMovieSheet();

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void ChangeMode(int message, LPARAM parameter) override;
    void ShowPanel(int key, BOOL on) override;

    // The storage messages: 1 the storage was removed, 26 it has no file
    // to play; other operations only set their indicator entry.
    void UpdateOperation(int operation, BOOL on);
    // The picture mode flips (whole screen / the picture's shape); FALSE
    // while the last change still settles.
    BOOL SwitchPictureMode();
    // The picture-mode key shows the mode in force (selected: the whole
    // screen).
    void ShowPictureMode();
    // The capture: the popup and the capture timer, when "\HDD\" has room.
    BOOL StartCapture();
    // Writes the capture file (the capture timer); TRUE when written.
    BOOL CaptureNow();
    void SetSubtitleSize(BOOL small);
    void SetSubtitleColour(BOOL white);

    CMovieKept GetKept() const;
    BOOL IsModeSettling() const;
    const IxString& GetLastCapture() const { return m_strCapture; }

protected:
    void OnPageChanged() override;
    // The drive lock's notice stands alone: the subtitles stop under it
    // and come back with the picture.
    void ShowParkNotice(BOOL on) override;

private:
    void BuildOnce();
    void BuildPages();
    void ShowLargeVideoWarning();
    void PutKept(DWORD offset, DWORD value) const;
    CMovieVideoPage* VideoPage();
    int OnMovieNotice(int kind, LPARAM param);
    int OnMovieButton(int code, int kind, LPARAM param);
    int OnPlayButton(int code, int kind, LPARAM param);
    int OnHardKey(int code, int kind, LPARAM param);
    int OnDeviceEvent(int kind, LPARAM param);

    IxString m_strBrowsed;
    IxString m_strCapture;
    BOOL m_bBuilt = FALSE;
    // The mode timer's interval word; its address is the timer's id.
    int m_nModeDelay = 0;
};
