// A media model on the real media engine: three songs of three seconds
// written by the test into one folder play in order, then in random order, and a song deleted
// from the card while it plays hands over to the next one.
#include "tests/wren/models/MediaFixture.h"

#include "platform/media/MediaWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace mediatest;

class MediaModelEngineTest : public MediaFixture {
protected:
    void SetUp() override
    {
        MediaFixture::SetUp();
        // The engine's threads wait on the clock; only the test moves it.
        clock.SetSleepAdvances(false);
        platform::media::MediaWriteSpec song;
        song.container = "wav";
        song.audioCodec = "pcm_s16le";
        song.frames = 30; // three seconds
        for (const char* name : {"s1.wav", "s2.wav", "s3.wav"}) {
            const std::string host = unit.Host(std::string("Storage Card/Songs/") + name);
            std::filesystem::create_directories(std::filesystem::path(host).parent_path());
            std::string error;
            ASSERT_TRUE(platform::media::WriteMedia(host, song, &error)) << error;
        }
        MakeModel([] { return platform::media::CreateFfmpegEngine(); });
        folder = model->AddTopFolder(u"\\Storage Card\\Songs", 1);
        ASSERT_NE(folder, nullptr);
        ASSERT_EQ(folder->m_arrFiles.Count(), 3);
        IxStringArray files;
        model->NodeFilePaths(folder, files);
        model->Targets().RebuildFromFolder(files, FALSE);
        model->Targets().SetTarget(nullptr);
        model->Targets().SetLoop(FALSE, TRUE);
        DWORD granted = 0;
        model->TakeSource(&granted, MRF_AUDIO, ZONE_MAIN);
        Notices();
    }
    void TearDown() override
    {
        if (model)
            model->Release();
        model = nullptr;
        MediaFixture::TearDown();
    }

    // Plays until the list ends; answers the names of the songs that
    // started, in order.
    std::vector<std::string> PlayToTheEnd()
    {
        std::vector<std::string> started;
        bool ended = false;
        Log all;
        EXPECT_TRUE(model->Play());
        EXPECT_TRUE(PumpUntil(
            [&] {
                for (const std::string& line : Notices()) {
                    if (line.rfind("0x20 ", 0) != 0)
                        all.push_back(line);
                    if (line.rfind("0x10 ", 0) == 0)
                        started.push_back(Name());
                    ended = ended || line.rfind("0x18 ", 0) == 0;
                }
                return ended;
            },
            50))
            << ::testing::PrintToString(all) << " state " << model->GetState();
        return started;
    }
    std::string Name() const
    {
        const std::string path = platform::ToUtf8(model->Targets().GetCurrentTargetName().Text());
        return path.substr(path.rfind('\\') + 1);
    }

    IxFolderNode* folder = nullptr;
};

TEST_F(MediaModelEngineTest, ThreeSongsPlayInOrder)
{
    EXPECT_EQ(PlayToTheEnd(), (std::vector<std::string>{"s1.wav", "s2.wav", "s3.wav"}));
    EXPECT_EQ(model->GetState(), MMS_IDLE);
    EXPECT_EQ(model->GetLength(), 3);
}

TEST_F(MediaModelEngineTest, ThreeSongsPlayInRandomOrderEachOnce)
{
    model->Targets().SetRandom(TRUE, TRUE);
    std::vector<std::string> started = PlayToTheEnd();
    EXPECT_EQ(started.front(), "s1.wav");
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<std::string>{"s1.wav", "s2.wav", "s3.wav"}));
}

TEST_F(MediaModelEngineTest, ASongDeletedWhileItPlaysHandsOverToTheNext)
{
    ASSERT_TRUE(Watch(u"\\Storage Card\\Songs"));
    model->Play();
    ASSERT_TRUE(PumpUntil([&] { return model->GetState() == MMS_PLAYING; }, 0));
    Notices();
    std::filesystem::remove(unit.Host("Storage Card/Songs/s1.wav"));
    // The clock moves only past the refresh's delay, well inside the song.
    ASSERT_TRUE(PumpUntil(
        [&] { return model->Targets().GetTargetList().Count() == 2 && model->GetState() == MMS_PLAYING; }, 20));
    EXPECT_EQ(Name(), "s2.wav");
    EXPECT_EQ(model->Targets().GetCurrentIndex(), 0);
    Notices();
    // Playing on: the last song follows and the list ends.
    std::vector<std::string> rest;
    bool ended = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (const std::string& line : Notices()) {
                if (line.rfind("0x10 ", 0) == 0)
                    rest.push_back(Name());
                ended = ended || line.rfind("0x18 ", 0) == 0;
            }
            return ended;
        },
        50));
    EXPECT_EQ(rest, (std::vector<std::string>{"s3.wav"}));
}

// A step search on a song of the real engine: the engine seeks and plays on
// from five seconds further, each request starting anew.
TEST_F(MediaModelEngineTest, AStepSearchSeeksTheEngineFiveSecondsOn)
{
    platform::media::MediaWriteSpec song;
    song.container = "wav";
    song.audioCodec = "pcm_s16le";
    song.frames = 200; // twenty seconds
    const std::string host = unit.Host("Storage Card/Songs/long.wav");
    std::string error;
    ASSERT_TRUE(platform::media::WriteMedia(host, song, &error)) << error;
    IxStringArray list;
    list.AddText(u"\\Storage Card\\Songs\\long.wav");
    model->Targets().RebuildFromFolder(list, FALSE);
    model->Targets().SetTarget(nullptr);
    model->Play();
    ASSERT_TRUE(PumpUntil([&] { return model->GetState() == MMS_PLAYING; }, 0));
    ASSERT_EQ(model->GetLength(), 20);
    Notices();
    for (int expected : {5, 10}) {
        {
            IxBusyScope busy(frame);
            ASSERT_TRUE(model->TrickPlay().SearchStep(1));
        }
        ASSERT_TRUE(PumpUntil([&] { return model->GetRawPosition() >= expected; }, 0));
        EXPECT_EQ(model->GetRawPosition(), expected);
        EXPECT_EQ(model->GetState(), MMS_PLAYING);
    }
    Log positions;
    for (const std::string& line : Notices()) {
        if (line.rfind("0x34 ", 0) == 0)
            positions.push_back(line);
    }
    EXPECT_EQ(positions, (Log{"0x34 5", "0x34 10"}));
}

} // namespace
