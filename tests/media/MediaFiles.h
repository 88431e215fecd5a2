// The media files the media tests play: written once per test program with
// FFmpeg's encoders into a temporary folder, tiny (64x48, two seconds).
#pragma once

#include "platform/media/MediaWriter.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace media_test {

struct MediaCase {
    const char* name; // file name, with the extension the unit's lists use
    platform::media::MediaWriteSpec spec;
};

inline constexpr int kFrames = 20;
inline constexpr int kFps = 10;
inline constexpr int kWidth = 64;
inline constexpr int kHeight = 48;

inline void PrintTo(const MediaCase& c, std::ostream* os)
{
    *os << c.name;
}

// The movie list's formats and the music list's (APE has no encoder in
// FFmpeg, so none is written).
const std::vector<MediaCase>& MovieCases();
const std::vector<MediaCase>& MusicCases();

// The file written for the case (made on first use); empty when it could not be.
std::string MediaFile(const MediaCase& c);
// A copy of the case's file cut to half its size (made afresh on each call).
std::string CutShortFile(const MediaCase& c);

// The case's file with an ID3v2 tag of tagBytes in all (its header, a title
// frame and padding) in front, as a file of the given name (made afresh on
// each call); empty when the case's file could not be written.
std::string TaggedFile(const MediaCase& c, const char* name, std::size_t tagBytes);

// An MP3 song of the music cases' length with the given channels, rate and
// bit rate.
MediaCase Mp3Song(const char* name, int channels, int sampleRate, int bitRate = 128000);

// The cases' files joined end to end into one file of the given name (made
// on first use), as `cat` joins them; empty when one could not be written.
std::string JoinedFile(const char* name, const std::vector<MediaCase>& parts);

// A folder of the test program's own, for files a test makes.
std::string ScratchFolder();

} // namespace media_test
