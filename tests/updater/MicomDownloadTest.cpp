/*
 * Tests the micom firmware download: the S-record checker CheckMicomRecords, CheckMICOM on the
 * temp file, and the CNEC link. The link opens the micom device, reads its version, resets it and
 * sends a file with UpgradeFromFile, all against a simulated micom. Record and MicomFile build
 * well-formed S-record text, which tests break on purpose to reach each MicomFileFault. The
 * fixture installs the micom before each test and closes the link before uninstalling it. Download
 * writes the file where the link reads it and returns UpgradeFromFile's result, while m_clock from
 * FirmwareTest measures the waits.
 */
#include "updater/MicomFile.h"
#include "updater/NecmicomControl.h"

#include "platform/io/Io.h"
#include "sim/micom/Micom.h"
#include "tests/updater/FirmwareFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace updatertest;
using MicomState = sim::CMicom::FirmwareState;

namespace {

// One S-record line: type, address of addressBytes bytes, data, checksum.
std::string Record(int type, std::uint32_t address, int addressBytes, const std::vector<std::uint8_t>& data)
{
    // The count byte covers the address, the data and the checksum, and the address goes most
    // significant byte first. The checksum is the ones' complement of the low byte of the sum of
    // count, address and data. Example: Record(1, 0x2000, 2, {1, 2, 3}) gives bytes 06 20 00 01 02
    // 03 with sum 0x2C and checksum 0xD3, so the line is S1062000010203D3.
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(addressBytes + data.size() + 1));
    for (int i = addressBytes - 1; i >= 0; --i)
        bytes.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (std::uint8_t byte : bytes)
        sum += byte;
    bytes.push_back(static_cast<std::uint8_t>(~sum));
    // The line is 2 + 2 × (count + 1) characters long; a 4-byte address with 56 data bytes gives
    // count 61 and 126 characters, and 57 data bytes give 128.
    std::string line(1, 'S');
    line += std::to_string(type);
    char hex[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(hex, sizeof(hex), "%02X", byte);
        line += hex;
    }
    return line;
}

// Fixed first and last lines of every built file; the header and end faults are reached by
// changing or moving them.
const std::string kHeader = "S0030000FC";
const std::string kEnd = "S70500000000FA";

// Header, data lines of dataBytes bytes each from 0x1000, end; CR LF.
std::string MicomFile(int lines, std::size_t dataBytes, const std::vector<std::string>& extra = {})
{
    std::string file = kHeader + "\r\n";
    // Line i is filled from RandomBytes seeded with i, so a test can rebuild any line's data, and
    // the addresses run on from 0x1000 without gaps.
    for (int i = 0; i < lines; ++i)
        file += Record(3, 0x1000 + static_cast<std::uint32_t>(i * dataBytes), 4,
                       RandomBytes(dataBytes, static_cast<unsigned>(i)))
            + "\r\n";
    // Extra lines sit after the data lines and before the end line.
    for (const std::string& line : extra)
        file += line + "\r\n";
    return file + kEnd + "\r\n";
}

class MicomDownloadTest : public FirmwareTest {
protected:
    MicomDownloadTest() : m_micom(sim::CMicom::Install()) {}
    ~MicomDownloadTest() override
    {
        m_link.Close();
        sim::CMicom::Uninstall();
    }

    // The window handle is an arbitrary value that the simulated micom records; the first test
    // checks it.
    void OpenLink() { ASSERT_NE(nullptr, m_link.Open(reinterpret_cast<HWND>(0x4321))); }
    int Download(const std::string& file)
    {
        WriteFile("_MAKE_TEMP_/_MICOM_.REC", file);
        // 2000 is the wait passed to the upgrade; the first download test sees the clock move by
        // exactly that amount.
        return m_link.UpgradeFromFile(u"\\_MAKE_TEMP_\\_MICOM_.REC", 2000);
    }

    std::shared_ptr<sim::CMicom> m_micom;
    CNEC m_link;
};

TEST_F(MicomDownloadTest, LinkRegistersTheWindowReadsTheVersionAndUnregistersOnClose)
{
    platform::DebugCapture log;
    OpenLink();
    EXPECT_EQ(sim::CMicom::kDefaultDriverVersion, m_link.Version());
    EXPECT_TRUE(log.Contains("CNEC: Necmicom D/D Version [0x10203]\r\n"));
    EXPECT_EQ(reinterpret_cast<HWND>(0x4321), m_micom->Window());
    m_link.Close();
    EXPECT_EQ(nullptr, m_micom->Window());
    EXPECT_EQ(0, m_micom->OpenHandles());

    // With the micom gone, the open fails and logs CreateFile's error 2, ERROR_FILE_NOT_FOUND.
    sim::CMicom::Uninstall();
    EXPECT_EQ(nullptr, m_link.Open(nullptr));
    EXPECT_TRUE(log.Contains("ERROR: MICOM\\NecmicomControl line "));
    EXPECT_TRUE(log.Contains("CNEC: CreateFile 2\r\n"));
}

TEST_F(MicomDownloadTest, ResetSendsItsValueOnlyWhenThereIsOne)
{
    OpenLink();
    EXPECT_TRUE(m_link.NecmicomReset());
    EXPECT_TRUE(m_link.NecmicomReset(5));
    // A reset with no value reaches the micom as 0.
    EXPECT_EQ(std::vector<DWORD>({0, 5}), m_micom->Resets());
}

TEST_F(MicomDownloadTest, ASoundFileIsSentLineByLineAndEndedAfterTheWait)
{
    OpenLink();
    // 250 data lines: progress lines at the 1st, 101st and 201st line; the
    // longest record a line may hold (126 characters).
    const std::string longest = Record(3, 0x9000, 4, RandomBytes(56, 99));
    ASSERT_EQ(126u, longest.size());
    const std::string file = MicomFile(250, 16, {longest});
    platform::DebugCapture log;
    const std::uint64_t start = m_clock.Now();
    EXPECT_EQ(0, Download(file));
    EXPECT_EQ(2000u, m_clock.Now() - start);
    EXPECT_EQ(MicomState::Updated, m_micom->State());
    EXPECT_EQ(1, m_micom->UpgradeStarts());
    EXPECT_EQ(1, m_micom->UpgradeEnds());
    // 253 lines: the header, 250 data lines, the longest line at index 251, and the end line.
    EXPECT_EQ(253u, m_micom->Lines().size());
    EXPECT_EQ(longest, m_micom->Lines()[251]);
    EXPECT_EQ(3, CountLines(log, "CNEC: UPGRADE "));
    EXPECT_TRUE(log.Contains("CNEC: UPGRADE 0\r\n"));
    EXPECT_TRUE(log.Contains("CNEC: Necmicom Upgrade file write OK 0\r\n"));
    EXPECT_TRUE(log.Contains("CNEC: Necmicom Upgrade TRUE 0\r\n"));
    // The micom holds the data of every record.
    const std::map<DWORD, BYTE> firmware = m_micom->Firmware();
    // One entry per address: the data lines cover 0x1000 to 0x1F9F, well below the 56 bytes at
    // 0x9000, so no address is counted twice.
    EXPECT_EQ(250u * 16 + 56, firmware.size());
    EXPECT_EQ(RandomBytes(16, 7)[3], firmware.at(0x1000 + 7 * 16 + 3));
    EXPECT_EQ(RandomBytes(56, 99)[55], firmware.at(0x9000 + 55));
}

TEST_F(MicomDownloadTest, AFileThatCouldStopHalfWayIsRefusedBeforeTheMicomStarts)
{
    OpenLink();
    std::string badChecksum = Record(1, 0x2000, 2, {1, 2, 3});
    // Changes only the last hex digit, which belongs to the checksum.
    badChecksum.back() = badChecksum.back() == '0' ? '1' : '0';
    std::string wrongCount = Record(1, 0x2000, 2, {1, 2, 3});
    // Index 3 is the count's second digit, so the count becomes 07 for a record of six bytes.
    wrongCount[3] = '7';
    const std::string good = MicomFile(2, 8);
    struct Case {
        const char* name;
        std::string file;
        MicomFileFault fault;
        int result;
    };
    // Each case is checked three ways: the fault CheckMicomRecords names, CheckMICOM refusing the
    // temp file, and Download returning its code while the micom neither starts nor gets a line.
    // Only an overlong line has its own code. good.substr(12) drops the header and its CR LF. A
    // bare LF after a CR LF makes an empty line. Text after the end line counts as EndNotLast
    // rather than Unterminated.
    const Case cases[] = {
        {"128 characters", MicomFile(1, 57), MicomFileFault::LineTooLong, kMicomLineTooLong},
        {"127 characters", MicomFile(0, 0, {Record(3, 0x9000, 4, RandomBytes(56, 1)) + "F"}), MicomFileFault::BadRecord,
         kMicomFileRefused},
        {"bad checksum", MicomFile(3, 8, {badChecksum}), MicomFileFault::BadChecksum, kMicomFileRefused},
        {"count not its length", MicomFile(3, 8, {wrongCount}), MicomFileFault::BadRecord, kMicomFileRefused},
        {"not hex", MicomFile(1, 8, {"S1050000XY00FA"}), MicomFileFault::BadRecord, kMicomFileRefused},
        {"no S7", good.substr(0, good.size() - kEnd.size() - 2), MicomFileFault::MissingEnd, kMicomFileRefused},
        {"S7 not last", good + Record(1, 0x3000, 2, {9}) + "\r\n", MicomFileFault::EndNotLast, kMicomFileRefused},
        {"text after S7", good + "S1", MicomFileFault::EndNotLast, kMicomFileRefused},
        {"other S7", MicomFile(1, 8).replace(MicomFile(1, 8).find(kEnd), kEnd.size(), Record(7, 0x100, 4, {})),
         MicomFileFault::BadEnd, kMicomFileRefused},
        {"S9 end", MicomFile(1, 8, {Record(9, 0, 2, {})}), MicomFileFault::UnexpectedType, kMicomFileRefused},
        {"bad header", "S0030001FB\r\n" + good.substr(12), MicomFileFault::BadHeader, kMicomFileRefused},
        {"empty line", MicomFile(1, 8, {""}), MicomFileFault::NotARecord, kMicomFileRefused},
        {"empty LF line", good.substr(0, 12) + "\n" + good.substr(12), MicomFileFault::NotARecord, kMicomFileRefused},
        {"unterminated last line", good.substr(0, good.size() - 2), MicomFileFault::Unterminated, kMicomFileRefused},
        {"no line end at all", "S0030000FC", MicomFileFault::Unterminated, kMicomFileRefused},
        {"empty file", "", MicomFileFault::NoLine, kMicomFileRefused},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const BYTE*>(c.file.data());
        EXPECT_EQ(c.fault, updater::CheckMicomRecords(bytes, c.file.size())) << c.name;
        WriteFile("_MAKE_TEMP_/_MICOM_.REC", c.file);
        platform::DebugCapture log;
        EXPECT_FALSE(CheckMICOM()) << c.name;
        EXPECT_TRUE(log.Contains("CMainWIndow::CheckMICOM(BROKEN)\r\n")) << c.name;
        EXPECT_EQ(c.result, Download(c.file)) << c.name;
        EXPECT_EQ(0, m_micom->UpgradeStarts()) << c.name;
        EXPECT_TRUE(m_micom->Lines().empty()) << c.name;
    }
    WriteFile("_MAKE_TEMP_/_MICOM_.REC", good);
    platform::DebugCapture log;
    EXPECT_TRUE(CheckMICOM());
    EXPECT_TRUE(log.Contains("CMainWIndow::CheckMICOM(OK)\r\n"));
    // With no file at all, CheckMICOM fails too.
    std::filesystem::remove(m_unit.Host("_MAKE_TEMP_/_MICOM_.REC"));
    EXPECT_FALSE(CheckMICOM());
}

// srec_cat writes its lines with LF alone; the download splits lines at CR
// and LF alike, so such a file (and one that mixes its line ends) is taken.
TEST_F(MicomDownloadTest, LinesEndedByLfAloneOrByCrAloneAreTaken)
{
    OpenLink();
    const std::string crLf = MicomFile(3, 8);
    std::string lfOnly = crLf;
    // Drops the CR of each CR LF pair, leaving LF alone.
    for (std::size_t at; (at = lfOnly.find("\r\n")) != std::string::npos;)
        lfOnly.erase(at, 1);
    std::string crOnly = crLf;
    // Drops the LF of each CR LF pair, leaving CR alone.
    for (std::size_t at; (at = crOnly.find("\r\n")) != std::string::npos;)
        crOnly.erase(at + 1, 1);
    std::string mixed = crLf;
    // The search starts at 12 so it passes over the header's CR LF at 10.
    mixed.erase(mixed.find("\r\n", 12), 1); // the first data line ends in LF alone
    ASSERT_EQ(std::string::npos, lfOnly.find('\r'));
    ASSERT_EQ(std::string::npos, crOnly.find('\n'));
    for (const auto& [name, file] :
         {std::pair<const char*, std::string>{"LF", lfOnly}, {"CR", crOnly}, {"mixed", mixed}}) {
        // A fresh micom and link for each variant, so line counts start from zero.
        sim::CMicom::Uninstall();
        m_link.Close();
        m_micom = sim::CMicom::Install();
        OpenLink();
        const auto* bytes = reinterpret_cast<const BYTE*>(file.data());
        EXPECT_EQ(MicomFileFault::None, updater::CheckMicomRecords(bytes, file.size())) << name;
        WriteFile("_MAKE_TEMP_/_MICOM_.REC", file);
        EXPECT_TRUE(CheckMICOM()) << name;
        EXPECT_EQ(0, Download(file)) << name;
        EXPECT_EQ(MicomState::Updated, m_micom->State()) << name;
        // Header, three data lines and end: no variant adds an empty line, so line ends never
        // reach the micom as lines of their own.
        ASSERT_EQ(5u, m_micom->Lines().size()) << name;
        EXPECT_EQ(kHeader, m_micom->Lines().front()) << name;
        EXPECT_EQ(kEnd, m_micom->Lines().back()) << name;
    }
}

TEST_F(MicomDownloadTest, AFailingLineEndsThePassAndTheFileIsSentAgainFromItsStart)
{
    OpenLink();
    const std::string file = MicomFile(4, 8);
    // The refusal comes after three lines have got through; 1117 in the log is ERROR_IO_DEVICE.
    m_micom->RefuseLine(3, ERROR_IO_DEVICE);
    platform::DebugCapture log;
    EXPECT_EQ(0, Download(file));
    EXPECT_TRUE(log.Contains("CNEC: NecmicomUpgradeData Error(1117)\r\n"));
    EXPECT_TRUE(log.Contains("CNEC: Necmicom Upgrade file write OK 2\r\n"));
    // Three lines come from the failed pass, then six from the pass that starts again at the
    // header: header, four data lines and end.
    EXPECT_EQ(3u + 6u, m_micom->Lines().size());
    EXPECT_EQ(kHeader, m_micom->Lines()[3]);
    EXPECT_EQ(MicomState::Updated, m_micom->State());
}

TEST_F(MicomDownloadTest, ALineThatAlwaysFailsEndsAfterFivePassesWithoutTheEndCommand)
{
    OpenLink();
    // Refusals are placed two lines apart, so each of the five passes ends at one of them.
    for (int pass = 0; pass < 5; ++pass)
        m_micom->RefuseLine(2 + 2 * pass, ERROR_IO_DEVICE);
    platform::DebugCapture log;
    // After five failed passes the result is kMicomDownloadFailed, the end command is never sent
    // and the micom stays in Downloading.
    EXPECT_EQ(kMicomDownloadFailed, Download(MicomFile(4, 8)));
    EXPECT_EQ(5, CountLines(log, "CNEC: NecmicomUpgradeData Error("));
    EXPECT_TRUE(log.Contains("CNEC: Necmicom Upgrade FASLE 10\r\n"));
    EXPECT_EQ(0, m_micom->UpgradeEnds());
    EXPECT_EQ(MicomState::Downloading, m_micom->State());
}

TEST_F(MicomDownloadTest, StartFailuresAndMissingFilesAreTheirErrorsNeverSuccess)
{
    OpenLink();
    // A refused start returns its Windows error, here ERROR_BUSY, logged as 170, and no line is
    // sent.
    m_micom->RefuseStart(ERROR_BUSY);
    platform::DebugCapture log;
    EXPECT_EQ(static_cast<int>(ERROR_BUSY), Download(MicomFile(1, 8)));
    EXPECT_TRUE(log.Contains("CNEC: NecmicomUpgradeStart FALSE 170\r\n"));
    EXPECT_TRUE(m_micom->Lines().empty());

    // A silent micom.
    m_micom->RefuseStart(0);
    m_micom->SetSilent(true);
    EXPECT_EQ(static_cast<int>(ERROR_TIMEOUT), Download(MicomFile(1, 8)));
    m_micom->SetSilent(false);

    // A file that cannot be opened returns ERROR_FILE_NOT_FOUND, never 0.
    EXPECT_EQ(static_cast<int>(ERROR_FILE_NOT_FOUND), m_link.UpgradeFromFile(u"\\_MAKE_TEMP_\\none.rec", 0));
    EXPECT_TRUE(log.Contains("CNEC: CreateFile Error(2)\r\n"));
}

} // namespace
