// Songs on a card in the running shell on the simulated board ("card insert
// sd1 FOLDER", "card remove sd1"): the storage watcher reports the card,
// CKernelObj hands it to the models, and the music model, holding the
// audio, scans it and plays the songs through; the card pulled mid-song
// stops it cleanly with its report, and the same card inserted again
// resumes the song at the second it had reached. The players' engines are
// fake (the clock here moves with every sleep of the unit); the songs are
// real files the test writes.
#include "Source/base/ModelCodes.h"
#include "Source/models/MediaRecord.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/MusicModel.h"
#include "Source/models/PlayMark.h"
#include "platform/base/Text.h"
#include "platform/io/FolderListing.h"
#include "platform/media/FakeMediaEngine.h"
#include "platform/media/MediaWriter.h"
#include "tests/common/ActionListener.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

constexpr std::int64_t kSongUs = 60 * 1000000LL;

class MediaCardShell : public BoardShellFixture {
protected:
    MediaCardShell() : BoardShellFixture("wren-mediacard") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        script.info.durationUs = kSongUs;
        script.info.hasAudio = true;
        CMediaFileModel::SetEngineFactory([this]() -> std::unique_ptr<platform::media::MediaEngine> {
            auto engine = std::make_unique<platform::media::FakeMediaEngine>(script);
            fake = engine.get();
            return engine;
        });
        platform::media::MediaWriteSpec song;
        song.container = "wav";
        song.audioCodec = "pcm_s16le";
        song.frames = 10;
        for (const char* name : {"one.wav", "two.wav", "three.wav"}) {
            std::filesystem::create_directories(card.Path() + "/Songs");
            std::string error;
            ASSERT_TRUE(platform::media::WriteMedia(card.Path() + "/Songs/" + name, song, &error)) << error;
        }
    }
    void TearDown() override
    {
        heard.reset();
        BoardShellFixture::TearDown();
        CMediaFileModel::SetEngineFactory({});
    }
    // The unit runs with the music model holding the main zone's sound.
    void OpenWithMusic()
    {
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
        music = GetMusicModel();
        ASSERT_NE(music, nullptr);
        music->Release(); // the center's list keeps it
        heard = std::make_unique<frametest::ActionListener>(MODELID_MUSIC);
        IxBusyScope busy(frame);
        DWORD granted = 0;
        music->TakeSource(&granted, MRF_AUDIO, ZONE_MAIN);
        music->Targets().SetLoop(FALSE, TRUE);
    }
    // The file the mark of the file in play names ("" for none).
    std::string Mark() const
    {
        std::ifstream in(unit.Host("NAND/DATA/Wren_InPlay.dat"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string text;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])
                                                 | static_cast<unsigned char>(bytes[i + 1]) << 8));
        return platform::ToUtf8(text.c_str());
    }
    std::string Current() const
    {
        const IxString name = music->Targets().GetCurrentTargetName();
        return name.IsEmpty() ? std::string() : platform::ToUtf8(name.Text());
    }
    // The model's notifications heard since the last look, "code value".
    std::vector<std::string> Heard()
    {
        std::vector<std::string> out;
        for (const auto& h : heard->heard)
            out.push_back(std::to_string(h.kind) + " " + std::to_string(static_cast<long long>(h.value)));
        heard->heard.clear();
        return out;
    }
    static bool Has(const std::vector<std::string>& log, const std::string& line)
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    TempFolder card{"wren-mediacard-card"};
    platform::media::FakeMediaEngine::Script script;
    platform::media::FakeMediaEngine* fake = nullptr;
    CMusicModel* music = nullptr;
    std::unique_ptr<frametest::ActionListener> heard;
};

TEST_F(MediaCardShell, SongsPlayThroughStopWhenTheCardIsPulledAndResumeWhenItReturns)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithMusic());
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    EXPECT_EQ(music->Targets().GetTargetList().Count(), 3);
    EXPECT_EQ(Current().rfind("\\Storage Card\\Songs\\", 0), 0u) << Current();

    // Through the list: each song's end starts the next, the last ends it.
    std::set<std::string> played{Current()};
    for (int song = 0; song < 3; ++song) {
        ASSERT_NE(fake, nullptr);
        fake->Raise(platform::media::MediaEvent{platform::media::kMediaEventComplete, 0, 0});
        Run(200);
        if (music->GetState() == MMS_PLAYING)
            played.insert(Current());
    }
    EXPECT_EQ(played.size(), 3u);
    EXPECT_TRUE(Has(Heard(), std::to_string(MMN_LISTEND) + " " + std::to_string(music->Targets().GetCurrentIndex())));

    // The second song again; pulled 25 s in.
    {
        IxBusyScope busy(frame);
        ASSERT_TRUE(music->Targets().PlayTarget(1, TRUE));
    }
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING; }));
    const std::string song = Current();
    clock.Advance(25000);
    Heard();
    ASSERT_EQ(board->Run({"card", "remove", "sd1"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_IDLE && music->Targets().IsTargetListEmpty(); }));
    EXPECT_TRUE(Has(Heard(), std::to_string(MMN_NOSTORAGE) + " " + std::to_string(DEVNO_SD0)));
    const int pulledAt = static_cast<int>(RecordWord(GetBlock0(), B0_MUSICPOSITION + 4));
    EXPECT_GE(pulledAt, 25);
    EXPECT_LE(pulledAt, 27);

    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    EXPECT_EQ(Current(), song);
    EXPECT_GE(music->GetRawPosition(), pulledAt);
    EXPECT_LE(music->GetRawPosition(), pulledAt + 2);
}

// A card pulled mid-song and put back resumes the song at its second,
// though the other slot's card, waiting till then, was scanned while it was
// out: a card with no songs (the navigation card) leaves the returning card
// to be scanned at once; a card with songs plays them meanwhile, and the
// returning card is then chosen in the storage list.
TEST_F(MediaCardShell, ACardBackInResumesItsSongThoughTheOtherSlotsCardWasScannedMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithMusic());
    for (const bool otherHasSongs : {false, true}) {
        SCOPED_TRACE(otherHasSongs ? "the other card has songs" : "the other card has none");
        TempFolder other{"wren-mediacard-other"};
        std::filesystem::create_directories(other.Path() + "/Other");
        if (otherHasSongs)
            std::filesystem::copy_file(card.Path() + "/Songs/one.wav", other.Path() + "/Other/own.wav");
        // The song's card plays; the other comes while it plays and waits.
        ASSERT_EQ(board->Run({"card", "insert", "sd2", card.Path()}), "OK");
        ASSERT_TRUE(RunUntil([&] {
            return music->GetState() == MMS_PLAYING && !music->IsScanning()
                && Current().rfind("\\Storage Card2\\Songs\\", 0) == 0;
        })) << Current();
        ASSERT_EQ(board->Run({"card", "insert", "sd1", other.Path()}), "OK");
        ASSERT_TRUE(RunUntil([&] { return music->Storages().FindStorage(DEVNO_SD0) != nullptr; }));
        {
            IxBusyScope busy(frame);
            ASSERT_TRUE(music->Targets().PlayTarget(1, TRUE));
        }
        ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING; }));
        const std::string song = Current();
        clock.Advance(25000);
        ASSERT_EQ(board->Run({"card", "remove", "sd2"}), "OK");
        if (otherHasSongs)
            ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
        else
            ASSERT_TRUE(RunUntil([&] { return !music->IsScanning() && music->Targets().IsTargetListEmpty(); }));
        EXPECT_GE(static_cast<int>(RecordWord(GetBlock0(), B0_MUSICPOSITION + 4 * MREC_SECONDCARD)), 25);

        ASSERT_EQ(board->Run({"card", "insert", "sd2", card.Path()}), "OK");
        if (otherHasSongs) {
            ASSERT_TRUE(RunUntil([&] { return music->Storages().FindStorage(DEVNO_SD1) != nullptr; }));
            IxBusyScope busy(frame);
            music->SelectStorage(DEVNO_SD1);
        }
        ASSERT_TRUE(RunUntil([&] {
            return music->GetState() == MMS_PLAYING && !music->IsScanning()
                && Current().rfind("\\Storage Card2\\", 0) == 0;
        })) << Current();
        EXPECT_EQ(Current(), song);
        // At the second reached, not from the start (the clock moves on
        // while the unit waits, so only the lower bound is sure).
        EXPECT_GE(music->GetRawPosition(), 25);
        ASSERT_EQ(board->Run({"card", "remove", "sd2"}), "OK");
        ASSERT_EQ(board->Run({"card", "remove", "sd1"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return music->Storages().GetStorageCount() == 0; }));
    }
}

// A song that ends the unit (its decoder crashed on it) is never the one the
// unit starts on again, though the music record keeps it: the song is marked
// before it plays and the mark is cleared once it has played a moment, and a
// start that finds the mark plays the next song.
TEST_F(MediaCardShell, ASongThatEndedTheUnitIsNotTheOneItStartsOnAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithMusic());
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    const std::string ended = Current();
    EXPECT_EQ(Mark(), ended);

    // The unit ends while the song plays; it starts anew with the card in
    // and goes back to the record's song, which it skips.
    ASSERT_EQ(board->Run({"card", "remove", "sd1"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_IDLE && music->Targets().IsTargetListEmpty(); }));
    CPlayMark::Forget();
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    // The record's song is skipped before it is opened: the first song that
    // plays is another.
    EXPECT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    EXPECT_NE(Current(), ended);
    EXPECT_EQ(Current().rfind("\\Storage Card\\Songs\\", 0), 0u) << Current();
    EXPECT_EQ(Mark(), Current());

    // A moment played: no song is marked.
    Run(CPlayMark::kMomentMs + 500);
    EXPECT_EQ(music->GetState(), MMS_PLAYING);
    EXPECT_EQ(Mark(), "");

    // A song stopped in order before a moment played (the source given up,
    // as at ACC off) did not end the unit: no mark either.
    music->Targets().StepTarget(TRUE, TRUE);
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && Mark() == Current(); }));
    {
        IxBusyScope busy(frame);
        DWORD granted = 0;
        music->ReleaseSource(&granted, MRF_AUDIO, ZONE_MAIN);
    }
    EXPECT_EQ(Mark(), "");
}

// The card's folder "Songs\More" is read only once the test lets it: a scan
// as slow there as the test wants. Other folders are read at once.
class MediaCardHeldScan {
public:
    MediaCardHeldScan()
    {
        platform::SetListingGate([gate = m_gate](LPCWSTR path) {
            if (!path || platform::ToUtf8(path).rfind("\\Storage Card\\Songs\\More", 0) != 0)
                return;
            gate->reached = true;
            std::unique_lock<std::mutex> hold(gate->lock);
            gate->opened.wait(hold, [&] { return gate->open; });
        });
    }
    ~MediaCardHeldScan()
    {
        Let();
        platform::SetListingGate({});
    }
    MediaCardHeldScan(const MediaCardHeldScan&) = delete;
    MediaCardHeldScan& operator=(const MediaCardHeldScan&) = delete;
    // The scan waits at the folder.
    bool Reached() const { return m_gate->reached; }
    void Let()
    {
        {
            std::lock_guard<std::mutex> hold(m_gate->lock);
            m_gate->open = true;
        }
        m_gate->opened.notify_all();
    }

private:
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> reached{false};
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

// The parameter: the card holds other songs besides the one that ended the
// unit, in a folder the scan reads after that song's.
class MediaCardSlowScan : public MediaCardShell, public ::testing::WithParamInterface<bool> {};

// However slow the card's scan, the song that ended the unit does not play
// at the next start: while the scan has found no other song the start
// waits, and it plays the next song the scan finds or, when the card holds
// none, ends with no song playing.
TEST_P(MediaCardSlowScan, TheSongThatEndedTheUnitWaitsForTheScansNextSong)
{
    const bool others = GetParam();
    const std::string songs = card.Path() + "/Songs/";
    std::filesystem::create_directory(songs + "More");
    for (const char* name : {"two.wav", "three.wav"}) {
        if (others)
            std::filesystem::rename(songs + name, songs + "More/" + name);
        else
            std::filesystem::remove(songs + name);
    }
    ASSERT_NO_FATAL_FAILURE(OpenWithMusic());
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    const std::string ended = Current();
    ASSERT_EQ(ended, "\\Storage Card\\Songs\\one.wav");
    ASSERT_EQ(Mark(), ended);
    ASSERT_EQ(board->Run({"card", "remove", "sd1"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_IDLE && music->Targets().IsTargetListEmpty(); }));
    CPlayMark::Forget();

    // The scan has found the record's song and waits before the next
    // folder: the song is skipped, and the start waits while the polls go
    // on.
    MediaCardHeldScan held;
    Heard();
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return held.Reached() && music->GetState() == MMS_STOPPED; }));
    EXPECT_EQ(Current(), ended);
    Run(2000);
    EXPECT_TRUE(music->IsScanning());
    EXPECT_EQ(music->GetState(), MMS_STOPPED);
    const std::string failed = std::to_string(MMN_FAILED) + " " + std::to_string(MMR_PLAYERFAILED);
    EXPECT_FALSE(Has(Heard(), failed)) << "the start failed while the scan went on";

    held.Let();
    ASSERT_TRUE(RunUntil([&] { return !music->IsScanning(); }));
    if (others) {
        ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING; }));
        EXPECT_NE(Current(), ended);
        EXPECT_EQ(Mark(), Current());
    } else {
        EXPECT_EQ(music->GetState(), MMS_STOPPED);
        EXPECT_EQ(Current(), ended);
        EXPECT_TRUE(Has(Heard(), failed));
        EXPECT_EQ(Mark(), ended);
    }
}

INSTANTIATE_TEST_SUITE_P(OthersOnTheCard, MediaCardSlowScan, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Others" : "OnlyThatSong");
                         });

// The only file of a card ended the unit: it is refused at the start, once,
// and play starts it then.
TEST_F(MediaCardShell, TheOnlyFileThatEndedTheUnitPlaysWhenAskedAgain)
{
    std::filesystem::remove(card.Path() + "/Songs/two.wav");
    std::filesystem::remove(card.Path() + "/Songs/three.wav");
    ASSERT_NO_FATAL_FAILURE(OpenWithMusic());
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    const std::string only = Current();
    ASSERT_EQ(board->Run({"card", "remove", "sd1"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_IDLE && music->Targets().IsTargetListEmpty(); }));
    CPlayMark::Forget();
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return !music->IsScanning() && music->GetState() == MMS_STOPPED; }));
    EXPECT_EQ(Current(), only);
    {
        IxBusyScope busy(frame);
        music->TargetScanTimerStep();
    }
    EXPECT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING; }));
    EXPECT_EQ(Current(), only);
}

} // namespace
