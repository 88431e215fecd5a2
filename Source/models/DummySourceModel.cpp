#include "Source/models/DummySourceModel.h"

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"

#include <new>

CDummySourceModel::CDummySourceModel() : IxModel(MODELID_BARE) {}

CDummySourceModel* GetDummySourceModel()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (!center)
        return nullptr;
    if (auto* found = dynamic_cast<CDummySourceModel*>(center->Models().FindModel(MODELID_BARE)))
        return found;
    // The center's list holds the model from here on; the creator's own
    // reference is dropped.
    auto model = IxMakeRef<CDummySourceModel>();
    if (!model) {
        IxRecordNoMemory();
        return nullptr;
    }
    return model->GetRefCount() > 1 ? model.Get() : nullptr;
}
