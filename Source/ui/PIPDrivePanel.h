// The driving-restriction cover of the picture-in-picture screens that show
// video: a dark panel with the notice that the video cannot be watched
// while driving. The disc, movie and iPod video screens lay it over the
// whole page, the AUX, DMB and DAB screens over the middle area only (the
// upper placement); the notice stands at the same place on the screen
// either way. It is created hidden and disabled; the screen's video reports
// enable it (shown while the parking brake is released) and disable it.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "platform/base/Types.h"

class CPIPDrivePanel : public IxView {
public:
    // upper: laid over the middle area (0, 90) 400 x 300.
    explicit CPIPDrivePanel(BOOL upper) : m_bUpper(upper) {}

    // The background colour and the notice.
    int OnCreate(const IxElementParams* params) override;

    // The video came on (enable, shown while the parking brake is
    // released) or went off (hidden and disabled whatever the brake).
    void VideoReported(BOOL on);
    // Shows or hides the cover while it is enabled.
    void ShowCover(BOOL on);
    // Whether the parking brake is released (the unit is driving).
    virtual BOOL IsDriving() const;

    BOOL IsUpper() const { return m_bUpper; }
    BOOL IsCoverEnabled() const { return !HasFlag(IXF_DISABLED); }
    BOOL IsCoverShown() const { return !HasFlag(IXF_HIDDEN); }

    static const WCHAR kNotice[];
    static constexpr COLORREF kBackground = 0x080000;

private:
    BOOL m_bUpper;
};
