// The top bar of the DVD screen's manager and upgrade pages: the media top
// bar's background, the DVD title, the voice icon (hidden) and the mute
// icon, which follows the model center's mute.
//
// User-interface thread only.
#pragma once

#include "Source/ui/SystemStatusView.h"

class CDVDStatusBar : public CSystemStatusView {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 75;

    CDVDStatusBar() : CSystemStatusView(SSV_MUTE, 0) {}
    // title: the full path of another title picture.
    explicit CDVDStatusBar(const WCHAR* title) : CSystemStatusView(SSV_MUTE, 0), m_pTitle(title) {}

    int OnCreate(const IxElementParams* params) override;
    // Shows or hides the mute icon, repainted at once.
    void MuteIsChanged(int mute) override;

private:
    const WCHAR* m_pTitle = nullptr;
};
