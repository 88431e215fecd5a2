// The music, movie and photo models over the application's model center:
// a card inserted while the model holds its source is scanned, the first
// file plays before the scan ends and the list plays through; a card pulled
// while a file plays stops the model cleanly, and inserted again resumes the
// same file at the same second, from the record and the status block; so
// does a restart of the unit. The records' restore rules, the position kept
// only when it moved ten seconds, and the movie's codec and size checks.
#include "tests/wren/models/MediaFileFixture.h"

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/Utility.h"
#include "Source/base/ShellQuery.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>

#include <optional>

namespace {

using namespace mediatest;

constexpr int kCard = DEVNO_SD0;
constexpr const char* kCardFolder = "Storage Card";

class MediaFileModelTest : public MediaFileFixture {
protected:
    void TearDown() override
    {
        movieHeard.reset();
        photoHeard.reset();
        MediaFileFixture::TearDown();
    }
    template <class M> M* Take(M* m, DWORD flags = MRF_AUDIO)
    {
        EXPECT_NE(m, nullptr);
        Hold(m);
        DWORD granted = 0;
        Busy([&] { return m->TakeSource(&granted, flags, ZONE_MAIN); });
        return m;
    }
    std::string Current(const MMediaModel* m) const
    {
        const IxString name = m->Targets().GetCurrentTargetName();
        return name.IsEmpty() ? std::string() : platform::ToUtf8(name.Text());
    }
    std::string RecordPath(CMediaFileModel* m, int slot)
    {
        return platform::ToUtf8(ReadRecordPath(m->GetRecord().GetPayload(), slot).Text());
    }
    static bool Has(const Log& log, const std::string& line)
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    std::unique_ptr<frametest::ActionListener> movieHeard;
    std::unique_ptr<frametest::ActionListener> photoHeard;
};

// The first song plays while the scan still runs (the scan is held on its
// result lock after its first files), and the scan's end leaves it playing.
TEST_F(MediaFileModelTest, TheFirstSongPlaysBeforeTheScanEnds)
{
    constexpr int kFolders = 200;
    for (int folder = 0; folder < kFolders; ++folder) {
        for (int song = 0; song < 10; ++song)
            WriteFile(std::string(kCardFolder) + "/Music/" + std::to_string(folder) + "/" + std::to_string(song)
                      + ".mp3");
    }
    CMusicModel* music = Take(GetMusicModel());
    Busy([&] { music->DeviceStateIsChanged(kCard, AEV_DEFAULT); });
    IxScanThread* scan = music->Storages().GetScanThread();
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(music->IsScanning());
    std::unique_ptr<IxLockGuard> hold; // (an optional guard trips GCC's false maybe-uninitialized at -O1)
    WaitUntil(
        [&] {
            hold = std::make_unique<IxLockGuard>(scan->ResultLock());
            if (scan->GetResults().Count() == 0)
                hold.reset();
            return hold != nullptr;
        },
        testwait::kLimit, std::chrono::steady_clock::duration::zero());
    ASSERT_TRUE(hold) << "the scan found nothing";
    ASSERT_LT(scan->GetResults().Count(), kFolders * 10) << "the scan ended before it could be held";
    ASSERT_TRUE(PumpUntil([&] { return music->GetState() == MMS_PLAYING; }));
    EXPECT_TRUE(music->IsScanning());
    const std::string first = Current(music);
    EXPECT_EQ(music->Targets().GetCurrentIndex(), 0);
    Log heardSoFar = Notices();
    EXPECT_TRUE(Has(heardSoFar, "0xcd 0"));
    EXPECT_FALSE(Has(heardSoFar, "0x72 0"));
    hold.reset();
    ASSERT_TRUE(ScanEnds(music));
    EXPECT_TRUE(Has(Notices(), "0x72 0"));
    EXPECT_EQ(music->Targets().GetTargetList().Count(), kFolders * 10);
    EXPECT_EQ(Current(music), first);
    EXPECT_EQ(music->GetState(), MMS_PLAYING);
    EXPECT_EQ(music->Storages().GetStorageAt(0).nState, MSS_SCANNED);
}

TEST_F(MediaFileModelTest, ASongsCardPlaysThrough)
{
    PutFiles(kCardFolder, {"Music/a.mp3", "Music/b.mp3", "Music/c.mp3"});
    CMusicModel* music = Take(GetMusicModel());
    music->Targets().SetLoop(FALSE, TRUE);
    Busy([&] { music->DeviceStateIsChanged(kCard, AEV_DEFAULT); });
    ASSERT_TRUE(ScanEnds(music));
    ASSERT_TRUE(PumpUntil([&] { return music->GetState() == MMS_PLAYING; }));
    std::vector<std::string> played{Current(music)};
    for (int song = 0; song < 3; ++song) {
        clock.Advance(60000);
        EndOfFile();
        Settle();
        if (music->GetState() == MMS_PLAYING)
            played.push_back(Current(music));
    }
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played,
              (std::vector<std::string>{"\\Storage Card\\Music\\a.mp3", "\\Storage Card\\Music\\b.mp3",
                                        "\\Storage Card\\Music\\c.mp3"}));
    EXPECT_TRUE(Has(Notices(), "0x18 " + std::to_string(music->Targets().GetCurrentIndex())));
}

// The preview the views ask of a playing model is its list scan: the
// highlight moves from the current song (0x2b, 0x2c), a press plays the song
// it stands on (0x2d with its index).
TEST_F(MediaFileModelTest, ThePreviewMovesThroughTheListAndPlaysTheSongItStandsOn)
{
    PutFiles(kCardFolder, {"Music/a.mp3", "Music/b.mp3", "Music/c.mp3"});
    CMusicModel* music = Take(GetMusicModel());
    Busy([&] { music->DeviceStateIsChanged(kCard, AEV_DEFAULT); });
    ASSERT_TRUE(ScanEnds(music));
    ASSERT_TRUE(PumpUntil([&] { return music->GetState() == MMS_PLAYING; }));
    IxMediaViewServices* views = music;
    const int first = music->Targets().GetCurrentIndex();
    const IxStringArray& list = music->Targets().GetTargetList();
    const int next = (first + 1) % 3;
    const int after = (first + 2) % 3;
    EXPECT_FALSE(views->IsPreviewing());
    EXPECT_FALSE(views->PlayPreviewed()) << "nothing previewed";
    Notices();
    ASSERT_TRUE(Busy([&] { return views->PreviewStep(0); }));
    ASSERT_TRUE(Busy([&] { return views->PreviewStep(0); }));
    ASSERT_TRUE(Busy([&] { return views->PreviewStep(1); }));
    Settle();
    EXPECT_TRUE(views->IsPreviewing());
    EXPECT_EQ(platform::ToUtf8(views->GetPreviewName().Text()), platform::ToUtf8(list.At(next).Text()));
    EXPECT_EQ(music->Targets().GetCurrentIndex(), first) << "the song plays on meanwhile";
    EXPECT_EQ(Notices(),
              (Log{"0x2b " + std::to_string(next), "0x2c " + std::to_string(after), "0x2c " + std::to_string(next)}));
    ASSERT_TRUE(Busy([&] { return views->PlayPreviewed(); }));
    ASSERT_TRUE(PumpUntil([&] { return music->GetState() == MMS_PLAYING; }));
    EXPECT_FALSE(views->IsPreviewing());
    EXPECT_EQ(music->Targets().GetCurrentIndex(), next);
    EXPECT_TRUE(Has(Notices(), "0x2d " + std::to_string(next)));
}

// A model made by its row is not started: the start-up reset of its
// record (the play mode, and the movie's reset words) runs at the first
// show of a screen on it, once.
TEST_F(MediaFileModelTest, TheStartUpResetRunsOnceAtTheFirstShow)
{
    for (CMediaFileModel* m :
         {static_cast<CMediaFileModel*>(Hold(GetMovieModel())), static_cast<CMediaFileModel*>(Hold(GetMusicModel()))}) {
        BYTE* payload = m->GetRecord().GetPayload();
        PutRecordWord(payload, MREC_PLAYMODE, MPM_RANDOM);
        EXPECT_FALSE(m->IsSystemStarted());
        m->SystemStart();
        EXPECT_EQ(RecordWord(payload, MREC_PLAYMODE), 0u);
        PutRecordWord(payload, MREC_PLAYMODE, MPM_RANDOM);
        m->SystemStart();
        EXPECT_EQ(RecordWord(payload, MREC_PLAYMODE), static_cast<DWORD>(MPM_RANDOM)) << "once";
    }
}

// Pulled at 25 s: the model stops (event 18, 0xca with the card) and keeps
// the song and second; inserted again it resumes there, and so it does
// after a restart of the unit.
TEST_F(MediaFileModelTest, APulledCardResumesTheSameSongAtTheSameSecond)
{
    PutFiles(kCardFolder, {"Music/a.mp3", "Music/b.mp3", "Music/c.mp3"});
    CMusicModel* music = Take(GetMusicModel());
    Busy([&] { music->DeviceStateIsChanged(kCard, AEV_DEFAULT); });
    ASSERT_TRUE(ScanEnds(music));
    ASSERT_TRUE(PumpUntil([&] { return music->GetState() == MMS_PLAYING; }));
    ASSERT_TRUE(Busy([&] { return music->Targets().StepTarget(TRUE, TRUE); }));
    ASSERT_TRUE(PumpUntil([&] { return music->GetState() == MMS_PLAYING; }));
    const std::string song = Current(music);
    clock.Advance(25000);
    Notices();

    Busy([&] { Pull(music, kCardFolder, kCard); });
    const Log pulled = Notices();
    EXPECT_TRUE(Has(pulled, "0x12 -1"));
    EXPECT_TRUE(Has(pulled, "0xca 10"));
    EXPECT_EQ(music->GetState(), MMS_IDLE);
    EXPECT_TRUE(music->Targets().IsTargetListEmpty());
    EXPECT_EQ(music->Storages().GetStorageCount(), 0);
    EXPECT_EQ(Block0Word(B0_MUSICPOSITION + 4), 25u);
    EXPECT_EQ(Block0Byte(B0_MUSICDEVICE), kCard);
    EXPECT_EQ(RecordPath(music, MREC_OTHER), song);
    EXPECT_EQ(platform::ToUtf8(GetMicomText()), song);

    Busy([&] { Insert(music, kCardFolder, kCard); });
    ASSERT_TRUE(ScanEnds(music));
    ASSERT_TRUE(PumpUntil([&] { return music->GetState() == MMS_PLAYING; }));
    EXPECT_EQ(Current(music), song);
    EXPECT_EQ(music->GetRawPosition(), 25);

    // Played on to 35 s (the position is kept each ten seconds it moves),
    // the unit restarts with the card in: the same song at that second.
    Busy([&] { music->SetPositionRefresh(1000); });
    while (music->GetRawPosition() < 35) {
        clock.Advance(1000);
        Settle();
    }
    EXPECT_EQ(Block0Word(B0_MUSICPOSITION + 4), 35u);
    StopCenter();
    StartCenter();
    music = Take(GetMusicModel());
    Busy([&] { music->DeviceStateIsChanged(kCard, AEV_DEFAULT); });
    ASSERT_TRUE(ScanEnds(music));
    ASSERT_TRUE(PumpUntil([&] { return music->GetState() == MMS_PLAYING; }));
    EXPECT_EQ(Current(music), song);
    EXPECT_EQ(music->GetRawPosition(), 35);
}

// The movie plays into the video plane, stops when its card goes and comes
// back at the same second.
TEST_F(MediaFileModelTest, AMovieOnAPulledCardResumesInThePlane)
{
    script.info.hasVideo = true;
    script.info.width = 640;
    script.info.height = 360;
    movieHeard = std::make_unique<frametest::ActionListener>(MODELID_MOVIE);
    PutFiles(kCardFolder, {"Movie/m1.avi", "Movie/m2.avi"});
    CMovieModel* movie = Take(GetMovieModel(), MRF_AUDIO | MRF_VIDEO);
    Busy([&] {
        movie->ShowVideoWindow();
        movie->DeviceStateIsChanged(kCard, AEV_DEFAULT);
    });
    ASSERT_TRUE(ScanEnds(movie));
    ASSERT_TRUE(PumpUntil([&] { return movie->GetState() == MMS_PLAYING; }));
    const std::string film = Current(movie);
    ASSERT_NE(fake, nullptr);
    const RECT area = fake->VideoArea();
    EXPECT_GT(area.right - area.left, 0);
    EXPECT_GT(area.bottom - area.top, 0);
    clock.Advance(40000);
    Busy([&] { Pull(movie, kCardFolder, kCard); });
    Settle();
    EXPECT_EQ(movie->GetState(), MMS_IDLE);
    EXPECT_EQ(Block0Word(B0_MOVIEPOSITION + 4), 40u);
    EXPECT_EQ(Block0Byte(B0_MOVIEDEVICE), kCard);
    Busy([&] { Insert(movie, kCardFolder, kCard); });
    ASSERT_TRUE(ScanEnds(movie));
    ASSERT_TRUE(PumpUntil([&] { return movie->GetState() == MMS_PLAYING; }));
    EXPECT_EQ(Current(movie), film);
    EXPECT_EQ(movie->GetRawPosition(), 40);
}

TEST_F(MediaFileModelTest, APhotoCardComesBackAtTheSamePicture)
{
    photoHeard = std::make_unique<frametest::ActionListener>(MODELID_PHOTO);
    PutFiles(kCardFolder, {"Photo/p1.jpg", "Photo/p2.jpg", "Photo/p3.jpg"});
    CPhotoModel* photo = Take(GetPhotoModel());
    Busy([&] { photo->DeviceStateIsChanged(kCard, AEV_DEFAULT); });
    ASSERT_TRUE(ScanEnds(photo));
    ASSERT_TRUE(PumpUntil([&] { return photo->GetState() == MMS_PLAYING; }));
    ASSERT_TRUE(Busy([&] { return photo->Targets().StepTarget(TRUE, TRUE); }));
    ASSERT_TRUE(PumpUntil([&] { return photo->GetState() == MMS_PLAYING; }));
    const std::string picture = Current(photo);
    Busy([&] { Pull(photo, kCardFolder, kCard); });
    Settle();
    EXPECT_EQ(photo->GetState(), MMS_IDLE);
    EXPECT_EQ(Block0Byte(B0_PHOTODEVICE), kCard);
    EXPECT_EQ(RecordPath(photo, MREC_OTHER), picture);
    Busy([&] { Insert(photo, kCardFolder, kCard); });
    ASSERT_TRUE(ScanEnds(photo));
    ASSERT_TRUE(PumpUntil([&] { return photo->GetState() == MMS_PLAYING; }));
    EXPECT_EQ(Current(photo), picture);
}

// What LoadLastStatus restores from the record for a storage.
TEST_F(MediaFileModelTest, TheRecordRestoresByTheRules)
{
    struct Case {
        const char* name;
        bool movie;
        int device;       // the storage selected (0: the one in Block0)
        BYTE kept;        // Block0's storage byte
        int slotWithPath; // -1: no path
        DWORD resume;
        DWORD playMode;
        bool restored;
        int preState;
        DWORD playModeAfter;
        DWORD resumeWordAfter;
    };
    const Case cases[] = {
        {"movie paused comes back playing", true, kCard, 0, MREC_OTHER, 20, 0, true, 16, 0, 16},
        {"music paused stays paused", false, kCard, 0, MREC_OTHER, 20, 0, true, 20, 0, 20},
        {"loop off is never restored", false, kCard, 0, MREC_OTHER, 16, 0x11, true, 16, 0x10, 16},
        {"the second card has its own path", false, DEVNO_SD1, 0, MREC_SECONDCARD, 16, 0, true, 16, 0, 16},
        {"an empty path for the kind changes nothing", false, DEVNO_SD1, 0, MREC_OTHER, 16, 0, false, 0, 0, 16},
        {"device 0 takes Block0's storage", false, 0, kCard, MREC_OTHER, 16, 0, true, 16, 0, 16},
        {"device 0 without one does nothing", false, 0, 0, MREC_OTHER, 16, 0, false, 0, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMediaFileModel* m = c.movie ? static_cast<CMediaFileModel*>(Hold(GetMovieModel())) : Hold(GetMusicModel());
        ASSERT_NE(m, nullptr);
        BYTE* payload = m->GetRecord().GetPayload();
        WriteRecordPath(payload, MREC_SECONDCARD, nullptr);
        WriteRecordPath(payload, MREC_OTHER, nullptr);
        WriteRecordPath(payload, c.slotWithPath, u"\\Storage Card\\x.mp3");
        PutRecordWord(payload, MREC_SIZETIME + 8 * static_cast<DWORD>(c.slotWithPath), 77);
        PutRecordWord(payload, MREC_RESUMESTATE, c.resume);
        PutRecordWord(payload, MREC_PLAYMODE, c.playMode);
        GetBlock0()[m->DeviceOffset()] = c.kept;
        PutRecordWord(GetBlock0(), B0_CLEANUP, 1);
        PutRecordWord(GetBlock0(), m->PositionOffset(c.slotWithPath), 42);
        // A fresh take runs the storage-selected hook of the first activation.
        m->LoadLastStatus(c.device, FALSE);
        EXPECT_EQ(!m->GetRememberedTarget().IsEmpty(), c.restored);
        if (c.restored) {
            EXPECT_EQ(platform::ToUtf8(m->GetRememberedTarget().Text()), "\\Storage Card\\x.mp3");
            EXPECT_EQ(m->GetPreState(), c.preState);
            EXPECT_EQ(m->Targets().GetPlayMode(), c.playModeAfter);
            EXPECT_EQ(m->GetResumePosition(), 42);
            EXPECT_EQ(RecordWord(payload, MREC_RESUMESTATE), c.resumeWordAfter);
        }
        StopCenter();
        StartCenter();
    }
}

// Block0's position word moves only when the position moved ten seconds.
TEST_F(MediaFileModelTest, ThePositionIsStoredOnlyWhenItMovedTenSeconds)
{
    PutFiles(kCardFolder, {"Music/a.mp3"});
    CMusicModel* music = Take(GetMusicModel());
    Busy([&] {
        music->SetPositionRefresh(1000);
        music->DeviceStateIsChanged(kCard, AEV_DEFAULT);
    });
    ASSERT_TRUE(ScanEnds(music));
    ASSERT_TRUE(PumpUntil([&] { return music->GetState() == MMS_PLAYING; }));
    const DWORD word = B0_MUSICPOSITION + 4;
    EXPECT_EQ(Block0Word(word), 0u);
    struct Step {
        int to;
        DWORD stored;
    };
    for (const Step& s : {Step{9, 0}, Step{10, 10}, Step{19, 10}, Step{20, 20}}) {
        while (music->GetRawPosition() < s.to) {
            clock.Advance(1000);
            Settle();
        }
        EXPECT_EQ(Block0Word(word), s.stored) << "at " << s.to;
    }
    EXPECT_EQ(Block0Word(B0_MUSICPOSITION), 0u) << "the second card's word is its own";
}

TEST_F(MediaFileModelTest, TheMovieRefusesCodecsAndSizesItCannotShow)
{
    movieHeard = std::make_unique<frametest::ActionListener>(MODELID_MOVIE);
    CMovieModel* movie = Hold(GetMovieModel());
    ASSERT_NE(movie, nullptr);
    struct Case {
        const char* fourCC;
        BOOL accepted;
    };
    for (const Case& c :
         {Case{"WMV1", FALSE}, Case{"wmv2", FALSE}, Case{"MP42", FALSE}, Case{"XVID", TRUE}, Case{"", TRUE}}) {
        EXPECT_EQ(movie->CheckCodec(IxString(platform::FromUtf8(c.fourCC).c_str())), c.accepted) << c.fourCC;
    }
    struct Size {
        int width, height;
        BOOL accepted;
        int reason; // 0: none, else the failure's reason or the large-video notice
    };
    // The second zone idle and no navigation: a picture narrow or low
    // enough always plays, one beyond both limits ends the play, and
    // anything between waits for the navigation or the second zone.
    const Size sizes[] = {
        {720, 480, TRUE, 0},
        {640, 360, TRUE, 0},
        {720, 1080, TRUE, 0},
        {1920, 480, TRUE, 0},
        {4096, 200, TRUE, 0},
        {200, 1000, TRUE, 0},
        {721, 481, FALSE, MVN_LARGEVIDEO},
        {1280, 720, FALSE, MVN_LARGEVIDEO},
        {800, 600, FALSE, MVN_LARGEVIDEO},
        {1920, 720, FALSE, MVN_LARGEVIDEO},
        {1280, 1080, FALSE, MVN_LARGEVIDEO},
        {1281, 721, FALSE, MMR_TOOLARGE},
        {1920, 1080, FALSE, MMR_TOOLARGE},
    };
    Settle();
    int refusals = 0;
    for (const auto& h : movieHeard->heard)
        refusals += h.kind == MMN_FAILED && h.value == MMR_CODEC ? 1 : 0;
    EXPECT_EQ(refusals, 3);
    movieHeard->heard.clear();
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        EXPECT_EQ(movie->CheckVideoSize(s.width, s.height), s.accepted);
        Settle();
        std::vector<std::pair<int, long long>> got;
        for (const auto& h : movieHeard->heard)
            got.emplace_back(h.kind, static_cast<long long>(h.value));
        movieHeard->heard.clear();
        if (s.reason == 0)
            EXPECT_TRUE(got.empty());
        else if (s.reason == MVN_LARGEVIDEO)
            EXPECT_EQ(got, (std::vector<std::pair<int, long long>>{{MVN_LARGEVIDEO, 0}}));
        else
            EXPECT_EQ(got.back(), (std::pair<int, long long>{MMN_FAILED, s.reason}));
    }
}

} // namespace
