/*
 * Tests of CDVDMicom against a simulated DVD deck that the fixture installs for each test and
 * uninstalls in its destructor. Download writes the image to the temporary firmware file and runs
 * DVDmicomUpgrade on it. Each test then reads the deck's download record (starts, ends, blocks
 * received, assembled image and firmware state) together with the captured debug log.
 */
#include "updater/DVDMicom.h"

#include "platform/io/Io.h"
#include "sim/media/DvdDeck.h"
#include "tests/updater/FirmwareFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace updatertest;
using State = sim::CDvdDeck::FirmwareState;

namespace {

class DVDMicomTest : public FirmwareTest {
protected:
    DVDMicomTest() : m_deck(sim::CDvdDeck::Install()) {}
    ~DVDMicomTest() override { sim::CDvdDeck::Uninstall(); }

    // The 2000 passed here appears in the first test's clock check as the wait before the end.
    int Download(const std::vector<std::uint8_t>& image)
    {
        WriteFile("_MAKE_TEMP_/_DVDMICOM_.BIN", image);
        CDVDMicom dvd;
        return dvd.DVDmicomUpgrade(updater::kDvdMicomFile, 2000);
    }

    std::shared_ptr<sim::CDvdDeck> m_deck;
};

TEST_F(DVDMicomTest, OnlyAnImageOfExactly6144BytesIsSentAndAWrongSizeHasItsOwnResult)
{
    // Sizes around 6144 bytes, including one below, one above and the empty image, check that the
    // size must match exactly.
    for (const std::size_t size :
         {std::size_t(0), std::size_t(20), std::size_t(6143), std::size_t(6144), std::size_t(6145)}) {
        platform::DebugCapture log;
        const std::uint64_t start = m_clock.Now();
        const int starts = m_deck->Download().Starts();
        // Seeding with the size gives each case different bytes. The 6144 case is regenerated with
        // the same seed to compare the deck's image.
        const int result = Download(RandomBytes(size, static_cast<unsigned>(size)));
        if (size == 6144) {
            EXPECT_EQ(0, result);
            EXPECT_EQ(2500u, m_clock.Now() - start) << "500 ms after the start, 2000 before the end";
            EXPECT_EQ(RandomBytes(size, 6144), m_deck->Download().Image());
            EXPECT_EQ(State::Updated, m_deck->Download().Now());
            // 6144 bytes arrive as 96 blocks, which is 64 bytes per block.
            EXPECT_EQ(96u, m_deck->Download().Blocks().size());
            EXPECT_TRUE(log.Contains("DVD: DVDmicomUpgrade TRUE [0]\r\n"));
            continue;
        }
        // Never 0 (success) nor 20 (a block failed), whatever the size.
        EXPECT_EQ(kDvdMicomImageSizeError, result) << size;
        EXPECT_TRUE(log.Contains("DVD: DVD_TOTAL_BYTE Size Error\r\n")) << size;
        // An unchanged start count shows the size is rejected before any start command reaches the
        // deck.
        EXPECT_EQ(starts, m_deck->Download().Starts()) << size;
    }
}

TEST_F(DVDMicomTest, EachBlockIsResentOnceAndASecondFailureEndsTheDownload)
{
    const std::vector<std::uint8_t> image = RandomBytes(6144, 1);
    struct Case {
        std::vector<std::pair<int, int>> refusals; // block, times
        int result;
        const char* line;
    };
    // Refusing block 5 once, blocks 0 and 95 once each, or block 7 once and block 40 twice. The
    // bracketed number in the logged line equals the total number of refusals (1, 2, 3), and the
    // log text is kept as it stands.
    for (const Case& c : {Case{{{5, 1}}, 0, "DVD: DVDmicomUpgrade TRUE [1]\r\n"},
                          Case{{{0, 1}, {95, 1}}, 0, "DVD: DVDmicomUpgrade TRUE [2]\r\n"},
                          Case{{{7, 1}, {40, 2}}, kDvdMicomResendFailed, "DVD: DVDmicomUpgrade FASLE [3]\r\n"}}) {
        // A fresh deck for each case, so refusals and counts from earlier cases do not carry over.
        sim::CDvdDeck::Uninstall();
        m_deck = sim::CDvdDeck::Install();
        for (const auto& [block, times] : c.refusals)
            m_deck->Download().RefuseBlock(block, times);
        platform::DebugCapture log;
        EXPECT_EQ(c.result, Download(image));
        EXPECT_TRUE(log.Contains(c.line)) << c.line;
        if (c.result == 0) {
            EXPECT_EQ(image, m_deck->Download().Image());
            // Each block refused once is received twice. For example, one refusal gives 96 + 1 =
            // 97 blocks.
            EXPECT_EQ(96u + c.refusals.size(), m_deck->Download().Blocks().size());
        } else {
            EXPECT_TRUE(log.Contains("DVD: retry DVDmicomUpgrade deData Error(1117)\r\n"));
            EXPECT_EQ(0, m_deck->Download().Ends());
            // The download stops at the block refused twice: no end command is sent and no image
            // is assembled.
            EXPECT_EQ(40, m_deck->Download().Blocks().back());
            EXPECT_TRUE(m_deck->Download().Image().empty());
        }
    }
}

// The commands have the names the Part gives them: DVDmicomUpgradeStart
// sends 4, DVDmicomUpgradeEnd 6, on the control code 0xC3000008.
TEST_F(DVDMicomTest, StartAndEndAreTheirOwnNamedCommands)
{
    CDVDMicom dvd;
    dvd.DVD_open();
    EXPECT_TRUE(dvd.DVDmicomUpgradeStart());
    EXPECT_EQ(1, m_deck->Download().Starts());
    EXPECT_EQ(0, m_deck->Download().Ends());
    // An end before the 96 blocks reaches the deck, which refuses it.
    EXPECT_FALSE(dvd.DVDmicomUpgradeEnd());
    EXPECT_EQ(1, m_deck->Download().Ends());
    m_deck->Download().RefuseStart(ERROR_BUSY);
    EXPECT_FALSE(dvd.DVDmicomUpgradeStart());
    // A refused start leaves the start count at 1.
    EXPECT_EQ(1, m_deck->Download().Starts());
}

TEST_F(DVDMicomTest, FailedCommandsAndMissingFilesAreTheirErrors)
{
    m_deck->Download().RefuseStart(ERROR_BUSY);
    platform::DebugCapture log;
    // The deck's refusal code is returned as the result; ERROR_BUSY is 170, the number in the log
    // line.
    EXPECT_EQ(static_cast<int>(ERROR_BUSY), Download(RandomBytes(6144, 2)));
    EXPECT_TRUE(log.Contains("DVD: DVDmicomUpgrade Start FALSE 170\r\n"));
    // No block is sent after a failed start.
    EXPECT_TRUE(m_deck->Download().Blocks().empty());

    CDVDMicom dvd;
    // A missing image file returns the file-open error, ERROR_FILE_NOT_FOUND (2), and no wait
    // value is needed.
    EXPECT_EQ(static_cast<int>(ERROR_FILE_NOT_FOUND), dvd.DVDmicomUpgrade(u"\\_MAKE_TEMP_\\none.bin", 0));
    EXPECT_TRUE(log.Contains("DVD: CreateFile Error(2)\r\n"));

    // No deck driver: the start fails on the handle that did not open.
    sim::CDvdDeck::Uninstall();
    CDVDMicom missing;
    WriteFile("_MAKE_TEMP_/_DVDMICOM_.BIN", RandomBytes(6144, 3));
    // With no deck installed the result is only checked to be non-zero.
    EXPECT_NE(0, missing.DVDmicomUpgrade(updater::kDvdMicomFile, 0));
}

} // namespace
