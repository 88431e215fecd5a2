/*
 * Builds the system information page and reads the versions it shows. CSystemInfoView::OnCreate
 * adds the frame, the reset and upgrade buttons and the label column, then reads the boot text
 * from the connection driver, the micom and DVD deck versions into file-level buffers, the
 * application's version from the program file's bytes, and the DMB and Bluetooth module texts, and
 * adds each as a value row. The reads run at every creation; a failed micom or DVD read leaves the
 * earlier text in its buffer, empty before any success.
 */
#include "Source/screens/settings/SystemInfoView.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/DeviceHandle.h"
#include "Source/base/ProgramVersion.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/ModuleVersions.h"
#include "Source/models/DMBModel.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/screens/settings/SystemPages.h"
#include "platform/base/Text.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/DvdDriver.h"
#include "platform/io/File.h"
#include "platform/io/MicomDriver.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace settingfont;

namespace {

constexpr DWORD kInfoFlags = IXF_VCENTER;
// The rows are as wide as the gap to the next column, so that no label or
// version is cut.
constexpr int kLeftLabelWidth = 155;
constexpr int kRightLabelWidth = 158;
constexpr int kLeftValueWidth = 185;
constexpr int kRightValueWidth = 210;
constexpr int kRightColumnX = 420;
constexpr int kSystemInfoRowHeight = 20;
constexpr std::size_t kMaxVersionFile = 64u << 20; // a program bigger than this is not searched

// Zero at start, so each reads as empty text until its first successful read; later failures keep
// the last text.
WCHAR g_micom[kVersionTextChars];
WCHAR g_dvdMicom[kVersionTextChars];
WCHAR g_dvdFirmware[kVersionTextChars];

void Put(WCHAR* text, const char* ascii)
{
    int i = 0;
    // Each byte is widened as unsigned, and the text is cut to kVersionTextChars - 1 characters so
    // the terminator always fits.
    for (; ascii[i] && i < kVersionTextChars - 1; ++i)
        text[i] = static_cast<WCHAR>(static_cast<unsigned char>(ascii[i]));
    text[i] = 0;
}

void PutDotted(WCHAR* text, const BYTE (&bytes)[4])
{
    char ascii[24];
    std::snprintf(ascii, sizeof(ascii), "%02d.%02d.%02d.%02d", bytes[0], bytes[1], bytes[2], bytes[3]);
    Put(text, ascii);
}

struct SystemInfoRow {
    int x;
    int y;
    const WCHAR* label;
};

// The labels, left column then right.
constexpr SystemInfoRow kLabels[] = {
    {75, 160, u"모델명"},           {75, 200, u"부트로더"},        {75, 240, u"OS버전"},
    {75, 280, u"어플리케이션"},     {75, 320, u"DVD 마이컴 버전"}, {420, 160, u"마이컴 버전"},
    {420, 200, u"DMB 펌웨어 버전"}, {420, 240, u"블루투스 버전"},  {420, 280, u"DVD 펌웨어 버전"},
};
constexpr int kLeftValueX = 230;
constexpr int kRightValueX = 578;

void AddValue(IxView* view, int x, int y, const WCHAR* value)
{
    IxString text(u": ");
    if (value)
        text.Append(value, lstrlenW(value));
    const int width = x < kRightColumnX ? kLeftValueWidth : kRightValueWidth;
    AddText(view, 0, Box(x, y, width, kSystemInfoRowHeight), kInfoFlags, FONT_INFO, text.Text());
}

} // namespace

BOOL ReadConnStatusVersion(WCHAR* text)
{
    IxDeviceHandle& link = GetUnitLink().m_hConnection;
    if (!link.IsOpen() && !link.Open(u"CST1:"))
        return FALSE;
    // One WCHAR more than the driver's byte count allows, for the terminator set below.
    WCHAR answer[kConnVersionBytes / 2 + 1] = {};
    if (!link.Ioctl(static_cast<DWORD>(ConnectionIoctl::Version), nullptr, 0, answer, kConnVersionBytes, nullptr))
        return FALSE;
    // The driver's text is taken as it stands, ended within its buffer.
    answer[kConnVersionBytes / 2] = 0;
    // Copies kConnVersionBytes / 2 + 1 characters including the terminator, so the caller's buffer
    // must hold that many.
    for (DWORD i = 0; i <= kConnVersionBytes / 2; ++i)
        text[i] = answer[i];
    return TRUE;
}

BOOL ReadMicomVersion()
{
    BYTE bytes[4] = {};
    if (!GetUnitLink().m_hMicom.Ioctl(static_cast<DWORD>(MicomIoctl::Version), nullptr, 0, bytes, sizeof(bytes),
                                      nullptr))
        return FALSE;
    PutDotted(g_micom, bytes);
    return TRUE;
}

BOOL ReadDvdVersions()
{
    IxDeviceHandle deck;
    // The deck has its own handle, opened here and closed after both requests.
    if (!deck.Open(u"DVD1:"))
        return FALSE;
    BYTE micom[4] = {};
    // TRUE when either request answers; a failed one keeps its earlier text.
    BOOL read = FALSE;
    if (deck.Ioctl(static_cast<DWORD>(DvdIoctl::MicomVersion), nullptr, 0, micom, sizeof(micom), nullptr)) {
        PutDotted(g_dvdMicom, micom);
        read = TRUE;
    }
    BYTE firmware[6] = {};
    if (deck.Ioctl(static_cast<DWORD>(DvdIoctl::FirmwareVersion), nullptr, 0, firmware, sizeof(firmware), nullptr)) {
        for (int i = 0; i < 6; ++i)
            g_dvdFirmware[i] = firmware[i];
        g_dvdFirmware[6] = 0;
        read = TRUE;
    }
    deck.CloseHandleSafe();
    return read;
}

const WCHAR* MicomVersionText()
{
    return g_micom;
}

const WCHAR* DvdMicomVersionText()
{
    return g_dvdMicom;
}

const WCHAR* DvdFirmwareText()
{
    return g_dvdFirmware;
}

IxString FindVersionValue(std::span<const BYTE> bytes, const WCHAR* key)
{
    const std::size_t keyChars = lstrlenW(key) + 1; // with the terminator
    const std::size_t keyBytes = 2 * keyChars;
    // The key is searched as little-endian UTF-16 with its terminator, at even offsets only.
    for (std::size_t at = 0; at + keyBytes <= bytes.size(); at += 2) {
        bool match = true;
        for (std::size_t i = 0; i < keyChars && match; ++i) {
            const WCHAR ch = static_cast<WCHAR>(bytes[at + 2 * i] | bytes[at + 2 * i + 1] << 8);
            match = ch == (i + 1 < keyChars ? key[i] : 0);
        }
        if (!match)
            continue;
        std::size_t value = at + keyBytes;
        // After the key, zero pairs are skipped up to the next 4-byte offset: a key ending at 126
        // moves the value to 128; one ending at 124 starts there.
        while (value % 4 != 0 && value + 1 < bytes.size() && bytes[value] == 0 && bytes[value + 1] == 0)
            value += 2;
        IxString out;
        // A value with no terminator within kVersionTextChars characters, or one that runs past
        // the data, gives empty text; only the first match is read.
        for (int n = 0; n < kVersionTextChars; ++n, value += 2) {
            if (value + 1 >= bytes.size())
                return IxString();
            const WCHAR ch = static_cast<WCHAR>(bytes[value] | bytes[value + 1] << 8);
            if (!ch)
                return out;
            out.Append(&ch, 1);
        }
        return IxString();
    }
    return IxString();
}

IxString TwoDigitVersion(const IxString& value)
{
    std::u16string out;
    const WCHAR* text = value.IsEmpty() ? u"" : value.Text();
    for (int i = 0; text[i];) {
        if (text[i] == u',' || text[i] == u' ') {
            ++i;
            continue;
        }
        int end = i;
        long number = 0;
        bool digits = true;
        while (text[end] && text[end] != u',' && text[end] != u' ') {
            digits = digits && text[end] >= u'0' && text[end] <= u'9';
            // Digits stop accumulating at 1000000, which keeps number from overflowing; only
            // whether it is at most 9 matters.
            if (digits && number < 1000000)
                number = number * 10 + (text[end] - u'0');
            ++end;
        }
        if (digits && number <= 9)
            out += u'0';
        out.append(text + i, text + end);
        out += u'.';
        i = end;
    }
    // Drops the dot after the last token; empty input gives empty text.
    if (!out.empty())
        out.pop_back();
    return IxString(out.c_str());
}

void ReadFileVersionText(const WCHAR* path, const WCHAR* key, IxString& out)
{
    // With no path or key the output is left untouched; past this point it is cleared before any
    // failure can return.
    if (!path || !*path || !key || !*key)
        return;
    out.Assign(u"");
    const std::string host = platform::HostPath(path, true);
    if (host.empty())
        return;
    std::ifstream in(host, std::ios::binary);
    if (!in)
        return;
    std::vector<BYTE> bytes;
    bytes.reserve(4096);
    char chunk[4096];
    // Reading stops once the data reaches the size limit, which it can pass by less than one
    // 4096-byte chunk.
    while (in && bytes.size() < kMaxVersionFile) {
        in.read(chunk, sizeof(chunk));
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    }
    out = TwoDigitVersion(FindVersionValue(bytes, key));
}

int CSystemInfoView::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    AddPageFrame(this, SystemFrame(u"system info_sub_bg.bmp", u"system info_title_bg.bmp", SID_PAGEBACK));
    AddStateButton(this, SYS_INFO_RESET, Box(234, 407, 125, 54), SettingPicture(u"system_reset_all.bmp", 2),
                   IXF_HITCLIENT);
    AddStateButton(this, SYS_INFO_UPGRADE, Box(441, 407, 125, 54), SettingPicture(u"system_upgra_all.bmp", 2),
                   IXF_HITCLIENT);
    for (const SystemInfoRow& row : kLabels)
        AddText(this, 0,
                Box(row.x, row.y, row.x < kRightColumnX ? kLeftLabelWidth : kRightLabelWidth, kSystemInfoRowHeight),
                kInfoFlags, FONT_INFO, row.label);

    // Sized to match the characters ReadConnStatusVersion copies; empty when the read fails.
    WCHAR boot[kConnVersionBytes / 2 + 1] = {};
    ReadConnStatusVersion(boot);
    // Results are not checked: a failed read leaves its buffer's earlier text, which the rows
    // below show.
    ReadMicomVersion();
    ReadDvdVersions();
    IxString application;
    ReadFileVersionText(kProgramFile, FileVersionKey(), application);

    AddValue(this, kLeftValueX, 160, u"Wren");
    AddValue(this, kLeftValueX, 200, boot);
    // The OS image reports no version of its own: its row shows the boot
    // loader's, which the board's image carries.
    AddValue(this, kLeftValueX, 240, boot);
    AddValue(this, kLeftValueX, 280, application.IsEmpty() ? u"" : application.Text());
    AddValue(this, kLeftValueX, 320, g_dvdMicom);
    AddValue(this, kRightValueX, 160, g_micom);
    // The DMB module tells its version to its link, which the DMB model's
    // start opens: brought up here when DMB has not been chosen since the
    // unit started.
    const auto dmbModel = IxAdopt(GetDMBModel());
    const IxString dmb = ModuleVersionText(ModuleText::Dmb);
    const IxString bluetooth = ModuleVersionText(ModuleText::Bluetooth);
    AddValue(this, kRightValueX, 200, dmb.IsEmpty() ? u"" : dmb.Text());
    AddValue(this, kRightValueX, 240, bluetooth.IsEmpty() ? u"" : bluetooth.Text());
    AddValue(this, kRightValueX, 280, g_dvdFirmware);
    return result;
}
