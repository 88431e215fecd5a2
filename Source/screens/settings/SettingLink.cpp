#include "Source/screens/settings/SettingLink.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/SettingModel.h"

#include <utility>

CSettingLink::CSettingLink(std::vector<DWORD> heard, CSettingModel* model)
    : m_filter(std::move(heard)), m_pModel(IxRef<CSettingModel>::Share(model))
{
    m_filter.push_back(0);
}

CSettingLink::~CSettingLink()
{
    StopListening();
}

void CSettingLink::TakeModel()
{
    if (m_pModel)
        return;
    // The link's reference, released with the link.
    m_pModel = IxRef<CSettingModel>::Adopt(GetSettingModel());
}

void CSettingLink::Listen(IxReceiver* receiver)
{
    IxKernel* kernel = IxGetKernel();
    if (kernel && !m_pListener && kernel->AddListener(m_filter.data(), receiver))
        m_pListener = receiver;
}

void CSettingLink::StopListening()
{
    if (IxKernel* kernel = IxGetKernel(); kernel && m_pListener)
        kernel->RemoveListener(m_filter.data(), m_pListener);
    m_pListener = nullptr;
}

void CSettingLink::SaveRecord() const
{
    if (m_pModel)
        m_pModel->SaveLastStatus();
}

BYTE* CSettingLink::Status() const
{
    return m_pModel ? m_pModel->GetStatus() : nullptr;
}
