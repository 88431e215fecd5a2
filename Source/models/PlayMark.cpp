/*
 * Keeps one process-wide MarkState that every CPlayMark call shares. The first Start reads the
 * kept mark file once. Each Start then either refuses the file the mark names or writes the new
 * file's path as the mark. Played clears the mark by writing an empty file, and Forget resets the
 * state so that the file is read again.
 */
#include "Source/models/PlayMark.h"

#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <string>

namespace {

constexpr WCHAR kMarkFile[] = u"\\NAND\\DATA\\Wren_InPlay.dat";
// A unit path is far shorter; a larger file is not a mark.
constexpr DWORD kMaxMarkBytes = 4096;

struct MarkState {
    bool read = false;
    std::u16string found; // the file in play when the process last ended
    bool marked = false;  // the file holds a mark written by this process
};

MarkState& PlayMarkState()
{
    static MarkState state;
    return state;
}

std::u16string ReadMark()
{
    HANDLE file = CreateFileW(kMarkFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::u16string mark;
    const DWORD size = GetFileSize(file, nullptr);
    // An unknown size, more than 4096 bytes or an odd byte count yields an empty mark.
    if (size != INVALID_FILE_SIZE && size <= kMaxMarkBytes && size % 2 == 0) {
        std::string bytes(size, '\0');
        DWORD got = 0;
        if (ReadFile(file, bytes.data(), size, &got, nullptr) && got == size) {
            // Pairs are little-endian: bytes 0x41 then 0x00 give u'A'.
            for (DWORD i = 0; i + 1 < size; i += 2)
                mark.push_back(
                    static_cast<char16_t>(static_cast<BYTE>(bytes[i]) | static_cast<BYTE>(bytes[i + 1]) << 8));
        }
    }
    CloseHandle(file);
    // A mark holds no NUL: what does is not one.
    return mark.find(u'\0') == std::u16string::npos ? mark : std::u16string();
}

bool WriteMark(const std::u16string& file)
{
    std::string bytes;
    for (char16_t c : file) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    if (platform::KeepFile(kMarkFile, bytes.data(), static_cast<DWORD>(bytes.size()), FILE_ATTRIBUTE_HIDDEN))
        return true;
    NKDbgPrintfW(u"!!! warning [CPlayMark] the mark of the file in play could not be written, error=[%d]\r\n",
                 static_cast<int>(GetLastError()));
    return false;
}

} // namespace

BOOL CPlayMark::Start(LPCWSTR file)
{
    MarkState& s = PlayMarkState();
    if (!s.read) {
        s.read = true;
        s.found = ReadMark();
        // A mark that was found counts as marked, so Played clears it even before this process
        // writes one.
        s.marked = !s.found.empty();
        if (!s.found.empty())
            NKDbgPrintfW(u"[CPlayMark] the unit ended while [%s] played\r\n", s.found.c_str());
    }
    if (!file || !*file)
        return TRUE;
    // Compared case-insensitively; clearing found means a second start of the same file plays.
    if (!s.found.empty() && lstrcmpiW(s.found.c_str(), file) == 0) {
        NKDbgPrintfW(u"[CPlayMark] [%s] ended the unit when it last played: skipped\r\n", file);
        s.found.clear();
        return FALSE;
    }
    // A failed write keeps an earlier mark flagged.
    s.marked = WriteMark(file) || s.marked;
    return TRUE;
}

BOOL CPlayMark::IsMarked()
{
    return PlayMarkState().marked;
}

void CPlayMark::Played()
{
    MarkState& s = PlayMarkState();
    if (!s.marked)
        return;
    // Stays marked when the clearing write fails, so the next Played tries again.
    s.marked = !WriteMark(std::u16string());
}

void CPlayMark::Forget()
{
    PlayMarkState() = MarkState();
}
