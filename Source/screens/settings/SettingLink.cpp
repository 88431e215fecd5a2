/*
 * Holds a settings screen's listener scope and its model reference; the constructor registers each
 * heard word with the scope, and Listen and StopListening switch the receiver on and off.
 */
#include "Source/screens/settings/SettingLink.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/SettingModel.h"

CSettingLink::CSettingLink(std::vector<DWORD> heard, CSettingModel* model)
    : m_pModel(IxRef<CSettingModel>::Share(model))
{
    for (DWORD word : heard)
        m_listen.Hear(IxActionId(word), IxActionKind(word));
}

CSettingLink::~CSettingLink() {}

void CSettingLink::TakeModel()
{
    // A model already given or taken is kept, so repeated calls adopt nothing more.
    if (m_pModel)
        return;
    // The link's reference, released with the link.
    m_pModel = IxRef<CSettingModel>::Adopt(GetSettingModel());
}

void CSettingLink::Listen(IxReceiver* receiver)
{
    m_listen.Listen(receiver, TRUE);
}

void CSettingLink::StopListening()
{
    m_listen.Listen(nullptr, FALSE);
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
