// The dual-zone screen: its selection at build from the second zone's
// owner, the 800 ms page request of the source buttons, the refusals of
// the disc and multimedia choices, the second zone's volume and mute, and
// the off strip holding the zone with the bare source.
#include "Source/base/DeviceSourceCodes.h"
#include "Source/models/DummySourceModel.h"
#include "Source/models/MovieModel.h"
#include "Source/screens/media/DualZoneSheet.h"
#include "Source/screens/media/DualZoneStrips.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/OkPopup.h"
#include "Source/ui/SheetCodes.h"
#include "tests/wren/models/DeviceSourceFakes.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

namespace {

constexpr const char* kDualZoneFolders[] = {"etc", "Multi media", "DVD", "Basic", "Bluetooth", "Setting"};

// Hears the shell's zone audio actions the screen posts and applies them
// to the center as the view center does.
class ZoneAudio : public IxReceiver {
public:
    explicit ZoneAudio(IxModelCenter* center) : m_center(center) { IxGetKernel()->AddListener(m_filter, this); }
    ~ZoneAudio() { IxGetKernel()->RemoveListener(m_filter, this); }
    int ActionIsInvoked(int code, int kind, LPARAM param) override
    {
        heard.push_back({code, kind, param});
        if (code == ACMD_STEPSECONDVOLUME)
            m_center->StepSecondVolume(ZONE_SECOND, static_cast<int>(param));
        else if (code == ACMD_ATTENUATE)
            m_center->SetSecondMute(static_cast<int>(param), kind == AEV_ATTACH);
        return 0;
    }
    LRESULT OnEvent(int, LPARAM) override { return 0; }

    struct Heard {
        int code, kind;
        LPARAM value;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;

private:
    IxModelCenter* m_center;
    DWORD m_filter[3] = {IxActionWord(ACMD_STEPSECONDVOLUME, 0), IxActionWord(ACMD_ATTENUATE, 0)};
};

// A model that only owns zones.
class OwnerModel : public IxModel {
public:
    explicit OwnerModel(int id) : IxModel(id) {}
};

class DualZone : public settingstest::SettingsFixture {
protected:
    DualZone() : SettingsFixture(kDualZoneFolders) {}

    void TearDown() override
    {
        for (IxModel* owner : owners)
            owner->Release();
        owners.clear();
        SettingsFixture::TearDown();
    }
    // A model of the id takes the zone's audio.
    void Own(int id, int zone)
    {
        auto* model = new OwnerModel(id);
        owners.push_back(model);
        center->RequestSource(model, MRF_AUDIO, zone);
        Settle();
    }
    CDualZoneSheet* ShowDualZone()
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, FID_DUALZONE, 0);
        IxElement* page = nullptr;
        for (const CScreenEntry& row : MediaScreens())
            if (row.nView == FID_DUALZONE)
                page = row.pfnNew(params);
        EXPECT_NE(page, nullptr);
        Show(page);
        return dynamic_cast<CDualZoneSheet*>(page);
    }
    // The page requests heard by a listener of the screen's page action.
    int Selected(CDualZoneSheet* sheet) const { return sheet->GetSelected(); }
    BOOL RefusalShown() const { return frame->IsLayerShown(DZ_REFUSALPOPUP) != nullptr; }

    std::vector<IxModel*> owners;
    // What the fake decks' bridges were asked (the center keeps the decks
    // until the fixture tears down).
    modeltest::Log deviceLog;
};

TEST_F(DualZone, SelectionAtBuildFollowsTheSecondZonesOwner)
{
    const struct {
        int owner;
        int button;
    } cases[] = {
        {MODELID_DMB, DZ_SRC_BROADCAST},
        {MODELID_DAB, DZ_SRC_BROADCAST},
        {MODELID_DVD, DZ_SRC_DISC},
        {MODELID_AUX, DZ_SRC_AUX},
        {MODELID_MOVIE, DZ_SRC_MULTIMEDIA},
        {MODELID_IPOD, DZ_SRC_IPOD},
        {MODELID_IPODVIDEO, DZ_SRC_IPOD},
        {MODELID_IPODAUDIO, DZ_SRC_IPOD},
        {MODELID_FM, DZ_SRC_OFF},
        {MODELID_BARE, DZ_SRC_OFF},
        {0, DZ_SRC_OFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DualZoneButtonOf(c.owner), c.button) << c.owner;
    Own(MODELID_AUX, ZONE_SECOND);
    CDualZoneSheet* sheet = ShowDualZone();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Selected(sheet), DZ_SRC_AUX);
    EXPECT_EQ(sheet->GetActivePageId(), DZ_PAGE_AUX);
}

TEST_F(DualZone, QuickPressesAskForTheLastPageOnly)
{
    CDualZoneSheet* sheet = ShowDualZone();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetActivePageId(), DZ_PAGE_OFF);
    Act(DZ_SRC_DISC);
    Wait(300);
    Act(DZ_SRC_MULTIMEDIA);
    Wait(300);
    Act(DZ_SRC_AUX);
    Wait(700);
    // Nothing asked for yet: the last press restarted the wait.
    EXPECT_EQ(sheet->GetSourcePanel()->GetPendingPage(), DZ_PAGE_AUX);
    EXPECT_EQ(sheet->GetActivePageId(), DZ_PAGE_OFF);
    EXPECT_FALSE(RefusalShown());
    Wait(200);
    EXPECT_EQ(sheet->GetActivePageId(), DZ_PAGE_AUX);
    EXPECT_EQ(Selected(sheet), DZ_SRC_AUX);
    EXPECT_EQ(sheet->GetSourcePanel()->GetPendingPage(), 0);
}

TEST_F(DualZone, RefusalsPutTheSelectionBackOnTheOwnersButton)
{
    const struct {
        const char* name;
        int button;
        int mainOwner;
        int secondOwner;
    } cases[] = {
        {"DiscWithoutDiscOverAux", DZ_SRC_DISC, MODELID_FM, MODELID_AUX},
        {"MultimediaWhileTheRadioPlays", DZ_SRC_MULTIMEDIA, MODELID_FM, MODELID_AUX},
        {"MultimediaWhileNothingPlaysBehind", DZ_SRC_MULTIMEDIA, MODELID_FM, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Own(c.mainOwner, ZONE_MAIN);
        if (c.secondOwner)
            Own(c.secondOwner, ZONE_SECOND);
        else
            center->RequestSource(nullptr, MRF_AUDIO, ZONE_SECOND);
        CDualZoneSheet* sheet = ShowDualZone();
        ASSERT_NE(sheet, nullptr);
        const int before = sheet->GetActivePageId();
        Act(c.button);
        EXPECT_EQ(Selected(sheet), c.button);
        Wait(kDualZonePageDelayMs + 20);
        EXPECT_TRUE(RefusalShown());
        EXPECT_EQ(Selected(sheet), DualZoneButtonOf(c.secondOwner));
        EXPECT_EQ(sheet->GetActivePageId(), before);
        frame->PopLayer(DZ_REFUSALPOPUP);
        Hide(FID_DUALZONE);
    }
}

TEST_F(DualZone, VolumeAndMuteReachTheSecondZoneOnly)
{
    ZoneAudio shell(center.get());
    CDualZoneSheet* sheet = ShowDualZone();
    ASSERT_NE(sheet, nullptr);
    const int mainStep = center->GetVolumeStep(ZONE_MAIN);
    const int step = center->GetVolumeStep(ZONE_SECOND);
    Act(DZ_VOLUMEUP);
    Act(DZ_VOLUMEDOWN);
    Act(DZ_VOLUMEUP);
    Act(DZ_MUTE);
    EXPECT_TRUE(center->GetSecondMute());
    Act(DZ_MUTE);
    const std::vector<ZoneAudio::Heard> expected = {
        {ACMD_STEPSECONDVOLUME, AEV_PRESS, 1},     {ACMD_STEPSECONDVOLUME, AEV_PRESS, -1},
        {ACMD_STEPSECONDVOLUME, AEV_PRESS, 1},     {ACMD_ATTENUATE, AEV_ATTACH, ZONE_SECOND},
        {ACMD_ATTENUATE, AEV_DETACH, ZONE_SECOND},
    };
    EXPECT_EQ(shell.heard, expected);
    EXPECT_EQ(center->GetVolumeStep(ZONE_SECOND), step + 1);
    EXPECT_EQ(center->GetVolumeStep(ZONE_MAIN), mainStep);
    EXPECT_FALSE(center->GetSecondMute());
    EXPECT_FALSE(center->GetMute());
}

TEST_F(DualZone, TheOffStripHoldsTheZoneWithTheBareSource)
{
    Own(MODELID_DMB, ZONE_SECOND);
    CDualZoneSheet* sheet = ShowDualZone();
    ASSERT_NE(sheet, nullptr);
    Act(DZ_SRC_OFF); // at once
    EXPECT_EQ(sheet->GetActivePageId(), DZ_PAGE_OFF);
    EXPECT_EQ(center->GetSourceOwnerId(ZONE_SECOND), MODELID_BARE);
    Act(DZ_SRC_AUX);
    Wait(kDualZonePageDelayMs + 20);
    EXPECT_EQ(sheet->GetActivePageId(), DZ_PAGE_AUX);
    EXPECT_EQ(center->GetSourceOwnerId(ZONE_SECOND), MODELID_AUX);
}

// The AUX strip takes the AUX input's model when it is built and plays it
// in the second zone only: the main zone keeps its source.
TEST_F(DualZone, TheAuxStripPlaysTheAuxInputInTheSecondZone)
{
    Own(MODELID_FM, ZONE_MAIN);
    CDualZoneSheet* sheet = ShowDualZone();
    ASSERT_NE(sheet, nullptr);
    Act(DZ_SRC_AUX);
    Wait(kDualZonePageDelayMs + 20);
    ASSERT_EQ(sheet->GetActivePageId(), DZ_PAGE_AUX);
    auto* strip = dynamic_cast<CDualZoneAUXPanel*>(sheet->GetActivePage());
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->GetModel(), nullptr);
    EXPECT_EQ(strip->GetModel()->GetModelId(), MODELID_AUX);
    EXPECT_EQ(center->GetSourceOwnerId(ZONE_SECOND), MODELID_AUX);
    EXPECT_EQ(center->GetSourceOwnerId(ZONE_MAIN), MODELID_FM);
}

// The second zone's hard keys on the multimedia and disc strips' buttons;
// the play key by the source's play state.
TEST_F(DualZone, TheStripsMapTheZonesKeys)
{
    CMovieModel* movie = GetMovieModel(); // the strip's reference
    ASSERT_NE(movie, nullptr);
    CDualZoneMediaPanel media(ZONE_SECOND, movie);
    auto disc = IxAdopt<IxSourceModel>(
        new modeltest::TestAuxModel(modeltest::MakeFakeBridge(&deviceLog), 0, nullptr, &deviceLog));
    ASSERT_EQ(disc->GetPlayState(), AUXS_PLAYING); // an idle deck stands as playing
    CDualZoneDVDPanel discStrip(ZONE_SECOND, disc);
    const struct {
        int key, kind, mediaButton, discButton;
    } cases[] = {
        {KEY_REMOTE_LEFTUPHELD, AEV_SHORTPRESS, MVC_SEARCHBACKSTEP, MVC_SEARCHBACKSTEP},
        {KEY_REMOTE_LEFTUPHELD, AEV_HOLDREPEAT, MVC_SEARCHBACKSTEP, 0},
        {KEY_REMOTE_LEFTUPHELD, AEV_LONGRELEASE, 0, MVC_SEARCHBACKSTEP},
        {KEY_REMOTE_89HELD, AEV_LONGPRESS, MVC_SEARCHBACKRUN, 0},
        {KEY_REMOTE_89HELD, AEV_SHORTPRESS, MVC_SEARCHBACKRUN, MVC_SEARCHBACKRUN},
        {FID_EXT_SEEKUPHELD, AEV_SHORTPRESS, MSC_NEXT, MSC_NEXT},
        {KEY_REMOTE_RIGHTUPHELD, AEV_SHORTPRESS, MSC_NEXT, MSC_NEXT},
        {FID_EXT_SEEKDOWNHELD, AEV_SHORTPRESS, MSC_PREVIOUS, MSC_PREVIOUS},
        {KEY_REMOTE_105HELD, AEV_LONGPRESS, MSC_PREVIOUS, 0},
        {KEY_REMOTE_105HELD, AEV_LONGRELEASE, 0, MSC_PREVIOUS},
        // The movie stands, the deck plays.
        {KEY_REMOTE_PLAYPAUSEHELD, AEV_SHORTPRESS, MSC_PLAY, MSC_PAUSE},
        {KEY_REMOTE_PLAYPAUSEHELD, AEV_LONGPRESS, 0, 0},
        {FID_EXT_SEEKUPHELD, AEV_RELEASE, 0, 0},
        {DZ_MUTE, AEV_SHORTPRESS, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(media.KeyButton(c.key, c.kind), c.mediaButton) << c.key << " " << c.kind;
        EXPECT_EQ(discStrip.KeyButton(c.key, c.kind), c.discButton) << c.key << " " << c.kind;
    }
}

// The disc strip's search keys, pressed or from the zone's left keys, send
// the deck its search command: 1 back, 0 forward.
TEST_F(DualZone, TheDiscStripSendsTheDecksSearch)
{
    modeltest::Log& log = deviceLog;
    modeltest::FakeBridgeObject* bridge = modeltest::MakeFakeBridge(&log);
    bridge->Script("SetOperation 85", {0, 0, 0, 0}); // nothing pending after each
    auto disc = IxAdopt<IxSourceModel>(new modeltest::TestAuxModel(bridge, 0, nullptr, &log));
    CDualZoneDVDPanel discStrip(ZONE_SECOND, disc);
    const struct {
        int code, kind;
        LPARAM sent;
    } cases[] = {
        {MVC_SEARCHBACKSTEP, AEV_PRESS, 1},
        {MVC_SEARCHBACKRUN, AEV_PRESS, 0},
        {KEY_REMOTE_LEFTUPHELD, AEV_SHORTPRESS, 1},
        {KEY_REMOTE_89HELD, AEV_LONGRELEASE, 0},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(discStrip.ActionIsInvoked(c.code, c.kind, 0), 0);
        ASSERT_EQ(log.size(), 1u) << c.code;
        EXPECT_EQ(log[0].rfind("SetOperation 85 " + std::to_string(c.sent) + " at", 0), 0u) << log[0];
    }
    log.clear();
    discStrip.ActionIsInvoked(KEY_REMOTE_89HELD, AEV_HOLDREPEAT, 0); // not a kind the deck takes
    discStrip.ActionIsInvoked(MVC_SEARCHBACKSTEP, AEV_PRESSED, 0);   // the touch's tracking, not its press
    EXPECT_TRUE(log.empty());
}

using DualZoneScreenshot = DualZone;

TEST_F(DualZoneScreenshot, Pages)
{
    // The main zone plays the movie model.
    CMovieModel* movie = Hold(GetMovieModel());
    ASSERT_NE(movie, nullptr);
    center->RequestSource(movie, MRF_AUDIO, ZONE_MAIN);
    center->SetSecondVolume(ZONE_SECOND, 0, FALSE);
    center->StepSecondVolume(ZONE_SECOND, 5);
    CDualZoneSheet* sheet = ShowDualZone();
    ASSERT_NE(sheet, nullptr);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Act(DZ_SRC_AUX);
    Wait(kDualZonePageDelayMs + 20);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Aux"));
    Act(DZ_SRC_MULTIMEDIA);
    Wait(kDualZonePageDelayMs + 20);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Multimedia"));
}

TEST_F(DualZoneScreenshot, MuteAndVolume)
{
    CDualZoneSheet* sheet = ShowDualZone();
    ASSERT_NE(sheet, nullptr);
    center->SetSecondVolume(ZONE_SECOND, IxModelCenter::kMaxLevel, TRUE);
    center->SetSecondMute(ZONE_SECOND, TRUE);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

// The strips' messages: no playable file, no iPod.
TEST_F(DualZoneScreenshot, StripMessages)
{
    ShowDualZone();
    Act(DZ_STRIPMESSAGE, AEV_PRESS, MVG_EMPTY);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NoPlayableFile"));
    frame->PopLayer(DZ_MESSAGEPOPUP);
    Act(DZ_STRIPMESSAGE, AEV_PRESS, MVG_CONNECTION);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NoIpod"));
}

TEST_F(DualZoneScreenshot, Refusals)
{
    Own(MODELID_FM, ZONE_MAIN);
    ShowDualZone();
    Act(DZ_SRC_DISC);
    Wait(kDualZonePageDelayMs + 20);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NoDisc"));
    frame->PopLayer(DZ_REFUSALPOPUP);
    Act(DZ_SRC_MULTIMEDIA);
    Wait(kDualZonePageDelayMs + 20);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NotMultimedia"));
}

} // namespace
