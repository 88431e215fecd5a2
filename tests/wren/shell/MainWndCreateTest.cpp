// The main window's creation on the simulated board: the drivers in their
// order with a good status block, a refused one and no micom, what is
// reported to the kernel from the micom's and the board's state, the named
// events for the platform shell, and what its destruction closes.
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenter.h"
#include "platform/base/Debug.h"
#include "platform/io/File.h"
#include "platform/io/RawDisk.h"
#include "platform/os/Sync.h"
#include "tests/common/WaitUntil.h"
#include "tests/wren/shell/MainWndFixture.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace mainwndtest;

// A status block whose view history ends with the movie, kept on the second
// card; with its checksum right or wrong.
sim::CMicom::Block0 MovieOnSecondCard(bool rightSum)
{
    sim::CMicom::Block0 block{};
    block[20] = 0x10; // something besides the history
    platform::PutRawWord(block.data() + 40, FID_MUSIC);
    platform::PutRawWord(block.data() + 44, FID_MOVIE);
    block[73] = 11;
    block[74] = 10;
    // The sum is taken after every field above is written, so it covers them. The wrong variant
    // adds one, which can never equal the computed sum, so the block is always rejected.
    DWORD sum = sim::CMicom::Block0Sum(block);
    platform::PutRawWord(block.data() + kMicomBlock0SumOffset, rightSum ? sum : sum + 1);
    return block;
}

using MainWndCreate = MainWndFixture;

// Each case lists every open and control call in the order creation makes them. The bad checksum
// adds C1000134 after the first micom call, and the no-micom case skips every NEC1 entry.
TEST_F(MainWndCreate, OpensTheDriversInOrderAndChecksTheStatusBlockBeforeTheFrame)
{
    // firstSd says whether creation sets the first-card event. fid is the " fid : " line expected
    // in debug output, or nullptr when the micom is absent and no such line may appear.
    struct Case {
        const char* name;
        bool micom;
        bool rightSum;
        Log calls;
        bool firstSd;
        const char* fid;
    } cases[] = {
        {"good block",
         true,
         true,
         {"ASP1: open", "NEC1: open", "NEC1: C100013C", "NEC1: C1000008", "NEC1: C1000070", "NEC1: C10000DC",
          "CST1: open", "CST1: C2000004", "RMT1: open", "RMT1: C7000000", "DMB1: open"},
         true,
         " fid : 5102,  Movie Storage: 11, Music Storage: 10 "},
        {"bad checksum: defaults",
         true,
         false,
         {"ASP1: open", "NEC1: open", "NEC1: C100013C", "NEC1: C1000134", "NEC1: C1000008", "NEC1: C1000070",
          "NEC1: C10000DC", "CST1: open", "CST1: C2000004", "RMT1: open", "RMT1: C7000000", "DMB1: open"},
         false,
         " fid : 0,  Movie Storage: 0, Music Storage: 0 "},
        {"no micom",
         false,
         true,
         {"ASP1: open", "CST1: open", "CST1: C2000004", "RMT1: open", "RMT1: C7000000", "DMB1: open"},
         false,
         nullptr},
    };
    // All cases share one fixture, so each pass closes the window, the DMB handle and its events
    // before the next pass opens again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The block is put before Open because creation reads it. The good case expects the
        // movie's id and the storages 11 and 10 from bytes 73 and 74.
        micom->PutBlock0(MovieOnSecondCard(c.rightSum));
        // With NEC1 unregistered, opening the micom fails, and creation must still go on to the
        // audio, connection, remote and DMB drivers.
        if (!c.micom)
            platform::UnregisterDevice(u"NEC1:");
        // Both are manual-reset and made before Open, so a set left by creation stays visible to
        // the zero-timeout polls below.
        HANDLE firstSd = CreateEventW(nullptr, TRUE, FALSE, kFirstSdEvent);
        HANDLE started = CreateEventW(nullptr, TRUE, FALSE, kShellStartEvent);
        platform::DebugCapture debug;
        // Only the calls made by this pass's Open are compared.
        calls.clear();
        ASSERT_TRUE(Open());
        EXPECT_EQ(calls, c.calls);
        // Only the good block sets the first-card event; both the defaults and the missing micom
        // leave it unset.
        EXPECT_EQ(WaitForSingleObject(firstSd, 0) == WAIT_OBJECT_0, c.firstSd);
        EXPECT_EQ(WaitForSingleObject(started, 0), WAIT_OBJECT_0);
        if (c.fid) {
            EXPECT_TRUE(debug.Contains(c.fid));
            // The checksum message appears exactly when the sum is wrong.
            EXPECT_EQ(debug.Contains("CModelCenter::Create()   CheckSum "), !c.rightSum);
            EXPECT_TRUE(debug.Contains("Micom Version = [0x10203]"));
        } else {
            EXPECT_FALSE(debug.Contains(" fid : "));
        }
        EXPECT_TRUE(debug.Contains("Remote Control Handle reistered successfully"));
        EXPECT_TRUE(window->GetDetachWaiter().IsRunning());
        // The board's registrations point at the window.
        EXPECT_EQ(remote->Window(), hwnd);
        EXPECT_EQ(connection->Window(), hwnd);
        // Without the micom nothing of its state is reported.
        const Log heard = Take();
        bool accReported = false;
        for (const auto& line : heard)
            accReported |= line == "34 4096 100" || line == "10465 4096 1";
        EXPECT_EQ(accReported, c.micom);
        Close();
        GetUnitLink().m_hDmb.CloseHandleSafe(); // the window never closes it
        CloseHandle(firstSd);
        CloseHandle(started);
        // The no-micom case is the last in the table, and this restores a micom for TearDown's
        // Uninstall.
        if (!c.micom)
            micom = sim::CMicom::Install();
    }
}

TEST_F(MainWndCreate, ReportsTheMicomAndBoardStateAtStart)
{
    struct Case {
        const char* name;
        DWORD status;
        bool sd0, sd1, ipod, released, flagFile; // released: the park brake (the park signal low)
        Log heard;
        int backlight;
    } cases[] = {
        {"ACC on, tail, rear camera; cards and iPod in, brake released",
         0x02 | 0x04 | 0x08 | 0x20 | 0x80,
         true,
         true,
         true,
         true,
         false,
         {"34 4096 100", "34 4096 70", "11500 4096 1", "33 4128 10", "33 4128 11", "34 4128 30", "32 4128 102"},
         -1},
        {"ACC off, nothing in, parked",
         0,
         false,
         false,
         false,
         false,
         false,
         {"10465 4096 1", "11500 4096 0", "33 4129 10", "33 4129 11", "34 4129 30", "32 4129 102"},
         0},
        {"park signal switched off by its flag file",
         0x02,
         false,
         false,
         false,
         true,
         true,
         {"34 4096 100", "11500 4096 0", "33 4129 10", "33 4129 11", "34 4129 30", "32 4129 102"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Acc is cleared, then each listed bit is set or cleared from the case's status, so no
        // case inherits bits from the one before.
        micom->SetStatusBit(MicomStatusBit::Acc, false);
        for (DWORD bit : {0x02u, 0x04u, 0x08u, 0x20u, 0x80u})
            micom->SetStatusBit(static_cast<MicomStatusBit>(bit), (c.status & bit) != 0);
        connection->SetSd0(c.sd0);
        connection->SetSd1(c.sd1);
        connection->SetIpod(c.ipod);
        // A released brake means the park signal is low, so the connection reports parked as its
        // negation.
        connection->SetParked(!c.released);
        // The NAND directory must exist before the flag file can be written into it.
        std::filesystem::create_directories(unit.Host("NAND"));
        if (c.flagFile)
            std::ofstream(unit.Host("NAND/PARKSIGNAL_OFF.FLG")) << "";
        platform::DebugCapture debug;
        ASSERT_TRUE(Open());
        // The reports follow the status. For example, with ACC off the list begins "10465 4096 1"
        // instead of "34 4096 100", and the 4129 group replaces 4128.
        EXPECT_EQ(Take(), c.heard);
        EXPECT_EQ(micom->Backlight(), c.backlight);
        const CUnitLink& link = GetUnitLink();
        EXPECT_EQ(link.Get(UnitState::AccOn), (c.status & 0x02) ? 1 : 0);
        // In the third case, released is true but the flag file exists, so ParkBrake is 0 while
        // Parked stays 1.
        EXPECT_EQ(link.Get(UnitState::ParkBrake), c.released && !c.flagFile ? 1 : 0);
        EXPECT_EQ(link.Get(UnitState::Parked), c.released ? 1 : 0);
        EXPECT_EQ(GetRearCamState(), (c.status & 0x08) ? 1 : 0);
        if (c.flagFile) {
            EXPECT_TRUE(debug.Contains("[CST] Park is detached\r\n[CST] Unused Parking Signal \r\n"));
        }
        if (c.status & 0x80) {
            EXPECT_TRUE(debug.Contains("[BSP] STARTING_STATUS is on\r\n[BSP] Auto Light is on\r\n"));
        }
        Close();
        // The flag file is removed so the next case starts without it. Removing a file that is
        // missing just returns false.
        std::filesystem::remove(unit.Host("NAND/PARKSIGNAL_OFF.FLG"));
        CUnitStateWriter::Reset();
        ResetRearCamState();
        MarkRearCamDetached();
        ResetRearCamState();
    }
}

TEST_F(MainWndCreate, DestroyClosesItsDriversButDmbAndStopsTheWaiter)
{
    ASSERT_TRUE(Open());
    const CUnitLink& link = GetUnitLink();
    // All five driver handles are open after creation, including DMB.
    EXPECT_TRUE(link.m_hMicom.IsOpen() && link.m_hAudio.IsOpen() && link.m_hConnection.IsOpen()
                && link.m_hRemote.IsOpen() && link.m_hDmb.IsOpen());
    // The waiter logs each detach of the first card and goes on waiting.
    {
        platform::DebugCapture debug;
        // Opening the named event reaches the one the waiter waits on; setting it once triggers a
        // single detach.
        HANDLE detach = CreateEventW(nullptr, FALSE, FALSE, kDetachSd0Event);
        SetEvent(detach);
        // The check polls every millisecond until the log line appears or testwait::kLimit runs
        // out.
        EXPECT_TRUE(WaitUntil([&] { return debug.Contains("[CEventDetach_SD0] : Do() \r\n"); }, testwait::kLimit,
                              std::chrono::milliseconds(1)));
        CloseHandle(detach);
    }
    // The waiter keeps running after handling a detach.
    EXPECT_TRUE(window->GetDetachWaiter().IsRunning());
    // DestroyWindow is called instead of Close, so the window object still exists and its waiter
    // can be queried afterwards.
    DestroyWindow(hwnd);
    EXPECT_FALSE(link.m_hMicom.IsOpen() || link.m_hAudio.IsOpen() || link.m_hConnection.IsOpen()
                 || link.m_hRemote.IsOpen());
    // DMB stays open after destruction; TearDown's CloseDevices closes it.
    EXPECT_TRUE(link.m_hDmb.IsOpen());
    EXPECT_FALSE(window->GetDetachWaiter().IsRunning());
    // The micom sees every handle it gave out closed.
    EXPECT_EQ(micom->OpenHandles(), 0);
}

TEST_F(MainWndCreate, ThePowerOffEventIsSetWhenTheMicomCutsThePower)
{
    HANDLE powerOff = CreateEventW(nullptr, TRUE, FALSE, kShellPowerOffEvent);
    // The named event outlives a test whose shell still holds it: start unset.
    ResetEvent(powerOff);
    ASSERT_TRUE(Open());
    EXPECT_NE(WaitForSingleObject(powerOff, 0), WAIT_OBJECT_0);
    micom->Notify(MicomNotice::AccOffOff, 0);
    // The power-off event is set only once the messages posted for the notice have been
    // dispatched.
    Pump();
    EXPECT_EQ(WaitForSingleObject(powerOff, 0), WAIT_OBJECT_0);
    CloseHandle(powerOff);
}

} // namespace
