/*
 * Builds the photo model as a media file model for picture extensions, over a null bridge player
 * that the factory row makes, and marks it silent; GetPhotoModel finds it in the model center or
 * builds it from that row.
 */
#include "Source/models/PhotoModel.h"

#include "Lib_cpp/core/Notify.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/SourceModelCodes.h"
#include "Source/models/ModelFactory.h"

#include <iterator>
#include <new>

namespace {

constexpr LPCWSTR kPhotoExtensions[] = {u"jpg", u"jpeg", u"bmp", u"png"};

const PlayerFactoryRow kPhotoRow = {
    MODELID_PHOTO,
    MFL_MEDIA,
    [](IxNotifyTarget* target) -> devices::IxPlayer* { return new (std::nothrow) devices::XxNullBridge(target); },
    [](devices::IxPlayer* player) -> IxModel* { return new (std::nothrow) CPhotoModel(player); },
    nullptr,
    0,
};

} // namespace

CPhotoModel::CPhotoModel(devices::IxPlayer* player)
    : CMediaFileModel(MODELID_PHOTO, MediaRecordKind::Photo, player, kPhotoExtensions,
                      static_cast<int>(std::size(kPhotoExtensions)))
{
    // Photos have no sound: their screens take the picture and leave the
    // music playing.
    m_dwStatus |= SMS_SILENT;
}

CPhotoModel* GetPhotoModel()
{
    return GetOrCreate<CPhotoModel>(kPhotoRow);
}
