// The simulated DVD deck with a data disc in: it answers the folder walk
// (0x50), the file entries (0x51), what plays (0x59), the name list (0x5A)
// and the subtitles (none); it enters a folder (0x08 0x50) and plays a file
// there by its entry number (0x08 0x20 2), then the folder's next files,
// from its first again after its last (the next key too). As it loads the
// disc it plays the first file, depth first. Its output carries a movie
// file's picture, a song's sound and a photo as a still (ten seconds each).
#include "sim/media/DvdDeck.h"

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
constexpr BYTE kNameCount = 17;
constexpr BYTE kSubtitleStreams = 0x33;
// A file the media decoder cannot read plays this long; a photo stands
// this long before the next file comes.
constexpr int kShortestFileS = 1;
constexpr int kPhotoS = 10;

std::vector<BYTE> Split16(int value)
{
    return {static_cast<BYTE>(value >> 8 & 0xFF), static_cast<BYTE>(value & 0xFF)};
}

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

std::u16string Utf16(const std::string& bytes)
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
    const std::size_t dot = file.rfind(u'.');
    return dot == std::u16string::npos ? file : file.substr(0, dot);
}

} // namespace

bool CDvdDeck::HasDataDisc() const
{
    return m_loader == DvdLoaderStatus::Loaded && m_disc.text.kind == DvdDiscKind::Data;
}

void CDvdDeck::StartData()
{
    m_data = DvdDataDisc::Read(m_disc.folder);
    const auto text
        = ReadBoardFile((std::filesystem::path(m_disc.folder) / "disc.txt").string(), DvdDiscText::kMostBytes);
    m_songs = text ? ParseDvdSongNames(*text) : DvdSongNames{};
    m_dataPlaying = -1;
    m_dataFolder = m_data.FirstFolderWithFiles();
    const DvdDataFolder* folder = m_data.Folder(m_dataFolder);
    if (folder && !folder->files.empty())
        PlayDataFile(0);
}

void CDvdDeck::PlayDataFile(int file)
{
    const std::uint64_t now = platform::NowMs();
    if (m_dataPlaying != m_dataFolder) {
        // A file's length is read when it starts: a folder of thousands of
        // files starts at once.
        const DvdDataFolder& folder = *m_data.Folder(m_dataFolder);
        std::vector<DvdPlayItem> items;
        for (const std::u16string& name : folder.files)
            items.push_back({DvdFileKindOf(name) == DvdFileKind::Picture ? kPhotoS : -1, {}});
        m_play.Load(std::move(items), false, now, [path = folder.path, files = folder.files](std::size_t file) {
            return std::max(kShortestFileS, LengthOf((std::filesystem::path(path) / Utf8(files[file])).string()));
        });
        m_dataPlaying = m_dataFolder;
    }
    m_play.PlayTrack(file + 1, now);
    SendPlayState();
    SendPlayTime();
    SchedulePlay();
}

const DvdDataFolder* CDvdDeck::PlayingFolder() const
{
    return m_play.Loaded() ? m_data.Folder(m_dataPlaying) : nullptr;
}

int CDvdDeck::DataEntry() const
{
    const DvdDataFolder* folder = PlayingFolder();
    return folder ? folder->FirstFile() + m_play.Track() - 1 : 0;
}

std::string CDvdDeck::DataPlaying() const
{
    const DvdDataFolder* folder = PlayingFolder();
    return folder ? DataPath(*folder, static_cast<std::size_t>(m_play.Track() - 1)) : std::string();
}

std::string CDvdDeck::DataPath(const DvdDataFolder& folder, std::size_t file) const
{
    std::string path = Utf8(folder.files[file]);
    for (const DvdDataFolder* at = &folder; !at->IsRoot(); at = m_data.Folder(at->parent))
        path = Utf8(at->name) + "/" + path;
    return path;
}

void CDvdDeck::DataOutput(const CDvdPlayback& now, Output* output) const
{
    const DvdDataFolder* folder = PlayingFolder();
    if (!folder || now.Item() >= folder->files.size() || now.State() == DvdPlayState::Stopped)
        return;
    const std::u16string& name = folder->files[now.Item()];
    const std::string path = (std::filesystem::path(folder->path) / Utf8(name)).string();
    const std::string onDisc = DataPath(*folder, now.Item());
    output->state = now.State();
    output->name = "file " + onDisc;
    switch (DvdFileKindOf(name)) {
    case DvdFileKind::Picture:
        // A photo is a still: no position, no speed.
        output->kind = Output::Kind::Still;
        output->menu = path;
        output->name = "photo " + onDisc;
        return;
    case DvdFileKind::Audio:
        output->kind = Output::Kind::Sound;
        break;
    default:
        output->kind = Output::Kind::Video;
        break;
    }
    output->file = path;
    output->positionMs = now.ElapsedMs();
    output->speed = now.Speed();
}

bool CDvdDeck::TakeDataControl(const DvdHostFrame& frame)
{
    if (!HasDataDisc())
        return false;
    const std::vector<BYTE>& p = frame.parameters;
    if (frame.command == kFolderEntry && p.size() == 3) {
        // Enters the folder and tells its number and entry count.
        const int id = p[1] << 8 | p[2];
        if (!m_data.Folder(id))
            return true;
        m_dataFolder = id;
        Send(DvdFrameGroup::Query, kFolderEntry, m_data.FolderAnswer(id, 2));
        return true;
    }
    if (frame.command == static_cast<BYTE>(DvdDeckCommand::PlayStatus) && p.size() == 3 && p[0] == kDvdPlayByTrack) {
        const DvdDataFolder& folder = *m_data.Folder(m_dataFolder);
        const int file = (p[1] << 8 | p[2]) - folder.FirstFile();
        if (file < 0 || file >= static_cast<int>(folder.files.size()))
            Send(DvdFrameGroup::Query, static_cast<BYTE>(DvdDeckCommand::Event), {kEventNoTrack});
        else
            PlayDataFile(file);
        return true;
    }
    if (frame.command == static_cast<BYTE>(DvdDeckCommand::NextTrack) && m_play.Loaded() && !m_play.Random()
        && m_play.Track() >= m_play.TrackCount()) {
        // After the folder's last file the next is its first, as when the
        // last ends by itself.
        m_play.PlayTrack(1, platform::NowMs());
        SendPlayState();
        SendPlayTime();
        SchedulePlay();
        return true;
    }
    return false;
}

bool CDvdDeck::TakeDataQuery(const DvdHostFrame& frame)
{
    if (!HasDataDisc())
        return false;
    const std::vector<BYTE>& p = frame.parameters;
    const BYTE command = frame.command;
    const DvdDataFolder* playing = PlayingFolder();
    switch (command) {
    case static_cast<BYTE>(DvdDeckCommand::Counts): {
        // Selector 0: the folders; 1: the entries of the folder it is in.
        const BYTE selector = p.empty() ? 0 : p[0];
        const int count = selector == 0 ? m_data.FolderCount() : m_data.Folder(m_dataFolder)->EntryCount();
        std::vector<BYTE> answer{selector};
        const std::vector<BYTE> number = Split16(count);
        answer.insert(answer.end(), number.begin(), number.end());
        Send(DvdFrameGroup::Query, command, answer);
        return true;
    }
    case kFolderEntry: {
        if (p.size() != 4)
            return true;
        const int id = p[1] << 8 | p[2];
        const std::vector<BYTE> answer = m_data.FolderAnswer(id == kDvdCurrentFolder ? m_dataFolder : id, p[3]);
        if (!answer.empty())
            Send(DvdFrameGroup::Query, command, answer);
        return true;
    }
    case kFileEntry: {
        if (p.size() != 5)
            return true;
        const std::vector<BYTE> answer = m_data.FileAnswer(p[0] << 8 | p[1], p[2] << 8 | p[3], p[4]);
        if (!answer.empty())
            Send(DvdFrameGroup::Query, command, answer);
        return true;
    }
    case kContent: {
        const BYTE selector = p.empty() ? 0 : p[0];
        const DvdDataFolder& folder = playing ? *playing : *m_data.Folder(m_dataFolder);
        const std::u16string file = playing ? playing->files[static_cast<std::size_t>(m_play.Track() - 1)] : u"";
        std::vector<BYTE> answer{selector};
        std::vector<BYTE> number;
        switch (selector) {
        case 0:
            number = Split16(DataEntry());
            break;
        case 1:
            number = Split16(folder.id);
            break;
        case 2:
            number = {static_cast<BYTE>(m_data.Content())};
            break;
        case 3:
            answer = DvdDataDisc::Named(answer, file, 2);
            break;
        case 4:
            answer = DvdDataDisc::Named(answer, folder.name, 2);
            break;
        case 5:
            number = {0};
            break;
        default:
            return true;
        }
        answer.insert(answer.end(), number.begin(), number.end());
        Send(DvdFrameGroup::Query, command, answer);
        return true;
    }
    case kSubtitleStreams:
        // A file of a data disc carries no subtitles: none current, none
        // there, no language.
        Send(DvdFrameGroup::Query, command, {0, 0, 0, 0});
        return true;
    case kNames: {
        const BYTE selector = p.empty() ? 0 : p[0];
        if (selector == kNameCount) {
            Send(DvdFrameGroup::Query, command, {kNameCount, static_cast<BYTE>(DvdDataDisc::kNames)});
        } else if (selector < DvdDataDisc::kNames) {
            // The names the disc gives the song; else the file's title and
            // its folder's name, the others empty.
            std::u16string name;
            const auto song = playing ? m_songs.songs.find(DataPlaying()) : m_songs.songs.end();
            if (song != m_songs.songs.end())
                name = selector < song->second.size() ? Utf16(song->second[selector]) : u"";
            else if (playing && selector == 0)
                name = Title(playing->files[static_cast<std::size_t>(m_play.Track() - 1)]);
            else if (playing && selector == 1)
                name = playing->name;
            Send(DvdFrameGroup::Query, command, DvdDataDisc::Named({selector}, name, 7));
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace sim
