#include "updater/FileHelpers.h"
#include "updater/UpdateManager.h"
#include "updater/ZipArchive.h"

#include "tests/common/TempUnit.h"
#include "tests/updater/PackageFixture.h"
#include "tests/updater/ZipFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace updatertest;

namespace {

int RunWrenPack(const std::string& arguments)
{
    return std::system((std::string(WRENPACK_EXE) + " " + arguments + " > /dev/null 2>&1").c_str());
}

// A package built by wrenpack is one the updater takes apart again: the
// parts it found, the versions and the byte sum of the application.
TEST(WrenPack, BuildsPackagesTheUpdaterAccepts)
{
    TempUnit unit;
    const std::string parts = unit.Host("HDD/parts");
    std::filesystem::create_directories(parts);
    const std::vector<BYTE> a = Pattern(3000, 1), b = Pattern(70, 2), boot = Pattern(1 << 20, 3);
    ASSERT_TRUE(WriteZip(parts + "/_PLAYER_.ZIP", {{"Wren/a.bin", a}, {"b.txt", b}}));
    WriteHostFile(parts + "/_BOOT_.NB0", boot);
    WriteHostFile(parts + "/_DVDMICOM_.BIN", Pattern(5, 4));

    ASSERT_EQ(0,
              RunWrenPack("--firmware-version 3.2.1 --player-version 1.0.9 --format " + parts + " "
                          + unit.Host("HDD/WrenUpdate.UPD")));
    EXPECT_EQ(0, RunWrenPack("--info " + unit.Host("HDD/WrenUpdate.UPD")));

    CUpdateManager manager;
    ASSERT_TRUE(manager.PrepareExtract(nullptr, TRUE));
    EXPECT_EQ(0x030201u, manager.GetFirmwareVersion());
    EXPECT_EQ(0x010009u, manager.GetPlayerVersion());
    EXPECT_EQ(1u, manager.GetFormatFlag());
    EXPECT_EQ(1, manager.HasApplication());
    EXPECT_EQ(1, manager.HasBootLoader());
    EXPECT_EQ(1, manager.HasDVDMicom());
    EXPECT_EQ(0, manager.HasOSImage());
    EXPECT_EQ(updater::AddByteSum(updater::AddByteSum(0, a.data(), a.size()), b.data(), b.size()),
              manager.TrailerWord(updater::kWordPlayerByteSum));
    EXPECT_EQ(ReadHostFile(parts + "/_PLAYER_.ZIP"), ReadHostFile(unit.Host("_MAKE_TEMP_/_PLAYER_.ZIP")));
    EXPECT_EQ(boot, ReadHostFile(unit.Host("_MAKE_TEMP_/_BOOT_.NB0")));

    // Bad requests are refused without a package.
    EXPECT_NE(0, RunWrenPack("--firmware-version 1.2 " + parts + " " + unit.Host("HDD/x.UPD")));
    EXPECT_NE(0, RunWrenPack(unit.Host("HDD/none") + " " + unit.Host("HDD/x.UPD")));
    EXPECT_EQ(0, RunWrenPack("--help"));
}

// The application archive made of the unit's own NAND folder: unpacked by
// the updater's zip reader into "\NAND" it gives back every file, pictures
// and sounds of the unit included, and the trailer's byte sum is theirs, the
// sum the updater checks after unpacking "\NAND\Wren".
TEST(WrenPack, MakesTheApplicationArchiveOfTheUnitsWholeNandFolder)
{
    TempUnit unit;
    const std::string parts = unit.Host("HDD/parts"), nand = std::string(WREN_ASSETS_UNIT) + "/NAND";
    std::filesystem::create_directories(parts);
    ASSERT_TRUE(WriteZip(parts + "/_PLAYER_.ZIP", {{"Wren/other.bin", Pattern(10, 1)}})); // left out
    ASSERT_EQ(0, RunWrenPack("--application '" + nand + "' " + parts + " " + unit.Host("HDD/WrenUpdate.UPD")));

    CUpdateManager manager;
    ASSERT_TRUE(manager.PrepareExtract(nullptr, TRUE));
    CZipArchive zip(u"\\_MAKE_TEMP_\\_PLAYER_.ZIP");
    ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND"));
    ASSERT_TRUE(zip.ExtractAll(FALSE));
    std::size_t files = 0;
    DWORD sum = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(nand)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const std::string path = entry.path().lexically_relative(nand).string();
        const std::vector<BYTE> bytes = ReadHostFile(entry.path().string());
        EXPECT_EQ(bytes, ReadHostFile(unit.Host("NAND/" + path))) << path;
        sum = updater::AddByteSum(sum, bytes.data(), bytes.size());
    }
    EXPECT_GT(files, 100u); // the pictures and the sounds
    EXPECT_FALSE(std::filesystem::exists(unit.Host("NAND/Wren/other.bin")));
    EXPECT_EQ(sum, manager.TrailerWord(updater::kWordPlayerByteSum));
    EXPECT_FALSE(std::filesystem::exists(unit.Host("HDD/WrenUpdate.UPD.player.zip")));
}

// What wrenpack says, and its exit status.
int RunWrenPackSaying(const std::string& arguments, const std::string& scratch, std::string* said)
{
    const int status = std::system((std::string(WRENPACK_EXE) + " " + arguments + " > '" + scratch + "' 2>&1").c_str());
    const std::vector<BYTE> bytes = ReadHostFile(scratch);
    said->assign(bytes.begin(), bytes.end());
    std::filesystem::remove(scratch);
    return status;
}

// A trailer that is not sealed is reported as such and nothing of it is
// decoded; a parts folder that is not there is named as missing, and no
// package is left behind.
TEST(WrenPack, SaysWhatIsWrongAndDecodesNothingOfABrokenTrailer)
{
    TempUnit unit;
    const std::string parts = unit.Host("HDD/parts"), package = unit.Host("HDD/WrenUpdate.UPD");
    const std::string scratch = unit.Host("HDD/said.txt");
    std::filesystem::create_directories(parts);
    WriteHostFile(parts + "/_DVDMICOM_.BIN", Pattern(6144, 4));
    ASSERT_EQ(0, RunWrenPack("--firmware-version 3.2.1 " + parts + " " + package));
    std::vector<BYTE> bytes = ReadHostFile(package);
    bytes[bytes.size() - 50] ^= 0x5A; // inside the trailer
    WriteHostFile(package, bytes);
    std::string said;
    EXPECT_NE(0, RunWrenPackSaying("--info " + package, scratch, &said));
    EXPECT_NE(std::string::npos, said.find("trailer          INVALID (signature or CRC)\n")) << said;
    for (const char* decoded : {"firmware version", "player version", "format", "_DVDMICOM_.BIN"})
        EXPECT_EQ(std::string::npos, said.find(decoded)) << decoded << " in " << said;

    const std::string missing = unit.Host("HDD/none");
    EXPECT_NE(0, RunWrenPackSaying(missing + " " + unit.Host("HDD/x.UPD"), scratch, &said));
    EXPECT_EQ("wrenpack: " + missing + " does not exist\n", said);
    EXPECT_NE(0, RunWrenPackSaying(parts + "/_DVDMICOM_.BIN " + unit.Host("HDD/x.UPD"), scratch, &said));
    EXPECT_EQ("wrenpack: " + parts + "/_DVDMICOM_.BIN is not a folder\n", said);
    std::filesystem::remove(parts + "/_DVDMICOM_.BIN");
    EXPECT_NE(0, RunWrenPackSaying(parts + " " + unit.Host("HDD/x.UPD"), scratch, &said));
    EXPECT_NE(std::string::npos, said.find("no parts in " + parts)) << said;
    EXPECT_FALSE(std::filesystem::exists(unit.Host("HDD/x.UPD")));
}

} // namespace
