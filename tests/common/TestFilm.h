// Small films of the test pattern for the tests' simulated discs, written
// where a test needs them (no media is kept in the checkout).
#pragma once

#include "platform/media/MediaWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// MPEG-1 video with MP2 sound, 80 x 48 at 5 frames a second: what a DVD or
// video CD folder of the simulated deck plays.
inline platform::media::MediaWriteSpec TestPatternFilm(int seconds = 120)
{
    platform::media::MediaWriteSpec spec;
    spec.container = "mpeg";
    spec.videoCodec = "mpeg1video";
    spec.audioCodec = "mp2";
    spec.width = 80;
    spec.height = 48;
    spec.fps = 5;
    spec.frames = seconds * spec.fps;
    return spec;
}

// A small mono MP3 song of 'tenths' of a second (8 kHz, 8 kbit/s): what a
// data disc or a card plays.
inline platform::media::MediaWriteSpec TestSong(int tenths)
{
    platform::media::MediaWriteSpec spec;
    spec.container = "mp3";
    spec.audioCodec = "libmp3lame";
    spec.sampleRate = 8000;
    spec.channels = 1;
    spec.audioBitRate = 8000;
    spec.frames = tenths;
    return spec;
}

// A disc folder holding one film, "one.mpg", of 'seconds' and the disc
// description 'discText' ("disc.txt"); the folder is made when missing.
inline ::testing::AssertionResult WriteOneFilmDisc(const std::filesystem::path& folder, int seconds,
                                                   const std::string& discText)
{
    std::filesystem::create_directories(folder);
    std::string error;
    if (!platform::media::WriteMedia((folder / "one.mpg").string(), TestPatternFilm(seconds), &error))
        return ::testing::AssertionFailure() << "one.mpg: " << error;
    if (!(std::ofstream(folder / "disc.txt") << discText))
        return ::testing::AssertionFailure() << "disc.txt not written in " << folder;
    return ::testing::AssertionSuccess();
}
