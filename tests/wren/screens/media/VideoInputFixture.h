// What the AUX and camera screen tests share: the settings fixture with the
// unit's pictures of the folders given, a capture port that records what it
// is asked (its frame grey), a screen made through the media screens' table,
// a still picture on the capture port's plane, the files of a folder and
// whether a picture file decodes at the capture size.
#pragma once

#include "Source/screens/media/MediaScreens.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/Screen.h"
#include "platform/media/CapturePort.h"
#include "tests/devices/video/RecordingPort.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <filesystem>
#include <span>
#include <vector>

namespace videoinputtest {

class VideoInputFixture : public settingstest::SettingsFixture {
protected:
    explicit VideoInputFixture(std::span<const char* const> folders) : SettingsFixture(folders) {}

    void SetUp() override
    {
        SettingsFixture::SetUp();
        port->frame = videotest::GreyFrame(720, 480);
        platform::media::RegisterCapturePort(port);
    }
    void TearDown() override
    {
        platform::Screen::Get().RemoveVideoPlane(kCapturePlane);
        SettingsFixture::TearDown();
        platform::media::RegisterCapturePort(nullptr);
    }
    // The screen of the view made through its row and shown; null when the
    // table has no row for it.
    IxElement* ShowFromTable(int view)
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, view, 0);
        IxElement* page = nullptr;
        for (const CScreenEntry& row : MediaScreens())
            if (row.nView == view)
                page = row.pfnNew(params);
        if (!page)
            return nullptr;
        Show(page);
        kernel->DrainQueue();
        Settle();
        return page;
    }
    // A still picture on the capture port's plane (the port draws what the
    // input sends there): four coloured quarters.
    void ShowStillPicture()
    {
        std::vector<std::uint16_t> pixels(800 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x)
                pixels[y * 800 + x] = y < 240 ? (x < 400 ? 0xF800 : 0x07E0) : (x < 400 ? 0x001F : 0xFFE0);
        ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(kCapturePlane, RECT{0, 0, 800, 480}, pixels.data(), 800));
        Repaint();
    }
    static bool Visible(IxElement* screen, int id)
    {
        IxElement* child = screen ? screen->FindElement(IXFIND_ID, id, nullptr, screen, screen) : nullptr;
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    // The files of a folder of the unit's root (none when it is missing).
    std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) const
    {
        std::vector<std::filesystem::path> found;
        const std::filesystem::path host = std::filesystem::path(unit.Root()) / folder;
        if (std::filesystem::exists(host))
            for (const auto& entry : std::filesystem::directory_iterator(host))
                found.push_back(entry.path());
        return found;
    }
    // The unit's picture file decodes as a JPEG of the capture size.
    static void ExpectCaptureSized(LPCWSTR unitPath)
    {
        std::vector<BYTE> bytes;
        ASSERT_EQ(platform::ReadPictureFile(unitPath, bytes), platform::PictureStatus::Ok);
        platform::PictureInfo info;
        platform::Picture picture;
        ASSERT_EQ(platform::DecodePicture(bytes.data(), bytes.size(), {}, info, picture), platform::PictureStatus::Ok);
        EXPECT_EQ(info.width, 720);
        EXPECT_EQ(info.height, 480);
    }

    static constexpr int kCapturePlane = 1;
    std::shared_ptr<videotest::Port> port = std::make_shared<videotest::Port>();
};

} // namespace videoinputtest
