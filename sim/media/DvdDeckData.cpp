/*
 * Serves a data disc. Start reads the disc's folder tree and the song names in disc.txt, then
 * plays the first folder that has files. PlayFile loads a folder's files into the shared playback
 * and starts one of them. TakeControl and TakeQuery answer the unit's folder, file, content, name
 * and subtitle commands, and return false for frames they leave to the caller. m_folder is the
 * folder the unit has entered and m_playing the one loaded into playback; the two can differ until
 * a file of the entered folder is played.
 */
#include "sim/media/DvdDeckData.h"

#include "platform/base/Clock.h"
#include "platform/io/CodePage.h"
#include "sim/kit/BoardFile.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace sim {

namespace {

constexpr BYTE kFolderEntry = 0x50;
constexpr BYTE kFileEntry = 0x51;
constexpr BYTE kContent = 0x59;
constexpr BYTE kNames = 0x5A;
// The names selector that asks for the number of names rather than for one name.
constexpr BYTE kNameCount = 17;
constexpr BYTE kSubtitleStreams = 0x33;
// A file the media decoder cannot read plays this long; a photo stands
// this long before the next file comes.
constexpr int kShortestFileS = 1;
constexpr int kPhotoS = 10;

// Two passes: the first asks Windows only for the byte count, the second fills a string of that
// size; a failed conversion gives an empty string.
std::string Utf8(const std::u16string& text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// The same two passes in the other direction, reading the bytes as UTF-8.
std::u16string DvdDeckDataUtf16(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    std::u16string text(static_cast<std::size_t>(std::max(size, 0)), u'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text.data(), size);
    return text;
}

// The name without its extension.
std::u16string Title(const std::u16string& file)
{
    // Only the last dot counts: "a.b.mp3" gives "a.b", and a name with no dot stays whole.
    const std::size_t dot = file.rfind(u'.');
    return dot == std::u16string::npos ? file : file.substr(0, dot);
}

} // namespace

void CDvdDeckData::Start()
{
    // Read again at each start, so the previous disc's tree and songs are replaced.
    m_data = DvdDataDisc::Read(m_deck.disc.folder);
    const auto text
        = ReadBoardFile((std::filesystem::path(m_deck.disc.folder) / "disc.txt").string(), DvdDiscText::kMostBytes);
    m_songs = text ? ParseDvdSongNames(*text) : DvdSongNames{};
    // -1 matches no folder, so the first PlayFile always loads its folder into playback.
    m_playing = -1;
    m_folder = m_data.FirstFolderWithFiles();
    const DvdDataFolder* folder = m_data.Folder(m_folder);
    // When no folder has files, nothing is loaded into playback.
    if (folder && !folder->files.empty())
        PlayFile(0);
}

void CDvdDeckData::PlayFile(int file)
{
    const std::uint64_t now = platform::NowMs();
    // Playback is reloaded only when the entered folder is not the one loaded; another file of the
    // same folder just changes track.
    if (m_playing != m_folder) {
        // A file's length is read when it starts: a folder of thousands of
        // files starts at once.
        const DvdDataFolder& folder = *m_data.Folder(m_folder);
        std::vector<DvdPlayItem> items;
        for (const std::u16string& name : folder.files)
            items.push_back({DvdFileKindOf(name) == DvdFileKind::Picture ? kPhotoS : -1, {}});
        // The lambda holds copies of the folder's path and names, so it stays valid when m_data is
        // read again.
        m_deck.play.Load(std::move(items), false, now, [path = folder.path, files = folder.files](std::size_t file) {
            return std::max(kShortestFileS, DvdFileLengthS((std::filesystem::path(path) / Utf8(files[file])).string()));
        });
        m_playing = m_folder;
    }
    // Playback counts tracks from 1 and files from 0, so file 0 is track 1.
    m_deck.play.PlayTrack(file + 1, now);
    m_deck.Restarted();
}

const DvdDataFolder* CDvdDeckData::PlayingFolder() const
{
    return m_deck.play.Loaded() ? m_data.Folder(m_playing) : nullptr;
}

int CDvdDeckData::Entry() const
{
    const DvdDataFolder* folder = PlayingFolder();
    // Entries are numbered across the disc: with the folder's first file at entry 3, track 2 is
    // entry 4. With nothing loaded the answer is 0.
    return folder ? folder->FirstFile() + m_deck.play.Track() - 1 : 0;
}

std::string CDvdDeckData::Playing() const
{
    const DvdDataFolder* folder = PlayingFolder();
    return folder ? Path(*folder, static_cast<std::size_t>(m_deck.play.Track() - 1)) : std::string();
}

std::string CDvdDeckData::Path(const DvdDataFolder& folder, std::size_t file) const
{
    std::string path = Utf8(folder.files[file]);
    // Walks up through the parents and puts each folder's name in front, stopping at the root,
    // whose name is left out: x.mp3 in folder B under folder A gives "A/B/x.mp3".
    for (const DvdDataFolder* at = &folder; !at->IsRoot(); at = m_data.Folder(at->parent))
        path = Utf8(at->name) + "/" + path;
    return path;
}

void CDvdDeckData::Output(const CDvdPlayback& now, DvdDeckOutput* output) const
{
    const DvdDataFolder* folder = PlayingFolder();
    // In these cases nothing is written, so the output keeps whatever the caller put in it.
    if (!folder || now.Item() >= folder->files.size() || now.State() == DvdPlayState::Stopped)
        return;
    const std::u16string& name = folder->files[now.Item()];
    const std::string path = (std::filesystem::path(folder->path) / Utf8(name)).string();
    const std::string onDisc = Path(*folder, now.Item());
    output->state = now.State();
    output->name = "file " + onDisc;
    switch (DvdFileKindOf(name)) {
    case DvdFileKind::Picture:
        // A photo is a still: no position, no speed.
        output->kind = DvdDeckOutput::Kind::Still;
        output->menu = path;
        output->name = "photo " + onDisc;
        return;
    case DvdFileKind::Audio:
        output->kind = DvdDeckOutput::Kind::Sound;
        break;
    default:
        output->kind = DvdDeckOutput::Kind::Video;
        break;
    }
    output->file = path;
    output->positionMs = now.ElapsedMs();
    output->speed = now.Speed();
}

bool CDvdDeckData::TakeControl(const DvdHostFrame& frame)
{
    // False hands the frame back unanswered.
    if (!m_deck.HasDataDisc())
        return false;
    const std::vector<BYTE>& p = frame.parameters;
    if (frame.command == kFolderEntry && p.size() == 3) {
        // Enters the folder and tells its number and entry count.
        const int id = p[1] << 8 | p[2];
        // An unknown folder is taken with no answer, and the entered folder stays as it was.
        if (!m_data.Folder(id))
            return true;
        m_folder = id;
        m_deck.reports.Send(DvdFrameGroup::Query, kFolderEntry, m_data.FolderAnswer(id, 2));
        return true;
    }
    if (frame.command == static_cast<BYTE>(DvdDeckCommand::PlayStatus) && p.size() == 3 && p[0] == kDvdPlayByTrack) {
        // The unit sends a disc-wide entry number; taking away the folder's first file gives the
        // file's index. Entry 7 with first file 5 is file 2, which plays as track 3.
        const DvdDataFolder& folder = *m_data.Folder(m_folder);
        const int file = (p[1] << 8 | p[2]) - folder.FirstFile();
        if (file < 0 || file >= static_cast<int>(folder.files.size()))
            m_deck.NoTrack();
        else
            PlayFile(file);
        return true;
    }
    // In random play, or before the folder's last file, the frame goes back to the caller.
    if (frame.command == static_cast<BYTE>(DvdDeckCommand::NextTrack) && m_deck.play.Loaded() && !m_deck.play.Random()
        && m_deck.play.Track() >= m_deck.play.TrackCount()) {
        // After the folder's last file the next is its first, as when the
        // last ends by itself.
        m_deck.play.PlayTrack(1, platform::NowMs());
        m_deck.Restarted();
        return true;
    }
    return false;
}

bool CDvdDeckData::TakeQuery(const DvdHostFrame& frame)
{
    if (!m_deck.HasDataDisc())
        return false;
    const std::vector<BYTE>& p = frame.parameters;
    const BYTE command = frame.command;
    const DvdDataFolder* playing = PlayingFolder();
    switch (command) {
    case static_cast<BYTE>(DvdDeckCommand::Counts): {
        // Selector 0: the folders; 1: the entries of the folder it is in.
        const BYTE selector = p.empty() ? 0 : p[0];
        // Any selector other than 0 counts the entered folder's entries. The answer is the
        // selector, then the count high byte first: 300 entries gives 1, 1, 44.
        const int count = selector == 0 ? m_data.FolderCount() : m_data.Folder(m_folder)->EntryCount();
        std::vector<BYTE> answer{selector};
        const std::vector<BYTE> number = DvdSplit16(count);
        answer.insert(answer.end(), number.begin(), number.end());
        m_deck.reports.Send(DvdFrameGroup::Query, command, answer);
        return true;
    }
    case kFolderEntry: {
        if (p.size() != 4)
            return true;
        const int id = p[1] << 8 | p[2];
        // kDvdCurrentFolder stands for the entered folder; an empty answer sends nothing.
        const std::vector<BYTE> answer = m_data.FolderAnswer(id == kDvdCurrentFolder ? m_folder : id, p[3]);
        if (!answer.empty())
            m_deck.reports.Send(DvdFrameGroup::Query, command, answer);
        return true;
    }
    case kFileEntry: {
        if (p.size() != 5)
            return true;
        // Two 16-bit numbers, each high byte first, and a selector byte, passed to FileAnswer as
        // read.
        const std::vector<BYTE> answer = m_data.FileAnswer(p[0] << 8 | p[1], p[2] << 8 | p[3], p[4]);
        if (!answer.empty())
            m_deck.reports.Send(DvdFrameGroup::Query, command, answer);
        return true;
    }
    case kContent: {
        const BYTE selector = p.empty() ? 0 : p[0];
        // With nothing loaded, the entered folder is used and the file name is empty.
        const DvdDataFolder& folder = playing ? *playing : *m_data.Folder(m_folder);
        const std::u16string file = playing ? playing->files[static_cast<std::size_t>(m_deck.play.Track() - 1)] : u"";
        std::vector<BYTE> answer{selector};
        std::vector<BYTE> number;
        switch (selector) {
        case 0:
            number = DvdSplit16(Entry());
            break;
        case 1:
            number = DvdSplit16(folder.id);
            break;
        case 2:
            number = {static_cast<BYTE>(m_data.Content())};
            break;
        case 3:
            // Selectors 3 and 4 replace the whole answer with the named form of the text; number
            // stays empty, so nothing is appended after it.
            answer = DvdDataDisc::Named(answer, file, 2);
            break;
        case 4:
            answer = DvdDataDisc::Named(answer, folder.name, 2);
            break;
        case 5:
            number = {0};
            break;
        default:
            // Other selectors are taken but get no answer.
            return true;
        }
        answer.insert(answer.end(), number.begin(), number.end());
        m_deck.reports.Send(DvdFrameGroup::Query, command, answer);
        return true;
    }
    case kSubtitleStreams:
        // A file of a data disc carries no subtitles: none current, none
        // there, no language.
        m_deck.reports.Send(DvdFrameGroup::Query, command, {0, 0, 0, 0});
        return true;
    case kNames: {
        const BYTE selector = p.empty() ? 0 : p[0];
        // Selectors at or past kNames, other than kNameCount, get no answer.
        if (selector == kNameCount) {
            m_deck.reports.Send(DvdFrameGroup::Query, command, {kNameCount, static_cast<BYTE>(DvdDataDisc::kNames)});
        } else if (selector < DvdDataDisc::kNames) {
            // The names the disc gives the song; else the file's title and
            // its folder's name, the others empty.
            std::u16string name;
            // Songs are looked up by the file's path on the disc, as Path builds it; a selector
            // past the song's list of names gives an empty name.
            const auto song = playing ? m_songs.songs.find(Playing()) : m_songs.songs.end();
            if (song != m_songs.songs.end())
                name = selector < song->second.size() ? DvdDeckDataUtf16(song->second[selector]) : u"";
            else if (playing && selector == 0)
                name = Title(playing->files[static_cast<std::size_t>(m_deck.play.Track() - 1)]);
            else if (playing && selector == 1)
                name = playing->name;
            m_deck.reports.Send(DvdFrameGroup::Query, command, DvdDataDisc::Named({selector}, name, 7));
        }
        return true;
    }
    default:
        // Commands not served here go back to the caller as false.
        return false;
    }
}

} // namespace sim
