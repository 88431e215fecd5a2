/*
 * Models a data disc's folder tree read from a host folder and answers the deck's folder and file
 * queries as byte payloads. Read walks the host folder depth first and numbers folders in the
 * order it takes them. AddFolder and AddFile enforce kMostFolders and kMostEntries, and AddFile
 * keeps only files whose extension DvdFileKindOf knows. Folder 0, the root, exists from
 * construction. FolderAnswer and FileAnswer build replies, and Named appends a name, cut so the
 * payload fits kMostParameters.
 */
#include "sim/media/DvdDataDisc.h"

#include "platform/io/CodePage.h"
#include "sim/media/DvdDeckFrames.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace sim {

namespace {

constexpr std::size_t kMostParameters = kDvdFrameMost - 5;

std::vector<BYTE> Split16(int value)
{
    // High byte first: 300 gives {0x01, 0x2C}.
    return {static_cast<BYTE>(value >> 8 & 0xFF), static_cast<BYTE>(value & 0xFF)};
}

std::vector<BYTE> DvdDataDiscJoined(std::vector<BYTE> head, const std::vector<BYTE>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The text in code page 949 when it holds every character and reads back
// the same; empty otherwise.
std::string CodePage949(const std::u16string& text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    // This first call only measures. A set usedDefault means some character has no mapping, so the
    // text is refused.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 || usedDefault)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, bytes.data(), size, nullptr, &usedDefault);
    // A zero byte inside the name would end it where it is read, so such text is refused too.
    if (usedDefault || bytes.find('\0') != std::string::npos)
        return {};
    // The round trip also refuses mappings that usedDefault does not flag. With
    // MB_ERR_INVALID_CHARS, a bad sequence makes made 0, back ends up empty, and the comparison
    // fails.
    std::u16string back(text.size() * 2 + 1, u'\0');
    const int made = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, back.data(),
                                         static_cast<int>(back.size()));
    back.resize(static_cast<std::size_t>(std::max(made, 0)));
    return back == text ? bytes : std::string();
}

std::u16string Utf16(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    // UTF-8 never yields more UTF-16 units than it has bytes, so size + 1 is enough; a failed
    // conversion gives an empty string.
    std::u16string text(utf8.size() + 1, u'\0');
    const int made = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                                         static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(made, 0)));
    return text;
}

// The names of the folder's sub-folders and files, links and anything else
// left out. The type comes with the name where the file system gives it: a
// disc's directory tells it, and looking up each of thousands of entries
// would cost the deck's load far more than reading the names.
void ReadFolder(const std::string& path, std::vector<std::string>& folders, std::vector<std::string>& files)
{
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            // A failing stat stops the whole folder's reading, keeping the names gathered so far.
            if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                break;
            // Links are not followed, so a link to a folder counts as neither folder nor file and
            // is left out.
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            folders.emplace_back(name);
        else if (type == DT_REG)
            files.emplace_back(name);
    }
    closedir(dir);
}

} // namespace

DvdFileKind DvdFileKindOf(const std::u16string& name)
{
    static constexpr struct {
        std::u16string_view extension;
        DvdFileKind kind;
    } kExtensions[] = {
        {u"avi", DvdFileKind::Movie},   {u"asf", DvdFileKind::Movie},   {u"wmv", DvdFileKind::Movie},
        {u"mp4", DvdFileKind::Movie},   {u"mpg", DvdFileKind::Movie},   {u"mp2", DvdFileKind::Audio},
        {u"mp3", DvdFileKind::Audio},   {u"wma", DvdFileKind::Audio},   {u"wav", DvdFileKind::Audio},
        {u"ogg", DvdFileKind::Audio},   {u"jpg", DvdFileKind::Picture}, {u"bmp", DvdFileKind::Picture},
        {u"png", DvdFileKind::Picture}, {u"gif", DvdFileKind::Picture}, {u"jpeg", DvdFileKind::Picture},
    };
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos)
        return DvdFileKind::None;
    // The extension is what follows the last dot, so "clip." has an empty one and is None.
    std::u16string extension = name.substr(dot + 1);
    // Only ASCII letters are lowered: "MP3" matches "mp3".
    for (char16_t& ch : extension)
        if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch + 32);
    for (const auto& known : kExtensions)
        if (extension == known.extension)
            return known.kind;
    return DvdFileKind::None;
}

DvdDataDisc::DvdDataDisc()
{
    // The root exists from the start, so Folder(0) always succeeds and AddFolder's fallback parent
    // has a target.
    m_folders.push_back(DvdDataFolder{});
}

DvdDataDisc DvdDataDisc::Read(const std::string& folder)
{
    namespace fs = std::filesystem;
    DvdDataDisc disc;
    disc.m_folders[0].path = folder;
    // Depth first without recursion: a disc may nest folders deep. The
    // folders are numbered as they are taken from the stack.
    struct Pending {
        int parent;
        std::string name;
        std::string path;
    };
    std::vector<Pending> stack;
    int id = 0;
    // The first pass reads the root as folder 0; every later pass pops a pending sub-folder.
    for (bool first = true; first || !stack.empty(); first = false) {
        std::string path = folder;
        if (!first) {
            Pending next = std::move(stack.back());
            stack.pop_back();
            id = disc.AddFolder(next.parent, Utf16(next.name), next.path);
            // A folder refused by the limits ends the whole walk, so the tree stops there.
            if (id < 0)
                break;
            path = next.path;
        }
        std::vector<std::string> folders;
        std::vector<std::string> files;
        ReadFolder(path, folders, files);
        // Sorting is by byte value, that is by UTF-8 byte order.
        std::sort(folders.begin(), folders.end());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files)
            disc.AddFile(id, Utf16(file));
        // Pushed in reverse so the first name is popped first. For a root holding A and B, A
        // becomes 1, A's sub-folders come next, and B is numbered after them.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            stack.push_back({id, *it, (fs::path(path) / *it).string()});
    }
    return disc;
}

int DvdDataDisc::AddFolder(int parent, std::u16string name, std::string path)
{
    if (FolderCount() >= kMostFolders)
        return -1;
    // An unknown parent falls back to the folder added last.
    if (!Folder(parent))
        parent = FolderCount() - 1;
    DvdDataFolder& above = m_folders[static_cast<std::size_t>(parent)];
    // Reaching either limit returns -1 and adds nothing.
    if (above.EntryCount() >= kMostEntries)
        return -1;
    const int id = FolderCount();
    above.folders.push_back(id);
    DvdDataFolder folder;
    folder.id = id;
    folder.parent = parent;
    folder.name = std::move(name);
    folder.path = std::move(path);
    m_folders.push_back(std::move(folder));
    return id;
}

bool DvdDataDisc::AddFile(int folder, std::u16string name)
{
    // Files of unknown kind are dropped here, so they never count toward kMostEntries.
    if (!Folder(folder) || DvdFileKindOf(name) == DvdFileKind::None)
        return false;
    DvdDataFolder& into = m_folders[static_cast<std::size_t>(folder)];
    if (into.EntryCount() >= kMostEntries)
        return false;
    into.files.push_back(std::move(name));
    return true;
}

const DvdDataFolder* DvdDataDisc::Folder(int id) const
{
    return id >= 0 && id < FolderCount() ? &m_folders[static_cast<std::size_t>(id)] : nullptr;
}

DvdDataContent DvdDataDisc::Content() const
{
    // If every file is one kind, that kind is the answer. A second kind gives Mixed at once, and a
    // disc with no files reaches the default and is Mixed too.
    DvdFileKind seen = DvdFileKind::None;
    for (const DvdDataFolder& folder : m_folders) {
        for (const std::u16string& file : folder.files) {
            const DvdFileKind kind = DvdFileKindOf(file);
            if (seen != DvdFileKind::None && kind != seen)
                return DvdDataContent::Mixed;
            seen = kind;
        }
    }
    switch (seen) {
    case DvdFileKind::Audio:
        return DvdDataContent::Audio;
    case DvdFileKind::Movie:
        return DvdDataContent::Movies;
    case DvdFileKind::Picture:
        return DvdDataContent::Pictures;
    default:
        return DvdDataContent::Mixed;
    }
}

int DvdDataDisc::FirstFolderWithFiles() const
{
    // Depth first: a folder's own files come before its sub-folders'.
    std::vector<int> stack{0};
    // Sub-folders are pushed in reverse so the lowest-numbered is taken first. The root is
    // returned when no folder has files.
    while (!stack.empty()) {
        const DvdDataFolder& folder = m_folders[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (!folder.files.empty())
            return folder.id;
        stack.insert(stack.end(), folder.folders.rbegin(), folder.folders.rend());
    }
    return 0;
}

std::vector<BYTE> DvdDataDisc::FolderAnswer(int id, BYTE selector) const
{
    const DvdDataFolder* folder = Folder(id);
    if (!folder)
        return {};
    // For folder 3 the head is {0, 0, 3}, and selector 0 answers {0, 0, 3, 0, 0, 3}.
    const std::vector<BYTE> head = DvdDataDiscJoined({0}, Split16(folder->id));
    switch (selector) {
    case 0:
        return DvdDataDiscJoined(DvdDataDiscJoined(head, {0}), Split16(folder->id));
    case 1:
        return DvdDataDiscJoined(DvdDataDiscJoined(head, {1}), Split16(folder->parent));
    case 2:
        return DvdDataDiscJoined(DvdDataDiscJoined(head, {2}), Split16(folder->EntryCount()));
    case 5:
        // A zero ends the name: a name of one byte would be read as none.
        return Named(DvdDataDiscJoined(head, {5}), folder->name, 1);
    default:
        return {};
    }
}

std::vector<BYTE> DvdDataDisc::FileAnswer(int id, int entry, BYTE selector) const
{
    const DvdDataFolder* folder = Folder(id);
    if (!folder || (selector != 0 && selector != 1))
        return {};
    // The entry index FirstFile returns is the folder's first file, so subtracting it indexes
    // files; entries below it or past the last file are not there.
    const int file = entry - folder->FirstFile();
    const bool there = file >= 0 && file < static_cast<int>(folder->files.size());
    const std::vector<BYTE> head = DvdDataDiscJoined(DvdDataDiscJoined(Split16(id), Split16(entry)), {selector});
    // Selector 0 answers presence with 1 or 0; selector 1 answers the name, and nothing for an
    // absent file.
    if (selector == 0)
        return DvdDataDiscJoined(head, {static_cast<BYTE>(there ? 1 : 0)});
    if (!there)
        return {};
    return Named(head, folder->files[static_cast<std::size_t>(file)], 2);
}

std::vector<BYTE> DvdDataDisc::Named(std::vector<BYTE> head, const std::u16string& name, std::size_t padding)
{
    // The name's room is what is left after the head, the one flag byte and the trailing padding.
    // A 5-byte head with padding 2 uses 8 bytes.
    const std::size_t used = head.size() + 1 + padding;
    const std::size_t room = used < kMostParameters ? kMostParameters - used : 0;
    // The longest start of the name that fits, in whole characters (a
    // surrogate pair kept together).
    std::u16string text = name;
    const std::string whole = CodePage949(text);
    std::string bytes = whole;
    // A name is wide (UTF-16) only when it is non-empty and the code page cannot hold it; an empty
    // name goes narrow with no bytes.
    bool wide = !text.empty() && whole.empty();
    auto cut = [&] {
        // One unit is dropped, or two when the last is a low surrogate following a high one.
        std::size_t keep = text.size() - 1;
        if (keep > 0 && text[keep] >= 0xDC00 && text[keep] <= 0xDFFF && text[keep - 1] >= 0xD800
            && text[keep - 1] <= 0xDBFF)
            --keep;
        text.resize(keep);
    };
    if (wide) {
        // Wide text costs two bytes per unit.
        while (text.size() * 2 > room)
            cut();
    } else {
        while (bytes.size() > room) {
            cut();
            // The code page's characters vary in byte length, so the text is encoded again after
            // each cut.
            bytes = CodePage949(text);
        }
    }
    // The flag byte marks the encoding: 1 for UTF-16 high byte first, 0 for the code page.
    head.push_back(wide ? 1 : 0);
    if (wide) {
        for (const char16_t ch : text) {
            head.push_back(static_cast<BYTE>(ch >> 8));
            head.push_back(static_cast<BYTE>(ch & 0xFF));
        }
    } else {
        head.insert(head.end(), bytes.begin(), bytes.end());
    }
    head.insert(head.end(), padding, 0);
    return head;
}

} // namespace sim
