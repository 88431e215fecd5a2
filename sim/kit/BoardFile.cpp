#include "sim/kit/BoardFile.h"

#include "platform/io/HostFile.h"

namespace sim {

std::optional<std::string> ReadBoardFile(const std::string& hostPath, std::size_t maxBytes)
{
    std::string bytes;
    if (!platform::ReadRegularFile(hostPath, maxBytes, &bytes))
        return std::nullopt;
    return bytes;
}

bool KeepBoardFile(const std::string& hostPath, std::string_view bytes)
{
    return platform::KeepHostFile(hostPath, bytes) == ERROR_SUCCESS;
}

} // namespace sim
