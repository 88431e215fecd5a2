// The board's own files: the state its peers keep under the unit root
// (board/NEC1.state, board/tuner.stations, board/phone.vcf, ...) and the
// files a console command names (a phone book, a list of titles, a sound).
// They are read through one reader and written through one writer:
//
// Reading never blocks and never takes more than its bound: a folder, a
// FIFO, a device or a socket in a file's place is refused at once, and a
// file larger than the bound is refused by its size before a byte is read
// (platform::ReadRegularFile). The peer goes on as if the file were not
// there.
//
// Writing goes through the unit's one writer of kept files
// (platform::KeepHostFile: a temporary file, synced, renamed over the old
// one, the folder synced), so a power cut leaves the old file or the new one.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The most a board file holds (a phone book of many thousand contacts
// fits).
inline constexpr std::size_t kBoardFileBytes = 64u << 20;

// The whole file; nothing when it is missing, not a regular file, larger
// than maxBytes, or cannot be read.
std::optional<std::string> ReadBoardFile(const std::string& hostPath, std::size_t maxBytes = kBoardFileBytes);

// A peer's own kept state, read at its start: as ReadBoardFile, but a file
// that is there and cannot be used (not a regular file, larger than
// maxBytes, or refused by check: check returns what is wrong, null when the
// bytes are whole) is named once on the debug output with what was wrong and
// moved aside to "<name>.bad", as the unit's other kept files are
// (platform::ReadKeptFile); the peer starts from its defaults. A missing
// file says nothing: the peer had nothing to keep. The temporary file a
// save cut short by a kill left beside it ("<name>.tmp") is removed.
//
// check judges the bytes by the writer's own format: a cut (a last line
// without its end), a line or a field the writer does not write, a number
// out of its range, bytes that are not text where text is kept.
using BoardStateCheck = std::function<const char*(std::string_view bytes)>;
std::optional<std::string> ReadBoardState(const std::string& hostPath, std::size_t maxBytes,
                                          const BoardStateCheck& check);

// True when the text can be one line of a board file's text: UTF-8 that
// stays the same through UTF-16, without a control character (a tab
// aside).
bool IsBoardTextLine(std::string_view text);

// Keeps the bytes as the file (making its folder when missing); false when
// they could not be kept (the old file stays as it was).
bool KeepBoardFile(const std::string& hostPath, std::string_view bytes);

// Keeps a peer's state: no bytes, no file (an empty file is a damaged one).
bool KeepBoardState(const std::string& hostPath, std::string_view bytes);

} // namespace sim
