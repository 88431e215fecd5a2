// The windows of another process: a handle found through the unit's control
// socket, the requests that reach it, and the commands this process answers
// when it owns the unit.
#include "platform/ui/Window.h"

#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/ui/WindowInternal.h"
#include "platform/unit/Unit.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace platform::wm {

// Remote windows: requests to the process that owns the unit.
HWND MakeRemote(std::uintptr_t value)
{
    return value ? reinterpret_cast<HWND>(value | kRemoteBit) : nullptr;
}

std::string RemoteId(HWND hwnd)
{
    return std::to_string(HandleValue(hwnd) & ~kRemoteBit);
}

bool Remote(const std::vector<std::string>& words, std::string* reply)
{
    return UnitOwnedElsewhere() && UnitRequest(words, reply);
}

std::string OptionalWord(LPCWSTR text)
{
    std::string word;
    if (text)
        word.append("=").append(ToUtf8(text));
    return word;
}

} // namespace platform::wm

namespace platform {
namespace {

using namespace platform::wm;

std::u16string OptionalText(const std::string& word, bool* present)
{
    *present = !word.empty();
    return *present ? FromUtf8(word.substr(1)) : std::u16string();
}

HWND LocalHandle(const std::string& word)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(word)));
}

// A decimal number as the words carry it: digits only (a parameter may be
// negative), at most 20 of them, within 64 bits.
bool PlainNumber(const std::string& word, std::uint64_t* value, bool maySign = false)
{
    const bool negative = maySign && !word.empty() && word[0] == '-';
    const std::string digits = negative ? word.substr(1) : word;
    if (digits.empty() || digits.size() > 20 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    const std::uint64_t magnitude = std::strtoull(digits.c_str(), nullptr, 10);
    *value = negative ? 0 - magnitude : magnitude;
    return errno == 0;
}

} // namespace

std::string CheckRemotePost(const std::vector<std::string>& args, UINT* message, WPARAM* wParam, LPARAM* lParam)
{
    if (args.size() != 5)
        return "ERR post takes a window, a message and two numbers";
    std::uint64_t w = 0, l = 0, window = 0;
    if (!PlainNumber(args[1], &window) || !PlainNumber(args[3], &w, true) || !PlainNumber(args[4], &l, true))
        return "ERR post takes a window, a message and two numbers";
    // Only messages whose parameters are plain numbers travel: the unit's
    // and its board's registered messages, by name (their ids differ
    // between processes), and WM_CLOSE and WM_DESTROY, which have none. Any other message
    // may carry a pointer in its parameters, which no other process can
    // give, and WM_QUIT is no window's message.
    if (args[2].rfind("name:", 0) == 0) {
        *message = FindRegisteredMessage(FromUtf8(args[2].substr(5)));
        if (*message == 0)
            return "ERR message not registered: " + args[2].substr(5, 64);
    } else if (args[2] == std::to_string(WM_CLOSE) || args[2] == std::to_string(WM_DESTROY)) {
        // WM_DESTROY is how the updater asks the unit's programs to end.
        *message = args[2] == std::to_string(WM_CLOSE) ? WM_CLOSE : WM_DESTROY;
        if (w != 0 || l != 0)
            return "ERR " + args[2] + " takes no parameters";
    } else {
        return "ERR message not allowed: " + args[2].substr(0, 64);
    }
    *wParam = static_cast<WPARAM>(w);
    *lParam = static_cast<LPARAM>(l);
    return {};
}

namespace {

} // namespace

bool IsRemoteWindow(HWND hwnd)
{
    return IsRemote(hwnd);
}

void RegisterWindowControlCommands()
{
    SetControlHandler("find", [](const std::vector<std::string>& args) -> std::string {
        if (args.size() < 3)
            return "0";
        bool hasClass, hasTitle;
        std::u16string cls = OptionalText(args[1], &hasClass);
        std::u16string title = OptionalText(args[2], &hasTitle);
        HWND hwnd = FindWindowW(hasClass ? cls.c_str() : nullptr, hasTitle ? title.c_str() : nullptr);
        return std::to_string(reinterpret_cast<std::uintptr_t>(hwnd));
    });
    SetControlHandler("iswindow", [](const std::vector<std::string>& args) -> std::string {
        if (args.size() < 2)
            return "0";
        return IsWindow(LocalHandle(args[1])) ? "1" : "0";
    });
    SetControlHandler("post", [](const std::vector<std::string>& args) -> std::string {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        if (std::string refused = CheckRemotePost(args, &message, &wParam, &lParam); !refused.empty())
            return refused;
        // Only to a window of this process: never a broadcast.
        HWND target = LocalHandle(args[1]);
        if (target == HWND_BROADCAST || !IsWindow(target))
            return "0";
        return PostMessageW(target, message, wParam, lParam) ? "1" : "0";
    });
    SetControlHandler("foreground", [](const std::vector<std::string>& args) -> std::string {
        if (args.size() < 2)
            return "0";
        HWND hwnd = LocalHandle(args[1]);
        WCHAR title[128] = {};
        GetWindowTextW(hwnd, title, 128);
        BOOL ok = SetForegroundWindow(hwnd);
        if (ok)
            NKDbgPrintfW(u"[UNIT] window \"%s\" brought to the front by another program\n", title);
        return ok ? "1" : "0";
    });
}

} // namespace platform
