// What the settings screen tests share: the model center over the
// simulated micom, audio processor, display, connection status and DMB
// module (a test may install the DVD deck), the unit's generated pictures,
// a screen made through its table row and shown as the screen layer,
// actions and taps on the manual clock, the audio processor's calls as
// text and the micom's as bytes.
#pragma once

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/dmb/ExDeviceDMB.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/SettingsScreens.h"
#include "Source/ui/UnitFonts.h"
#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/car/Display.h"
#include "sim/media/DmbModule.h"
#include "sim/media/DvdDeck.h"
#include "sim/micom/Micom.h"
#include "tests/common/Screenshot.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/models/ModelFixture.h"

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace settingstest {

// The picture folders most screens show; the system settings screens are
// shown without the status strip's pictures ("Basic").
inline constexpr const char* kScreenFolders[] = {"Setting", "Basic", "etc", "Multi media", "PIP", "Bluetooth"};
inline constexpr const char* kSystemFolders[] = {"Setting", "DVD", "Multi media", "PIP", "3Dgate", "etc"};

class SettingsFixture : public modeltest::ModelFixture {
protected:
    explicit SettingsFixture(std::span<const char* const> folders = kScreenFolders) : m_folders(folders) {}

    void SetUp() override
    {
        namespace fs = std::filesystem;
        unitpictures::Put(unit.Root(), m_folders);
        fs::create_directories(unit.Host("NAND/DATA"));
        fs::create_directories(unit.Host("HDD"));
        ModelFixture::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        audio = sim::CAudioProcessor::Install();
        micom = sim::CMicom::Install(unit.Host("NEC1.state"));
        display = sim::CDisplay::Install();
        connection = sim::CConnectionStatus::Install();
        dmb = sim::CDmbModule::Install();
        GetUnitLink().OpenDevices();
        GetUnitLink().m_hDmb.Open(u"DMB1:");
        center = std::make_unique<CModelCenter>();
        ASSERT_TRUE(center->Create());
        CSettingModel* setting = Hold(GetSettingModel());
        status = setting ? setting->GetStatus() : nullptr;
        ASSERT_NE(status, nullptr);
    }
    void TearDown() override
    {
        frame->PopAllLayers();
        Pump();
        // The test's references go before the center, which deletes the
        // models with its own.
        ReleaseHeld();
        center->Destroy();
        center.reset();
        // The DMB link's port stays open for the program: closed once the
        // models that used it are gone.
        devices::CloseDmbProgramPort();
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        deck.reset();
        sim::CDvdDeck::Uninstall();
        sim::CDmbModule::Uninstall();
        sim::CConnectionStatus::Uninstall();
        sim::CDisplay::Uninstall();
        sim::CMicom::Uninstall();
        sim::CAudioProcessor::Uninstall();
        ModelFixture::TearDown();
    }
    // The unit restarts over the same records: the test's references go,
    // a new center starts and the setting model is read again.
    void RestartCenter()
    {
        ReleaseHeld();
        center->Destroy();
        center = std::make_unique<CModelCenter>();
        ASSERT_TRUE(center->Create());
        CSettingModel* setting = Hold(GetSettingModel());
        status = setting ? setting->GetStatus() : nullptr;
        ASSERT_NE(status, nullptr);
    }
    void ReleaseHeld()
    {
        for (IxModel* model : held)
            model->Release();
        held.clear();
    }
    // A reference the test took with a get-or-create function, given back
    // before the center goes.
    template <class M> M* Hold(M* model)
    {
        if (model)
            held.push_back(model);
        return model;
    }
    // The screen of the view id, made through the settings table as the
    // shell makes it at start.
    static IxElement* Make(int view)
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, view, 0);
        IxElement* page = nullptr;
        for (const CScreenEntry& row : SettingsScreens())
            if (row.nView == view)
                page = row.pfnNew(params);
        EXPECT_NE(page, nullptr) << view;
        return page;
    }
    // A screen made shown as the screen layer (which owns it from then on).
    void Show(IxElement* page)
    {
        {
            IxBusyScope busy(frame);
            EXPECT_TRUE(frame->PushLayer(page, nullptr, IXLAYER_SCREEN));
        }
        Settle();
        audio->ClearRecord();
        micom->ClearRecord();
    }
    template <class T> T* Show(int view)
    {
        IxElement* page = Make(view);
        Show(page);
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
    // The bytes sent with a micom control code since the last look (-1 for
    // a call without input).
    std::vector<int> Sent(MicomIoctl code)
    {
        std::vector<int> out;
        for (const auto& call : micom->CallsOf(static_cast<DWORD>(code)))
            out.push_back(call.input.empty() ? -1 : call.input[0]);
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
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::shared_ptr<sim::CDmbModule> dmb;
    std::shared_ptr<sim::CDvdDeck> deck;
    std::unique_ptr<CModelCenter> center;
    std::vector<IxModel*> held;
    BYTE* status = nullptr;

private:
    std::span<const char* const> m_folders;
};

} // namespace settingstest
