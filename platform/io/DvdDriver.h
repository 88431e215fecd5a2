// The control codes of the DVD deck driver "DVD1:" and the records of the
// deck micom's firmware download. The deck's frames go through ReadFile
// and WriteFile; the driver sets the event kDvdSendEventName whenever the
// deck has sent something.
#pragma once

#include "platform/base/Types.h"

enum class DvdIoctl : DWORD {
    // Input: one byte, 1: the deck link is there (after every open).
    Attach = 0xC3000004,
    // Input: one byte, a DvdMicomUpgradeControl.
    MicomUpgradeControl = 0xC3000008,
    // Input: kDvdMicomBlockRecordBytes, the block index then its bytes.
    MicomUpgradeData = 0xC300000C,
    // Output: the deck micom's version, four bytes.
    MicomVersion = 0xC3000010,
    // Output: the deck's firmware version, six characters.
    FirmwareVersion = 0xC3000018,
    // No input: the tray opens.
    Eject = 0xC3000020,
    // Input: one byte, 1 or 0: the deck line.
    DeckLine = 0xC3000024,
};

enum class DvdMicomUpgradeControl : BYTE {
    DeckReset = 3, // a reset of the deck, outside a download
    Start = 4,
    End = 6,
};

// The deck micom's firmware image: 96 blocks of 64 bytes.
inline constexpr DWORD kDvdMicomBlockBytes = 64;
inline constexpr DWORD kDvdMicomBlocks = 96;
inline constexpr DWORD kDvdMicomImageBytes = kDvdMicomBlockBytes * kDvdMicomBlocks;
inline constexpr DWORD kDvdMicomBlockRecordBytes = 1 + kDvdMicomBlockBytes;

inline constexpr const WCHAR* kDvdSendEventName = u"DVD_SEND_TO_CPU_EVENT";
