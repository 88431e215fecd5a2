// The video page of the movie screen (page 3305) and its play panel: the
// video area (CMovieVideoPanel) with the park notice, the subtitles, the
// wait animation and the storage messages, and over it the play panel
// (child 3309) with the folder, title, number and times, the progress bar,
// the play and mode buttons, the subtitle size and colour keys and the
// capture key. The panel hides after the idle time while the video plays;
// it stays up while no storage is known. Whenever the video may not show
// (stopped, held, under the overlay, or the drive lock on) the page paints
// the dark surround instead of the colour key, so that no stale or
// withheld picture comes through.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/MovieVideoPanel.h"
#include "platform/base/Types.h"

class MMediaModel;

// Children of the movie screen's pages.
enum : int {
    MOV_VIDEOPAGE = 3305,
    MOV_LISTPAGE = 4000,
    MOV_PANEL = 3309,
    MOV_SUBTITLE = -3710,
    MOV_PICTUREMODE = 10801,
    MOV_CAPTURE = 10802,
    MOV_SUBTITLESIZE = 10803,
    MOV_SUBTITLECOLOUR = 10804,
    MOV_PIP = FID_EXT_VOICELAST,
};

// The subtitle's look: character height and colour by the kept words
// (0: small and white).
struct CMovieSubtitleLook {
    int height;
    COLORREF colour;
    int fontSlot;
};
CMovieSubtitleLook MovieSubtitleLook(DWORD sizeWord, DWORD colourWord);

class CMovieVideoPage : public CMovieVideoPanel {
public:
    // The model is held by the page (and by its play panel).
    CMovieVideoPage(MMediaModel* model, int idleMs, DWORD sizeWord, DWORD colourWord);

    int OnCreate(const IxElementParams* params) override;
    void Draw(IxPaintRecord* record) override;
    // Always shows; hides only while the playing storage is known.
    int ShowPanel(BOOL show) override;

    // Draws the subtitles in the look of the kept words.
    void SetSubtitleLook(DWORD sizeWord, DWORD colourWord);

protected:
    // Every visit opens with the panel up, however the last one left it.
    void OnIdleAttached() override { ShowPanel(TRUE); }

private:
    void BuildChildren();

    MMediaModel* m_pMovie;
    DWORD m_dwSize;
    DWORD m_dwColour;
};

// The play panel (child 3309): it shows the capture key only while the
// capture volume has room, tested when attached and when the capture
// volume's storage comes or goes.
class CMovieControlPanel : public IxView {
public:
    CMovieControlPanel(MMediaModel* model, DWORD sizeWord, DWORD colourWord);
    ~CMovieControlPanel() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    void UpdateCaptureKey();

private:
    void BuildChildren();

    IxRef<MMediaModel> m_pModel;
    DWORD m_dwSize;
    DWORD m_dwColour;
    IxListenScope m_listen; // device events, from attach to detach
};
