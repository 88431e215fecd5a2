// The device links' reply paths against their references, each in the same
// run:
// - the DVD deck: a play-time reply read through the link and parsed into
//   the status record, against a bare ReadFile of the same frame on the same
//   driver;
// - the iPod: 10,000 database-record frames arriving in the link's read
//   pieces, cut from the receive buffer and decoded, against copying the
//   same bytes out of the buffer piece by piece;
// - the DMB module: a 200-entry channel list taken into the two stores and
//   both stores saved, against writing the same payload bytes to two files.
#include "Source/devices/dmb/DmbChannelStore.h"
#include "Source/devices/dmb/DmbFrame.h"
#include "Source/devices/dvd/ExDeviceDVD.h"
#include "Source/devices/ipod/IpodFrame.h"

#include "platform/io/Device.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A unit root of its own for the stores' files, gone with the object.
class StoreRoot {
public:
    StoreRoot()
    {
        m_root = (std::filesystem::temp_directory_path() / "wren-bench-XXXXXX").string();
        if (mkdtemp(m_root.data()))
            std::filesystem::create_directories(m_root + "/NAND/DATA");
        setenv("WREN_ROOT", m_root.c_str(), 1);
    }
    ~StoreRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::string m_root;
};

// The DVD deck's play time on a DVD-Video disc: title 1, track 3, 0:02:05.
const std::vector<BYTE> kPlayTime{0xE0, 0x08, 0x0C, 0x21, 0x01, 0x03, 0x00, 0x02, 0x05, 0x38};

// A driver that hands over the same frame at every read.
class RepeatingDeck : public platform::Device {
public:
    bool Open(DWORD, DWORD) override { return true; }
    BOOL IoControl(DWORD, const BYTE*, DWORD, BYTE*, DWORD, DWORD* returned) override
    {
        if (returned)
            *returned = 0;
        return TRUE;
    }
    BOOL Read(BYTE* buffer, DWORD size, DWORD* read) override
    {
        const DWORD n = std::min<DWORD>(size, static_cast<DWORD>(kPlayTime.size()));
        std::memcpy(buffer, kPlayTime.data(), n);
        *read = n;
        return TRUE;
    }
    BOOL Write(const BYTE*, DWORD size, DWORD* written) override
    {
        *written = size;
        return TRUE;
    }
    void Close() override {}
};

void BM_DvdReplyReadAndParsed(benchmark::State& state)
{
    platform::RegisterDevice(u"DVD1:", std::make_shared<RepeatingDeck>());
    devices::CExDeviceDVD link;
    link.Open(u"DVD1:");
    (*link.Replies().Status())[devices::DvdWord::DiscType] = static_cast<int>(devices::DvdDisc::Video);
    for (auto _ : state) {
        const int command = link.ReadFrame();
        benchmark::DoNotOptimize(link.Replies().ParseReply(command));
    }
    if ((*link.Replies().Status())[devices::DvdWord::Elapsed] != 125)
        state.SkipWithError("the reply was not parsed");
    link.Close();
    platform::UnregisterDevice(u"DVD1:");
}
BENCHMARK(BM_DvdReplyReadAndParsed);

void BM_DvdReplyReadAlone(benchmark::State& state)
{
    platform::RegisterDevice(u"DVD1:", std::make_shared<RepeatingDeck>());
    HANDLE driver = CreateFileW(u"DVD1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    BYTE frame[devices::kDvdMaxFrame];
    for (auto _ : state) {
        DWORD read = 0;
        ReadFile(driver, frame, sizeof frame, &read, nullptr);
        benchmark::DoNotOptimize(read);
    }
    CloseHandle(driver);
    platform::UnregisterDevice(u"DVD1:");
}
BENCHMARK(BM_DvdReplyReadAlone);

// 10,000 database records, "Song 0" ... "Song 9999", as the iPod sends them.
const std::vector<BYTE>& RecordFrames()
{
    static const std::vector<BYTE> frames = [] {
        std::vector<BYTE> all;
        for (int i = 0; i < 10000; ++i) {
            const std::string name = "Song " + std::to_string(i);
            std::vector<BYTE> frame{0xFF,
                                    0x55,
                                    static_cast<BYTE>(3 + 4 + name.size() + 1),
                                    0x04,
                                    0x00,
                                    0x1B,
                                    static_cast<BYTE>(i >> 24),
                                    static_cast<BYTE>(i >> 16),
                                    static_cast<BYTE>(i >> 8),
                                    static_cast<BYTE>(i)};
            for (char c : name)
                frame.push_back(static_cast<BYTE>(c));
            frame.push_back(0);
            frame.push_back(devices::IpodChecksum(frame.data() + 2, frame.size() - 2));
            all.insert(all.end(), frame.begin(), frame.end());
        }
        return all;
    }();
    return frames;
}

// The bytes come as the link reads them, in pieces of 128, each piece cut
// into the frames it completes.
void BM_IpodRecordsParsed(benchmark::State& state)
{
    const std::vector<BYTE>& frames = RecordFrames();
    for (auto _ : state) {
        std::vector<BYTE> buffer;
        std::size_t remaining = 0;
        int records = 0;
        for (std::size_t at = 0; at < frames.size(); at += 128) {
            buffer.insert(buffer.end(), frames.begin() + static_cast<std::ptrdiff_t>(at),
                          frames.begin() + static_cast<std::ptrdiff_t>(std::min(frames.size(), at + 128)));
            for (;;) {
                devices::IpodReplyRecord record;
                if (devices::IpodParseFrame(&buffer, &remaining, &record) != devices::IpodParse::Frame)
                    break;
                ++records;
            }
        }
        if (records != 10000)
            state.SkipWithError("records lost");
    }
}
BENCHMARK(BM_IpodRecordsParsed)->Unit(benchmark::kMillisecond);

void BM_IpodRecordsCopied(benchmark::State& state)
{
    const std::vector<BYTE>& frames = RecordFrames();
    for (auto _ : state) {
        std::vector<BYTE> buffer;
        std::vector<BYTE> out;
        out.reserve(frames.size());
        for (std::size_t at = 0; at < frames.size(); at += 128) {
            buffer.insert(buffer.end(), frames.begin() + static_cast<std::ptrdiff_t>(at),
                          frames.begin() + static_cast<std::ptrdiff_t>(std::min(frames.size(), at + 128)));
            out.insert(out.end(), buffer.begin(), buffer.end());
            buffer.clear();
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_IpodRecordsCopied)->Unit(benchmark::kMillisecond);

// 200 entries, television and radio in turn.
const std::vector<BYTE>& ListReply()
{
    static const std::vector<BYTE> reply = [] {
        std::vector<BYTE> all;
        for (int i = 0; i < 200; ++i) {
            BYTE entry[devices::kDmbListEntry]
                = {static_cast<BYTE>(i % 21), static_cast<BYTE>(i % 2), static_cast<BYTE>(i)};
            std::snprintf(reinterpret_cast<char*>(entry + 8), 16, "Service %d", i);
            all.insert(all.end(), entry, entry + sizeof entry);
        }
        return all;
    }();
    return reply;
}

void BM_DmbListTakenAndSaved(benchmark::State& state)
{
    StoreRoot root;
    for (auto _ : state) {
        auto& dmb = devices::ChannelStore(true);
        auto& dab = devices::ChannelStore(false);
        dmb.clear();
        dab.clear();
        for (devices::DmbChannelRecord record : devices::DmbEntriesOfReply(ListReply())) {
            auto& store = record.kind == 0 ? dmb : dab;
            record.index = static_cast<int>(store.size());
            store.push_back(record);
        }
        if (!devices::SaveChannelStores())
            state.SkipWithError("the stores were not saved");
    }
}
BENCHMARK(BM_DmbListTakenAndSaved)->Unit(benchmark::kMillisecond);

void BM_DmbSameBytesWritten(benchmark::State& state)
{
    StoreRoot root;
    const std::vector<BYTE> payload(20 + 100 * devices::DmbChannelRecord::kBytes, 0x5A);
    for (auto _ : state)
        for (const WCHAR* path : {devices::kDmbStoreFile, devices::kDabStoreFile}) {
            HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
            DWORD written = 0;
            WriteFile(file, payload.data(), static_cast<DWORD>(payload.size()), &written, nullptr);
            CloseHandle(file);
        }
}
BENCHMARK(BM_DmbSameBytesWritten)->Unit(benchmark::kMillisecond);

} // namespace
