// A configuration file of the unit (config/serial.conf,
// config/programs.conf): whatever it holds, its lines come out numbered in
// order, without their line ends (one '\r' before a '\n' goes with it),
// each within the line bound, and no more
// of the file is read than the file bound.
#include "fuzz/FuzzRoot.h"
#include "fuzz/FuzzTarget.h"
#include "platform/io/HostFile.h"

#include <string>
#include <string_view>

WREN_FUZZ_TARGET(ConfigLines)
{
    const std::string& root = wrenfuzz::FuzzRoot("wren-fuzz-config", {"config"});
    const std::string path = root + "/config/serial.conf";
    wrenfuzz::WriteInput(path, data, size);
    int last = 0;
    std::size_t bytes = 0;
    const bool read = platform::ReadConfigLines(path, [&](int number, std::string_view line) {
        FUZZ_CHECK(number > last);
        last = number;
        FUZZ_CHECK(line.size() <= platform::kMaxConfigLineBytes);
        FUZZ_CHECK(line.find('\n') == std::string_view::npos);
        bytes += line.size();
        return true;
    });
    FUZZ_CHECK(read);
    FUZZ_CHECK(bytes <= size && bytes <= platform::kMaxConfigFileBytes);
    FUZZ_CHECK(static_cast<std::size_t>(last) <= size + 1);
    return 0;
}
