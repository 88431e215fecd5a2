// The steering-wheel key pages over the simulated micom, with the unit's
// generated pictures: the type page's buttons and the letters they send,
// the learning page's flow (each step's micom bytes, selection, learned
// look, pending keys and the record's words), what save keeps of an
// earlier visit, delete-all, and exact screenshots of both pages and the
// learning popup.
#include "Source/screens/settings/RemoteLearnView.h"
#include "Source/screens/settings/RemoteTypeView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/SettingModel.h"
#include "Source/ui/UnitFonts.h"
#include "sim/micom/Micom.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace modeltest;
using KeyBytes = std::vector<std::array<BYTE, 2>>;

// Test fixture for the steering-wheel key pages. The unit's NAND tree is copied from the assets
// and the simulated micom is installed. Pages are built directly rather than through the settings
// table. Settle advances the clock as it drains events.
class SteeringKeyPages : public ModelFixture {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // The asset NAND tree is copied under the unit's root before the base set-up runs, so the
        // unit starts over those records and pictures.
        fs::copy(fs::path(WREN_ASSETS_UNIT) / "NAND", fs::path(unit.Root()) / "NAND", fs::copy_options::recursive);
        ModelFixture::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        // The simulation is installed before OpenDevices, so the link opens against it; its state
        // is kept in NEC1.state on the host side.
        micom = sim::CMicom::Install(unit.Host("NEC1.state"));
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        ASSERT_TRUE(center->Create());
        // The reference from GetSettingModel is given back at once, so this fixture keeps no list
        // of held models, unlike the shared settings fixture.
        CSettingModel* setting = GetSettingModel();
        ASSERT_NE(setting, nullptr);
        setting->Release(); // the center's list keeps it
    }
    void TearDown() override
    {
        // Pages are popped and pumped while the center still exists, because leaving a page sends
        // micom bytes and writes the record through the models.
        frame->PopAllLayers();
        Pump();
        center->Destroy();
        center.reset();
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        micom.reset();
        sim::CMicom::Uninstall();
        ModelFixture::TearDown();
    }
    // The page is made with new and Create, at 800x480 with the page id as its element id, and
    // pushed through the kernel as a layer of kind 0.
    template <class Page> Page* Show(int id)
    {
        auto* page = new Page;
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, id, 0);
        page->Create(&params);
        {
            IxBusyScope busy(frame);
            frame->GetKernel()->PushLayer(page, nullptr, 0);
        }
        Settle();
        return page;
    }
    // Each round drains, pumps and then advances the clock 10 ms, so one Settle moves the clock 30
    // ms.
    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            {
                IxBusyScope busy(frame);
                frame->DrainEventQueue();
            }
            Pump();
            clock.Advance(10);
        }
    }
    void Act(int code)
    {
        PushGlobalAction(code, AEV_DEFAULT, 0);
        Settle();
    }
    // A tap settles after the press and after the release, so every tap moves the clock 60 ms in
    // all.
    void Tap(int x, int y)
    {
        PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Settle();
        PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Settle();
    }
    // Each entry is a two-byte command. The tests expect only new commands on each call, so taking
    // them leaves none for the next look.
    KeyBytes Sent() { return micom->Steering().TakeCommands(); }
    // Which keys (index 0 ... 9) have the flag, as a string of digits.
    std::string Keys(IxElement* page, DWORD flag) const
    {
        std::string out;
        // Key i is the child ID_FIRSTKEY + i; keys 0, 1 and 5 flagged give "015".
        for (int i = 0; i < CRemoteLearnView::kKeyCount; ++i)
            if (ChildHasFlags(page, CRemoteLearnView::ID_FIRSTKEY + i, flag))
                out += static_cast<char>('0' + i);
        return out;
    }
    // Pending and Stored ask the page itself, not its children. Pending is what this visit learned
    // and has not saved yet. Stored is what the record holds as learned.
    std::string Pending(const CRemoteLearnView* page) const
    {
        std::string out;
        for (int i = 0; i < CRemoteLearnView::kKeyCount; ++i)
            if (page->IsPending(i))
                out += static_cast<char>('0' + i);
        return out;
    }
    std::string Stored(const CRemoteLearnView* page) const
    {
        std::string out;
        for (int i = 0; i < CRemoteLearnView::kKeyCount; ++i)
            if (page->StoredLearned(i))
                out += static_cast<char>('0' + i);
        return out;
    }
    // The stored type is the setting-status word at SETTING_REMOTEWORD.
    int StoredType() const { return SettingWord(GetSettingStatus(), SETTING_REMOTEWORD); }

    std::shared_ptr<sim::CMicom> micom;
    std::unique_ptr<CModelCenter> center;
};

// The type page is checked button by button: the letter each button sends, the type it stores, and
// the record written when the page is left.
TEST_F(SteeringKeyPages, TheTypePageSendsTheChosenTypesLetterAndStoresIt)
{
    auto* page = Show<CRemoteTypeView>(CRemoteTypeView::PAGE_ID);
    EXPECT_TRUE(ChildHasFlags(page, 11396, IXF_SELECTED)) << "type 0 by default";
    EXPECT_TRUE(screenshot::ScreenMatchesReference("TypePage"));
    struct Row {
        int x, y;
        int button;
        int type;
        BYTE letter;
    } const rows[] = {
        {163, 196, 11396, 0, 'p'}, {340, 196, 11397, 1, 'n'}, {517, 196, 11398, 2, 'm'}, {694, 196, 11399, 3, 's'},
        {340, 357, 11400, 4, 'o'}, {517, 357, 11401, 5, 'r'}, {694, 357, 11402, 6, 'q'},
    };
    // After every tap, one command is expected, and only the tapped button among ID_FIRSTTYPE to
    // ID_USERSET is selected.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        Tap(row.x, row.y);
        EXPECT_EQ(row.type, StoredType());
        EXPECT_EQ((KeyBytes{{row.letter, 0xFF}}), Sent());
        for (int id = CRemoteTypeView::ID_FIRSTTYPE; id <= CRemoteTypeView::ID_USERSET; ++id)
            EXPECT_EQ(id == row.button, ChildHasFlags(page, id, IXF_SELECTED) != 0) << id;
    }
    // The user set is the sheet's: the page sends nothing for it.
    Tap(163, 357);
    // The user set sends nothing yet stores type 6.
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(6, StoredType());
    // Leaving writes the record: a new model reads the type back.
    frame->PopLayer(CRemoteTypeView::PAGE_ID);
    Settle();
    // A fresh CSettingModel reads the record, so seeing 6 here shows that popping the page wrote
    // it.
    CSettingModel reread;
    EXPECT_EQ(6, SettingWord(reread.GetStatus(), SETTING_REMOTEWORD));
}

TEST_F(SteeringKeyPages, TheLearningFlowStepByStepWithItsMicomBytes)
{
    // Mute (index 1) and seek up (index 5) were learned on an earlier visit.
    PutSettingWord(GetSettingStatus(), SETTING_REMOTELEARNED + 4 * 1, 1);
    PutSettingWord(GetSettingStatus(), SETTING_REMOTELEARNED + 4 * 5, 1);
    // Showing the learning page sends {'l', 0xFF}, and the keys learned earlier show as learned.
    auto* page = Show<CRemoteLearnView>(CRemoteLearnView::PAGE_ID);
    EXPECT_EQ((KeyBytes{{'l', 0xFF}}), Sent());
    EXPECT_EQ("15", Keys(page, IXF_CURRENT));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("LearnPage"));

    // A row with action 0 is a tap. The four strings are key-index digit sets read after the step.
    struct Row {
        const char* step;
        int x, y;       // a tap, or
        int action;     // an action (the micom's recognition through the shell)
        KeyBytes bytes; // the micom commands it sent
        bool popup;     // the learning popup is up after it
        std::string selected, learned, pending, stored;
    } const rows[] = {
        {"touch power", 165, 151, 0, {{'l', 6}}, true, "0", "15", "", "15"},
        {"recognised", 0, 0, FID_EXT_LEARN_POWER, {}, false, "", "015", "0", "15"},
        {"touch voice", 165, 346, 0, {{'l', 7}}, true, "7", "015", "0", "15"},
        {"cancel the popup", 400, 364, 0, {}, false, "7", "015", "0", "15"},
        {"touch voice again: deselected, asked again", 165, 346, 0, {{'l', 7}}, true, "", "015", "0", "15"},
        {"a recognition with nothing selected closes it", 0, 0, FID_EXT_LEARN_VOICEON, {}, false, "", "015", "0", "15"},
        {"touch call", 635, 151, 0, {{'l', 9}}, true, "8", "015", "0", "15"},
        {"recognised", 0, 0, FID_EXT_LEARN_PHONEON, {}, false, "", "0158", "08", "15"},
        {"save: the earlier keys stay", 296, 437, 0, {{'l', 10}}, false, "", "0158", "", "0158"},
        {"touch mode", 165, 281, 0, {{'l', 2}}, true, "2", "0158", "", "0158"},
        {"recognised", 0, 0, FID_EXT_LEARN_MODE, {}, false, "", "01258", "2", "0158"},
        {"delete all", 503, 437, 0, {{'l', 11}}, false, "", "", "", ""},
    };
    // Command byte and key index differ: "touch call" sends {'l', 9} but selects key 8. This is
    // why each row pins both.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        if (row.action)
            Act(row.action);
        else
            Tap(row.x, row.y);
        EXPECT_EQ(row.bytes, Sent());
        // IsLayerShown returns a pointer, compared with nullptr to get a bool.
        EXPECT_EQ(row.popup, frame->IsLayerShown(CRemoteLearnView::ID_POPUP) != nullptr);
        EXPECT_EQ(row.selected, Keys(page, IXF_SELECTED));
        EXPECT_EQ(row.learned, Keys(page, IXF_CURRENT));
        EXPECT_EQ(row.pending, Pending(page));
        // Stored only changes at save and delete all; a recognition adds to learned and pending
        // alone.
        EXPECT_EQ(row.stored, Stored(page));
    }
    // Leaving: the micom leaves learning.
    frame->PopLayer(CRemoteLearnView::PAGE_ID);
    Settle();
    // Popping the learning page sends {'l', 12} as its only command.
    EXPECT_EQ((KeyBytes{{'l', 12}}), Sent());
}

TEST_F(SteeringKeyPages, ThePopupAsksToHoldTheKeyAndBackAndCloseQueueTheirCommands)
{
    Show<CRemoteLearnView>(CRemoteLearnView::PAGE_ID);
    // This tap is the volume-up key, and it opens the popup.
    Tap(400, 151); // volume up
    ASSERT_TRUE(frame->IsLayerShown(CRemoteLearnView::ID_POPUP));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("LearnPopup"));
    Act(FID_EXT_LEARN_VOLUP);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("KeyLearned"));

    // The listeners count the actions raised, so each of the two title-bar taps must give exactly
    // one of IXA_BACK and ID_SHEETBACK.
    frametest::ActionListener back(IXA_BACK);
    frametest::ActionListener menu(CRemoteLearnView::ID_SHEETBACK);
    Tap(597, 38);
    Tap(731, 38);
    EXPECT_EQ(1u, back.heard.size());
    EXPECT_EQ(1u, menu.heard.size());
}

} // namespace
