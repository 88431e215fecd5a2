// The media the console walks write for the board: a picture, a DVD, discs
// of songs and of CD tracks, and a long song.

#include "tests/sim/BoardConsoleFixture.h"

// Writes a 72 x 48 uncompressed 24-bit bitmap of one colour; each row is 72 * 3 = 216 bytes, a
// multiple of four, so no row padding is needed and the pixels follow the 54-byte header as one
// run.
void BoardConsole::WriteBmp(const fs::path& path, std::uint32_t colour)
{
    constexpr int kWidth = 72, kHeight = 48;
    std::string bmp = "BM";
    // Appends the value's low byte first, as the bitmap's fields are little-endian.
    const auto put = [&bmp](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    };
    // The file size, 54 + 72 * 48 * 3 = 10422, then the reserved word and the pixels' offset, 54,
    // which is the 14-byte file header plus the 40-byte info header.
    put(54 + kWidth * kHeight * 3, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(kWidth, 4);
    put(kHeight, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(kWidth * kHeight * 3, 4);
    bmp.append(16, '\0'); // resolution and palette words: none
    for (int i = 0; i < kWidth * kHeight; ++i)
        put(colour, 3);
    std::ofstream(path.string(), std::ios::binary) << bmp;
}

// The test pattern film with a small mono sound track, 16 kHz at 32 kbit/s.
platform::media::MediaWriteSpec BoardConsole::DiscFilm(int seconds)
{
    platform::media::MediaWriteSpec spec = TestPatternFilm(seconds);
    spec.sampleRate = 16000;
    spec.channels = 1;
    spec.audioBitRate = 32000;
    return spec;
}

fs::path BoardConsole::WriteDvd(const fs::path& folder, int firstSeconds)
{
    fs::create_directories(folder);
    std::string error;
    // Title two is a 120 s film; when title one runs 120 s as well, its file is copied rather than
    // written again.
    EXPECT_TRUE(platform::media::WriteMedia((folder / "one.mpg").string(), DiscFilm(firstSeconds), &error)) << error;
    // The second title is the first's film when that runs two minutes too.
    if (firstSeconds == 120)
        fs::copy_file(folder / "one.mpg", folder / "two.mpg", fs::copy_options::overwrite_existing);
    else
        EXPECT_TRUE(platform::media::WriteMedia((folder / "two.mpg").string(), DiscFilm(120), &error)) << error;
    WriteBmp(folder / "menu.bmp", 0x802020);
    // Buttons give left, top, right and bottom in the deck's picture: a tap at 220, 350 falls in
    // button 1's 60-340 across and 300-400 down, and plays title 1.
    std::ofstream((folder / "disc.txt").string()) << "kind dvd\n"
                                                     "title 1 one.mpg chapters 0:00 0:40 1:20\n"
                                                     "audio en/ac3/5.1ch ko/mpeg\n"
                                                     "subtitle ko\n"
                                                     "title 2 two.mpg chapters 0:00 0:40 1:20\n"
                                                     "menu menu.bmp\n"
                                                     "button 1 60 300 340 400 title 1\n"
                                                     "button 2 380 300 660 400 title 2\n";
    return folder;
}

fs::path BoardConsole::WriteSongDisc(const fs::path& folder)
{
    platform::media::MediaWriteSpec song;
    song.container = "wav";
    song.audioCodec = "pcm_s16le";
    song.sampleRate = 8000;
    song.channels = 1;
    song.frames = 1200; // tenths of a second
    // Three songs in two folders, for the board to list as folders and tracks.
    for (const char* name : {"Drive/one.wav", "Drive/two.wav", "Road/three.wav"}) {
        const fs::path path = folder / name;
        fs::create_directories(path.parent_path());
        std::string error;
        EXPECT_TRUE(platform::media::WriteMedia(path.string(), song, &error)) << error;
    }
    return folder;
}

void BoardConsole::WriteLongSong(const fs::path& path, int tenths)
{
    std::string error;
    EXPECT_TRUE(platform::media::WriteMedia(path.string(), TestSong(tenths), &error)) << error;
}

// Three tracks of the given kind, films for vcd and WAV sound otherwise, and a disc.txt holding
// only the kind.
fs::path BoardConsoleDisc::WriteDisc(const fs::path& folder, const std::string& kind)
{
    fs::create_directories(folder);
    platform::media::MediaWriteSpec spec;
    if (kind == "vcd") {
        spec = DiscFilm();
    } else {
        spec.container = "wav";
        spec.audioCodec = "pcm_s16le";
        spec.sampleRate = 8000;
        spec.channels = 1;
        spec.frames = 3000;
    }
    for (int track = 1; track <= 3; ++track) {
        // Replaced for each track: track 1 sounds at 220 Hz, 2 at 440 Hz, 3 at 660 Hz, all at 0.3
        // of full scale.
        spec.sound = [track](std::int64_t index, int, int rate) {
            return 0.3 * std::sin(2 * 3.14159265358979 * 220.0 * track * static_cast<double>(index) / rate);
        };
        const std::string name = "0" + std::to_string(track) + (kind == "vcd" ? ".mpg" : ".wav");
        std::string error;
        EXPECT_TRUE(platform::media::WriteMedia((folder / name).string(), spec, &error)) << error;
    }
    std::ofstream((folder / "disc.txt").string()) << "kind " << kind << "\n";
    return folder;
}
