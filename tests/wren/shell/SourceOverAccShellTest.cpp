// A source heard under the map over ACC off and on, in the running shell on
// the simulated board with the navigation program's card in: the source's
// screen plays it, the AV key brings the map over it (the source still
// heard), and after ACC off and on the map comes back with the same source
// heard again, without the driver going back to its screen.
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "platform/media/MediaWriter.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BluetoothShellFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// The Bluetooth screen's music entry and its play button.
constexpr POINT kSourceAccMusicEntry{730, 75 + 66 + 68 + 34};
constexpr POINT kSourceAccMusicPlay{213 + 57, 286 + 31};

class SourceOverAccShell : public BluetoothShellFixture {
protected:
    SourceOverAccShell() : BluetoothShellFixture("wren-sourceoveracc") {}
    void BeforeStart() override { ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK"); }
    // The console's line that starts with the prefix ("" when none).
    std::string Line(const std::string& prefix)
    {
        const std::string status = "\n" + board->Run({"status"});
        const std::size_t at = status.find("\n" + prefix);
        return at == std::string::npos ? std::string() : status.substr(at + 1, status.find('\n', at + 1) - at - 1);
    }
    bool MapUp() { return core->Screen().fidNavi > 0; }

public:
    // The phone paired before the start plays its music on the Bluetooth
    // screen's music page.
    void PlayPhone()
    {
        ASSERT_TRUE(RunUntil([&] { return Status(BTV_SUMMARY) == BTSUM_PHONEBOOK; }));
        PushGlobalAction(FID_BLUETOOTH, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return Shows(FID_BLUETOOTH) && PageShown(BTP_CALL); })) << board->Run({"status"});
        ASSERT_EQ(Tap(kSourceAccMusicEntry), "OK");
        ASSERT_TRUE(RunUntil([&] { return PageShown(BTP_MUSIC); }));
        ASSERT_EQ(Tap(kSourceAccMusicPlay), "OK");
    }
    // The AUX input on with a short film of the pattern and its tone, its
    // screen chosen.
    void PlayAux()
    {
        platform::media::MediaWriteSpec film;
        film.container = "avi";
        film.videoCodec = "mjpeg";
        film.audioCodec = "pcm_s16le";
        std::string error;
        ASSERT_TRUE(platform::media::WriteMedia(unit.Host("NAND") + "/aux.avi", film, &error)) << error;
        ASSERT_EQ(board->Run({"aux", "file", "/NAND/aux.avi"}), "OK");
        ASSERT_EQ(board->Run({"aux", "on"}), "OK");
        PushGlobalAction(FID_AUX, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return Shows(FID_AUX); })) << board->Run({"status"});
    }

protected:
    TempFolder card{"wren-sourceoveracc-card"};
};

struct SourceOverAccCase {
    const char* name;
    void (SourceOverAccShell::*play)();
    const char* line;  // the console's line of the source
    const char* heard; // what that line holds while it is heard
};

const SourceOverAccCase kSourceOverAccCases[] = {
    {"Bluetooth", &SourceOverAccShell::PlayPhone, "phone sound ", "phone sound Track 1 tune"},
    {"Aux", &SourceOverAccShell::PlayAux, "aux ", "sound heard"},
};

void PrintTo(const SourceOverAccCase& c, std::ostream* os)
{
    *os << c.name;
}

class SourceOverAccTable : public SourceOverAccShell, public ::testing::WithParamInterface<SourceOverAccCase> {};

TEST_P(SourceOverAccTable, TheSourceHeardUnderTheMapIsHeardAgainAfterAccOffAndOn)
{
    const SourceOverAccCase& c = GetParam();
    const auto heard = [&] { return Line(c.line).find(c.heard) != std::string::npos; };
    ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
    ASSERT_NO_FATAL_FAILURE((this->*c.play)());
    ASSERT_TRUE(RunUntil(heard)) << board->Run({"status"});

    ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return MapUp(); })) << board->Run({"status"});
    ASSERT_TRUE(RunUntil(heard)) << board->Run({"status"});

    ASSERT_NO_FATAL_FAILURE(AccOffAndOn());
    EXPECT_TRUE(RunUntil([&] { return MapUp() && heard(); })) << "navi " << core->Screen().fidNavi << "\n"
                                                              << board->Run({"status"});
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceOverAccTable, ::testing::ValuesIn(kSourceOverAccCases));

} // namespace
