// What the system settings tests share: the model center over the
// simulated micom, connection status, DVD deck and DMB module, the unit's
// generated pictures, the screen made through its row of the settings
// table and shown as the screen layer, actions on the manual clock, and the micom's calls as bytes.
#pragma once

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/SettingsScreens.h"
#include "Source/screens/settings/SystemSettingSheet.h"
#include "Source/ui/UnitFonts.h"
#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "sim/ConnectionStatus.h"
#include "sim/DmbModule.h"
#include "sim/DvdDeck.h"
#include "sim/Micom.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/ModelFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace systemtest {

// Each test's SetUp copies the unit's picture folders into the test root and installs the
// simulated micom, connection status and DMB module before opening the devices and creating the
// model center; the status block read afterwards backs Word.
class SystemSettingsFixture : public modeltest::ModelFixture {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        for (const char* folder : {"Setting", "DVD", "Multi media", "PIP", "3Dgate", "etc"}) {
            const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images" / folder;
            // The target folder is created even when the asset folder is missing, and
            // skip_existing keeps files already in the test root.
            const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images" / folder;
            fs::create_directories(to);
            if (fs::exists(from))
                fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_existing);
        }
        fs::create_directories(unit.Host("NAND/DATA"));
        fs::create_directories(unit.Host("HDD"));
        ModelFixture::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        micom = sim::CMicom::Install(unit.Host("NEC1.state"));
        connection = sim::CConnectionStatus::Install();
        dmb = sim::CDmbModule::Install();
        GetUnitLink().OpenDevices();
        GetUnitLink().m_hDmb.Open(u"DMB1:");
        center = std::make_unique<CModelCenter>();
        ASSERT_TRUE(center->Create());
        // Without a setting model, status stays null and the assertion stops SetUp there.
        status = GetSettingModel() ? GetSettingModel()->GetStatus() : nullptr;
        ASSERT_NE(status, nullptr);
    }
    void TearDown() override
    {
        // Layers are popped and pumped before the center is destroyed; the devices are then closed
        // and the simulations uninstalled.
        frame->PopAllLayers();
        Pump();
        center->Destroy();
        center.reset();
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        // deck is never set in SetUp, so it holds only what a test put there, and it is reset
        // before its simulation is uninstalled.
        deck.reset();
        sim::CDvdDeck::Uninstall();
        sim::CDmbModule::Uninstall();
        sim::CConnectionStatus::Uninstall();
        sim::CMicom::Uninstall();
        ModelFixture::TearDown();
    }
    // The system settings screen, made through the settings table and shown.
    CSystemSettingSheet* Show()
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, FID_SET_SYSTEM, 0);
        IxElement* page = nullptr;
        // Every row is scanned, so if several rows carry the system view, the page comes from the
        // last of them.
        for (const CScreenEntry& row : SettingsScreens())
            if (row.nView == FID_SET_SYSTEM)
                page = row.pfnNew(params);
        EXPECT_NE(page, nullptr);
        {
            // The busy scope covers only the push and ends before Settle runs.
            IxBusyScope busy(frame);
            frame->GetKernel()->PushTopLayer(page, nullptr, 1);
        }
        Settle();
        // The record is cleared after settling, so Sent reports only calls made once the screen
        // shows.
        micom->ClearRecord();
        // The cast gives null if the page is not a CSystemSettingSheet.
        return dynamic_cast<CSystemSettingSheet*>(page);
    }
    void Hide()
    {
        frame->PopLayer(FID_SET_SYSTEM);
        Settle();
    }
    void Settle()
    {
        // Two rounds give work queued while the first round runs a second chance to be handled.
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
        // The clock moves in 10 ms steps with a pump after each, so Wait(25) advances 30 ms and
        // Wait(0) only settles.
        for (int done = 0; done < ms; done += 10) {
            clock.Advance(10);
            Pump();
        }
        Settle();
    }
    // The bytes sent with a micom control code since the last look (-1 for
    // a call without input).
    std::vector<int> Sent(MicomIoctl code)
    {
        std::vector<int> out;
        // Only the first input byte of each call is kept: calls with inputs {3, 7} and {} give {3,
        // -1}.
        for (const auto& call : micom->CallsOf(static_cast<DWORD>(code)))
            out.push_back(call.input.empty() ? -1 : call.input[0]);
        return out;
    }
    void Repaint()
    {
        Settle();
        // The whole window is invalidated without erasing, and the pump that follows handles the
        // paint.
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
    }
    // The offset is read from the status block taken in SetUp.
    int Word(DWORD offset) const { return SettingWord(status, offset); }

    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::shared_ptr<sim::CDmbModule> dmb;
    std::shared_ptr<sim::CDvdDeck> deck;
    std::unique_ptr<CModelCenter> center;
    BYTE* status = nullptr;
};

} // namespace systemtest
