// The board as one table of peers: a peer added by one row is installed,
// answers on the console, shows in `status` and `calls`, and is on the
// updater's board when its row says so; `calls` reaches every driver.
#include "sim/BoardPeers.h"
#include "sim/Board.h"
#include "sim/kit/Install.h"
#include "tests/common/TempRoot.h"
#include "tests/common/TestPaths.h"

#include "platform/base/Error.h"
#include "platform/io/Io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A driver a test scripts: it answers every control call, and adds a verb
// and a status line to the console.
class CScriptedPeer : public sim::CBoardDevice {
public:
    static constexpr DWORD kCode = 0x00220004;

    [[nodiscard]] std::vector<sim::CConsoleRegistry::CEntry> AddConsole(sim::CConsoleRegistry& console)
    {
        std::vector<sim::CConsoleRegistry::CEntry> entries;
        entries.push_back(
            console.AddVerb({"scripted", "scripted          the scripted peer answers\n",
                             [](const std::vector<std::string>& words, std::string* error) {
                                 *error = "scripted: takes no arguments";
                                 return words.size() == 1;
                             },
                             [](const std::vector<std::string>&) { return std::string("OK scripted"); }}));
        entries.push_back(console.AddStatus([] { return std::string("scripted ready\n"); }));
        return entries;
    }

protected:
    BOOL Control(DWORD, const BYTE*, DWORD, BYTE*, DWORD, DWORD* returned) override
    {
        if (returned)
            *returned = 0;
        return TRUE;
    }
};

std::vector<sim::PeerRow> WithScripted(unsigned boards)
{
    std::vector<sim::PeerRow> rows = sim::BoardPeers();
    rows.push_back(sim::Peer<CScriptedPeer>("TST1:", boards, "", [](sim::CPeerSet&, const std::string&) {
        return sim::InstallDevice(std::make_shared<CScriptedPeer>(), u"TST1:");
    }));
    return rows;
}

namespace fs = std::filesystem;

// A file's whole text (empty when there is none).
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(BoardPeers, AScriptedPeerAddedByOneRowIsOnTheConsoleInCallsAndOnTheUpdatersBoardWhenItsRowSaysSo)
{
    TempRoot root("board-peers");
    {
        sim::CBoard board(WithScripted(sim::BoardKind::Unit | sim::BoardKind::Updater));
        EXPECT_NE(std::string::npos, board.Run({"status"}).find("\nscripted ready\n"));
        EXPECT_EQ("OK scripted", board.Run({"scripted"}));
        HANDLE device = CreateFileW(u"TST1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, device);
        const BYTE input[2] = {0x0A, 0x0F};
        DWORD returned = 0;
        EXPECT_TRUE(DeviceIoControl(device, CScriptedPeer::kCode, const_cast<BYTE*>(input), sizeof(input), nullptr, 0,
                                    &returned, nullptr));
        CloseHandle(device);
        EXPECT_EQ("OK\n0x00220004 in 0A0F out 0 ok\n", board.Run({"calls", "TST1:"}));
        sim::CPeerSet updater(WithScripted(sim::BoardKind::Unit | sim::BoardKind::Updater), sim::BoardKind::Updater,
                              root.Root());
        EXPECT_TRUE(updater.Has("TST1:"));
    }
    sim::CPeerSet updater(WithScripted(static_cast<unsigned>(sim::BoardKind::Unit)), sim::BoardKind::Updater,
                          root.Root());
    EXPECT_FALSE(updater.Has("TST1:"));
    // Gone with its board: the driver's name is free again.
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(u"TST1:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

TEST(BoardPeers, CallsReachesEveryDriverOfTheBoardAndTheHelpNamesEveryDriver)
{
    TempRoot root("board-calls");
    sim::CBoard board;
    const std::vector<std::string> drivers = board.Peers().Drivers();
    for (const char* driver : {"NEC1:", "ASP1:", "CST1:", "RMT1:", "DMB1:", "DVD1:"}) {
        EXPECT_TRUE(Has(drivers, driver)) << driver;
        EXPECT_EQ(0u, board.Run({"calls", driver}).find("OK\n")) << driver;
    }
    // A driver only the updater's board has is named as such.
    EXPECT_EQ(0u, board.Run({"calls", "DSK1:"}).find("ERR DSK1: is no driver of this board"));
    sim::CPeerSet updater(sim::BoardPeers(), sim::BoardKind::Updater, root.Root());
    EXPECT_EQ((std::vector<std::string>{"NEC1:", "DSK1:", "DMB1:", "DVD1:"}), updater.Drivers());
    const std::vector<std::string> all = sim::BoardDriverNames();
    for (const char* driver : {"NEC1:", "ASP1:", "CST1:", "RMT1:", "DMB1:", "DVD1:", "DSK1:"}) {
        EXPECT_TRUE(Has(all, driver)) << driver;
        EXPECT_NE(std::string::npos, sim::BoardCommandUsage(all).find(driver)) << driver;
        // Each once, though the unit's board and the updater's both have it.
        EXPECT_EQ(1, std::count(all.begin(), all.end(), std::string(driver))) << driver;
    }
}

// The board's demo, as the run command installs the build's under the unit
// root: a source whose state file is not stored starts from the demo's copy
// (board/demo/), so that a first run plays on every source; a file stored
// stays the board's own; a root without the demo (a test's) starts empty.
TEST(BoardPeers, AFirstRunStartsFromTheDemoWhereNothingIsStored)
{
    TempRoot root("board-demo");
    {
        sim::CBoard board;
        EXPECT_NE(board.Run({"tuner", "list"}).find("no stations"), std::string::npos);
        EXPECT_NE(board.Run({"status"}).find("\naux off, file none\n"), std::string::npos);
    }
    fs::remove_all(fs::path(root.Root()) / "board");
    fs::copy(fs::path(WREN_DEMO_CARD).parent_path() / "demo-board", root.Root(), fs::copy_options::recursive);
    const fs::path board = fs::path(root.Root()) / "board";
    std::ofstream(board / "phone.tracks") << "My Own Song\n";
    {
        sim::CBoard demo;
        const std::string tuner = demo.Run({"tuner", "list"});
        EXPECT_NE(tuner.find("FM 8750:45:stereo:0\n"), std::string::npos) << tuner;
        EXPECT_NE(tuner.find("AM 531:45:mono:0\n"), std::string::npos) << tuner;
        const std::string dmb = demo.Run({"dmb", "list"});
        EXPECT_EQ(dmb.rfind("OK\nregion Seoul", 0), 0u) << dmb;
        const std::string status = demo.Run({"status"});
        EXPECT_NE(status.find("\naux on, file board/demo/aux.mp4\n"), std::string::npos) << status;
    }
    EXPECT_TRUE(fs::is_regular_file(board / "demo" / "aux.mp4"));
    for (const char* kept : {"tuner.stations", "dmb.channels", "video.inputs"})
        EXPECT_EQ(ReadText(board / kept), ReadText(board / "demo" / kept)) << kept;
    EXPECT_EQ(ReadText(board / "phone.tracks"), "My Own Song\n");
    fs::remove(board / "phone.tracks");
    {
        sim::CBoard demo;
    }
    EXPECT_EQ(ReadText(board / "phone.tracks"), ReadText(board / "demo" / "phone.tracks"));
    EXPECT_NE(ReadText(board / "phone.tracks"), "");
}

} // namespace
