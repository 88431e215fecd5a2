// The DVD bridge under the manual clock, its worker's rounds run by the
// test: against the simulated deck on "DVD1:" the start-up (a silent deck,
// a deck that changes its mode, the logo number), and against a scripted
// driver the disc information of each kind, the play operations with their
// throttles, streams, the disc menu's buttons, the lanes' re-sends and
// give-ups, eject and power off.
#include "Source/devices/dvd/DvdBridge.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "platform/base/Clock.h"
#include "platform/io/Device.h"
#include "platform/io/DvdDriver.h"
#include "platform/io/Registry.h"
#include "platform/media/MediaWriter.h"
#include "platform/ui/Window.h"
#include "sim/kit/Scheduler.h"
#include "sim/media/DvdDeck.h"

#include "tests/common/FrameWindow.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

using namespace devices;

namespace {

using Bytes = std::vector<BYTE>;
constexpr WORD kDvdListener = 89;
constexpr BYTE kQuery = 0x0C;
constexpr BYTE kControl = 0x08;
constexpr BYTE kSetup = 0x09;

Bytes DeckFrame(BYTE group, BYTE command, const Bytes& parameters)
{
    Bytes frame{kDvdFromDeck, static_cast<BYTE>(parameters.size() + 3), group, command};
    frame.insert(frame.end(), parameters.begin(), parameters.end());
    BYTE sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i)
        sum = static_cast<BYTE>(sum + frame[i]);
    frame.push_back(sum);
    return frame;
}

// A frame to the deck without its start, LEN and SUM: group, command,
// parameters.
Bytes Body(const Bytes& frame)
{
    return frame.size() < 5 ? Bytes{} : Bytes(frame.begin() + 2, frame.end() - 1);
}

class DvdApp : public IxApp {
public:
    DvdApp() : IxApp(u"DvdBridgeTestClass") {}
    HWND InitInstance() override { return nullptr; }
};

class DvdOwner : public IxElement {
public:
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        if (code == kDvdListener && IxWeakRef<IxDVDBridge>::Adopt(value).Get())
            reports.push_back(kind);
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    std::vector<int> reports;
};

class DvdBridgeBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.SetSleepAdvances(true);
        std::filesystem::create_directories(unit.Host("NAND/Wren"));
        IxFrameWnd* window = frametest::OpenFrameWindow(u"DvdBridgeTestClass");
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        IxGetKernel()->AddListener(kFilter, &owner);
        target = new IxNotifyTarget(kDvdListener);
    }
    void TearDown() override
    {
        bridge.reset();
        IxGetKernel()->RemoveListener(kFilter, &owner);
        target->Release();
        frametest::CloseFrameWindow(hwnd, u"DvdBridgeTestClass");
    }
    void Make()
    {
        bridge = std::make_unique<IxFinalThread<IxDVDBridge>>(target);
        bridge->RunRoundsByCaller();
    }
    // The reports posted since the last look.
    std::vector<int> Reports()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        std::vector<int> taken;
        taken.swap(owner.reports);
        return taken;
    }
    static bool Has(const std::vector<int>& reports, DvdReport report)
    {
        return std::count(reports.begin(), reports.end(), static_cast<int>(report)) > 0;
    }

    static constexpr DWORD kFilter[] = {kDvdListener, 0};
    platform::ManualClock clock;
    TempUnit unit;
    DvdApp app;
    HWND hwnd = nullptr;
    DvdOwner owner;
    IxNotifyTarget* target = nullptr;
    std::unique_ptr<IxFinalThread<IxDVDBridge>> bridge;
};

// ---------------------------------------------------------------------------
// Against the simulated deck

class DvdBridgeDeck : public DvdBridgeBase {
protected:
    void SetUp() override
    {
        DvdBridgeBase::SetUp();
        std::filesystem::create_directories(disc);
        std::ofstream(disc + "/disc.txt") << "kind cd\n";
    }
    void InsertDisc()
    {
        std::string error;
        ASSERT_TRUE(deck->Insert(disc, &error)) << error;
        Pass(sim::CDvdDeck::kLoadMs);
    }
    void Pass(std::uint64_t ms)
    {
        clock.Advance(ms);
        sim::CBoardScheduler::Shared().Settle();
    }
    // One round as the unit runs it: what the deck sent is read, then the
    // worker's round.
    void Round()
    {
        while (bridge->ReceiveOnce() >= 0) {}
        bridge->Execute();
    }
    // Rounds every 20 ms until the state is reached or the time is over.
    bool RunUntil(DvdState state, std::uint64_t mostMs)
    {
        for (std::uint64_t t = 0; t <= mostMs; t += IxDVDBridge::kIntervalMs) {
            Round();
            if (bridge->State() == state)
                return true;
            Pass(IxDVDBridge::kIntervalMs);
        }
        return false;
    }
    std::vector<Bytes> Sent()
    {
        std::vector<Bytes> bodies;
        const auto frames = deck->Frames();
        for (std::size_t i = seen; i < frames.size(); ++i)
            bodies.push_back(Body(frames[i].bytes));
        seen = frames.size();
        return bodies;
    }

    const std::string disc = unit.Host("disc");
    std::shared_ptr<sim::CDvdDeck> deck = sim::CDvdDeck::Install();
    std::size_t seen = 0;
};

TEST_F(DvdBridgeDeck, StartUpEndsRunningWithItsReports)
{
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold);
        deck = sim::CDvdDeck::Install();
        Make();
        InsertDisc();
        bridge->Connect(0, 0);
        if (hold)
            bridge->SetOperation(static_cast<int>(DvdOperation::PowerHold), 1);
        ASSERT_TRUE(RunUntil(DvdState::Running, 20000));
        const std::vector<int> reports = Reports();
        EXPECT_TRUE(Has(reports, DvdReport::StartUpEnded));
        EXPECT_EQ(!hold, Has(reports, DvdReport::PoweredOff));
        // The deck keeps what the start-up set.
        EXPECT_EQ(3, deck->Setting(0xD0));
        EXPECT_EQ(8, deck->Setting(0x90));
        EXPECT_EQ(23, deck->Setting(0xC2, 16));
        EXPECT_EQ(1, deck->Setting(0xA1, 0));
        EXPECT_EQ(8, deck->Setting(0xA3, 1));
        EXPECT_EQ(-1, deck->Setting(0xE0)); // no logo file
        bridge.reset();
    }
}

TEST_F(DvdBridgeDeck, TheDiscPlayingIsGatheredAndNextMovesTheDeck)
{
    for (const char* track : {"1.wav", "2.wav"}) {
        platform::media::MediaWriteSpec spec;
        spec.container = "wav";
        spec.audioCodec = "pcm_s16le";
        spec.frames = 200; // 20 s
        std::string error;
        ASSERT_TRUE(platform::media::WriteMedia(disc + "/" + track, spec, &error)) << error;
    }
    const struct {
        const char* text;
        DvdDisc disc;
    } cases[] = {
        {"kind cd\n", DvdDisc::AudioCd},
        {"kind dvd\ntitle 1 1.wav chapters 0:00 0:15\ntitle 2 2.wav\n", DvdDisc::Video},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(disc + "/disc.txt", std::ios::trunc) << c.text;
        deck = sim::CDvdDeck::Install();
        seen = 0;
        Make();
        InsertDisc();
        bridge->Connect(0, 0);
        ASSERT_TRUE(RunUntil(DvdState::Running, 20000));
        Reports();
        bridge->Initialize(0, 0);
        ASSERT_TRUE(RunUntil(DvdState::Running, 20000));
        const std::vector<int> reports = Reports();
        EXPECT_TRUE(Has(reports, DvdReport::DiscInfoEnded));
        EXPECT_TRUE(Has(reports, DvdReport::DiscInfoDone));
        EXPECT_TRUE(Has(reports, DvdReport::Playing));
        EXPECT_EQ(static_cast<int>(c.disc), bridge->DeckWord(DvdWord::DiscType));
        EXPECT_EQ(2, bridge->DeckWord(DvdWord::TrackCount));

        // The deck moves on (a CD to track 2, the DVD to its next chapter
        // or title) and says so; the lane is free again.
        const auto position
            = [&] { return std::make_pair(bridge->DeckWord(DvdWord::Title), bridge->DeckWord(DvdWord::Track)); };
        // Where it stands comes with its time, once a second.
        for (int t = 0; t < 2000 && bridge->DeckWord(DvdWord::Track) < 1; t += IxDVDBridge::kIntervalMs) {
            Pass(IxDVDBridge::kIntervalMs);
            Round();
        }
        const auto before = position();
        bridge->SetOperation(static_cast<int>(DvdOperation::NextTrack), 0);
        for (int i = 0; i < 10; ++i) {
            Pass(IxDVDBridge::kIntervalMs);
            Round();
        }
        EXPECT_NE(before, position());
        if (c.disc == DvdDisc::AudioCd) {
            EXPECT_EQ(2, bridge->DeckWord(DvdWord::Track));
        }
        EXPECT_EQ(0, bridge->LaneAction(0));
        bridge.reset();
    }
}

// The deck opened with its slot empty (the DVD chosen with no disc in): its
// start-up stops at the empty slot's answer, and goes on once a disc is in,
// ending with the report the model's open waits for. Left in the no-disc
// state, it never ended, and the model that opened the deck waited for good
// while the deck played the disc.
TEST_F(DvdBridgeDeck, ADeckOpenedWithAnEmptySlotEndsItsStartUpOnceADiscIsIn)
{
    Make();
    bridge->Connect(0, 0);
    ASSERT_TRUE(RunUntil(DvdState::NoDisc, 5000));
    EXPECT_FALSE(Has(Reports(), DvdReport::StartUpEnded));
    InsertDisc();
    ASSERT_TRUE(RunUntil(DvdState::Running, 20000));
    EXPECT_TRUE(Has(Reports(), DvdReport::StartUpEnded));
}

// The disc asked for before the deck was switched on (a new bridge, a deck
// switched off on leaving the source): the deck is started first, then the
// disc is read and plays; the deck opened meanwhile (the source taken) reads
// it all the same.
TEST_F(DvdBridgeDeck, ADiscAskedOfADeckThatIsOffIsReadOnceTheDeckHasStarted)
{
    platform::media::MediaWriteSpec spec;
    spec.container = "wav";
    spec.audioCodec = "pcm_s16le";
    spec.frames = 200; // 20 s
    std::string error;
    ASSERT_TRUE(platform::media::WriteMedia(disc + "/1.wav", spec, &error)) << error;
    // openedAfter: 1 while the deck starts, 2 once the disc was read (the
    // link's open forgets it: it is read again).
    const struct {
        bool leftBefore;
        int openedAfter;
    } cases[] = {{false, 0}, {true, 0}, {false, 1}, {false, 2}};
    for (const auto [leftBefore, openedAfter] : cases) {
        SCOPED_TRACE(testing::Message() << leftBefore << openedAfter);
        deck = sim::CDvdDeck::Install();
        Make();
        InsertDisc();
        if (leftBefore) {
            bridge->Connect(0, 0);
            ASSERT_TRUE(RunUntil(DvdState::Running, 20000));
            bridge->SetOperation(static_cast<int>(DvdOperation::Power), 0);
            ASSERT_TRUE(RunUntil(DvdState::Running, 20000));
            ASSERT_FALSE(deck->IsOn());
        }
        Reports();
        bridge->Initialize(0, 0);
        std::vector<int> reports;
        const auto readWithin = [&](int ms) {
            reports.clear();
            for (int t = 0; t <= ms; t += IxDVDBridge::kIntervalMs) {
                Round();
                for (int report : Reports())
                    reports.push_back(report);
                if (bridge->State() == DvdState::Running && Has(reports, DvdReport::DiscInfoDone))
                    return true;
                Pass(IxDVDBridge::kIntervalMs);
            }
            return false;
        };
        if (openedAfter == 1) {
            Round();
            Pass(IxDVDBridge::kIntervalMs);
            bridge->Connect(0, 0);
        } else if (openedAfter == 2) {
            ASSERT_TRUE(readWithin(30000));
            bridge->Connect(0, 0);
            ASSERT_EQ(-1, bridge->DeckWord(DvdWord::DiscType));
        }
        EXPECT_TRUE(readWithin(30000));
        EXPECT_TRUE(deck->IsOn());
        EXPECT_TRUE(Has(reports, DvdReport::StartUpEnded));
        EXPECT_TRUE(Has(reports, DvdReport::DiscInfoEnded));
        EXPECT_TRUE(Has(reports, DvdReport::Playing));
        EXPECT_EQ(static_cast<int>(DvdDisc::AudioCd), bridge->DeckWord(DvdWord::DiscType));
        bridge.reset();
    }
}

// A deck that answers at once is started and its disc read item after item,
// each sent once the one before is answered, not after the pause that
// spaces the repeats of an unanswered one: a disc playing again after ACC
// on or a restart has its page within a second of the board's clock.
TEST_F(DvdBridgeDeck, EachStepOfTheStartUpAndTheDiscInformationFollowsTheAnswerBefore)
{
    platform::media::MediaWriteSpec spec;
    spec.container = "wav";
    spec.audioCodec = "pcm_s16le";
    spec.frames = 200; // 20 s
    std::string error;
    ASSERT_TRUE(platform::media::WriteMedia(disc + "/1.wav", spec, &error)) << error;
    Make();
    InsertDisc();
    bridge->Connect(0, 0);
    ASSERT_TRUE(RunUntil(DvdState::Running, 1000));
    EXPECT_TRUE(Has(Reports(), DvdReport::StartUpEnded));
    bridge->Initialize(0, 0);
    ASSERT_TRUE(RunUntil(DvdState::Running, 1000));
    EXPECT_TRUE(Has(Reports(), DvdReport::DiscInfoDone));
}

TEST_F(DvdBridgeDeck, ALaneSendsAgainWhenTheDeckDropsItsAnswer)
{
    Make();
    InsertDisc();
    bridge->Connect(0, 0);
    ASSERT_TRUE(RunUntil(DvdState::Running, 20000));
    const struct {
        DvdOperation operation;
        BYTE command; // its answer is dropped once
        int lane;
    } cases[] = {
        {DvdOperation::RepeatAll, 0x40, 4}, // the query lane: 0x08 0x40 1
        {DvdOperation::RootMenu, 0x31, 1},  // the setup lane: 0x08 0x31 1, then the query 0x0C 0x31
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        deck->Misbehave(sim::DvdDeckFault::Drop, c.command);
        Sent();
        bridge->SetOperation(static_cast<int>(c.operation), 1);
        int sent = 0;
        for (int t = 0; t < 3000; t += 20) {
            Round();
            Pass(20);
            for (const Bytes& frame : Sent())
                sent += frame.size() >= 2 && frame[1] == c.command ? 1 : 0;
        }
        EXPECT_EQ(2, sent); // once, and again after its wait
        EXPECT_EQ(0, bridge->LaneAction(c.lane));
    }
}

TEST_F(DvdBridgeDeck, ASilentDeckIsSwitchedOnAndAskedInTurnEvery2000Ms)
{
    Make();
    deck->Misbehave(sim::DvdDeckFault::Silent);
    bridge->Connect(0, 0);
    Sent();
    std::vector<Bytes> frames;
    for (int t = 0; t <= 10000; t += 20) {
        Round();
        Pass(20);
        for (Bytes& frame : Sent())
            frames.push_back(frame);
    }
    ASSERT_EQ(5u, frames.size());
    const Bytes on{kControl, 0x18, 1};
    const Bytes query{kQuery, 0x18};
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i - 1], frames[i]) << i;
    for (const Bytes& frame : frames)
        EXPECT_TRUE(frame == on || frame == query);
    EXPECT_EQ(DvdState::StartUp, bridge->State());
}

TEST_F(DvdBridgeDeck, ADeckInAnotherModeIsPowerCycledAndStartsAgain)
{
    Make();
    InsertDisc();
    deck->Misbehave(sim::DvdDeckFault::Mode);
    bridge->Connect(0, 0);
    ASSERT_TRUE(RunUntil(DvdState::PowerCycle, 10000));
    // Switched off at once; on again from the worker 2000 ms later.
    EXPECT_FALSE(deck->IsOn());
    Pass(1900);
    Round();
    EXPECT_FALSE(deck->IsOn());
    Pass(200);
    Round();
    EXPECT_TRUE(deck->IsOn());
    ASSERT_TRUE(RunUntil(DvdState::Running, 20000));
    EXPECT_TRUE(Has(Reports(), DvdReport::StartUpEnded));
    EXPECT_EQ(2, deck->Mode());
}

TEST_F(DvdBridgeDeck, TheLogoNumberIsSentUntilTheDeckHasIt)
{
    const struct {
        const char* text;
        int number;
        int deckLogo; // the deck's setting after the start-up (-1: never set)
    } cases[] = {
        {"3", 3, 3},
        {"300", IxDVDBridge::kNoLogo, -1}, // more than the deck's one byte holds: no logo
        {"255", IxDVDBridge::kNoLogo, -1},
        {"x", 0, -1}, // the deck's own 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        deck = sim::CDvdDeck::Install();
        std::ofstream(unit.Host("NAND/Wren/LOGO.FLG"), std::ios::trunc) << c.text;
        Make();
        EXPECT_EQ(c.number, bridge->LogoNumber());
        InsertDisc();
        bridge->Connect(0, 0);
        ASSERT_TRUE(RunUntil(DvdState::Running, 20000));
        EXPECT_EQ(c.deckLogo, deck->Setting(0xE0));
        bridge.reset();
    }
}

TEST_F(DvdBridgeDeck, TheRegistryValueIsWrittenUnderAnExistingKey)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Drivers\\Halyard\\CONFIG", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              &disposition));
    RegDeleteValueW(key, u"CIFMODULE_TYPE"); // as a unit that never had the deck
    RegCloseKey(key);
    Make();
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Drivers\\Halyard\\CONFIG", 0, KEY_READ, &key));
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryValueExW(key, u"CIFMODULE_TYPE", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size));
    RegCloseKey(key);
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ(4u, value);
}

// ---------------------------------------------------------------------------
// Against a scripted driver

class DvdBridgeScript : public DvdBridgeBase {
protected:
    void SetUp() override
    {
        DvdBridgeBase::SetUp();
        platform::RegisterDevice(u"DVD1:", driver);
        Make();
        Sent();
        Reports();
    }
    void TearDown() override
    {
        DvdBridgeBase::TearDown();
        platform::UnregisterDevice(u"DVD1:");
    }
    // The deck's reply, read as the model reads it on the notifier's signal.
    void Reply(BYTE command, const Bytes& parameters, BYTE group = kQuery)
    {
        driver->AddReadData(DeckFrame(group, command, parameters));
        ASSERT_EQ(command, bridge->ReceiveOnce());
    }
    std::vector<Bytes> Sent()
    {
        std::vector<Bytes> bodies;
        for (const auto& call : driver->CallsOf(platform::RecordingDevice::CallKind::Write))
            bodies.push_back(Body(call.input));
        driver->ClearCalls();
        return bodies;
    }
    int Count(const std::vector<Bytes>& frames, const Bytes& body)
    {
        return static_cast<int>(std::count(frames.begin(), frames.end(), body));
    }
    void Op(DvdOperation operation, LPARAM value = 0) { bridge->SetOperation(static_cast<int>(operation), value); }
    // A disc of the deck's code, its information gathered: a scripted deck
    // answers every query as a deck with the disc would.
    std::vector<int> DiscInformation(BYTE code, BYTE content = 3)
    {
        // The scripted deck says it is on: its disc is read at once.
        Reply(0x18, {1});
        bridge->Initialize(0, 0);
        for (int round = 0; round < 400 && bridge->State() == DvdState::DiscInfo; ++round) {
            bridge->Execute();
            for (const Bytes& body : Sent())
                Answer(body, code, content);
            clock.Advance(50);
        }
        return Reports();
    }
    void Answer(const Bytes& body, BYTE code, BYTE content)
    {
        if (body.size() < 2)
            return;
        const BYTE group = body[0];
        const BYTE command = body[1];
        const Bytes params(body.begin() + 2, body.end());
        if (group == kSetup) {
            Reply(command, params, kSetup);
            return;
        }
        if (group == kControl && command == 0x40) {
            Reply(command, params, kControl);
            return;
        }
        if (group != kQuery)
            return;
        switch (command) {
        case 0x01:
            Reply(command, {code});
            break;
        case 0x31:
            Reply(command, {0});
            break;
        case 0x20:
            Reply(command, {0, 0});
            break;
        case 0x23:
            Reply(command, {params[0], 0, static_cast<BYTE>(code >= 8 && code <= 10 ? folders.size() : 4)});
            break;
        case 0x50:
            AnswerFolder(params);
            break;
        case 0x51:
            AnswerFile(params);
            break;
        case 0x22:
            Reply(command, {params[0], 0, 3, 20});
            break;
        case 0x59:
            // The folder and entry number the deck plays: entry 1 of folder 1.
            if (params[0] == 2)
                Reply(command, {2, content});
            else if (params[0] == 3 || params[0] == 4)
                Reply(command, WithText({params[0], 0}, "PLAYING.MP4", 2));
            else
                Reply(command, {params[0], 0, 1});
            break;
        case 0x33:
            Reply(command, {1, 2, 'k', 'o'});
            break;
        default:
            break;
        }
    }

    // A data disc's folders as the deck numbers them (0 the root) and their
    // files, names in ASCII (a flag byte 0) or UTF-16 (flag 1).
    struct ScriptFolder {
        int id;
        int parent;
        std::u16string name;
        std::vector<std::u16string> files;
    };
    static Bytes WithText(Bytes head, const std::string& text, std::size_t padding)
    {
        head.insert(head.end(), text.begin(), text.end());
        head.insert(head.end(), padding, 0);
        return head;
    }
    static Bytes WithWide(Bytes head, const std::u16string& text, std::size_t padding)
    {
        for (char16_t ch : text) {
            head.push_back(static_cast<BYTE>(ch >> 8));
            head.push_back(static_cast<BYTE>(ch & 0xFF));
        }
        head.insert(head.end(), padding, 0);
        return head;
    }
    static bool Ascii(const std::u16string& text)
    {
        return std::all_of(text.begin(), text.end(), [](char16_t ch) { return ch < 0x80; });
    }
    static Bytes Named(Bytes head, const std::u16string& name, std::size_t padding)
    {
        if (Ascii(name)) {
            head.push_back(0);
            return WithText(head, std::string(name.begin(), name.end()), padding);
        }
        head.push_back(1);
        return WithWide(head, name, padding);
    }
    // Entries of a folder: its parent entry (not the root's), its
    // sub-folders, its files.
    int EntryCount(const ScriptFolder& folder) const
    {
        const int subFolders
            = static_cast<int>(std::count_if(folders.begin(), folders.end(), [&](const ScriptFolder& f) {
                  return f.id != 0 && f.parent == folder.id && &f != &folder;
              }));
        return (folder.id == 0 ? 0 : 1) + subFolders + static_cast<int>(folder.files.size());
    }
    const ScriptFolder* FolderOf(int id) const
    {
        for (const ScriptFolder& f : folders)
            if (f.id == id)
                return &f;
        return nullptr;
    }
    void AnswerFolder(const Bytes& params)
    {
        const int k = params[1] << 8 | params[2];
        const BYTE selector = params[3];
        // The disc walk counts the folders; a folder's own query names it.
        const ScriptFolder* folder = FolderOf(k);
        if (bridge->State() == DvdState::DiscInfo)
            folder = k < static_cast<int>(folders.size()) ? &folders[static_cast<std::size_t>(k)] : nullptr;
        if (!folder)
            return;
        const BYTE hi = static_cast<BYTE>(folder->id >> 8);
        const BYTE lo = static_cast<BYTE>(folder->id & 0xFF);
        if (selector == 1)
            Reply(0x50, {0, hi, lo, 1, static_cast<BYTE>(folder->parent >> 8), static_cast<BYTE>(folder->parent)});
        else if (selector == 2)
            Reply(0x50, {0, hi, lo, 2, 0, static_cast<BYTE>(EntryCount(*folder))});
        else if (selector == 5)
            Reply(0x50, Named({0, hi, lo, 5}, folder->name, 0));
    }
    void AnswerFile(const Bytes& params)
    {
        const ScriptFolder* folder = FolderOf(params[0] << 8 | params[1]);
        if (!folder)
            return;
        const int entry = params[2] << 8 | params[3];
        const int first = EntryCount(*folder) - static_cast<int>(folder->files.size());
        const int file = entry - first;
        const bool there = file >= 0 && file < static_cast<int>(folder->files.size());
        Bytes head(params.begin(), params.begin() + 4);
        head.push_back(params[4]);
        if (params[4] == 0) {
            head.push_back(there ? 1 : 0);
            Reply(0x51, head);
        } else if (there) {
            Reply(0x51, Named(head, folder->files[static_cast<std::size_t>(file)], 2));
        }
    }

    std::shared_ptr<platform::RecordingDevice> driver = std::make_shared<platform::RecordingDevice>();
    std::vector<ScriptFolder> folders = {
        {0, 0, u"", {u"ROOT.MP3"}},     {1, 0, u"MOVIES", {u"MOVIE.AVI", u"v1.0\\CLIP", u"clip.wmv"}},
        {2, 1, u"영화", {u"바다.mp4"}}, {3, 7, u"ORPHAN", {}}, // its parent is nowhere on the disc
        {2, 1, u"AGAIN", {}},                                  // a folder id the deck gives twice
    };
};

TEST_F(DvdBridgeScript, DiscInformationOfEachKindEndsWithItsReports)
{
    const struct {
        BYTE code;
        DvdDisc disc;
        bool playState;
    } cases[] = {
        {2, DvdDisc::Video, true},      {4, DvdDisc::VideoCd, true},  {5, DvdDisc::AudioCd, true},
        {8, DvdDisc::MovieFiles, true}, {11, DvdDisc::Code11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::vector<int> reports = DiscInformation(c.code);
        EXPECT_EQ(DvdState::Running, bridge->State());
        EXPECT_EQ(static_cast<int>(c.disc), bridge->DeckWord(DvdWord::DiscType));
        EXPECT_TRUE(Has(reports, DvdReport::DiscInfoEnded));
        EXPECT_TRUE(Has(reports, DvdReport::DiscInfoDone));
        EXPECT_EQ(c.playState, Has(reports, DvdReport::Playing));
        bridge->Cleanup(0, 0);
    }
}

TEST_F(DvdBridgeScript, PlayPauseNextPreviousAndPlayByTrack)
{
    DiscInformation(5);
    Sent();
    Op(DvdOperation::Play, 1);
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x20, 1}}), Sent());
    EXPECT_TRUE(Has(Reports(), DvdReport::Playing));

    bridge->Pause();
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x21}}), Sent());
    Reply(0x20, {0, 1});
    EXPECT_TRUE(Has(Reports(), DvdReport::Paused));
    EXPECT_EQ(0, bridge->LaneAction(0));
    // Play without an entry resumes the paused disc.
    EXPECT_EQ(-1, bridge->Play(nullptr, -1, 0));
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x20, 1}}), Sent());
    Reply(0x20, {0, 0});
    EXPECT_TRUE(Has(Reports(), DvdReport::Playing));
    bridge->Pause();
    bridge->Execute();
    Reply(0x20, {0, 1});
    Sent();

    // Next twice within 1000 ms is one command; after it, another.
    Op(DvdOperation::NextTrack, 0);
    clock.Advance(500);
    Op(DvdOperation::NextTrack, 0);
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x24}}), Sent());
    clock.Advance(600);
    Op(DvdOperation::NextTrack, 1);
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x25}}), Sent());

    // Play by track: confirmed by the play status that follows.
    Reply(0x21, {0, 2, 0, 0, 1});
    Reports();
    Op(DvdOperation::PlayRequest, 3);
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x20, 2, 0, 3}}), Sent());
    Reply(0x20, {0, 0});
    EXPECT_TRUE(Has(Reports(), DvdReport::TrackConfirmed));
}

TEST_F(DvdBridgeScript, FastSearchStepsAndBackToNormal)
{
    DiscInformation(2);
    Sent();
    Op(DvdOperation::FastSearch, static_cast<LPARAM>(DvdSearch::Forward));
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x23, 1, 2}}), Sent());
    Reply(0x20, {1, 2});
    EXPECT_EQ(3, bridge->GetInfo(static_cast<int>(DvdInfo::Search), 0, 0));
    EXPECT_TRUE(Has(Reports(), DvdReport::SearchState));
    // Within 300 ms a second press is not sent.
    clock.Advance(100);
    Op(DvdOperation::FastSearch, static_cast<LPARAM>(DvdSearch::Forward));
    EXPECT_TRUE(Sent().empty());
    clock.Advance(300);
    Op(DvdOperation::FastSearch, static_cast<LPARAM>(DvdSearch::Forward));
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x23, 1, 5}}), Sent());
    Reply(0x20, {1, 5});
    EXPECT_EQ(4, bridge->GetInfo(static_cast<int>(DvdInfo::Search), 0, 0));
    Op(DvdOperation::FastSearch, static_cast<LPARAM>(DvdSearch::Normal));
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x23, 1, 0}}), Sent());
    Reply(0x20, {0, 0});
    EXPECT_EQ(0, bridge->GetInfo(static_cast<int>(DvdInfo::Search), 0, 0));
    bridge->Execute();
    EXPECT_EQ(0, bridge->LaneAction(0));
}

TEST_F(DvdBridgeScript, StreamsWrapAndAMenuButtonIsTouched)
{
    DiscInformation(2);
    Sent();
    Reply(0x32, {3, 3, 'k', 'o', 0, 0, 0});
    Op(DvdOperation::AudioStream, 1);
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x32, 1}}), Sent());
    Reply(0x32, {1, 3, 'k', 'o', 0, 0, 0});
    EXPECT_EQ(6, bridge->GetInfo(static_cast<int>(DvdInfo::Audio), 2, 0)); // Korean

    // The menu is up: its buttons and their rectangles are asked for.
    Reply(0x31, {1});
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kQuery, 0x04, 1}}), Sent());
    Reply(0x04, {1, 2});
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kQuery, 0x04, 2, 1}}), Sent());
    Reply(0x04, {2, 1, 0, 90, 0, 180, 0, 100, 0, 150});
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kQuery, 0x04, 2, 2}}), Sent());
    Reply(0x04, {2, 2, 1, 14, 1, 104, 0, 100, 0, 150}); // x 270 ... 360
    bridge->Execute();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(0, bridge->LaneAction(3));

    Op(DvdOperation::Touch, 350 << 16 | 120);
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x16, 0, 1, 2}}), Sent());
    Op(DvdOperation::Touch, 250 << 16 | 120); // between the buttons
    EXPECT_TRUE(Sent().empty());
}

// The disc information asks the deck for its streams and times each time:
// the ones kept from before may be another title's.
TEST_F(DvdBridgeScript, TheDiscInformationAsksTheStreamsAndTimesAfreshEachTime)
{
    DiscInformation(2);
    Reply(0x32, {1, 2, 'e', 'n', 0, 0, 0});
    Reply(0x33, {0, 1, 'k', 'o'});
    Reply(0x22, {0, 0, 2, 0});
    Reply(0x22, {3, 0, 0, 40});
    Sent();
    Reports();

    Op(DvdOperation::Times);
    EXPECT_EQ((std::vector<Bytes>{{kQuery, 0x22, 3}}), Sent());
    Reply(0x22, {3, 0, 0, 50});
    std::vector<Bytes> asked;
    bool prepared = false;
    for (int round = 0; round < 20 && !prepared; ++round) {
        clock.Advance(100);
        bridge->Execute();
        for (const Bytes& body : Sent()) {
            asked.push_back(body);
            if (body.size() == 3 && body[1] == 0x32)
                Reply(0x32, {1, 1, 'k', 'o', 0, 0, 0});
            else if (body.size() == 3 && body[1] == 0x33)
                Reply(0x33, {0, 0, 0, 0});
            else if (body.size() == 3 && body[1] == 0x22)
                Reply(0x22, {body[2], 0, 3, 0});
        }
        prepared = Has(Reports(), DvdReport::ListPrepared);
    }
    EXPECT_TRUE(prepared);
    EXPECT_EQ((std::vector<Bytes>{{kQuery, 0x32, 255}, {kQuery, 0x33, 255}, {kQuery, 0x22, 0}}), asked);
    EXPECT_EQ(6, bridge->GetInfo(static_cast<int>(DvdInfo::Audio), 2, 0)); // Korean
    EXPECT_EQ(180, bridge->GetInfo(static_cast<int>(DvdInfo::Times), 0, 0));
    EXPECT_EQ(50, bridge->GetInfo(static_cast<int>(DvdInfo::Times), 1, 0));
}

// The angle key takes the next angle at every press, with or without a
// value: while the angles are unknown the deck is asked for them and the
// next is chosen once it has told them.
TEST_F(DvdBridgeScript, TheAngleKeyTakesTheNextAngle)
{
    DiscInformation(2);
    Sent();
    Op(DvdOperation::Angle, 0);
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kQuery, 0x34, 255}}), Sent());
    Reply(0x34, {1, 2});
    EXPECT_TRUE(Has(Reports(), DvdReport::AngleInfo));
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x34, 2}}), Sent());
    Reply(0x34, {2, 2});
    bridge->Execute();
    EXPECT_TRUE(Sent().empty()) << "the angle chosen is no further press";
    Op(DvdOperation::Angle, 0);
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x34, 1}}), Sent());
}

// Previous in the middle of a chapter takes the deck back to the chapter's
// start, its number unchanged: the time running back is the answer, and
// the command is not sent again.
TEST_F(DvdBridgeScript, PreviousWithinAChapterIsOneJump)
{
    DiscInformation(2);
    Reply(0x21, {1, 2, 0, 0, 50}); // title 1, chapter 2, 0:50
    Sent();
    clock.Advance(1001);
    Op(DvdOperation::NextTrack, 1);
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x25}}), Sent());
    Reply(0x21, {1, 2, 0, 0, 40}); // the chapter's start
    for (int i = 0; i < 4; ++i) {
        clock.Advance(5001); // past the wait for an answer: not a code
        bridge->Execute();
    }
    EXPECT_EQ(0, Count(Sent(), {kControl, 0x25}));
    EXPECT_EQ(0, bridge->LaneAction(0));
}

TEST_F(DvdBridgeScript, AnUnreadableDiscGivesUpAtThe11thReplyAndAnotherRegionAtOnce)
{
    Reply(0x18, {1});
    bridge->Initialize(0, 0);
    for (int i = 1; i <= 10; ++i)
        Reply(0x01, {12});
    EXPECT_FALSE(Has(Reports(), DvdReport::Unreadable));
    EXPECT_EQ(DvdState::DiscInfo, bridge->State());
    Reply(0x01, {12});
    EXPECT_TRUE(Has(Reports(), DvdReport::Unreadable));
    EXPECT_EQ(DvdState::Running, bridge->State());

    bridge->Initialize(0, 0);
    Reply(0x11, {21});
    EXPECT_TRUE(Has(Reports(), DvdReport::OtherRegion));
    EXPECT_EQ(DvdState::Running, bridge->State());
}

TEST_F(DvdBridgeScript, Operation108EndsAnEjectWithinItsWindowElseSwitchesTheDeckOff)
{
    Op(DvdOperation::Loader, static_cast<LPARAM>(DvdLoaderOperation::EjectTick));
    clock.Advance(10000);
    Op(DvdOperation::EjectEnd);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Has(Reports(), DvdReport::EjectEnded));

    Op(DvdOperation::Loader, static_cast<LPARAM>(DvdLoaderOperation::EjectTick));
    clock.Advance(11001);
    Op(DvdOperation::EjectEnd);
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x18, 0}}), Sent());
    EXPECT_TRUE(Has(Reports(), DvdReport::PoweredOff));
    EXPECT_EQ(DvdState::PowerOffCheck, bridge->State());
}

// A disc sticking out of the slot (or on its way): the loader is asked
// about again a second after each answer, not at once.
TEST_F(DvdBridgeScript, TheLoaderOfADiscInTheSlotsWayIsAskedAgainAfterASecond)
{
    for (const BYTE loader : {1, 2, 3}) {
        SCOPED_TRACE(static_cast<int>(loader));
        Reply(0x19, {0, loader});
        bridge->Execute();
        EXPECT_TRUE(Sent().empty());
        clock.Advance(1001);
        bridge->Execute();
        EXPECT_EQ((std::vector<Bytes>{{kQuery, 0x19, 0}}), Sent());
    }
}

TEST_F(DvdBridgeScript, EjectGoesThroughThePreEjectCheck)
{
    Reply(0x18, {1}, kControl); // the deck is on
    Op(DvdOperation::Loader, static_cast<LPARAM>(DvdLoaderOperation::Eject));
    EXPECT_EQ(DvdState::PreEject, bridge->State());
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kSetup, 0xB1, 3}}), Sent());
    clock.Advance(501);
    bridge->Execute();
    EXPECT_EQ((std::vector<Bytes>{{kSetup, 0xB1, 3}}), Sent()); // asked again
    Reply(0xB1, {3}, kSetup);
    EXPECT_EQ(0, bridge->Execute());
    EXPECT_EQ(DvdState::Idle, bridge->State());
    const auto controls = driver->CallsOf(platform::RecordingDevice::CallKind::IoControl);
    ASSERT_EQ(1u, controls.size());
    EXPECT_EQ(static_cast<DWORD>(DvdIoctl::Eject), controls[0].code);
}

// The model lets the deck go as the source is left: the deck is switched
// off, and the detach that follows cleans the bridge up, its record reset.
// Whichever comes first (the deck's power-off answer, the clean-up, the
// eject asked by the tilt), a deck that is off or not known to be on takes
// the eject at once: an off deck never confirms the pre-eject check.
TEST_F(DvdBridgeScript, AnEjectAfterTheDeckWasSwitchedOffAndLetGoSendsTheDiscOut)
{
    //   O the deck answers that it is off
    //   C the clean-up of the detach
    //   E the eject asked
    for (const char* order : {"OCE", "COE", "CEO", "OEC", "EOC", "ECO"}) {
        SCOPED_TRACE(order);
        bridge->Cleanup(0, 0);
        DiscInformation(5);
        Reply(0x18, {1}, kControl); // on, playing the disc
        bridge->Activate(FALSE);
        ASSERT_EQ(1, Count(Sent(), {kControl, 0x18, 0})) << "the deck is switched off";
        driver->ClearCalls();
        for (const char* step = order; *step; ++step) {
            switch (*step) {
            case 'O':
                Reply(0x18, {0}, kControl);
                break;
            case 'C':
                bridge->Cleanup(0, 0);
                break;
            case 'E':
                Op(DvdOperation::Loader, static_cast<LPARAM>(DvdLoaderOperation::Eject));
                break;
            }
            bridge->Execute();
        }
        const auto controls = driver->CallsOf(platform::RecordingDevice::CallKind::IoControl);
        EXPECT_EQ(1, std::count_if(controls.begin(), controls.end(), [](const auto& call) {
                      return call.code == static_cast<DWORD>(DvdIoctl::Eject);
                  }));
        EXPECT_NE(DvdState::PreEject, bridge->State());
    }
}

TEST_F(DvdBridgeScript, PowerOffIsRepeatedUntilTheDeckIsOff)
{
    Op(DvdOperation::Power, 0);
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x18, 0}}), Sent());
    EXPECT_EQ(1, bridge->Execute());
    EXPECT_TRUE(Sent().empty());
    clock.Advance(2001);
    EXPECT_EQ(1, bridge->Execute());
    EXPECT_EQ((std::vector<Bytes>{{kControl, 0x18, 0}}), Sent());
    Reply(0x18, {0}, kControl);
    EXPECT_EQ(0, bridge->Execute());
    EXPECT_EQ(DvdState::Running, bridge->State());
}

TEST_F(DvdBridgeScript, EachLaneSendsAgainUntilAnswered)
{
    DiscInformation(4);
    Sent();
    const struct {
        const char* name;
        std::function<void()> start;
        Bytes first;  // sent at once
        Bytes again;  // sent when no answer came
        DWORD waitMs; // after this long
        int lane;
    } cases[] = {
        // The setup lane's repeat is the query of the highlight mode; the
        // lane is then free.
        {"setup", [&] { Op(DvdOperation::RootMenu, 1); }, {kControl, 0x31, 1}, {kQuery, 0x31}, 1000, -1},
        {"query", [&] { Op(DvdOperation::RepeatAll); }, {kControl, 0x40, 1}, {kControl, 0x40, 1}, 1000, 4},
        // The name list asks the same name again: it moves on only when
        // the name came.
        {"list", [&] { Op(DvdOperation::Names); }, {kQuery, 0x5A, 0}, {kQuery, 0x5A, 0}, 200, 2},
        {"main",
         [&] {
             Op(DvdOperation::Play, 1);
             bridge->Pause();
         },
         {kControl, 0x21},
         {kQuery, 0x20},
         1000,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        bridge->Execute();
        std::vector<Bytes> sent = Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(c.first, sent.back());
        clock.Advance(c.waitMs - 10);
        bridge->Execute();
        bridge->Execute();
        EXPECT_TRUE(Sent().empty());
        clock.Advance(20);
        bridge->Execute();
        bridge->Execute();
        sent = Sent();
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(c.again, sent[0]);
        if (c.lane >= 0) {
            EXPECT_NE(0, bridge->LaneAction(c.lane));
        }
        bridge->Stop();
        Sent();
    }
}

TEST_F(DvdBridgeScript, TheMenuOfAMovieDiscIsAskedForFiveTimesMore)
{
    DiscInformation(8); // a data disc of movie files
    ASSERT_EQ(static_cast<int>(DvdDisc::MovieFiles), bridge->DeckWord(DvdWord::DiscType));
    Sent();
    Op(DvdOperation::RootMenu, 1);
    int sent = 0;
    for (int i = 0; i < 10; ++i) {
        bridge->Execute();
        sent += Count(Sent(), {kControl, 0x31, 1});
        clock.Advance(1001);
    }
    EXPECT_EQ(6, sent);
    EXPECT_EQ(0, bridge->LaneAction(1));
}

// An eject on its way (the screen leaving as the disc goes out) keeps the
// deck on, with or without a disc it knows.
TEST_F(DvdBridgeScript, LeavingTheSourceSwitchesTheDeckOffUnlessItIsHeld)
{
    const struct {
        bool disc;
        bool hold;
        bool eject;
        bool off;
        DvdState after;
    } cases[] = {{true, false, false, true, DvdState::PowerOffCheck},
                 {true, true, false, false, DvdState::Running},
                 {false, false, false, false, DvdState::Running},
                 {true, false, true, false, DvdState::PreEject},
                 {false, false, true, false, DvdState::PreEject}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.disc << c.hold << c.eject);
        bridge->Cleanup(0, 0);
        if (c.disc)
            DiscInformation(5);
        if (c.hold)
            Op(DvdOperation::PowerHold, 1);
        if (c.eject) {
            Reply(0x18, {1}, kControl); // the deck that is on confirms first
            Op(DvdOperation::Loader, static_cast<int>(DvdLoaderOperation::Eject));
        }
        Sent();
        bridge->Activate(FALSE);
        EXPECT_EQ(c.off, Count(Sent(), {kControl, 0x18, 0}) == 1);
        EXPECT_EQ(c.after, bridge->State());
    }
}

TEST_F(DvdBridgeScript, NextGivesUpAfterItsSixthResend)
{
    DiscInformation(5);
    Sent();
    Op(DvdOperation::NextTrack, 0);
    int commands = Count(Sent(), {kControl, 0x24});
    for (int i = 0; i < 10; ++i) {
        clock.Advance(5001); // the wait for an answer is over: not a code
        bridge->Execute();
        bridge->Execute();
        commands += Count(Sent(), {kControl, 0x24});
    }
    EXPECT_EQ(7, commands);
    EXPECT_EQ(0, bridge->LaneAction(0));
}

// The data disc's browse tree: the disc walk, a folder's files one by one,
// playing a file of the current folder or of another.
class DvdBridgeDataDisc : public DvdBridgeScript {
protected:
    void SetUp() override
    {
        DvdBridgeScript::SetUp();
        root.reset(static_cast<DVDFolderNode*>(bridge->GetRoot()));
        DiscInformation(8, 3);
        Sent();
        Reports();
    }
    void TearDown() override
    {
        bridge->Cleanup(0, 0);
        root.reset();
        DvdBridgeScript::TearDown();
    }
    // The worker's rounds, the scripted deck answering what was sent.
    void Rounds(int count)
    {
        for (int i = 0; i < count; ++i) {
            bridge->Execute();
            for (const Bytes& body : Sent())
                Answer(body, 8, 3);
            clock.Advance(20);
        }
    }
    // Requests the folder's entries until it is complete.
    void Fill(DVDFolderNode* node)
    {
        for (int entry = 0; entry < 20 && !node->IsComplete(); ++entry) {
            ASSERT_EQ(1, bridge->Request(node, 0));
            bool ended = false;
            for (int round = 0; round < 10 && !ended; ++round) {
                Rounds(1);
                ended = Has(Reports(), DvdReport::ListEnded);
            }
            ASSERT_TRUE(ended) << entry;
            EXPECT_EQ(node, bridge->TakeRequest(node));
        }
        EXPECT_TRUE(node->IsComplete());
    }
    static std::vector<std::u16string> Texts(const DVDFolderNode* node)
    {
        std::vector<std::u16string> texts;
        for (int i = 0; i < node->TextCount(); ++i)
            texts.emplace_back(node->Text(i).Text());
        return texts;
    }
    DVDFolderNode* Child(CDataNode* node, int index) { return static_cast<DVDFolderNode*>(node->ChildAt(index)); }

    std::unique_ptr<DVDFolderNode> root;
};

TEST_F(DvdBridgeDataDisc, TheDiscWalkBuildsTheFoldersAndFindsWhatPlays)
{
    EXPECT_EQ(DvdState::Running, bridge->State());
    EXPECT_EQ(0, root->FolderId());
    EXPECT_EQ(2, root->Expected());      // MOVIES and its file
    ASSERT_EQ(1, root->GetChildCount()); // the orphan is left out
    DVDFolderNode* movies = Child(root.get(), 0);
    EXPECT_EQ(std::u16string(u"MOVIES"), movies->GetName().Text());
    EXPECT_EQ(1, movies->FolderId());
    // The folder id the deck gave twice makes two nodes.
    ASSERT_EQ(2, movies->GetChildCount());
    EXPECT_EQ(std::u16string(u"영화"), Child(movies, 0)->GetName().Text());
    EXPECT_EQ(std::u16string(u"AGAIN"), Child(movies, 1)->GetName().Text());
    EXPECT_EQ(2, Child(movies, 0)->FolderId());
    EXPECT_EQ(2, Child(movies, 1)->FolderId());
    // The content replies: folder 1, entry 1, the file's name.
    EXPECT_EQ(movies, bridge->Browse().CurrentNode());
    EXPECT_EQ(1, bridge->PlayTarget());
    EXPECT_EQ(std::u16string(u"PLAYING.MP4"), bridge->FileName().Text());
    EXPECT_EQ(static_cast<int>(DvdDisc::MovieFiles), bridge->DeckWord(DvdWord::DiscType));
}

TEST_F(DvdBridgeDataDisc, ARequestFillsAFoldersFilesOneByOne)
{
    Fill(root.get());
    EXPECT_EQ((std::vector<std::u16string>{u"ROOT.MP3"}), Texts(root.get()));
    DVDFolderNode* movies = Child(root.get(), 0);
    Fill(movies);
    EXPECT_EQ((std::vector<std::u16string>{u"MOVIE.AVI", u"v1.0\\CLIP", u"clip.wmv"}), Texts(movies));
    Fill(Child(movies, 0));
    EXPECT_EQ((std::vector<std::u16string>{u"바다.mp4"}), Texts(Child(movies, 0)));
    EXPECT_EQ(0, bridge->LaneAction(5));
}

TEST_F(DvdBridgeDataDisc, AMovieFileOfTheCurrentFolderPlaysByItsEntryNumber)
{
    DVDFolderNode* movies = Child(root.get(), 0);
    Fill(movies);
    Rounds(5);
    Sent();
    // Index -3 is the first file: entry 3 after the parent entry and the
    // two folders. A movie sets the deck's movie mode first.
    EXPECT_EQ(-1, bridge->Play(movies, -3, 0));
    std::vector<Bytes> sent = Sent();
    bridge->Execute();
    for (Bytes& body : Sent())
        sent.push_back(body);
    const std::vector<Bytes> movie{{kSetup, 0xE1, 0, 0}, {kControl, 0x20, 2, 0, 3}};
    EXPECT_EQ(movie, sent);
    EXPECT_EQ(std::u16string(u"MOVIE.AVI"), bridge->FileName().Text());
    EXPECT_EQ(static_cast<int>(DvdDisc::MovieFiles), bridge->DeckWord(DvdWord::DiscType));

    // A last dot before the last backslash is no extension: nothing plays
    // (the play only resumes); neither does an index beyond the files.
    for (const int index : {1, 3}) {
        SCOPED_TRACE(index);
        Rounds(300);
        Sent();
        bridge->Play(movies, index, 0);
        bridge->Execute();
        const std::vector<Bytes> resumed = Sent();
        EXPECT_EQ(0, Count(resumed, {kSetup, 0xE1, 0, 0}));
        EXPECT_EQ(0, static_cast<int>(std::count_if(resumed.begin(), resumed.end(), [](const Bytes& b) {
                      return b.size() == 5 && b[0] == kControl && b[1] == 0x20 && b[2] == 2;
                  })));
    }
}

TEST_F(DvdBridgeDataDisc, AFileOfAnotherFolderIsPlayedAfterTheDeckEntersIt)
{
    DVDFolderNode* movies = Child(root.get(), 0);
    DVDFolderNode* sea = Child(movies, 0);
    Fill(movies);
    Fill(sea);
    Rounds(5);
    Sent();
    bridge->Play(sea, 0, 0);
    EXPECT_EQ(1, Count(Sent(), {kControl, 0x50, 0, 0, 2}));
    EXPECT_EQ(static_cast<int>(DvdAction::Sent), bridge->LaneAction(0));
    // A reply for another folder does not play.
    Reply(0x50, {0, 0, 1, 2, 0, 5});
    bridge->Execute();
    EXPECT_EQ(0, Count(Sent(), {kControl, 0x20, 2, 0, 1}));
    // The deck is in folder 2: its first file is entry 1, after the
    // parent entry.
    Reply(0x50, {0, 0, 2, 2, 0, 2});
    EXPECT_EQ(sea, bridge->Browse().CurrentNode());
    EXPECT_EQ(std::u16string(u"바다.mp4"), bridge->FileName().Text());
    EXPECT_EQ(2, bridge->DeckWord(DvdWord::TrackCount));
    bridge->Execute();
    EXPECT_EQ(1, Count(Sent(), {kControl, 0x20, 2, 0, 1}));
}

TEST_F(DvdBridgeDataDisc, TheTrackNumberCountsTheRootsFilesFrom0AndAFoldersAfterItsParentEntry)
{
    Reply(0x21, {0, 4, 0, 0, 1}); // the deck plays entry 4
    const struct {
        DVDFolderNode* node;
        int trackNumber;
    } cases[] = {{root.get(), 4}, {Child(root.get(), 0), 3}};
    for (const auto& c : cases) {
        ASSERT_EQ(1, bridge->SetCurrentNode(c.node));
        XxTargetInfo info;
        ASSERT_EQ(1, bridge->GetTargetInfo(0, &info));
        EXPECT_EQ(c.trackNumber, info.trackNumber);
    }
}

// What plays is told to the model as a file of the deck's folder: the
// deck's number less the folder's sub-folders and, below the root, its
// parent entry; a number before the files is none.
TEST_F(DvdBridgeDataDisc, ThePlayingTargetIsTheFileOfTheDecksNumber)
{
    DVDFolderNode* movies = Child(root.get(), 0);
    const struct {
        DVDFolderNode* node;
        BYTE track;
        int file;
    } cases[] = {{root.get(), 1, 0}, {root.get(), 0, -1}, {movies, 3, 0}, {movies, 5, 2}, {movies, 2, -1}};
    for (const auto& c : cases) {
        ASSERT_EQ(1, bridge->SetCurrentNode(c.node));
        Reply(0x21, {0, c.track, 0, 0, 1});
        CDataNode* node = nullptr;
        int index = -2;
        ASSERT_EQ(1, bridge->GetPlayingTarget(root.get(), &node, &index));
        EXPECT_EQ(c.node, node);
        EXPECT_EQ(c.file, index) << static_cast<int>(c.track);
    }
}

TEST_F(DvdBridgeDataDisc, TheNameListAsksEachNameOnceAnsweredAndAgainWhenNot)
{
    Op(DvdOperation::Names);
    std::vector<int> asked;
    for (int round = 0; round < 40; ++round) {
        bridge->Execute();
        for (const Bytes& body : Sent()) {
            if (body.size() != 3 || body[1] != 0x5A)
                continue;
            asked.push_back(body[2]);
            // The first question goes unanswered once.
            if (asked.size() > 1)
                Reply(0x5A, WithWide({body[2], 1}, u"이름" + std::u16string(1, u'0' + body[2]), 7));
        }
        clock.Advance(100);
    }
    EXPECT_EQ((std::vector<int>{0, 0, 1, 2, 3, 4, 5}), asked);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(u"이름" + std::u16string(1, static_cast<char16_t>(u'0' + i)), bridge->Name(i).Text()) << i;
    EXPECT_EQ(0, bridge->LaneAction(2));
}

} // namespace

namespace {

// The bridge's browse tree against the simulated deck with a data disc in:
// folders in name order numbered depth first, names in code page 949 or,
// when they do not fit it, in UTF-16.
class DvdBridgeDataDeck : public DvdBridgeDeck {
protected:
    void SetUp() override
    {
        DvdBridgeDeck::SetUp();
        std::filesystem::remove(disc + "/disc.txt");
        for (const char* folder : {"A/B/C", "A/D", "음악"})
            std::filesystem::create_directories(disc + "/" + folder);
        for (const char* file : {"A/B/C/deep.wav", "A/B/C/next.wav", "first.wav"})
            Write(file);
        for (const char* file : {"A/D/사진.JPG", "음악/노래 😀.mp3", "notes.txt", "A/v1.0"})
            std::ofstream(disc + "/" + file) << "x";
    }
    void TearDown() override
    {
        if (bridge)
            bridge->Cleanup(0, 0);
        root.reset();
        DvdBridgeDeck::TearDown();
    }
    void Write(const std::string& file, int tenths = 200)
    {
        platform::media::MediaWriteSpec spec;
        spec.container = "wav";
        spec.audioCodec = "pcm_s16le";
        spec.sampleRate = 8000;
        spec.channels = 1;
        spec.frames = tenths;
        std::string error;
        ASSERT_TRUE(platform::media::WriteMedia(disc + "/" + file, spec, &error)) << error;
    }
    // The deck's disc walk after it loaded the disc.
    void Walk()
    {
        Make();
        root.reset(static_cast<DVDFolderNode*>(bridge->GetRoot()));
        InsertDisc();
        bridge->Connect(0, 0);
        ASSERT_TRUE(RunUntil(DvdState::Running, 20000));
        bridge->Initialize(0, 0);
        Pass(IxDVDBridge::kIntervalMs);
        ASSERT_TRUE(RunUntil(DvdState::Running, 60000));
        Reports();
    }
    void Rounds(int count)
    {
        for (int i = 0; i < count; ++i) {
            Pass(IxDVDBridge::kIntervalMs);
            Round();
        }
    }
    // Requests the folder's entries until it is complete.
    void Fill(DVDFolderNode* node)
    {
        for (int entry = 0; entry < 20 && !node->IsComplete(); ++entry) {
            ASSERT_EQ(1, bridge->Request(node, 0));
            bool ended = false;
            for (int round = 0; round < 50 && !ended; ++round) {
                Rounds(1);
                ended = Has(Reports(), DvdReport::ListEnded);
            }
            ASSERT_TRUE(ended) << entry;
            bridge->TakeRequest(node);
        }
        EXPECT_TRUE(node->IsComplete());
    }
    static std::u16string Name(CDataNode* node) { return node->GetName().Text(); }
    static DVDFolderNode* Child(CDataNode* node, int index)
    {
        return static_cast<DVDFolderNode*>(node->ChildAt(index));
    }
    // Rounds until the deck plays the file and the bridge tells its number;
    // what the bridge tells the model then.
    XxTargetInfo PlayedUntil(const std::string& file, int number)
    {
        XxTargetInfo info;
        for (int i = 0; i < 200; ++i) {
            Rounds(1);
            info = XxTargetInfo{};
            bridge->GetTargetInfo(0, &info);
            if (deck->Describe().find("file " + file) != std::string::npos && info.trackNumber == number)
                break;
        }
        EXPECT_NE(std::string::npos, deck->Describe().find("file " + file)) << deck->Describe();
        return info;
    }

    std::unique_ptr<DVDFolderNode> root;
};

} // namespace

TEST_F(DvdBridgeDataDeck, TheWalkBuildsTheDiscsFoldersAndTheFirstFilePlays)
{
    Walk();
    EXPECT_EQ(0, root->FolderId());
    EXPECT_EQ(3, root->Expected()); // A, 음악, first.wav
    ASSERT_EQ(2, root->GetChildCount());
    DVDFolderNode* a = Child(root.get(), 0);
    EXPECT_EQ(u"A", Name(a));
    ASSERT_EQ(2, a->GetChildCount());
    EXPECT_EQ(u"B", Name(Child(a, 0)));
    EXPECT_EQ(u"C", Name(Child(Child(a, 0), 0)));
    EXPECT_EQ(u"D", Name(Child(a, 1)));
    EXPECT_EQ(u"음악", Name(Child(root.get(), 1)));
    // Depth first: A 1, B 2, C 3, D 4, 음악 5.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}),
              (std::vector<int>{a->FolderId(), Child(a, 0)->FolderId(), Child(Child(a, 0), 0)->FolderId(),
                                Child(a, 1)->FolderId(), Child(root.get(), 1)->FolderId()}));
    // The deck plays the root's file, entry 2 there after its two folders;
    // the disc is mixed.
    EXPECT_EQ(root.get(), bridge->Browse().CurrentNode());
    EXPECT_EQ(2, bridge->PlayTarget());
    EXPECT_EQ(u"first.wav", std::u16string(bridge->FileName().Text()));
    EXPECT_EQ(static_cast<int>(DvdDisc::MixedFiles), bridge->DeckWord(DvdWord::DiscType));
}

TEST_F(DvdBridgeDataDeck, AFolderFillsWithItsFilesInEitherEncoding)
{
    Walk();
    const struct {
        DVDFolderNode* node;
        std::vector<std::u16string> files;
    } cases[] = {
        {root.get(), {u"first.wav"}},
        {Child(Child(Child(root.get(), 0), 0), 0), {u"deep.wav", u"next.wav"}},
        {Child(Child(root.get(), 0), 1), {u"사진.JPG"}},
        {Child(root.get(), 1), {u"노래 😀.mp3"}}, // not in code page 949
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.node->FolderId()));
        Fill(c.node);
        std::vector<std::u16string> files;
        for (int i = 0; i < c.node->TextCount(); ++i)
            files.emplace_back(c.node->Text(i).Text());
        EXPECT_EQ(c.files, files);
    }
}

TEST_F(DvdBridgeDataDeck, AFileThreeFoldersDownPlaysAfterTheDeckEntersItsFolder)
{
    Walk();
    DVDFolderNode* c = Child(Child(Child(root.get(), 0), 0), 0);
    Fill(c);
    Rounds(5);
    EXPECT_EQ(-1, bridge->Play(c, 1, 0));
    for (int i = 0; i < 100 && deck->Describe().find("file A/B/C/next.wav") == std::string::npos; ++i)
        Rounds(1);
    EXPECT_NE(std::string::npos, deck->Describe().find("file A/B/C/next.wav")) << deck->Describe();
    EXPECT_EQ(c, bridge->Browse().CurrentNode());
    EXPECT_EQ(u"next.wav", std::u16string(bridge->FileName().Text()));
    // The deck counts the file after C's parent entry: entry 2 of 3. The
    // model is told the second of C's two files, without the parent entry.
    EXPECT_EQ(2, bridge->PlayTarget());
    const XxTargetInfo info = PlayedUntil("A/B/C/next.wav", 1);
    EXPECT_EQ(1, info.trackNumber);
    EXPECT_EQ(2, info.trackCount);
}

// A root of three songs: the second chosen is told as the second of three.
TEST_F(DvdBridgeDataDeck, TheSecondOfTheRootsThreeSongsIsTheSecondOfThree)
{
    std::filesystem::remove_all(disc);
    std::filesystem::create_directories(disc);
    for (const char* file : {"1.wav", "2.wav", "3.wav"})
        Write(file);
    Walk();
    Fill(root.get());
    Rounds(5);
    EXPECT_EQ(-1, bridge->Play(root.get(), 1, 0));
    const XxTargetInfo info = PlayedUntil("2.wav", 1);
    EXPECT_EQ(1, info.trackNumber);
    EXPECT_EQ(3, info.trackCount);
    EXPECT_EQ(root.get(), bridge->Browse().CurrentNode());
}

// A mixed root whose first two songs are short: the deck plays on to the
// third by itself, and the bridge tells it as the third of the root's files.
TEST_F(DvdBridgeDataDeck, TheFileTheDeckPlaysOnToOnAMixedDiscIsTheOneTold)
{
    std::filesystem::remove_all(disc);
    std::filesystem::create_directories(disc);
    Write("1.wav", 20);
    Write("2.wav", 20);
    Write("3.wav", 1200);
    std::ofstream(disc + "/4.jpg") << "x";
    Walk();
    ASSERT_EQ(static_cast<int>(DvdDisc::MixedFiles), bridge->DeckWord(DvdWord::DiscType));
    Fill(root.get());
    XxTargetInfo info;
    for (int i = 0; i < 1000 && (deck->Describe().find("file 3.wav") == std::string::npos || info.trackNumber != 2);
         ++i) {
        Rounds(1);
        info = XxTargetInfo{};
        bridge->GetTargetInfo(0, &info);
    }
    ASSERT_NE(std::string::npos, deck->Describe().find("file 3.wav")) << deck->Describe();
    EXPECT_EQ(2, info.trackNumber);
    CDataNode* node = nullptr;
    int index = -1;
    EXPECT_EQ(1, bridge->GetPlayingTarget(root.get(), &node, &index));
    EXPECT_EQ(root.get(), node);
    EXPECT_EQ(2, index);
}

// The worker sleeps without end only when nothing is left: a folder asked
// for on an idle deck keeps it coming round until the folder's files came.
TEST_F(DvdBridgeDataDeck, AFolderAskedOnAnIdleDeckKeepsTheWorkerComingRound)
{
    Walk();
    for (int round = 0; round < 500 && bridge->IdleWaitMs() != INFINITE; ++round)
        Rounds(1);
    ASSERT_EQ(INFINITE, bridge->IdleWaitMs());
    DVDFolderNode* c = Child(Child(Child(root.get(), 0), 0), 0);
    for (int entry = 0; entry < 5 && !c->IsComplete(); ++entry) {
        ASSERT_EQ(1, bridge->Request(c, 0));
        bool ended = false;
        for (int round = 0; round < 50 && !ended; ++round) {
            // Request woke the worker; each later round comes by the wait.
            Rounds(1);
            ended = Has(Reports(), DvdReport::ListEnded);
            if (!ended) {
                ASSERT_NE(INFINITE, bridge->IdleWaitMs()) << entry << " " << round;
            }
        }
        ASSERT_TRUE(ended) << entry;
        bridge->TakeRequest(c);
    }
    EXPECT_EQ(2, c->TextCount());
}

// A disc read after another without the bridge's clean-up between them (the
// model still connected to the deck sends the disc page's read): the read
// asks the new disc for all it tells, and ends. Kept, the first disc's folder
// count made the walk ask for folders the second disc has not, which the deck
// never answers; its track counts and length stood for the second disc's.
TEST_F(DvdBridgeDataDeck, ADiscReadAfterAnotherIsReadAsItselfAndEnds)
{
    const std::string second = unit.Host("second");
    std::filesystem::create_directories(second);
    const struct {
        const char* name;
        const char* text; // the second disc's disc.txt, none for data
        int files;
        int titleCount;
        int trackCount;
    } cases[] = {
        {"a CD of two tracks after a data disc", "kind cd\n", 2, 0, 2},
        {"a data disc of one folder after one of six", nullptr, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(second);
        std::filesystem::create_directories(second);
        if (c.text)
            std::ofstream(second + "/disc.txt") << c.text;
        for (int i = 1; i <= c.files; ++i) {
            platform::media::MediaWriteSpec spec;
            spec.container = "wav";
            spec.audioCodec = "pcm_s16le";
            spec.sampleRate = 8000;
            spec.channels = 1;
            spec.frames = 300; // 30 s
            std::string error;
            ASSERT_TRUE(platform::media::WriteMedia(second + "/" + std::to_string(i) + ".wav", spec, &error)) << error;
        }
        deck = sim::CDvdDeck::Install();
        Walk();
        ASSERT_EQ(6, bridge->DeckWord(DvdWord::TitleCount));
        bridge->SetOperation(static_cast<int>(DvdOperation::Loader), static_cast<int>(DvdLoaderOperation::Eject));
        ASSERT_TRUE(RunUntil(DvdState::Idle, 5000));
        Pass(sim::CDvdDeck::kEjectMs);
        std::string error;
        ASSERT_TRUE(deck->Remove(&error)) << error;
        ASSERT_TRUE(deck->Insert(second, &error)) << error;
        Pass(sim::CDvdDeck::kLoadMs);
        Rounds(5);
        Reports();
        bridge->Initialize(0, 0);
        bool done = false;
        for (int t = 0; t <= 30000 && !done; t += IxDVDBridge::kIntervalMs) {
            Rounds(1);
            done = bridge->State() == DvdState::Running && Has(Reports(), DvdReport::DiscInfoDone);
        }
        ASSERT_TRUE(done) << "state " << static_cast<int>(bridge->State());
        EXPECT_EQ(c.titleCount, bridge->DeckWord(DvdWord::TitleCount));
        EXPECT_EQ(c.trackCount, bridge->DeckWord(DvdWord::TrackCount));
        XxTargetInfo info;
        bridge->GetTargetInfo(static_cast<int>(BridgeReport::InfoChanged), &info);
        EXPECT_EQ(c.trackCount, info.trackCount);
        bridge->Cleanup(0, 0);
        root.reset();
        bridge.reset();
    }
}
