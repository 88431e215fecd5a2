// Writes the demo card: a few tagged songs with cover art, a short movie
// with its SAMI captions and a handful of photos, for people to put on the
// unit's card and try the media screens. Everything is made here, through
// FFmpeg's encoders (the media writer) and TagLib.
//   wrendemocard <folder>
#include "platform/media/MediaWriter.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using platform::media::MediaWriteSpec;
using platform::media::WriteMedia;

struct Song {
    const char* file;
    const char* title;
    const char* artist;
    const char* album;
    int year;
    int tenths; // length in tenths of a second
};

constexpr Song kSongs[] = {
    {"Music/01 Morning Drive.mp3", "Morning Drive", "Wren Band", "Demo Roads", 2024, 80},
    {"Music/02 City Lights.mp3", "City Lights", "Wren Band", "Demo Roads", 2024, 60},
    {"Music/03 Coast Road.mp3", "Coast Road", "Pavo Trio", "Seaside", 2023, 70},
};

bool Picture(const std::string& path, int width, int height)
{
    MediaWriteSpec spec;
    spec.container = "mjpeg";
    spec.videoCodec = "mjpeg";
    spec.width = width;
    spec.height = height;
    spec.frames = 1;
    spec.fps = 1;
    return WriteMedia(path, spec);
}

bool TagSong(const std::string& path, const Song& song, const std::string& cover)
{
    {
        TagLib::FileRef ref(path.c_str());
        if (ref.isNull())
            return false;
        ref.tag()->setTitle(song.title);
        ref.tag()->setArtist(song.artist);
        ref.tag()->setAlbum(song.album);
        ref.tag()->setGenre("Pop");
        ref.tag()->setYear(static_cast<unsigned>(song.year));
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
    mp3.ID3v2Tag(true)->addFrame(apic);
    return mp3.save();
}

bool Captions(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "<SAMI>\r\n<HEAD>\r\n<TITLE>Demo Movie</TITLE>\r\n</HEAD>\r\n<BODY>\r\n"
           "<SYNC Start=0><P Class=ENCC>The demo movie begins.\r\n"
           "<SYNC Start=2000><P Class=ENCC>Four coloured quadrants,<br>brighter every frame.\r\n"
           "<SYNC Start=4000><P Class=ENCC>Captions &amp; entities work too.\r\n"
           "<SYNC Start=5500><P Class=ENCC>&nbsp;\r\n"
           "</BODY>\r\n</SAMI>\r\n";
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wrendemocard <folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const char* folder : {"Music", "Movie", "Photo"})
        std::filesystem::create_directories(root / folder);
    bool ok = Picture((root / "Music/cover.jpg").string(), 200, 200);
    for (const Song& song : kSongs) {
        MediaWriteSpec spec;
        spec.container = "mp3";
        spec.audioCodec = "libmp3lame";
        spec.frames = song.tenths;
        const std::string path = (root / song.file).string();
        ok = ok && WriteMedia(path, spec) && TagSong(path, song, (root / "Music/cover.jpg").string());
    }
    std::filesystem::remove(root / "Music/cover.jpg");
    MediaWriteSpec movie;
    movie.container = "avi";
    movie.videoCodec = "mpeg4";
    movie.audioCodec = "mp2";
    movie.width = 320;
    movie.height = 180;
    movie.fps = 10;
    movie.frames = 60;
    movie.gopSize = 10;
    ok = ok && WriteMedia((root / "Movie/Demo Movie.avi").string(), movie)
        && Captions((root / "Movie/Demo Movie.smi").string());
    for (int i = 1; i <= 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Photo/photo%02d.jpg", i);
        ok = ok && Picture((root / name).string(), 320 + 80 * i, 240 + 60 * i);
    }
    if (!ok) {
        std::fprintf(stderr, "wrendemocard: could not write the demo card\n");
        return 1;
    }
    return 0;
}
