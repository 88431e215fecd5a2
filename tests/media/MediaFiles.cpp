/*
 * Writes the media tests' files on demand into a scratch folder of this process. Each case is
 * encoded once with WriteMedia and its path cached by case name. Joined, tagged and cut-short
 * files are then made from those cached files by copying bytes. The case lists and the folder are
 * function-local statics, built on first use.
 */
#include "tests/media/MediaFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <unistd.h>

namespace media_test {

using platform::media::MediaWriteSpec;

namespace {

MediaWriteSpec Spec(const char* container, const char* video, const char* audio)
{
    MediaWriteSpec s;
    s.container = container;
    s.videoCodec = video;
    s.audioCodec = audio;
    s.width = kWidth;
    s.height = kHeight;
    s.fps = kFps;
    s.frames = kFrames;
    return s;
}

} // namespace

const std::vector<MediaCase>& MovieCases()
{
    static const std::vector<MediaCase> cases = {
        {"movie.avi", Spec("avi", "mpeg4", "mp2")},
        {"movie.wmv", Spec("asf", "wmv2", "wmav2")},
        {"movie.mp4", Spec("mp4", "libx264", "aac")},
        {"movie.mpg", Spec("mpeg", "mpeg2video", "mp2")},
        {"movie.mkv", Spec("matroska", "libx264", "libvorbis")},
    };
    return cases;
}

const std::vector<MediaCase>& MusicCases()
{
    static const std::vector<MediaCase> cases = {
        {"song.mp2", Spec("mp2", "", "mp2")},       {"song.mp3", Spec("mp3", "", "libmp3lame")},
        {"song.wma", Spec("asf", "", "wmav2")},     {"song.wav", Spec("wav", "", "pcm_s16le")},
        {"song.ogg", Spec("ogg", "", "libvorbis")}, {"song.flac", Spec("flac", "", "flac")},
    };
    return cases;
}

std::string ScratchFolder()
{
    // The folder name carries the process id, so test programs running at once do not share files.
    // The atexit handler builds the same path again because a function passed to atexit cannot
    // capture.
    static const std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("wren-media-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("wren-media-" + std::to_string(getpid())), ec);
        });
        return dir.string();
    }();
    return folder;
}

std::string MediaFile(const MediaCase& c)
{
    static std::mutex lock;
    static std::map<std::string, std::string> made;
    // One mutex guards the map, so two threads asking for the same case do not both write it.
    std::lock_guard<std::mutex> hold(lock);
    auto it = made.find(c.name);
    if (it != made.end())
        return it->second;
    std::string path = ScratchFolder() + "/" + c.name;
    if (!platform::media::WriteMedia(path, c.spec))
        path.clear();
    // A failed write is cached as an empty path too, so it is never retried and every later call
    // gets the empty path.
    made[c.name] = path;
    return path;
}

MediaCase Mp3Song(const char* name, int channels, int sampleRate, int bitRate)
{
    MediaCase c{name, Spec("mp3", "", "libmp3lame")};
    c.spec.channels = channels;
    c.spec.sampleRate = sampleRate;
    c.spec.audioBitRate = bitRate;
    return c;
}

std::string JoinedFile(const char* name, const std::vector<MediaCase>& parts)
{
    std::vector<std::string> paths;
    for (const MediaCase& c : parts)
        if (paths.emplace_back(MediaFile(c)).empty())
            return {};
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    const std::string joined = ScratchFolder() + "/" + name;
    // The joined file is written under a ".part" name and renamed, so a file of the joined name is
    // only ever whole. Once it exists, a later call of the same name returns it whatever parts are
    // given.
    if (!std::filesystem::exists(joined)) {
        const std::string partial = joined + ".part";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            for (const std::string& path : paths)
                out << std::ifstream(path, std::ios::binary).rdbuf();
        }
        std::filesystem::rename(partial, joined);
    }
    return joined;
}

std::string TaggedFile(const MediaCase& c, const char* name, std::size_t tagBytes)
{
    const std::string song = MediaFile(c);
    if (song.empty())
        return song;
    // ID3v2.4: the header, then a title frame (its header, the text's
    // encoding byte and the text); the sizes synchsafe, seven bits a byte.
    const auto synchsafe = [](std::size_t n) {
        return std::string{static_cast<char>((n >> 21) & 0x7F), static_cast<char>((n >> 14) & 0x7F),
                           static_cast<char>((n >> 7) & 0x7F), static_cast<char>(n & 0x7F)};
    };
    const std::string text = "A tagged song";
    // The size after "ID3" and its version and flags bytes counts the tag without its 10-byte
    // header. For example, tagBytes 1000 gives 990 = 7*128 + 94, written as 0, 0, 7, 94.
    std::string tag = std::string("ID3\x04\x00\x00", 6) + synchsafe(tagBytes - 10);
    // The frame size covers the encoding byte plus the text, so 14 here. The two zero bytes are
    // the frame's flags.
    tag += "TIT2" + synchsafe(text.size() + 1) + std::string(2, '\0') + '\x03' + text;
    tag.resize(tagBytes, '\0');
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << tag << std::ifstream(song, std::ios::binary).rdbuf();
    out.close();
    // The stream's state is still failed after a failed write or close, so the path is returned
    // only when the whole file went out.
    return out ? path : std::string();
}

std::string CutShortFile(const MediaCase& c)
{
    const std::string whole = MediaFile(c);
    if (whole.empty())
        return whole;
    // The cut keeps the extension after ".cut", so for example movie.avi gives movie.avi.cut.avi.
    const std::string cut = whole + ".cut" + std::filesystem::path(whole).extension().string();
    std::filesystem::copy_file(whole, cut, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);
    return cut;
}

} // namespace media_test
