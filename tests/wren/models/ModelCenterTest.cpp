// The application's model center on the simulated board: the micom's status
// block (read, checksum accepted or refused, defaults, send), the text
// block, the audio processor's source switches, volumes and device mute
// with their exact bytes and waits, the amplifier mute line, the second
// zone, the camera audio, the records and the devices it registers.
#include "Source/models/ModelCenter.h"
#include "Source/base/ModelCodes.h"

#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/UnitLink.h"
#include "Source/models/StorageWatcher.h"
#include "platform/io/File.h"
#include "platform/io/RawDisk.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/micom/Micom.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace modeltest;
using Bytes = std::vector<BYTE>;

// Reads the 32-bit word that starts at a byte offset of a status block, through the platform's
// raw-word reader; offsets need not be aligned, so B0_FMFREQUENCY + 4 reads the next word of that
// list.
DWORD WordAt(const BYTE* block, DWORD offset)
{
    return platform::GetRawWord(block + offset);
}

// Takes the block by value and writes the simulated micom's checksum of it at the checksum offset,
// so the caller's block stays as it was and can still serve as the block with a wrong sum.
sim::CMicom::Block0 WithSum(sim::CMicom::Block0 block)
{
    platform::PutRawWord(block.data() + kMicomBlock0SumOffset, sim::CMicom::Block0Sum(block));
    return block;
}

// Installs the simulated micom, audio processor and connection status before any test runs; a test
// creates the center itself through Create, so a test can first put a stored block or a failing
// call in place.
class ModelCenterTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
    }
    void TearDown() override
    {
        // Only tests that called Create have a center; Destroy runs before the pointer is dropped.
        if (center) {
            center->Destroy();
            center.reset();
        }
        // Teardown closes the unit link's devices and resets the state writer before the
        // simulations are uninstalled, in the reverse order of SetUp's installs.
        SetBareModelSource(nullptr);
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
        ModelFixture::TearDown();
    }
    // As the kernel application object does it: the main window's drivers
    // are open, the center starts muted and is created.
    CModelCenter& Create()
    {
        // The devices open first: Create reads the micom's blocks through the unit link's handles.
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        center->SetInitialMute(TRUE);
        // EXPECT rather than ASSERT, so the reference comes back even when Create fails and the
        // case can check the defaults it left.
        EXPECT_TRUE(center->Create());
        return *center;
    }
    // The audio processor's calls since the last look, as "code in-bytes".
    std::vector<std::pair<AudioIoctl, Bytes>> AudioCalls()
    {
        std::vector<std::pair<AudioIoctl, Bytes>> out;
        for (const auto& call : audio->Calls())
            out.emplace_back(static_cast<AudioIoctl>(call.code), call.input);
        // Clearing the record after copying it makes each call return only what happened since the
        // one before; a call whose result is dropped serves as a reset.
        audio->ClearRecord();
        return out;
    }

    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::unique_ptr<CModelCenter> center;
    Log log;
};

using Calls = std::vector<std::pair<AudioIoctl, Bytes>>;

// Each case creates a fresh center on its own stored block. The check value is the sum when it is
// taken, -1 when it is refused or the read fails, and 0 for an all-zero block; the volume is 4000
// from the block, else the default 2500.
TEST_F(ModelCenterTest, StatusBlockIsTakenOnlyWithItsChecksumElseTheDefaultsFillIt)
{
    // A block with every byte 0xAB: what the defaults do not name is kept.
    sim::CMicom::Block0 pattern;
    // Every byte is 0xAB, so any byte the defaults leave alone shows up in the checks below.
    pattern.fill(0xAB);
    platform::PutRawWord(pattern.data() + B0_VOLUME, 4000);
    // The sum of the pattern as it stands; WithSum stores this same sum, so it is the expected
    // check value and the number in the debug line.
    const int sum = static_cast<int>(sim::CMicom::Block0Sum(pattern));
    struct Case {
        const char* name;
        sim::CMicom::Block0 stored;
        bool failRead;
        int check;
        bool defaults;
        int volume;
    } cases[] = {
        {"checksum right", WithSum(pattern), false, sum, false, 4000},
        {"checksum wrong", pattern, false, -1, true, 2500},
        {"all zero", sim::CMicom::Block0{}, false, 0, true, 2500},
        {"read fails", WithSum(pattern), true, -1, true, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        micom->PutBlock0(c.stored);
        // Only the next ReadBlock0 fails, so the block stored with the right sum is never read.
        if (c.failRead)
            micom->FailNext(static_cast<DWORD>(MicomIoctl::ReadBlock0), ERROR_GEN_FAILURE);
        platform::DebugCapture debug;
        Create();
        EXPECT_EQ(GetBlock0CheckValue(), c.check);
        const BYTE* block = GetBlock0();
        ASSERT_NE(block, nullptr);
        if (!c.defaults) {
            // Only the bytes before the checksum offset are compared; the sum's own bytes are
            // checked through the check value.
            EXPECT_EQ(0, std::memcmp(block, c.stored.data(), kMicomBlock0SumOffset));
            EXPECT_TRUE(debug.Contains(Say("CModelCenter::Create()   CheckSum ", sum) + " \n\r "));
        } else {
            // Nothing read: the kept bytes are those of a new center.
            const BYTE kept = c.failRead ? 0 : c.stored[44];
            if (c.failRead) {
                EXPECT_TRUE(debug.Contains("ERROR : CModelCenter::Create() : Failed read Block0 registry.."));
            }
            // The named fields.
            EXPECT_EQ(WordAt(block, B0_CLEANUP), 0u);
            EXPECT_EQ(WordAt(block, B0_VOLUME), 2500u);
            EXPECT_EQ(WordAt(block, B0_SECONDVOLUME), 5000u);
            EXPECT_EQ(WordAt(block, B0_GUIDANCE), 3u);
            EXPECT_EQ(WordAt(block, B0_SECONDMUTE), 0u);
            EXPECT_EQ(block[36], 1);
            EXPECT_EQ(block[B0_REARVIEW], 1);
            EXPECT_EQ(WordAt(block, B0_NAVIWORD), 0xFFFFFFFEu);
            EXPECT_EQ(WordAt(block, B0_FMFREQUENCY), 8910u);
            EXPECT_EQ(WordAt(block, B0_FMFREQUENCY + 4), 8810u);
            EXPECT_EQ(WordAt(block, B0_FMFREQUENCY + 8), 8750u);
            EXPECT_EQ(WordAt(block, B0_AMFREQUENCY), 603u);
            EXPECT_EQ(WordAt(block, B0_AMFREQUENCY + 4), 891u);
            EXPECT_EQ(WordAt(block, B0_AMFREQUENCY + 8), 639u);
            EXPECT_EQ(WordAt(block, B0_DMBCHANNEL), 0xFFFFFFFFu);
            EXPECT_EQ(WordAt(block, B0_DABCHANNEL), 0xFFFFFFFFu);
            // Every other byte the defaults write is zero; the rest is kept.
            for (DWORD i = 0; i < kMicomBlock0SumOffset; ++i) {
                // The ranges the defaults do not write; a default written into one of them breaks
                // the "checksum wrong" case.
                const bool keptByte = (i >= 44 && i < 64) || (i >= 73 && i < 76) || i >= 124;
                if (keptByte) {
                    EXPECT_EQ(block[i], kept) << i;
                }
            }
            EXPECT_EQ(block[40], 0);
            EXPECT_EQ(block[76], 0);
            EXPECT_EQ(block[B0_DMBMODE], 0);
        }
        // The volumes of the block reach the audio processor.
        EXPECT_EQ(center->GetVolumeLevel(), c.volume);
        // The processor takes the level divided by 200: 4000 gives 20, and 2500 gives 12 because
        // the division truncates.
        EXPECT_EQ(audio->Value(AudioIoctl::MainVolume), c.volume / 200);
        // Destroyed in the loop so the next case's Create starts without the last case's center.
        center->Destroy();
        center.reset();
    }
}

TEST_F(ModelCenterTest, SendStoresTheChecksumAndTheMicomKeepsBothBlocks)
{
    GetUnitLink().OpenDevices();
    BYTE text[kMicomTextBlockSize] = {};
    const char16_t kText[] = u"Wren 1.2";
    std::memcpy(text, kText, sizeof(kText));
    // The text ends at its terminator; byte 200 must not survive the center's write back.
    text[200] = 0x55; // after the terminator: not part of the text
    ASSERT_TRUE(GetUnitLink().m_hMicom.IoctlIn(static_cast<DWORD>(MicomIoctl::WriteTextBlock), text, sizeof(text)));
    Create();
    EXPECT_EQ(std::u16string(GetMicomText()), u"Wren 1.2");

    // A new unit's block: all zero, the defaults in memory, not trusted...
    EXPECT_EQ(GetBlock0CheckValue(), 0);
    // A change to the block in memory, so the comparison below shows that the send writes what is
    // in memory and not the defaults.
    GetBlock0()[B0_REARVIEW] = 0;
    micom->ClearRecord();
    // The send writes both blocks. The stored text is zero past the terminator, and it takes
    // exactly two micom calls.
    SendLastStatus();
    const sim::CMicom::Block0 stored = micom->StoredBlock0();
    EXPECT_EQ(0, std::memcmp(stored.data(), GetBlock0(), kMicomBlock0Size));
    EXPECT_EQ(WordAt(stored.data(), B0_CHECKSUM), sim::CMicom::Block0Sum(stored));
    const sim::CMicom::TextBlock kept = micom->StoredTextBlock();
    EXPECT_EQ(0, std::memcmp(kept.data(), kText, sizeof(kText)));
    EXPECT_EQ(kept[200], 0);
    EXPECT_EQ(micom->Calls().size(), 2u);
    // ... until the micom keeps it whole with the unit's own history.
    EXPECT_EQ(GetBlock0CheckValue(), 0);
    center->NecmicomLastStatusSend(TRUE);
    EXPECT_EQ(GetBlock0CheckValue(), static_cast<int>(sim::CMicom::Block0Sum(micom->StoredBlock0())));

    // A failed send is logged and not retried; the block in memory stays.
    micom->FailNext(static_cast<DWORD>(MicomIoctl::WriteBlock0), ERROR_TIMEOUT);
    platform::DebugCapture debug;
    SendLastStatus();
    EXPECT_TRUE(debug.Contains("ERROR: .\\Source\\Model line 1216: CNEC: NecmicomLastStatusSend 00 1460"));
}

TEST_F(ModelCenterTest, TextBlockFallsBackToTheOlderCodeAndIsEmptyWithoutEither)
{
    GetUnitLink().OpenDevices();
    BYTE text[kMicomTextBlockSize] = {'O', 0, 'l', 0, 'd', 0};
    ASSERT_TRUE(GetUnitLink().m_hMicom.IoctlIn(static_cast<DWORD>(MicomIoctl::WriteTextBlock), text, sizeof(text)));
    micom->ClearRecord();
    // The first ReadTextBlock fails, and the text still comes through the other read.
    micom->FailNext(static_cast<DWORD>(MicomIoctl::ReadTextBlock), ERROR_GEN_FAILURE);
    Create();
    EXPECT_EQ(std::u16string(GetMicomText()), u"Old");
    Bytes codes;
    for (const auto& call : micom->Calls())
        codes.push_back(static_cast<BYTE>(call.code & 0xFF));
    // The exact order of the micom calls Create makes, by the low byte of each code; adding,
    // removing or reordering a call in Create breaks this.
    EXPECT_EQ(codes, (Bytes{0x34, 0x40, 0x38, 0x2C, 0x30}));
    center->Destroy();
    center.reset();

    // Factory defaults come without a text.
    BYTE block[kMicomBlock0Size] = {};
    // DefaultBlock0 on a local buffer also empties the text GetMicomText returns, which is shared
    // state and not the buffer's.
    DefaultBlock0(block);
    EXPECT_EQ(std::u16string(GetMicomText()), u"");

    Create();
    EXPECT_EQ(std::u16string(GetMicomText()), u"Old");
    center->Destroy();
    center.reset();
    // A silent micom answers nothing: the text stays empty and the block is refused with -1.
    micom->SetSilent(true);
    Create();
    EXPECT_EQ(std::u16string(GetMicomText()), u"");
    EXPECT_EQ(GetBlock0CheckValue(), -1);
}

// Each model id and the input byte its main-zone switch sends; models that share an input switch
// to the same byte.
TEST_F(ModelCenterTest, EachModelSwitchesTheAudioProcessorToItsInput)
{
    Create();
    struct Case {
        int id;
        BYTE input;
    } cases[] = {
        {MODELID_MOVIE, 0},     {MODELID_MUSIC, 0},     {MODELID_PHOTO, 0},     {MODELID_DMB, 1},
        {MODELID_DAB, 1},       {MODELID_DVD, 2},       {MODELID_FM, 3},        {MODELID_AM, 3},
        {MODELID_TUNERLAST, 3}, {MODELID_IPODVIDEO, 4}, {MODELID_IPODAUDIO, 4}, {MODELID_AUX, 5},
        {MODELID_BLUETOOTH, 6}, {MODELID_CAMERA2, 7},   {MODELID_CAMERA1, 8},   {MODELID_BARE, 9},
        {MODELID_NAVI, 9},      {MODELID_SETTING, 9},
    };
    frametest::ActionListener changed(MCA_SOURCECHANGED);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* model = new FakeModel(c.id, &log);
        // Drops the calls left from Create and the last case.
        AudioCalls();
        const std::uint64_t start = platform::NowMs();
        center->Sources().RequestSource(model, MRF_AUDIO, ZONE_MAIN);
        // The switch waits 200 ms first; the source mute then fades up.
        Calls switches;
        // Only the source switches are kept; the fade around the switch also sends mute and volume
        // calls.
        for (const auto& call : AudioCalls()) {
            if (call.first == AudioIoctl::MainSource)
                switches.push_back(call);
        }
        EXPECT_EQ(switches, (Calls{{AudioIoctl::MainSource, Bytes{c.input}}}));
        EXPECT_GE(platform::NowMs() - start, 200u);
        // MCA_SOURCECHANGED goes through the kernel queue, so it is heard only once the queue is
        // drained, with the new owner's id as its value.
        kernel->DrainQueue();
        ASSERT_FALSE(changed.heard.empty());
        EXPECT_EQ(changed.heard.back().value, c.id);
        // The test's reference and then the list's go, so the next case starts with no model in
        // the list.
        model->Release();
        center->Models().ReleaseAllModels();
    }
    // The second zone has its own switch; DMB and DAB there are remembered.
    auto* dmb = new FakeModel(MODELID_DMB, &log);
    AudioCalls();
    center->Sources().RequestSource(dmb, MRF_AUDIO, ZONE_SECOND);
    // The second zone's request makes exactly one call, its own switch; the main zone's source is
    // left alone.
    EXPECT_EQ(AudioCalls(), (Calls{{AudioIoctl::SecondSource, Bytes{1}}}));
    EXPECT_TRUE(IsSecondZoneBroadcast());
    dmb->Release();
}

TEST_F(ModelCenterTest, DeviceMuteSendsMuteThenVolumeAndWaitsForTheTuner)
{
    Create();
    center->SetVolume(4200);
    // Each case runs on its own: an owner is set up only when one is named and is released again
    // at the end.
    struct Case {
        int owner; // main-zone audio owner
        BOOL tuning;
        BOOL on;
        Calls calls;
        // The expected time the device mute takes: 200 ms, 50 for an FM tuner that is tuning and
        // muting, 120 for an AM tuner that is tuning and unmuting; a DVD that reports tuning keeps
        // 200, so only tuner owners change it.
        std::uint64_t wait;
    } cases[] = {
        {0, FALSE, TRUE, {{AudioIoctl::Mute, {1}}, {AudioIoctl::MainVolume, {0}}}, 200},
        {0, FALSE, FALSE, {{AudioIoctl::Mute, {0}}, {AudioIoctl::MainVolume, {21}}}, 200},
        {MODELID_FM, TRUE, TRUE, {{AudioIoctl::Mute, {1}}, {AudioIoctl::MainVolume, {0}}}, 50},
        {MODELID_AM, TRUE, FALSE, {{AudioIoctl::Mute, {0}}, {AudioIoctl::MainVolume, {21}}}, 120},
        {MODELID_FM, FALSE, FALSE, {{AudioIoctl::Mute, {0}}, {AudioIoctl::MainVolume, {21}}}, 200},
        {MODELID_DVD, TRUE, TRUE, {{AudioIoctl::Mute, {1}}, {AudioIoctl::MainVolume, {0}}}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(N(c.owner) + " tuning " + N(c.tuning) + " on " + N(c.on));
        FakeModel* model = nullptr;
        if (c.owner) {
            model = new FakeModel(c.owner, &log);
            model->tuning = c.tuning;
            center->Sources().RequestSource(model, MRF_AUDIO, ZONE_MAIN);
        }
        AudioCalls();
        platform::DebugCapture debug;
        const std::uint64_t start = platform::NowMs();
        // The mute byte always goes before the volume byte; the volume is 0 when muting and the
        // level divided by 200 when unmuting, 4200 giving 21.
        EXPECT_TRUE(ModelCenterDevMute(c.on));
        EXPECT_EQ(platform::NowMs() - start, c.wait);
        EXPECT_EQ(AudioCalls(), c.calls);
        EXPECT_TRUE(debug.Contains(c.on ? "[ModelCenter] devMute() : mute=[On] \r\n"
                                        : "[ModelCenter] devMute() : mute=[Off] \r\n"));
        if (model) {
            center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_MAIN);
            model->Release();
            center->Models().ReleaseAllModels();
        }
    }
}

TEST_F(ModelCenterTest, VolumesReachTheAudioProcessorAndTheBlock)
{
    Create();
    AudioCalls();
    // 12000 is clamped to 10000, sent as 50 and stored in the block as 10000.
    center->SetVolume(12000, TRUE, TRUE);
    EXPECT_EQ(AudioCalls(), (Calls{{AudioIoctl::MainVolume, {50}}}));
    EXPECT_EQ(WordAt(GetBlock0(), B0_VOLUME), 10000u);
    // Three steps down from 10000 at 200 each gives 9400, sent as 47.
    center->StepVolume(-3);
    EXPECT_EQ(audio->Value(AudioIoctl::MainVolume), 47);
    EXPECT_EQ(WordAt(GetBlock0(), B0_VOLUME), 9400u);

    // The second zone's level is kept and sent only for a non-zero step.
    micom->ClearRecord();
    // 150 divided by 200 is step 0: nothing is sent, the block keeps the default 5000, and no
    // micom call is made.
    center->SetSecondVolume(ZONE_SECOND, 150, FALSE);
    EXPECT_EQ(audio->Value(AudioIoctl::SecondVolume), 0);
    EXPECT_EQ(WordAt(GetBlock0(), B0_SECONDVOLUME), 5000u);
    EXPECT_TRUE(micom->Calls().empty());
    // 3000 is step 15, and the level reaches the micom's stored block at once, not only the block
    // in memory.
    center->SetSecondVolume(ZONE_SECOND, 3000, FALSE);
    EXPECT_EQ(audio->Value(AudioIoctl::SecondVolume), 15);
    EXPECT_EQ(WordAt(micom->StoredBlock0().data(), B0_SECONDVOLUME), 3000u);
    // Its mute goes to the audio processor as a level of zero, and back.
    center->SetSecondMute(ZONE_SECOND, TRUE);
    EXPECT_EQ(audio->Value(AudioIoctl::SecondVolume), 0);
    EXPECT_EQ(WordAt(GetBlock0(), B0_SECONDMUTE), 1u);
    center->SetSecondMute(ZONE_SECOND, FALSE);
    EXPECT_EQ(audio->Value(AudioIoctl::SecondVolume), 15);
}

TEST_F(ModelCenterTest, VolumesOutOfRangeInTheBlockAreClampedBeforeTheAudioProcessor)
{
    sim::CMicom::Block0 block{};
    // Both block volumes are out of range but carry a right checksum, so they are taken and
    // clamped only on their way to the processor.
    platform::PutRawWord(block.data() + B0_VOLUME, 60000);
    platform::PutRawWord(block.data() + B0_SECONDVOLUME, 0xFFFFFF00);
    micom->PutBlock0(WithSum(block));
    Create();
    EXPECT_EQ(audio->Value(AudioIoctl::MainVolume), 50);
    EXPECT_EQ(center->GetSecondLevel(), 0);
    // The device mute takes the level of the block, clamped too.
    platform::PutRawWord(GetBlock0() + B0_VOLUME, 0x7FFFFFFF);
    ModelCenterDevMute(FALSE);
    EXPECT_EQ(audio->Value(AudioIoctl::MainVolume), 50);
}

TEST_F(ModelCenterTest, AmplifierMuteLineWaitsAroundItsSwitch)
{
    Create();
    // -1 means the line has not been set yet.
    EXPECT_EQ(micom->AmpMute(), -1); // the unit starts muted without a call
    center->AudioOn();
    std::uint64_t start = platform::NowMs();
    // An unmute sets the line and takes 150 ms; a mute takes 100 ms.
    center->SetMute(FALSE, TRUE);
    EXPECT_EQ(micom->AmpMute(), 0);
    EXPECT_EQ(platform::NowMs() - start, 150u);
    start = platform::NowMs();
    center->SetMute(TRUE, TRUE);
    EXPECT_EQ(micom->AmpMute(), 1);
    EXPECT_EQ(platform::NowMs() - start, 100u);
    // A volume of zero holds the line too.
    center->SetMute(FALSE, TRUE);
    // With the user's mute off, a volume of zero still sets the line.
    center->SetVolume(0, TRUE, TRUE);
    EXPECT_EQ(micom->AmpMute(), 1);
}

TEST_F(ModelCenterTest, LeavingTheMovieInTheMainZoneMovesTheSecondZoneToTheBareModel)
{
    Create();
    auto* movie = new FakeModel(MODELID_MOVIE, &log);
    auto* bare = new FakeModel(MODELID_BARE, &log);
    auto* fm = new FakeModel(MODELID_FM, &log);
    frametest::ActionListener moved(MCA_SECONDZONEMOVED);
    center->Sources().RequestSource(movie, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
    // The movie taking the main zone itself moves nothing.
    center->Sources().RequestSource(movie, MRF_AUDIO, ZONE_MAIN); // the movie itself: nothing moves
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_MOVIE);
    // Another model taking the main zone's audio from the movie moves the second zone to the bare
    // model, which becomes its video owner too; one MCA_SECONDZONEMOVED is queued.
    center->Sources().RequestSource(fm, MRF_AUDIO, ZONE_MAIN);
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_BARE);
    EXPECT_EQ(center->Sources().GetVideoOwner(ZONE_SECOND), bare);
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_MAIN), MODELID_FM);
    kernel->DrainQueue();
    EXPECT_EQ(moved.heard.size(), 1u);
    // Both zones are emptied before the models are released.
    center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_MAIN);
    center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_SECOND);
    movie->Release();
    bare->Release();
    fm->Release();
}

// A call switches its audio in over the film the main zone plays, and back:
// the movie stays the main zone's source, so the second zone keeps it.
TEST_F(ModelCenterTest, ACallsAudioOverTheMovieLeavesTheSecondZoneTheMovie)
{
    Create();
    auto* movie = new FakeModel(MODELID_MOVIE, &log);
    frametest::ActionListener moved(MCA_SECONDZONEMOVED);
    center->Sources().RequestSource(movie, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
    center->Sources().RequestSource(movie, MRF_AUDIO, ZONE_MAIN);
    // A path selection switches the processor's input without changing the zone's owner, so the
    // movie stays the owner and nothing moves.
    center->Sources().SelectAudioPath(MODELID_BLUETOOTH, ZONE_MAIN);
    EXPECT_EQ(audio->Value(AudioIoctl::MainSource), AudioInputOf(MODELID_BLUETOOTH));
    center->Sources().SelectAudioPath(MODELID_MOVIE, ZONE_MAIN);
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_MOVIE);
    kernel->DrainQueue();
    EXPECT_TRUE(moved.heard.empty());
    center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_MAIN);
    center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_SECOND);
    movie->Release();
}

TEST_F(ModelCenterTest, CameraAudioSwitchesAndThenWantsRequestB)
{
    Create();
    center->AudioOn();
    frametest::ActionListener requestB(MCA_REQUESTB);
    const std::uint64_t start = platform::NowMs();
    // The camera switch takes 200 ms, sets the processor's camera audio, and wants request B once;
    // AudioOn before it lets the request be delivered.
    EXPECT_TRUE(SetCameraAudioMode(TRUE));
    EXPECT_EQ(platform::NowMs() - start, 200u);
    EXPECT_EQ(audio->Value(AudioIoctl::CameraAudio), 1);
    EXPECT_TRUE(GetCameraAudioMode());
    EXPECT_EQ(requestB.heard.size(), 1u);
    // A refused switch wants nothing.
    center->Requests().UnwantRequestB();
    audio->FailNext(static_cast<DWORD>(AudioIoctl::CameraAudio), ERROR_GEN_FAILURE);
    EXPECT_FALSE(SetCameraAudioMode(TRUE));
    EXPECT_FALSE(center->Requests().GetRequestB());
}

TEST_F(ModelCenterTest, RearCameraStateMovesOnlyAlongItsSteps)
{
    SetRearCamOn();
    EXPECT_TRUE(IsRearCamOn());
    // The state is 1 after SetRearCamOn, and a reset leaves it there; a detach turns 1 into -1 and
    // leaves -1 and 0 as they are.
    ResetRearCamState(); // only -1 becomes 0
    EXPECT_EQ(GetRearCamState(), 1);
    MarkRearCamDetached();
    EXPECT_EQ(GetRearCamState(), -1);
    MarkRearCamDetached();
    EXPECT_EQ(GetRearCamState(), -1);
    ResetRearCamState();
    EXPECT_EQ(GetRearCamState(), 0);
    MarkRearCamDetached();
    EXPECT_EQ(GetRearCamState(), 0);
}

// No center was created: each global form gives null, FALSE or 0 and sends nothing to the audio
// processor.
TEST_F(ModelCenterTest, WithoutACenterTheGlobalFormsAnswerZero)
{
    EXPECT_EQ(GetBlock0(), nullptr);
    EXPECT_FALSE(SetCameraAudioMode(TRUE));
    EXPECT_FALSE(ModelCenterDevMute(TRUE));
    EXPECT_EQ(GetMiscStatus(), nullptr);
    EXPECT_FALSE(SaveMiscStatus());
    IxString path;
    EXPECT_FALSE(ModelCenterGetDevicePath(DEVNO_SD0, path));
    EXPECT_EQ(ModelCenterGetAliasState(DEVNO_SD0), 0);
    EXPECT_TRUE(audio->Calls().empty());
}

TEST_F(ModelCenterTest, CreateOpensTheCentersRecordsAndRegistersTheUnitsDevices)
{
    // A Main record left by an earlier run.
    std::filesystem::create_directories(unit.Host("NAND/DATA"));
    {
        std::ofstream file(unit.Host("NAND/DATA/Wren_Main.reg"), std::ios::binary);
        // A record of a 16-byte header and two data words; the header is the same 16 bytes that
        // SaveMiscStatus is expected to write.
        const BYTE record[24] = {16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0xBD, 0x0B, 0, 0, 7, 0, 0, 0};
        file.write(reinterpret_cast<const char*>(record), sizeof(record));
    }
    Create();
    // The record's data words are the main status: 3005, then 7.
    EXPECT_EQ(WordAt(center->GetMainStatus(), 0), 3005u);
    EXPECT_EQ(WordAt(center->GetMainStatus(), 4), 7u);
    // No Misc record: zero in memory; saved whole with its header.
    ASSERT_NE(GetMiscStatus(), nullptr);
    EXPECT_EQ(WordAt(GetMiscStatus(), 28), 0u);
    // Data offset 24 lands at file byte 16 + 24, after the header; the file is the 16-byte header
    // plus 32 data bytes.
    platform::PutRawWord(GetMiscStatus() + 24, 5);
    ASSERT_TRUE(SaveMiscStatus());
    std::ifstream misc(unit.Host("NAND/DATA/Wren_Misc.reg"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(misc)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes.substr(0, 16), std::string("\x10\0\0\0\x01\0\0\0\0\0\0\0\x08\0\0\0", 16));
    EXPECT_EQ(bytes[16 + 24], 5);

    // The devices and aliases of the unit.
    IxDeviceManager* manager = center->Devices().GetDeviceManager();
    ASSERT_NE(manager, nullptr);
    std::vector<int> numbers;
    for (int i = 0; i < manager->Devices().Count(); ++i) {
        const IxDeviceEntry& e = manager->Devices()[i];
        numbers.push_back(e.nNumber);
    }
    // The devices in the order Create registers them; any change to that order breaks this.
    EXPECT_EQ(numbers, (std::vector<int>{100, 71, 70, 102, 103, 10, 11, 30, 50, 20, 21, 22, 40, 12}));
    EXPECT_EQ(manager->FindDevice(DEVNO_ACC)->nDetachDelay, 6000);
    EXPECT_EQ(manager->FindDevice(DEVNO_USB)->nPollInterval, 200);
    EXPECT_EQ(std::u16string(manager->FindDevice(DEVNO_USB)->strDisplayName.Text()), u"USB");
    EXPECT_EQ(std::u16string(manager->FindAlias(DEVNO_SD0)->strName.Text()), u"Navi");
    EXPECT_EQ(manager->FindAlias(DEVNO_SD0)->dwFlags, 1u);
    EXPECT_EQ(std::u16string(manager->FindAlias(DEVNO_SD1)->strName.Text()), u"SD2");
    IxString path;
    // The USB device's path comes from its registration, and its state is 1 once the watcher runs.
    ASSERT_TRUE(ModelCenterGetDevicePath(DEVNO_USB, path));
    EXPECT_EQ(std::u16string(path.Text()), u"\\HDD");
    EXPECT_EQ(center->Devices().GetState(DEVNO_USB), 1);
    // Destroy stops the watcher and takes it away.
    center->Destroy();
    EXPECT_EQ(center->Devices().GetDeviceManager(), nullptr);
    EXPECT_EQ(center->Devices().GetState(DEVNO_USB), 0);
}

} // namespace
