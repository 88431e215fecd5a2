// Writes the demo discs and the demo iPod beside the demo card: what a
// person would push into the DVD deck's slot or plug into the iPod connector
// to try those sources. Each source looks and sounds apart: its films are
// slates in colours of their own that name the source, the title or track,
// the chapter and the time, over a tone of their own pitch; its songs are
// tunes of their own with their covers.
//   wrendemodiscs <folder>
// writes, under the folder:
//   demo-dvd   a DVD: a root menu with two buttons, two titles with three
//              chapters each, two audio streams and a Korean subtitle
//   demo-vcd   a video CD of two tracks
//   demo-cd    an audio CD of three tracks
//   demo-data  a data disc: folders of songs, films and photos, Korean names
//              among them, with the songs' names in its description
//   demo-ipod  an iPod: songs by two artists on three albums, a film, two
//              playlists
//   demo-board what the board starts with when it has stored none of its
//              own, laid out as under the unit root (the run command copies
//              it there): board/demo/ holds the tuner's stations, the DMB
//              and DAB broadcasts, the phone's songs, the AUX input's
//              signal and that input's film (the board's own file, out of
//              the unit's drives: an update of the unit formats its NAND
//              store)
#include "assets/Canvas.h"
#include "assets/DemoMedia.h"
#include "platform/media/MediaWriter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace demo;
using platform::media::MediaWriteSpec;
using platform::media::WriteMedia;

// ---------------------------------------------------------------------------
// Films: a slate that names what plays.

struct Slate {
    const char* source;  // "DVD", "VIDEO CD", ...: the top line
    const char* name;    // the title's or track's name
    unsigned colours[2]; // the background's top and bottom
    double hz;           // the tone's pitch
    int seconds;
    int chapterSeconds; // 0: no chapters shown
};

constexpr int kSlateFps = 10;
constexpr int kSlateAudioBitRate = 64000; // a tone needs no more; the films stay small

void SlateFrame(const Slate& slate, cairo_t* cr, int width, int height, int frame)
{
    const double w = width;
    const double h = height;
    const double t = static_cast<double>(frame) / kSlateFps;
    assets::SetVerticalGradient(cr, 0, h, slate.colours[0], slate.colours[1]);
    cairo_paint(cr);
    // A ball that rolls to and fro, so that a picture that stands still is
    // told from one that plays.
    const double along = 0.5 - 0.5 * std::cos(kPi * t / 2);
    Disc(cr, w * (0.1 + 0.8 * along), h * 0.72, h * 0.06, 0xFFFFFF, 0.85);
    assets::CentredText(cr, slate.source, h * 0.13, w / 2, h * 0.16, 0xFFFFFF, assets::Weight::Bold, w * 0.9);
    assets::CentredText(cr, slate.name, h * 0.1, w / 2, h * 0.36, 0xFFFFFF, assets::Weight::Bold, w * 0.9);
    char line[64];
    const int second = frame / kSlateFps;
    if (slate.chapterSeconds > 0)
        std::snprintf(line, sizeof line, "CHAPTER %d   %d:%02d", second / slate.chapterSeconds + 1, second / 60,
                      second % 60);
    else
        std::snprintf(line, sizeof line, "%d:%02d", second / 60, second % 60);
    assets::CentredText(cr, line, h * 0.08, w / 2, h * 0.53, 0xF0F0F0, assets::Weight::Regular, w * 0.9);
    // The time played as a bar along the bottom.
    assets::SetColour(cr, 0x000000, 0.4);
    cairo_rectangle(cr, 0, h * 0.9, w, h * 0.1);
    cairo_fill(cr);
    assets::SetColour(cr, 0xFFFFFF, 0.8);
    cairo_rectangle(cr, 0, h * 0.92, w * t / slate.seconds, h * 0.06);
    cairo_fill(cr);
}

// A tone that swells twice a second, the left channel a fifth below the
// right.
double SlateSound(const Slate& slate, std::int64_t index, int channel, int rate)
{
    const double t = static_cast<double>(index) / rate;
    const double hz = channel == 0 ? slate.hz * 2 / 3 : slate.hz;
    const double swell = 0.55 + 0.45 * std::cos(2 * kPi * 2 * t);
    const double fade = std::clamp(std::min(t / 0.2, (slate.seconds - t) / 0.4), 0.0, 1.0);
    return 0.25 * fade * swell * std::sin(2 * kPi * hz * t);
}

// An MPEG-1 system stream, as a video CD's or a DVD's title plays, or
// another container by the file's extension.
bool WriteFilm(const fs::path& path, const Slate& slate, int width, int height,
               const std::vector<std::pair<std::string, std::string>>& tags = {})
{
    const std::string extension = path.extension().string();
    MediaWriteSpec movie;
    if (extension == ".mp4") {
        movie.container = "mp4";
        movie.videoCodec = "mpeg4";
        movie.audioCodec = "aac";
    } else if (extension == ".avi") {
        movie.container = "avi";
        movie.videoCodec = "mpeg4";
        movie.audioCodec = "mp2";
    } else {
        movie.container = "mpeg";
        movie.videoCodec = "mpeg2video";
        movie.audioCodec = "mp2";
    }
    movie.width = width;
    movie.height = height;
    movie.fps = kSlateFps;
    movie.frames = kSlateFps * slate.seconds;
    movie.gopSize = kSlateFps;
    movie.audioBitRate = kSlateAudioBitRate;
    movie.tags = tags;
    movie.picture = Frames([&slate](cairo_t* cr, int w, int h, int frame) { SlateFrame(slate, cr, w, h, frame); });
    movie.sound
        = [&slate](std::int64_t index, int channel, int rate) { return SlateSound(slate, index, channel, rate); };
    fs::create_directories(path.parent_path());
    return WriteMedia(path.string(), movie);
}

bool WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

// ---------------------------------------------------------------------------
// The DVD: its menu in the deck's 720 x 480, two buttons, one a title.

struct MenuButton {
    int x1, y1, x2, y2;
    const char* label;
    unsigned colour;
};

constexpr MenuButton kMenuButtons[] = {
    {100, 300, 340, 390, "1  바다", 0x1E88E5},
    {380, 300, 620, 390, "2  도시", 0xE65100},
};

void DvdMenu(cairo_t* cr, int width, int height, int)
{
    const double w = width;
    const double h = height;
    assets::SetVerticalGradient(cr, 0, h, 0x1A1446, 0x4A148C);
    cairo_paint(cr);
    for (int i = 0; i < 30; ++i)
        Disc(cr, w * std::fmod(i * 0.618, 1.0), h * std::fmod(i * 0.382 + 0.05, 0.5), 2 + i % 3, 0xFFFFFF, 0.7);
    assets::CentredText(cr, "Wren 데모 DVD", h * 0.12, w / 2, h * 0.22, 0xFFFFFF, assets::Weight::Bold, w * 0.9);
    assets::CentredText(cr, "MAIN MENU", h * 0.06, w / 2, h * 0.38, 0xD1C4E9, assets::Weight::Regular, w * 0.9);
    for (const MenuButton& button : kMenuButtons) {
        assets::SetColour(cr, button.colour);
        assets::RoundedRectangle(cr, button.x1, button.y1, button.x2 - button.x1, button.y2 - button.y1, 16);
        cairo_fill(cr);
        assets::CentredText(cr, button.label, (button.y2 - button.y1) * 0.4, (button.x1 + button.x2) / 2.0,
                            (button.y1 + button.y2) / 2.0, 0xFFFFFF, assets::Weight::Bold,
                            (button.x2 - button.x1) * 0.9);
    }
}

// Long enough that a title still plays while a person reads the screen and
// types the next command; three chapters each.
constexpr Slate kDvdTitles[] = {
    {"DVD  TITLE 1", "바다 (Sea)", {0x0D47A1, 0x4FC3F7}, 440, 90, 30},
    {"DVD  TITLE 2", "도시 (City)", {0xBF360C, 0xFFB74D}, 587, 90, 30},
};

bool WriteDvd(const fs::path& root)
{
    if (!Picture(root / "menu.jpg", 720, 480, DvdMenu))
        return false;
    std::string text = "kind dvd\nmenu menu.jpg\n";
    for (std::size_t i = 0; i < std::size(kMenuButtons); ++i) {
        const MenuButton& b = kMenuButtons[i];
        text += "button " + std::to_string(i + 1) + " " + std::to_string(b.x1) + " " + std::to_string(b.y1) + " "
            + std::to_string(b.x2) + " " + std::to_string(b.y2) + " title " + std::to_string(i + 1) + "\n";
    }
    for (std::size_t i = 0; i < std::size(kDvdTitles); ++i) {
        const std::string file = "title" + std::to_string(i + 1) + ".mpg";
        if (!WriteFilm(root / file, kDvdTitles[i], 352, 240))
            return false;
        text += "title " + std::to_string(i + 1) + " " + file + " chapters";
        for (int at = 0; at < kDvdTitles[i].seconds; at += kDvdTitles[i].chapterSeconds)
            text += " " + std::to_string(at / 60) + ":" + (at % 60 < 10 ? "0" : "") + std::to_string(at % 60);
        text += "\naudio en/ac3/5.1ch ko/ac3/2ch\nsubtitle ko\n";
    }
    return WriteText(root / "disc.txt", text);
}

// ---------------------------------------------------------------------------
// The video CD and the audio CD: their tracks are their files in name order.

constexpr Slate kVcdTracks[] = {
    {"VIDEO CD  TRACK 1", "숲 (Forest)", {0x1B5E20, 0x81C784}, 349, 8, 0},
    {"VIDEO CD  TRACK 2", "사막 (Desert)", {0x6D4C41, 0xFFD54F}, 523, 8, 0},
};

bool WriteVcd(const fs::path& root)
{
    for (std::size_t i = 0; i < std::size(kVcdTracks); ++i)
        if (!WriteFilm(root / ("track0" + std::to_string(i + 1) + ".mpg"), kVcdTracks[i], 352, 240))
            return false;
    return WriteText(root / "disc.txt", "kind vcd\n");
}

constexpr double kDiscSongSeconds = 8.0;

constexpr Song kCdSongs[] = {
    {"track01.mp3",
     "Open Road",
     "Wren Band",
     "Demo CD",
     "Pop",
     2024,
     1,
     120,
     64,
     "1-2-3-5-8-5-3-2-1---5-3-1---",
     "11554411",
     {{1.0, 0.6, 0.3, 0.1}, 2.5},
     {0xFFEB3B, 0xF57F17},
     "sun"},
    {"track02.mp3",
     "Slow River",
     "Wren Band",
     "Demo CD",
     "Pop",
     2024,
     2,
     76,
     59,
     "3---5---6-5-3---2---1-------",
     "1166",
     {{1.0, 0.1, 0.05, 0.0}, 0.9},
     {0x80DEEA, 0x006064},
     "waves"},
    {"track03.mp3",
     "Fast Lane",
     "Wren Band",
     "Demo CD",
     "Rock",
     2024,
     3,
     150,
     50,
     "8.8.7.5.6.6.5.3.4.4.3.1.2-..",
     "1155443322",
     {{1.0, 0.8, 0.6, 0.4}, 3.5},
     {0x212121, 0xD50000},
     "road"},
};

bool WriteCd(const fs::path& root)
{
    for (const Song& song : kCdSongs)
        if (!WriteSong(root, song, kDiscSongSeconds))
            return false;
    return WriteText(root / "disc.txt", "kind cd\n");
}

// ---------------------------------------------------------------------------
// The data disc.

constexpr Song kDataSongs[] = {
    {"Music/01 Morning Walk.mp3",
     "Morning Walk",
     "Pavo Trio",
     "아침",
     "Jazz",
     2023,
     1,
     96,
     62,
     "5-3-1-3-5---6-5-4-2-3-------",
     "1144551",
     {{1.0, 0.3, 0.2, 0.05}, 1.5},
     {0xA5D6A7, 0x2E7D32},
     "sun"},
    {"Music/02 봄비.mp3",
     "봄비",
     "Pavo Trio",
     "아침",
     "Ballad",
     2023,
     2,
     68,
     57,
     "3---2-1-2---3-----6-5-3-----",
     "11664411",
     {{1.0, 0.15, 0.05, 0.0}, 0.7},
     {0x90A4AE, 0x263238},
     "stars"},
    {"Music/재즈/03 Blue Hour.mp3",
     "Blue Hour",
     "Nocturne",
     "Late",
     "Jazz",
     2022,
     3,
     88,
     55,
     "1-3-5-7-8---7-5-3-2-----",
     "1166225",
     {{1.0, 0.5, 0.1, 0.1}, 1.1},
     {0x1A237E, 0x5C6BC0},
     "city"},
};

constexpr Slate kDataFilm = {"DATA DISC  FILM", "해변 드라이브", {0x00695C, 0x80CBC4}, 392, 8, 0};

void Sunset(cairo_t* cr, int width, int height, int)
{
    Sky(cr, width, height * 0.65, 0x4A148C, 0xFF7043);
    Disc(cr, width * 0.5, height * 0.62, height * 0.12, 0xFFF59D);
    Ridge(cr, width, height, 0.66, 0.02, 1.5, 0.4, 0x1A237E);
}

void Blossom(cairo_t* cr, int width, int height, int)
{
    Fill(cr, 0xFCE4EC);
    for (int i = 0; i < 24; ++i) {
        const double x = width * std::fmod(i * 0.6180339, 1.0);
        const double y = height * std::fmod(i * 0.4142135 + 0.1, 1.0);
        for (int p = 0; p < 5; ++p)
            Disc(cr, x + height * 0.05 * std::cos(p * 2 * kPi / 5), y + height * 0.05 * std::sin(p * 2 * kPi / 5),
                 height * 0.04, 0xF48FB1);
        Disc(cr, x, y, height * 0.025, 0xFFEB3B);
    }
}

bool WriteDataDisc(const fs::path& root)
{
    std::string text = "kind data\n";
    for (const Song& song : kDataSongs) {
        if (!WriteSong(root, song, kDiscSongSeconds))
            return false;
        text += std::string("song ") + song.file + " | " + song.title + " | " + song.artist + " | " + song.album + " | "
            + song.genre + "\n";
    }
    fs::create_directories(root / "Photos");
    return WriteFilm(root / "Movies/해변 드라이브.avi", kDataFilm, 320, 240)
        && Picture(root / "Photos/Sunset.jpg", 800, 480, Sunset) && Picture(root / "Photos/벚꽃.jpg", 640, 480, Blossom)
        && WriteText(root / "disc.txt", text);
}

// ---------------------------------------------------------------------------
// The iPod: songs of two artists on three albums, a film, two playlists.

constexpr Song kIpodSongs[] = {
    {"Music/Wren Band/Demo Roads/01 Harbour Lights.mp3",
     "Harbour Lights",
     "Wren Band",
     "Demo Roads",
     "Pop",
     2024,
     1,
     116,
     60,
     "1-3-5-6-5-3-1---2-4-6-5-----",
     "1144551",
     {{1.0, 0.5, 0.25, 0.1}, 2.0},
     {0x4DD0E1, 0x01579B},
     "waves"},
    {"Music/Wren Band/Demo Roads/02 Green Wave.mp3",
     "Green Wave",
     "Wren Band",
     "Demo Roads",
     "Pop",
     2024,
     2,
     132,
     62,
     "5.5.3.3.1.1.3.5.6.6.5...",
     "11443355",
     {{1.0, 0.0, 0.4, 0.0}, 3.0},
     {0x76FF03, 0x1B5E20},
     "road"},
    {"Music/Wren Band/Night Lights/01 Midnight Call.mp3",
     "Midnight Call",
     "Wren Band",
     "Night Lights",
     "Ballad",
     2025,
     1,
     70,
     53,
     "3---5---4-3-2---1-------",
     "1166",
     {{1.0, 0.2, 0.05, 0.0}, 0.8},
     {0x000000, 0x7C4DFF},
     "stars"},
    {"Music/파보 트리오/바닷가/01 Tide Pool.mp3",
     "Tide Pool",
     "파보 트리오",
     "바닷가",
     "Jazz",
     2023,
     1,
     92,
     65,
     "8-6-5-3-5-6-8---6-5-3-2-----",
     "1155",
     {{1.0, 0.3, 0.1, 0.05}, 1.2},
     {0xFFF176, 0x0288D1},
     "sun"},
    {"Music/파보 트리오/바닷가/02 Salt Air.mp3",
     "Salt Air",
     "파보 트리오",
     "바닷가",
     "Jazz",
     2023,
     2,
     104,
     58,
     "1.3.5.3.6.5.3.1.2.4.5.-..",
     "1166445",
     {{1.0, 0.6, 0.2, 0.2}, 1.8},
     {0xFF8A65, 0x3E2723},
     "city"},
};

constexpr Slate kIpodFilm = {"iPod  VIDEO", "Coast Drive", {0x37474F, 0xECEFF1}, 494, 8, 0};

bool WriteIpod(const fs::path& root)
{
    for (const Song& song : kIpodSongs)
        if (!WriteSong(root, song, kDiscSongSeconds))
            return false;
    const std::string first = kIpodSongs[0].file;
    return WriteFilm(root / "Movies/Coast Drive.mp4", kIpodFilm, 320, 240,
                     {{"title", "Coast Drive"}, {"artist", "Wren Band"}, {"album", "Demo Films"}})
        && WriteText(root / "Favourites.m3u",
                     std::string("#EXTM3U\n") + kIpodSongs[3].file + "\n" + first + "\n" + kIpodSongs[2].file + "\n")
        && WriteText(root / "드라이브.m3u",
                     std::string("#EXTM3U\n") + kIpodSongs[1].file + "\n" + kIpodSongs[4].file
                         + "\nMovies/Coast Drive.mp4\n");
}

// ---------------------------------------------------------------------------
// The board's demo: stations on both bands, DMB television and DAB radio
// services in one region, songs on the phone, a film on the AUX input. The
// stations lie where the unit tunes on its first start and on names the
// unit's tables know.

constexpr Slate kAuxFilm = {"AUX", "외부 입력", {0x4E342E, 0xA1887F}, 330, 30, 0};

// As the board writes the file: frequency, level, stereo or mono, region.
constexpr const char* kDemoStations = "FM 8750:45:stereo:0 8910:60:stereo:0 9190:55:stereo:0 9510:40:mono:0\n"
                                      "AM 531:45:mono:0 603:50:mono:0 1530:40:mono:0\n";

constexpr const char* kDemoBroadcasts = "at Seoul\n"
                                        "region Seoul\n"
                                        "ensemble 8\n"
                                        "tv 1 70 KBS1\n"
                                        "tv 2 65 MBC\n"
                                        "radio 3 60 KBS Radio | label Wren demo: KBS Radio\n"
                                        "ensemble 12\n"
                                        "tv 1 60 SBS\n"
                                        "radio 2 55 FM4U | label Wren demo: Morning show\n";

constexpr const char* kDemoPhoneSongs = "Open Road\nSunday Drive\nNight Highway\n";

// The AUX input's signal on and its film; the cameras as a new board has
// them. Whole, as the board keeps the file.
constexpr const char* kDemoInputs = "aux\ton\n"
                                    "aux\tfile\tboard/demo/aux.mp4\n"
                                    "camera\tfront\toff\n"
                                    "camera\tfront\tscene\tparking\n"
                                    "camera\trear\ton\n"
                                    "camera\trear\tscene\tparking\n";

bool WriteBoard(const fs::path& root)
{
    const fs::path board = root / "board" / "demo";
    return WriteFilm(board / "aux.mp4", kAuxFilm, 320, 240) && WriteText(board / "tuner.stations", kDemoStations)
        && WriteText(board / "dmb.channels", kDemoBroadcasts) && WriteText(board / "phone.tracks", kDemoPhoneSongs)
        && WriteText(board / "video.inputs", kDemoInputs);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wrendemodiscs <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    if (!assets::LoadFaces(WREN_ASSET_FONT, WREN_ASSET_FONT_BOLD, WREN_ASSET_ICON_FONT, WREN_ASSET_ICON_NAMES)) {
        std::fprintf(stderr, "wrendemodiscs: the fonts could not be loaded\n");
        return 1;
    }
    const struct {
        const char* folder;
        bool (*write)(const fs::path&);
    } kMedia[] = {
        {"demo-dvd", WriteDvd},       {"demo-vcd", WriteVcd},   {"demo-cd", WriteCd},
        {"demo-data", WriteDataDisc}, {"demo-ipod", WriteIpod}, {"demo-board", WriteBoard},
    };
    bool ok = true;
    for (const auto& media : kMedia) {
        // What a folder written before holds goes: the medium is this run's.
        std::error_code ignored;
        fs::remove_all(root / media.folder, ignored);
        fs::create_directories(root / media.folder);
        if (ok && !media.write(root / media.folder)) {
            std::fprintf(stderr, "wrendemodiscs: could not write %s\n", media.folder);
            ok = false;
        }
    }
    assets::ReleaseFaces();
    return ok ? 0 : 1;
}
