// The fuzz build's one libFuzzer program: every target of fuzz/targets is
// linked into it, and the build names it once for each target
// (fuzz/fuzz_TARGET, a link to the program). The name it was started as
// chooses the target; libFuzzer starts its workers under the same name.
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kPrefix = "fuzz_";

wrenfuzz::Target g_target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::string name = *argc > 0 ? (*argv)[0] : "";
    name = name.substr(name.find_last_of('/') + 1);
    const auto found = name.rfind(kPrefix, 0) == 0 ? wrenfuzz::Targets().find(name.substr(std::string(kPrefix).size()))
                                                   : wrenfuzz::Targets().end();
    if (found == wrenfuzz::Targets().end()) {
        std::fprintf(stderr, "%s: no fuzz target of that name (start it as fuzz_TARGET)\n", name.c_str());
        std::exit(2);
    }
    g_target = found->second;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return g_target(data, size);
}
