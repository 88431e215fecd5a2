// The movie (5102) and music (5103) title bars: the source's title picture,
// the mute indicator, the file's name (grey while the next file gets
// ready, yellow while a key is held on it) and the time played. The skip
// keys step through the files or, held, search; play and pause follow the
// play key. A file that cannot play is announced for five seconds, then the
// next one plays (none left: the bar's title goes blank); a bar taken away
// meanwhile skips at once. The model is the movie or music model, taken
// when the bar is first built and kept after. User-interface thread only.
#pragma once

#include "Source/screens/overlays/OSDBarParts.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/MediaSheet.h"

class COSDMediaView : public CMediaOSDView {
public:
    // movie: the movie bar, else the music bar. The model's reference (null:
    // the source's own, taken when the bar is first built) passes to the bar.
    COSDMediaView(BOOL movie, MMediaModel* model = nullptr);

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void ChangeMode(int message, LPARAM parameter) override;
    void ShowPosition(int seconds) override;

    UINT_PTR SkipTimerId() const { return IxTimerId(&m_nSkipDelay); }
    BOOL IsSkipPending() const { return m_bSkipPending; }

    static const WCHAR kSkipMessage[];

private:
    // A source key; TRUE when the bar acted on it.
    BOOL OnSourceKey(int code, int kind);
    // The bar's own previous and next commands by their kind.
    int OnSkipCommand(int code, int kind, LPARAM param);
    // The next file after the announcement.
    void SkipAfterMessage();

    const BOOL m_bMovie;
    int m_nSkipDelay = OSDBAR_SKIPDELAY; // its address is the skip timer's id
    BOOL m_bSkipPending = FALSE;
    IxListenScope m_keys;
};
