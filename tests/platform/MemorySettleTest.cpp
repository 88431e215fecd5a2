// The settle after a change of screen gives the C heap's free pages back to
// the system (memory freed between blocks still in use stays with the
// allocator otherwise), and the pages freed buffers kept long left for the
// next ones.
#include "platform/gfx/MemorySettle.h"

#include "platform/base/PageBuffer.h"

#include "tests/common/ResidentPages.h"
#include "tests/common/Sanitized.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The process's private resident memory in kB (RssAnon); unused where the
// sanitizer's allocator skips the test.
[[maybe_unused]] long AnonKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0)
            return std::strtol(line.c_str() + 8, nullptr, 10);
    return -1;
}

TEST(MemorySettleTest, FreedHeapBetweenBlocksInUseGoesBackToTheSystem)
{
#ifdef WREN_TEST_SANITIZED_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#else
    // 16 MB of small blocks, written, with one block after them still in
    // use: once they are freed the heap's top cannot shrink past it.
    constexpr std::size_t kBlock = 4096, kBlocks = 4096;
    std::vector<void*> blocks;
    blocks.reserve(kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(std::malloc(kBlock));
        ASSERT_NE(nullptr, blocks.back());
        std::memset(blocks.back(), 0x5A, kBlock);
    }
    void* const after = std::malloc(kBlock);
    ASSERT_NE(nullptr, after);
    std::memset(after, 0x5A, kBlock);
    for (void* block : blocks)
        std::free(block);
    const long freedKb = AnonKb();
    const platform::SettledMemory settled = platform::SettleMemory();
    const long settledKb = AnonKb();
    std::free(after);
    EXPECT_TRUE(settled.heapTrimmed);
    EXPECT_GE(freedKb - settledKb, 8 * 1024) << freedKb << " kB before the settle, " << settledKb << " after";
#endif
}

TEST(MemorySettleTest, PagesFreedKeptBuffersLeftGoBackToTheSystem)
{
    constexpr std::size_t kBytes = 64 * 4096;
    std::uint8_t* at = nullptr;
    {
        platform::PageBuffer kept(kBytes, platform::PageBuffer::Pages::Kept);
        at = kept.data();
        std::memset(at, 0x5A, kBytes);
    }
    ASSERT_EQ(kBytes / 4096, testmem::ResidentPages(at, kBytes));
    EXPECT_GE(platform::SettleMemory().keptBytes, kBytes);
    EXPECT_EQ(0u, testmem::ResidentPages(at, kBytes));
}

} // namespace
