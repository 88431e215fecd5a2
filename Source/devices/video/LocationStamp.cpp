/*
 * Builds a fixed 180-byte Exif block for a position and puts it in front of a capture's picture.
 * BuildLocationBlock lays the block out through Writer at the fixed offsets below. PictureStart
 * reads the capture's first six bytes to find where its picture data begins. StampLocation writes
 * the block and then the rest of the capture into "<capture>_", moves that file over the capture
 * and syncs the folder. ToDegrees turns a position value into the three whole numbers that the GPS
 * rationals carry.
 */
#include "Source/devices/video/LocationStamp.h"

#include "platform/base/Debug.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <cstring>
#include <string>

namespace devices {

namespace {

// Offsets of the block; TIFF offsets are counted from kTiffAt.
constexpr std::size_t kTiffAt = 12;
// Make and Model take kTextBytes (20) bytes each, so 62 + 20 = 82 and 82 + 20 = 102, where the GPS
// IFD begins.
constexpr std::size_t kMakeAt = 62;
constexpr std::size_t kModelAt = 82;
constexpr std::size_t kGpsIfdAt = 102;
constexpr std::size_t kTextBytes = 20;
// The copy's piece.
constexpr DWORD kCopyPiece = 260;

enum : WORD {
    kTagMake = 0x010F,
    kTagModel = 0x0110,
    kTagGpsIfd = 0x8825,
    kTagLatitude = 0x0002,
    kTagLongitude = 0x0004,
};
enum : WORD {
    kTypeAscii = 2,
    kTypeLong = 4,
    kTypeRational = 5,
};

// Writes into a block it does not own. Words and longs go in little-endian, matching the "II" byte
// order written at kTiffAt, and no write checks its offset against the block's size.
class Writer {
public:
    explicit Writer(XxLocationBlock& block) : m_block(block) {}
    void Byte(std::size_t at, BYTE value) { m_block[at] = value; }
    void Word(std::size_t at, WORD value)
    {
        m_block[at] = static_cast<BYTE>(value);
        m_block[at + 1] = static_cast<BYTE>(value >> 8);
    }
    void Long(std::size_t at, DWORD value)
    {
        Word(at, static_cast<WORD>(value));
        Word(at + 2, static_cast<WORD>(value >> 16));
    }
    // One 12-byte IFD entry holds the tag, the type, the count, then the value or the TIFF offset
    // of the data; IFD0's three entries at 22, 34 and 46 therefore end at 58.
    void Entry(std::size_t at, WORD tag, WORD type, DWORD count, DWORD value)
    {
        Word(at, tag);
        Word(at + 2, type);
        Long(at + 4, count);
        Long(at + 8, value);
    }
    // Copies the characters without their terminator; the block is zero-initialized, so the bytes
    // after each text stay zero up to the next field.
    void Text(std::size_t at, const char* text) { std::memcpy(&m_block[at], text, std::strlen(text)); }
    // Three 8-byte rationals, each a numerator followed by denominator 1, so a position takes 24
    // bytes: latitude runs from 132 to 156 and longitude from 156 to 180.
    void Position(std::size_t at, DWORD value)
    {
        const XxDegrees d = ToDegrees(value);
        const DWORD parts[3] = {d.degrees, d.minutes, d.seconds};
        for (DWORD part : parts) {
            Long(at, part);
            Long(at + 4, 1);
            at += 8;
        }
    }

private:
    XxLocationBlock& m_block;
};

// Turns a block offset into a TIFF offset: kMakeAt 62 becomes 50. at must not be below kTiffAt.
DWORD Offset(std::size_t at)
{
    return static_cast<DWORD>(at - kTiffAt);
}

// Returns everything before the last backslash. A path without one gives an empty string, and
// StampLocation then skips the folder sync.
std::u16string FolderOf(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// Reads GetLastError at the time of the call, so it must directly follow the failing call.
void LogError(LPCWSTR format)
{
    NKDbgPrintfW(format, static_cast<long>(GetLastError()));
}

// The copy of the capture from `start` behind the block, then the sync.
StampResult WriteStamped(HANDLE source, HANDLE target, long start, const XxLocationBlock& block)
{
    // The block goes first and the source follows from start, so the capture's own SOI and APP1
    // are left out.
    DWORD done = 0;
    if (!WriteFile(target, block.data(), static_cast<DWORD>(block.size()), &done, nullptr) || done != block.size()) {
        LogError(u"[XxFilterBridge] SaveLocationData() : Write fail, Error=[%ld]\r\n");
        return StampResult::WriteFailed;
    }
    // The head read moved the source's file pointer, so it is set to start again before the copy.
    if (SetFilePointer(source, start, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        LogError(u"[XxFilterBridge] SaveLocationData() : SetFilePointer fail, Error=[%ld]\r\n");
        return StampResult::SeekFailed;
    }
    BYTE piece[kCopyPiece];
    // Copies until ReadFile reports 0 bytes at end of file; a short write ends the copy as
    // WriteFailed.
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(source, piece, kCopyPiece, &read, nullptr)) {
            LogError(u"[XxFilterBridge] SaveLocationData() : ReadFile fail, Error=[%ld]\r\n");
            return StampResult::ReadFailed;
        }
        if (read == 0)
            break;
        if (!WriteFile(target, piece, read, &done, nullptr) || done != read) {
            LogError(u"[XxFilterBridge] SaveLocationData() : Write fail, Error=[%ld]\r\n");
            return StampResult::WriteFailed;
        }
    }
    // The data reaches the disk before StampLocation moves the new file over the capture.
    if (!FlushFileBuffers(target)) {
        LogError(u"[XxFilterBridge] SaveLocationData() : Write fail, Error=[%ld]\r\n");
        return StampResult::WriteFailed;
    }
    return StampResult::Stamped;
}

} // namespace

// Example: 37566500 gives degrees 37 and rest 566500, so minutes 56 and (566500 - 560000) x 60 =
// 390000, which is 39 seconds with no rounding. A minutes fraction of 9999 gives 599940, so 59 + 1
// = 60 seconds, which carries into the minutes.
XxDegrees ToDegrees(DWORD value)
{
    XxDegrees d;
    d.degrees = value / 1000000;
    const DWORD rest = value - d.degrees * 1000000;
    d.minutes = rest / 10000;
    // Seconds in ten-thousandths: the minutes' four decimals x 60.
    const DWORD tenThousandths = (rest - d.minutes * 10000) * 60;
    d.seconds = tenThousandths / 10000 + (tenThousandths % 10000 > 4500 ? 1 : 0);
    if (d.seconds >= 60) {
        d.seconds -= 60;
        ++d.minutes;
    }
    if (d.minutes >= 60) {
        d.minutes -= 60;
        ++d.degrees;
    }
    return d;
}

XxLocationBlock BuildLocationBlock(DWORD latitude, DWORD longitude)
{
    XxLocationBlock block{};
    Writer w(block);
    // The SOI, then the APP1 marker; the block replaces the capture's own start of image.
    w.Byte(0, 0xFF), w.Byte(1, 0xD8), w.Byte(2, 0xFF), w.Byte(3, 0xE1);
    // The APP1 length counts itself and what follows it in the block.
    const auto length = static_cast<WORD>(kLocationBlockBytes - 4);
    // The segment length is big-endian, unlike the TIFF part: 176 is written as 0x00 0xB0.
    w.Byte(4, static_cast<BYTE>(length >> 8)), w.Byte(5, static_cast<BYTE>(length));
    w.Text(6, "Exif");
    w.Text(kTiffAt, "II");
    // The TIFF header holds 42 and IFD0 at TIFF offset 8, which is block byte 20, where IFD0's
    // entry count 3 is written.
    w.Word(kTiffAt + 2, 0x2A);
    w.Long(kTiffAt + 4, 8);
    w.Word(20, 3);
    w.Entry(22, kTagMake, kTypeAscii, kTextBytes, Offset(kMakeAt));
    w.Entry(34, kTagModel, kTypeAscii, kTextBytes, Offset(kModelAt));
    w.Entry(46, kTagGpsIfd, kTypeLong, 1, Offset(kGpsIfdAt));
    w.Long(58, 0);
    w.Text(kMakeAt, "TELECHIPS");
    w.Text(kModelAt, "TELECHIPS TCCXXX");
    // The GPS IFD sits at TIFF offset 90 and holds two entries, at 104 and 116, whose data offsets
    // are 120 and 144.
    w.Word(kGpsIfdAt, 2);
    w.Entry(104, kTagLatitude, kTypeRational, 3, Offset(kLocationLatitudeAt));
    w.Entry(116, kTagLongitude, kTypeRational, 3, Offset(kLocationLongitudeAt));
    w.Long(128, 0); // the GPS IFD is the last
    w.Position(kLocationLatitudeAt, latitude);
    w.Position(kLocationLongitudeAt, longitude);
    return block;
}

// Example head FF D8 FF E1 00 10: the length 16 counts its own two bytes, so the picture starts at
// 4 + 16 = 20. Without E1 the copy starts at byte 2, which keeps every segment after the SOI.
long PictureStart(const BYTE* head, std::size_t headBytes, std::size_t fileBytes)
{
    if (headBytes < 4 || fileBytes < headBytes || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF)
        return -1;
    if (head[3] != 0xE1)
        return 2;
    if (headBytes < 6)
        return -1;
    const std::size_t length = (static_cast<std::size_t>(head[4]) << 8) | head[5];
    const std::size_t end = 4 + length;
    // A length below 2 cannot count its own two bytes, and an end past the file size leaves
    // nothing whole to copy.
    if (length < 2 || end > fileBytes)
        return -1;
    return static_cast<long>(end);
}

StampResult StampLocation(LPCWSTR capture, DWORD latitude, DWORD longitude)
{
    if (GetFileAttributesW(capture) == INVALID_FILE_ATTRIBUTES) {
        NKDbgPrintfW(u"[XxFilterBridge] SaveLocationData() : not find capture file \r\n");
        return StampResult::NotFound;
    }
    // Opened with no sharing, so no other handle can open the capture while it is read.
    HANDLE source = CreateFileW(capture, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (source == INVALID_HANDLE_VALUE) {
        NKDbgPrintfW(u"[XxFilterBridge] SaveLocationData() : Create file fail \r\n");
        return StampResult::OpenFailed;
    }
    BYTE head[6] = {};
    DWORD headBytes = 0;
    const DWORD size = GetFileSize(source, nullptr);
    const BOOL headRead = ReadFile(source, head, sizeof(head), &headBytes, nullptr);
    // A failed read or an unknown size counts as not a JPEG, as does any head PictureStart
    // refuses.
    const long start = headRead && size != INVALID_FILE_SIZE ? PictureStart(head, headBytes, size) : -1;
    if (start < 0) {
        CloseHandle(source);
        NKDbgPrintfW(u"[XxFilterBridge] SaveLocationData() : capture is not a JPEG \r\n");
        return StampResult::NotJpeg;
    }
    const std::u16string name(capture);
    // Appending to the name keeps the new file in the capture's folder.
    const std::u16string stamped = name + u"_";
    HANDLE target = CreateFileW(stamped.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        CloseHandle(source);
        NKDbgPrintfW(u"[XxFilterBridge] SaveLocationData() : Create file fail \r\n");
        return StampResult::OpenFailed;
    }
    StampResult result = WriteStamped(source, target, start, BuildLocationBlock(latitude, longitude));
    // Both handles close before the move, since the capture's exclusive handle would otherwise
    // stand in the way of replacing it.
    CloseHandle(source);
    CloseHandle(target);
    if (result == StampResult::Stamped && !MoveFileExW(stamped.c_str(), capture, MOVEFILE_REPLACE_EXISTING)) {
        LogError(u"[XxFilterBridge] SaveLocationData() : MoveFile fail, Error=[%ld]\r\n");
        result = StampResult::ReplaceFailed;
    }
    // On any failure the capture still holds its old content, so only the new file is removed.
    if (result != StampResult::Stamped) {
        DeleteFileW(stamped.c_str());
        return result;
    }
    // The new name outlives a power cut only once the folder is synced.
    const std::u16string folder = FolderOf(name);
    if (!folder.empty() && !platform::SyncFolder(folder.c_str())) {
        LogError(u"[XxFilterBridge] SaveLocationData() : MoveFile fail, Error=[%ld]\r\n");
        return StampResult::ReplaceFailed;
    }
    return StampResult::Stamped;
}

} // namespace devices
