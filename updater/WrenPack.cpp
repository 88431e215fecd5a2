// wrenpack: builds an update package (".UPD") from a folder of parts, or
// shows the trailer of one. See Usage() below.
#include "updater/FileHelpers.h"
#include "updater/PackageTrailer.h"

#include "platform/base/Text.h"

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Prints the help to out: stdout for --help, stderr when the command line is wrong.
void Usage(FILE* out)
{
    std::fprintf(out,
                 "usage: wrenpack [options] PARTS_FOLDER OUTPUT.UPD\n"
                 "       wrenpack --info PACKAGE.UPD\n"
                 "\n"
                 "Builds an update package for WrenUpdater: the parts found in PARTS_FOLDER,\n"
                 "one after the other, then the 100-byte trailer that says where each lies.\n"
                 "Parts, by file name (any that is missing is left out):\n"
                 "  _PLAYER_.ZIP     application archive, unpacked into \\NAND\n"
                 "  _NK_.NB0.APZ     OS image          _BOOT_.NB0      boot loader\n"
                 "  _LOGO_1.ROM      boot logo         _LOGO_2.ROM     second logo\n"
                 "  _DMB_.BIN        DMB module        _BT_.DFU        Bluetooth module DFU file\n"
                 "  _DVDMICOM_.BIN   DVD deck micom    _MICOM_.REC     main micom S-records\n"
                 "\n"
                 "Options:\n"
                 "  --firmware-version X.Y.Z   firmware version in the trailer (default 0.0.0)\n"
                 "  --player-version X.Y.Z     application version in the trailer (default 0.0.0)\n"
                 "  --application NAND_FOLDER  the application archive made of the folder's files, each\n"
                 "                             at its path in the unit's \\NAND (a _PLAYER_.ZIP in\n"
                 "                             PARTS_FOLDER is then left out): the update replaces\n"
                 "                             \\NAND\\Wren with them, so give the whole application,\n"
                 "                             pictures and sounds included (build/assets/unit/NAND)\n"
                 "  --format                   set the format flag (the unit formats its NAND store)\n"
                 "  --player-sum N             byte sum of the installed application; by default\n"
                 "                             the sum of every byte of every file in _PLAYER_.ZIP\n"
                 "  --info PACKAGE.UPD         print the trailer of a package and check it\n"
                 "  --help                     this text\n"
                 "\n"
                 "The package must stay below 4 GiB: offsets and sizes are 32-bit words.\n");
}

// Takes exactly three dot-separated numbers, each 0 to 255. The trailing %c makes sscanf return 4
// when anything follows, so "1.2.3x" (4), "1.2" (2) and "1.2.256" are all refused.
std::optional<std::uint32_t> ParseVersion(const char* text)
{
    unsigned major = 0, minor = 0, patch = 0;
    char end = 0;
    if (std::sscanf(text, "%u.%u.%u%c", &major, &minor, &patch, &end) != 3 || major > 255 || minor > 255 || patch > 255)
        return std::nullopt;
    return updater::PackVersion(major, minor, patch);
}

// Part file names are wide text; they are printed and joined to the parts folder in their UTF-8
// form.
std::string Narrow(const WCHAR* text)
{
    return platform::ToUtf8(text);
}

// The sum of every byte of every file entry of a zip archive.
std::optional<std::uint32_t> SumZip(const std::string& path)
{
    // Gives nothing when the archive cannot be opened, has no entries (unzGoToFirstFile then
    // fails), or has an entry that fails to open, read or close. unzCloseCurrentFile also reports
    // a CRC mismatch of an entry read to its end.
    unzFile zip = unzOpen64(path.c_str());
    if (!zip)
        return std::nullopt;
    std::vector<BYTE> buffer(64 * 1024);
    DWORD sum = 0;
    bool ok = unzGoToFirstFile(zip) == UNZ_OK;
    while (ok) {
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            ok = false;
            break;
        }
        int read;
        // The sum runs over the inflated bytes in 64 KiB reads. read ends at 0 at the entry's end,
        // or below 0 on an error, which the check after the loop turns into a failure.
        while ((read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            sum = updater::AddByteSum(sum, buffer.data(), static_cast<std::size_t>(read));
        if (unzCloseCurrentFile(zip) != UNZ_OK || read < 0) {
            ok = false;
            break;
        }
        // The end of the list is the normal way out; any other result ends the walk as a failure.
        const int next = unzGoToNextFile(zip);
        if (next == UNZ_END_OF_LIST_OF_FILE)
            break;
        ok = next == UNZ_OK;
    }
    unzClose(zip);
    if (!ok)
        return std::nullopt;
    return sum;
}

int Info(const char* path)
{
    // Opened at the end so tellg gives the size. A missing file leaves size at -1 and gets the
    // same refusal as a file with no byte before the trailer.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size < static_cast<std::streamoff>(updater::kTrailerSize) + 1) {
        std::fprintf(stderr, "wrenpack: %s is missing or too short for a package\n", path);
        return 1;
    }
    BYTE bytes[updater::kTrailerSize];
    // The trailer is the last kTrailerSize bytes of the file.
    file.seekg(size - updater::kTrailerSize);
    file.read(reinterpret_cast<char*>(bytes), updater::kTrailerSize);
    const updater::CPackageTrailer trailer = updater::CPackageTrailer::FromBytes(bytes);
    // Shows a version word as its bits 16 to 23, 8 to 15 and 0 to 7; 0x00010203 prints as 1.2.3.
    auto version = [](DWORD v) {
        return std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) + "."
            + std::to_string(v & 0xFF);
    };
    std::printf("package          %s (%lld bytes)\n", path, static_cast<long long>(size));
    if (!trailer.IsSealed()) {
        // The words of a trailer that is not sealed mean nothing.
        std::printf("trailer          INVALID (signature or CRC)\n");
        return 1;
    }
    std::printf("trailer          valid\n");
    std::printf("firmware version %s\n", version(trailer.words[updater::kWordFirmwareVersion]).c_str());
    std::printf("player version   %s\n", version(trailer.words[updater::kWordPlayerVersion]).c_str());
    std::printf("format           %s\n", trailer.words[updater::kWordFormatFlag] ? "YES" : "NO");
    std::printf("player byte sum  0x%08X\n", trailer.words[updater::kWordPlayerByteSum]);
    int bad = 0;
    // Only parts the trailer marks as present are listed, and each must end no later than where
    // the trailer begins.
    for (const updater::PackagePart& part : updater::kPackageParts) {
        if (!trailer.HasPart(part))
            continue;
        const long long offset = trailer.words[part.offsetWord];
        const long long length = trailer.words[part.sizeWord];
        // Worked in long long so offset plus length cannot wrap. In a 1100-byte package parts must
        // end by byte 1000, so offset 900 with size 200 is out of range.
        const bool inside = offset + length <= size - static_cast<long long>(updater::kTrailerSize);
        bad += inside ? 0 : 1;
        std::printf("%-16s offset %10lld size %10lld%s\n", Narrow(part.fileName).c_str(), offset, length,
                    inside ? "" : "  OUT OF RANGE");
    }
    // Any part out of range makes the exit code 1, though every present part is still listed.
    return bad == 0 ? 0 : 1;
}

// What the command line asks for.
struct Options {
    // Filled word by word from the options and the appended parts, then sealed and written after
    // the last part.
    updater::CPackageTrailer trailer;
    // Empty until --player-sum gives it or the player archive is summed while the parts are
    // appended.
    std::optional<std::uint32_t> playerSum;
    std::string application;    // the folder the application archive is made of, if any
    std::string applicationZip; // the archive made of it, beside the package while it is built
    // Must come to exactly two: the parts folder and the output package.
    std::vector<std::string> positional;
};

// Writes a zip archive of every file under the folder, each deflated under
// its path relative to the folder (in name order); false when it could not
// (said).
bool ZipFolder(const std::filesystem::path& folder, const std::string& target)
{
    // Any error while walking stops the walk and is reported as a folder with no files, so one
    // unreadable subfolder fails the whole archive.
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (entry->is_regular_file(error))
            files.push_back(entry->path());
    }
    if (error || files.empty()) {
        std::fprintf(stderr, "wrenpack: %s holds no files to make the application of\n", folder.c_str());
        return false;
    }
    // Sorted so the same folder gives its entries, and so the archive's bytes, in one order.
    std::sort(files.begin(), files.end());
    zipFile zip = zipOpen64(target.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        std::fprintf(stderr, "wrenpack: cannot write %s\n", target.c_str());
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (const std::filesystem::path& file : files) {
        // Entries are named with '/' separators, relative to the folder.
        const std::string name = file.lexically_relative(folder).generic_string();
        // The UTF-8 name flag is set only for names with a byte above 0x7F; plain ASCII names go
        // without it.
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
        const std::uint64_t size = std::filesystem::file_size(file, error);
        zip_fileinfo info{};
        constexpr unsigned long kUtf8Name = 0x800;
        // Raw deflate (negative window bits), as zip entries hold it. The last argument asks for
        // zip64 headers when the file reaches 0xFFFFFFFF bytes.
        ok = !error
            && zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                       0, 0, ascii ? 0 : kUtf8Name, size >= 0xFFFFFFFFull)
                == ZIP_OK;
        std::ifstream in(file, std::ios::binary);
        // An empty chunk writes nothing; ok falls as soon as a write fails.
        while (ok && in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            ok = in.gcount() == 0
                || zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(in.gcount())) == ZIP_OK;
        }
        // Only a read that stopped at end of file counts: a read error leaves eof unset and fails
        // the entry.
        ok = ok && in.eof() && zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok) {
            std::fprintf(stderr, "wrenpack: cannot put %s in the application archive\n", file.c_str());
            break;
        }
    }
    // zipClose is evaluated before ok, so the archive is closed even after a failed entry.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok;
}

// Reads the options; the exit code when the program ends here (help, info,
// a wrong option), else nothing.
std::optional<int> WrenPackParseOptions(int argc, char** argv, Options& o)
{
    // Options take effect in order. --help or --info ends parsing at once, so anything after them
    // is ignored, and a repeated option keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that wants a value but comes last fails its test and falls through to the
        // unknown-option branch, which exits 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--info" && hasValue) {
            return Info(argv[++i]);
        } else if ((arg == "--firmware-version" || arg == "--player-version") && hasValue) {
            const std::optional<std::uint32_t> version = ParseVersion(argv[++i]);
            if (!version) {
                std::fprintf(stderr, "wrenpack: %s wants X.Y.Z with each number 0-255\n", arg.c_str());
                return 2;
            }
            o.trailer.words[arg == "--firmware-version" ? updater::kWordFirmwareVersion : updater::kWordPlayerVersion]
                = *version;
        } else if (arg == "--application" && hasValue) {
            o.application = argv[++i];
        } else if (arg == "--format") {
            o.trailer.words[updater::kWordFormatFlag] = 1;
        } else if (arg == "--player-sum" && hasValue) {
            char* end = nullptr;
            // Base 0 accepts decimal, 0x hex or leading-0 octal. Any trailing character is
            // refused, and the upper bound matters where unsigned long is 64 bits.
            const unsigned long value = std::strtoul(argv[++i], &end, 0);
            if (!end || *end || value > 0xFFFFFFFFul) {
                std::fprintf(stderr, "wrenpack: --player-sum wants a 32-bit number\n");
                return 2;
            }
            o.playerSum = static_cast<std::uint32_t>(value);
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "wrenpack: unknown option %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        } else {
            o.positional.push_back(arg);
        }
    }
    // Exit 2 marks a wrong command line, 1 a failure while working, 0 success.
    if (o.positional.size() != 2) {
        Usage(stderr);
        return 2;
    }
    return std::nullopt;
}

// Copies size bytes of the file at path to out; false when they were not
// all copied.
bool CopyPart(std::ofstream& out, const std::filesystem::path& path, std::uint64_t size, std::vector<char>& buffer)
{
    // Succeeds only when exactly size bytes were copied. A file that shrank stops short, and one
    // that grew after its size was taken overshoots in the last chunk.
    std::ifstream in(path, std::ios::binary);
    std::uint64_t copied = 0;
    while (in && copied < size) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        out.write(buffer.data(), in.gcount());
        copied += static_cast<std::uint64_t>(in.gcount());
    }
    return copied == size && out;
}

// Appends the parts the folder holds, in the package's order, and notes
// each in the trailer; the number of parts, or -1 on a failure (said).
int AppendParts(std::ofstream& out, const std::filesystem::path& folder, Options& o, std::uint64_t* total)
{
    // Offsets count from the package's first byte, since out was opened truncated and nothing
    // comes before the parts.
    std::uint64_t offset = 0;
    int parts = 0;
    std::vector<char> buffer(1 << 20);
    for (const updater::PackagePart& part : updater::kPackageParts) {
        // With --application, the part whose size word is the player size takes the archive built
        // from that folder instead of the file in the parts folder.
        const bool made = part.sizeWord == updater::kWordPlayerSize && !o.application.empty();
        const std::filesystem::path path
            = made ? std::filesystem::path(o.applicationZip) : folder / Narrow(part.fileName);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            continue;
        const std::uint64_t size = std::filesystem::file_size(path, error);
        // Missing, unreadable or empty files are left out, and their trailer words stay as they
        // were.
        if (error || size == 0)
            continue;
        // The trailer's bytes count too. At offset 0xFFFFFF00, a 0x100-byte part plus the trailer
        // would pass 0xFFFFFFFF, so the build stops.
        if (offset + size + updater::kTrailerSize > 0xFFFFFFFFull) {
            std::fprintf(stderr, "wrenpack: the package would pass 4 GiB at %s\n", path.c_str());
            return -1;
        }
        if (!CopyPart(out, path, size, buffer)) {
            std::fprintf(stderr, "wrenpack: cannot copy %s\n", path.c_str());
            return -1;
        }
        o.trailer.words[part.offsetWord] = static_cast<std::uint32_t>(offset);
        o.trailer.words[part.sizeWord] = static_cast<std::uint32_t>(size);
        offset += size;
        ++parts;
        std::printf("%-16s offset %10llu size %10llu\n", Narrow(part.fileName).c_str(),
                    static_cast<unsigned long long>(o.trailer.words[part.offsetWord]),
                    static_cast<unsigned long long>(size));
        // The default player sum is taken from the copy just appended, so a player part that is
        // not a readable zip fails the build.
        if (part.sizeWord == updater::kWordPlayerSize && !o.playerSum) {
            o.playerSum = SumZip(path.string());
            if (!o.playerSum) {
                std::fprintf(stderr, "wrenpack: %s is not a readable zip archive\n", path.c_str());
                return -1;
            }
        }
    }
    *total = offset;
    return parts;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (const std::optional<int> exit = WrenPackParseOptions(argc, argv, o))
        return *exit;
    // positional holds exactly two strings here, or parsing would have ended the program.
    const std::filesystem::path folder = o.positional[0];
    const std::string& target = o.positional[1];
    std::error_code folderError;
    if (!std::filesystem::is_directory(folder, folderError)) {
        std::fprintf(stderr, "wrenpack: %s %s\n", folder.c_str(),
                     std::filesystem::exists(folder, folderError) ? "is not a folder" : "does not exist");
        return 1;
    }
    // Opened, and any existing target truncated, before anything else is built; every later
    // failure goes through fail.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "wrenpack: cannot write %s (does its folder exist?)\n", target.c_str());
        return 1;
    }
    // A package that could not be made whole is not left behind.
    const auto fail = [&out, &target] {
        out.close();
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
        return 1;
    };
    if (!o.application.empty()) {
        // Built beside the package and removed once the parts are appended, whether or not that
        // succeeded.
        o.applicationZip = target + ".player.zip";
        if (!ZipFolder(o.application, o.applicationZip)) {
            std::error_code ignored;
            std::filesystem::remove(o.applicationZip, ignored);
            return fail();
        }
    }
    std::uint64_t size = 0;
    const int parts = AppendParts(out, folder, o, &size);
    if (!o.applicationZip.empty()) {
        std::error_code ignored;
        std::filesystem::remove(o.applicationZip, ignored);
    }
    if (parts < 0)
        return fail();
    if (parts == 0) {
        std::fprintf(stderr, "wrenpack: no parts in %s (see --help for their names)\n", folder.c_str());
        return fail();
    }
    // A package with no player part and no --player-sum gets 0.
    o.trailer.words[updater::kWordPlayerByteSum] = o.playerSum.value_or(0);
    // Sealed only after the last word is set; Info refuses a trailer that does not check as
    // sealed.
    o.trailer.Seal();
    BYTE bytes[updater::kTrailerSize];
    o.trailer.ToBytes(bytes);
    out.write(reinterpret_cast<const char*>(bytes), updater::kTrailerSize);
    // Closing flushes the stream, so a write error shows in its state only after the close.
    out.close();
    if (!out) {
        std::fprintf(stderr, "wrenpack: cannot write %s\n", target.c_str());
        return fail();
    }
    // The size printed is the parts plus the trailer.
    std::printf("wrote %s: %d part(s), %llu bytes\n", target.c_str(), parts,
                static_cast<unsigned long long>(size + updater::kTrailerSize));
    return 0;
}
