/*
 * Free functions over the platform's file helpers for the board's files. Reads go through
 * ReadRegularFile or ReadKeptFile with a byte bound, and writes go through KeepHostFile. A peer's
 * state is cleared by deleting its file rather than by writing it empty.
 */
#include "sim/kit/BoardFile.h"

#include "platform/base/Text.h"
#include "platform/io/HostFile.h"

#include <algorithm>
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
    // What a kill in the middle of a save left: the file itself is the old
    // one or the new one (platform::KeepHostFile), its temporary file is
    // nobody's.
    std::error_code ignored;
    // Errors are ignored, so a missing temporary file, or one that cannot be removed, does not
    // stop the read.
    std::filesystem::remove(hostPath + ".tmp", ignored);
    std::string bytes;
    if (!platform::ReadKeptFile(hostPath, maxBytes, &bytes, check))
        return std::nullopt;
    return bytes;
}

bool IsBoardTextLine(std::string_view text)
{
    const bool control = std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 other than tab count as control characters, and so does DEL: "a\tb"
        // passes, "a\nb" fails.
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
    // Text that comes back different from the UTF-8 to UTF-16 round trip is refused.
    return !control && platform::ToUtf8(platform::FromUtf8(text)) == text;
}

bool KeepBoardState(const std::string& hostPath, std::string_view bytes)
{
    if (!bytes.empty())
        return KeepBoardFile(hostPath, bytes);
    std::error_code failed;
    // std::filesystem::remove sets no error when the file is already gone, so clearing missing
    // state returns true.
    std::filesystem::remove(hostPath, failed);
    return !failed;
}

bool KeepBoardFile(const std::string& hostPath, std::string_view bytes)
{
    return platform::KeepHostFile(hostPath, bytes) == ERROR_SUCCESS;
}

} // namespace sim
