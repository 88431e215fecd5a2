/*
 * Links the unit's atomic answers and the model center. Refresh copies the center's owner and mute
 * on the user-interface thread, SetBridgeMute stores the mute and posts it, and ApplyRequest hands
 * the posted mute to the center.
 */
#include "Source/models/IpodUnit.h"

#include "Lib_cpp/core/Notify.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"

void CiPodUnit::SetBridgeMute(bool on)
{
    m_muted = on;
    IxPostEvent(static_cast<WORD>(IPA_UNITREQUEST), static_cast<WORD>(on ? IPU_MUTEON : IPU_MUTEOFF), m_nModelId);
}

void CiPodUnit::Refresh()
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    m_center = center != nullptr;
    m_owner = center ? center->Sources().GetSourceOwnerId(ZONE_MAIN) : 0;
    m_muted = center && center->GetBridgeMute() != 0;
}

void CiPodUnit::ApplyRequest(int request)
{
    // Other kinds are ignored.
    if (request != IPU_MUTEON && request != IPU_MUTEOFF)
        return;
    if (IxModelCenter* center = IxModelCenter::GetInstance())
        center->SetBridgeMute(request == IPU_MUTEON);
}
