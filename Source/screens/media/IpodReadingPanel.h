// The iPod's reading panel (12923): it covers the iPod screen's pages with
// a message while the iPod is absent, being read or switching between its
// music and its films: the indicator bar, the iPod title, the mode button,
// the reading background and the message line. While the panel shows that
// the connection is being checked or the mode is changing, it keeps the
// mode button's press to itself, so that the driver does not leave the
// iPod screen half-way through; with any other message the press goes on
// to the unit's mode handling.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "platform/base/Types.h"

// The panel, its message line and the messages it shows.
enum : int {
    IPR_PANEL = 12923,
    IPR_MESSAGE = 12924,
};

enum class IpodMessage : int {
    NotConnected,
    PoorConnection,
    NoPlayableFile,
    Checking,
    Reading,
    ChangingMode,
};

// The message's text, as the driver reads it.
const WCHAR* IpodMessageText(IpodMessage message);

class CiPodReadingPanel : public IxView {
public:
    CiPodReadingPanel();

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // Shows the panel with the message in the font slot (the unit's message
    // font unless told).
    void ShowMessage(IpodMessage message, int fontSlot = mediafont::FONT_MESSAGE);
    void SetMessageFont(int fontSlot);
    void Hide();
    IxString GetMessage();
    // The panel is up with the message.
    BOOL Shows(IpodMessage message);

private:
    // The mode button is held back while the connection is checked or the
    // mode changes.
    BOOL HoldsModeButton();

    IxListenScope m_listen; // the mode button, from attach to detach
};
