// The media and setting models as rows of the model factory: each get hands
// out one more reference, the model lives while a reference is held and is
// made again by the get after the last one went; a model that cannot be made
// leaves no player behind and nothing in the center's list.
#include "tests/wren/models/MediaFileFixture.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Source/devices/media/DSMMedia.h"
#include "Source/models/ModelFactory.h"
#include "Source/models/SettingModel.h"

#include <gtest/gtest.h>

namespace {

using namespace mediatest;

class MediaModelRows : public MediaFileFixture {};

enum class PlayerKind { None, Deferred, Plain, Null };

PlayerKind KindOf(IxModel* model)
{
    auto* media = dynamic_cast<MMediaModel*>(model);
    devices::IxPlayer* player = media ? media->GetPlayer() : nullptr;
    if (!player)
        return PlayerKind::None;
    if (dynamic_cast<devices::XxDSMMedia*>(player))
        return PlayerKind::Deferred;
    if (dynamic_cast<devices::IxDSTCC*>(player))
        return PlayerKind::Plain;
    return dynamic_cast<devices::XxNullBridge*>(player) ? PlayerKind::Null : PlayerKind::None;
}

IxWeakRef<devices::IxPlayer> PlayerOf(IxModel* model)
{
    auto* media = dynamic_cast<MMediaModel*>(model);
    return IxWeakRef<devices::IxPlayer>(media ? media->GetPlayer() : nullptr);
}

TEST_F(MediaModelRows, EachGetAddsAReferenceAndTheLastReleaseEndsTheModel)
{
    const struct {
        const char* name;
        ModelId modelId;
        IxModel* (*get)();
        PlayerKind player;
    } rows[] = {
        {"movie", MODELID_MOVIE, []() -> IxModel* { return GetMovieModel(); }, PlayerKind::Deferred},
        {"music", MODELID_MUSIC, []() -> IxModel* { return GetMusicModel(); }, PlayerKind::Plain},
        {"photo", MODELID_PHOTO, []() -> IxModel* { return GetPhotoModel(); }, PlayerKind::Null},
        {"setting", MODELID_SETTING, []() -> IxModel* { return GetSettingModel(); }, PlayerKind::None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IxModel* first = row.get();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetModelId(), row.modelId);
        EXPECT_EQ(first->GetRefCount(), 2); // the caller's and the center's list
        EXPECT_EQ(center->Models().FindModel(row.modelId), first);
        EXPECT_EQ(KindOf(first), row.player);
        IxModel* second = row.get();
        EXPECT_EQ(second, first);
        EXPECT_EQ(first->GetRefCount(), 3);
        second->Release();

        // The unit's end drops the list's reference: the caller's keeps the
        // model (and its player) until it is released.
        const IxWeakRef<devices::IxPlayer> player = PlayerOf(first);
        center->Models().ReleaseAllModels();
        EXPECT_EQ(center->Models().FindModel(row.modelId), nullptr);
        EXPECT_EQ(first->GetRefCount(), 1);
        EXPECT_EQ(player.Get() != nullptr, row.player != PlayerKind::None);
        first->Release();
        EXPECT_EQ(player.Get(), nullptr);

        IxModel* again = row.get();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetRefCount(), 2);
        EXPECT_EQ(center->Models().FindModel(row.modelId), again);
        again->Release();
    }
}

IxWeakRef<devices::IxPlayer> g_madePlayer;

TEST_F(MediaModelRows, AModelThatCannotBeMadeLeavesNoPlayerAndNothingListed)
{
    const PlayerFactoryRow row = {
        MODELID_MUSIC,
        MFL_MEDIA,
        [](IxNotifyTarget* target) {
            devices::IxPlayer* player = NewMediaPlayer(target, FALSE);
            EXPECT_EQ(target->GetRefCount(), 2); // the factory's and the player's
            g_madePlayer = IxWeakRef<devices::IxPlayer>(player);
            return player;
        },
        [](devices::IxPlayer*) -> IxModel* { return nullptr; },
        nullptr,
        0,
    };
    const int listed = center->Models().GetModelCount();
    IxSetLastError({0, 0});
    EXPECT_EQ(GetOrCreateModel(row), nullptr);
    EXPECT_FALSE(g_madePlayer.IsEmpty());
    EXPECT_EQ(g_madePlayer.Get(), nullptr);
    EXPECT_EQ(center->Models().GetModelCount(), listed);
    EXPECT_EQ(center->Models().FindModel(MODELID_MUSIC), nullptr);
    IxLastError error{};
    IxGetLastError(&error);
    EXPECT_EQ(error.kind, static_cast<DWORD>(IXERR_NOMEMORY));
}

// Without a model center the caller's reference is the only one.
TEST_F(MediaModelRows, WithoutACenterTheCallersReferenceIsTheOnlyOne)
{
    StopCenter();
    CPhotoModel* photo = GetPhotoModel();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->GetRefCount(), 1);
    const IxWeakRef<devices::IxPlayer> player = PlayerOf(photo);
    EXPECT_NE(player.Get(), nullptr);
    photo->Release();
    EXPECT_EQ(player.Get(), nullptr);
}

} // namespace
