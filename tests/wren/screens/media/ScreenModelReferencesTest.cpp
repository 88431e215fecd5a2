// The screens' hold on their models: a screen takes the model's reference
// when it is built and gives it back when it goes, so that once the center
// lets go too the model (with its player) is gone.
#include "Lib_cpp/core/WeakRef.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/MediaModel.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/settings/SettingsScreens.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr const char* kFolders[] = {"Setting", "Basic", "etc", "Multi media", "DVD", "Radio"};

class ScreenModelReferences : public settingstest::SettingsFixture {
protected:
    ScreenModelReferences() : SettingsFixture(kFolders) {}

    void Push(CScreenTable table, int view)
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, view, 0);
        IxElement* page = nullptr;
        for (const CScreenEntry& row : table)
            if (row.nView == view)
                page = row.pfnNew(params);
        ASSERT_NE(page, nullptr) << view;
        {
            IxBusyScope busy(frame);
            ASSERT_TRUE(frame->PushLayer(page, nullptr, IXLAYER_SCREEN));
        }
        Settle();
    }
};

TEST_F(ScreenModelReferences, AScreenGivesItsModelBackWhenItGoes)
{
    const struct {
        const char* name;
        CScreenTable (*table)();
        int view;
        ModelId modelId;
    } screens[] = {
        {"movie", MediaScreens, FID_MOVIE, MODELID_MOVIE},
        {"music", MediaScreens, FID_MUSIC, MODELID_MUSIC},
        {"photo", MediaScreens, FID_PHOTO, MODELID_PHOTO},
        {"display settings", SettingsScreens, FID_SET_DISPLAY, MODELID_SETTING},
        {"audio settings", SettingsScreens, FID_SET_AUDIO, MODELID_SETTING},
    };
    std::vector<IxWeakRef<devices::IxPlayer>> players;
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        IxModel* before = center->Models().FindModel(s.modelId);
        const int count = before ? before->GetRefCount() : 0;
        ASSERT_NO_FATAL_FAILURE(Push(s.table(), s.view));
        IxModel* model = center->Models().FindModel(s.modelId);
        ASSERT_NE(model, nullptr);
        EXPECT_GT(model->GetRefCount(), before ? count : 1) << "the screen holds a reference";
        auto* media = dynamic_cast<MMediaModel*>(model);
        const IxWeakRef<devices::IxPlayer> player(media ? media->GetPlayer() : nullptr);

        frame->PopLayer(s.view);
        Settle();
        // Only the center's list (and the fixture's, for the setting model)
        // still holds the model.
        EXPECT_EQ(model->GetRefCount(), before ? count : 1);
        if (media)
            players.push_back(player);
    }
    // The center lets go: nothing else held the media models.
    ReleaseHeld();
    center->Models().ReleaseAllModels();
    ASSERT_EQ(players.size(), 3u);
    for (const auto& player : players)
        EXPECT_EQ(player.Get(), nullptr) << "the model and its player are gone";
}

} // namespace
