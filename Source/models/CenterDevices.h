// The model center's reach to the storage device manager: the devices'
// states, paths, aliases and families as the manager answers them, and
// nothing (0) while there is no manager.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

class IxDeviceManager;

class CenterDevices {
public:
    void SetDeviceManager(IxDeviceManager* manager) { m_pDeviceManager = manager; }
    IxDeviceManager* GetDeviceManager() const { return m_pDeviceManager; }

    int ResolveAlias(int id) const;
    int GetAliasTarget(int alias) const;
    BOOL GetPath(int id, IxString& path) const;
    int GetState(int id) const;
    int GetAliasState(int id) const;
    BOOL CollectFamily(int family, IxArray<int>* out, BOOL flag) const;
    int GetFirstMounted(int family) const;
    int GetDisplayName(const WCHAR* text, int length, IxString& out) const;
    BOOL IsDeviceMounted102() const;

private:
    IxDeviceManager* m_pDeviceManager = nullptr;
};
