// The DVD screen over the DVD model on a scripted deck driver: the page of
// each disc kind, the manager page's texts of the loader and its failure
// messages, its leaving without a disc or with an open tray, its notices,
// the deck's attach and abort, the upgrade page's state and its leaving;
// and the pages as the driver sees them.
#include "Lib_cpp/controls/ElementCodes.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/media/dvd/DVDMainSheet.h"
#include "Source/screens/media/dvd/DVDManagerSheet.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/screens/media/dvd/DVDUpgradeSheet.h"
#include "platform/io/Device.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The folder names handed to the settings fixture when it is constructed.
constexpr const char* kDvdFolders[] = {"DVD", "Basic", "Multi media", "etc"};

// The deck's replies (command bytes of the query group).
constexpr BYTE kLoaderReply = 0x19;
// The upgrade tests send this reply with kUpgradeState as the first parameter byte and the
// upgrade's value after it; a value of 1 gives the running text and 2 the completed text.
constexpr BYTE kPlayStatusReply = 0x20;
constexpr BYTE kUpgradeState = 16;

// Hears the actions of one code the pages queue.
class Queued : public IxReceiver {
public:
    // Each code becomes one filter word with a zero second part, and the unused slots of the eight
    // stay zero. The listener is registered for the object's whole life, so each test declares a
    // Queued just before the steps it observes.
    explicit Queued(std::initializer_list<int> codes)
    {
        int i = 0;
        for (int code : codes)
            m_filter[i++] = IxActionWord(code, 0);
        IxGetKernel()->AddListener(m_filter, this);
    }
    // Removes the listener with the same filter array it was added with, so nothing is logged
    // after the object goes out of scope.
    ~Queued() { IxGetKernel()->RemoveListener(m_filter, this); }
    // Records each heard action as its code and parameter joined by a space, the same form Said
    // builds, so the logs compare directly with Said values; the action's kind is not recorded.
    int ActionIsInvoked(int code, int, LPARAM param) override
    {
        log.push_back(std::to_string(code) + " " + std::to_string(param));
        return 0;
    }
    LRESULT OnEvent(int, LPARAM) override { return 0; }
    // Hands back the log and empties it, so each check sees only the actions since the previous
    // Take.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    std::vector<std::string> log;

private:
    DWORD m_filter[8] = {};
};

// Builds the log entry Queued records, for example Said(IXA_BACK, 0) gives the code of IXA_BACK
// followed by " 0".
std::string Said(int code, LPARAM value)
{
    return std::to_string(code) + " " + std::to_string(value);
}

class DVDScreen : public settingstest::SettingsFixture {
protected:
    DVDScreen() : SettingsFixture(kDvdFolders) {}
    // The recording device is registered under "DVD1:" before the model is obtained and the
    // bridge's rounds are handed to the caller; Settle then lets the start-up work finish before a
    // test begins.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        platform::RegisterDevice(u"DVD1:", driver);
        model = Hold(GetDVDModel());
        ASSERT_NE(model, nullptr);
        // The test runs the bridge's rounds: its worker never starts.
        static_cast<devices::IxDVDBridge*>(model->GetBridge())->RunRoundsByCaller();
        Settle();
    }
    // Tears down in the reverse order of SetUp: the fixture first, then the device registration.
    void TearDown() override
    {
        SettingsFixture::TearDown();
        platform::UnregisterDevice(u"DVD1:");
    }
    // The deck's reply, read as on the notifier's signal.
    void Reply(BYTE command, const Bytes& parameters)
    {
        // The frame is the deck marker, a length of the parameter count plus 3, 0x0C, the command,
        // the parameters and a checksum. For Reply(kLoaderReply, {0, 3}) the length is 5, and the
        // sum of bytes from index 2 is 0x0C + 0x19 + 0 + 3 = 40.
        Bytes frame{devices::kDvdFromDeck, static_cast<BYTE>(parameters.size() + 3), 0x0C, command};
        frame.insert(frame.end(), parameters.begin(), parameters.end());
        // The BYTE cast keeps the sum modulo 256 as it grows.
        BYTE sum = 0;
        for (std::size_t i = 2; i < frame.size(); ++i)
            sum = static_cast<BYTE>(sum + frame[i]);
        frame.push_back(sum);
        driver->AddReadData(frame);
        // ReceiveOnce must return the command just queued, which shows the frame was read whole;
        // Settle then lets the model and the screen react to it.
        ASSERT_EQ(command, static_cast<devices::IxDVDBridge*>(model->GetBridge())->ReceiveOnce());
        Settle();
    }
    void DiscInSlot(bool in)
    {
        // The board's disc value feeds the screen's choice between the no-disc text and the deck's
        // own states.
        connection->SetDisc(in ? BoardDiscValue::Inserted : BoardDiscValue::Removed);
        Settle();
    }
    CDVDMainSheet* ShowDvd()
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, FID_DVD, 0);
        IxElement* page = nullptr;
        // Builds the page from the MediaScreens row for FID_DVD; the dynamic_cast returns null
        // unless it is the main sheet, and callers assert on that.
        for (const CScreenEntry& row : MediaScreens())
            if (row.nView == FID_DVD)
                page = row.pfnNew(params);
        EXPECT_NE(page, nullptr);
        Show(page);
        return dynamic_cast<CDVDMainSheet*>(page);
    }
    std::u16string Message(IxElement* view, int id = DVDC_MESSAGE)
    {
        IxString text;
        QueryChild(view, id, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        // A text that is not set reads as an empty string, so a missing message fails as a
        // mismatch rather than a crash.
        return text.Text() ? std::u16string(text.Text()) : std::u16string();
    }

    std::shared_ptr<platform::RecordingDevice> driver = std::make_shared<platform::RecordingDevice>();
    CDVDModel* model = nullptr;
};

TEST(DVDPages, EachDiscKindHasItsPage)
{
    const struct {
        int kind;
        int page;
    } cases[] = {
        {0, 0},
        {1, 0},
        {2, DVDP_VIDEO},
        {3, DVDP_VCD},
        {4, DVDP_CD},
        {5, DVDP_MUSIC},
        {6, DVDP_MOVIE},
        {7, DVDP_PHOTO},
        {8, DVDP_MUSIC},        // mixed files: no upgrade, the music page's list
        {9, int{FID_DVD_LAST}}, // no such page: the shown one stays
        {10, DVDP_UPGRADE},
    };
    for (const auto& c : cases) {
        const int offset = DvdPageOffset(c.kind);
        // Kinds 0 and 1 have no page and expect -1; every other kind expects its page's distance
        // from the manager, for example kind 10 gives DVDP_UPGRADE - DVDP_MANAGER.
        EXPECT_EQ(c.page == 0 ? -1 : c.page - DVDP_MANAGER, offset) << c.kind;
    }
}

TEST(DVDPages, TheManagerHasATextForEachLoaderState)
{
    const struct {
        int state;
        const char16_t* text;
    } cases[] = {
        {0, u"디스크가 없습니다."},
        {1, u"디스크가 배출되었습니다."},
        {2, u"디스크를 배출합니다."},
        {3, u"디스크를 삽입합니다."},
        {4, u"디스크를 읽고 있습니다."},
        // An unknown state and one the deck should not report read as reading.
        {-1, u"디스크를 읽고 있습니다."},
        {5, u"디스크를 읽고 있습니다."},
        {255, u"디스크를 읽고 있습니다."},
    };
    // States outside 0 to 4, negative or large, must give the reading text rather than an empty
    // one.
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(c.text), std::u16string(CDVDManagerSheet::LoaderText(c.state))) << c.state;
}

TEST_F(DVDScreen, TheManagerComesUpFirstAndTheUpgradePageFollowsTheAskedOffset)
{
    CDVDMainSheet* sheet = ShowDvd();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(DVDP_MANAGER, sheet->GetActivePageId());
    const struct {
        int offset;
        int page;
    } cases[] = {
        {DVDP_UPGRADE - DVDP_MANAGER, DVDP_UPGRADE},
        {int{FID_DVD_LAST} - DVDP_MANAGER, DVDP_UPGRADE}, // no such page
        {0, DVDP_MANAGER},
    };
    for (const auto& c : cases) {
        // An offset past the last page leaves the upgrade page shown, and 0 returns to the
        // manager.
        Act(DVDA_SHOWPAGE, AEV_DEFAULT, c.offset);
        EXPECT_EQ(c.page, sheet->GetActivePageId()) << c.offset;
    }
    // Back, a loader change and a deck attach each bring the manager back.
    for (int step = 0; step < 3; ++step) {
        // Each step starts on the upgrade page, so a return to the manager can only come from that
        // step's event.
        Act(DVDA_SHOWPAGE, AEV_DEFAULT, DVDP_UPGRADE - DVDP_MANAGER);
        ASSERT_EQ(DVDP_UPGRADE, sheet->GetActivePageId());
        // Step 0 calls the sheet's handler directly; step 1 sends loader state 3 through the
        // bridge; step 2 reports the deck attaching.
        if (step == 0)
            sheet->ActionIsInvoked(IXA_BACK, AEV_DEFAULT, 0);
        else if (step == 1)
            Reply(kLoaderReply, {0, 3});
        else
            Act(IXA_DEVICEEVENT, AEV_ATTACH, DEVNO_DVD);
        EXPECT_EQ(DVDP_MANAGER, sheet->GetActivePageId()) << step;
    }
}

TEST_F(DVDScreen, WithoutADiscTheManagerSaysSoAndLeavesAfterThreeSeconds)
{
    // Listening starts before the sheet is shown, so a leave fired early would still be caught.
    Queued out({IXA_BACK, IXA_VIEWLEFT});
    CDVDMainSheet* sheet = ShowDvd();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(u"디스크가 없습니다.", Message(sheet));
    EXPECT_TRUE(sheet->GetManager()->IsLeaveRunning());
    // Nothing may be queued at 2900 ms, and both actions by 3000 ms: the view-left carrying
    // FID_DVD first, then the back.
    Wait(2900);
    EXPECT_TRUE(out.Take().empty());
    Wait(100);
    EXPECT_EQ((std::vector<std::string>{Said(IXA_VIEWLEFT, FID_DVD), Said(IXA_BACK, 0)}), out.Take());
}

TEST_F(DVDScreen, AnOpenTrayShowsItsTextAndLeavesUnlessReadingStarts)
{
    const struct {
        int tray;
        const char16_t* text;
        bool readingStarts;
    } cases[] = {
        {5, u"디스크를 배출합니다.", false},
        {6, u"디스크가 배출되었습니다.", false},
        {6, u"디스크가 배출되었습니다.", true},
    };
    // The disc stays in the slot for every case; each case sets the unit's disc state before the
    // sheet is built, so the text is there on first show.
    DiscInSlot(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tray);
        CUnitStateWriter::Set(UnitState::DiscState, c.tray);
        Queued out({IXA_BACK});
        CDVDMainSheet* sheet = ShowDvd();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(c.text, Message(sheet));
        if (c.readingStarts) {
            // Loader state 4 arriving before the wait ends must stop the leave, so no back is
            // queued.
            Reply(kLoaderReply, {0, 4});
            EXPECT_EQ(u"디스크를 읽고 있습니다.", Message(sheet));
        }
        Wait(CDVDManagerSheet::kLeaveMs);
        EXPECT_EQ(c.readingStarts ? 0u : 1u, out.Take().size());
        // Removing every layer makes each case build a fresh sheet with its own leave timer.
        frame->PopAllLayers();
        Settle();
    }
}

TEST_F(DVDScreen, TheLoaderStepsShowTheirTexts)
{
    DiscInSlot(true);
    CDVDMainSheet* sheet = ShowDvd();
    ASSERT_NE(sheet, nullptr);
    const struct {
        BYTE loader;
        const char16_t* text;
    } cases[] = {
        {3, u"디스크를 삽입합니다."},
        {4, u"디스크를 읽고 있습니다."},
        {2, u"디스크를 배출합니다."},
        {1, u"디스크가 배출되었습니다."},
    };
    for (const auto& c : cases) {
        // The loader state travels as the second parameter byte of the loader reply.
        Reply(kLoaderReply, {0, c.loader});
        EXPECT_EQ(c.text, Message(sheet)) << static_cast<int>(c.loader);
    }
}

TEST_F(DVDScreen, FailuresShowTheirTextThenTheDiscGoesOutThroughTheTilt)
{
    DiscInSlot(true);
    CDVDMainSheet* sheet = ShowDvd();
    ASSERT_NE(sheet, nullptr);
    const struct {
        const char* name;
        int code;
        int kind;
        const char16_t* text;
    } cases[] = {
        {"unreadable", MODELID_DVD, static_cast<int>(devices::DvdReport::Unreadable), u"디스크를 읽을 수 없습니다."},
        {"region", MODELID_DVD, static_cast<int>(devices::DvdReport::OtherRegion), u"지역코드가 틀립니다."},
        {"cannot start", ACMD_DVD_CANNOTSTART, AEV_DEFAULT, u"디스크를 읽을 수 없습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Queued out({FID_EXT_TILT_DVDERROR});
        // Act returns only after the failure wait has run, so the ticks across it are at least
        // kFailureWaitMs and the tilt action is already logged.
        const DWORD before = GetTickCount();
        Act(c.code, c.kind, 0);
        EXPECT_EQ(c.text, Message(sheet));
        // The message stood 2 s before the disc was sent out.
        EXPECT_GE(GetTickCount() - before, static_cast<DWORD>(CDVDManagerSheet::kFailureWaitMs));
        EXPECT_EQ((std::vector<std::string>{Said(FID_EXT_TILT_DVDERROR, 0)}), out.Take());
    }
}

TEST_F(DVDScreen, TheDeckAbortingBecomesTheManagersTimeOutWhateverPageShows)
{
    DiscInSlot(true);
    CDVDMainSheet* sheet = ShowDvd();
    ASSERT_NE(sheet, nullptr);
    // The abort is sent while the upgrade page shows, to prove the manager's text is set whatever
    // page is active.
    Act(DVDA_SHOWPAGE, AEV_DEFAULT, DVDP_UPGRADE - DVDP_MANAGER);
    Queued out({FID_EXT_TILT_DVDERROR});
    Act(IXA_DEVICEEVENT, AEV_ABORT, DEVNO_DVD);
    EXPECT_EQ(u"디스크를 읽을 수 없습니다.", Message(sheet));
    EXPECT_EQ(1u, out.Take().size());
    // Another device's abort is not the deck's.
    Act(IXA_DEVICEEVENT, AEV_ABORT, DEVNO_USB);
    EXPECT_TRUE(out.Take().empty());
}

TEST_F(DVDScreen, TheManagersNoticesTurnIntoTheirActions)
{
    DiscInSlot(true);
    CDVDMainSheet* sheet = ShowDvd();
    ASSERT_NE(sheet, nullptr);
    const struct {
        int notice;
        LPARAM value;
        std::vector<std::string> queued;
    } cases[] = {
        {DVDN_LASTANGLE, 0, {Said(TILTLASTANGLE, 0)}},
        {DVDN_DISCANGLE, 0, {Said(TILTDVDANGLE, 0)}},
        {DVDN_FAILED, DVDN_FAILEDLEAVE, {Said(IXA_VIEWLEFT, FID_DVD), Said(IXA_BACK, 0)}},
        {DVDN_FAILED, 3, {}},
        {static_cast<int>(devices::DvdReport::EjectEnded), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        // A fresh listener per case keeps each case's queued actions apart; a failure value other
        // than DVDN_FAILEDLEAVE and the end of an eject queue nothing.
        Queued out({TILTLASTANGLE, TILTDVDANGLE, IXA_VIEWLEFT, IXA_BACK});
        Act(MODELID_DVD, c.notice, c.value);
        EXPECT_EQ(c.queued, out.Take());
    }
    // None of the notices above replaces the reading text on the manager.
    EXPECT_EQ(u"디스크를 읽고 있습니다.", Message(sheet));
}

TEST_F(DVDScreen, TheUpgradePageFollowsTheUpgradeAndLeavesOneSecondAfterItsEnd)
{
    DiscInSlot(true);
    CDVDMainSheet* sheet = ShowDvd();
    ASSERT_NE(sheet, nullptr);
    Queued out({FID_EXT_TILT_UPGRADE, IXA_BACK});
    // The running state arrives before the page is shown, and the page still reads it and queues
    // the tilt with value 1.
    Reply(kPlayStatusReply, {kUpgradeState, 1});
    Act(DVDA_SHOWPAGE, AEV_DEFAULT, DVDP_UPGRADE - DVDP_MANAGER);
    ASSERT_EQ(DVDP_UPGRADE, sheet->GetActivePageId());
    EXPECT_EQ(u"DVD 업그레이드 중입니다.", Message(sheet, DVDC_UPGRADETEXT));
    EXPECT_EQ((std::vector<std::string>{Said(FID_EXT_TILT_UPGRADE, 1)}), out.Take());
    EXPECT_TRUE(screenshot::ScreenMatchesReference("UpgradeRunning"));

    Reply(kPlayStatusReply, {kUpgradeState, 2});
    EXPECT_EQ(u"DVD 업그레이드가 완료되었습니다.", Message(sheet, DVDC_UPGRADETEXT));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("UpgradeComplete"));
    // A second report of the end starts the wait anew; the page leaves once.
    Wait(600);
    // This second end report comes 600 ms after the first; 600 ms later only the two tilts are
    // logged, because the wait restarted.
    Act(MODELID_DVD, static_cast<int>(devices::DvdReport::UpgradeStatus), 0);
    Wait(600);
    EXPECT_EQ((std::vector<std::string>{Said(FID_EXT_TILT_UPGRADE, 2), Said(FID_EXT_TILT_UPGRADE, 2)}), out.Take());
    // 1000 ms after the second report the back is queued.
    Wait(400);
    EXPECT_EQ((std::vector<std::string>{Said(IXA_BACK, 0)}), out.Take());
    // The earlier wait was cancelled, so no second back follows.
    Wait(2000);
    EXPECT_TRUE(out.Take().empty());
}

TEST_F(DVDScreen, TheManagersTextsAsTheDriverSeesThem)
{
    CDVDMainSheet* sheet = ShowDvd();
    ASSERT_NE(sheet, nullptr);
    Repaint();
    // With no disc in the slot, the first view is the no-disc text.
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NoDisc"));
    const struct {
        const char* name;
        int code;
        int kind;
    } cases[] = {
        {"Ejected", kLoaderReply, 1},
        {"Ejecting", kLoaderReply, 2},
        {"Inserting", kLoaderReply, 3},
        {"Reading", kLoaderReply, 4},
        {"Unreadable", MODELID_DVD, static_cast<int>(devices::DvdReport::Unreadable)},
        {"Region", MODELID_DVD, static_cast<int>(devices::DvdReport::OtherRegion)},
        {"TimeOut", ACMD_DVD_CANNOTSTART, AEV_DEFAULT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loader states come through a deck reply frame; failures and the time-out come as
        // actions.
        if (c.code == kLoaderReply)
            Reply(kLoaderReply, {0, static_cast<BYTE>(c.kind)});
        else
            Act(c.code, c.kind, 0);
        Repaint();
        EXPECT_TRUE(screenshot::ScreenMatchesReference(c.name));
    }
}

} // namespace
