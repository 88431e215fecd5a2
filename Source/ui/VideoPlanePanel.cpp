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
    for (const IxElement* e = this; e; e = e->GetParent()) {
        RECT rc{};
        e->GetRect(&rc);
        x += rc.left;
        y += rc.top;
    }
    return RECT{screen.left - x, screen.top - y, screen.right - x, screen.bottom - y};
}

BOOL CVideoPlanePanel::Listen(const DWORD* filter, int modelId)
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel || m_bListening)
        return FALSE;
    m_bListening = kernel->AddListener(filter, this);
    if (!m_bListening)
        return FALSE;
    m_pFilter = filter;
    m_nModelId = modelId;
    if (m_nModelId)
        kernel->Subscribe(m_nModelId, this);
    return TRUE;
}

void CVideoPlanePanel::StopListening()
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel || !m_bListening)
        return;
    kernel->RemoveListener(m_pFilter, this);
    if (m_nModelId)
        kernel->Unsubscribe(m_nModelId, this);
    m_bListening = FALSE;
}
