// The captions of a media model's current file.
#include "Source/models/MediaSubtitles.h"

#include "Lib_cpp/fs/FileSystem.h"
#include "Source/devices/media/IxCaptionStore.h"

#include <new>

namespace {

// The subtitle path's buffer, in characters.
constexpr int kSubtitlePathChars = 260;

} // namespace

// The store is owned here and deleted with the object.
MediaSubtitles::~MediaSubtitles()
{
    delete m_pStore;
}

void MediaSubtitles::Forget()
{
    // The pointer is cleared after the delete so that the destructor or a later Load does not
    // delete the same store again.
    delete m_pStore;
    m_pStore = nullptr;
}

BOOL MediaSubtitles::LoadFor(const IxString& target)
{
    if (target.IsEmpty())
        return Load(nullptr);
    WCHAR path[kSubtitlePathChars];
    const int length = target.Length();
    // Room is kept for a '.', "smi" and the terminator: a 255-character path needs index 259 at
    // most, while 256 characters are refused.
    if (length + 4 >= kSubtitlePathChars)
        return FALSE;
    // dot holds the last '.' after the last '\', so a dot in a folder name is not taken for the
    // extension.
    int dot = -1;
    for (int i = 0; i < length; ++i) {
        path[i] = target.Text()[i];
        if (path[i] == u'.')
            dot = i;
        else if (path[i] == u'\\')
            dot = -1;
    }
    // "a\b.avi" has dot 3 and becomes "a\b.smi"; "a\b" has no dot and becomes "a\b.smi" through
    // the added '.'.
    int end = dot >= 0 ? dot + 1 : length;
    if (dot < 0)
        path[end++] = u'.';
    for (const char16_t c : {u's', u'm', u'i'})
        path[end++] = c;
    path[end] = 0;
    return Load(path);
}

const IxCaptionTrack* MediaSubtitles::GetTrack() const
{
    return m_pStore ? m_pStore->GetTrack(m_nTrack) : nullptr;
}

BOOL MediaSubtitles::Load(LPCWSTR path)
{
    if (!path)
        return TRUE;
    IxFile file;
    if (!file.Open(path, IXFILE_TEXT))
        return FALSE;
    DWORD length = 0;
    LPWSTR text = file.ReadText(&length);
    if (!text)
        return FALSE;
    // If the allocation fails, parsed stays 0 and the call fails like a parse error.
    auto* store = new (std::nothrow) IxCaptionStore;
    int parsed = 0;
    if (store)
        parsed = store->Parse(text, length);
    IxFsFree(text);
    if (!parsed) {
        delete store;
        return FALSE;
    }
    // The old store is replaced only after a parse succeeded.
    delete m_pStore;
    m_pStore = store;
    return TRUE;
}
