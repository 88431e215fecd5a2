/*
 * Stores the two pictures, converts screen rectangles into panel coordinates, and starts the
 * listening set up in m_heard.
 */
#include "Source/ui/VideoPlanePanel.h"

#include "Lib_cpp/kernel/Kernel.h"

void CVideoPlanePanel::SetPictures(IxImage* inner, IxImage* surround)
{
    m_pInner = IxRef<IxImage>::Adopt(inner);
    m_pSurround = IxRef<IxImage>::Adopt(surround);
}

RECT CVideoPlanePanel::ScreenToPanel(const RECT& screen) const
{
    int x = 0;
    int y = 0;
    // Sums the left and top of the panel and of each ancestor. A panel at (10,20) inside a parent
    // at (100,0) turns screen left 150 into 40.
    for (const IxElement* e = this; e; e = e->GetParent()) {
        RECT rc{};
        e->GetRect(&rc);
        x += rc.left;
        y += rc.top;
    }
    return RECT{screen.left - x, screen.top - y, screen.right - x, screen.bottom - y};
}

BOOL CVideoPlanePanel::Listen()
{
    // A second call while already listening does nothing and returns FALSE.
    if (IsListening())
        return FALSE;
    m_heard.Listen(this, TRUE);
    return IsListening();
}
