// The iPod's list screen: the browse tree of an iPod model (the music
// model's categories, artists, albums and songs; the movie model's films)
// as a paged list of four rows under the indicator bar, the title and the
// folder shown, with the up-folder and page buttons, the page number and
// count, and a position bar. The remote's and the bezel's keys move the
// row and page; a folder chosen opens, a song or film chosen plays through
// the model's shuffle-aware selection and the sheet asks to be closed with
// the back command (3403), which its screen answers.
//
// Built on its first attach. User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/ModelListSheet.h"

class CiPodModel;

// Children and commands of the iPod list.
enum : int {
    IPL_BACK = FID_EXT_PAGEBACK, // the back button, and the command that closes the sheet
    IPL_PAGEUP = BTN_JOGLEFT,    // page up (wraps to the last page)
    IPL_PAGEDOWN = BTN_JOGRIGHT, // page down (wraps to the first page)
    IPL_PAGENUMBER = MLS_PAGENUMBER,
    IPL_PAGECOUNT = 12931,
    IPL_POSITIONBAR = 12932,
    IPL_PLAYINFO = -3700,  // the list the model plays
    IPL_PLAYTITLE = -3703, // the title it plays
    IPL_ROWS = 4,
};

class CiPodListSheet : public CModelListSheet {
public:
    explicit CiPodListSheet(CiPodModel* model);
    ~CiPodListSheet() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int OnCreate(const IxElementParams* params) override;
    void SelectEntry(BOOL toParent, int index) override;
    void EnableButtons(BOOL up, BOOL page, BOOL play) override;
    void UpdateList() override;

    // The page display: without a notice from the model's current index
    // and total; from the list's scroll notice (its parameter) otherwise.
    void UpdatePage();
    void UpdatePage(LPARAM notice);
    int GetPage() const { return m_nCurrentPage; }
    int GetPageCount() const { return m_nPageCount; }
    BOOL IsVideo() const;

private:
    void ShowPage(int first, int count);
    void ShowPlaying();
    void PageUp();
    void PageDown();

    CiPodModel* m_pIpod;
    int m_nCurrentPage = 0;
    int m_nPageCount = 0;
    IxListenScope m_keys; // the list's keys and the held keys, from attach to detach
};
