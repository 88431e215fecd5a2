// What the demo media share: pictures drawn with cairo and written through
// the media writer (a still as a one-frame MJPEG file, that is a JPEG; a
// film's frames), the shapes the drawings are made of, and songs, each a
// short tune of its own (a melody over a bass line) written as a tagged MP3
// with a cover drawn from its colours. Everything is computed, so the same
// build writes the same files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <numbers>

struct _cairo;
typedef struct _cairo cairo_t;

namespace demo {

constexpr double kPi = std::numbers::pi;

using Drawing = std::function<void(cairo_t* cr, int width, int height, int frame)>;

// Frame n of the drawing, as the media writer asks for it (RGB24 rows).
std::function<void(int, std::uint8_t*, int, int)> Frames(Drawing draw);
// The drawing's first frame as a JPEG.
bool Picture(const std::filesystem::path& path, int width, int height, Drawing draw);

void Fill(cairo_t* cr, unsigned rgb);
// A sky from `top` to `bottom` down to the horizon.
void Sky(cairo_t* cr, int width, double horizon, unsigned top, unsigned bottom);
void Disc(cairo_t* cr, double x, double y, double r, unsigned rgb, double alpha = 1.0);
// A ridge of hills across the picture, from y (its mean height, as a
// fraction of the height) down to the bottom.
void Ridge(cairo_t* cr, int width, int height, double y, double amplitude, double waves, double phase, unsigned rgb);

struct Voice {
    double harmonics[4]; // loudness of the first four partials
    double decay;        // per second: how fast a note fades
};

struct Song {
    const char* file; // its path under the folder written
    const char* title;
    const char* artist;
    const char* album;
    const char* genre;
    int year;
    int track;
    double tempo;       // beats per minute
    int key;            // MIDI note of the tonic
    const char* melody; // scale steps 1-8, '-' holds, '.' rests; one character an eighth note
    const char* bass;   // the same, an octave and more below, one character a quarter note
    Voice lead;
    unsigned cover[2];    // the cover's two colours
    const char* coverArt; // its shape: "sun", "waves", "city", "stars", "road"
};

// The song's tune as one sample (-1 ... 1) of a channel (0 left, 1 right),
// for a song `seconds` long that fades in and out.
std::function<double(std::int64_t index, int channel, int rate)> SongSound(const Song& song, double seconds);

// Writes the song under root (its file's folders made) as an MP3 of the
// given length, tagged, with its cover as the front picture.
bool WriteSong(const std::filesystem::path& root, const Song& song, double seconds);

} // namespace demo
