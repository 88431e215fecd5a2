// The two channel stores of the DMB/DAB tuner module: the television
// (DMB) and the radio (DAB) services a scan found, kept in memory for the
// program and in "\NAND\DATA\DMB.reg" and "\NAND\DATA\DAB.reg" (typed data
// files of type 1, version 1, whose payload is the store's 96-byte
// records in order).
//
// A record: its index in its store, the frequency index (0 to 20), the
// kind (0 television, 1 radio) and the sub channel as little-endian 32-bit
// words, then the service name, up to 39 UTF-16 characters and a zero,
// the rest zero.
#pragma once

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <array>
#include <cstddef>
#include <vector>

namespace devices {

enum class DmbKind : int {
    Television = 0, // DMB
    Radio = 1,      // DAB
};

struct DmbChannelRecord {
    static constexpr std::size_t kBytes = 96;
    static constexpr std::size_t kNameChars = 40; // with its zero

    int index = 0;
    int frequencyIndex = 0;
    int kind = 0;
    int subChannel = 0;
    std::array<WCHAR, kNameChars> name{};

    // The name, cut to 39 characters.
    void SetName(LPCWSTR text);
    void Write(BYTE* bytes) const;
    static DmbChannelRecord Read(const BYTE* bytes);
};

using DmbChannelStore = std::vector<DmbChannelRecord>;

// The lock of both stores. A scan's end on a bridge's worker replaces them
// while the user-interface thread reads them for either bridge (the names
// of the lists, the band, a tune's channel): every read and change is made
// under it, held only for the read or the change, never for an exchange
// with the module. The functions below take it themselves.
IxLock& ChannelStoreLock();
// The store of the band: DMB (television) or DAB (radio). Only under the
// lock, or while no bridge runs (a test's set-up).
DmbChannelStore& ChannelStore(bool dmb);
// The count of the band's store.
int ChannelCount(bool dmb);
// A copy of the band's record at index; false outside the store.
bool CopyChannelRecord(bool dmb, int index, DmbChannelRecord* record);
// Both stores become the lists given (a scan's end), or empty.
void ReplaceChannelStores(DmbChannelStore dmb, DmbChannelStore dab);
void ClearChannelStores();
inline constexpr const WCHAR* kDmbStoreFile = u"\\NAND\\DATA\\DMB.reg";
inline constexpr const WCHAR* kDabStoreFile = u"\\NAND\\DATA\\DAB.reg";
inline constexpr DWORD kChannelStoreType = 1;
inline constexpr DWORD kChannelStoreVersion = 1;

// Fills both stores from their files, only when both are empty and both
// files exist. 1, also when there was nothing to load; 0 when a file was
// not taken (its store stays empty; the other keeps what it loaded).
BOOL LoadChannelStores();
// Writes the DMB store's file, then the DAB store's, each through the
// unit's kept-file writer (a power cut leaves the old file or the new). 1
// when both were written; the DAB file is not written when the DMB file
// fails.
BOOL SaveChannelStores();

// "[CH %02d] %s": the channel number (frequency index / 3 + 7) and the
// service name of a record of the band's store. FALSE outside it.
BOOL GetChannelLabel(bool dmb, int index, IxString* label);

} // namespace devices
