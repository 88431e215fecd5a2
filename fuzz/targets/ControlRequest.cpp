// A request line on the unit's control socket, as another process sends
// it: its words decode only from escapes the encoding writes and encode
// back to the same line, and a "post" passes only with a registered message
// (by name), or a WM_CLOSE or WM_DESTROY without parameters; the
// parameters are plain numbers.
#include "fuzz/FuzzTarget.h"
#include "platform/ui/Window.h"
#include "platform/unit/Unit.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

WREN_FUZZ_TARGET(ControlRequest)
{
    static const UINT registered = RegisterWindowMessageW(u"WrenFuzzRegistered");
    std::string_view line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\n'));
    std::vector<std::string> words;
    if (!platform::DecodeControlLine(line, &words))
        return 0;
    FUZZ_CHECK(!words.empty());
    FUZZ_CHECK(platform::EncodeControlLine(words) == line);
    words[0] = "post";
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    const std::string refused = platform::CheckRemotePost(words, &message, &wParam, &lParam);
    if (refused.empty()) {
        FUZZ_CHECK(words.size() == 5);
        FUZZ_CHECK(message == registered
                   || ((message == WM_CLOSE || message == WM_DESTROY) && wParam == 0 && lParam == 0));
    } else {
        FUZZ_CHECK(refused.rfind("ERR ", 0) == 0);
        FUZZ_CHECK(refused.size() < 200);
    }
    return 0;
}
