// A whole unit for the update sequence: every simulated peer, a recovery
// program that counts its starts, the user's data and an old system on the
// NAND store, and a package built by wrenpack on "\HDD". Run() drives the
// updater's window until its program ends, with the manual clock moved
// along by a pump thread (the Bluetooth download waits on it).
#pragma once

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/os/Process.h"
#include "platform/ui/Window.h"
#include "sim/media/DmbModule.h"
#include "sim/media/DvdDeck.h"
#include "sim/media/FlashStore.h"
#include "sim/micom/Micom.h"
#include "sim/phone/BluetoothModule.h"
#include "tests/common/TempUnit.h"
#include "tests/common/WaitUntil.h"
#include "tests/updater/OsCrc.h"
#include "tests/updater/PackageFixture.h"
#include "tests/updater/ZipFixture.h"
#include "updater/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace updatertest {

namespace fs = std::filesystem;

inline std::vector<BYTE> MakeOsImage(std::size_t size, unsigned seed)
{
    std::vector<BYTE> image = Pattern(size, seed);
    auto put = [&](std::size_t word, std::uint32_t value) {
        for (int b = 0; b < 4; ++b)
            image[4 * word + b] = static_cast<BYTE>(value >> (8 * b));
    };
    put(6, OsCrc(image, size / 4, true));
    put(4, OsCrc(image, 0x8000, false));
    return image;
}

inline std::string MicomRecords()
{
    // Header, two data records, end; each record's checksum holds.
    return "S0030000FC\r\nS1050000AA0050\r\nS1050002BB003D\r\nS70500000000FA\r\n";
}

// Moves the manual clock on by 3 ms about every 50 us of real time, but
// only while the thread that made the pump (the window's) waits: idle
// between its messages, or in a sleep or timed wait. Work the window's
// thread does takes no time on the clock however slowly a loaded machine
// runs it, so no time-out of the update fires because of the load. A wait
// of the window's thread that ends 200 ms or more away (the DMB module's
// image write, the programs' closing, the steps' pauses) is crossed in
// larger steps, a sixteenth of what is left of it at most: the update's
// exchanges with the peers (the Bluetooth download's, among them) wait
// less, so they keep their 3 ms pace, as do the last 200 ms of the wait.
class ClockPump {
public:
    ClockPump(platform::ManualClock& clock, const std::atomic<bool>& idle)
        : m_owner(std::this_thread::get_id()), m_thread([this, &clock, &idle] {
              while (!m_stop) {
                  const std::optional<std::uint64_t> deadline = platform::TimedWaitDeadline(m_owner);
                  if (idle.load() || deadline)
                      clock.Advance(Step(clock.Now(), deadline));
                  std::this_thread::sleep_for(std::chrono::microseconds(50));
              }
          })
    {
    }
    ~ClockPump()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    static constexpr std::uint64_t kStepMs = 3;
    static constexpr std::uint64_t kLongWaitMs = 200;
    static constexpr std::uint64_t kLongestStepMs = 100;

    static std::uint64_t Step(std::uint64_t now, const std::optional<std::uint64_t>& deadline)
    {
        if (!deadline || *deadline == UINT64_MAX || *deadline < now + kLongWaitMs)
            return kStepMs;
        return std::min(kLongestStepMs, (*deadline - now) / 16);
    }

    std::atomic<bool> m_stop{false};
    std::thread::id m_owner;
    std::thread m_thread;
};

class UpdateSequenceTest : public ::testing::Test {
public:
    struct Parts {
        bool boot = true, os = true, logo = true, app = true, dmb = true, bt = true, dvd = true, micom = true;
        bool backup = true;
    };

    // Waits follow the clock the pump moves, so that the Bluetooth
    // module's thread keeps pace with the download's time-outs.
    UpdateSequenceTest()
    {
        fs::create_directories(m_unit.Host("HDD"));
        // The updater's own pictures, which its window draws; the unit's
        // application files would only be copied in to be deleted by the
        // disk step (the old system below stands for them).
        fs::copy(fs::path(WREN_ASSETS_UNIT) / "Windows", m_unit.Host("Windows"),
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        InstallPeers();
        platform::RegisterProgram(updater::kRecoveryProgram, [this](const std::u16string&) -> DWORD {
            ++m_recoveryStarts;
            return 0;
        });
        WriteHostFile(m_unit.Host("Windows/WrenRecovery.exe"), {'M', 'Z'});
        // The old system and the user's data.
        WriteHostFile(m_unit.Host("NAND/Wren/Wren.exe"), OldProgram());
        WriteHostFile(m_unit.Host("NAND/Wren/old.dat"), Pattern(100, 7));
        for (const auto& [name, bytes] : UserData())
            WriteHostFile(m_unit.Host("NAND/DATA/" + name), bytes);
        WriteHostFile(m_unit.Host("NAND/WrenRecovery.flg"), {});
        WriteHostFile(m_unit.Host("NAND/WrenUpdate.flg"), {});
        m_store->WriteArea(sim::CFlashStore::Area::Region1, 0, Pattern(4096, 90)); // the backup OS
    }
    ~UpdateSequenceTest() override
    {
        // A window of the updater that a test destroyed itself posted its
        // quit: take it, so that the next test's run does not end on it.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        platform::UnregisterProgram(updater::kRecoveryProgram);
        UninstallPeers();
    }

    static sim::FlashLayout SmallLayout()
    {
        sim::FlashLayout layout;
        layout.bootSectors = 256;
        layout.pageSectors = 8 + 16 * 256;
        layout.region0Sectors = 4096;
        layout.region1Sectors = 16 * 256;
        return layout;
    }

    void InstallPeers()
    {
        m_store = sim::CFlashStore::Install(SmallLayout());
        m_micom = sim::CMicom::Install();
        m_deck = sim::CDvdDeck::Install();
        m_dmb = sim::CDmbModule::Install();
        m_bt = sim::CBluetoothModule::Install();
    }
    static void UninstallPeers()
    {
        sim::CBluetoothModule::Uninstall();
        sim::CDmbModule::Uninstall();
        sim::CDvdDeck::Uninstall();
        sim::CMicom::Uninstall();
        sim::CFlashStore::Uninstall();
    }

    static std::vector<BYTE> OldProgram() { return Pattern(300, 1); }
    static std::vector<BYTE> NewProgram() { return Pattern(400, 2); }
    static std::map<std::string, std::vector<BYTE>> UserData()
    {
        return {{"Wren_Main.reg", Pattern(500, 3)}, {"Favorites/list.txt", Pattern(64, 4)}, {"empty.bin", {}}};
    }
    bool UserDataIntact() const
    {
        for (const auto& [name, bytes] : UserData())
            if (!fs::exists(m_unit.Host("NAND/DATA/" + name))
                || ReadHostFile(m_unit.Host("NAND/DATA/" + name)) != bytes)
                return false;
        return true;
    }
    // How often the recovery program started. The updater logs each launch
    // on its window's thread before it starts the program, so once a run
    // has ended the log holds every launch there will be; the programs run
    // on threads of their own, and are waited for (bounded, in real time)
    // until as many have started as were launched.
    int RecoveryStarts()
    {
        const auto launched = static_cast<int>(CountOf(m_log.Text(), "<<< UPDATER >>> Launch ["));
        WaitUntil([&] { return m_recoveryStarts.load() >= launched; }, testwait::kLimit, std::chrono::milliseconds(1));
        return m_recoveryStarts.load();
    }
    static std::size_t CountOf(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }
    bool Exists(const std::string& relative) const { return fs::exists(m_unit.Host(relative)); }
    // The names of the ".err" markers on the medium.
    std::vector<std::string> Markers() const
    {
        std::vector<std::string> names;
        if (fs::exists(m_unit.Host("HDD")))
            for (const auto& entry : fs::directory_iterator(m_unit.Host("HDD")))
                if (entry.path().extension() == ".err")
                    names.push_back(entry.path().filename().string());
        return names;
    }

    // Builds the package with wrenpack from the parts asked for.
    void BuildPackage(const Parts& parts)
    {
        const std::string folder = m_unit.Root() + "/../" + fs::path(m_unit.Root()).filename().string() + "-parts";
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (parts.app) {
            ASSERT_TRUE(WriteZip(folder + "/_PLAYER_.ZIP",
                                 {{"Wren/Wren.exe", NewProgram()}, {"Wren/Images/a.png", Pattern(2000, 5)}}));
        }
        if (parts.boot)
            WriteHostFile(folder + "/_BOOT_.NB0", Pattern(20000, 6));
        if (parts.os)
            WriteHostFile(folder + "/_NK_.NB0.APZ", MakeOsImage(3 * 0x20000 + 4096, 8));
        if (parts.logo)
            WriteHostFile(folder + "/_LOGO_1.ROM", Pattern(8192, 9));
        if (parts.dmb)
            WriteHostFile(folder + "/_DMB_.BIN", Pattern(480, 10));
        if (parts.bt) {
            std::vector<BYTE> dfu = Pattern(3000, 11);
            const std::vector<BYTE> suffix = {0x23, 0x01, 0x01, 0x00, 0x12, 0x0A, 0x00, 0x01, 'U', 'F', 'D', 16};
            dfu.insert(dfu.end(), suffix.begin(), suffix.end());
            DWORD crc = 0xFFFFFFFFu;
            for (BYTE b : dfu) {
                crc ^= b;
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0);
            }
            for (int i = 0; i < 4; ++i)
                dfu.push_back(static_cast<BYTE>(crc >> (8 * i)));
            WriteHostFile(folder + "/_BT_.DFU", dfu);
        }
        if (parts.dvd)
            WriteHostFile(folder + "/_DVDMICOM_.BIN", Pattern(6144, 12));
        if (parts.micom) {
            const std::string records = MicomRecords();
            WriteHostFile(folder + "/_MICOM_.REC", std::vector<BYTE>(records.begin(), records.end()));
        }
        if (parts.backup)
            WriteHostFile(m_unit.Host("HDD/nk_backup.rom"), Pattern(4096, 13));
        const std::string command = std::string(WRENPACK_EXE) + " --firmware-version 2.0.0 " + folder + " "
            + m_unit.Host("HDD/WrenUpdate.UPD") + " > /dev/null";
        ASSERT_EQ(0, std::system(command.c_str()));
        fs::remove_all(folder);
    }

    // Runs the updater until its program ends (or the message loop has run
    // for limit rounds). before(msg) sees every message before it is
    // dispatched and returns false to stop the run there (a power cut).
    bool Run(const std::function<bool(const MSG&)>& before = nullptr, int limit = 400000)
    {
        std::atomic<bool> idle{false};
        ClockPump pump(m_clock, idle);
        CMainWIndow window;
        if (!window.Create(GetModuleHandleW(nullptr)))
            return false;
        m_window = &window;
        bool ended = false;
        for (int round = 0; round < limit && !ended; ++round) {
            MSG msg;
            bool any = false;
            idle = false;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                any = true;
                if (msg.message == WM_QUIT) {
                    ended = true;
                    break;
                }
                if (before && !before(msg)) {
                    m_window = nullptr;
                    window.BusyAnimation().Stop();
                    window.ProgressTicker().Close();
                    DestroyWindow(window.GetHwnd());
                    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
                    return false;
                }
                DispatchMessageW(&msg);
            }
            if (!any) {
                idle = true;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        m_window = nullptr;
        return ended;
    }

    TempUnit m_unit{"wren-seq"};
    platform::ManualClock m_clock;
    platform::DebugCapture m_log;
    std::shared_ptr<sim::CFlashStore> m_store;
    std::shared_ptr<sim::CMicom> m_micom;
    std::shared_ptr<sim::CDvdDeck> m_deck;
    std::shared_ptr<sim::CDmbModule> m_dmb;
    std::shared_ptr<sim::CBluetoothModule> m_bt;
    std::atomic<int> m_recoveryStarts{0};
    CMainWIndow* m_window = nullptr;
};

} // namespace updatertest
