/*
 * Dispatches the panel's attach, resume and detach events to the subclass hooks, making the solid
 * background just before the attach hook runs.
 */
#include "Source/ui/ColorPanel.h"

#include "Lib_cpp/image/Image.h"

LRESULT CColorPanel::OnEvent(int code, LPARAM param)
{
    // A hook may destroy the panel, so the watch is used to skip the base handler in that case.
    IxElementWatch self(this);
    switch (code) {
    case IXEV_ATTACHED:
        // A background already set is kept and not replaced.
        if (m_crBackground != kNoBackground && !GetBackground())
            SetBackground(new IxColorImage(m_crBackground, Width(), Height()));
        PanelAttached();
        break;
    case IXEV_RESUMED:
        PanelResumed();
        break;
    case IXEV_DETACHED:
        PanelDetached();
        break;
    default:
        break;
    }
    if (!self.Alive())
        return 0;
    return IxChildWindowView::OnEvent(code, param);
}
