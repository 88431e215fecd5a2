// Writes small media files through FFmpeg's own encoders and muxers: the test
// media of the tests and the demo card of the asset generator. The video is a
// test pattern that changes with the frame number (TestPatternPixel tells
// what a pixel should be), the audio a sine tone, so that a reader can check
// what it decoded against what was written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::media {

struct MediaWriteSpec {
    std::string container;  // FFmpeg muxer name: "avi", "asf", "mp4", "mpeg", "matroska", "mp3", "ogg", ...
    std::string videoCodec; // encoder name; empty for no video
    std::string audioCodec; // encoder name; empty for no audio
    int width = 64;
    int height = 48;
    int fps = 10;
    int frames = 20; // video frames; with no video, the length in tenths of a second
    int sampleRate = 44100;
    int channels = 2;
    int audioBitRate = 128000;
    int gopSize = 5;       // frames between key frames
    std::string coverJpeg; // when not empty: a JPEG written as the attached picture stream
    // The container's tags, {key, value} ("title", "artist", ...).
    std::vector<std::pair<std::string, std::string>> tags;
    // When set, what is written in place of the test pattern and the tone:
    // frame n's picture as RGB24 rows (width * 3 bytes each), and the sample
    // (-1 ... 1) of a channel (0 left, 1 right) at a sample index.
    std::function<void(int frame, std::uint8_t* rgb, int width, int height)> picture;
    std::function<double(std::int64_t index, int channel, int rate)> sound;
};

// The pattern's RGB (0xRRGGBB) at (x, y) of frame n: four coloured quadrants
// whose brightness steps with the frame number, so that a frame can be told
// by its colour even through a lossy codec.
std::uint32_t TestPatternPixel(int frame, int x, int y, int width, int height);

// The frame whose pattern is nearest to the given top-left quadrant colour.
int TestPatternFrameOf(std::uint32_t topLeftRgb, int frames);

// Writes the file; false (with the reason in *error) when an encoder or the
// muxer is missing or fails.
bool WriteMedia(const std::string& path, const MediaWriteSpec& spec, std::string* error = nullptr);

} // namespace platform::media
