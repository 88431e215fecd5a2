// The iPod's reading panel, headless on the kernel: each of its six
// messages compared pixel for pixel with its reference, and the mode
// button's press kept back while the iPod is checked or changes mode and
// passed on to the unit with any other message or while the panel hides.
#include "Source/screens/media/IpodReadingPanel.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/ui/UnitFonts.h"
#include "tests/common/ActionListener.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// One row of the message table: the message shown, the name of its reference screenshot, and
// whether the mode button's press should be kept from the unit while it shows.
struct MessageCase {
    IpodMessage message;
    const char* reference;
    // True only for Checking and ChangingMode in the table below.
    bool modeHeldBack;
};

// Both tests walk every row in order on one panel, so each row starts from the panel state the
// previous row left.
constexpr MessageCase kMessages[] = {
    {IpodMessage::NotConnected, "NotConnected", false},
    {IpodMessage::PoorConnection, "PoorConnection", false},
    {IpodMessage::NoPlayableFile, "NoPlayableFile", false},
    {IpodMessage::Checking, "Checking", true},
    {IpodMessage::Reading, "Reading", false},
    {IpodMessage::ChangingMode, "ChangingMode", true},
};

class IpodReadingPanelTest : public modeltest::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        CopyPictures();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        panel = new CiPodReadingPanel;
        IxElementParams params{};
        params.Clear();
        // The panel covers the whole 800 by 480 screen and starts hidden; ShowMessage is what
        // brings it up.
        params.Set(0, 0, 800, 480, IPR_PANEL, IXF_HIDDEN);
        panel->Create(&params);
        ASSERT_TRUE(frame->PushLayer(panel, nullptr, IXLAYER_SCREEN));
        Pump();
        // Listens for the mode button's code, so any press that reaches the unit lands in its
        // heard list.
        mode = std::make_unique<frametest::ActionListener>(MUS_TITLEMODE);
    }
    void TearDown() override
    {
        // The listener goes before the layer is popped, so nothing the teardown sends is recorded.
        mode.reset();
        // Popped only if still shown, since a test may have hidden or removed the panel.
        if (frame->IsLayerShown(IPR_PANEL))
            frame->PopLayer(IPR_PANEL);
        Pump();
        ModelFixture::TearDown();
    }
    // Copies every iPod picture and the one title-mode bitmap into the unit's image folders,
    // overwriting any earlier copies.
    void CopyPictures()
    {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images";
        const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images";
        fs::create_directories(to / "ipod");
        for (const auto& file : fs::directory_iterator(from / "ipod"))
            fs::copy_file(file.path(), to / "ipod" / file.path().filename(), fs::copy_options::overwrite_existing);
        fs::create_directories(to / "Multi media");
        fs::copy_file(from / "Multi media" / "title_mode_all.bmp", to / "Multi media" / "title_mode_all.bmp",
                      fs::copy_options::overwrite_existing);
    }
    void Repaint()
    {
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
    }
    // The mode button pressed: whether the press reached the unit.
    bool ModeReachesUnit()
    {
        // Cleared first so only this press is counted, not ones from earlier rows.
        mode->heard.clear();
        PushGlobalAction(MUS_TITLEMODE, AEV_DEFAULT, 0);
        // The queued action is delivered and pumped before the check, so a press the panel lets
        // through has already reached the listener.
        kernel->DrainQueue();
        Pump();
        return !mode->heard.empty();
    }

    CiPodReadingPanel* panel = nullptr;
    std::unique_ptr<frametest::ActionListener> mode;
};

TEST_F(IpodReadingPanelTest, EachMessage)
{
    for (const MessageCase& c : kMessages) {
        SCOPED_TRACE(c.reference);
        panel->ShowMessage(c.message);
        // The panel's text must equal the shared message text before its pixels are compared.
        EXPECT_EQ(std::u16string(panel->GetMessage().Text()), std::u16string(IpodMessageText(c.message)));
        Repaint();
        EXPECT_TRUE(screenshot::ScreenMatchesReference(c.reference));
    }
}

TEST_F(IpodReadingPanelTest, ModeButtonHeldBackWhileCheckingOrChangingMode)
{
    for (const MessageCase& c : kMessages) {
        SCOPED_TRACE(c.reference);
        panel->ShowMessage(c.message);
        EXPECT_EQ(ModeReachesUnit(), !c.modeHeldBack);
        // Hidden after each row, so the next row's ShowMessage starts from a hidden panel.
        panel->Hide();
        EXPECT_TRUE(ModeReachesUnit()); // a hidden panel keeps nothing back
    }
}

} // namespace
