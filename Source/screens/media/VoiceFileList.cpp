/*
 * Builds a page of up to kVoiceEntries files around a current index, encodes it into one flat byte
 * message and sends it by WM_COPYDATA to another program's top-level window, found by its title.
 * BuildVoiceFileList fills both titles and paths. EncodeVoiceFileList uses only the two flags and
 * the titles, so the paths stay with the caller for matching the answer. OfferVoiceFileList
 * encodes and then sends synchronously with a timeout, and does nothing when no such window
 * exists.
 */
#include "Source/screens/media/VoiceFileList.h"

#include "platform/ui/Window.h"

#include <algorithm>
#include <string>

namespace {

// How long the voice program may take to answer the message.
constexpr int kVoiceFileSendTimeoutMs = 1000;

// The name without its folder and extension.
IxString FileTitle(const IxString& path)
{
    // Drops everything up to the last slash or backslash, then everything from the last dot, so
    // "\\Music\\a.b.mp3" gives "a.b".
    std::u16string p(path.Text());
    const auto slash = p.find_last_of(u"\\/");
    if (slash != std::u16string::npos)
        p.erase(0, slash + 1);
    const auto dot = p.rfind(u'.');
    // dot > 0 keeps a name that starts with its only dot, such as ".cfg", whole instead of
    // emptying it.
    if (dot != std::u16string::npos && dot > 0)
        p.erase(dot);
    return IxString(p.c_str());
}

// Writes value little-endian into bytes bytes starting at at; the caller must have sized out so
// that out[at + bytes - 1] exists.
void VoiceFileListPutWord(std::vector<BYTE>& out, std::size_t at, DWORD value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// Bytes 0 and 1 are the flags, 2-3 the entry length, 4-5 stay zero and 6-9 the count.
constexpr std::size_t kVoiceFileListHeaderBytes = 10;

} // namespace

CVoiceFileList BuildVoiceFileList(const IxStringArray& targets, int current, int direction)
{
    CVoiceFileList list;
    const int n = targets.Count();
    const int c = current;
    int start = 0;
    // Any other direction value leaves start at 0. For example, current 7 with VFL_PREVIOUS starts
    // at 2, and current 3 starts at -2, which is then clamped to 0.
    if (direction == VFL_PREVIOUS)
        start = c - kVoiceEntries;
    else if (direction == VFL_CURRENT)
        start = c;
    else if (direction == VFL_NEXT)
        start = c + kVoiceEntries;
    start = std::max(start, 0);
    // There is a previous page only when current is at least five.
    list.bHasPrevious = c - kVoiceEntries >= 0;
    list.bHasNext = c + kVoiceEntries <= n;
    int index = start;
    // Stops at the end of targets or after five entries, leaving index one past the last entry
    // sent.
    for (; index < n && list.nCount < kVoiceEntries; ++index) {
        list.titles[list.nCount] = FileTitle(targets.At(index));
        list.paths[list.nCount] = targets.At(index);
        ++list.nCount;
    }
    // A later page exists when some position near the end of what was
    // sent still has five files after it.
    for (int p = index, steps = 0; !list.bHasNext && p >= 0 && steps < kVoiceEntries; --p, ++steps) {
        // Looks at no more than five positions downward from index, and stops as soon as the flag
        // is set.
        if (p + kVoiceEntries <= n)
            list.bHasNext = TRUE;
    }
    return list;
}

std::vector<BYTE> EncodeVoiceFileList(const CVoiceFileList& list)
{
    // Zero-filled, so header bytes 4-5 and every entry's padding are zero; for 3 entries the size
    // is 10 + 3 * 260 * 2 = 1570 bytes.
    std::vector<BYTE> out(kVoiceFileListHeaderBytes + static_cast<std::size_t>(list.nCount) * kVoiceEntryChars * 2, 0);
    out[0] = list.bHasPrevious ? 1 : 0;
    out[1] = list.bHasNext ? 1 : 0;
    VoiceFileListPutWord(out, 2, kVoiceEntryChars, 2);
    VoiceFileListPutWord(out, 6, static_cast<DWORD>(list.nCount), 4);
    for (int i = 0; i < list.nCount; ++i) {
        const char16_t* title = list.titles[i].Text();
        const std::size_t at = kVoiceFileListHeaderBytes + static_cast<std::size_t>(i) * kVoiceEntryChars * 2;
        // Copies at most 259 characters and stops at the terminator, so each entry ends in at
        // least one zero character; each character takes two little-endian bytes.
        for (int k = 0; k < kVoiceEntryChars - 1 && title[k]; ++k)
            VoiceFileListPutWord(out, at + 2 * static_cast<std::size_t>(k), title[k], 2);
    }
    return out;
}

void OfferVoiceFileList(const CVoiceFileList& list, ULONG_PTR data, HWND from)
{
    HWND voice = FindWindowW(nullptr, u"VoiceController");
    if (!voice)
        return;
    std::vector<BYTE> bytes = EncodeVoiceFileList(list);
    // The structure points into bytes, which stays alive because SendMessageTimeoutW does not
    // return until the receiver has handled the message or the timeout has passed.
    COPYDATASTRUCT copy{data, static_cast<DWORD>(bytes.size()), bytes.data()};
    DWORD_PTR result = 0;
    // Blocks this thread for up to kVoiceFileSendTimeoutMs, or returns at once if the receiver is
    // hung; the result and return value are ignored.
    SendMessageTimeoutW(voice, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&copy),
                        SMTO_ABORTIFHUNG, kVoiceFileSendTimeoutMs, &result);
}
