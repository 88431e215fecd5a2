/*
 * Implements the colour-key surfaces. The layer fills itself with its key colour once it is
 * created. The view shows its initial colour on creation and repaints itself in the key colour on
 * detach. Neither ever takes a touch.
 */
#include "Source/ui/ColorKeyLayer.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"

int CColorKeyLayer::OnCreate(const IxElementParams* params)
{
    // The base create runs first, so Width() and Height() are set before the colour image is sized
    // from them.
    const int r = IxImageElement::OnCreate(params);
    SetImage(new IxColorImage(m_crKey, Width(), Height()), FALSE);
    return r;
}

int CColorKeyView::OnCreate(const IxElementParams* params)
{
    const int r = IxChildWindowView::OnCreate(params);
    ShowColor(m_crInitial);
    return r;
}

void CColorKeyView::ShowColor(COLORREF colour)
{
    SetBackground(new IxColorImage(colour, Width(), Height()));
    // Records the colour so GetShownColor reports what the view currently shows.
    m_crShown = colour;
}

LRESULT CColorKeyView::OnEvent(int code, LPARAM param)
{
    // kNoColorKey leaves the current picture on detach.
    if (code == IXEV_DETACHED && m_crKey != kNoColorKey) {
        ShowColor(m_crKey);
        // Repaints and updates the window now, so the key colour reaches the screen before the
        // window is removed.
        Invalidate(IXINV_REPAINT, nullptr, this);
        UpdateWindow();
    }
    return IxChildWindowView::OnEvent(code, param);
}

IxElement* CColorKeyView::FindTarget(int inputCode, POINT)
{
    // Once per touch, not for every move over it.
    if (inputCode == IXIN_DOWN)
        PushGlobalAction(ACMD_COVERREMOVE, AEV_DEFAULT, 0);
    // Returning null means no element takes the input.
    return nullptr;
}
