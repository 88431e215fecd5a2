/*
 * Forwards each device query to the manager given to SetDeviceManager. While none is set, every
 * query answers 0 or FALSE and calls nothing.
 */
#include "Source/models/CenterDevices.h"

#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/ModelCodes.h"

int CenterDevices::ResolveAlias(int id) const
{
    return m_pDeviceManager ? m_pDeviceManager->ResolveAlias(id) : 0;
}

int CenterDevices::GetAliasTarget(int alias) const
{
    return m_pDeviceManager ? m_pDeviceManager->GetAliasTarget(alias) : 0;
}

BOOL CenterDevices::GetPath(int id, IxString& path) const
{
    return m_pDeviceManager ? m_pDeviceManager->GetPath(id, path) : FALSE;
}

int CenterDevices::GetState(int id) const
{
    return m_pDeviceManager ? m_pDeviceManager->GetState(id) : 0;
}

int CenterDevices::GetAliasState(int id) const
{
    return m_pDeviceManager ? m_pDeviceManager->GetAliasState(id) : 0;
}

BOOL CenterDevices::CollectFamily(int family, IxArray<int>* out, BOOL flag) const
{
    return m_pDeviceManager ? m_pDeviceManager->CollectFamily(family, out, flag) : FALSE;
}

int CenterDevices::GetFirstMounted(int family) const
{
    // Forwards to the manager's FindMountedInFamily.
    return m_pDeviceManager ? m_pDeviceManager->FindMountedInFamily(family) : 0;
}

int CenterDevices::GetDisplayName(const WCHAR* text, int length, IxString& out) const
{
    return m_pDeviceManager ? m_pDeviceManager->GetDisplayName(text, length, out) : 0;
}

BOOL CenterDevices::IsDeviceMounted102() const
{
    // Goes through GetState, so with no manager the state compared is 0.
    return GetState(DEVNO_PARK) == IXDEV_MOUNTED;
}
