// What the demo media share (DemoMedia.h).
#include "assets/DemoMedia.h"
#include "assets/Canvas.h"
#include "platform/media/MediaWriter.h"

#include <cairo.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace demo {

namespace fs = std::filesystem;
using platform::media::MediaWriteSpec;
using platform::media::WriteMedia;

namespace {

// The surface's pixels as RGB24 rows.
void CopyRows(cairo_surface_t* surface, std::uint8_t* rgb, int width, int height)
{
    // Flushing makes cairo finish any pending drawing into the surface's memory before the pixels
    // are read straight from it.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // A row can be wider in bytes than width * 4, so each row is found by the stride, never by the
    // width.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // In RGB24 each pixel is one native-endian 32-bit word with red in bits 16 to 23, green in
        // 8 to 15 and blue in 0 to 7 (the top byte unused), so reading whole words makes the
        // shifts below right on either byte order.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // The output is packed three bytes a pixel with no row padding, so rgb must hold width
            // * height * 3 bytes: 320 x 240 needs 230400.
            std::uint8_t* o = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
            o[0] = static_cast<std::uint8_t>(row[x] >> 16);
            o[1] = static_cast<std::uint8_t>(row[x] >> 8);
            o[2] = static_cast<std::uint8_t>(row[x]);
        }
    }
}

} // namespace

// Each call makes a new surface, so nothing drawn for one frame is left over for the next; the
// frame number goes through to the drawing so it can animate.
std::function<void(int, std::uint8_t*, int, int)> Frames(Drawing draw)
{
    return [draw = std::move(draw)](int frame, std::uint8_t* rgb, int width, int height) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        draw(cr, width, height, frame);
        // The context is let go before the pixels are copied, and the surface only after them.
        cairo_destroy(cr);
        CopyRows(surface, rgb, width, height);
        cairo_surface_destroy(surface);
    };
}

// One frame at one frame a second through the mjpeg container, with no audio codec, makes the file
// a single JPEG picture.
bool Picture(const fs::path& path, int width, int height, Drawing draw)
{
    MediaWriteSpec spec;
    spec.container = "mjpeg";
    spec.videoCodec = "mjpeg";
    spec.width = width;
    spec.height = height;
    spec.frames = 1;
    spec.fps = 1;
    spec.picture = Frames(std::move(draw));
    return WriteMedia(path.string(), spec);
}

void Fill(cairo_t* cr, unsigned rgb)
{
    assets::SetColour(cr, rgb);
    cairo_paint(cr);
}

// The gradient runs from the top down to the horizon, and only that band is filled, leaving what
// lies below it as it was.
void Sky(cairo_t* cr, int width, double horizon, unsigned top, unsigned bottom)
{
    assets::SetVerticalGradient(cr, 0, horizon, top, bottom);
    cairo_rectangle(cr, 0, 0, width, horizon);
    cairo_fill(cr);
}

void Disc(cairo_t* cr, double x, double y, double r, unsigned rgb, double alpha)
{
    assets::SetColour(cr, rgb, alpha);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
}

// y and amplitude are fractions of the height. The path starts at the bottom left, follows the
// curve and closes at the bottom right, so everything under the curve is filled. The step is width
// / 200 but at least 1: width 800 gives a point every 4 pixels. The second wave, 2.7 times as
// fast, breaks up the first wave's regular shape.
void Ridge(cairo_t* cr, int width, int height, double y, double amplitude, double waves, double phase, unsigned rgb)
{
    assets::SetColour(cr, rgb);
    cairo_move_to(cr, 0, height);
    for (int x = 0; x <= width; x += std::max(1, width / 200)) {
        const double t = static_cast<double>(x) / width;
        const double h = y
            + amplitude
                * (0.6 * std::sin(2 * kPi * waves * t + phase) + 0.4 * std::sin(2 * kPi * 2.7 * waves * t + 2 * phase));
        cairo_line_to(cr, x, h * height);
    }
    cairo_line_to(cr, width, height);
    cairo_close_path(cr);
    cairo_fill(cr);
}

namespace {

// Semitones above the key for the digits '1' to '8' of a line, '8' being the octave.
constexpr int kMajorSteps[] = {0, 2, 4, 5, 7, 9, 11, 12};

// MIDI note 69 is 440 Hz and each 12 notes double it: 60 gives about 261.6 Hz.
double NoteHz(int midi)
{
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

// A line of notes as (start second, length in seconds, frequency), looped to
// fill the song.
struct Note {
    double start;
    double length;
    double hz;
};

// Each character is one step. A digit starts a note one step long, '-' lengthens the last note
// begun (one from the pass before, when a pass starts with it), and anything else, such as '.', is
// a rest. With "5-3" and steps of 0.25 s, 5 plays from 0 for 0.5 s, 3 from 0.5 for 0.25 s, and the
// line starts again at 0.75 s. The last pass can run past seconds.
std::vector<Note> Line(const char* steps, double stepSeconds, int base, double seconds)
{
    std::vector<Note> notes;
    const std::string line = steps;
    for (double t0 = 0; t0 < seconds; t0 += line.size() * stepSeconds) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '-' && !notes.empty())
                notes.back().length += stepSeconds;
            if (c < '1' || c > '8')
                continue;
            notes.push_back({t0 + i * stepSeconds, stepSeconds, NoteHz(base + kMajorSteps[c - '1'])});
        }
    }
    return notes;
}

class Tune {
public:
    // Melody steps are half a beat and bass steps a whole one, the bass two octaves under the key:
    // at tempo 120 these are 0.25 s and 0.5 s. The Song is held by reference and must outlive the
    // Tune.
    Tune(const Song& song, double seconds)
        : m_song(song), m_seconds(seconds), m_melody(Line(song.melody, 30.0 / song.tempo, song.key, seconds)),
          m_bass(Line(song.bass, 60.0 / song.tempo, song.key - 24, seconds))
    {
    }

    double Sample(std::int64_t index, int channel, int rate) const
    {
        const double t = static_cast<double>(index) / rate;
        // The lead a little to the left, the bass a little to the right;
        // the song fades in and out.
        const double lead = Play(m_melody, t, m_song.lead);
        const double bass = Play(m_bass, t, Voice{{1.0, 0.4, 0.0, 0.0}, 2.5});
        // In over 0.3 s, out over the last 0.8 s: for an 8 s song, at 7.6 s this is min(25.3, 0.5)
        // = 0.5.
        const double fade = std::clamp(std::min(t / 0.3, (m_seconds - t) / 0.8), 0.0, 1.0);
        // The tick sounds for the first 3% of each beat: 15 ms at tempo 120.
        const double beat = std::fmod(t * m_song.tempo / 60.0, 1.0);
        // A soft tick on each beat, from a noise generator of its own.
        const double tick = beat < 0.03 ? 0.08 * std::sin(kPi * beat / 0.03) * Noise(index) : 0.0;
        const double left = 0.32 * lead + 0.22 * bass + tick;
        const double right = 0.22 * lead + 0.32 * bass + tick;
        return fade * (channel == 0 ? left : right);
    }

private:
    // A multiplicative hash of the sample index: the top 24 bits, 0 to 2^24 - 1, divided by 2^23
    // and less one, fall in [-1, 1). Both channels get the same value for the same index.
    static double Noise(std::int64_t index)
    {
        const auto n = static_cast<std::uint32_t>(index) * 2654435761u + 12345u;
        return static_cast<double>(n >> 8) / (1u << 23) - 1.0;
    }

    // Line pushes notes in rising start order, which upper_bound needs. Past a note's length there
    // is silence until the next note begins.
    static double Play(const std::vector<Note>& notes, double t, const Voice& voice)
    {
        // Notes are in time order: the one sounding is the last begun.
        auto after = std::upper_bound(notes.begin(), notes.end(), t,
                                      [](double at, const Note& note) { return at < note.start; });
        if (after == notes.begin())
            return 0;
        const Note& note = *(after - 1);
        const double in = t - note.start;
        if (in >= note.length)
            return 0;
        // A 10 ms rise and a 20 ms fall keep each note from clicking at its ends, under a decay
        // set by the voice.
        const double attack = std::min(1.0, in / 0.01);
        const double release = std::min(1.0, (note.length - in) / 0.02);
        const double envelope = attack * release * std::exp(-voice.decay * in);
        double value = 0;
        double weights = 0;
        for (int k = 0; k < 4; ++k) {
            value += voice.harmonics[k] * std::sin(2 * kPi * note.hz * (k + 1) * in);
            weights += voice.harmonics[k];
        }
        // Dividing by the harmonics' sum keeps the peak near 1: the bass voice {1, 0.4, 0, 0} is
        // divided by 1.4.
        return envelope * value / weights;
    }

    const Song& m_song;
    double m_seconds;
    std::vector<Note> m_melody;
    std::vector<Note> m_bass;
};

void Cover(cairo_t* cr, int width, int height, const Song& song)
{
    const double w = width;
    const double h = height;
    assets::SetVerticalGradient(cr, 0, h, song.cover[0], song.cover[1]);
    cairo_paint(cr);
    const std::string art = song.coverArt;
    // Any art name but these four, "stars" among them, gets the night sky of the last branch.
    if (art == "sun") {
        Disc(cr, w * 0.5, h * 0.55, w * 0.22, 0xFFF1B5);
        Ridge(cr, width, height, 0.72, 0.04, 1.5, 0.3, 0x5B3A29);
    } else if (art == "city") {
        for (int i = 0; i < 9; ++i) {
            const double x = w * (0.04 + 0.107 * i);
            // Tops vary between 0.35 and 0.6 of the height by the size of sin(i * 1.7).
            const double top = h * (0.35 + 0.25 * std::fabs(std::sin(i * 1.7)));
            assets::SetColour(cr, 0x111133);
            cairo_rectangle(cr, x, top, w * 0.09, h - top);
            cairo_fill(cr);
            for (double y = top + h * 0.04; y < h * 0.92; y += h * 0.07)
                Disc(cr, x + w * 0.045, y, w * 0.012, 0xFFE066, 0.9);
        }
    } else if (art == "waves") {
        Disc(cr, w * 0.75, h * 0.25, w * 0.09, 0xFFFFFF, 0.9);
        for (int i = 0; i < 4; ++i)
            Ridge(cr, width, height, 0.5 + 0.1 * i, 0.03, 3 + i, i * 1.3, assets::Mix(0x7FD3F7, 0x062C43, i / 3.0));
    } else if (art == "road") {
        assets::SetColour(cr, 0x333333);
        cairo_move_to(cr, w * 0.42, h * 0.45);
        cairo_line_to(cr, w * 0.58, h * 0.45);
        cairo_line_to(cr, w * 0.95, h);
        cairo_line_to(cr, w * 0.05, h);
        cairo_fill(cr);
        for (int i = 0; i < 5; ++i) {
            const double y = h * (0.5 + 0.1 * i);
            assets::SetColour(cr, 0xF5D547);
            // Dashes widen further down, so the road seems to come toward the viewer.
            cairo_rectangle(cr, w * 0.5 - w * 0.006 * (i + 1), y, w * 0.012 * (i + 1), h * 0.04);
            cairo_fill(cr);
        }
    } else {
        for (int i = 0; i < 40; ++i)
            Disc(cr, w * std::fmod(i * 0.618, 1.0), h * std::fmod(i * 0.382 + 0.05, 0.7), w * 0.006 * (1 + i % 3),
                 0xFFFFFF, 0.8);
        // A second disc in the background's top colour covers most of the first, leaving a
        // crescent.
        Disc(cr, w * 0.7, h * 0.3, w * 0.12, 0xF4F1DE);
        Disc(cr, w * 0.76, h * 0.26, w * 0.11, song.cover[0]);
    }
    // The title and the artist on a band across the bottom.
    assets::SetColour(cr, 0x000000, 0.45);
    cairo_rectangle(cr, 0, h * 0.74, w, h * 0.26);
    cairo_fill(cr);
    assets::CentredText(cr, song.title, h * 0.1, w / 2, h * 0.82, 0xFFFFFF, assets::Weight::Bold, w * 0.9);
    assets::CentredText(cr, song.artist, h * 0.07, w / 2, h * 0.93, 0xDDDDDD, assets::Weight::Regular, w * 0.9);
}

bool TagSong(const fs::path& path, const Song& song, const fs::path& cover)
{
    {
        TagLib::FileRef ref(path.c_str());
        if (ref.isNull())
            return false;
        ref.tag()->setTitle(TagLib::String(song.title, TagLib::String::UTF8));
        ref.tag()->setArtist(TagLib::String(song.artist, TagLib::String::UTF8));
        ref.tag()->setAlbum(TagLib::String(song.album, TagLib::String::UTF8));
        ref.tag()->setGenre(TagLib::String(song.genre, TagLib::String::UTF8));
        ref.tag()->setYear(static_cast<unsigned>(song.year));
        ref.tag()->setTrack(static_cast<unsigned>(song.track));
        if (!ref.save())
            return false;
    }
    std::ifstream in(cover, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TagLib::MPEG::File mp3(path.c_str());
    auto* apic = new TagLib::ID3v2::AttachedPictureFrame;
    apic->setMimeType("image/jpeg");
    apic->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    apic->setPicture(TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())));
    // The tag takes ownership of the frame, so it is not deleted here.
    mp3.ID3v2Tag(true)->addFrame(apic);
    return mp3.save();
}

} // namespace

std::function<double(std::int64_t, int, int)> SongSound(const Song& song, double seconds)
{
    // Copies of the callback share one Tune, so the notes are built once; the caller's Song must
    // outlive them all.
    auto tune = std::make_shared<const Tune>(song, seconds);
    return [tune](std::int64_t index, int channel, int rate) { return tune->Sample(index, channel, rate); };
}

bool WriteSong(const fs::path& root, const Song& song, double seconds)
{
    const fs::path path = root / song.file;
    // The cover is written at the root for the while it takes to embed it; every song under the
    // same root writes it again at the same path.
    const fs::path cover = root / "cover.jpg";
    fs::create_directories(path.parent_path());
    if (!Picture(cover, 300, 300, [&song](cairo_t* cr, int w, int h, int) { Cover(cr, w, h, song); }))
        return false;
    MediaWriteSpec spec;
    spec.container = "mp3";
    spec.audioCodec = "libmp3lame";
    // Ten per second of song: 8.0 s gives 80.
    spec.frames = static_cast<int>(seconds * 10);
    spec.sound = SongSound(song, seconds);
    const bool ok = WriteMedia(path.string(), spec) && TagSong(path, song, cover);
    // Removed whether writing and tagging worked or not, so the medium holds no cover file of its
    // own.
    fs::remove(cover);
    return ok;
}

} // namespace demo
