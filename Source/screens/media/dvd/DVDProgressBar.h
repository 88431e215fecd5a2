// The disc progress bar of the DVD screen's play pages: the model's bar
// drawn as the disc bar's background with a red fill, which remembers the
// length it shows. The deck's once-a-second elapsed-time report takes a new
// length when the disc's length changed (with the position while the model
// plays, else no thumb) and only moves the thumb otherwise. The user's tap
// or drag seeks the deck where the finger lets go.
//
// User-interface thread only.
#pragma once

#include "Source/ui/ModelProgressBar.h"
#include "platform/gfx/Color.h"

class CDVDProgressBar : public CModelProgressBar {
public:
    static constexpr COLORREF kBarColour = RGB(255, 0, 0);
    // The model's notices the bar refreshes on, and the elapsed-time report.
    static constexpr int kRefreshNotices[] = {10, 14};
    static constexpr int kElapsedNotice = 86;

    // The model (may be null) is held until the bar goes.
    explicit CDVDProgressBar(IxSourceModel* model);

    int OnCreate(const IxElementParams* params) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // The length the bar last took (0: none yet).
    int GetKnownLength() const { return m_nLength; }

    // A press anywhere on the bar takes the fill to the finger, which it
    // follows; the deck seeks where the finger lets go.
    int OnInput(int code, LPARAM data) override;

private:
    void ElapsedIsChanged();
    void FollowTo(int x);

    IxSourceModel* m_pSource; // held by the base
    int m_nLength = 0;
};
