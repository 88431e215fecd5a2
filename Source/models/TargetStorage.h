// The storage (device number) a media model plays from, as a screen asks
// it: a file media model's storages answer it (MediaStorages.h).
#pragma once

class IxTargetStorage {
public:
    // The device number of the storage the target is on, 0 none.
    virtual int GetTargetStorageId() const = 0;

protected:
    ~IxTargetStorage() = default;
};
