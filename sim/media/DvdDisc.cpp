/*
 * Reads a disc folder into a DvdDisc. ParseDvdDiscText splits each line of disc.txt into
 * whitespace-separated words and chooses what to do by the first. A title line becomes the current
 * title that later audio, subtitle and angles lines attach to; a refused title line clears it, so
 * its stream lines are dropped too. Titles and menu buttons are sorted by number only after every
 * line is read. Read then lists a video or audio CD's tracks from the folder's files, and kKinds
 * ties each kind's word to its deck code.
 */
#include "sim/media/DvdDisc.h"

#include "sim/kit/BoardFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace sim {

namespace {

// Parsing, DvdDiscKindName and Code all search this table; Code falls back to Unreadable for a
// kind that has no entry.
constexpr struct {
    const char* name;
    DvdDiscKind kind;
    DvdDiscCode code;
} kKinds[] = {
    {"dvd", DvdDiscKind::Dvd, DvdDiscCode::Dvd},
    {"vcd", DvdDiscKind::VideoCd, DvdDiscCode::VideoCd},
    {"cd", DvdDiscKind::AudioCd, DvdDiscCode::AudioCd},
    {"data", DvdDiscKind::Data, DvdDiscCode::Data},
    {"upgrade", DvdDiscKind::Upgrade, DvdDiscCode::Upgrade},
    {"unreadable", DvdDiscKind::Unreadable, DvdDiscCode::Unreadable},
};

// A name's index here is the byte the deck sends, so the order must stay as it is.
constexpr const char* kAudioFormats[]
    = {"mpeg", "dts", "pcm", "ac3", "sdds", "mp3", "wav", "mlp", "wma", "hdcd", "aac", "vorbis", "noaudio"};
constexpr const char* kChannels[] = {"2ch", "5.1ch", "mixmono", "lmono", "rmono", "stereo"};
constexpr BYTE kDefaultFormat = 3; // ac3

constexpr const char* kVideoExtensions[] = {".mpg", ".mpeg", ".dat", ".avi", ".mp4"};
constexpr const char* kAudioExtensions[] = {".wav", ".mp3", ".wma", ".flac", ".ogg"};

// Accepts at most four characters whatever most is, and leading zeros: "007" gives 7. A leading
// minus parses, but the >= 0 check then refuses it.
bool DvdDiscNumber(std::string_view word, int most, int* value)
{
    if (word.empty() || word.size() > 4)
        return false;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return error == std::errc() && end == word.data() + word.size() && *value >= 0 && *value <= most;
}

// "M:SS" in seconds.
bool ChapterStart(std::string_view word, int* seconds)
{
    const std::size_t colon = word.find(':');
    int minutes = 0;
    int rest = 0;
    // Exactly two digits must follow the colon: "1:05" gives 65, "12:30" gives 750, "1:5" is
    // refused.
    if (colon == std::string_view::npos || word.size() - colon != 3
        || !DvdDiscNumber(word.substr(0, colon), 999, &minutes) || !DvdDiscNumber(word.substr(colon + 1), 59, &rest))
        return false;
    *seconds = minutes * 60 + rest;
    return true;
}

// A file of the folder itself: a plain name.
bool PlainName(std::string_view name)
{
    // Keeps the name inside the folder by refusing a slash and the dot names.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

std::vector<std::string_view> DvdDiscWords(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        // Runs of whitespace collapse, so no word is empty; the unsigned char cast keeps isspace
        // defined for bytes above 0x7F.
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
            ++at;
        std::size_t end = at;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
            ++end;
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

bool TakeTitle(const std::vector<std::string_view>& words, DvdDiscText* disc)
{
    DvdTitle title;
    if (words.size() < 3 || !DvdDiscNumber(words[1], DvdDiscText::kMostTitles, &title.number) || title.number < 1
        || !PlainName(words[2]))
        return false;
    title.file = std::string(words[2]);
    // Without a chapters list the title has one chapter, starting at 0.
    title.chapters.push_back(0);
    if (words.size() > 3) {
        // words.size() is at least 4 here, so the subtraction cannot wrap; "chapters" with no
        // times leaves the list empty, which is refused below.
        if (words[3] != "chapters" || words.size() - 4 > static_cast<std::size_t>(DvdDiscText::kMostChapters))
            return false;
        title.chapters.clear();
        for (std::size_t i = 4; i < words.size(); ++i) {
            int start = 0;
            // Starts must strictly rise: "0:00 5:00 5:00" is refused.
            if (!ChapterStart(words[i], &start) || (!title.chapters.empty() && start <= title.chapters.back()))
                return false;
            title.chapters.push_back(start);
        }
        if (title.chapters.empty() || title.chapters.front() != 0)
            return false;
    }
    // A repeated title number refuses the later line and keeps the first.
    const bool taken = std::any_of(disc->titles.begin(), disc->titles.end(),
                                   [&](const DvdTitle& other) { return other.number == title.number; });
    if (taken)
        return false;
    disc->titles.push_back(std::move(title));
    return true;
}

bool Language(std::string_view word)
{
    return word.size() == 2 && std::islower(static_cast<unsigned char>(word[0]))
        && std::islower(static_cast<unsigned char>(word[1]));
}

// The word's place in the list.
template <std::size_t N> bool Place(std::string_view word, const char* const (&list)[N], BYTE* place)
{
    for (std::size_t i = 0; i < N; ++i)
        if (word == list[i]) {
            *place = static_cast<BYTE>(i);
            return true;
        }
    return false;
}

// "en", "en/dts", "en/dts/5.1ch".
bool TakeAudio(std::string_view word, DvdAudioStream* stream)
{
    // Defaults are set first, so a plain "en" gets format 3 and channels 0.
    stream->format = kDefaultFormat;
    stream->channels = 0;
    std::string_view parts[3];
    std::size_t count = 0;
    for (;;) {
        const std::size_t slash = word.find('/');
        // A third slash fills all three parts before this check, so "en/dts/5.1ch/x" is refused.
        if (count == 3)
            return false;
        parts[count++] = word.substr(0, slash);
        if (slash == std::string_view::npos)
            break;
        word.remove_prefix(slash + 1);
    }
    // For "en/dts/5.1ch": the format is place 1 in kAudioFormats and the channels place 1 in
    // kChannels.
    if (!Language(parts[0]) || (count > 1 && !Place(parts[1], kAudioFormats, &stream->format))
        || (count > 2 && !Place(parts[2], kChannels, &stream->channels)))
        return false;
    stream->language = std::string(parts[0]);
    return true;
}

// An audio, subtitle or angles line of the title.
bool TakeStreams(const std::vector<std::string_view>& words, DvdTitle* title)
{
    // An angles line must be exactly "angles N" with N from 1 to 9.
    if (words[0] == "angles") {
        int angles = 0;
        if (words.size() != 2 || !DvdDiscNumber(words[1], DvdTitle::kMostAngles, &angles) || angles < 1)
            return false;
        title->angles = angles;
        return true;
    }
    const std::size_t count = words.size() - 1;
    if (words[0] == "audio") {
        // Streams are parsed into a local list, so one bad stream leaves the title's audio as it
        // was; a good second audio line replaces the first.
        std::vector<DvdAudioStream> audio(count);
        if (count == 0 || count > DvdTitle::kMostAudio)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            if (!TakeAudio(words[i + 1], &audio[i]))
                return false;
        title->audio = std::move(audio);
        return true;
    }
    // Any other word here is "subtitle"; every word must be a language, and the list replaces the
    // earlier one.
    if (count == 0 || count > DvdTitle::kMostSubtitles
        || !std::all_of(words.begin() + 1, words.end(), [](std::string_view word) { return Language(word); }))
        return false;
    title->subtitles.assign(words.begin() + 1, words.end());
    return true;
}

bool TakeButton(const std::vector<std::string_view>& words, DvdMenu* menu)
{
    DvdMenuButton button;
    DvdBox& box = button.box;
    // The line must be exactly eight words with "title" sixth; corners lie within 0-719 by 0-479
    // with x1 <= x2 and y1 <= y2. Once 36 buttons are held, later buttons are dropped.
    if (words.size() != 8 || words[6] != "title" || menu->buttons.size() >= DvdMenu::kMostButtons
        || !DvdDiscNumber(words[1], 99, &button.number) || button.number < 1
        || !DvdDiscNumber(words[2], DvdMenu::kWidth - 1, &box.x1)
        || !DvdDiscNumber(words[3], DvdMenu::kHeight - 1, &box.y1)
        || !DvdDiscNumber(words[4], DvdMenu::kWidth - 1, &box.x2)
        || !DvdDiscNumber(words[5], DvdMenu::kHeight - 1, &box.y2) || box.x2 < box.x1 || box.y2 < box.y1
        || !DvdDiscNumber(words[7], DvdDiscText::kMostTitles, &button.title) || button.title < 1)
        return false;
    // A repeated button number keeps the first button.
    const bool taken = std::any_of(menu->buttons.begin(), menu->buttons.end(),
                                   [&](const DvdMenuButton& other) { return other.number == button.number; });
    if (taken)
        return false;
    menu->buttons.push_back(button);
    return true;
}

bool HasExtension(const std::string& name, const auto& extensions)
{
    std::string lower = name;
    // The suffix match ignores case, and the name must be longer than the extension, so a file
    // named just ".mp3" is not a track.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::any_of(std::begin(extensions), std::end(extensions), [&](const char* extension) {
        const std::string_view e(extension);
        return lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    });
}

} // namespace

const char* DvdDiscKindName(DvdDiscKind kind)
{
    for (const auto& entry : kKinds)
        if (entry.kind == kind)
            return entry.name;
    return "?";
}

const char* DvdAudioFormatName(BYTE format)
{
    return format < std::size(kAudioFormats) ? kAudioFormats[format] : "?";
}

const char* DvdChannelsName(BYTE channels)
{
    return channels < std::size(kChannels) ? kChannels[channels] : "?";
}

DvdDiscText ParseDvdDiscText(std::string_view text)
{
    DvdDiscText disc;
    // Text over the limit gives the default description: kind data, no titles, no menu.
    if (text.size() > DvdDiscText::kMostBytes)
        return disc;
    // The title the stream lines belong to (its place).
    constexpr std::size_t kNoTitle = static_cast<std::size_t>(-1);
    std::size_t title = kNoTitle;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::vector<std::string_view> words = DvdDiscWords(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (words.empty())
            continue;
        // An unknown kind word leaves the earlier kind; the last known kind line wins.
        if (words[0] == "kind" && words.size() == 2) {
            for (const auto& entry : kKinds)
                if (words[1] == entry.name)
                    disc.kind = entry.kind;
        } else if (words[0] == "region" && words.size() == 2) {
            // Any word other than "other" clears the flag; the last region line wins.
            disc.otherRegion = words[1] == "other";
        } else if (words[0] == "title") {
            // The index is the title's place before sorting; the sort runs only after the loop, so
            // the index stays valid while its lines are read.
            title = TakeTitle(words, &disc) ? disc.titles.size() - 1 : kNoTitle;
        } else if (words[0] == "audio" || words[0] == "subtitle" || words[0] == "angles") {
            if (title != kNoTitle)
                TakeStreams(words, &disc.titles[title]);
        } else if (words[0] == "menu" && words.size() == 2 && PlainName(words[1])) {
            disc.menu.picture = std::string(words[1]);
        } else if (words[0] == "button") {
            TakeButton(words, &disc.menu);
        }
    }
    std::sort(disc.titles.begin(), disc.titles.end(),
              [](const DvdTitle& a, const DvdTitle& b) { return a.number < b.number; });
    std::sort(disc.menu.buttons.begin(), disc.menu.buttons.end(),
              [](const DvdMenuButton& a, const DvdMenuButton& b) { return a.number < b.number; });
    return disc;
}

DvdDisc DvdDisc::Read(const std::string& folder)
{
    DvdDisc disc;
    disc.folder = folder;
    // When the read yields nothing, text keeps its default kind, data, and the folder is not
    // listed.
    if (const auto bytes
        = ReadBoardFile((std::filesystem::path(folder) / "disc.txt").string(), DvdDiscText::kMostBytes))
        disc.text = ParseDvdDiscText(*bytes);
    if (disc.text.kind != DvdDiscKind::VideoCd && disc.text.kind != DvdDiscKind::AudioCd)
        return disc;
    std::error_code failed;
    // The error_code forms never throw; an error ends the listing, and the tracks found so far are
    // kept.
    for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(failed))
            continue;
        if (disc.text.kind == DvdDiscKind::VideoCd ? HasExtension(name, kVideoExtensions)
                                                   : HasExtension(name, kAudioExtensions))
            disc.tracks.push_back(name);
    }
    // Plain string order, so "10.mp3" comes before "2.mp3".
    std::sort(disc.tracks.begin(), disc.tracks.end());
    return disc;
}

DvdDiscCode DvdDisc::Code() const
{
    for (const auto& entry : kKinds)
        if (entry.kind == text.kind)
            return entry.code;
    return DvdDiscCode::Unreadable;
}

std::string DvdDisc::Describe() const
{
    std::string line = DvdDiscKindName(text.kind);
    if (text.kind == DvdDiscKind::Dvd)
        line += ", " + std::to_string(text.titles.size()) + (text.titles.size() == 1 ? " title" : " titles");
    if (text.kind == DvdDiscKind::VideoCd || text.kind == DvdDiscKind::AudioCd)
        line += ", " + std::to_string(tracks.size()) + (tracks.size() == 1 ? " track" : " tracks");
    if (text.otherRegion)
        line += ", region other";
    return line;
}

} // namespace sim
