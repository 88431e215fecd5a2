// The base of the music and movie screens: what both do with their media-file
// model beyond the media sheet: the mode buttons' cycles (repeat, random,
// scan), the wait animation while a file is prepared, the message of a file
// that cannot be played with the skip to the next 5 s later, and the list
// of files offered to the voice program.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/media/FileInfoParts.h"
#include "Source/screens/media/VoiceFileList.h"
#include "Source/ui/MediaSheet.h"

#include <initializer_list>
#include <vector>

// The timers these parts use on both screens.
enum : int {
    MFS_TIMER_SKIP = 11000, // the skip after a file that cannot be played
    MFS_TIMER_WAIT = 15300, // the wait animation's step
};

// The two lines of the message of a file that cannot be played (the
// first in the folder's or name's line, the second in the title's).
extern const WCHAR kPlayFailureFirst[];
extern const WCHAR kPlayFailureSecond[];
// How long the message stands before the next file is tried.
inline constexpr int kPlayFailureMs = 5000;

class CMediaFileSheet : public CMediaSheet {
public:
    ~CMediaFileSheet() override;

    // Attached: listens for the screen's keys and commands; detached: stops,
    // with the wait and skip timers; the wait animation's step and the
    // failure's skip.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The failure message, then the skip 5 s later.
    void ShowPlayFailure();
    // The skip of a failed file (the failure timer).
    void SkipFailed();
    // Offers the voice program the files around the current one.
    void SendVoiceFileList(int direction);
    const CVoiceFileList& GetVoiceFileList() const { return m_voice; }
    BOOL IsWaiting() const { return m_bWaiting; }
    BOOL IsFailureShown() const { return m_bFailure; }

protected:
    // voiceData: the dwData of the screen's file list to the voice program;
    // keys: the action codes (any kind) and commands: the codes (default
    // kind) the screen listens for while attached. Binds the skip and search
    // buttons and the storage and play-mode icons.
    CMediaFileSheet(int scanWatchMs, int refreshMs, ULONG_PTR voiceData, std::initializer_list<int> keys,
                    std::initializer_list<int> commands);

    void StartWait();
    void StopWait();
    void StepWait();
    // The model preparing a file starts the wait with the title's font;
    // playing or paused ends it.
    void FollowPrepare(int kind, LPARAM param);
    // A hard key or a seek key: TRUE, and a press, hold or plain action
    // repaints the screen.
    BOOL IsScreenKey(int code, int kind);
    // The title and folder lines' font (the failure message's or the
    // title's).
    void SetTitleFont(int slot);
    // The previous and next buttons and keys: a tap leaves a repeat and
    // skips; held, the title shows it and a hard key held long searches the
    // file's neighbours; let go, a hard key's short press leaves a repeat and
    // skips, and the end of a long press ends a skip mode.
    int OnSkipButton(int code, int kind, LPARAM param);
    // The look of a skip button held (TRUE) or let go (FALSE): the title's
    // font here.
    virtual void ShowSkipHeld(BOOL next, BOOL held);
    // The hard keys both screens take alike (skip, search, repeat, random,
    // scan): posted as the buttons' actions; FALSE for another key.
    BOOL OnFileKey(int code, int kind);
    // The play/pause key: pause while playing (also searching or stepping),
    // else play.
    void PostPlayToggle();
    // The repeat, random and scan buttons (their taps).
    void OnModeButton(int code, int kind);
    void CycleRepeat();
    void CycleRandom();
    void ToggleScan();
    // The model's play state (0 without a model).
    int PlayState() const;

    CVoiceFileList m_voice;
    BOOL m_bWaiting = FALSE;
    BOOL m_bFailure = FALSE;
    int m_nWaitFrame = 0;

private:
    ULONG_PTR m_voiceData;
    IxListenScope m_codes; // the keys and the commands, from attach to detach
};
