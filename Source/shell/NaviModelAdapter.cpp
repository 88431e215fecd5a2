/*
 * Adapts a reference-counted navigation model to the link interface: each call goes straight to
 * the held model, and the adapter deletes itself when its own count runs out.
 */
#include "Source/shell/NaviModelAdapter.h"

CNaviModelAdapter::~CNaviModelAdapter() {}

int CNaviModelAdapter::GetModelId() const
{
    return m_pModel->GetModelId();
}

int CNaviModelAdapter::Release()
{
    // A count of 1 drops to 0 here and the adapter deletes itself, so the caller must not touch it
    // after a return of 0 or less.
    const int left = --m_nRef;
    if (left <= 0)
        delete this;
    return left;
}

BOOL CNaviModelAdapter::Launch()
{
    return m_pModel->Launch();
}

void CNaviModelAdapter::Stop(BOOL closing)
{
    m_pModel->Stop(closing);
}

void CNaviModelAdapter::SetLayout(int layout)
{
    m_pModel->SetLayout(layout);
}

void CNaviModelAdapter::Show(ViewId view)
{
    m_pModel->Show(view);
}

BOOL CNaviModelAdapter::Hide()
{
    return m_pModel->Hide();
}

void CNaviModelAdapter::SyncView()
{
    m_pModel->SyncView();
}

int CNaviModelAdapter::GetLayout()
{
    return m_pModel->GetLayout();
}

void CNaviModelAdapter::PrepareLayout(int layout, int)
{
    // The value argument is ignored; the view is held with the coming layout, the same HoldView
    // that SetPlacing drives with layout 0.
    m_pModel->HoldView(TRUE, layout);
}

void CNaviModelAdapter::SetPlacing(BOOL on)
{
    m_pModel->HoldView(on, 0);
}
