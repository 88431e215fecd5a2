#include "Source/ui/SourceSheet.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/SourceRequest.h"

namespace {

// The device messages close the screen after the given time; the others
// stay until closed.
int DeviceMessageTime(int code, int time)
{
    return code == MSG_DEVICEFAILED || code == MSG_MODELERROR ? -time : 0;
}

} // namespace

int CSourceSheet::MessagePanel(int code)
{
    CModelSheet::MessagePanel(code);
    return DeviceMessageTime(code, m_nMessageTime);
}

void COSDSourceView::EnterSource()
{
    // The on-screen display's enter step (a shared screen part, not built
    // yet) is called here; the view takes no source of its own.
}

void COSDSourceView::LeaveSource()
{
    ReleaseCenterSource(m_pModel, MRF_AUDIO, ZONE_MAIN);
}

void COSDSourceView::OnShow()
{
    if (m_pModel)
        m_pModel->FirstShow(0);
}

int COSDSourceView::MessagePanel(int code)
{
    CModelSheet::MessagePanel(code);
    return DeviceMessageTime(code, 0);
}

void CPIPSourceView::EnterSource()
{
    IxBroadcast(IXA_PIPVIEWENTERED, AEV_DEFAULT, m_nId);
    if (m_pModel) // its flags are read from it
        RequestCenterSource(m_pModel, SourceFlags(), m_nZone);
}

void CZoneSourcePanel::EnterSource()
{
    // The panel's zone plays the model: its audio and its video.
    RequestCenterSource(m_pModel, MRF_AUDIO | MRF_VIDEO, m_nZone);
}

void CZoneSourcePanel::LeaveSource()
{
    ReleaseCenterSource(m_pModel, MRF_AUDIO | MRF_VIDEO, m_nZone);
}
