// The get-or-create algorithm every concrete model shares. Models are not
// made at start: a screen or a kernel routine that needs one calls the
// model's get-or-create function, which answers the existing model with one
// more reference, or makes the model with its device object and starts it.
//
// A model's get-or-create function is one row and one call:
//
//     const ModelFactoryRow kFmRow = {MODELID_FM, MFL_TUNER, MakeFmBridge, MakeFmModel, StartRadio, 0};
//     CFMRadioModel* GetFMRadioModel() { return GetOrCreate<CFMRadioModel>(kFmRow); }
//
// The tuner and serial-device rows make a bridge (a worker thread); the
// media rows (PlayerFactoryRow) make a player. A row without a device (the
// setting model's) has listener id 0.
//
// The algorithm (GetOrCreateModel):
//  1. With bootWaitMs, while the tick count is below kFactoryBootTicks (the
//     first seconds after boot, when the module is not ready yet), wait that
//     long first, on every such call.
//  2. With a model center, a model of the row's id that is listed already is
//     answered with one more reference.
//  3. With a listener id, a notify target of that id is made and handed to
//     makeDevice, which takes its own reference; the factory's is dropped.
//  4. makeModel makes the model over the device (null device for rows
//     without one). When it fails, the device is deleted.
//  5. start (when given) runs once on the new model.
//  6. The model is answered. It carries two references: the caller's and the
//     model center's list (one only without a center).
// Every failure records IXERR_NOMEMORY in the last-error record, deletes what
// the call made and answers null; the center is unchanged then.
//
// A caller that is done with a model calls Release(); the center's
// reference goes only with IxModelCenter::ReleaseAllModels at the end.
// User-interface thread only.
#pragma once

#include "Source/base/ModelCodes.h"
#include "Source/models/Model.h"
#include "platform/base/Types.h"

class IxNotifyTarget;
class IxWorkerThread;
namespace devices {
class IxPlayer;
}

// The tick count below which the rows with a boot wait wait first.
inline constexpr DWORD kFactoryBootTicks = 10000;

// Listener ids of the device objects' notify targets, by family.
enum : WORD {
    MFL_MEDIA = 80,  // media players and the photo model's null player
    MFL_TUNER = 81,  // tuner bridges
    MFL_DEVICE = 82, // the device bridges (serial devices)
};

template <class Device> struct FactoryRow {
    ModelId modelId;
    // The notify target's listener id; 0: the model has no device object
    // (makeDevice is not called and makeModel gets null).
    WORD listenerId;
    // Makes the device object over the target; null on failure.
    Device* (*makeDevice)(IxNotifyTarget* target);
    // Makes the model; it owns the device from here on. Null on failure
    // (the factory then deletes the device).
    IxModel* (*makeModel)(Device* device);
    // The one-time start of a new model; may be null.
    void (*start)(IxModel* model);
    // The wait of step 1 (ms); 0 none.
    DWORD bootWaitMs;
};

// Rows whose device is a bridge, and rows whose device is a media player.
using ModelFactoryRow = FactoryRow<IxWorkerThread>;
using PlayerFactoryRow = FactoryRow<devices::IxPlayer>;

// Drops one reference of a model (IxModel::Release), for the template.
void ReleaseFactoryModel(IxModel* model);

// Steps 1 to 6 above.
IxModel* GetOrCreateModel(const ModelFactoryRow& row);
IxModel* GetOrCreateModel(const PlayerFactoryRow& row);

// The model of the row as its class; null when the listed model of that id
// is of another class (no reference is kept then).
template <class T, class Device> T* GetOrCreate(const FactoryRow<Device>& row)
{
    IxModel* model = GetOrCreateModel(row);
    T* typed = dynamic_cast<T*>(model);
    if (model && !typed)
        ReleaseFactoryModel(model);
    return typed;
}
