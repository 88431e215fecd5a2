// The picture-in-picture layer on the manual clock: its pages in their
// order (a page that cannot be made left out), "Main Off" as the driver
// sees it, a layer that never hides by itself (nor after a hold), an id
// without a page that keeps the page shown, and no page that hides it.
#include "Source/screens/overlays/PIPMain.h"

#include "Source/base/ShellIds.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PIPControlPage.h"
#include "Source/ui/SheetCodes.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <memory>
#include <vector>

namespace {

constexpr const char* kPipFolders[] = {"PIP", "Basic"};

// A page of a test table: a plain view with one visible child.
IxElement* NewTestPage(IxElementParams& params)
{
    auto* page = new IxView;
    page->Create(&params);
    auto* child = new IxView;
    IxElementParams place{};
    place.Clear();
    place.Set(0, 0, 10, 10, 0, 0);
    child->Create(&place);
    page->AddChild(child);
    return page;
}

// A page with the control page of a video screen over it, its panel a
// plain view.
IxElement* NewControlledPage(IxElementParams& params)
{
    auto* page = new IxView;
    page->Create(&params);
    auto* control = new CPIPControlPage;
    IxElementParams place{};
    place.Clear();
    place.Set(0, 0, PIP_WIDTH, PIP_HEIGHT, PIP_CONTROLPAGE, 0);
    control->Create(&place);
    page->AddChild(control);
    auto* panel = new IxView;
    place.Set(11, 262, 379, 123, PIP_INFOPANEL, 0);
    panel->Create(&place);
    control->AddChild(panel);
    return page;
}

IxElement* NewNothing(IxElementParams&)
{
    return nullptr;
}

// The table in another order than the layer's, with a page that cannot be
// made.
constexpr CScreenEntry kTestPages[] = {
    {FID_IPOD, NewTestPage, FID_NONE, ScreenHistory::Kept},
    {FID_MUSIC, NewTestPage, FID_NONE, ScreenHistory::Kept},
    {FID_DMB, NewNothing, FID_NONE, ScreenHistory::Kept},
    {FID_FM, NewTestPage, FID_NONE, ScreenHistory::Kept},
    {FID_DAB, NewControlledPage, FID_NONE, ScreenHistory::Kept},
};
const CScreenTable kTestTables[] = {kTestPages};

class PIPMainTest : public settingstest::SettingsFixture {
protected:
    PIPMainTest() : SettingsFixture(kPipFolders) {}
    void SetUp() override
    {
        SettingsFixture::SetUp();
        hidden = std::make_unique<frametest::ActionListener>(ACMD_OSDHIDDEN);
        pip = new CPIPMain(kTestTables);
        IxElementParams params{};
        params.Clear();
        params.Set(PIP_X, 0, PIP_WIDTH, PIP_HEIGHT, FID_OSD, IXF_HIDDEN);
        pip->Create(&params);
        ASSERT_TRUE(frame->PushLayer(pip, nullptr, IXLAYER_OVERLAY));
        Settle();
    }
    void TearDown() override
    {
        hidden.reset();
        SettingsFixture::TearDown();
    }
    void Select(int page)
    {
        pip->SetPage(kChange, page, 0);
        Settle();
    }

    static constexpr int kChange = 2;
    std::unique_ptr<frametest::ActionListener> hidden;
    CPIPMain* pip = nullptr;
};

TEST_F(PIPMainTest, PagesInTheLayersOrderWithoutThoseNotMade)
{
    std::vector<int> ids;
    for (IxListNode* node = pip->Pages().Head(); node; node = node->m_pNext)
        ids.push_back(IxElement::FromNode(node)->GetId());
    EXPECT_EQ(ids, (std::vector<int>{FID_AVOFF, FID_MUSIC, FID_FM, FID_DAB, FID_IPOD}));
    EXPECT_EQ(CPIPMain::PageOrder().size(), 17u);
}

TEST_F(PIPMainTest, MainOff)
{
    Select(FID_AVOFF);
    EXPECT_TRUE(pip->IsShown());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(PIPMainTest, NeverHidesByItselfNorAfterAHold)
{
    Select(FID_MUSIC);
    ASSERT_TRUE(pip->IsShown());
    Wait(60000);
    EXPECT_TRUE(pip->IsShown());
    Act(IXA_INDICATOREVENT, AEV_DEFAULT, 1);
    Act(IXA_INDICATOREVENT, AEV_DEFAULT, 0);
    EXPECT_EQ(pip->GetHoldCount(), 0);
    Wait(60000);
    EXPECT_TRUE(pip->IsShown());
    EXPECT_TRUE(hidden->heard.empty());
}

TEST_F(PIPMainTest, AnIdWithoutAPageKeepsThePageAndNoneHidesIt)
{
    // Before any page the layer stays hidden.
    Select(FID_PHOTO);
    EXPECT_FALSE(pip->IsShown());
    Select(FID_MUSIC);
    Select(FID_PHOTO);
    EXPECT_EQ(pip->GetPage(), FID_MUSIC);
    EXPECT_TRUE(pip->IsShown());
    Select(FID_DMB); // its page could not be made
    EXPECT_EQ(pip->GetPage(), FID_MUSIC);
    EXPECT_TRUE(pip->IsShown());
    Select(0);
    EXPECT_FALSE(pip->IsShown());
}

TEST_F(PIPMainTest, TheControlPagesPanelHidesAfterFiveSecondsAndTheRestartShowsIt)
{
    Select(FID_DAB);
    auto* control = dynamic_cast<CPIPControlPage*>(pip->FindElement(IXFIND_ID, PIP_CONTROLPAGE, nullptr, pip, pip));
    ASSERT_NE(control, nullptr);
    Wait(CPIPControlPage::kIdleMs - 20);
    EXPECT_TRUE(control->IsPanelShown());
    Wait(20);
    EXPECT_FALSE(control->IsPanelShown());
    Act(PIP_RESTARTIDLE);
    EXPECT_TRUE(control->IsPanelShown());
    Wait(CPIPControlPage::kIdleMs - 20);
    Act(PIP_RESTARTIDLE);
    Wait(CPIPControlPage::kIdleMs - 20);
    EXPECT_TRUE(control->IsPanelShown());
    Wait(20);
    EXPECT_FALSE(control->IsPanelShown());
    // Another kind restarts nothing.
    Act(PIP_RESTARTIDLE, AEV_RELEASE);
    EXPECT_FALSE(control->IsPanelShown());
}

} // namespace
