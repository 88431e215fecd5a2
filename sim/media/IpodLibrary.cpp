/*
 * Builds the library from a host folder. A recursive walk collects media files by extension, plus
 * the .m3u lists. Each media file is opened with the media decoder for its tags, length and video
 * flag. Each list's entries are resolved against the list's own folder and matched to tracks by
 * their path under the root. Track indexes come from a path-to-index map filled as tracks are
 * taken, so a playlist can only name files that decoded. The caller's library is replaced only
 * after a walk that could start.
 */
#include "sim/media/IpodLibrary.h"

#include "platform/media/MediaDecoder.h"
#include "sim/kit/BoardFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace sim {
namespace fs = std::filesystem;

namespace {

std::string IpodLibraryLower(std::string text)
{
    // Each byte is cast to unsigned char before tolower, so bytes above 0x7F are never passed as
    // negative values.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsMediaName(const fs::path& path)
{
    // Matched on the lower-cased extension, so "Song.FLAC" counts; a file with no extension never
    // matches, since its extension() is empty.
    static const char* const kExtensions[] = {".mp3", ".mp2", ".wma", ".wav", ".ogg", ".flac", ".m4a", ".aac",
                                              ".mp4", ".m4v", ".avi", ".wmv", ".mpg", ".mpeg", ".mkv", ".mov"};
    const std::string extension = IpodLibraryLower(path.extension().string());
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* known) { return extension == known; });
}

// A tag as the iPod keeps it: at most kIpodMaxTextBytes, cut where a UTF-8
// character begins.
std::string Kept(std::string text)
{
    // Only text longer than kIpodMaxTextBytes is cut; shorter text is returned unchanged.
    if (text.size() > kIpodMaxTextBytes) {
        std::size_t end = kIpodMaxTextBytes;
        // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so the cut
        // lands on a character's first byte. With a three-byte character at 253..255, text[255]
        // and text[254] are continuation bytes, end stops at 253, and 253 bytes are kept.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.resize(end);
    }
    return text;
}

// A file's tags, length and kind; false when it holds no playable stream.
bool ReadTrack(const fs::path& file, IpodTrack* track)
{
    platform::media::MediaDecoder decoder;
    // A file the decoder cannot open is left out of the library, and a playlist entry naming it is
    // dropped too, since it never enters byPath.
    if (decoder.Open(file.string()) != platform::media::OpenResult::Ok)
        return false;
    const platform::media::MediaInfo& info = decoder.Info();
    // An empty title tag falls back to the file name without its extension: "Music/intro.mp3" is
    // titled "intro".
    track->title = Kept(info.tags.title.empty() ? file.stem().string() : info.tags.title);
    track->artist = Kept(info.tags.artist);
    track->album = Kept(info.tags.album);
    track->genre = Kept(info.tags.genre);
    track->composer = Kept(info.tags.composer);
    // The duration is in microseconds; it is turned into ms and capped at 0x7FFFFFFF, and a zero
    // or negative duration gives 0. For example, 245,000,000 us becomes 245,000 ms.
    track->lengthMs
        = info.durationUs > 0 ? static_cast<DWORD>(std::min<std::int64_t>(info.durationUs / 1000, 0x7FFFFFFF)) : 0;
    track->video = info.hasVideo;
    return true;
}

} // namespace

std::vector<std::string> ReadM3u(std::string_view text)
{
    std::vector<std::string> entries;
    // The byte-order mark is dropped only at the very start of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Lines are split on '\n' only; trimming blanks at both ends also drops the '\r' of CRLF
    // lines. Once kIpodMaxTracks entries are kept, the rest of the text is ignored. For example,
    // "#EXTM3U\r\n  Music\\a.mp3 \r\n\r\n" gives the single entry "Music/a.mp3".
    while (!text.empty() && entries.size() < kIpodMaxTracks) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without '\n' is taken whole and empties the text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.remove_suffix(1);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::string entry(line);
        std::replace(entry.begin(), entry.end(), '\\', '/');
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool LoadIpodLibrary(const std::string& folder, IpodLibrary* library)
{
    std::error_code error;
    // The root is made absolute and normalized first, since track paths and playlist entries are
    // both made relative to it and must compare as equal strings.
    const fs::path root = fs::absolute(folder, error).lexically_normal();
    if (error || !fs::is_directory(root, error))
        return false;
    std::vector<fs::path> media, lists;
    // Folders that deny access are passed over. A walk that cannot start makes the load fail,
    // while an error later in the walk only ends it, keeping what was found.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    if (error)
        return false;
    // The walk ends once kIpodMaxTracks media files are found, so .m3u files met after that are
    // not collected either.
    for (; it != fs::recursive_directory_iterator() && media.size() < kIpodMaxTracks; it.increment(error)) {
        if (error)
            break;
        // is_regular_file follows links, so the is_symlink test is what leaves linked files out.
        if (!it->is_regular_file(error) || it->is_symlink(error))
            continue;
        if (IpodLibraryLower(it->path().extension().string()) == ".m3u")
            lists.push_back(it->path());
        else if (IsMediaName(it->path()))
            media.push_back(it->path());
    }
    // Media are sorted by full path, so track indexes follow the folder's path order. Lists are
    // sorted by file name alone, so lists in different folders interleave by name.
    std::sort(media.begin(), media.end());
    std::sort(lists.begin(), lists.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

    IpodLibrary made;
    made.folder = root.string();
    std::map<std::string, std::size_t> byPath;
    for (const fs::path& file : media) {
        IpodTrack track;
        if (!ReadTrack(file, &track))
            continue;
        // Stored as a '/'-separated path relative to the root, which is the same string form used
        // as byPath's key and looked up for playlist entries.
        track.path = file.lexically_relative(root).generic_string();
        byPath[track.path] = made.tracks.size();
        made.tracks.push_back(std::move(track));
    }
    for (const fs::path& list : lists) {
        // A list that ReadBoardFile does not return is left out. A list whose entries all miss is
        // still kept, empty.
        const std::optional<std::string> text = ReadBoardFile(list.string(), kIpodMaxPlaylistBytes);
        if (!text)
            continue;
        IpodPlaylist playlist;
        playlist.name = Kept(list.stem().string());
        for (const std::string& entry : ReadM3u(*text)) {
            const fs::path named(entry);
            // Relative entries are taken from the list's own folder, absolute ones as written.
            // lexically_normal folds "." and "..", so "../Music/a.mp3" in Lists/ resolves to
            // Music/a.mp3. An entry outside the root relativizes to a "../" path that no track
            // has, and is dropped. Duplicate entries are kept.
            const fs::path full = (named.is_absolute() ? named : list.parent_path() / named).lexically_normal();
            const auto found = byPath.find(full.lexically_relative(root).generic_string());
            if (found != byPath.end())
                playlist.tracks.push_back(found->second);
        }
        made.playlists.push_back(std::move(playlist));
    }
    *library = std::move(made);
    // Only this path writes *library; every early false leaves the caller's library untouched.
    return true;
}

} // namespace sim
