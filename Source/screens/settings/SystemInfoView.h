// The system information page (page 11447 of the system settings screen):
// the versions of the unit's software and firmware in two columns, read
// afresh each time the page is built, and the reset and upgrade buttons
// (their flows are the sheet's: UpdateStart.h).
//
// The readers below are plain functions over the drivers. The micom's and
// the DVD deck's texts stay between builds: a read that fails leaves the
// last text read (empty at first). The DMB and Bluetooth modules' texts
// are given by their device links when the modules report them
// (Source/devices/ModuleVersions.h).
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/base/ProgramVersion.h"
#include "Source/screens/settings/SystemPages.h"
#include "platform/base/Types.h"

#include <span>

enum : int {
    SYS_INFO_RESET = 11404,
    SYS_INFO_UPGRADE = 11405,
};

inline constexpr int kVersionTextChars = 80;
inline constexpr DWORD kConnVersionBytes = 160;

// The boot loader's version from the connection-status driver "CST1:",
// copied as it stands into text (at least kConnVersionBytes / 2
// characters); FALSE (text unchanged) when the driver does not answer.
BOOL ReadConnStatusVersion(WCHAR* text);
// The micom's version "%02d.%02d.%02d.%02d" into the kept micom text.
BOOL ReadMicomVersion();
// The DVD deck micom's version and the deck's firmware text, from "DVD1:"
// opened for the call.
BOOL ReadDvdVersions();
const WCHAR* MicomVersionText();
const WCHAR* DvdMicomVersionText();
const WCHAR* DvdFirmwareText();

// The value of the key in a file's version information, in two-digit
// dotted form ("1, 0, 12, 3" gives "01.00.12.03"): out unchanged when the
// path or key is empty, emptied when the file has no such value.
void ReadFileVersionText(const WCHAR* path, const WCHAR* key, IxString& out);
// The value of a key in the bytes of a program's version information: the
// key in UTF-16 with its terminator, padding to a 32-bit boundary, then the
// value in UTF-16 up to its terminator (at most kVersionTextChars). Empty
// when the key is not found or its value is not ended.
IxString FindVersionValue(std::span<const BYTE> bytes, const WCHAR* key);
// "1, 0, 12, 3" (tokens cut at commas and blanks) as "01.00.12.03".
IxString TwoDigitVersion(const IxString& value);

class CSystemInfoView : public CSystemPage {
public:
    int OnCreate(const IxElementParams* params) override;
};
