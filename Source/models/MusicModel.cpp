#include "Source/models/MusicModel.h"

#include "Source/base/ModelCodes.h"

#include <iterator>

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
    return FindOrMakePlayerModel<CMusicModel>(MODELID_MUSIC, FALSE);
}
