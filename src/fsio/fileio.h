#pragma once
// Whole-file reads and atomic replacement, by UTF-8 file names. The one place
// where the data files meet the operating system: on Windows names reach the
// system as UTF-16 (the narrow calls would read them in the ANSI code page),
// and the durability calls differ per system.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brixel::fsio {

// The whole file as raw bytes, or nothing when it cannot be opened, a read
// fails part-way or it holds more than `maxBytes`. The size is checked before
// reading, and the read itself stops past the bound in case the file grows
// meanwhile or its size cannot be told. The file is closed however the read
// ends, an allocation failure (std::bad_alloc, passed on) included.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& fileName, std::size_t maxBytes);

// Replaces `fileName` with exactly `bytes` so that the file on disk is always
// either the old one or the new one: the bytes are written whole to
// `tempName`, flushed to the disk and the file is then moved over
// `fileName`. On POSIX systems the folder is synced after the move as well,
// so that the move itself survives a crash (a failure of that last sync is
// not reported: the new file is in place). Returns false when the new file
// cannot be written in full or moved; any old file is then untouched and the
// temporary file is removed.
bool AtomicReplace(const std::string& fileName, const std::string& tempName, const std::vector<std::uint8_t>& bytes);

}  // namespace brixel::fsio
