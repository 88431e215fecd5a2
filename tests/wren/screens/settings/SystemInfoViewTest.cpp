// The system information page on the simulated board: each peer's version
// read afresh when the screen is shown, the texts the micom and the DVD
// deck leave when they do not answer, the application's version from the
// version information of its program file in two-digit form, and an exact
// screenshot with the versions.
#include "Source/screens/settings/SystemInfoView.h"

#include "Source/devices/ModuleVersions.h"
#include "Source/screens/settings/SystemSettingSheet.h"
#include "sim/media/DmbRunTime.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Utf16(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::u16string Text(const WCHAR* text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::u16string Text(const IxString& text)
{
    return text.IsEmpty() ? std::u16string() : std::u16string(text.Text());
}

class SystemInfoTest : public settingstest::SettingsFixture {
protected:
    SystemInfoTest() : SettingsFixture(settingstest::kSystemFolders) {}

    // A program file with its version information among other bytes.
    void WriteProgram(const std::u16string& version)
    {
        std::ofstream out(unit.Host("NAND/Wren/Wren.exe"), std::ios::binary);
        out << std::string("MZ\x90\0", 4) << std::string(10, '\x55');
        out << Utf16(u"FileVersion") << std::string(2, '\0') << std::string(2, '\0');
        out << Utf16(version) << std::string(2, '\0') << "rest of the program";
    }
};

TEST(VersionText, TokensGetTwoDigitsAndTheValueIsFoundAfterItsKey)
{
    struct Case {
        const char16_t* value;
        const char16_t* dotted;
    };
    for (const Case c : {Case{u"1, 0, 12, 3", u"01.00.12.03"}, Case{u"10", u"10"}, Case{u"9", u"09"}, Case{u"0", u"00"},
                         Case{u"", u""}, Case{u"2,5 ,7", u"02.05.07"}, Case{u"1.2b", u"1.2b"}})
        EXPECT_EQ(Text(TwoDigitVersion(IxString(c.value))), c.dotted) << std::string(c.value, c.value + 0);

    const std::string key = Utf16(u"FileVersion") + std::string(2, '\0');
    struct Find {
        std::string bytes;
        const char16_t* value;
    };
    const Find finds[] = {
        {"ab" + key + std::string(2, '\0') + Utf16(u"4, 3") + std::string(2, '\0'), u"4, 3"},
        {key + Utf16(u"1, 2") + std::string(2, '\0'), u"1, 2"},
        {key + Utf16(u"1, 2"), u""}, // not ended
        {Utf16(u"ProductVersion") + std::string(2, '\0') + Utf16(u"5") + std::string(2, '\0'), u""},
        {std::string(), u""},
    };
    for (const Find& f : finds) {
        const auto* bytes = reinterpret_cast<const BYTE*>(f.bytes.data());
        EXPECT_EQ(Text(FindVersionValue(std::span<const BYTE>(bytes, f.bytes.size()), u"FileVersion")), f.value);
    }
}

TEST_F(SystemInfoTest, EveryVersionIsReadWhenTheScreenIsShown)
{
    deck = sim::CDvdDeck::Install();
    WriteProgram(u"1, 0, 12, 3");
    Show<CSystemSettingSheet>(FID_SET_SYSTEM);
    Act(SYS_MENU_INFO);
    EXPECT_EQ(Text(MicomVersionText()), u"01.00.08.02");
    EXPECT_EQ(Text(DvdMicomVersionText()), u"02.01.00.05");
    EXPECT_EQ(Text(DvdFirmwareText()), u"DV0123");
    WCHAR boot[kConnVersionBytes / 2 + 1] = {};
    ASSERT_TRUE(ReadConnStatusVersion(boot));
    EXPECT_EQ(Text(boot), Text(sim::CConnectionStatus::kBootVersion));
    IxString application(u"unchanged");
    ReadFileVersionText(kProgramFile, u"FileVersion", application);
    EXPECT_EQ(Text(application), u"01.00.12.03");
    const auto versionCalls = [&] { return connection->CallsOf(static_cast<DWORD>(ConnectionIoctl::Version)).size(); };
    EXPECT_EQ(versionCalls(), 2u); // the page's read and the one above
    // Shown again, it reads again.
    Hide(FID_SET_SYSTEM);
    Show<CSystemSettingSheet>(FID_SET_SYSTEM);
    EXPECT_EQ(versionCalls(), 3u);
}

// DMB never chosen since the start: the page brings the DMB model up, whose
// link asks the module for its version before the page shows it.
TEST_F(SystemInfoTest, TheDmbVersionIsAskedOfTheModuleWhenDmbWasNeverChosen)
{
    const auto runTime = sim::CDmbRunTime::Install(dmb);
    SetModuleVersionText(ModuleText::Dmb, nullptr);
    Show<CSystemSettingSheet>(FID_SET_SYSTEM);
    Act(SYS_MENU_INFO);
    EXPECT_EQ(Text(ModuleVersionText(ModuleText::Dmb)), u"01.05.02.00");
    SetModuleVersionText(ModuleText::Dmb, nullptr);
}

TEST_F(SystemInfoTest, APeerThatDoesNotAnswerLeavesItsLastText)
{
    deck = sim::CDvdDeck::Install();
    ASSERT_TRUE(ReadDvdVersions());
    ASSERT_TRUE(ReadMicomVersion());
    deck.reset();
    sim::CDvdDeck::Uninstall();
    EXPECT_FALSE(ReadDvdVersions());
    EXPECT_EQ(Text(DvdFirmwareText()), u"DV0123");
    micom->FailNext(static_cast<DWORD>(MicomIoctl::Version), ERROR_GEN_FAILURE);
    EXPECT_FALSE(ReadMicomVersion());
    EXPECT_EQ(Text(MicomVersionText()), u"01.00.08.02");
    // A program file without version information gives an empty text; an
    // empty path or key leaves the text as it was.
    WriteProgram(u"");
    IxString application(u"before");
    ReadFileVersionText(kProgramFile, u"", application);
    EXPECT_EQ(Text(application), u"before");
    ReadFileVersionText(u"\\NAND\\Wren\\Missing.exe", u"FileVersion", application);
    EXPECT_EQ(Text(application), u"");
}

TEST_F(SystemInfoTest, InformationWithTheVersions)
{
    deck = sim::CDvdDeck::Install();
    WriteProgram(u"2, 1, 0, 17");
    SetModuleVersionText(ModuleText::Dmb, u"T3.2.1");
    SetModuleVersionText(ModuleText::Bluetooth, u"BC5 8.1");
    Show<CSystemSettingSheet>(FID_SET_SYSTEM);
    Act(SYS_MENU_INFO);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    SetModuleVersionText(ModuleText::Dmb, nullptr);
    SetModuleVersionText(ModuleText::Bluetooth, nullptr);
}

} // namespace
