/*
 * Checks the process list that a toolhelp snapshot gives. Snapshot() walks one snapshot from first
 * to last entry into (id, program name) pairs. The first test registers a simulated program that
 * blocks on an event, starts it, and watches it appear in the list and then leave it when it ends.
 * The second test sets WREN_STARTER to several values and expects this process listed only when
 * the value holds both its own id and a name.
 */
#include "platform/os/Process.h"

#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/io/Io.h"
#include "platform/os/Sync.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Expectations rather than assertions, so the list is still returned and the caller's checks still
// run when a step of the walk fails.
std::vector<std::pair<DWORD, std::u16string>> Snapshot()
{
    std::vector<std::pair<DWORD, std::u16string>> list;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_NE(INVALID_HANDLE_VALUE, snapshot);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        list.emplace_back(entry.th32ProcessID, entry.szExeFile);
    // The walk ends when a call fails; this checks that it failed because the list ran out, also
    // for an empty list.
    EXPECT_EQ(ERROR_NO_MORE_FILES, GetLastError());
    EXPECT_TRUE(CloseToolhelp32Snapshot(snapshot));
    return list;
}

TEST(ProcessSnapshot, ListsTheRunningProgramsThisProcessStarted)
{
    TempUnit unit;
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    platform::RegisterProgram(u"\\Storage Card\\Nav\\Lumo_DMU.exe", [release](const std::u16string&) -> DWORD {
        WaitForSingleObject(release, 30000);
        return 3;
    });
    // Registering a program starts nothing, so the list is still empty.
    EXPECT_TRUE(Snapshot().empty());

    PROCESS_INFORMATION info{};
    // The path differs in case from the registered one and still starts it; the listed name is the
    // path's last part as passed here ("LUMO_DMU.EXE"), not as registered.
    ASSERT_TRUE(CreateProcessW(u"\\storage card\\nav\\LUMO_DMU.EXE", nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, nullptr, &info));
    const auto list = Snapshot();
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(info.dwProcessId, list[0].first);
    EXPECT_EQ(u"LUMO_DMU.EXE", list[0].second);

    // Opened before the release, so this handle outlives the program and can still be waited on
    // and asked for its exit code.
    HANDLE opened = OpenProcess(PROCESS_TERMINATE, FALSE, info.dwProcessId);
    ASSERT_NE(nullptr, opened);
    SetEvent(release);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(opened, 30000));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(opened, &code));
    EXPECT_EQ(3u, code);
    EXPECT_TRUE(Snapshot().empty());
    // Once the program has ended, its id opens nothing and reports ERROR_INVALID_PARAMETER.
    EXPECT_EQ(nullptr, OpenProcess(PROCESS_TERMINATE, FALSE, info.dwProcessId));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());

    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateToolhelp32Snapshot(0, 0));
    PROCESSENTRY32W entry{};
    EXPECT_FALSE(Process32FirstW(opened, &entry)); // not a snapshot
    for (HANDLE h : {opened, info.hProcess, info.hThread, release})
        CloseHandle(h);
    platform::UnregisterProgram(u"\\Storage Card\\Nav\\Lumo_DMU.exe");
}

TEST(ProcessSnapshot, ListsTheUnitProgramThatStartedThisOneWhileItRuns)
{
    TempUnit unit;
    // Saved so the variable can be restored or unset after the cases.
    const char* before = std::getenv("WREN_STARTER");
    const std::string kept = before ? before : "";
    struct Case {
        std::string starter;
        bool listed;
    };
    // The id 2147483000 names no running process; an id alone or a name alone lists nothing
    // either.
    const Case cases[] = {
        {std::to_string(getpid()) + " Wren.exe", true},
        {"2147483000 Wren.exe", false}, // no such process
        {std::to_string(getpid()), false},
        {"Wren.exe", false},
    };
    for (const Case& c : cases) {
        setenv("WREN_STARTER", c.starter.c_str(), 1);
        const auto list = Snapshot();
        if (c.listed) {
            ASSERT_EQ(1u, list.size()) << c.starter;
            EXPECT_EQ(static_cast<DWORD>(getpid()), list[0].first);
            EXPECT_EQ(u"Wren.exe", list[0].second);
        } else {
            EXPECT_TRUE(list.empty()) << c.starter;
        }
    }
    if (before)
        setenv("WREN_STARTER", kept.c_str(), 1);
    else
        unsetenv("WREN_STARTER");
}

} // namespace
