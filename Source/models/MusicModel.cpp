/*
 * Sets up a playing-file model for the music extensions with the same intro scan length as movies,
 * plus a factory row through which GetMusicModel finds or builds it; its media player is made with
 * FALSE where the movie row passes TRUE.
 */
#include "Source/models/MusicModel.h"

#include "Source/base/ModelCodes.h"
#include "Source/models/ModelFactory.h"

#include <iterator>
#include <new>

namespace {

constexpr LPCWSTR kMusicExtensions[] = {u"mp2", u"mp3", u"wma", u"wav", u"ogg", u"ape", u"flac"};

} // namespace

CMusicModel::CMusicModel(devices::IxPlayer* player)
    : CPlayingFileModel(MODELID_MUSIC, MediaRecordKind::Music, player, kMusicExtensions,
                        static_cast<int>(std::size(kMusicExtensions)))
{
    TrickPlay().SetIntroSeconds(kIntroScanSeconds);
}

namespace {

const PlayerFactoryRow kMusicRow = {
    MODELID_MUSIC,
    MFL_MEDIA,
    [](IxNotifyTarget* target) { return NewMediaPlayer(target, FALSE); },
    [](devices::IxPlayer* player) -> IxModel* { return new (std::nothrow) CMusicModel(player); },
    nullptr,
    0,
};

} // namespace

CMusicModel* GetMusicModel()
{
    return GetOrCreate<CMusicModel>(kMusicRow);
}
