#include "Source/models/MusicModel.h"

#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"

#include <iterator>
#include <new>

namespace {

constexpr LPCWSTR kMusicExtensions[] = {u"mp2", u"mp3", u"wma", u"wav", u"ogg", u"ape", u"flac"};

} // namespace

CMusicModel::CMusicModel(devices::IxPlayer* player)
    : CMediaFileModel(MODELID_MUSIC, MediaRecordKind::Music, player, kMusicExtensions,
                      static_cast<int>(std::size(kMusicExtensions)))
{
    m_nIntroSeconds = kIntroScanSeconds;
}

CMusicModel* GetMusicModel()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (!center)
        return nullptr;
    if (auto* found = dynamic_cast<CMusicModel*>(center->FindModel(MODELID_MUSIC)))
        return found;
    devices::IxPlayer* player = NewMediaPlayer();
    if (!player)
        return nullptr;
    auto* model = new (std::nothrow) CMusicModel(player);
    if (!model) {
        delete player;
        return nullptr;
    }
    model->SystemInit();
    // The center's list holds the model from here on.
    const BOOL listed = model->GetRefCount() > 1;
    model->Release();
    return listed ? model : nullptr;
}
