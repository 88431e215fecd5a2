/*
 * Runs a factory row: an optional boot wait, a lookup of the listed model, then the device, the
 * model and its start. One template serves both the bridge rows and the player rows, and each
 * failure records IXERR_NOMEMORY and answers null.
 */
#include "Source/models/ModelFactory.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/Thread.h"
#include "Source/devices/media/Player.h"
#include "Source/models/Model.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/base/Clock.h"

#include <new>

namespace {

IxModel* ModelFactoryFail()
{
    IxRecordError(IXERR_NOMEMORY);
    return nullptr;
}

// The algorithm, whatever the row's device is.
template <class Device> IxModel* RunRow(const FactoryRow<Device>& row)
{
    // The wait repeats on every call made before kFactoryBootTicks, even when the model then turns
    // out to be listed.
    if (row.bootWaitMs && GetTickCount() < kFactoryBootTicks)
        Sleep(row.bootWaitMs);
    if (IxModelCenter* center = IxModelCenter::GetInstance()) {
        if (IxModel* found = center->Models().FindModel(row.modelId)) {
            found->AddRef();
            return found;
        }
    }
    Device* device = nullptr;
    if (row.listenerId) {
        auto target = IxMakeRef<IxNotifyTarget>(row.listenerId);
        if (!target)
            return ModelFactoryFail();
        // A row with a listener id but no makeDevice fails here just like a failed makeDevice.
        device = row.makeDevice ? row.makeDevice(target) : nullptr;
        if (!device)
            return ModelFactoryFail();
    }
    IxModel* model = row.makeModel ? row.makeModel(device) : nullptr;
    if (!model) {
        // The device is deleted only when makeModel failed; after success the model owns it.
        delete device;
        return ModelFactoryFail();
    }
    if (row.start)
        row.start(model);
    return model;
}

} // namespace

void ReleaseFactoryModel(IxModel* model)
{
    if (model)
        model->Release();
}

IxModel* GetOrCreateModel(const ModelFactoryRow& row)
{
    return RunRow(row);
}

IxModel* GetOrCreateModel(const PlayerFactoryRow& row)
{
    return RunRow(row);
}
