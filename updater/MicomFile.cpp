/*
 * Checks a micom S-record file's bytes without sending any of them. CheckMicomRecords splits the
 * bytes into lines on CR, LF or CR LF, CheckLine sorts each line by its place and type, and
 * CheckRecordBytes tests the hex, count and checksum of every line after the first. The first
 * fault found ends the scan, and CheckMICOM reads a file and runs the same check.
 */
#include "updater/MicomFile.h"

#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "updater/FileHelpers.h"

#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kHeader = "S0030000FC";
constexpr std::string_view kEnd = "S70500000000FA";

// Count, hex digits and checksum of one record ("S" and its type checked).
MicomFileFault CheckRecordBytes(std::string_view line)
{
    // An even length is needed because the characters after "S" and the type come in hex pairs;
    // six characters is the least that holds a count and a checksum.
    if (line.size() < 6 || line.size() % 2 != 0)
        return MicomFileFault::BadRecord;
    unsigned sum = 0;
    unsigned count = 0;
    unsigned last = 0;
    for (std::size_t i = 2; i < line.size(); i += 2) {
        const int high = platform::HexDigitValue(line[i]);
        const int low = platform::HexDigitValue(line[i + 1]);
        if (high < 0 || low < 0)
            return MicomFileFault::BadRecord;
        last = static_cast<unsigned>(high << 4 | low);
        if (i == 2)
            count = last;
        if (i + 2 < line.size())
            sum += last;
    }
    // The count covers every byte after itself, checksum included, so it is the pair count less
    // one: "S70500000000FA" has 14 characters, and (14 - 4) / 2 = 5 matches its 05. The checksum
    // is the low byte of the complement of the sum of all other bytes: 05 sums to 5, and ~5 gives
    // FA.
    if (count != (line.size() - 4) / 2)
        return MicomFileFault::BadRecord;
    return static_cast<BYTE>(~sum) == last ? MicomFileFault::None : MicomFileFault::BadChecksum;
}

MicomFileFault CheckLine(std::string_view line, bool first)
{
    if (line.empty() || line[0] != 'S')
        return MicomFileFault::NotARecord;
    // The first line is compared whole with the header, so its count and checksum are never
    // parsed.
    if (first)
        return line == kHeader ? MicomFileFault::None : MicomFileFault::BadHeader;
    if (line.size() < 2)
        return MicomFileFault::BadRecord;
    const MicomFileFault bytes = CheckRecordBytes(line);
    if (bytes != MicomFileFault::None)
        return bytes;
    switch (line[1]) {
    case '1':
    case '2':
    case '3':
    case '5':
    case '6':
        return MicomFileFault::None;
    case '7':
        return line == kEnd ? MicomFileFault::None : MicomFileFault::BadEnd;
    default:
        return MicomFileFault::UnexpectedType;
    }
}

} // namespace

namespace updater {

MicomFileFault CheckMicomRecords(const BYTE* data, std::size_t size)
{
    std::string line;
    int lines = 0;
    bool ended = false; // the S7 record was seen
    char previous = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        const bool crLf = c == '\n' && previous == '\r';
        previous = c;
        if (crLf)
            continue; // the LF of a CR LF: its line has been checked
        // Once the S7 line has ended, only the LF that completes its CR LF may follow; even one
        // more CR or LF is refused.
        if (ended)
            return MicomFileFault::EndNotLast;
        if (c != '\r' && c != '\n') {
            line.push_back(c);
            if (line.size() >= kMicomLineLimit)
                return MicomFileFault::LineTooLong;
            continue;
        }
        const MicomFileFault fault = CheckLine(line, lines == 0);
        if (fault != MicomFileFault::None)
            return fault;
        ended = line[1] == '7';
        ++lines;
        line.clear();
    }
    if (!line.empty())
        return MicomFileFault::Unterminated;
    if (lines == 0)
        return MicomFileFault::NoLine;
    return ended ? MicomFileFault::None : MicomFileFault::MissingEnd;
}

} // namespace updater

BOOL CheckMICOM(LPCWSTR path)
{
    std::vector<BYTE> data;
    const bool ok = updater::ReadFirmwareFile(path, u"CMainWIndow::CheckMICOM", &data) == 0
        && updater::CheckMicomRecords(data.data(), data.size()) == MicomFileFault::None;
    NKDbgPrintfW(u"CMainWIndow::CheckMICOM(%s)\r\n", ok ? u"OK" : u"BROKEN");
    return ok ? TRUE : FALSE;
}
