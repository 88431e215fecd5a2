// Unpacking the application archive and summing its bytes, each against a
// reference measured in the same run:
//  - BM_ExtractPlayerZip: CZipArchive::ExtractAll of a generated 200 MB
//    player zip (50 files of 4 MiB, deflated) into an emptied unit folder,
//    against BM_ZlibInflateReference, zlib's own inflate of the same
//    compressed entries from memory, each written to its own new file (its
//    folders made once) with plain buffered writes. Goal: at least 85 % of
//    the reference's bytes per second.
//  - BM_ExtractPicturesZip: the same for an archive of 1,300 small files of
//    8 KiB (the unit's pictures are about that many), against
//    BM_ZlibInflatePicturesReference. Goal: at least 85 % too.
//  - BM_SumFolderBytes: SumFolderBytes over the extracted tree, and
//    BM_AddByteSum over 64 MiB in memory. Goal: above 1 GB/s.
#include "BriefSize.h"
#include "platform/unit/Unit.h"
#include "updater/FileHelpers.h"
#include "updater/ZipArchive.h"

#include <benchmark/benchmark.h>

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The brief run extracts a few of each: every path of the extraction, not
// the amount the figures need.
const int kFiles = WrenBenchSize(50, 2);
constexpr std::size_t kFileSize = 4u << 20;
const int kPictures = WrenBenchSize(1300, 40);
constexpr std::size_t kPictureSize = 8u << 10;

// File contents that compress like program files and pictures do (about
// 2-3 : 1): runs of words from a small vocabulary mixed with noise.
std::vector<unsigned char> Content(int seed, std::size_t size = kFileSize)
{
    std::vector<unsigned char> data(size);
    std::uint32_t x = 0x9E3779B9u * static_cast<std::uint32_t>(seed + 1);
    static const char* words[] = {"Wren",   "Pavo",   "update", "\x00\x00\x00\x01", "kernel",  "\xFF\xFE",
                                  "frame ", "bitmap", "NAND",   "0123456789",       "element", "\r\n"};
    std::size_t i = 0;
    while (i < data.size()) {
        x = x * 1664525u + 1013904223u;
        if ((x >> 28) < 2) {
            const std::size_t noise = std::min<std::size_t>(8 + (x >> 20 & 31), data.size() - i);
            for (std::size_t k = 0; k < noise; ++k) {
                x = x * 1664525u + 1013904223u;
                data[i++] = static_cast<unsigned char>(x >> 24);
            }
        } else {
            const char* word = words[(x >> 16) % 12];
            for (const char* p = word; *p && i < data.size(); ++p)
                data[i++] = static_cast<unsigned char>(*p);
        }
    }
    return data;
}

// An archive of files deflated as the update's packer does, and their
// compressed streams, for the reference.
struct TestZip {
    TestZip(const std::string& path, const std::string& folder, int files, std::size_t size)
    {
        zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        for (int f = 0; f < files; ++f) {
            const std::vector<unsigned char> data = Content(f, size);
            zip_fileinfo info{};
            info.dosDate = (static_cast<uLong>((44 << 9) | (1 << 5) | 1) << 16);
            const std::string name = folder + "/" + std::to_string(f) + ".bin";
            names.push_back(name);
            zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
            zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
            zipCloseFileInZip(zip);
        }
        zipClose(zip, nullptr);
        zipBytes = fs::file_size(path);
        unzFile unz = unzOpen64(path.c_str());
        for (int ok = unzGoToFirstFile(unz); ok == UNZ_OK; ok = unzGoToNextFile(unz)) {
            unz_file_info64 info{};
            unzGetCurrentFileInfo64(unz, &info, nullptr, 0, nullptr, 0, nullptr, 0);
            int method = 0, level = 0;
            unzOpenCurrentFile2(unz, &method, &level, 1);
            std::vector<unsigned char> raw(info.compressed_size);
            unzReadCurrentFile(unz, raw.data(), static_cast<unsigned>(raw.size()));
            unzCloseCurrentFile(unz);
            streams.push_back(std::move(raw));
        }
        unzClose(unz);
        total = static_cast<std::int64_t>(files) * static_cast<std::int64_t>(size);
    }

    std::uintmax_t zipBytes = 0;
    std::int64_t total = 0;
    std::vector<std::vector<unsigned char>> streams;
    std::vector<std::string> names; // of the entries, '/' separated
};

// The unit's root with the two archives on its HDD: the player's large
// files, and the pictures.
struct UnitZips {
    UnitZips()
    {
        std::string pattern = (fs::temp_directory_path() / "wren-updaterbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        platform::OpenUnit(root);
        fs::create_directories(root + "/HDD");
        player.emplace(root + "/HDD/_PLAYER_.ZIP", "Wren/Data", kFiles, kFileSize);
        pictures.emplace(root + "/HDD/_PICTURES_.ZIP", "Wren/Res", kPictures, kPictureSize);
    }
    ~UnitZips()
    {
        platform::CloseUnit();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::string root;
    std::optional<TestZip> player;
    std::optional<TestZip> pictures;
};

UnitZips& Zips()
{
    static UnitZips zips;
    return zips;
}

// Empties a host folder (made again, empty), outside the timing.
void Empty(benchmark::State& state, const std::string& folder)
{
    state.PauseTiming();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    state.ResumeTiming();
}

// zlib's own inflate of every stream of the archive from memory, each to a
// new file under the host folder, its folders made once.
void InflateReference(benchmark::State& state, const TestZip& zip, const std::string& folder)
{
    std::vector<unsigned char> out(64 * 1024);
    for (auto _ : state) {
        Empty(state, folder);
        std::string made;
        for (std::size_t i = 0; i < zip.streams.size(); ++i) {
            const std::string path = folder + "/" + zip.names[i];
            const std::string parent = path.substr(0, path.find_last_of('/'));
            if (parent != made) {
                fs::create_directories(parent);
                made = parent;
            }
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                state.SkipWithError("the reference could not make its file");
                return;
            }
            const auto& raw = zip.streams[i];
            z_stream stream{};
            inflateInit2(&stream, -MAX_WBITS);
            stream.next_in = const_cast<unsigned char*>(raw.data());
            stream.avail_in = static_cast<uInt>(raw.size());
            int result = Z_OK;
            while (result == Z_OK) {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                result = inflate(&stream, Z_NO_FLUSH);
                const std::size_t size = out.size() - stream.avail_out;
                if (size && write(fd, out.data(), size) != static_cast<ssize_t>(size))
                    state.SkipWithError("the reference could not write");
            }
            inflateEnd(&stream);
            close(fd);
        }
    }
    state.SetBytesProcessed(state.iterations() * zip.total);
    state.counters["ratio"] = static_cast<double>(zip.total) / static_cast<double>(zip.zipBytes);
}

// The unit's extraction of the archive into the folder (emptied first).
void Extract(benchmark::State& state, LPCWSTR archivePath, LPCWSTR target, const std::string& hostTarget,
             const TestZip& zip)
{
    for (auto _ : state) {
        Empty(state, hostTarget);
        CZipArchive archive(archivePath);
        archive.SetTargetFolder(target);
        if (!archive.ExtractAll(FALSE))
            state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(state.iterations() * zip.total);
}

void BM_ZlibInflateReference(benchmark::State& state)
{
    InflateReference(state, *Zips().player, Zips().root + "/HDD/Reference");
}
BENCHMARK(BM_ZlibInflateReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExtractPlayerZip(benchmark::State& state)
{
    Extract(state, u"\\HDD\\_PLAYER_.ZIP", u"\\NAND", Zips().root + "/NAND", *Zips().player);
}
BENCHMARK(BM_ExtractPlayerZip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibInflatePicturesReference(benchmark::State& state)
{
    InflateReference(state, *Zips().pictures, Zips().root + "/HDD/Reference");
}
BENCHMARK(BM_ZlibInflatePicturesReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExtractPicturesZip(benchmark::State& state)
{
    // Beside the archives: \NAND holds the player's files alone, for
    // BM_SumFolderBytes.
    Extract(state, u"\\HDD\\_PICTURES_.ZIP", u"\\HDD\\Pictures", Zips().root + "/HDD/Pictures", *Zips().pictures);
}
BENCHMARK(BM_ExtractPicturesZip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SumFolderBytes(benchmark::State& state)
{
    Zips();
    {
        CZipArchive archive(u"\\HDD\\_PLAYER_.ZIP");
        archive.SetTargetFolder(u"\\NAND");
        archive.ExtractAll(FALSE);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(SumFolderBytes(u"\\NAND", TRUE));
    state.SetBytesProcessed(state.iterations() * Zips().player->total);
}
BENCHMARK(BM_SumFolderBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddByteSum(benchmark::State& state)
{
    const std::vector<unsigned char> data = Content(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(updater::AddByteSum(0, data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_AddByteSum);

} // namespace
