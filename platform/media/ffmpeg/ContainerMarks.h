// The marks at the head of the files the unit plays, read from the file's
// first bytes: which demuxer the content asks for, whatever the file's name
// says. A song may carry an ID3v2 tag in front of its own stream (an MP3's
// tag, but also one in front of a FLAC, WAV or AAC stream); the tag is
// skipped by the size its header declares, and the marks are read where the
// stream begins. Nothing here trusts the bytes: a tag that declares more
// than the file holds is no tag, and no mark is read past the bytes given.
//
// Built into the FFmpeg module (which opens the demuxer the marks name) and
// into the media library, where the fuzz targets reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform::media {

// An ID3v2 tag's header: "ID3", version, flags and the synchsafe size.
inline constexpr std::size_t kId3HeaderBytes = 10;
// The bytes of the stream's head the marks are read from: enough for the
// first frame of MPEG audio (at most 2881 bytes) or ADTS (at most 8191) and
// the header of the next.
inline constexpr std::size_t kMarksHeadBytes = 8200;
// Tags one after another that are skipped before the stream is taken as
// unmarked.
inline constexpr int kMaxLeadingTags = 4;

// The size of the ID3v2 tag whose header is at head (header, body and
// footer when it declares one); 0 when the bytes are no tag header, or when
// the tag would end past the file (left: the file's bytes from head on).
std::uint64_t Id3TagBytes(const std::uint8_t* head, std::size_t size, std::uint64_t left);

// FFmpeg's name of the demuxer for the stream whose first bytes are data
// (after any tag): "flac", "ogg", "wav", "avi", "asf", "mov", "matroska",
// "mpeg", "ape", "mp3" (MPEG audio of any layer) or "aac" (ADTS); null when
// the bytes carry none of these marks. MPEG audio and ADTS have no mark but
// their frame sync, which random bytes may hold: they are named only when
// the frame's header is sound and the next frame's sync follows it (or the
// bytes end with the frame).
const char* ContainerOfMarks(const std::uint8_t* data, std::size_t size);

// Reads up to count bytes of the file at offset into out; answers the bytes
// read.
using ReadFileAt = std::function<std::size_t(std::uint64_t offset, std::uint8_t* out, std::size_t count)>;

// The demuxer for a file of fileSize bytes read through read: the ID3v2
// tags in front (up to kMaxLeadingTags) skipped, ContainerOfMarks of what
// follows; null when it names none.
const char* ContainerOfFile(std::uint64_t fileSize, const ReadFileAt& read);

} // namespace platform::media
