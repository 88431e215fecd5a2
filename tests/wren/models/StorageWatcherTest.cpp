// The storage watcher as the model center starts it: the aliases "Navi" and
// "SD2" follow the navigation program's files on the two cards, the SD card
// events, the USB disk's announcements and give-up, and the probes of the
// main window's state words.
#include "Source/models/StorageWatcher.h"

#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "platform/os/Sync.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/micom/Micom.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace modeltest;

// Like the setting fixture, but it keeps the center's watcher and opens the two SD card events by
// name; SetUp asserts that both exist once the center is created.
class StorageWatcherTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        IxBusyScope busy(frame);
        ASSERT_TRUE(center->Create());
        watcher = center->GetWatcher();
        ASSERT_NE(watcher, nullptr);
        left = OpenEventW(EVENT_ALL_ACCESS, FALSE, kSdLeftEventName);
        right = OpenEventW(EVENT_ALL_ACCESS, FALSE, kSdRightEventName);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
    }
    void TearDown() override
    {
        CloseHandle(left);
        CloseHandle(right);
        // The event handles are closed before the center is destroyed.
        center->Destroy();
        center.reset();
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
        ModelFixture::TearDown();
    }
    void PutProgram(const char* card)
    {
        // The watcher looks for Quickroute_Lumo/Bin/Lumo_DMU.exe on each card to choose alias
        // targets.
        const std::string folder = unit.Host(std::string(card) + "/Quickroute_Lumo/Bin");
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/Lumo_DMU.exe") << "program";
    }
    void Notice(int code, int kind, int number)
    {
        frame->Notify(code, kind, number);
        // Pumping right after the notice lets the handler run before the test checks the result.
        Pump();
    }
    // Which card events are set now (each read clears it): "L", "R", "LR", "".
    std::string Events()
    {
        std::string out;
        if (WaitForSingleObject(left, 0) == WAIT_OBJECT_0)
            out += "L";
        if (WaitForSingleObject(right, 0) == WAIT_OBJECT_0)
            out += "R";
        return out;
    }

    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::unique_ptr<CModelCenter> center;
    StorageWatcher* watcher = nullptr;
    HANDLE left = nullptr;
    HANDLE right = nullptr;
};

TEST_F(StorageWatcherTest, AliasesFollowTheNavigationProgramOnTheCards)
{
    struct Case {
        bool first, second;
        int navi, sd2;
    } cases[] = {
        {true, true, 10, 11},
        {true, false, 10, 11},
        {false, true, 11, 10},
        {false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first ? "first " : "") + (c.second ? "second" : ""));
        // Both cards are removed each round, so a program left by the previous case cannot change
        // the answer.
        std::filesystem::remove_all(unit.Host("Storage Card"));
        std::filesystem::remove_all(unit.Host("Storage Card2"));
        if (c.first)
            PutProgram("Storage Card");
        if (c.second)
            PutProgram("Storage Card2");
        // With the program on the first card, or on both, the first card is preferred. With it
        // only on the second, the two answers swap. With neither, both are 0, and the USB disk is
        // always 0.
        EXPECT_EQ(watcher->PreferredTarget(DEVNO_SD0), c.navi);
        EXPECT_EQ(watcher->PreferredTarget(DEVNO_SD1), c.sd2);
        EXPECT_EQ(watcher->PreferredTarget(DEVNO_USB), 0);
    }

    // Through the manager: the card attached as "Navi" is the one holding
    // the program, and the model center answers for it.
    std::filesystem::remove_all(unit.Host("Storage Card"));
    PutProgram("Storage Card2");
    Notice(IXA_ALIASNOTICE, AEV_ATTACH, DEVNO_SD0);
    // The program is only on the second card, so the "Navi" alias attached as DEVNO_SD0 points at
    // DEVNO_SD1 and its path is that card's.
    EXPECT_EQ(center->Devices().GetAliasTarget(DEVNO_SD0), DEVNO_SD1);
    EXPECT_EQ(center->Devices().GetAliasState(DEVNO_SD0), 3);
    EXPECT_EQ(ModelCenterGetAliasState(DEVNO_SD0), 3);
    IxString path;
    ASSERT_TRUE(ModelCenterGetDevicePath(DEVNO_SD0, path));
    EXPECT_EQ(std::u16string(path.Text()), u"\\Storage Card2");
    // Reads, and so clears, any card events the attach raised.
    Events();
}

TEST_F(StorageWatcherTest, SdCardChangesSetTheirEventsAndTheUsbDiskNone)
{
    // The folders exist, so each attach reaches state 3 and each detach returns to 1.
    std::filesystem::create_directories(unit.Host("Storage Card"));
    std::filesystem::create_directories(unit.Host("Storage Card2"));
    std::filesystem::create_directories(unit.Host("HDD"));
    EXPECT_EQ(Events(), "");
    struct Step {
        int device;
        int kind;
        const char* events;
    } steps[] = {
        {DEVNO_SD1, AEV_ATTACH, "R"}, {DEVNO_SD1, AEV_DETACH, "R"}, {DEVNO_SD0, AEV_ATTACH, "L"},
        {DEVNO_SD0, AEV_DETACH, "L"}, {DEVNO_USB, AEV_ATTACH, ""},  {DEVNO_USB, AEV_DETACH, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(N(s.device) + " " + N(s.kind));
        Notice(IXA_DEVICENOTICE, s.kind, s.device);
        EXPECT_EQ(center->Devices().GetState(s.device), s.kind == AEV_ATTACH ? 3 : 1);
        // Attach and detach both set the card's own event: DEVNO_SD1 sets "R" and DEVNO_SD0 sets
        // "L". USB events set neither.
        EXPECT_EQ(Events(), s.events);
    }
}

TEST_F(StorageWatcherTest, OnlyTheUsbDiskIsAnnouncedFromTheFolderWatch)
{
    frametest::ActionListener announced(IXA_DEVICENOTICE);
    watcher->OnVolumeNotice(DEVNO_SD0, TRUE);
    watcher->OnVolumeNotice(DEVNO_SD1, FALSE);
    watcher->OnVolumeNotice(DEVNO_USB, TRUE);
    watcher->OnVolumeNotice(DEVNO_USB, FALSE);
    kernel->DrainQueue();
    using H = frametest::ActionListener::Heard;
    // Of the four calls, only the two for DEVNO_USB are announced, as attach for TRUE and detach
    // for FALSE, in the order they were called.
    EXPECT_EQ(announced.heard,
              (std::vector<H>{{IXA_DEVICENOTICE, AEV_ATTACH, DEVNO_USB}, {IXA_DEVICENOTICE, AEV_DETACH, DEVNO_USB}}));
}

TEST_F(StorageWatcherTest, AUsbDiskThatNeverMountsIsPowerCycledThroughTheConnectionDriver)
{
    // With HDD removed, the USB disk can never mount.
    std::filesystem::remove_all(unit.Host("HDD"));
    Notice(IXA_DEVICENOTICE, AEV_ATTACH, DEVNO_USB);
    for (int t = 0; t < 10; ++t) {
        // This is checked before each 200 ms step: there are no give-ups through 1800 ms, and
        // exactly one after the tenth step at 2000 ms, with the device back in state 1.
        EXPECT_EQ(connection->GiveUps(), 0);
        clock.Advance(200);
        Pump();
    }
    EXPECT_EQ(connection->GiveUps(), 1);
    EXPECT_EQ(center->Devices().GetState(DEVNO_USB), 1);
    // A card that gives up asks nothing of the driver.
    std::filesystem::remove_all(unit.Host("Storage Card2"));
    Notice(IXA_DEVICENOTICE, AEV_ATTACH, DEVNO_SD1);
    // 650 × 21 = 13650 ms, which is enough time for the second card to give up; the driver's count
    // still stays at 1.
    clock.Advance(650 * 21);
    Pump();
    EXPECT_EQ(connection->GiveUps(), 1);
    // Clears the "R" event that the card's attach set.
    Events();
}

TEST_F(StorageWatcherTest, ProbesAnswerFromTheMainWindowsStateWords)
{
    // Before any state word is set, the probes answer false.
    EXPECT_FALSE(watcher->ProbeStorage(0));
    EXPECT_FALSE(watcher->ProbeOther(DEVNO_ACC));
    CUnitStateWriter::Set(UnitState::FirstSdCard, 1);
    CUnitStateWriter::Set(UnitState::RearCamera, 1);
    CUnitStateWriter::Set(UnitState::AccOn, 1);
    CUnitStateWriter::Set(UnitState::ParkBrake, 1);
    EXPECT_TRUE(watcher->ProbeStorage(0));
    EXPECT_FALSE(watcher->ProbeStorage(1));
    EXPECT_TRUE(watcher->ProbeCamera(0));
    EXPECT_FALSE(watcher->ProbeCamera(1));
    EXPECT_TRUE(watcher->ProbeCameraReady(0, 5));
    EXPECT_TRUE(watcher->ProbeOther(DEVNO_ACC));
    EXPECT_TRUE(watcher->ProbeOtherReady(DEVNO_PARK, -1));
    // DEVNO_101 stays false until Device101 is set, and DEVNO_NAVIGATION stays false throughout.
    EXPECT_FALSE(watcher->ProbeOther(DEVNO_101));
    EXPECT_FALSE(watcher->ProbeOther(DEVNO_NAVIGATION));
    CUnitStateWriter::Set(UnitState::Camera71, 1);
    CUnitStateWriter::Set(UnitState::Device101, 1);
    EXPECT_TRUE(watcher->ProbeCamera(1));
    EXPECT_TRUE(watcher->ProbeOther(DEVNO_101));

    // The park brake mounts at once; ACC after its poll interval; ACC's
    // detach waits out its delay.
    Notice(IXA_DEVICENOTICE, AEV_ATTACH, DEVNO_PARK);
    // The park brake counts as mounted right after its notice, with no clock advance.
    EXPECT_TRUE(center->Devices().IsDeviceMounted102());
    Notice(IXA_DEVICENOTICE, AEV_ATTACH, DEVNO_ACC);
    EXPECT_EQ(center->Devices().GetState(DEVNO_ACC), 2);
    clock.Advance(500);
    Pump();
    EXPECT_EQ(center->Devices().GetState(DEVNO_ACC), 3);
    Notice(IXA_DEVICENOTICE, AEV_DETACH, DEVNO_ACC);
    // The detach delay is exactly 6000 ms: at 5999 ms the state is still 2, and one more
    // millisecond takes it to 1.
    clock.Advance(5999);
    Pump();
    EXPECT_EQ(center->Devices().GetState(DEVNO_ACC), 2);
    clock.Advance(1);
    Pump();
    EXPECT_EQ(center->Devices().GetState(DEVNO_ACC), 1);
}

} // namespace
