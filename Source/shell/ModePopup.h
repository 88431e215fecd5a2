// The source chooser: a full-screen layer (FID_MODEPOPUP) with ten source
// buttons in a 5 x 2 grid over a framed background. The current source is
// highlighted when it opens; the remote's arrows, row keys and the mode key
// move the highlight, enter or a touch takes a source, and 5000 ms without
// input close it. The chosen source is switched to when the popup goes;
// chosen over a settings screen, the source that plays already is switched
// to as well, so that its screen comes.
#pragma once

#include "Lib_cpp/controls/FrameView.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

// One source button: its place, its picture (normal, pressed and disabled
// side by side), its id and the view it switches to.
struct ModeButton {
    int x;
    int y;
    const WCHAR* image;
    int id;
    int view;
};

class CModePopup : public IxFrameView {
public:
    static constexpr int kButtonCount = 10;
    static constexpr int kColumns = 5;
    static constexpr int kButtonWidth = 135;
    static constexpr int kButtonHeight = 136;
    static const ModeButton kButtons[kButtonCount];
    // The background picture's place and path.
    static const RECT kFrameRect;
    static const WCHAR kFrameImage[];

    CModePopup();

    // Builds the background, the frame picture and the buttons, and picks
    // the first highlight from the last view.
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The highlight the last view gives: the index of its button, 0 for a
    // view without one.
    static int IndexForView(ViewId view);

    int GetHighlight() const { return m_nHighlight; }
    int GetInitialIndex() const { return m_nInitial; }
    BOOL IsChangePending() const { return m_bChange; }
    int GetChosenView() const { return m_nChosenView; }
    UINT_PTR CloseTimerId() const { return IxTimerId(&m_nCloseInterval); }

protected:
    // What the popup asks of the view center; a test answers for it.
    virtual int LastView() const;
    // The screen shown when the popup opens (the frame's active page).
    virtual int ShownView() const;
    virtual int NaviState() const;
    virtual BOOL IsTiltShown() const;

private:
    // All buttons unpressed, the one at index pressed.
    void Highlight(int index, BOOL repaint);
    void RestartCloseTimer();
    void Close();
    // When the popup goes: hand the chosen source on as the navigation
    // state asks.
    void CloseStep();

    int m_nHighlight = 0;
    int m_nInitial = 0;
    int m_nLastView = 0;
    int m_nShownView = 0;
    BOOL m_bChange = FALSE;
    int m_nChosenView = 0;
    int m_nCloseInterval = 5000;
    // The ten buttons, four commands and five keys, from attach to detach.
    IxListenScope m_listen;
};
