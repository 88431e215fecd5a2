// The iPod bridge against the board's iPod on "COM2:" holding a small
// library of its own, on the manual clock (followed while the test's
// passes wait): the set-up, browsing with the all entries and pages of 4,
// playing a selection, the play controls, repeat and shuffle, and each
// fault of the iPod, with the exact frames the unit sent. The test runs
// the worker's passes itself.
#include "Source/devices/ipod/IpodBridge.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Clock.h"
#include "platform/io/Serial.h"
#include "platform/ui/Window.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/media/Ipod.h"

#include "tests/common/ClockFollower.h"
#include "tests/common/FrameWindow.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace devices;

namespace {

constexpr WORD kIpodListener = 91;
using Frames = std::vector<std::vector<BYTE>>;

class IpodApp : public IxApp {
public:
    IpodApp() : IxApp(u"IpodBridgeTestClass") {}
    HWND InitInstance() override { return nullptr; }
};

// The model's receiver: the reports of a live bridge and the broadcasts.
class IpodOwner : public IxElement {
public:
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        if (code == kIpodListener && IxWeakRef<XxiPodBridge>::Adopt(value).Get())
            reports.push_back(kind);
        else if (code == IXA_MODELBROADCAST)
            broadcasts.push_back({kind, static_cast<int>(value)});
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    std::vector<int> reports;
    std::vector<std::pair<int, int>> broadcasts;
};

class Unit : public IxIpodUnit {
public:
    int MainZoneOwner() override { return owner; }
    bool BridgeMuted() override { return muted; }
    void SetBridgeMute(bool on) override { muted = on; }
    bool CenterExists() override { return true; }
    int IpodDeviceState() override { return 1; }
    int owner = MODELID_NONE;
    bool muted = false;
};

// Ten songs: artist A on albums First and Second, artist B on Third.
sim::IpodLibrary Library()
{
    sim::IpodLibrary library;
    library.folder = "/library";
    for (int i = 0; i < 10; ++i) {
        sim::IpodTrack track;
        track.path = "t" + std::to_string(i) + ".mp3";
        track.title = "Song " + std::to_string(i);
        track.artist = i < 6 ? "A" : "B";
        track.album = i < 3 ? "First" : i < 6 ? "Second" : "Third";
        track.genre = "Pop";
        track.lengthMs = 180000;
        library.tracks.push_back(track);
    }
    return library;
}

std::vector<BYTE> Frame(IpodCommand command, int a = -1, int b = -1, int c = -1)
{
    std::vector<BYTE> frame;
    EXPECT_TRUE(IpodBuildCommand(static_cast<BYTE>(command), a, b, c, &frame));
    return frame;
}

const std::vector<BYTE> kEnterMode{0xFF, 0x55, 0x02, 0x00, 0x05, 0xF9};

std::vector<std::u16string> Names(CDataNode* node)
{
    std::vector<std::u16string> names;
    for (CDataNode* child = node->FirstChild(); child; child = child->Next())
        names.emplace_back(child->GetName().Text());
    for (int i = 0; i < node->GetItemCount(); ++i)
        names.emplace_back(node->ItemAt(i)->Text());
    return names;
}

CDataNode* Child(CDataNode* node, const std::u16string& name)
{
    for (CDataNode* child = node->FirstChild(); child; child = child->Next())
        if (child->GetName().Text() == name)
            return child;
    return nullptr;
}

class IpodBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ipod->Attach(Library());
        IxFrameWnd* window = frametest::OpenFrameWindow(u"IpodBridgeTestClass");
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        IxGetKernel()->AddListener(kFilter, &owner);
        target = new IxNotifyTarget(kIpodListener);
        bridge = std::make_unique<IxFinalThread<XxiPodBridge>>(target, u"COM2:", TRUE, unit, connector.Hold(), 3);
        bridge->RunOwnPasses();
    }
    void TearDown() override
    {
        bridge.reset();
        root.reset();
        IxGetKernel()->RemoveListener(kFilter, &owner);
        target->Release();
        frametest::CloseFrameWindow(hwnd, u"IpodBridgeTestClass");
    }

    // Runs passes until the worker has nothing more to do (or the limit),
    // then takes the reports posted so far.
    std::vector<int> Run(int limit = 400)
    {
        for (int i = 0; i < limit && !bridge->Idle(); ++i)
            bridge->Execute();
        return Reports();
    }
    // Runs that many passes, whatever the worker is doing, then on until it
    // rests.
    std::vector<int> Poll(int passes)
    {
        for (int i = 0; i < passes; ++i)
            bridge->Execute();
        return Run();
    }
    // Runs idle polls until a page came (or the limit).
    std::vector<int> RunUntilPage(int limit = 60)
    {
        std::vector<int> all = Run();
        for (int i = 0; i < limit && std::count(all.begin(), all.end(), 6) == 0; ++i) {
            bridge->Execute();
            const std::vector<int> more = Reports();
            all.insert(all.end(), more.begin(), more.end());
        }
        return all;
    }
    std::vector<int> Reports()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        std::vector<int> taken;
        taken.swap(owner.reports);
        return taken;
    }
    // The frames the unit sent since the last look.
    Frames Sent()
    {
        Frames frames;
        for (const auto& traffic : ipod->Record())
            if (traffic.fromUnit)
                frames.push_back(traffic.bytes);
        ipod->ClearRecord();
        return frames;
    }
    void SetUpLink()
    {
        ASSERT_EQ(bridge->Initialize(0, 0), 1);
        EXPECT_EQ(Run(), std::vector<int>{10});
        Sent();
        root.reset(bridge->GetRoot());
    }
    // Fetches the node's list to its end.
    void Load(CDataNode* node)
    {
        for (int page = 0; page < 10; ++page) {
            bridge->Request(node, 0);
            const std::vector<int> reports = RunUntilPage();
            ASSERT_EQ(std::count(reports.begin(), reports.end(), 6), 1);
            ASSERT_EQ(bridge->TakeRequest(nullptr), node);
            if (node->GetChildCount() + node->GetItemCount() >= node->GetTotalCount())
                return;
        }
    }
    // Plays the songs list's entry and lets the iPod answer it all.
    void PlaySong(CDataNode* songs, int index)
    {
        ASSERT_EQ(bridge->Play(songs, index, 0), 1);
        Run();
    }
    static bool Has(const std::vector<int>& reports, int code)
    {
        return std::find(reports.begin(), reports.end(), code) != reports.end();
    }
    void AddFault(sim::FaultWhen when, BYTE key, sim::FaultWhat what, int times = 1, int nth = 1, DWORD detail = 0)
    {
        ipod->Faults().Add({when, key, nth, times, what, detail});
    }

    static constexpr DWORD kFilter[] = {kIpodListener, IXA_MODELBROADCAST, 0};
    platform::ManualClock clock;
    ClockFollower follower{clock};
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    std::shared_ptr<sim::CIpod> ipod = sim::CIpod::Install(connection, "");
    IpodApp app;
    HWND hwnd = nullptr;
    IpodOwner owner;
    IxNotifyTarget* target = nullptr;
    Unit unit;
    IpodConnector connector;
    std::unique_ptr<IxFinalThread<XxiPodBridge>> bridge;
    std::unique_ptr<CDataNode> root;
};

} // namespace

TEST_F(IpodBridgeTest, SetUpEntersTheModeAndReportsReady)
{
    ASSERT_EQ(bridge->Initialize(0, 0), 1);
    EXPECT_EQ(connector.ModeEntered(), -1);
    EXPECT_EQ(Run(), std::vector<int>{10});
    // The stop is refused before the mode: the mode entry follows it.
    EXPECT_EQ(Sent(),
              (Frames{Frame(IpodCommand::PlayControl, 2), kEnterMode, Frame(IpodCommand::SetShuffle, 0),
                      Frame(IpodCommand::SetRepeat, 2), Frame(IpodCommand::PlayControl, 2),
                      Frame(IpodCommand::SetPlayStatusChangeNotification, 1),
                      Frame(IpodCommand::ResetDbSelectionHierarchy, 1)}));
    EXPECT_EQ(connector.ModeEntered(), 1);
    EXPECT_EQ(connector.RepeatMode(), 2);
    EXPECT_EQ(connector.ShuffleMode(), 0);
    EXPECT_TRUE(ipod->InExtendedMode());

    // Once entered, a second set-up is at once ready; activation broadcasts.
    EXPECT_EQ(bridge->Initialize(0, 0), 1);
    EXPECT_EQ(Reports(), std::vector<int>{10});
    bridge->Activate(TRUE);
    bridge->Activate(FALSE);
    Reports();
    EXPECT_EQ(owner.broadcasts,
              (std::vector<std::pair<int, int>>{{AEV_ATTACH, MODELID_IPODAUDIO}, {AEV_DETACH, MODELID_IPODAUDIO}}));
}

TEST_F(IpodBridgeTest, BrowsesArtistsToAnArtistsSongsThroughTheAllEntry)
{
    SetUpLink();
    EXPECT_EQ(Names(root.get()),
              (std::vector<std::u16string>{u"재생목록", u"아티스트", u"앨범", u"장르", u"노래", u"작곡가"}));
    CDataNode* artists = Child(root.get(), u"아티스트");
    Load(artists);
    EXPECT_EQ(Names(artists), (std::vector<std::u16string>{u"모든 앨범", u"A", u"B"}));
    EXPECT_EQ(Sent(),
              (Frames{Frame(IpodCommand::GetNumberCategorizedDbRecords, 2),
                      Frame(IpodCommand::RetrieveCategorizedDbRecords, 2, 0, 2)}));

    CDataNode* artist = Child(artists, u"A");
    Load(artist);
    EXPECT_EQ(Names(artist), (std::vector<std::u16string>{u"모든 노래", u"First", u"Second"}));
    EXPECT_EQ(Sent(),
              (Frames{Frame(IpodCommand::SelectDbRecord, 2, 0), Frame(IpodCommand::GetNumberCategorizedDbRecords, 3),
                      Frame(IpodCommand::RetrieveCategorizedDbRecords, 3, 0, 2)}));

    // The all entry is chosen at index -1: no select command.
    CDataNode* all = artist->FirstChild();
    Load(all);
    EXPECT_EQ(bridge->CurrentNode(), all);
    EXPECT_EQ(Names(all),
              (std::vector<std::u16string>{u"Song 0", u"Song 1", u"Song 2", u"Song 3", u"Song 4", u"Song 5"}));
    EXPECT_EQ(all->GetChildCount(), 0) << "songs are items";
    EXPECT_EQ(Sent(),
              (Frames{Frame(IpodCommand::GetNumberCategorizedDbRecords, 5),
                      Frame(IpodCommand::RetrieveCategorizedDbRecords, 5, 0, 4),
                      Frame(IpodCommand::RetrieveCategorizedDbRecords, 5, 4, 2)}));
}

TEST_F(IpodBridgeTest, FetchesTenSongsInPagesAndAsksAgainForAPageThatStops)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    bridge->Request(songs, 0);
    ASSERT_TRUE(Has(RunUntilPage(), 6));
    ASSERT_EQ(bridge->TakeRequest(nullptr), songs);
    EXPECT_EQ(songs->GetItemCount(), 4);

    // The second page's last two records are lost: after six empty polls
    // the page is asked again from what the list holds.
    AddFault(sim::FaultWhen::Frame, 0x1A, sim::FaultWhat::Silence, 2, 3);
    bridge->Request(songs, 0);
    ASSERT_TRUE(Has(RunUntilPage(), 6));
    ASSERT_EQ(bridge->TakeRequest(nullptr), songs);

    // Records nobody asked for, coming behind the last page's own, are
    // dropped: the page takes as many as it asked for.
    bridge->Request(songs, 0);
    Run();
    ASSERT_TRUE(XxExDeviceiPod::GetInstance()->Send(IpodCommand::RetrieveCategorizedDbRecords, 5, 0, 4));
    ASSERT_TRUE(Has(RunUntilPage(), 6));
    ASSERT_EQ(bridge->TakeRequest(nullptr), songs);
    EXPECT_FALSE(Has(Poll(3), 6));
    EXPECT_EQ(bridge->TakeRequest(nullptr), nullptr);
    EXPECT_EQ(songs->GetItemCount(), 10);
    EXPECT_EQ(std::u16string(songs->ItemAt(9)->Text()), u"Song 9");
    EXPECT_EQ(Sent(),
              (Frames{Frame(IpodCommand::GetNumberCategorizedDbRecords, 5),
                      Frame(IpodCommand::RetrieveCategorizedDbRecords, 5, 0, 4),
                      Frame(IpodCommand::RetrieveCategorizedDbRecords, 5, 4, 4),
                      Frame(IpodCommand::RetrieveCategorizedDbRecords, 5, 4, 4),
                      Frame(IpodCommand::RetrieveCategorizedDbRecords, 5, 8, 2),
                      Frame(IpodCommand::RetrieveCategorizedDbRecords, 5, 0, 4)}));

    // The whole list is in: a further request reports at once.
    bridge->Request(songs, 0);
    EXPECT_TRUE(Has(RunUntilPage(), 6));
    EXPECT_EQ(bridge->TakeRequest(nullptr), songs);
    EXPECT_EQ(songs->GetItemCount(), 10);
    EXPECT_TRUE(Sent().empty());
}

// The worker polls the idle link, its read waiting for a byte on a clock
// that stands still; a page asked for meanwhile cuts the read short, so the
// page is asked of the iPod at once rather than after the read's time-out.
TEST_F(IpodBridgeTest, APageAskedWhileTheWorkerPollsTheIdleLinkCutsThePollShort)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    std::atomic<bool> polled{false};
    std::thread worker([&] {
        bridge->Execute();
        polled = true;
    });
    WaitUntil([] { return platform::BlockedSerialReaderCount() != 0; }, testwait::kLimit,
              std::chrono::milliseconds(10));
    ASSERT_EQ(platform::BlockedSerialReaderCount(), 1u) << "the worker waits in its idle read";
    bridge->Request(songs, 0);
    const bool cut = WaitUntil([&] { return polled.load(); }, testwait::kLimit, std::chrono::milliseconds(10));
    if (!cut)
        clock.Advance(1000); // the read's time-out, to end the worker
    worker.join();
    EXPECT_TRUE(cut) << "the idle read waited out its time-out";
    ASSERT_TRUE(Has(RunUntilPage(), 6));
    EXPECT_EQ(bridge->TakeRequest(nullptr), songs);
    EXPECT_EQ(songs->GetItemCount(), 4);
}

TEST_F(IpodBridgeTest, AnIpodPulledInTheMiddleOfAPageIsGivenUp)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    bridge->Request(songs, 0);
    ASSERT_TRUE(Has(RunUntilPage(), 6));
    bridge->TakeRequest(nullptr);
    Sent();
    ipod->Detach();
    bridge->Request(songs, 0);
    std::vector<int> reports;
    for (int i = 0; i < 200 && !Has(reports, 2); ++i) {
        bridge->Execute();
        const std::vector<int> more = Reports();
        reports.insert(reports.end(), more.begin(), more.end());
    }
    EXPECT_EQ(reports, std::vector<int>{2});
    EXPECT_EQ(bridge->LastError(), static_cast<DWORD>(IpodError::NoIpod));
    EXPECT_EQ(Sent(), Frames(XxiPodBridge::kResendLimit, Frame(IpodCommand::RetrieveCategorizedDbRecords, 5, 4, 4)));
    EXPECT_EQ(bridge->TakeRequest(nullptr), nullptr);
    EXPECT_EQ(songs->GetItemCount(), 4);
}

TEST_F(IpodBridgeTest, PlaysASelectionAndRunsThePlayControls)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    Load(songs);
    Sent();
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::Next), 0), 0) << "nothing plays yet";

    ASSERT_EQ(bridge->Play(songs, 2, 0), 1);
    const std::vector<int> played = Run();
    EXPECT_EQ(
        Sent(),
        (Frames{Frame(IpodCommand::PlayControl, 1), Frame(IpodCommand::PlayCurrentSelection, 2),
                Frame(IpodCommand::GetPlayStatus), Frame(IpodCommand::GetNumPlayingTracks),
                Frame(IpodCommand::GetCurrentPlayingTrackIndex), Frame(IpodCommand::GetIndexedPlayingTrackTitle, 2),
                Frame(IpodCommand::GetIndexedPlayingTrackArtist, 2),
                Frame(IpodCommand::GetIndexedPlayingTrackAlbum, 2)}));
    EXPECT_TRUE(Has(played, 13) && Has(played, 17) && Has(played, 12));
    IxString title;
    bridge->GetInfo(static_cast<int>(IpodInfo::Title), reinterpret_cast<LPARAM>(&title), 0);
    EXPECT_EQ(std::u16string(title.Text()), u"Song 2");
    XxTargetInfo info;
    ASSERT_EQ(bridge->GetTargetInfo(static_cast<int>(TargetInfoCode::NameAndTimes), &info), 1);
    EXPECT_EQ(std::u16string(info.name.Text()), u"Song 2");

    // Next and previous, each confirmed; the track change that follows
    // fetches the new track's texts.
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::Next), 0), -1);
    std::vector<int> reports = Run();
    EXPECT_TRUE(Has(reports, 72));
    EXPECT_EQ(Sent().front(), Frame(IpodCommand::PlayControl, 3));
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::Previous), 0), -1);
    reports = Run();
    EXPECT_TRUE(Has(reports, 73));
    EXPECT_EQ(Sent().front(), Frame(IpodCommand::PlayControl, 4));

    // Two fast-forward presses send one start; a rewind pressed meanwhile
    // goes right after the acknowledgement.
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::FastForward), 0), -1);
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::FastForward), 0), -1);
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::Rewind), 0), -1);
    Run();
    EXPECT_EQ(Sent(), (Frames{Frame(IpodCommand::PlayControl, 5), Frame(IpodCommand::PlayControl, 6)}));
    EXPECT_EQ(bridge->TrickState(), 1);
    // Back to normal: the release is queued, never lost.
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::FastForward), 0), -1);
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::Normal), 0), -1);
    Run();
    EXPECT_EQ(Sent(), (Frames{Frame(IpodCommand::PlayControl, 5), Frame(IpodCommand::PlayControl, 7)}));
    EXPECT_EQ(bridge->TrickState(), 2);
}

TEST_F(IpodBridgeTest, RepeatAndShuffleAreConfirmedByTheIpod)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    Load(songs);
    PlaySong(songs, 0);
    Reports();
    Sent();

    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::ShuffleTracks), 0), -1);
    EXPECT_TRUE(Has(Run(), 92));
    EXPECT_EQ(Sent(), (Frames{Frame(IpodCommand::SetShuffle, 1), Frame(IpodCommand::GetShuffle)}));
    EXPECT_EQ(connector.ShuffleMode(), 1);

    // The track change that follows a shuffle change is no new track.
    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Next));
    std::vector<int> reports = Poll(1);
    EXPECT_TRUE(Has(reports, 32));
    EXPECT_FALSE(Has(reports, 8));
    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Next));
    EXPECT_TRUE(Has(Poll(1), 8));
    Sent();

    // Repeat one while shuffle is on: shuffle goes off first, and 89 comes
    // only with the iPod's own word. Its first answer is lost.
    AddFault(sim::FaultWhen::Frame, 0x2F, sim::FaultWhat::Silence);
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::RepeatOne), 0), -1);
    reports = Run();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), 89), 1);
    EXPECT_EQ(Sent(),
              (Frames{Frame(IpodCommand::SetShuffle, 0), Frame(IpodCommand::SetRepeat, 1),
                      Frame(IpodCommand::GetRepeat), Frame(IpodCommand::GetRepeat)}));
    EXPECT_EQ(connector.RepeatMode(), 1);
    EXPECT_EQ(connector.ShuffleMode(), 0);

    // Shuffle under repeat one sets repeat all first.
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::ShuffleTracks), 0), -1);
    EXPECT_TRUE(Has(Run(), 92));
    EXPECT_EQ(
        Sent(),
        (Frames{Frame(IpodCommand::SetRepeat, 2), Frame(IpodCommand::SetShuffle, 1), Frame(IpodCommand::GetShuffle)}));

    // Single-track mode: the next track pauses the iPod and posts 95.
    ASSERT_EQ(bridge->GetInfo(static_cast<int>(IpodInfo::SingleTrack), 1, 0), 1);
    Run();
    Reports();
    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Next)); // the shuffle change's own
    Poll(1);
    Sent();
    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Next));
    reports = Poll(1);
    EXPECT_TRUE(Has(reports, 95));
    EXPECT_FALSE(Has(reports, 8));
    EXPECT_EQ(Sent(), Frames{Frame(IpodCommand::PlayControl, 1)});
}

TEST_F(IpodBridgeTest, FaultsOfTheIpodAreRetriedAndGivenUp)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    Load(songs);
    PlaySong(songs, 0);
    Reports();
    Sent();

    // A negative acknowledgement is retried like a missing reply.
    AddFault(sim::FaultWhen::Call, 0x29, sim::FaultWhat::Refuse, 1, 1, 2);
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::Next), 0), -1);
    EXPECT_TRUE(Has(Run(), 72));
    const Frames next = Sent();
    ASSERT_GE(next.size(), 2u);
    EXPECT_EQ(Frames(next.begin(), next.begin() + 2), Frames(2, Frame(IpodCommand::PlayControl, 3)));

    // A silent iPod: 6 sends, each waited for during 6 reads, then error 8.
    ipod->SetSilent(true);
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::Previous), 0), -1);
    int passes = 0;
    while (bridge->MainState() != 0 && passes < 1000) {
        bridge->Execute();
        ++passes;
    }
    EXPECT_EQ(passes, XxiPodBridge::kResendLimit * (1 + XxiPodBridge::kPollLimit));
    // The song still plays on the iPod: a position notice it sent before it
    // fell silent may be read between the sends.
    std::vector<int> reports = Reports();
    std::erase(reports, static_cast<int>(BridgeReport::InfoChanged));
    EXPECT_EQ(reports, std::vector<int>{2});
    EXPECT_EQ(bridge->LastError(), static_cast<DWORD>(IpodError::NoIpod));
    EXPECT_EQ(Sent(), Frames(XxiPodBridge::kResendLimit, Frame(IpodCommand::PlayControl, 4)));
    ipod->SetSilent(false);
}

// The mode entered is the bridges' knowledge of the link: it lasts while one
// of them lives, and a bridge made after the last went enters the mode anew.
TEST_F(IpodBridgeTest, TheModeIsForgottenWhenTheLastBridgeGoes)
{
    ASSERT_EQ(bridge->Initialize(0, 0), 1);
    Run();
    ASSERT_EQ(connector.ModeEntered(), 1);
    auto video = std::make_unique<IxFinalThread<XxiPodBridge>>(target, u"COM2:", FALSE, unit, connector.Hold(), 3);
    bridge.reset();
    EXPECT_EQ(connector.ModeEntered(), 1) << "the video bridge still lives";
    video.reset();
    EXPECT_EQ(connector.ModeEntered(), 0);
}

// Each connector has its own iPod: a bridge made over another connector
// meets an iPod whose mode was never entered, whatever this one's bridges did.
TEST_F(IpodBridgeTest, BridgesOverTwoConnectorsShareNothing)
{
    ASSERT_EQ(bridge->Initialize(0, 0), 1);
    Run();
    ASSERT_EQ(connector.ModeEntered(), 1);
    ASSERT_EQ(connector.RepeatMode(), 2);
    IpodConnector other;
    auto elsewhere = std::make_unique<IxFinalThread<XxiPodBridge>>(target, u"COM2:", TRUE, unit, other.Hold(), 3);
    elsewhere->RunOwnPasses();
    EXPECT_EQ(other.ModeEntered(), 0);
    EXPECT_EQ(other.RepeatMode(), 0);
    EXPECT_EQ(elsewhere->Initialize(0, 0), 1) << "its set-up starts anew";
    EXPECT_EQ(other.ModeEntered(), -1);
    EXPECT_EQ(connector.ModeEntered(), 1) << "the first connector's iPod is untouched";
    elsewhere.reset();
    EXPECT_EQ(other.ModeEntered(), 0);
    EXPECT_EQ(connector.ModeEntered(), 1);
}

TEST_F(IpodBridgeTest, AModeEntryRefusedThreeTimesClosesTheLink)
{
    AddFault(sim::FaultWhen::Call, 0x05, sim::FaultWhat::Refuse, sim::FaultRule::kForever, 1, 2);
    ASSERT_EQ(bridge->Initialize(0, 0), 1);
    EXPECT_EQ(Run(), std::vector<int>{2});
    EXPECT_EQ(bridge->LastError(), static_cast<DWORD>(IpodError::NoIpod));
    EXPECT_EQ(connector.ModeEntered(), 0);
    EXPECT_EQ(Sent(), (Frames{Frame(IpodCommand::PlayControl, 2), kEnterMode, kEnterMode, kEnterMode}));
    EXPECT_EQ(bridge->Execute(), 0) << "no link: the worker waits";
}

TEST_F(IpodBridgeTest, PowerOffStopsWhenAskedElsePausesOnlyWhilePlaying)
{
    SetUpLink();
    // Nothing plays: no pause.
    EXPECT_EQ(bridge->Stop(), 1);
    EXPECT_TRUE(Sent().empty());

    CDataNode* songs = Child(root.get(), u"노래");
    Load(songs);
    PlaySong(songs, 0);
    Sent();
    EXPECT_EQ(bridge->Stop(), 1);
    EXPECT_EQ(Sent(), Frames{Frame(IpodCommand::PlayControl, 1)});

    // A stop the iPod never answers is tried 5 times.
    ipod->SetSilent(true);
    bridge->GetInfo(static_cast<int>(IpodInfo::StopAtPowerOff), 0, 0);
    EXPECT_EQ(bridge->Stop(), 1);
    EXPECT_EQ(Sent(), Frames(XxiPodBridge::kPowerOffStops, Frame(IpodCommand::PlayControl, 2)));
    EXPECT_EQ(connector.RepeatMode(), 0);
    ipod->SetSilent(false);

    // Clean-up while an iPod model owns the main zone mutes the bridge.
    unit.owner = MODELID_IPODAUDIO;
    bridge->Cleanup(0, 0);
    EXPECT_TRUE(unit.muted);
}

// Only a playing iPod sends its position notices (each second): one that
// comes while the bridge holds the iPod paused reports the play, whoever
// started it: the iPod's own wheel, a rewind started while paused, or a
// play after a stop on the wheel that forgot the list (whose count and
// index are then asked, so the play controls are taken again).
TEST_F(IpodBridgeTest, APositionNoticeWhilePausedReportsThePlay)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    Load(songs);
    PlaySong(songs, 0);
    constexpr int kPlaying = static_cast<int>(BridgeReport::Playing);
    // Idle passes (each a read that waits, so the clock moves) until the
    // report comes.
    const auto until = [&](int code) {
        for (int i = 0; i < 2000; ++i) {
            bridge->Execute();
            if (Has(Reports(), code))
                return true;
        }
        return false;
    };
    const auto pause = [&] {
        ASSERT_EQ(bridge->Pause(), 1) << "the pause was refused";
        Run();
        Reports();
        ASSERT_FALSE(ipod->Current()->playing);
    };

    pause();
    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Toggle));
    EXPECT_TRUE(until(kPlaying)) << "played on the wheel";

    pause();
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::Rewind), 0), -1);
    EXPECT_TRUE(until(kPlaying)) << "a rewind from the pause plays";
    EXPECT_EQ(bridge->SetOperation(static_cast<int>(IpodOperation::Normal), 0), -1);
    Run();

    pause();
    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Stop));
    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Toggle));
    EXPECT_TRUE(until(kPlaying)) << "played after the stop";
    Run();
    pause();
}

// The iPod paused on its own wheel sends no notice: once its position
// notices have stopped a while, the bridge asks its play status and reports
// the pause, so the next tap plays. An iPod that does not answer that
// question is no failure (it may be going off its connector).
TEST_F(IpodBridgeTest, AnIpodPausedOnItsWheelIsAskedItsPlayOnceItsNoticesStop)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    Load(songs);
    PlaySong(songs, 0);
    Reports();
    Sent();
    constexpr int kPausedNow = static_cast<int>(BridgeReport::PausedNow);
    constexpr int kFailure = static_cast<int>(BridgeReport::Failure);
    const Frames asked{Frame(IpodCommand::GetPlayStatus)};
    // Idle passes (each a read that waits, so the clock moves) until the
    // report comes; every report seen meanwhile is kept.
    std::vector<int> seen;
    const auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            bridge->Execute();
            const std::vector<int> more = Reports();
            seen.insert(seen.end(), more.begin(), more.end());
        }
        return done();
    };

    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Toggle));
    EXPECT_TRUE(until([&] { return Has(seen, kPausedNow); })) << "the wheel's pause was not seen";
    EXPECT_EQ(Sent(), asked);
    EXPECT_EQ(bridge->MainState(), 0);
    ASSERT_EQ(bridge->Pause(), 1) << "the tap was refused";
    Run();
    EXPECT_TRUE(ipod->Current()->playing) << "the tap after the wheel's pause did not play";

    // The question unanswered holds no lane and fails nothing; answered
    // the next time, it reports the pause.
    seen.clear();
    AddFault(sim::FaultWhen::Frame, 0x1C, sim::FaultWhat::Silence);
    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Toggle));
    Frames sent;
    EXPECT_TRUE(until([&] {
        const Frames more = Sent();
        sent.insert(sent.end(), more.begin(), more.end());
        return std::find(sent.begin(), sent.end(), asked[0]) != sent.end();
    })) << sent.size();
    EXPECT_EQ(bridge->MainState(), 0);
    EXPECT_FALSE(Has(seen, kFailure));
    EXPECT_FALSE(Has(seen, kPausedNow));
    EXPECT_TRUE(until([&] { return Has(seen, kPausedNow); }));
}

// An iPod reset on its connector (its mode left, nothing playing) refuses
// the question of its play that its silence brings: the bridge gives the
// connection up, so that the model shows no play and sets the iPod up
// again, which then plays.
TEST_F(IpodBridgeTest, AnIpodThatLeftItsModeIsGivenUpAndSetUpAgain)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    Load(songs);
    PlaySong(songs, 0);
    Reports();
    ipod->Attach(Library());
    ASSERT_FALSE(ipod->InExtendedMode());
    std::vector<int> seen;
    for (int i = 0; i < 20000 && !Has(seen, 2); ++i) {
        bridge->Execute();
        const std::vector<int> more = Reports();
        seen.insert(seen.end(), more.begin(), more.end());
    }
    ASSERT_TRUE(Has(seen, 2)) << "the iPod out of its mode was never given up";
    EXPECT_EQ(bridge->LastError(), static_cast<DWORD>(IpodError::NoIpod));
    EXPECT_EQ(connector.ModeEntered(), 0);

    ASSERT_EQ(bridge->Initialize(0, 0), 1);
    EXPECT_TRUE(Has(Run(), 10));
    EXPECT_TRUE(ipod->InExtendedMode());
    Load(songs);
    PlaySong(songs, 1);
    EXPECT_TRUE(ipod->Current() && ipod->Current()->playing);
}

// The source let go at power off: the model asks the iPod to stop, the
// power-off check stops the worker before that exchange is done, and the
// link closes. Taken again, the bridge plays: nothing waits for the reply
// of the link that went.
TEST_F(IpodBridgeTest, AStopCutShortAtPowerOffLeavesTheNextPlayFree)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    Load(songs);
    bridge->Activate(TRUE);
    PlaySong(songs, 0);
    ASSERT_EQ(bridge->GetInfo(static_cast<int>(IpodInfo::Stop), 0, 0), 1);
    bridge->Execute(); // the stop is sent; its acknowledgement is not read
    ASSERT_NE(bridge->MainState(), 0);
    EXPECT_EQ(bridge->Stop(), 1);
    bridge->Activate(FALSE);
    Reports();
    Sent();

    bridge->Activate(TRUE);
    ASSERT_EQ(bridge->Play(songs, 1, 0), 1) << "the play was refused";
    const std::vector<int> played = Run();
    EXPECT_TRUE(Has(played, 13));
    const Frames sent = Sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), Frame(IpodCommand::PlayCurrentSelection, 1)), sent.end());
}

// The worker waits in a read of a silent iPod on a clock that stands still:
// the stop cuts the read short instead of waiting for the clock.
TEST(IpodBridgeStop, AStopCutsTheWorkersReadShort)
{
    platform::ManualClock clock;
    auto connection = sim::CConnectionStatus::Install();
    auto ipod = sim::CIpod::Install(connection, "");
    ipod->Attach(Library());
    ipod->SetSilent(true);
    Unit unit;
    {
        IxFinalThread<XxiPodBridge> bridge(nullptr, u"COM2:", TRUE, unit, std::make_shared<IpodDevice>(), 3);
        ASSERT_TRUE(bridge.Initialize(0, 0));
        WaitUntil([&] { return !ipod->Record().empty(); }, testwait::kLimit, std::chrono::milliseconds(10));
        ASSERT_FALSE(ipod->Record().empty()) << "the worker sent its first command";
        WaitUntil([] { return platform::BlockedSerialReaderCount() != 0; }, testwait::kLimit,
                  std::chrono::milliseconds(10));
        ASSERT_EQ(platform::BlockedSerialReaderCount(), 1u) << "and waits in the read of its reply";

        std::atomic<bool> done{false};
        std::atomic<bool> rescued{false};
        std::thread watchdog([&] {
            if (!WaitUntil([&] { return done.load(); }, testwait::kLimit, std::chrono::milliseconds(10))) {
                rescued = true;
                clock.Advance(60000);
            }
        });
        bridge.Cleanup(0, 0);
        done = true;
        watchdog.join();
        EXPECT_FALSE(rescued) << "the stop waited for the read's time-out";
        EXPECT_EQ(bridge.MainState(), 4) << "cut short in the stop's wait";
    }
}

// The iPod source chosen with no iPod on the connector and left while its
// set-up still tries one: the stop comes before the set-up's first mode
// entry, between entries, and while the last entry, refused, gives the link
// up. The worker's giving up must not free the link under the stop.
TEST(IpodBridgeStop, LeavingTheSourceAtAnyMomentOfAFailingSetUpIsSafe)
{
    auto connection = sim::CConnectionStatus::Install();
    auto ipod = sim::CIpod::Install(connection, "");
    Unit unit;
    const auto entries = [&] {
        const std::vector<sim::CBoardSerialPeer::Traffic> record = ipod->Record();
        return std::count_if(record.begin(), record.end(),
                             [](const auto& traffic) { return traffic.fromUnit && traffic.bytes == kEnterMode; });
    };
    for (int round = 0; round < 8; ++round) {
        const long stopAfter = round % 4; // mode entries sent before the source is left
        const bool byCleanup = round < 4;
        SCOPED_TRACE("round " + std::to_string(round));
        ipod->ClearRecord();
        IxFinalThread<XxiPodBridge> bridge(nullptr, u"COM2:", TRUE, unit, std::make_shared<IpodDevice>(), 3);
        ASSERT_TRUE(bridge.Initialize(0, 0));
        ASSERT_TRUE(WaitUntil([&] { return entries() >= stopAfter; }, testwait::kLimit, std::chrono::milliseconds(1)));
        if (byCleanup) {
            bridge.Cleanup(0, 0);
            EXPECT_FALSE(bridge.IsRunning()) << "the worker ended with the stop";
        } else {
            bridge.Activate(FALSE);
        }
    }
}

TEST_F(IpodBridgeTest, TheIpodScreenShownOrLeftIsReportedWhileActive)
{
    SetUpLink();
    const LPARAM shown[] = {FID_IPOD, 0, 1};
    const LPARAM left[] = {FID_IPOD, 0, 0};
    bridge->OnEvent(AEV_ARGS, reinterpret_cast<LPARAM>(shown));
    EXPECT_TRUE(Reports().empty()) << "the audio model's bridge is not active";
    bridge->Activate(TRUE);
    bridge->OnEvent(AEV_ARGS, reinterpret_cast<LPARAM>(shown));
    EXPECT_EQ(Reports(), (std::vector<int>{34, 35}));
    bridge->OnEvent(AEV_ARGS, reinterpret_cast<LPARAM>(left));
    EXPECT_TRUE(Reports().empty()) << "left at the root";
    Load(Child(root.get(), u"아티스트"));
    bridge->OnEvent(AEV_ARGS, reinterpret_cast<LPARAM>(left));
    EXPECT_EQ(Reports(), std::vector<int>{36});
}

// The songs' bridge given up and taken again plays its list from where the
// iPod stands; after the films' bridge had the iPod in between, the iPod
// stands in the films: the songs' hierarchy is set again before the song
// plays, and a play without a selection (it would resume a film) is refused.
TEST_F(IpodBridgeTest, AfterTheFilmsBridgeTheSongsHierarchyIsSetAgainBeforeASongPlays)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    Load(songs);
    PlaySong(songs, 2);
    bridge->Activate(FALSE);
    bridge->Activate(TRUE);
    Sent();
    PlaySong(songs, 3);
    Frames sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), Frame(IpodCommand::PlayControl, 1)) << "no one moved the iPod's selection";

    bridge->Activate(FALSE);
    {
        IxFinalThread<XxiPodBridge> films(target, u"COM2:", FALSE, unit, connector.Hold(), 3);
        films.RunOwnPasses();
        films.Activate(TRUE);
        for (int i = 0; i < 100 && !films.Idle(); ++i)
            films.Execute();
        films.Activate(FALSE);
    }
    Reports();
    Sent();
    bridge->Activate(TRUE);
    EXPECT_EQ(bridge->Play(nullptr, -1, 0), 0);
    PlaySong(songs, 3);
    sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), Frame(IpodCommand::ResetDbSelectionHierarchy, 1));
    EXPECT_NE(std::find(sent.begin(), sent.end(), Frame(IpodCommand::PlayCurrentSelection, 3)), sent.end());
}

// The songs' and the films' bridges share the link: the one switched off
// lets it go, and the other, which still holds it, goes on reaching the
// iPod. The port closes with the last holder.
TEST_F(IpodBridgeTest, ABridgeSwitchedOffLeavesTheLinkToTheOtherThatHoldsIt)
{
    SetUpLink();
    bridge->Activate(TRUE);
    IxFinalThread<XxiPodBridge> films(target, u"COM2:", FALSE, unit, connector.Hold(), 3);
    films.RunOwnPasses();
    films.Activate(TRUE);
    for (int i = 0; i < 100 && !films.Idle(); ++i)
        films.Execute();
    ASSERT_TRUE(Has(Reports(), 10)) << "the films' bridge took the link over";
    std::unique_ptr<CDataNode> filmRoot(films.GetRoot());

    struct Case {
        const char* name;
        XxiPodBridge* off;
        XxiPodBridge* on;
        CDataNode* list;
    };
    const Case cases[] = {
        {"the films' bridge off", &films, bridge.get(), Child(root.get(), u"아티스트")},
        {"the songs' bridge off", bridge.get(), &films, filmRoot->FirstChild()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.off->Activate(FALSE);
        c.off->Activate(TRUE);
        c.off->Activate(FALSE);
        Reports();
        EXPECT_TRUE(XxExDeviceiPod::GetInstance()->IsOpen()) << "the port closed under the other bridge";
        c.on->Request(c.list, 0);
        std::vector<int> reports;
        for (int i = 0; i < 400 && std::count(reports.begin(), reports.end(), 6) == 0; ++i) {
            c.on->Execute();
            const std::vector<int> more = Reports();
            reports.insert(reports.end(), more.begin(), more.end());
        }
        EXPECT_FALSE(Has(reports, 2)) << "error " << c.on->LastError();
        EXPECT_TRUE(Has(reports, 6)) << "no page came";
        EXPECT_EQ(c.on->TakeRequest(nullptr), c.list);
        c.off->Activate(TRUE);
    }
    // The clean-up's stop asks the iPod of the bridge that holds the link;
    // the other has none to stop and fails nothing.
    films.Activate(FALSE);
    ASSERT_EQ(films.GetInfo(static_cast<int>(IpodInfo::Stop), 0, 0), 1);
    for (int i = 0; i < 100 && !films.Idle(); ++i)
        films.Execute();
    EXPECT_FALSE(Has(Reports(), 2)) << "error " << films.LastError();
    bridge->Activate(FALSE);
    EXPECT_FALSE(XxExDeviceiPod::GetInstance()->IsOpen()) << "the last holder let the port go";
}

// The films' bridge sets up while the iPod plays the songs' bridge's song,
// with the songs' bridge on the link or gone from it without its stop (the
// link was busy then): that play is not the films' bridge's, which reports
// none (its model would wait on it and never play its film) and plays its
// film when asked.
TEST_F(IpodBridgeTest, TheFilmsBridgeTakesNoPlayOfTheSongsBridgeAsItsOwn)
{
    SetUpLink();
    CDataNode* songs = Child(root.get(), u"노래");
    Load(songs);
    for (const bool songsLeft : {false, true}) {
        SCOPED_TRACE(songsLeft ? "the songs' bridge left" : "the songs' bridge on the link");
        bridge->Activate(TRUE);
        PlaySong(songs, 0);
        ASSERT_TRUE(ipod->Current()->playing);
        IxFinalThread<XxiPodBridge> films(target, u"COM2:", FALSE, unit, connector.Hold(), 3);
        films.RunOwnPasses();
        films.Activate(TRUE);
        if (songsLeft)
            bridge->Activate(FALSE);
        Reports();
        // The set-up, then idle polls that hear the song's position notices.
        std::vector<int> reports;
        for (int i = 0; i < 300; ++i) {
            films.Execute();
            const std::vector<int> more = Reports();
            reports.insert(reports.end(), more.begin(), more.end());
        }
        EXPECT_TRUE(Has(reports, static_cast<int>(BridgeReport::Initialized)));
        EXPECT_FALSE(Has(reports, static_cast<int>(BridgeReport::Playing))) << "the song's play taken as the film's";
        EXPECT_TRUE(ipod->Current()->playing) << "the song plays on";

        std::unique_ptr<CDataNode> filmRoot(films.GetRoot());
        ASSERT_EQ(films.Play(filmRoot->FirstChild(), 0, 0), 1) << "the film's play was refused";
        for (int i = 0; i < 400 && !films.Idle(); ++i)
            films.Execute();
        EXPECT_EQ(XxExDeviceiPod::GetInstance()->Player(), &films) << "the film does not play";
        films.Activate(FALSE);
        Reports();
    }
}

namespace {

// The front zone's songs and the rear zone's films on real workers against
// the board's iPod, both set up and idle on the one link.
struct TwoZones {
    TwoZones()
    {
        sim::IpodLibrary library = Library();
        sim::IpodTrack film;
        film.path = "film.mp4";
        film.title = "Film";
        film.lengthMs = 600000;
        film.video = true;
        library.tracks.push_back(film);
        ipod->Attach(library);
    }
    // Both bridges on the link, set up and idle.
    bool On()
    {
        songs.Activate(TRUE);
        if (!songs.Initialize(0, 0) || !WaitUntil([&] { return connector.ModeEntered() == 1 && songs.Idle(); }))
            return false;
        films.Activate(TRUE);
        return WaitUntil([&] { return films.Idle(); });
    }
    ~TwoZones()
    {
        songs.Activate(FALSE);
        films.Activate(FALSE);
    }
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    std::shared_ptr<sim::CIpod> ipod = sim::CIpod::Install(connection, "");
    Unit unit;
    IpodConnector connector;
    IxFinalThread<XxiPodBridge> songs{nullptr, u"COM2:", TRUE, unit, connector.Hold(), 3};
    IxFinalThread<XxiPodBridge> films{nullptr, u"COM2:", FALSE, unit, connector.Hold(), 3};
};

} // namespace

// The front zone on the iPod's songs and the rear on its films: both
// bridges' workers run at once on the one link against the board's iPod,
// which answers every command. Each browses its lists again and again
// while the songs play and step: every exchange is answered (every page
// comes whole), and neither bridge gives a command up.
TEST(IpodBridgeZones, BothWorkersAtOnceHaveEveryExchangeAnswered)
{
    TwoZones zones;
    ASSERT_TRUE(zones.On());
    XxiPodBridge& songs = zones.songs;
    XxiPodBridge& films = zones.films;

    // Fetches both bridges' lists at once, page after page, to their ends.
    const auto loadBoth = [&](std::initializer_list<std::pair<CDataNode*, XxiPodBridge*>> lists) {
        const auto complete = [](CDataNode* node) {
            return node->GetTotalCount() >= 0 && node->GetChildCount() + node->GetItemCount() >= node->GetTotalCount();
        };
        for (int page = 0; page < 4; ++page) {
            std::vector<std::pair<CDataNode*, XxiPodBridge*>> asked;
            for (auto [node, bridge] : lists)
                if (!complete(node) && bridge->Request(node, 0))
                    asked.emplace_back(node, bridge);
            for (const auto& pair : asked) {
                XxiPodBridge* bridge = pair.second;
                if (WaitUntil([&] { return bridge->PageReported() || bridge->LastError() != 0; }))
                    bridge->TakeRequest(nullptr);
            }
        }
    };
    std::unique_ptr<CDataNode> filmRoot(films.GetRoot());
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::unique_ptr<CDataNode> songRoot(songs.GetRoot());
        CDataNode* list = Child(songRoot.get(), round % 2 ? u"노래" : u"아티스트");
        filmRoot.reset(films.GetRoot());
        CDataNode* filmList = filmRoot->FirstChild();
        loadBoth({{list, &songs}, {filmList, &films}});
        // The artists with the all entry first, or the songs.
        EXPECT_EQ(list->GetChildCount() + list->GetItemCount(), round % 2 ? 10 : 3) << "error " << songs.LastError();
        EXPECT_EQ(filmList->GetItemCount(), 1) << "error " << films.LastError();
        if (round % 2) {
            ASSERT_TRUE(WaitUntil([&] { return songs.Play(list, round, 0) == 1; }));
            ASSERT_TRUE(WaitUntil([&] { return songs.Idle() || songs.LastError() != 0; }));
            ASSERT_TRUE(WaitUntil([&] {
                return songs.SetOperation(static_cast<int>(IpodOperation::Next), 0) == -1 || songs.LastError() != 0;
            }));
        }
        ASSERT_EQ(songs.LastError(), 0u) << "the songs' bridge gave a command up";
        ASSERT_EQ(films.LastError(), 0u) << "the films' bridge gave a command up";
    }
    ASSERT_TRUE(WaitUntil([&] { return songs.Idle() || songs.LastError() != 0; }));
    EXPECT_EQ(songs.LastError(), 0u);
    EXPECT_EQ(films.LastError(), 0u);
}

// One zone lets the iPod go (its bridge stopped, then switched off, as the
// model lets a bridge go) while the other zone's command is in flight: a
// page of its list, a list walked to from the top, a play of a song, a step
// to the next. The other's command is answered: the stop ends only the
// stopped bridge's reads. The stop comes at a few moments of the command.
TEST(IpodBridgeZones, AStopOfOneZoneLeavesTheOtherZonesCommandAnswered)
{
    TwoZones zones;
    ASSERT_TRUE(zones.On());
    std::unique_ptr<CDataNode> songRoot(zones.songs.GetRoot());
    CDataNode* songList = Child(songRoot.get(), u"노래");
    std::unique_ptr<CDataNode> filmRoot;

    struct Case {
        const char* name;
        XxiPodBridge* busy;
        XxiPodBridge* off;
        // Starts the command; then whether it is done.
        std::function<bool()> start;
        std::function<bool()> done;
    };
    XxiPodBridge& songs = zones.songs;
    XxiPodBridge& films = zones.films;
    const auto pageDone = [](XxiPodBridge& bridge) { return bridge.PageReported() && bridge.TakeRequest(nullptr); };
    const Case cases[] = {
        {"the films' page", &films, &songs,
         [&] {
             filmRoot.reset(films.GetRoot());
             return films.Request(filmRoot->FirstChild(), 0) == 1;
         },
         [&] { return pageDone(films); }},
        {"the songs' list", &songs, &films,
         [&] {
             songRoot.reset(songs.GetRoot());
             songList = Child(songRoot.get(), u"노래");
             return songs.Request(songList, 0) == 1;
         },
         [&] { return pageDone(songs); }},
        {"the songs' play", &songs, &films, [&] { return songs.Play(songList, 2, 0) == 1; },
         [&] { return songs.Idle(); }},
        {"the songs' step", &songs, &films,
         [&] { return songs.SetOperation(static_cast<int>(IpodOperation::Next), 0) == -1; },
         [&] { return songs.Idle(); }},
    };
    for (const Case& c : cases) {
        for (int moment = 0; moment < 5; ++moment) {
            SCOPED_TRACE(std::string(c.name) + ", the stop after " + std::to_string(moment) + " ms");
            ASSERT_TRUE(WaitUntil([&] { return c.busy->Idle() && c.start(); }));
            // The moment of the stop within the command (not a wait).
            std::this_thread::sleep_for(std::chrono::milliseconds(moment));
            c.off->Stop();
            c.off->Activate(FALSE);
            EXPECT_TRUE(WaitUntil([&] { return c.busy->LastError() != 0 || c.done(); }));
            ASSERT_EQ(c.busy->LastError(), 0u) << "the command was given up";
            c.off->Activate(TRUE);
            ASSERT_TRUE(WaitUntil([&] { return c.off->Idle(); }));
        }
    }
}

// A set-up of one zone's bridge asked again (the iPod plugged in again)
// while the other zone's worker reads the link: the port both share stays
// open, the set-up enters the mode on it, and the other's page still comes.
TEST(IpodBridgeZones, ASetUpAskedAgainWhileTheOtherReadsKeepsThePortAndSucceeds)
{
    TwoZones zones;
    ASSERT_TRUE(zones.On());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::unique_ptr<CDataNode> filmRoot(zones.films.GetRoot());
        ASSERT_TRUE(zones.films.Request(filmRoot->FirstChild(), 0));
        zones.connector.ResetModeEntered();
        ASSERT_TRUE(zones.songs.Initialize(0, 0));
        ASSERT_TRUE(WaitUntil([&] {
            return zones.songs.LastError() != 0 || (zones.connector.ModeEntered() == 1 && zones.songs.Idle());
        }));
        ASSERT_EQ(zones.songs.LastError(), 0u) << "the set-up failed";
        ASSERT_TRUE(WaitUntil([&] { return zones.films.LastError() != 0 || zones.films.PageReported(); }));
        ASSERT_EQ(zones.films.LastError(), 0u) << "the films' page was given up";
        EXPECT_EQ(zones.films.TakeRequest(nullptr), filmRoot->FirstChild());
        ASSERT_TRUE(WaitUntil([&] { return zones.songs.Idle() && zones.films.Idle(); }));
    }
}
