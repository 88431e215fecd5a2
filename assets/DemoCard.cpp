// Writes the demo card: what a person would put on a card to try the unit.
// Songs that sound and look apart (each a short tune of its own, with its
// own tags and cover), in the card's music folder and a folder or two below
// it; a short film with Korean subtitles and a picture that moves; photos
// of different shapes and sizes (landscape, portrait, one large), one in a
// folder of their own. Everything is made here, small and quickly: the
// sound and the pictures are computed, drawn with cairo (text in NanumGothic),
// encoded through FFmpeg's encoders (the media writer) and tagged by TagLib.
//   wrendemocard <folder>
#include "assets/Canvas.h"
#include "assets/DemoMedia.h"
#include "platform/media/MediaWriter.h"

#include <cairo.h>
#include <iconv.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace demo;
using platform::media::MediaWriteSpec;
using platform::media::WriteMedia;

// ---------------------------------------------------------------------------
// Songs: each with its own tempo, key, sound and cover.

constexpr Song kSongs[] = {
    {"Music/01 Morning Drive.mp3",
     "Morning Drive",
     "Wren Band",
     "Demo Roads",
     "Pop",
     2024,
     1,
     112,
     60,
     "1-3-5-3-4-6-5---3-5-8-6-5-3-2---",
     "1155446655443322",
     {{1.0, 0.5, 0.25, 0.1}, 2.0},
     {0xFFB347, 0xE2572B},
     "sun"},
    {"Music/02 City Lights.mp3",
     "City Lights",
     "Wren Band",
     "Demo Roads",
     "Pop",
     2024,
     2,
     128,
     57,
     "5.5.6.5.8.7...5.5.6.5.2.1...",
     "11443355",
     {{1.0, 0.0, 0.35, 0.0}, 4.0},
     {0x2B2F77, 0xD147A3},
     "city"},
    {"Music/03 Coast Road.mp3",
     "Coast Road",
     "Pavo Trio",
     "Seaside",
     "Jazz",
     2023,
     1,
     84,
     62,
     "3---2-1-2---5---3---2-1-6-----",
     "1166445511",
     {{1.0, 0.3, 0.1, 0.05}, 1.2},
     {0x3FA7D6, 0x0B3954},
     "waves"},
    {"Music/Road Trip/04 Highway Song.mp3",
     "Highway Song",
     "The Lanes",
     "Road Trip",
     "Rock",
     2022,
     4,
     140,
     52,
     "1.1.5.5.6.6.5-..4.4.3.3.2.2.1-..",
     "1155665544332211",
     {{1.0, 0.7, 0.5, 0.3}, 3.0},
     {0x9E2A2B, 0x1C1C1C},
     "road"},
    {"Music/Road Trip/Night/05 After Midnight.mp3",
     "After Midnight",
     "Nocturne",
     "Night Drive",
     "Ballad",
     2021,
     2,
     72,
     55,
     "5---4-3-2---3-----5-6-5-4-3-----",
     "11664455",
     {{1.0, 0.2, 0.05, 0.0}, 0.8},
     {0x0D1B2A, 0x6C63FF},
     "stars"},
};

// ---------------------------------------------------------------------------
// The film: a car drives along a coast road under a moving sun, with a
// clock of the film's time in the corner; its sound is a hum that rises and
// falls with the car's speed.

constexpr int kFilmFps = 15;
constexpr int kFilmSeconds = 8;

void FilmFrame(cairo_t* cr, int width, int height, int frame)
{
    const double w = width;
    const double h = height;
    const double t = static_cast<double>(frame) / kFilmFps;
    const double along = t / kFilmSeconds;
    Sky(cr, width, h * 0.6, assets::Mix(0x4A90D9, 0xF28C28, along), assets::Mix(0xBFE3FF, 0xFFD59E, along));
    Disc(cr, w * (0.1 + 0.8 * along), h * (0.15 + 0.3 * along * along), h * 0.08, 0xFFF4C2);
    // Hills far away move slowly, the near ones faster.
    Ridge(cr, width, height, 0.5, 0.06, 2, -0.6 * t, 0x5E7F6E);
    Ridge(cr, width, height, 0.58, 0.04, 3, -1.8 * t, 0x3C5A47);
    assets::SetColour(cr, 0x2F2F33);
    cairo_rectangle(cr, 0, h * 0.7, w, h * 0.3);
    cairo_fill(cr);
    // The road's stripes run by.
    const double stripe = w / 6;
    for (double x = -std::fmod(t * w * 0.5, stripe); x < w; x += stripe) {
        assets::SetColour(cr, 0xF2F2F2);
        cairo_rectangle(cr, x, h * 0.84, stripe * 0.5, h * 0.02);
        cairo_fill(cr);
    }
    // The car bobs a little.
    const double cx = w * (0.15 + 0.6 * (0.5 - 0.5 * std::cos(kPi * along)));
    const double cy = h * 0.74 + h * 0.005 * std::sin(2 * kPi * 3 * t);
    assets::SetColour(cr, 0xC0392B);
    assets::RoundedRectangle(cr, cx - w * 0.09, cy - h * 0.07, w * 0.18, h * 0.07, h * 0.02);
    cairo_fill(cr);
    assets::RoundedRectangle(cr, cx - w * 0.05, cy - h * 0.12, w * 0.09, h * 0.06, h * 0.02);
    cairo_fill(cr);
    Disc(cr, cx - w * 0.055, cy, h * 0.03, 0x111111);
    Disc(cr, cx + w * 0.055, cy, h * 0.03, 0x111111);
    char clock[32];
    std::snprintf(clock, sizeof clock, "00:%02d.%d", frame / kFilmFps, (frame % kFilmFps) * 10 / kFilmFps);
    assets::SetColour(cr, 0x000000, 0.5);
    cairo_rectangle(cr, w * 0.74, h * 0.03, w * 0.23, h * 0.1);
    cairo_fill(cr);
    assets::CentredText(cr, clock, h * 0.06, w * 0.855, h * 0.08, 0xFFFFFF, assets::Weight::Regular);
}

double FilmSound(std::int64_t index, int channel, int rate)
{
    const double t = static_cast<double>(index) / rate;
    const double speed = 0.5 + 0.5 * std::sin(kPi * t / kFilmSeconds);
    const double hz = 90 + 60 * speed;
    const double hum = std::sin(2 * kPi * hz * t) + 0.4 * std::sin(2 * kPi * 2 * hz * t);
    // The car passes from the left to the right.
    const double pan = t / kFilmSeconds;
    return 0.25 * hum * (channel == 0 ? 1 - 0.5 * pan : 0.5 + 0.5 * pan);
}

// The subtitles as a Korean card carries them: SAMI in CP949.
bool Captions(const fs::path& path)
{
    const std::string utf8
        = "<SAMI>\r\n<HEAD>\r\n<TITLE>해안 도로</TITLE>\r\n"
          "<STYLE TYPE=\"text/css\">\r\n<!--\r\nP { margin-left:8pt; margin-right:8pt; }\r\n"
          ".KRCC { Name:한국어; lang:ko-KR; SAMIType:CC; }\r\n-->\r\n</STYLE>\r\n</HEAD>\r\n<BODY>\r\n"
          "<SYNC Start=0><P Class=KRCC>해안 도로를 달립니다.\r\n"
          "<SYNC Start=2000><P Class=KRCC>해가 바다 쪽으로<br>천천히 내려갑니다.\r\n"
          "<SYNC Start=4000><P Class=KRCC>창문을 열고 바람을 느껴 보세요.\r\n"
          "<SYNC Start=6000><P Class=KRCC>다음 휴게소까지 10 km &amp; 5분\r\n"
          "<SYNC Start=7600><P Class=KRCC>&nbsp;\r\n"
          "</BODY>\r\n</SAMI>\r\n";
    iconv_t convert = iconv_open("CP949", "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    const bool converted = iconv(convert, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(convert);
    if (!converted)
        return false;
    out.resize(out.size() - outLeft);
    std::ofstream file(path, std::ios::binary);
    file << out;
    return static_cast<bool>(file);
}

bool WriteFilm(const fs::path& root)
{
    MediaWriteSpec movie;
    movie.container = "avi";
    movie.videoCodec = "mpeg4";
    movie.audioCodec = "mp2";
    movie.width = 480;
    movie.height = 270;
    movie.fps = kFilmFps;
    movie.frames = kFilmFps * kFilmSeconds;
    movie.gopSize = kFilmFps;
    movie.picture = Frames(FilmFrame);
    movie.sound = FilmSound;
    return WriteMedia((root / "Movie/Coast Road.avi").string(), movie) && Captions(root / "Movie/Coast Road.smi");
}

// ---------------------------------------------------------------------------
// Photos

void Seaside(cairo_t* cr, int width, int height, int)
{
    const double w = width;
    const double h = height;
    Sky(cr, width, h * 0.55, 0x1E6FB8, 0xA9D6F5);
    Disc(cr, w * 0.78, h * 0.2, h * 0.07, 0xFFFBE0);
    // An island far out, then the sea in front of it.
    Ridge(cr, width, height, 0.52, 0.04, 1.2, 0.8, 0x3B6E4F);
    assets::SetVerticalGradient(cr, h * 0.55, h, 0x1F8FA8, 0x0B4F6C);
    cairo_rectangle(cr, 0, h * 0.55, w, h * 0.45);
    cairo_fill(cr);
    assets::SetColour(cr, 0xE8D5A9);
    cairo_move_to(cr, 0, h);
    cairo_curve_to(cr, w * 0.3, h * 0.8, w * 0.5, h * 0.85, w * 0.8, h);
    cairo_fill(cr);
}

void Lighthouse(cairo_t* cr, int width, int height, int)
{
    const double w = width;
    const double h = height;
    Sky(cr, width, h, 0x2C1E4A, 0xF49D6E);
    Ridge(cr, width, height, 0.72, 0.02, 1, 0, 0x1B2631);
    const double x = w * 0.5;
    assets::SetColour(cr, 0xF4F4F4);
    cairo_move_to(cr, x - w * 0.08, h * 0.75);
    cairo_line_to(cr, x - w * 0.05, h * 0.3);
    cairo_line_to(cr, x + w * 0.05, h * 0.3);
    cairo_line_to(cr, x + w * 0.08, h * 0.75);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        assets::SetColour(cr, 0xC0392B);
        const double y = h * (0.36 + 0.13 * i);
        cairo_rectangle(cr, x - w * 0.07, y, w * 0.14, h * 0.05);
        cairo_fill(cr);
    }
    Disc(cr, x, h * 0.27, w * 0.06, 0xFFF3B0);
    assets::SetColour(cr, 0xFFF3B0, 0.25);
    cairo_move_to(cr, x, h * 0.27);
    cairo_line_to(cr, 0, h * 0.15);
    cairo_line_to(cr, 0, h * 0.35);
    cairo_fill(cr);
}

void Mountains(cairo_t* cr, int width, int height, int)
{
    const double w = width;
    const double h = height;
    Sky(cr, width, h * 0.7, 0x87CEEB, 0xE0F4FF);
    Ridge(cr, width, height, 0.45, 0.15, 1.3, 2.0, 0x6B7B8C);
    // Snow on the far peaks.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h * 0.42);
    cairo_clip(cr);
    Ridge(cr, width, height, 0.45, 0.15, 1.3, 2.0, 0xFAFAFA);
    cairo_restore(cr);
    Ridge(cr, width, height, 0.62, 0.08, 2.1, 0.5, 0x2E5E3A);
    Ridge(cr, width, height, 0.8, 0.05, 3.3, 1.1, 0x1F3D26);
    for (int i = 0; i < 30; ++i) {
        const double x = w * std::fmod(i * 0.377, 1.0);
        const double y = h * (0.82 + 0.15 * std::fmod(i * 0.61, 1.0));
        assets::SetColour(cr, 0x14301C);
        cairo_move_to(cr, x, y - h * 0.08);
        cairo_line_to(cr, x - w * 0.015, y);
        cairo_line_to(cr, x + w * 0.015, y);
        cairo_fill(cr);
    }
}

void Flowers(cairo_t* cr, int width, int height, int)
{
    const double w = width;
    const double h = height;
    Fill(cr, 0x4C8C2B);
    for (int i = 0; i < 60; ++i) {
        const double x = w * std::fmod(i * 0.6180339, 1.0);
        const double y = h * std::fmod(i * 0.4142135 + 0.1, 1.0);
        const unsigned petals = i % 3 == 0 ? 0xFF6F91 : i % 3 == 1 ? 0xFFC75F : 0xF9F871;
        for (int p = 0; p < 5; ++p)
            Disc(cr, x + h * 0.03 * std::cos(p * 2 * kPi / 5), y + h * 0.03 * std::sin(p * 2 * kPi / 5), h * 0.025,
                 petals);
        Disc(cr, x, y, h * 0.02, 0x8B4513);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wrendemocard <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    // What a card written before holds goes: the card is this run's.
    std::error_code ignored;
    for (const char* folder : {"Music", "Movie", "Photo"})
        fs::remove_all(root / folder, ignored);
    for (const char* folder : {"Music", "Movie", "Photo/Trip"})
        fs::create_directories(root / folder);
    if (!assets::LoadFaces(WREN_ASSET_FONT, WREN_ASSET_FONT_BOLD, WREN_ASSET_ICON_FONT, WREN_ASSET_ICON_NAMES)) {
        std::fprintf(stderr, "wrendemocard: the fonts could not be loaded\n");
        return 1;
    }
    bool ok = true;
    for (const Song& song : kSongs)
        ok = ok && WriteSong(root, song, 12.0);
    ok = ok && WriteFilm(root);
    ok = ok && Picture(root / "Photo/Seaside.jpg", 1280, 720, Seaside);
    ok = ok && Picture(root / "Photo/Lighthouse.jpg", 720, 1280, Lighthouse);
    ok = ok && Picture(root / "Photo/Flowers.jpg", 640, 480, Flowers);
    ok = ok && Picture(root / "Photo/Trip/Mountain Pass.jpg", 3264, 2448, Mountains);
    assets::ReleaseFaces();
    if (!ok) {
        std::fprintf(stderr, "wrendemocard: could not write the demo card\n");
        return 1;
    }
    return 0;
}
