// What the photo screen tests share: the settings fixture with the photo
// screen's pictures, a card of generated pictures in the photo model, the
// screen made through its table row and shown, a picture opened on the
// picture page.
#pragma once

#include "Source/models/MediaRecord.h"
#include "Source/models/PhotoModel.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/media/Photo.h"
#include "Source/screens/media/PhotoViewer.h"
#include "tests/wren/screens/media/PhotoPictures.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <cstdio>
#include <cstring>

namespace phototest {

constexpr const char* kPhotoFolders[] = {"Setting", "Basic", "etc", "Multi media", "DVD"};

class PhotoFixture : public settingstest::SettingsFixture {
protected:
    PhotoFixture() : SettingsFixture(kPhotoFolders) {}

    void SetUp() override
    {
        SettingsFixture::SetUp();
        photo = Hold(GetPhotoModel());
        ASSERT_NE(photo, nullptr);
    }
    // count pictures "pNN.bmp" under the card's photo folder, of sizes
    // that alternate between wide and tall.
    void WritePictures(int count)
    {
        IxStringArray list;
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "p%02d.bmp", i);
            const bool wide = i % 2 == 1;
            phototest::WriteQuarters(std::filesystem::path(unit.Root()) / "Storage Card" / "Photo" / name,
                                     wide ? 160 : 90, wide ? 90 : 120, static_cast<std::uint8_t>(40 * i));
            std::u16string path = u"\\Storage Card\\Photo\\";
            path.append(name, name + std::strlen(name));
            list.AddText(path.c_str());
        }
        IxBusyScope busy(frame);
        photo->Targets().RebuildFromFolder(list, FALSE);
        photo->Targets().SetTarget(nullptr);
    }
    CPhotoSheet* ShowPhoto()
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, FID_PHOTO, 0);
        IxElement* page = nullptr;
        for (const CScreenEntry& row : MediaScreens())
            if (row.nView == FID_PHOTO)
                page = row.pfnNew(params);
        EXPECT_NE(page, nullptr);
        {
            IxBusyScope busy(frame);
            EXPECT_TRUE(frame->PushLayer(page, nullptr, IXLAYER_SCREEN));
        }
        Settle();
        screen = dynamic_cast<CPhotoSheet*>(page);
        return screen;
    }
    // The picture of the index shown on the picture page.
    CPhotoViewerPage* View(int index)
    {
        {
            IxBusyScope busy(frame);
            photo->Targets().PlayTarget(index, TRUE);
        }
        Settle();
        Act(MSC_SHOWPAGEB);
        Repaint();
        return screen ? screen->GetViewer() : nullptr;
    }
    IxElement* Child(int id) { return screen->FindElement(IXFIND_ID, id, nullptr, screen, screen); }
    DWORD RecordOf(DWORD offset) { return RecordWord(photo->GetRecord().GetPayload(), offset); }

    CPhotoModel* photo = nullptr;
    CPhotoSheet* screen = nullptr;
};

} // namespace phototest
