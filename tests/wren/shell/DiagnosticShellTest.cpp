// The engineering screen's diagnostic page in the running unit, reached as
// service staff reach it: the marker file on the USB disk, the six touches
// of the access gesture on the radio screen, the diagnostic button. Its
// Bluetooth row says whether the unit read the module's version: "Success"
// with the simulated module up, "Fail" while the module has been silent
// since the Bluetooth model started (its version query given up).
#include "Lib_cpp/controls/TextLabel.h"
#include "Source/devices/ModuleVersions.h"
#include "Source/screens/settings/EngineeringDiagnostic.h"
#include "Source/screens/settings/EngineeringMode.h"
#include "Source/ui/EngineeringAccess.h"
#include "platform/base/Text.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using EM = EngineeringMode;
using Diag = CEngineering_Diagnostic;

class DiagnosticShell : public BoardShellFixture {
protected:
    DiagnosticShell() : BoardShellFixture("wren-diagshell") {}
    void SetUp() override
    {
        // Each test is a start of the unit: no module has told its version.
        SetModuleVersionText(ModuleText::Bluetooth, nullptr);
        BoardShellFixture::SetUp();
    }

    void Tap(int x, int y, int ms)
    {
        ASSERT_EQ(board->Run({"tap", std::to_string(x), std::to_string(y)}), "OK");
        Run(ms);
    }
    // From the radio screen to the diagnostic page; the page's Bluetooth row.
    std::string BluetoothRow()
    {
        std::filesystem::create_directories(unit.Host("HDD"));
        std::ofstream(unit.Host("HDD/WrenEngModeSecurity.sys")) << "x";
        EXPECT_EQ(core->GetShownView(), FID_FM);
        for (const IxAccessRect* r = g_EngineeringAccessGesture; r->left != kIxAccessEnd; ++r)
            Tap((r->left + r->right) / 2, (r->top + r->bottom) / 2, 200);
        Run(500);
        EXPECT_EQ(core->GetShownView(), FID_ENGINEERING);
        Tap(429 + 145, 133 + 33, 5000); // the diagnostic button; its checks run one after another
        auto* screen = dynamic_cast<EM*>(frame->FindElement(IXFIND_ID, FID_ENGINEERING, nullptr, frame, frame));
        IxView* page = screen ? screen->Page(EM::PAGE_DIAGNOSTIC) : nullptr;
        EXPECT_TRUE(page && screen->GetActivePage() && screen->GetActivePage()->GetId() == EM::PAGE_DIAGNOSTIC);
        auto* row = page ? dynamic_cast<IxStaticText*>(page->FindChildDeep(Diag::ID_BLUETOOTH)) : nullptr;
        return row ? platform::ToUtf8(row->GetText().Text()) : "?";
    }
};

TEST_F(DiagnosticShell, TheBluetoothRowSaysSuccessWithTheModuleUp)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    EXPECT_EQ(BluetoothRow(), "Success");
    EXPECT_TRUE(screenshot::ScreenMatchesReference("BluetoothSuccess"));
}

TEST_F(DiagnosticShell, TheBluetoothRowSaysFailWhileTheModuleIsSilentFromTheStart)
{
    ASSERT_EQ(board->Run({"phone", "fault", "silent"}), "OK");
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    EXPECT_EQ(BluetoothRow(), "Fail");
    EXPECT_TRUE(screenshot::ScreenMatchesReference("BluetoothFail"));
}

} // namespace
