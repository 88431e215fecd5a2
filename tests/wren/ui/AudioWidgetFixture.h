// What the audio widget tests share: a frame window on the manual clock
// (sleeps move it on), a unit with the meter's and the preset button's
// pictures as the build drew them, the simulated audio processor behind
// "ASP1:" (also the unit link's handle), and a model center for the setting
// model.
#pragma once

#include "Lib_cpp/controls/ElementCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/EqPresetPanel.h"
#include "Source/ui/Spectrum.h"
#include "sim/audio/AudioProcessor.h"
#include "tests/common/TempUnit.h"
#include "tests/wren/ui/PopupFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace audiotest {

// The level word of d decibels (1.23 fixed point).
inline DWORD WordOfDb(double db)
{
    return static_cast<DWORD>(std::lround(8388608.0 * std::pow(10.0, db / 20.0)));
}

// The segment pictures of the meter, lowest first.
inline IxStringArray SegmentNames()
{
    IxStringArray names;
    for (int i = 0; i < kSpectrumLevels; ++i) {
        char16_t name[80];
        char text[80];
        std::snprintf(text, sizeof text, "\\NAND\\Wren\\Images\\Multi media\\spectrum_seg%02d.bmp", i);
        int n = 0;
        for (; text[n]; ++n)
            name[n] = static_cast<char16_t>(text[n]);
        name[n] = 0;
        names.AddText(name);
    }
    return names;
}

class AudioWidgetTest : public popuptest::PopupFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit.IsOpen());
        CopyPictures();
        PopupFrameTest::SetUp();
        clock.SetSleepAdvances(true);
        audio = sim::CAudioProcessor::Install();
        ASSERT_TRUE(GetUnitLink().m_hAudio.Open(u"ASP1:"));
        center = std::make_unique<IxModelCenter>(50, 50, 0, 0);
    }
    void TearDown() override
    {
        while (frame->IsLayerShown(kViewId))
            frame->PopLayer(kViewId);
        Pump();
        center->Models().ReleaseAllModels();
        center.reset();
        GetUnitLink().m_hAudio.CloseHandleSafe();
        audio.reset();
        sim::CAudioProcessor::Uninstall();
        PopupFrameTest::TearDown();
    }
    // Creates the element over rc and shows it as a layer.
    template <class T> T* Show(T* element, RECT rc)
    {
        IxElementParams params{};
        params.Clear();
        params.Set(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, kViewId, 0);
        element->Create(&params);
        EXPECT_TRUE(frame->PushLayer(element, nullptr, IXLAYER_SCREEN));
        Settle();
        Repaint();
        return element;
    }
    // Queues an action and runs it.
    void Send(int code, int kind, LPARAM value = 0)
    {
        PushGlobalAction(code, kind, value);
        Settle();
    }

    static constexpr int kViewId = 10600;
    TempUnit unit{"wren-audio"};
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::unique_ptr<IxModelCenter> center;

private:
    void CopyPictures()
    {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images";
        const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images";
        fs::create_directories(fs::path(unit.Root()) / "NAND" / "DATA");
        for (const char* folder : {"Multi media", "DVD"})
            fs::create_directories(to / folder);
        for (int i = 0; i < kSpectrumLevels; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, "spectrum_seg%02d.bmp", i);
            fs::copy_file(from / "Multi media" / name, to / "Multi media" / name);
        }
        for (const char* name : {"Flat", "pop", "rock", "jazz", "classic", "user", "srs"}) {
            const std::string file = std::string("DVD_EQ_") + name + "_all.BMP";
            fs::copy_file(from / "DVD" / file, to / "DVD" / file);
        }
    }
};

} // namespace audiotest
