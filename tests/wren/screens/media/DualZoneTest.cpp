// The dual-zone screen: its selection at build from the second zone's
// owner, the 800 ms page request of the source buttons, the refusals of
// the disc and multimedia choices, the second zone's volume and mute, the
// off strip holding the zone with the bare source, the DMB/DAB strip
// playing its broadcast in the second zone, the iPod strip's panels and
// messages (a touch beside a message takes it away), and the strips' key
// tables.
#include "Source/base/DeviceSourceCodes.h"
#include "Source/models/DummySourceModel.h"
#include "Source/models/MovieModel.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/media/DualZoneSheet.h"
#include "Source/screens/media/DualZoneStrips.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/OkPopup.h"
#include "Source/ui/RadioCodes.h"
#include "Source/ui/SheetCodes.h"
#include "tests/common/ActionListener.h"
#include "tests/common/WaitUntil.h"
#include "tests/wren/models/DeviceSourceFakes.h"
#include "tests/wren/screens/media/DVDFixture.h"

#include "tests/wren/screens/settings/SettingsFixture.h"
#include <chrono>
#include <thread>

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

// The screen as the media screens' table makes it.
IxElement* NewDualZone()
{
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, 800, 480, FID_DUALZONE, 0);
    IxElement* page = nullptr;
    for (const CScreenEntry& row : MediaScreens())
        if (row.nView == FID_DUALZONE)
            page = row.pfnNew(params);
    EXPECT_NE(page, nullptr);
    return page;
}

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
        center->Sources().RequestSource(model, MRF_AUDIO, zone);
        Settle();
    }
    CDualZoneSheet* ShowDualZone()
    {
        IxElement* page = NewDualZone();
        Show(page);
        return dynamic_cast<CDualZoneSheet*>(page);
    }
    // The page requests heard by a listener of the screen's page action.
    int Selected(CDualZoneSheet* sheet) const { return sheet->GetSelected(); }
    BOOL RefusalShown() const { return frame->IsLayerShown(DZ_REFUSALPOPUP) != nullptr; }
    // Runs the clock until the popup shows (a device's worker reports on
    // its own thread); false when it never came.
    bool WaitForPopup(int id)
    {
        return WaitUntil(
            [&] {
                if (frame->IsLayerShown(id))
                    return true;
                Wait(50);
                return false;
            },
            testwait::kLimit, std::chrono::milliseconds(2));
    }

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
            center->Sources().RequestSource(nullptr, MRF_AUDIO, ZONE_SECOND);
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
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_BARE);
    Act(DZ_SRC_AUX);
    Wait(kDualZonePageDelayMs + 20);
    EXPECT_EQ(sheet->GetActivePageId(), DZ_PAGE_AUX);
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_AUX);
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
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_AUX);
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_MAIN), MODELID_FM);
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
        {KEY_REMOTE_LEFTDOWNHELD, AEV_LONGPRESS, MVC_SEARCHBACKRUN, 0},
        {KEY_REMOTE_LEFTDOWNHELD, AEV_SHORTPRESS, MVC_SEARCHBACKRUN, MVC_SEARCHBACKRUN},
        {FID_EXT_SEEKUPHELD, AEV_SHORTPRESS, MSC_NEXT, MSC_NEXT},
        {KEY_REMOTE_RIGHTUPHELD, AEV_SHORTPRESS, MSC_NEXT, MSC_NEXT},
        {FID_EXT_SEEKDOWNHELD, AEV_SHORTPRESS, MSC_PREVIOUS, MSC_PREVIOUS},
        {KEY_REMOTE_RIGHTDOWNHELD, AEV_LONGPRESS, MSC_PREVIOUS, 0},
        {KEY_REMOTE_RIGHTDOWNHELD, AEV_LONGRELEASE, 0, MSC_PREVIOUS},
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
        {KEY_REMOTE_LEFTDOWNHELD, AEV_LONGRELEASE, 0},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(discStrip.ActionIsInvoked(c.code, c.kind, 0), 0);
        ASSERT_EQ(log.size(), 1u) << c.code;
        EXPECT_EQ(log[0].rfind("SetOperation 85 " + std::to_string(c.sent) + " at", 0), 0u) << log[0];
    }
    log.clear();
    discStrip.ActionIsInvoked(KEY_REMOTE_LEFTDOWNHELD, AEV_HOLDREPEAT, 0); // not a kind the deck takes
    discStrip.ActionIsInvoked(MVC_SEARCHBACKSTEP, AEV_PRESSED, 0);         // the touch's tracking, not its press
    EXPECT_TRUE(log.empty());
}

// The DMB/DAB strip: the DMB panel unless DAB is what the zones play; the
// chosen broadcast then plays in the second zone only.
TEST_F(DualZone, TheBroadcastStripPlaysItsBroadcastInTheSecondZone)
{
    const struct {
        int mainOwner, secondOwner, panel;
    } cases[] = {
        {0, 0, FID_DMB},
        {MODELID_DAB, 0, FID_DAB},
        {MODELID_DAB, MODELID_DMB, FID_DMB},
        {MODELID_DMB, MODELID_DAB, FID_DAB},
        {MODELID_FM, MODELID_AUX, FID_DMB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDualZoneBroadcastStrip::PanelFor(c.mainOwner, c.secondOwner), c.panel)
            << c.mainOwner << " " << c.secondOwner;
    Own(MODELID_FM, ZONE_MAIN);
    Own(MODELID_AUX, ZONE_SECOND);
    CDualZoneSheet* sheet = ShowDualZone();
    ASSERT_NE(sheet, nullptr);
    Act(DZ_SRC_BROADCAST);
    Wait(kDualZonePageDelayMs + 20);
    ASSERT_EQ(sheet->GetActivePageId(), DZ_PAGE_BROADCAST);
    auto* strip = dynamic_cast<CDualZoneBroadcastStrip*>(sheet->GetActivePage());
    ASSERT_NE(strip, nullptr);
    auto* panel = dynamic_cast<CDualZoneDMBView*>(strip->GetActivePage());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetModel(), nullptr);
    EXPECT_EQ(panel->GetModel()->GetModelId(), MODELID_DMB);
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_DMB);
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_MAIN), MODELID_FM);
}

// The iPod strip's panel: the main zone's iPod source, else music unless
// the second zone plays the iPod's films (or the iPod screens prefer
// video).
TEST_F(DualZone, TheIpodStripChoosesItsPanelByTheZones)
{
    const struct {
        int mainOwner, secondOwner;
        BOOL preferMusic;
        int panel;
    } cases[] = {
        {MODELID_IPODVIDEO, MODELID_IPODAUDIO, TRUE, FID_IPOD_VIDEO},
        {MODELID_IPODAUDIO, MODELID_IPODVIDEO, FALSE, FID_IPOD_MUSIC},
        {MODELID_FM, 0, TRUE, FID_IPOD_MUSIC},
        {MODELID_FM, MODELID_IPODVIDEO, TRUE, FID_IPOD_VIDEO},
        {MODELID_FM, MODELID_IPODAUDIO, FALSE, FID_IPOD_VIDEO},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDualZoneIpodStrip::PanelFor(c.mainOwner, c.secondOwner, c.preferMusic), c.panel)
            << c.mainOwner << " " << c.secondOwner << " " << c.preferMusic;
}

// The iPod strip's messages: the music panel has the screen show them, the
// video panel shows them itself. Without an iPod on the connector the
// strip shows the music panel and the iPod's music model in the second
// zone, and the model's failure brings the screen's message.
TEST_F(DualZone, TheIpodStripsMessagesShowOverTheScreen)
{
    CDualZoneSheet* sheet = ShowDualZone();
    ASSERT_NE(sheet, nullptr);
    Act(DZ_SRC_IPOD);
    Wait(kDualZonePageDelayMs + 20);
    ASSERT_EQ(sheet->GetActivePageId(), DZ_PAGE_IPOD);
    auto* strip = dynamic_cast<CDualZoneIpodStrip*>(sheet->GetActivePage());
    ASSERT_NE(strip, nullptr);
    auto* music = dynamic_cast<CDualZoneIpodMusicPanel*>(strip->GetActivePage());
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->GetModel(), nullptr);
    EXPECT_EQ(music->GetModel()->GetModelId(), MODELID_IPODAUDIO);
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_IPODAUDIO);
    ASSERT_TRUE(WaitForPopup(DZ_MESSAGEPOPUP));
    frame->PopLayer(DZ_MESSAGEPOPUP);
    Settle();
    music->ShowMessage(MVG_EMPTY);
    Settle();
    EXPECT_TRUE(frame->IsLayerShown(DZ_MESSAGEPOPUP));
    frame->PopLayer(DZ_MESSAGEPOPUP);
    Settle();
    CDualZoneIpodVideoPanel video(ZONE_SECOND, nullptr);
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, 465, 67, FID_IPOD_VIDEO, 0);
    video.Create(&params);
    video.ShowMessage(MVG_CONNECTION);
    Settle();
    EXPECT_TRUE(frame->IsLayerShown(DZ_MESSAGEPOPUP));
    frame->PopLayer(DZ_MESSAGEPOPUP);
    Settle();
}

// A strip's message stands over the source buttons until its OK; a touch
// on it away from the OK leaves it, a touch beside it (the uncovered edge
// of the DMB/DAB button) takes it away, and the buttons answer again.
TEST_F(DualZone, AStripsMessageGoesAtATouchBesideIt)
{
    CDualZoneSheet* sheet = ShowDualZone();
    ASSERT_NE(sheet, nullptr);
    for (LPARAM message : {MVG_CONNECTION, MVG_EMPTY}) {
        SCOPED_TRACE(message);
        Act(DZ_SRC_OFF, AEV_CLICK);
        Act(DZ_STRIPMESSAGE, AEV_PRESS, message);
        ASSERT_TRUE(frame->IsLayerShown(DZ_MESSAGEPOPUP));
        Tap(400, 140); // the DVD button, under the message
        EXPECT_TRUE(frame->IsLayerShown(DZ_MESSAGEPOPUP));
        Tap(110, 140);
        EXPECT_FALSE(frame->IsLayerShown(DZ_MESSAGEPOPUP));
        EXPECT_EQ(Selected(sheet), DZ_SRC_OFF);
        Tap(110, 140);
        EXPECT_EQ(Selected(sheet), DZ_SRC_BROADCAST);
    }
}

// The DMB/DAB strip's seek keys on its channel buttons: the seek-up keys
// to the channel before, the seek-down keys to the one after.
TEST_F(DualZone, TheBroadcastStripMapsTheZonesSeekKeys)
{
    const struct {
        int key, kind, button;
    } cases[] = {
        {FID_EXT_SEEKUPHELD, AEV_SHORTEND, RVB_STEPDOWN},
        {KEY_REMOTE_RIGHTUPHELD, AEV_HOLDREPEAT, RVB_STEPDOWN},
        {FID_EXT_SEEKDOWNHELD, AEV_HOLDREPEAT, RVB_STEPUP},
        {KEY_REMOTE_RIGHTDOWNHELD, AEV_SHORTEND, RVB_STEPUP},
        {FID_EXT_SEEKUPHELD, AEV_SHORTPRESS, 0},
        {KEY_REMOTE_RIGHTDOWNHELD, AEV_HOLDSTART, 0},
        {KEY_REMOTE_LEFTUPHELD, AEV_SHORTEND, 0},
        {KEY_REMOTE_PLAYPAUSEHELD, AEV_SHORTEND, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDualZoneBroadcastView::KeyButton(c.key, c.kind), c.button) << c.key << " " << c.kind;
}

// The iPod strip's keys as the iPod's commands, against a fake iPod: the
// channel buttons step the tracks, the search buttons and keys search while
// held and play on at their release; the play key pauses a playing iPod.
TEST_F(DualZone, TheIpodStripSendsTheIpodsCommands)
{
    modeltest::Log& log = deviceLog;
    modeltest::FakeBridgeObject* bridge = modeltest::MakeFakeBridge(&log);
    for (const char* command :
         {"SetOperation 72", "SetOperation 73", "SetOperation 86", "SetOperation 87", "SetOperation 88"})
        bridge->Script(command, {0, 0, 0, 0});
    auto ipod = IxAdopt<IxSourceModel>(new modeltest::TestAuxModel(bridge, 0, nullptr, &log));
    CDualZoneIpodMusicPanel strip(ZONE_SECOND, ipod);
    const struct {
        int code, kind, command;
    } cases[] = {
        {MSC_PREVIOUS, AEV_CLICK, 73},
        {MSC_NEXT, AEV_CLICK, 72},
        {MVC_SEARCHBACKSTEP, AEV_PRESSED, 86},
        {MVC_SEARCHBACKRUN, AEV_PRESSED, 87},
        {MVC_SEARCHBACKSTEP, AEV_RELEASEDINSIDE, 88},
        {MVC_SEARCHBACKRUN, AEV_RELEASEDIDLE, 88},
        {KEY_REMOTE_LEFTUPHELD, AEV_HOLDSTART, 86},
        {KEY_REMOTE_LEFTDOWNHELD, AEV_HOLDSTART, 87},
        {KEY_REMOTE_LEFTUPHELD, AEV_SHORTEND, 88},
        {KEY_REMOTE_LEFTDOWNHELD, AEV_LONGEND, 88},
        {MSC_PREVIOUS, AEV_PRESSED, 0},
        {MVC_SEARCHBACKSTEP, AEV_CLICK, 0},
        {KEY_REMOTE_LEFTUPHELD, AEV_HOLDREPEAT, 0},
        {FID_EXT_SEEKUPHELD, AEV_SHORTEND, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDualZoneIpodPanel::KeyCommand(c.code, c.kind), c.command) << c.code << " " << c.kind;
        log.clear();
        EXPECT_EQ(strip.ActionIsInvoked(c.code, c.kind, 0), 0);
        if (c.command == 0) {
            EXPECT_TRUE(log.empty()) << c.code << " " << c.kind;
            continue;
        }
        ASSERT_EQ(log.size(), 1u) << c.code;
        EXPECT_EQ(log[0].rfind("SetOperation " + std::to_string(c.command) + " 0 at", 0), 0u) << log[0];
    }
    // The play key: pause while the iPod plays, play without one.
    ASSERT_EQ(ipod->GetPlayState(), AUXS_PLAYING);
    EXPECT_EQ(strip.KeyButton(KEY_REMOTE_PLAYPAUSEHELD, AEV_HOLDSTART), MSC_PAUSE);
    EXPECT_EQ(strip.KeyButton(KEY_REMOTE_PLAYPAUSEHELD, AEV_SHORTEND), 0);
    EXPECT_EQ(CDualZoneIpodMusicPanel(ZONE_SECOND, nullptr).KeyButton(KEY_REMOTE_PLAYPAUSEHELD, AEV_HOLDSTART),
              MSC_PLAY);
    frametest::PostedActions posted({MSC_PLAY, MSC_PAUSE});
    strip.ActionIsInvoked(KEY_REMOTE_PLAYPAUSEHELD, AEV_HOLDSTART, 0);
    Settle();
    EXPECT_EQ(posted.text, std::to_string(MSC_PAUSE) + "/" + std::to_string(AEV_DEFAULT) + " ");
}

using DualZoneScreenshot = DualZone;

TEST_F(DualZoneScreenshot, Pages)
{
    // The main zone plays the movie model.
    CMovieModel* movie = Hold(GetMovieModel());
    ASSERT_NE(movie, nullptr);
    center->Sources().RequestSource(movie, MRF_AUDIO, ZONE_MAIN);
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
    Act(DZ_SRC_BROADCAST);
    Wait(kDualZonePageDelayMs + 20);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Broadcast"));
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

// The iPod strip without an iPod on the connector: its message, then the
// strip.
TEST_F(DualZoneScreenshot, IpodStrip)
{
    ShowDualZone();
    Act(DZ_SRC_IPOD);
    Wait(kDualZonePageDelayMs + 20);
    ASSERT_TRUE(WaitForPopup(DZ_MESSAGEPOPUP));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("IpodNotConnected"));
    frame->PopLayer(DZ_MESSAGEPOPUP);
    Settle();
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

// The disc strip over the DVD model on a scripted deck, a disc in the slot:
// the strip's picture, and its search buttons as drawn, the rewind picture
// searching back and the fast-forward picture forward.
class DualZoneDisc : public dvdtest::DVDFixture {
protected:
    DualZoneDisc() : DVDFixture(kDualZoneFolders) {}
};

TEST_F(DualZoneDisc, TheDiscPageAndItsSearchButtons)
{
    connection->SetDisc(BoardDiscValue::Inserted);
    Settle();
    IxElement* screen = NewDualZone();
    Show(screen);
    auto* sheet = dynamic_cast<CDualZoneSheet*>(screen);
    ASSERT_NE(sheet, nullptr);
    Act(DZ_SRC_DISC);
    Wait(kDualZonePageDelayMs + 20);
    ASSERT_EQ(sheet->GetActivePageId(), DZ_PAGE_DISC);
    EXPECT_FALSE(frame->IsLayerShown(DZ_REFUSALPOPUP));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());

    // The strip's row from x 168 at y 413, 67 high: the rewind picture at
    // 98, the fast-forward picture at 284.
    const int search = dvdtest::Op(devices::DvdOperation::FastSearch);
    const struct {
        int x;
        devices::DvdSearch sent;
    } cases[] = {{168 + 98 + 46, devices::DvdSearch::Backward}, {168 + 284 + 46, devices::DvdSearch::Forward}};
    for (const auto& c : cases) {
        Sent();
        Tap(c.x, 446);
        Settle();
        const std::vector<dvdtest::Command> sent = Sent();
        const dvdtest::Command expected{search, static_cast<LPARAM>(c.sent)};
        EXPECT_NE(std::find(sent.begin(), sent.end(), expected), sent.end()) << c.x;
    }
}

} // namespace
