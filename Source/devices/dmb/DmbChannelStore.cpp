/*
 * Keeps the DMB and DAB channel stores as two vectors behind one lock, and converts each record to
 * and from its 96-byte little-endian file form. Readers count the records or copy one under the
 * lock, and a scan's end swaps in whole new vectors. Loading fills the vectors from the typed data
 * files while holding the lock. Saving takes copies under the lock and writes the files after
 * releasing it.
 */
#include "Source/devices/dmb/DmbChannelStore.h"

#include "Lib_cpp/fs/FileSystem.h"
#include "platform/base/Debug.h"
#include "platform/io/File.h"

#include <cstring>

namespace devices {

namespace {

// The two stores exist only here; ChannelStore picks one by band.
DmbChannelStore g_dmb;
DmbChannelStore g_dab;

// Stores the value low byte first, by its two's-complement bits: 1 gives 01 00 00 00.
void PutWord(BYTE* at, int value)
{
    const auto word = static_cast<DWORD>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(word >> (8 * i));
}

// Reverses PutWord: bytes 01 00 00 00 give 1.
int GetWord(const BYTE* at)
{
    DWORD word = 0;
    for (int i = 0; i < 4; ++i)
        word |= static_cast<DWORD>(at[i]) << (8 * i);
    return static_cast<int>(word);
}

// The name's first byte, after the four 4-byte words; 39 characters of 2 bytes end at byte 94,
// inside the 96.
constexpr std::size_t kNameAt = 16;

// One store from its file; false when the file was not taken (not a
// store's, or records cut short).
bool LoadStore(LPCWSTR path, DmbChannelStore* store)
{
    IxFile file;
    DWORD length = 0;
    void* payload = file.ReadDataFile(path, kChannelStoreType, kChannelStoreVersion, &length);
    if (!payload)
        return false;
    // A length that is not a multiple of 96, say 200 bytes, pushes nothing and gives false.
    // Records are appended to whatever the store already holds.
    const bool whole = length % DmbChannelRecord::kBytes == 0;
    if (whole) {
        const auto* bytes = static_cast<const BYTE*>(payload);
        for (DWORD at = 0; at < length; at += DmbChannelRecord::kBytes)
            store->push_back(DmbChannelRecord::Read(bytes + at));
    }
    // The payload is freed whether or not its records were taken.
    IxFsFree(payload);
    return whole;
}

bool SaveStore(LPCWSTR path, const DmbChannelStore& store)
{
    std::vector<BYTE> payload(store.size() * DmbChannelRecord::kBytes);
    for (std::size_t i = 0; i < store.size(); ++i)
        store[i].Write(payload.data() + i * DmbChannelRecord::kBytes);
    return IxFile::KeepDataFile(path, payload.data(), static_cast<DWORD>(payload.size()), kChannelStoreType,
                                kChannelStoreVersion);
}

} // namespace

// Zeroing the whole array first leaves every slot after the name zero. Copying at most 39
// characters keeps name[39] zero, so a 45-character text keeps its first 39. A null text gives an
// empty name.
void DmbChannelRecord::SetName(LPCWSTR text)
{
    name.fill(0);
    for (std::size_t i = 0; text && text[i] && i + 1 < kNameChars; ++i)
        name[i] = text[i];
}

void DmbChannelRecord::Write(BYTE* bytes) const
{
    // The name is written only up to its zero, so the zeroing makes the rest of the 96 bytes read
    // as zero.
    std::memset(bytes, 0, kBytes);
    PutWord(bytes, index);
    PutWord(bytes + 4, frequencyIndex);
    PutWord(bytes + 8, kind);
    PutWord(bytes + 12, subChannel);
    for (std::size_t i = 0; i + 1 < kNameChars && name[i]; ++i) {
        // Each character is stored low byte first: 'A' (0x0041) becomes 41 00.
        bytes[kNameAt + 2 * i] = static_cast<BYTE>(name[i] & 0xFF);
        bytes[kNameAt + 2 * i + 1] = static_cast<BYTE>(name[i] >> 8);
    }
}

DmbChannelRecord DmbChannelRecord::Read(const BYTE* bytes)
{
    // Starts from a default record, so the name characters after the first zero stay zero.
    DmbChannelRecord record;
    record.index = GetWord(bytes);
    record.frequencyIndex = GetWord(bytes + 4);
    record.kind = GetWord(bytes + 8);
    record.subChannel = GetWord(bytes + 12);
    // The name ends at its zero, at the latest before the record's end.
    for (std::size_t i = 0; i + 1 < kNameChars; ++i) {
        const WCHAR c = static_cast<WCHAR>(bytes[kNameAt + 2 * i] | bytes[kNameAt + 2 * i + 1] << 8);
        if (!c)
            break;
        record.name[i] = c;
    }
    return record;
}

IxLock& ChannelStoreLock()
{
    // Made on the first call and never deleted; a function-local static is initialised once, even
    // when threads call this first together.
    static IxLock* lock = new IxLock;
    return *lock;
}

DmbChannelStore& ChannelStore(bool dmb)
{
    // Hands out the live vector, not a copy, so any use must stay inside the caller's hold of the
    // lock.
    return dmb ? g_dmb : g_dab;
}

int ChannelCount(bool dmb)
{
    IxLockGuard hold(ChannelStoreLock());
    return static_cast<int>(ChannelStore(dmb).size());
}

bool CopyChannelRecord(bool dmb, int index, DmbChannelRecord* record)
{
    IxLockGuard hold(ChannelStoreLock());
    const DmbChannelStore& store = ChannelStore(dmb);
    // The bounds check and the copy sit under one hold, so the store cannot be replaced between
    // them.
    if (index < 0 || index >= static_cast<int>(store.size()))
        return false;
    *record = store[static_cast<std::size_t>(index)];
    return true;
}

void ReplaceChannelStores(DmbChannelStore dmb, DmbChannelStore dab)
{
    IxLockGuard hold(ChannelStoreLock());
    // The swaps move the old contents into the parameters, which are destroyed only after the
    // guard releases the lock.
    g_dmb.swap(dmb);
    g_dab.swap(dab);
}

void ClearChannelStores()
{
    ReplaceChannelStores({}, {});
}

BOOL LoadChannelStores()
{
    // Held through the load: a scan's end meanwhile waits, and is not
    // overwritten by the files it is about to replace.
    IxLockGuard hold(ChannelStoreLock());
    // Records already in memory, from a scan or an earlier load, win over the files, which are not
    // read.
    if (!g_dmb.empty() || !g_dab.empty())
        return 1;
    // A missing file counts as nothing to load and gives 1, with both stores left empty.
    if (GetFileAttributesW(kDmbStoreFile) == INVALID_FILE_ATTRIBUTES
        || GetFileAttributesW(kDabStoreFile) == INVALID_FILE_ATTRIBUTES)
        return 1;
    const bool dmb = LoadStore(kDmbStoreFile, &g_dmb);
    const bool dab = LoadStore(kDabStoreFile, &g_dab);
    // Both loads are made, so a DMB file that is not taken still leaves the DAB store loaded.
    return dmb && dab ? 1 : 0;
}

BOOL SaveChannelStores()
{
    DmbChannelStore dmb;
    DmbChannelStore dab;
    {
        IxLockGuard hold(ChannelStoreLock());
        // Only the copies are taken under the lock; the file writes run after it is released.
        dmb = g_dmb;
        dab = g_dab;
    }
    // The && skips the DAB write when the DMB write fails.
    return SaveStore(kDmbStoreFile, dmb) && SaveStore(kDabStoreFile, dab) ? 1 : 0;
}

BOOL GetChannelLabel(bool dmb, int index, IxString* label)
{
    // Frequency index 0 gives "[CH 07]", 4 gives "[CH 08]" and 20 gives "[CH 13]". The name is
    // always zero-ended, because SetName and Read never fill its last slot.
    DmbChannelRecord record;
    if (!CopyChannelRecord(dmb, index, &record))
        return FALSE;
    *label = IxString(platform::Format(u"[CH %02d] %s", record.frequencyIndex / 3 + 7, record.name.data()).c_str());
    return TRUE;
}

} // namespace devices
