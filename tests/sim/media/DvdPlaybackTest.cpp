// What the simulated DVD deck plays, on a clock of its own: a DVD's titles
// and chapters, a CD's tracks, the moves between them, the search speeds
// and where they end, and the end of the disc.
#include "sim/media/DvdPlayback.h"

#include <gtest/gtest.h>

namespace {

using sim::CDvdPlayback;
using sim::DvdPlayState;

// Two titles: 120 s with chapters at 0, 30 and 60 s, then 50 s.
CDvdPlayback Dvd()
{
    CDvdPlayback play;
    play.Load({{120, {0, 30, 60}}, {50, {}}}, true, 0);
    return play;
}

TEST(DvdPlayback, ADvdPlaysItsFirstTitleAndMovesByChapters)
{
    CDvdPlayback play = Dvd();
    EXPECT_EQ(DvdPlayState::Playing, play.State());
    EXPECT_EQ(2, play.TitleCount());
    EXPECT_EQ(3, play.TrackCount());
    play.Advance(35000);
    EXPECT_EQ(1, play.Title());
    EXPECT_EQ(2, play.Track());
    EXPECT_EQ(35, play.ElapsedS());
    play.Next(35000);
    EXPECT_EQ(3, play.Track());
    EXPECT_EQ(60, play.ElapsedS());
    play.Next(35000); // after the last chapter: the next title
    EXPECT_EQ(2, play.Title());
    EXPECT_EQ(1, play.Track());
    play.Previous(36000); // within its first seconds: the title before's last chapter
    EXPECT_EQ(1, play.Title());
    EXPECT_EQ(3, play.Track());
    play.Advance(41000);
    play.Previous(41000); // later: its own start
    EXPECT_EQ(3, play.Track());
    EXPECT_EQ(60, play.ElapsedS());
    EXPECT_TRUE(play.PlayChapter(1, 2, 41000));
    EXPECT_EQ(30, play.ElapsedS());
    EXPECT_FALSE(play.PlayChapter(1, 4, 41000));
    EXPECT_FALSE(play.PlayChapter(3, 1, 41000));
    EXPECT_EQ("title 1, chapter 2, 0:00:30, playing", play.Describe());
}

TEST(DvdPlayback, ASearchComesBackToNormalAtATitlesEndOrItsStart)
{
    CDvdPlayback play = Dvd();
    play.Search(true, 2, 0);
    EXPECT_EQ("title 1, chapter 1, 0:00:00, playing, forward x2", play.Describe());
    play.Advance(50000);
    EXPECT_EQ(100, play.ElapsedS());
    play.Search(true, 5, 50000);
    play.Advance(55000); // 125 s: the title's end
    EXPECT_EQ(0, play.Speed());
    EXPECT_EQ(2, play.Title());
    EXPECT_EQ(5, play.ElapsedS());
    play.Search(false, 5, 55000);
    play.Advance(57000);
    EXPECT_EQ(0, play.ElapsedS());
    EXPECT_EQ(0, play.Speed());
    EXPECT_TRUE(play.Forward());
}

TEST(DvdPlayback, ACdPlaysItsTracksAndStopsAtTheEnd)
{
    CDvdPlayback play;
    play.Load({{3, {}}, {4, {}}}, false, 0);
    EXPECT_EQ(1, play.Title());
    EXPECT_EQ(2, play.TrackCount());
    EXPECT_FALSE(play.PlayTrack(3, 0));
    EXPECT_TRUE(play.PlayTrack(2, 0));
    play.Pause(1000);
    EXPECT_EQ(DvdPlayState::Paused, play.State());
    play.Advance(9000);
    EXPECT_EQ(1, play.ElapsedS());
    play.Pause(9000);
    play.Advance(20000);
    EXPECT_EQ(DvdPlayState::Stopped, play.State());
    EXPECT_EQ(2, play.Track());
    play.Play(20000);
    EXPECT_EQ(DvdPlayState::Playing, play.State());
    EXPECT_EQ(0, play.ElapsedS());
    play.PlayTime(2, 20000);
    EXPECT_EQ(2, play.ElapsedS());
    play.Stop(20000);
    EXPECT_EQ("track 2, 0:00:00, stopped", play.Describe());
}

// A data disc's folder of many files: each file's length is measured when
// it starts, not all of them when the folder loads.
TEST(DvdPlayback, LengthsNotKnownAreMeasuredWhenTheirItemStarts)
{
    std::vector<std::size_t> measured;
    CDvdPlayback play;
    play.Load({{-1, {}}, {-1, {}}, {7, {}}}, false, 0, [&](std::size_t item) {
        measured.push_back(item);
        return 10 + static_cast<int>(item);
    });
    EXPECT_EQ(measured, std::vector<std::size_t>{0});
    EXPECT_EQ(10, play.TotalS());
    play.Advance(10000); // the first ends: the second starts and is measured
    EXPECT_EQ(2, play.Track());
    EXPECT_EQ(11, play.TotalS());
    play.PlayTrack(3, 10000); // a length known is not measured
    play.PlayTrack(1, 10000); // nor one measured before
    EXPECT_EQ(measured, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(10, play.TotalS());
}

TEST(DvdPlayback, ItsPlayModesActAtAnItemsEnd)
{
    using sim::DvdRepeat;
    CDvdPlayback cd;
    cd.Load({{20, {}}, {20, {}}, {20, {}}}, false, 0);
    cd.SetRepeat(DvdRepeat::One);
    cd.Advance(25000);
    EXPECT_EQ("track 1, 0:00:05, playing", cd.Describe());
    cd.SetRepeat(DvdRepeat::All);
    EXPECT_TRUE(cd.PlayTrack(3, 25000));
    cd.Advance(46000); // after the last track: the first again
    EXPECT_EQ("track 1, 0:00:01, playing", cd.Describe());
    EXPECT_EQ("repeat all, random off, scan off", cd.DescribeModes());

    // A DVD repeats its chapter, or its title.
    CDvdPlayback dvd = Dvd();
    dvd.SetRepeat(DvdRepeat::One);
    EXPECT_TRUE(dvd.PlayChapter(1, 2, 0));
    dvd.Advance(35000);
    EXPECT_EQ("title 1, chapter 2, 0:00:35, playing", dvd.Describe());
    dvd.SetRepeat(DvdRepeat::All);
    dvd.Advance(125000); // the title's end at 120 s: its start again
    EXPECT_EQ("title 1, chapter 1, 0:00:05, playing", dvd.Describe());

    // Random play never takes the track that played, by the key or at its
    // end; a scan takes ten seconds of each and ends where it began.
    cd.SetRepeat(DvdRepeat::Off);
    cd.SetRandom(true);
    std::uint64_t now = 46000;
    for (int i = 0; i < 6; ++i) {
        const int track = cd.Track();
        if (i % 2 == 0) {
            cd.Next(now);
        } else {
            cd.PlayTime(19, now);
            now += 1000;
            cd.Advance(now);
        }
        EXPECT_NE(track, cd.Track());
    }
    cd.SetRandom(false);
    cd.SetScan(true, now);
    const int first = cd.Track();
    EXPECT_EQ(0, cd.ElapsedS());
    cd.Advance(now + 10000);
    EXPECT_EQ(first % 3 + 1, cd.Track());
    cd.Advance(now + 20000);
    EXPECT_EQ((first + 1) % 3 + 1, cd.Track());
    EXPECT_TRUE(cd.Scanning());
    cd.Advance(now + 30000);
    EXPECT_EQ(first, cd.Track());
    EXPECT_FALSE(cd.Scanning());
    dvd.SetScan(true, 125000); // a DVD does not scan
    EXPECT_FALSE(dvd.Scanning());
}

} // namespace
