#pragma once
// Whole-file reads, atomic replacement and file locks, by UTF-8 file names.
// The one place where the data files meet the operating system: on Windows
// names reach the system as UTF-16 (the narrow calls would read them in the
// ANSI code page), and the durability and locking calls differ per system.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brixel::fsio {

// Why a file could not be read or written, in the terms a player can act on.
enum class FileError : std::uint8_t {
    None,
    Missing,     // no file of that name (reads only)
    Folder,      // a folder stands where the file should be
    NotAFile,    // something else stands there: a pipe, a device, a socket
    TooLarge,    // over the reader's bound (reads only)
    DiskFull,    // no space or quota left
    NotAllowed,  // the file or its folder may not be read or written
    Busy,        // another program held the file's lock for the whole wait
    Other,       // any other failure of the system
};

struct ReadResult {
    FileError Error = FileError::None;  // None: `Bytes` is the whole file
    std::vector<std::uint8_t> Bytes;
};

// The whole file as raw bytes. Only a regular file is read, and it is opened
// without blocking, so a pipe or device of that name can never stall the
// caller. The size is checked before reading and the read stops past
// `maxBytes` in case the file grows meanwhile. The file is closed however the
// read ends, an allocation failure (std::bad_alloc, passed on) included.
ReadResult ReadWholeFile(const std::string& fileName, std::size_t maxBytes);

// A temporary name beside `fileName` that no other process uses: the name
// with this process's number, as "table.dat.1234.tmp".
std::string ProcessTempName(const std::string& fileName);

// Removes the temporary names of `fileName` (ProcessTempName's) that were
// left by processes that no longer run (a crash, a power cut between the
// write and the move); those of running processes, and every other file,
// stay. Failures are ignored: a file left is only space.
void RemoveStaleTempNames(const std::string& fileName);

// Replaces `fileName` with exactly `bytes` so that the file on disk is always
// either the old one or the new one: the bytes are written whole to
// `tempName`, flushed to the disk and the file is then moved over
// `fileName`. With `keepOldAs` set, whatever stands at `fileName` (unless
// nothing does) is first moved to that name, replacing what was there, and
// the new file moved in after it; the old file is then never lost, and when
// the second move fails it is still whole under `keepOldAs`. On POSIX systems
// the folder is synced after the moves as well, so that they survive a crash
// (a failure of that last sync is not reported: the new file is in place).
// Returns FileError::None, or why the new file could not be stored; the file
// at `fileName` is then untouched unless it was moved to `keepOldAs`, and the
// temporary file is removed. A folder at `fileName` is never replaced.
// `oldMoved`, when given, tells whether the old file went to `keepOldAs`.
FileError AtomicReplace(const std::string& fileName, const std::string& tempName,
                      const std::vector<std::uint8_t>& bytes, const std::string& keepOldAs = {},
                      bool* oldMoved = nullptr);

// An exclusive lock between processes, held from construction to
// destruction, on a lock file of its own (created when missing, never
// removed: removing it would let two processes hold locks on two files of
// one name). Waits up to `waitMs` for another holder. Error() tells why the
// lock is not held: Busy after the wait, or the reason the lock file could
// not be opened (a read-only folder, for one). Within one process the same
// lock file must not be locked twice at once. In a browser, where one page
// runs the game, no lock file is made and the lock is always held.
class FileLock {
public:
    explicit FileLock(const std::string& lockName, unsigned waitMs = 5000);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return error_ == FileError::None; }
    FileError Error() const { return error_; }

private:
    FileError error_ = FileError::None;
#if defined(_WIN32)
    void* handle_ = nullptr;
#elif !defined(__EMSCRIPTEN__)
    int fd_ = -1;
#endif
};

}  // namespace brixel::fsio
