// The two plain surfaces that show the video colour key, where the display
// lets the video or navigation plane show through:
//
// - CColorKeyLayer: a drawn element filled with the key colour (the frame's
//   colour-key page, FID_COLORKEY).
// - CColorKeyView: a view with its own window (a video window) that starts
//   in an initial colour and turns to the key colour when it goes, so that
//   what stays on the screen lets the video through. It is never a target
//   of a touch: a touch on it asks the shell to take the cover away
//   (ACMD_COVERREMOVE).
#pragma once

#include "Lib_cpp/controls/ChildWindowView.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "platform/base/Types.h"

// The display's colour key.
inline constexpr COLORREF kVideoColorKey = 0xF800F8;
// A key colour that stands for none: the view keeps its picture when it goes.
inline constexpr COLORREF kNoColorKey = 0x1000000;

class CColorKeyLayer : public IxImageElement {
public:
    explicit CColorKeyLayer(COLORREF key = kVideoColorKey) : m_crKey(key) {}
    // Its picture: the key colour at the element's size.
    int OnCreate(const IxElementParams* params) override;
    COLORREF GetKey() const { return m_crKey; }

private:
    COLORREF m_crKey;
};

class CColorKeyView : public IxChildWindowView {
public:
    CColorKeyView(COLORREF key, COLORREF initial) : m_crKey(key), m_crInitial(initial), m_crShown(initial) {}
    int OnCreate(const IxElementParams* params) override;
    // Detach: the picture turns to the key colour (unless it is kNoColorKey)
    // and the window shows it at once, before it goes.
    LRESULT OnEvent(int code, LPARAM param) override;
    // Never a target: a press queues ACMD_COVERREMOVE instead.
    IxElement* FindTarget(int inputCode, POINT point) override;

    COLORREF GetKey() const { return m_crKey; }
    // The colour the view shows now.
    COLORREF GetShownColor() const { return m_crShown; }

private:
    void ShowColor(COLORREF colour);

    COLORREF m_crKey;
    COLORREF m_crInitial;
    COLORREF m_crShown;
};
