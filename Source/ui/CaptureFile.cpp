/*
 * Builds unique, time-stamped capture file names and checks volumes for free room. FormName spells
 * out one candidate name from a time, and MakeCaptureFileNameAt probes candidates on the file
 * system until one is free. MakeCaptureFileName does the same at the local time. IsFreeSpaceEnough
 * does the megabyte arithmetic that HasFreeDiskSpace applies to a volume's free bytes.
 */
#include "Source/ui/CaptureFile.h"

#include "Lib_cpp/core/Ref.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/PhotoModel.h"
#include "platform/io/File.h"

namespace {

// Appends the number in decimal with at least minDigits digits.
void AppendNumber(IxString* out, int value, int minDigits)
{
    WCHAR digits[16];
    int n = 0;
    // Negating in unsigned arithmetic keeps INT_MIN from overflowing; the sign is written
    // separately below.
    unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Digits are collected least significant first, with at most 15 kept so the 16-character
    // buffer never fills. For example, 7 gives '7'.
    do {
        digits[n++] = static_cast<WCHAR>(u'0' + v % 10);
        v /= 10;
    } while (v && n < 15);
    // Zero padding is added on the high end. For example, 7 with minDigits 2 becomes "07", while
    // 2010 stays "2010".
    while (n < minDigits && n < 15)
        digits[n++] = u'0';
    if (value < 0)
        out->Append(u"-", 1);
    // Reads the buffer backwards, so the most significant digit comes out first.
    for (int i = n - 1; i >= 0; --i)
        out->Append(&digits[i], 1);
}

void AppendText(IxString* out, LPCWSTR text)
{
    // A null text appends nothing, so a null prefix or extension just leaves that part out.
    if (text) {
        int n = 0;
        while (text[n])
            ++n;
        out->Append(text, n);
    }
}

// prefix yyyymmdd_hhmmss [_suffix] . extension
void FormName(const SYSTEMTIME& t, LPCWSTR prefix, LPCWSTR extension, int suffix, IxString* out)
{
    out->Assign(u"");
    AppendText(out, prefix);
    AppendNumber(out, t.wYear, 2);
    AppendNumber(out, t.wMonth, 2);
    AppendNumber(out, t.wDay, 2);
    out->Append(u"_", 1);
    AppendNumber(out, t.wHour, 2);
    AppendNumber(out, t.wMinute, 2);
    AppendNumber(out, t.wSecond, 2);
    // Suffix 0 means the bare name, so "_0" is never produced.
    if (suffix > 0) {
        out->Append(u"_", 1);
        AppendNumber(out, suffix, 1);
    }
    out->Append(u".", 1);
    AppendText(out, extension);
}

BOOL Exists(const IxString& path)
{
    return GetFileAttributesW(path.Text()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

BOOL MakeCaptureFileNameAt(const SYSTEMTIME& time, LPCWSTR prefix, LPCWSTR extension, IxString* result)
{
    if (!result)
        return FALSE;
    IxString name;
    FormName(time, prefix, extension, 0, &name);
    // Tries the bare name first, then _1, _2, and so on while the name exists. If the bare name
    // and _1 are taken, the result ends in "_2". Probing stops at kCaptureMaxSuffix.
    for (int suffix = 1; suffix <= kCaptureMaxSuffix && Exists(name); ++suffix)
        FormName(time, prefix, extension, suffix, &name);
    // Every name of this second is taken: no capture rather than one over
    // an earlier picture.
    if (Exists(name)) {
        result->Assign(u"");
        return FALSE;
    }
    *result = name;
    return TRUE;
}

BOOL MakeCaptureFileName(LPCWSTR prefix, LPCWSTR extension, IxString* result)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return MakeCaptureFileNameAt(now, prefix, extension, result);
}

BOOL IsFreeSpaceEnough(ULONGLONG freeBytes, int megabytes)
{
    // A request of zero or fewer megabytes is always met.
    if (megabytes <= 0)
        return TRUE;
    // Shifting right by 20 bits counts only whole MiB. One byte short of 100 MiB gives 99, so a
    // request for 100 fails.
    return (freeBytes >> 20) >= static_cast<ULONGLONG>(megabytes);
}

BOOL HasFreeDiskSpace(LPCWSTR path, int megabytes)
{
    // A missing path fails before the volume is asked.
    if (!path || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    ULARGE_INTEGER freeToCaller{};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER totalFree{};
    if (!GetDiskFreeSpaceExW(path, &freeToCaller, &total, &totalFree))
        return FALSE;
    // Uses the volume's total free bytes, not the figure available to the caller.
    return IsFreeSpaceEnough(totalFree.QuadPart, megabytes);
}

void ResetCapturedPhotoList()
{
    // Does nothing when no photo model is available. Otherwise the USB storage is reset, so the
    // photo list reads it again.
    if (auto photo = IxAdopt(GetPhotoModel()))
        photo->Storages().ResetStorage(DEVNO_USB);
}
