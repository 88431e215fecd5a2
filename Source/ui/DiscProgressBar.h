// The play-position bar of the movie and music screens' disc look: the
// media progress bar over the disc bar's trough (467 x 9, centred in the
// bar) with the disc bar's fill; its thumb travels the trough. The reset
// action (MSI_STORAGEMESSAGEPOSTED) puts the position back to 0 and hides the thumb until the
// model gives a new one. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/SharedScreenIds.h"
#include "Source/ui/MediaProgressBar.h"

class CDiscProgressBar : public CMediaProgressBar {
public:
    static constexpr int kResetAction = MSI_STORAGEMESSAGEPOSTED;
    static constexpr int kTroughWidth = 467;
    static constexpr int kTroughHeight = 9;

    explicit CDiscProgressBar(MMediaModel* model);
    ~CDiscProgressBar() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    // The reset; every action then goes on to the media bar (0: not taken).
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The trough's place in the bar and the thumb's baseline.
    POINT GetTroughOrigin() const { return m_ptTrough; }
    int GetThumbY() const { return m_nThumbY; }

private:
    IxRef<IxImage> m_pFill;
    POINT m_ptTrough{0, 0};
    int m_nThumbY = 0;
    IxListenScope m_reset; // the reset action, from attach to detach
};
