// What the settings screen tests share: the model center over the
// simulated micom, audio processor and display, the unit's generated
// pictures, a screen made through its table row and shown as the
// screen layer, actions and taps on the manual clock, and the audio
// processor's calls as text.
#pragma once

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/SettingsScreens.h"
#include "Source/ui/UnitFonts.h"
#include "sim/AudioProcessor.h"
#include "sim/Display.h"
#include "sim/Micom.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/ModelFixture.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace settingstest {

class SettingsFixture : public modeltest::ModelFixture {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // The generated pictures the screens show, hard-linked where the
        // file system allows it (they are only read), else copied.
        for (const char* folder : {"Setting", "Basic", "etc", "Multi media", "PIP", "Bluetooth"}) {
            const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images" / folder;
            const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images" / folder;
            fs::create_directories(to.parent_path());
            std::error_code linked;
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, linked);
            if (linked)
                fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        fs::create_directories(unit.Host("NAND/DATA"));
        ModelFixture::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        audio = sim::CAudioProcessor::Install();
        micom = sim::CMicom::Install(unit.Host("NEC1.state"));
        display = sim::CDisplay::Install();
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        ASSERT_TRUE(center->Create());
        status = GetSettingModel() ? GetSettingModel()->GetStatus() : nullptr;
        ASSERT_NE(status, nullptr);
    }
    void TearDown() override
    {
        frame->PopAllLayers();
        Pump();
        center->Destroy();
        center.reset();
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CDisplay::Uninstall();
        sim::CMicom::Uninstall();
        sim::CAudioProcessor::Uninstall();
        ModelFixture::TearDown();
    }
    // The screen of the view id, made through the settings table and shown.
    template <class T> T* Show(int view)
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, view, 0);
        IxElement* page = nullptr;
        for (const CScreenEntry& row : SettingsScreens())
            if (row.nView == view)
                page = row.pfnNew(params);
        EXPECT_NE(page, nullptr) << view;
        {
            IxBusyScope busy(frame);
            EXPECT_TRUE(frame->PushLayer(page, nullptr, IXLAYER_SCREEN));
        }
        Settle();
        audio->ClearRecord();
        return dynamic_cast<T*>(page);
    }
    void Hide(int view)
    {
        frame->PopLayer(view);
        Settle();
    }
    void Settle()
    {
        for (int i = 0; i < 2; ++i) {
            {
                IxBusyScope busy(frame);
                frame->DrainEventQueue();
            }
            Pump();
        }
    }
    void Act(int code, int kind = AEV_DEFAULT, LPARAM value = 0)
    {
        PushGlobalAction(code, kind, value);
        Settle();
    }
    void Wait(int ms)
    {
        for (int done = 0; done < ms; done += 10) {
            clock.Advance(10);
            Pump();
        }
        Settle();
    }
    void Hold(int x, int y, int ms)
    {
        PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Pump();
        Wait(ms);
        PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Settle();
    }
    void Tap(int x, int y) { Hold(x, y, 50); }
    // The audio processor's calls since the last look, as "C4000034 10 0F".
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        for (const auto& call : audio->Calls()) {
            char text[16];
            std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(call.code));
            std::string line(text);
            for (BYTE b : call.input) {
                std::snprintf(text, sizeof(text), " %02X", b);
                line += text;
            }
            out.push_back(line);
        }
        audio->ClearRecord();
        return out;
    }
    int Word(DWORD offset) const { return SettingWord(status, offset); }
    void Repaint()
    {
        Settle();
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
    }

    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CDisplay> display;
    std::unique_ptr<CModelCenter> center;
    BYTE* status = nullptr;
};

} // namespace settingstest
