// File times: conversions between the unit's 100 ns ticks since 1601, host
// times and the calendar, and the times of open files.
#include "platform/io/File.h"

#include "platform/io/FileInternal.h"

#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace platform;
using namespace platform::fileimpl;

namespace platform::fileimpl {

// ---- times ----

std::uint64_t Ticks(const FILETIME& time)
{
    // The high half is shifted above the low half: high 1 and low 5 give 4294967301 ticks.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

FILETIME FromTicks(std::uint64_t ticks)
{
    // Inverse of Ticks: the low 32 bits go to dwLowDateTime and the rest to dwHighDateTime.
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

} // namespace
} // namespace platform::fileimpl

namespace platform::fileimpl {

Times TimesOf(const struct statx& sx)
{
    // statx keeps its seconds and nanoseconds in its own struct, so they pass through a timespec
    // and every conversion shares FileTimeFromTimespec's rules.
    auto convert = [](const statx_timestamp& t) {
        return FileTimeFromTimespec(timespec{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)});
    };
    Times times;
    times.access = convert(sx.stx_atime);
    times.write = convert(sx.stx_mtime);
    // A file system that reports no birth time leaves STATX_BTIME out of the mask, and the write
    // time then serves as the creation time.
    times.creation = (sx.stx_mask & STATX_BTIME) ? convert(sx.stx_btime) : times.write;
    return times;
}

bool TimesOfPath(const std::string& path, Times& times)
{
    struct statx sx;
    // With flags 0 a link at the path is followed, so the times are its target's. On failure times
    // is left unchanged and errno comes from statx.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    times = TimesOf(sx);
    return true;
}

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

// ---- calendar ----

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years start in March so that the leap day ends a year, and January and February count with
    // the year before. Worked: 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 4
    // × 146097 + 135080 − 719468 = 0.
    y -= m <= 2;
    // Floor division for negative years, so each era is a whole 400-year block of 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    // Inverse of DaysFromCivil. Day 0 gives doe 135080, yoe 369, doy 306 and mp 10, hence day 1,
    // month 1 and year 369 + 1600 + 1 = 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

unsigned DaysInMonth(unsigned year, unsigned month)
{
    static const unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 1900 is not a leap year, but 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Offset of local time from UTC, in seconds, at a moment given in seconds
// since 1970.
std::int64_t LocalOffset(std::int64_t unixSeconds)
{
    const auto t = static_cast<time_t>(unixSeconds);
    std::tm local{};
    // tm_gmtoff is positive east of UTC. A moment localtime_r cannot convert counts as offset 0.
    return localtime_r(&t, &local) ? local.tm_gmtoff : 0;
}

BOOL ShiftFileTime(const FILETIME* in, FILETIME* out, std::int64_t seconds)
{
    const std::uint64_t ticks = Ticks(*in);
    const std::int64_t delta = seconds * static_cast<std::int64_t>(kTicksPerSecond);
    // The sum must stay between 0 and the largest signed 64-bit tick count, the same range
    // FileTimeToSystemTime accepts. Otherwise out is left untouched.
    if ((delta < 0 && ticks < static_cast<std::uint64_t>(-delta))
        || (delta > 0 && ticks > 0x7FFFFFFFFFFFFFFFull - static_cast<std::uint64_t>(delta)))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    *out = FromTicks(ticks + static_cast<std::uint64_t>(delta));
    return TRUE;
}

std::int64_t UnixSecondsOf(const FILETIME& time)
{
    // Truncates to whole seconds before moving the origin to 1970, which is enough for looking up
    // a zone offset.
    return static_cast<std::int64_t>(Ticks(time) / kTicksPerSecond) - kEpochDelta;
}

} // namespace
} // namespace platform::fileimpl

namespace platform {

FILETIME FileTimeFromTimespec(const timespec& time)
{
    const std::int64_t seconds = static_cast<std::int64_t>(time.tv_sec) + kEpochDelta;
    // Moments before 1601 clamp to tick 0 instead of wrapping around.
    if (seconds < 0)
        return FILETIME{0, 0};
    // Nanoseconds are truncated to 100 ns ticks: tv_nsec 123456789 adds 1234567 ticks.
    return FromTicks(static_cast<std::uint64_t>(seconds) * kTicksPerSecond
                     + static_cast<std::uint64_t>(time.tv_nsec) / 100);
}

timespec TimespecFromFileTime(const FILETIME& time)
{
    const std::uint64_t ticks = Ticks(time);
    timespec result{};
    result.tv_sec = static_cast<time_t>(static_cast<std::int64_t>(ticks / kTicksPerSecond) - kEpochDelta);
    // The remaining ticks go back to nanoseconds, so tv_nsec is always a multiple of 100.
    result.tv_nsec = static_cast<long>(ticks % kTicksPerSecond) * 100;
    return result;
}

} // namespace platform

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite)
{
    auto object = LookupObjectAs<FileObject>(file);
    if (!object)
        return FALSE;
    struct statx sx;
    // AT_EMPTY_PATH with an empty name stats the open descriptor itself, so a file renamed or
    // unlinked since it was opened still answers.
    if (statx(object->fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    const Times times = TimesOf(sx);
    if (creation)
        *creation = times.creation;
    if (lastAccess)
        *lastAccess = times.access;
    if (lastWrite)
        *lastWrite = times.write;
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
    auto object = LookupObjectAs<FileObject>(file);
    if (!object)
        return FALSE;
    // Needs GENERIC_WRITE among the handle's recorded rights. The creation time argument is
    // ignored, since futimens sets only the access and modification times.
    if (!(object->access & GENERIC_WRITE))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    timespec times[2];
    // A null pointer becomes UTIME_OMIT, which leaves that time as it is.
    times[0] = lastAccess ? TimespecFromFileTime(*lastAccess) : timespec{0, UTIME_OMIT};
    times[1] = lastWrite ? TimespecFromFileTime(*lastWrite) : timespec{0, UTIME_OMIT};
    if (futimens(object->fd, times) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime)
{
    if (!fileTime || !systemTime || Ticks(*fileTime) > 0x7FFFFFFFFFFFFFFFull)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    const std::uint64_t ticks = Ticks(*fileTime);
    // Seconds are split into whole days since 1601 and the second within the day. days −
    // kEpochDays counts from 1970, which is what CivilFromDays expects.
    const std::uint64_t seconds = ticks / kTicksPerSecond;
    const auto days = static_cast<std::int64_t>(seconds / 86400);
    const std::uint64_t secondOfDay = seconds % 86400;
    std::int64_t year;
    unsigned month, day;
    CivilFromDays(days - kEpochDays, year, month, day);
    systemTime->wYear = static_cast<WORD>(year);
    systemTime->wMonth = static_cast<WORD>(month);
    // Day 0 yields 1, so this numbering has Sunday as 0.
    systemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7); // 1 January 1601 was a Monday
    systemTime->wDay = static_cast<WORD>(day);
    systemTime->wHour = static_cast<WORD>(secondOfDay / 3600);
    systemTime->wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    systemTime->wSecond = static_cast<WORD>(secondOfDay % 60);
    systemTime->wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / 10000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* fileTime)
{
    // The tests short-circuit, so wMonth is known to be 1 to 12 before DaysInMonth indexes its
    // table. The year bounds keep the day count from 1601 nonnegative.
    if (!st || !fileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1
        || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59
        || st->wMilliseconds > 999)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    const std::int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kEpochDays;
    const std::uint64_t seconds
        = static_cast<std::uint64_t>(days) * 86400 + st->wHour * 3600u + st->wMinute * 60u + st->wSecond;
    *fileTime = FromTicks(seconds * kTicksPerSecond + st->wMilliseconds * 10000ull);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local)
{
    if (!utc || !local)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    // The offset is taken at the UTC moment itself, so a summer date gets the summer offset.
    return ShiftFileTime(utc, local, LocalOffset(UnixSecondsOf(*utc)));
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc)
{
    if (!local || !utc)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    // The offset of the moment itself: first guessed from the local reading,
    // then taken at the guess.
    const std::int64_t seconds = UnixSecondsOf(*local);
    // Worked: in a zone one hour east, a local reading R first guesses UTC as R − 3600, then
    // subtracts the offset in force at that guess. Near a clock change the two look-ups can return
    // different offsets.
    return ShiftFileTime(local, utc, -LocalOffset(seconds - LocalOffset(seconds)));
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    const std::uint64_t x = Ticks(*a), y = Ticks(*b);
    // Ordered by the full 64-bit tick count, so the high half always outweighs the low.
    return x < y ? -1 : (x > y ? 1 : 0);
}
