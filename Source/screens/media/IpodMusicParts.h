// Parts of the iPod's music and video pages: the play items both pages'
// panels show (the title, the side buttons, the track, times and progress,
// the play-mode icon and the transport bar), the progress bar over the
// iPod's own background and fill, and the track information popup (12903)
// with the title, album and artist the iPod gave for the playing track.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/ModelProgressBar.h"
#include "platform/base/Types.h"

class IxSourceModel;
class IxImage;
class IxSourceModel;

// What a page's play panel shows of its own: its title, the button to the
// other page, the shuffle button (the music page's only) and the
// background behind the track.
struct IpodPanelLook {
    const char16_t* title;     // a picture of the iPod's folder
    int otherPage;             // the side button to the other page
    const char16_t* otherFile; // its picture
    BOOL shuffle;
    RECT background;
    const char16_t* backgroundFile;
};

// A picture of "\NAND\Wren\Images\ipod\".
IxImage* IpodPicture(const char16_t* file, int frames);
// An empty view with the id over the box.
IxView* NewIpodPanel(int id, const RECT& box);
// The play items in their drawing order into the panel.
void AddIpodPlayItems(IxView* panel, const IpodPanelLook& look, IxSourceModel* model);

enum : int {
    IPI_POPUP = 12903,
    IPI_TITLE = 12921,
    IPI_ALBUM = 12922,
    IPI_ARTIST = 12923,
};

// The model's bar, drawn as the iPod's background with its fill; it keeps
// the length it last learnt of the model and repaints on a connection
// notice.
class CiPodProgressBar : public CModelProgressBar {
public:
    explicit CiPodProgressBar(IxSourceModel* model) : CModelProgressBar(model), m_pSource(model) {}

    int OnCreate(const IxElementParams* params) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int GetLearntLength() const { return m_nLength; }

private:
    IxSourceModel* m_pSource; // held by the base
    int m_nLength = 0;
};

// The information popup: while attached it hears its OK button (9010),
// which tells the owner (notice AEV_DEFAULT with the popup's id) and closes
// the popup.
class CiPodInfoPopup : public IxView {
public:
    explicit CiPodInfoPopup(IxSourceModel* model);
    ~CiPodInfoPopup() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The three lines from the iPod's answers.
    void Fill();

private:
    IxRef<IxSourceModel> m_pModel;
    IxListenScope m_heard; // its OK button, from attach to detach
};

// The popup over the whole screen, pushed as a layer of priority -1 owned
// by the owner; FALSE when it cannot be made.
BOOL ShowIpodInfoPopup(IxElement* owner, IxSourceModel* model);
