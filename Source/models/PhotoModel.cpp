#include "Source/models/PhotoModel.h"

#include "Lib_cpp/core/Notify.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"

#include <iterator>
#include <new>

namespace {

constexpr LPCWSTR kPhotoExtensions[] = {u"jpg", u"jpeg", u"bmp", u"png"};

devices::IxPlayer* NewNullPlayer()
{
    auto* target = new (std::nothrow) IxNotifyTarget(devices::kPlayerReportId);
    if (!target)
        return nullptr;
    auto* player = new (std::nothrow) devices::XxNullBridge(target);
    target->Release();
    return player;
}

} // namespace

CPhotoModel::CPhotoModel()
    : CMediaFileModel(MODELID_PHOTO, MediaRecordKind::Photo, NewNullPlayer(), kPhotoExtensions,
                      static_cast<int>(std::size(kPhotoExtensions)))
{
}

CPhotoModel* GetPhotoModel()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (!center)
        return nullptr;
    if (auto* found = dynamic_cast<CPhotoModel*>(center->FindModel(MODELID_PHOTO)))
        return found;
    auto* model = new (std::nothrow) CPhotoModel;
    if (!model)
        return nullptr;
    // The center's list holds the model from here on.
    const BOOL listed = model->GetRefCount() > 1;
    model->Release();
    return listed ? model : nullptr;
}
