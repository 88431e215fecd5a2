#include "sim/kit/BoardFile.h"

#include "platform/io/HostFile.h"

#include <filesystem>
#include <system_error>

namespace sim {

std::optional<std::string> ReadBoardFile(const std::string& hostPath, std::size_t maxBytes)
{
    std::string bytes;
    if (!platform::ReadRegularFile(hostPath, maxBytes, &bytes))
        return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadBoardState(const std::string& hostPath, std::size_t maxBytes,
                                          const BoardStateCheck& check)
{
    std::string bytes;
    if (!platform::ReadKeptFile(hostPath, maxBytes, &bytes, check))
        return std::nullopt;
    return bytes;
}

bool KeepBoardState(const std::string& hostPath, std::string_view bytes)
{
    if (!bytes.empty())
        return KeepBoardFile(hostPath, bytes);
    std::error_code failed;
    std::filesystem::remove(hostPath, failed);
    return !failed;
}

bool KeepBoardFile(const std::string& hostPath, std::string_view bytes)
{
    return platform::KeepHostFile(hostPath, bytes) == ERROR_SUCCESS;
}

} // namespace sim
