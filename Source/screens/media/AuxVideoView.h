// The video view of the AUX screen and of the camera screens (page 3305):
// the input's picture over the whole screen through the colour key, with
// its control panel (3309: the screen's title items and, on the AUX screen,
// the capture button; hidden after an idle time) and the mute indicator. A
// request for another source screen paints the view dark at once, so that
// the input's picture does not linger on the way out.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/VideoPanel.h"

class IxView;

// The AUX screen's pages, buttons and layers.
enum : int {
    AUX_TITLEPAGE = IXPAGE_A_FIRST,
    AUX_VIDEOVIEW = IXPAGE_B_FIRST,
    AUX_PIPBUTTON = FID_EXT_VOICELAST,
    AUX_MODEBUTTON = MUS_TITLEMODE,
    AUX_CAPTURE = 13413,
    AUX_CAPTUREPOPUP = FID_CAPTUREPOPUP,
    AUX_DRIVEPICTURE = MSC_PARKBRAKE,
};

// The top bar of the AUX screen's title page and control panel: the status
// icons, the title, the PIP and mode buttons.
void AddAuxTitleItems(IxView* view);
// A capture of the input's picture can be made: its video is on and the
// capture volume is ready.
BOOL AuxCapturePossible(const IxSourceModel* model);

// What a screen's video view shows besides the picture.
struct CVideoViewLook {
    int nIdleMs;                    // the control panel hides after this untouched
    void (*pfnTitleItems)(IxView*); // the control panel's top bar
    BOOL bCapture;                  // the capture button
};

class CAuxVideoView : public CVideoPanel {
public:
    static constexpr int kIdleMs = 5000;
    static constexpr COLORREF kDark = 0x080000;
    static constexpr COLORREF kColourKey = 0xF800F8;
    static constexpr CVideoViewLook kAuxLook{kIdleMs, AddAuxTitleItems, TRUE};

    explicit CAuxVideoView(IxSourceModel* model, const CVideoViewLook& look = kAuxLook);
    ~CAuxVideoView() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void Draw(IxPaintRecord* record) override;

    // Another source screen was asked for: the view stays dark.
    BOOL IsLeaving() const { return m_bLeaving; }

private:
    void Leave();

    IxRef<IxSourceModel> m_pSource;
    IxRef<IxImage> m_pDark;
    CVideoViewLook m_look;
    BOOL m_bLeaving = FALSE;
    IxListenScope m_others; // the other sources' screens, from attach to detach
};
