// The micom's kept blocks (board/NEC1.state): whatever is in the file's
// place at a start - a folder, a FIFO, a huge file, garbage - the micom
// starts from its defaults at once, names the file in the log and can keep
// its blocks again; and a power cut at any point of a save leaves the old
// blocks or the new ones.
#include "platform/base/Debug.h"
#include "platform/io/HostFileInternal.h"
#include "platform/io/PowerCut.h"
#include "platform/io/RawDisk.h"
#include "sim/micom/Micom.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

sim::CMicom::Block0 Filled(BYTE value)
{
    sim::CMicom::Block0 block;
    block.fill(value);
    return block;
}

// The bytes the process's reads have taken so far (the kernel's count of
// every read(2) and pread(2) of every thread).
std::uint64_t BytesReadByTheProcess()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    ADD_FAILURE() << "no count of the bytes read in /proc/self/io";
    return 0;
}

class MicomState : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.Path().empty());
        fs::create_directories(Board());
    }
    std::string Board() const { return folder.Path() + "/board"; }
    std::string State() const { return Board() + "/NEC1.state"; }

    // Makes a micom over the state file within the suites' limit: a start
    // that waits on the file fails the test instead of hanging it.
    sim::CMicom::Block0 Start()
    {
        auto start = std::async(std::launch::async, [this] { return sim::CMicom(State()).StoredBlock0(); });
        if (start.wait_for(testwait::kLimit) != std::future_status::ready) {
            ADD_FAILURE() << "the micom's start waits on " << State();
            // Unblock a reader stuck on a FIFO so that the test can end.
            std::ofstream(State()) << "x";
            start.wait();
            return {};
        }
        return start.get();
    }

    TempFolder folder{"wren-micom-state"};
};

TEST_F(MicomState, KeepsItsBlocksAcrossStarts)
{
    sim::CMicom(State()).PutBlock0(Filled(7));
    EXPECT_EQ(sim::CMicom(State()).StoredBlock0(), Filled(7));
    EXPECT_FALSE(fs::exists(State() + ".tmp"));
}

TEST_F(MicomState, AFolderInTheFilesPlaceIsNamedMovedAsideAndTheMicomStarts)
{
    fs::create_directories(State() + "/inside");
    platform::DebugCapture capture;
    EXPECT_EQ(Start(), sim::CMicom::Block0{});
    EXPECT_TRUE(capture.Contains(State())) << capture.Text();
    EXPECT_TRUE(capture.Contains("not a regular file")) << capture.Text();
    // Its blocks are kept again.
    sim::CMicom(State()).PutBlock0(Filled(3));
    EXPECT_EQ(sim::CMicom(State()).StoredBlock0(), Filled(3));
}

TEST_F(MicomState, AHugeFileIsRefusedByItsSizeWithoutBeingRead)
{
    // A sparse 1 GiB file: reading it whole would take seconds and a
    // gigabyte.
    {
        std::ofstream(State()).put('x');
    }
    fs::resize_file(State(), std::uintmax_t{1} << 30);
    platform::DebugCapture capture;
    const std::uint64_t before = BytesReadByTheProcess();
    EXPECT_EQ(Start(), sim::CMicom::Block0{});
    EXPECT_LT(BytesReadByTheProcess() - before, std::uint64_t{1} << 20) << "the file was read";
    EXPECT_TRUE(capture.Contains(State())) << capture.Text();
    EXPECT_TRUE(capture.Contains("larger than 380 bytes")) << capture.Text();
}

TEST_F(MicomState, GarbageFallsBackToTheDefaultsWithALineNamingTheFile)
{
    std::ofstream(State()) << "not the micom's blocks";
    platform::DebugCapture capture;
    EXPECT_EQ(Start(), sim::CMicom::Block0{});
    EXPECT_TRUE(capture.Contains(State())) << capture.Text();
    EXPECT_TRUE(capture.Contains("refused")) << capture.Text();
    EXPECT_TRUE(fs::exists(State() + ".bad"));
}

TEST_F(MicomState, AFifoInTheFilesPlaceDoesNotHoldTheStart)
{
    ASSERT_EQ(mkfifo(State().c_str(), 0644), 0);
    platform::DebugCapture capture;
    EXPECT_EQ(Start(), sim::CMicom::Block0{});
    EXPECT_TRUE(capture.Contains("not a regular file")) << capture.Text();
}

// A medium that holds every sync until the test lets it go, and counts them.
class HeldMedium : public platform::DiskHook {
public:
    HeldMedium() { platform::SetDiskHook(this); }
    ~HeldMedium() override
    {
        LetGo();
        platform::SetDiskHook(nullptr);
    }
    bool Sync(int fd) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        ++m_syncs;
        m_changed.wait(lock, [this] { return !m_held; });
        return fsync(fd) == 0;
    }
    std::optional<std::string> MediumContent(int) override { return std::nullopt; }
    void LetGo()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held = false;
        m_changed.notify_all();
    }
    int Syncs()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_syncs;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = true;
    int m_syncs = 0;
};

// The unit writes the status block at each volume step: a write is taken at
// once, whatever the medium does, and writes that come while a save runs go
// together into the next one; the last is kept when the micom ends.
TEST_F(MicomState, BlockWritesAnswerWhileTheMediumIsBusyAndTheLastIsKept)
{
    auto block = [](BYTE value) {
        sim::CMicom::Block0 b = Filled(value);
        platform::PutRawWord(&b[kMicomBlock0SumOffset], sim::CMicom::Block0Sum(b));
        return b;
    };
    {
        HeldMedium medium;
        std::optional<sim::CMicom> micom(std::in_place, State());
        auto writes = std::async(std::launch::async, [&] {
            for (BYTE value = 1; value <= 20; ++value) {
                const sim::CMicom::Block0 b = block(value);
                if (!micom->RunTime().Control(MicomIoctl::WriteBlock0, b.data(), kMicomBlock0Size, nullptr, 0, nullptr))
                    return false;
            }
            return true;
        });
        if (writes.wait_for(testwait::kLimit) != std::future_status::ready)
            ADD_FAILURE() << "a write of the status block waits on the medium";
        medium.LetGo();
        EXPECT_TRUE(writes.get());
        EXPECT_EQ(micom->StoredBlock0(), block(20));
        micom.reset(); // ends once what was written is on the medium
        // One save held, at most one more for the writes that came meanwhile:
        // two syncs each (the file, its folder).
        EXPECT_LE(medium.Syncs(), 4);
    }
    EXPECT_EQ(sim::CMicom(State()).StoredBlock0(), block(20));
}

// The power goes before each sync of a save, and right after the save, on a
// disk that keeps only what was synced (the names too, or not).
TEST_F(MicomState, APowerCutAtAnyPointOfASaveLeavesTheOldBlocksOrTheNew)
{
    using Comeback = platform::PowerCutDisk::Comeback;
    const sim::CMicom::Block0 before = Filled(1), after = Filled(2);
    int cutsInside = 0;
    for (int sync = 1; sync < 10; ++sync) {
        SCOPED_TRACE("power cut at sync " + std::to_string(sync));
        fs::remove(State() + ".tmp");
        sim::CMicom(State()).PutBlock0(before);
        platform::PowerCutDisk disk({Board()});
        disk.CutAtSync(sync);
        sim::CMicom(State()).PutBlock0(after);
        const bool inside = disk.IsCut();
        for (Comeback comeback : {Comeback::SyncedOnly, Comeback::NamesToo}) {
            SCOPED_TRACE(comeback == Comeback::SyncedOnly ? "synced names only" : "names kept");
            disk.PowerOn(comeback);
            const sim::CMicom::Block0 got = sim::CMicom(State()).StoredBlock0();
            EXPECT_TRUE(got == before || got == after);
            if (!inside) {
                EXPECT_EQ(got, after) << "a save that was done was lost";
            }
        }
        if (!inside)
            break;
        ++cutsInside;
    }
    EXPECT_EQ(cutsInside, 2); // the blocks, then their folder
}

} // namespace
