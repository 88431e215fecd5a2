// The DAB screen end to end in the running shell on the simulated board,
// through its console: KBS1 television and the FM4U radio service with its
// label on the air. From the DMB screen the DAB button brings the DAB
// screen, which takes the module over; its empty store's notice closed,
// the scan finds FM4U, which is heard, and the info page shows the label
// the service sends. With the map card in (the map is the unit's home),
// ACC off and on brings the DAB screen back with the label and the level
// heard again, and the DMB screen with its picture and level.
#include "Lib_cpp/controls/FrameView.h"
#include "Lib_cpp/controls/MarqueeText.h"
#include "Source/base/ShellIds.h"
#include "Source/models/DMBModel.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BoardShellFixture.h"
#include "tests/wren/shell/DmbShellSteps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DabShell : public DmbShellSteps<BoardShellFixture> {
protected:
    explicit DabShell(const char* root = "wren-dabshell") : DmbShellSteps<BoardShellFixture>(root) {}
    void SetUp() override
    {
        DmbShellSteps<BoardShellFixture>::SetUp();
        ASSERT_NO_FATAL_FAILURE(BeforeStart());
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    }
    virtual void BeforeStart() {}
    // The label the DAB model holds, and whether the info page writes one.
    static std::u16string Label()
    {
        CDABModel* model = GetDABModel();
        const std::u16string text = model ? std::u16string(model->Reception().GetText1().Text()) : u"";
        if (model)
            model->Release();
        return text;
    }
    // The signal level the DAB model last heard (-1 none).
    static int Level()
    {
        CDABModel* model = GetDABModel();
        const int level = model ? model->Reception().GetSignalLevel() : -1;
        if (model)
            model->Release();
        return level;
    }
    bool InfoPageShown()
    {
        IxElement* page = frame->FindElement(IXFIND_ID, BDC_DABINFOPAGE, nullptr, frame, frame);
        return page && !page->HasFlag(IXF_HIDDEN) && page->GetParent()
            && static_cast<IxFrameView*>(page->GetParent())->GetActivePage() == page;
    }
    bool LabelShown()
    {
        IxElement* page = frame->FindElement(IXFIND_ID, BDC_DABINFOPAGE, nullptr, frame, frame);
        auto* text = page ? dynamic_cast<IxMarqueeText*>(page->FindElement(IXFIND_ID, BDC_DABTEXT, nullptr, page, page))
                          : nullptr;
        return text && text->GetTextWidth() > 0;
    }
    // From the DMB screen the DAB button brings the DAB screen; its scan
    // finds FM4U, which is heard, and the info page shows its label.
    void PlayFm4uWithItsLabel()
    {
        ASSERT_NO_FATAL_FAILURE(
            OpenDmbOnTheAir("region Seoul\nensemble 12\ntv 1 60 KBS1\nradio 2 45 FM4U | label Morning show\n"));
        // The DMB screen's DAB button, under its PIP button.
        Tap(661 + 70, 141 + 34, 3000);
        ASSERT_TRUE(Until([&] { return core->GetShownView() == FID_DAB; })) << BoardStatus();
        // A touch closes the empty store's notice (its button) or brings the
        // picture page's bar back; then the scan button: both again only
        // when no scan came of them (under load a touch can come before the
        // screen takes touches).
        Run(3000);
        const auto onAir = [&] { return StatusHas("dmb sound FM4U"); };
        for (int i = 0; i < 3 && !onAir(); ++i) {
            if (StatusHas("not scanning")) {
                Tap(400, 365);
                Tap(661 + 70, 277 + 34);
            }
            Until(onAir);
        }
        ASSERT_TRUE(onAir()) << BoardStatus();
        // A radio service's picture page comes first (the video mode kept
        // is 0); the size button, touched again while the bar is hidden,
        // brings the info page.
        ASSERT_TRUE(Until([&] {
            if (!InfoPageShown())
                Tap(535 + 62, 11 + 27);
            return InfoPageShown();
        }));
        ASSERT_TRUE(Until([&] { return Label() == u"Morning show" && LabelShown(); })) << BoardStatus();
    }
};

// The card with the navigation program in before the start: the map is
// the unit's home when it starts.
class DabMapShell : public DabShell {
protected:
    DabMapShell() : DabShell("wren-dabmapshell") {}
    void BeforeStart() override { ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK"); }

    TempFolder card{"wren-dabmapshell-card"};
};

TEST_F(DabShell, TheDabButtonBringsTheDabScreenWithTheServicesLabel)
{
    ASSERT_NO_FATAL_FAILURE(PlayFm4uWithItsLabel());
    EXPECT_EQ(core->GetShownView(), FID_DAB);
}

// ACC off and on while the service plays: its label and its level come
// back with the DAB screen, without the user tuning again.
TEST_F(DabMapShell, TheLabelAndTheLevelComeBackAfterAccOffAndOn)
{
    ASSERT_TRUE(Until([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
    ASSERT_NO_FATAL_FAILURE(PlayFm4uWithItsLabel());
    ASSERT_TRUE(Until([&] { return Level() > 0; })) << BoardStatus();

    ASSERT_NO_FATAL_FAILURE(AccOffAndOn());
    ASSERT_TRUE(Until([&] { return core->GetShownView() == FID_DAB && InfoPageShown(); })) << BoardStatus();
    EXPECT_TRUE(Until([&] { return Label() == u"Morning show" && LabelShown() && Level() > 0; }))
        << "label of " << Label().size() << " characters, level " << Level() << "\n"
        << BoardStatus();
}

// The same for a television channel: after ACC off and on its picture is
// back on the DMB screen and its level is heard again.
TEST_F(DabMapShell, TheDmbPictureAndLevelComeBackAfterAccOffAndOn)
{
    ASSERT_TRUE(Until([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
    ASSERT_NO_FATAL_FAILURE(OpenDmbOnTheAir());
    ASSERT_NO_FATAL_FAILURE(AccOffAndOn());
    const auto level = [] {
        CDMBModel* model = GetDMBModel();
        const int heard = model ? model->Reception().GetSignalLevel() : -1;
        if (model)
            model->Release();
        return heard;
    };
    EXPECT_TRUE(Until([&] { return core->GetShownView() == FID_DMB && StatusHas("dmb picture KBS1") && level() > 0; }))
        << "level " << level() << "\n"
        << BoardStatus();
}

} // namespace
