// Parts of the iPod's music page: the progress bar over the iPod's own
// background and fill, and the track information popup (12903) with the
// title, album and artist the iPod gave for the playing track.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Source/ui/ModelProgressBar.h"
#include "platform/base/Types.h"

class AuxModel;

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
    explicit CiPodInfoPopup(AuxModel* model);
    ~CiPodInfoPopup() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The three lines from the iPod's answers.
    void Fill();

private:
    void Listen(BOOL on);

    AuxModel* m_pModel; // one reference, dropped with the popup
    DWORD m_heard[2] = {};
    BOOL m_bListening = FALSE;
};

// The popup over the whole screen, pushed as a layer of priority -1 owned
// by the owner; FALSE when it cannot be made.
BOOL ShowIpodInfoPopup(IxElement* owner, AuxModel* model);
