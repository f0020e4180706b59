#include "fsio/fileio.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brixel::fsio {
namespace {

constexpr std::size_t ReadChunkSize = 10240;
// How often a lock held by another process is tried again.
constexpr auto LockRetry = std::chrono::milliseconds(5);

std::filesystem::path NativeName(const std::string& fileName) {
    return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

FileError FromErrno(int error) {
    switch (error) {
        case ENOENT: return FileError::Missing;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG: return FileError::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS: return FileError::NotAllowed;
        case EISDIR: return FileError::Folder;
        default: return FileError::Other;
    }
}

#ifdef _WIN32
FileError FromSystemError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return FileError::Missing;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return FileError::DiskFull;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return FileError::NotAllowed;
        default: return FileError::Other;
    }
}
#endif

// What stands at `fileName`: Missing, Folder, NotAFile, or None for a
// regular file (or one whose kind the system cannot tell: opening it says).
FileError KindAt(const std::string& fileName) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(NativeName(fileName), error);
    switch (status.type()) {
        case std::filesystem::file_type::not_found: return FileError::Missing;
        case std::filesystem::file_type::directory: return FileError::Folder;
        case std::filesystem::file_type::regular:
        case std::filesystem::file_type::none:
        case std::filesystem::file_type::unknown: return FileError::None;
        default: return FileError::NotAFile;
    }
}

bool FlushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) {
        return false;
    }
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Opens a regular file to read, in binary mode, or gives why it cannot be.
// On POSIX systems the open does not block (a pipe would wait for a writer)
// and the kind is checked on the open file, so nothing swapped in after
// KindAt is read either.
std::FILE* OpenToRead(const std::string& fileName, FileError& error) {
    error = KindAt(fileName);
    if (error != FileError::None) {
        return nullptr;
    }
#ifdef _WIN32
    std::FILE* file = _wfopen(NativeName(fileName).c_str(), L"rb");
    if (file == nullptr) {
        error = FromErrno(errno);
    }
    return file;
#else
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = FromErrno(errno);
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? FileError::Folder : FileError::NotAFile;
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        error = FromErrno(errno);
        close(fd);
    }
    return file;
#endif
}

std::FILE* OpenToWrite(const std::string& fileName) {
#ifdef _WIN32
    return _wfopen(NativeName(fileName).c_str(), L"wb");
#else
    return std::fopen(fileName.c_str(), "wb");
#endif
}

FileError MoveOver(const std::string& from, const std::string& to) {
#ifdef _WIN32
    if (MoveFileExW(NativeName(from).c_str(), NativeName(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return FileError::None;
    }
    return FromSystemError(GetLastError());
#else
    return std::rename(from.c_str(), to.c_str()) == 0 ? FileError::None : FromErrno(errno);
#endif
}

#ifndef _WIN32
// Syncs the folder that holds `fileName`, which makes a rename in it durable.
// Best effort: some file systems refuse to sync a folder.
void SyncFolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}
#endif

// The size of an open file, or nothing when the system cannot tell.
std::optional<std::uint64_t> OpenFileSize(std::FILE* file) {
#ifdef _WIN32
    const long long size = _filelengthi64(_fileno(file));
    if (size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size);
#else
    struct stat status {};
    if (fstat(fileno(file), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
#endif
}

enum class Attempt : std::uint8_t { Done, Again, Failed };

// Makes `attempt` until it is Done (true) or Failed, or `waitMs` have passed
// (false), with a short pause between tries.
template <typename Try>
bool RetryFor(unsigned waitMs, Try attempt) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const Attempt result = attempt();
        if (result != Attempt::Again) return result == Attempt::Done;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(LockRetry);
    }
}

unsigned long ProcessNumber() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace

ReadResult ReadWholeFile(const std::string& fileName, std::size_t maxBytes) {
    ReadResult result;
    // Closed however the read ends: an allocation failure while the bytes
    // grow must not leave the file open (Windows could then not replace it).
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> owner(OpenToRead(fileName, result.Error), &std::fclose);
    std::FILE* const file = owner.get();
    if (file == nullptr) {
        return result;
    }
    if (const std::optional<std::uint64_t> size = OpenFileSize(file); size && *size > maxBytes) {
        result.Error = FileError::TooLarge;
        return result;
    }
    std::array<std::uint8_t, ReadChunkSize> chunk;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        if (got > maxBytes - result.Bytes.size()) {
            result.Error = FileError::TooLarge;
            break;
        }
        result.Bytes.insert(result.Bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        if (got < chunk.size()) {
            break;
        }
    }
    if (result.Error == FileError::None && std::ferror(file) != 0) {
        result.Error = FileError::Other;
    }
    if (result.Error != FileError::None) {
        result.Bytes.clear();
    }
    return result;
}

std::string ProcessTempName(const std::string& fileName) {
    return fileName + "." + std::to_string(ProcessNumber()) + ".tmp";
}

namespace {

// Whether process `number` may still run: one the system will not tell
// about counts as running.
bool ProcessRuns(unsigned long number) {
#if defined(__EMSCRIPTEN__)
    // One page runs the game: every other number is of a page gone.
    return number == ProcessNumber();
#elif defined(_WIN32)
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(number));
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return !ended;
#else
    return kill(static_cast<pid_t>(number), 0) == 0 || errno != ESRCH;
#endif
}

}  // namespace

void RemoveStaleTempNames(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string(".") : fileName.substr(0, slash + 1);
    const std::string prefix = (slash == std::string::npos ? fileName : fileName.substr(slash + 1)) + ".";
    const std::string suffix = ".tmp";
    std::error_code error;
    std::filesystem::directory_iterator entries(NativeName(folder), error);
    if (error) return;
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::u8string leaf8 = entry.path().filename().u8string();
        const std::string leaf(leaf8.begin(), leaf8.end());
        if (leaf.size() <= prefix.size() + suffix.size() || leaf.compare(0, prefix.size(), prefix) != 0 ||
            leaf.compare(leaf.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string digits = leaf.substr(prefix.size(), leaf.size() - prefix.size() - suffix.size());
        if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const unsigned long number = std::stoul(digits);
        if (number == ProcessNumber() || ProcessRuns(number)) continue;
        std::error_code ignored;
        std::filesystem::remove(entry.path(), ignored);
    }
}

FileError AtomicReplace(const std::string& fileName, const std::string& tempName,
                      const std::vector<std::uint8_t>& bytes, const std::string& keepOldAs, bool* oldMoved) {
    if (oldMoved != nullptr) *oldMoved = false;
    const FileError standing = KindAt(fileName);
    if (standing == FileError::Folder) {
        return FileError::Folder;
    }
    std::FILE* file = OpenToWrite(tempName);
    if (file == nullptr) {
        const FileError error = FromErrno(errno);
        // A folder of the temporary name (which Windows reports as access
        // denied) is neither a folder at the file's place nor a missing right.
        return error == FileError::Folder || KindAt(tempName) == FileError::Folder ? FileError::Other : error;
    }
    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = FlushToDisk(file) && written;
    FileError error = written ? FileError::None : FromErrno(errno);
    if (std::fclose(file) != 0 && error == FileError::None) {
        error = FromErrno(errno);
    }
    if (error == FileError::None && !keepOldAs.empty() && standing != FileError::Missing) {
        error = MoveOver(fileName, keepOldAs);
        if (oldMoved != nullptr) *oldMoved = error == FileError::None;
    }
    if (error == FileError::None) {
        error = MoveOver(tempName, fileName);
    }
    if (error == FileError::None) {
#ifndef _WIN32
        SyncFolderOf(fileName);
#endif
        return FileError::None;
    }
    std::error_code ignored;
    std::filesystem::remove(NativeName(tempName), ignored);
    // A failure with nothing more precise to say (errno unset by the C
    // library) is still a failure.
    return error == FileError::None || error == FileError::Missing ? FileError::Other : error;
}

#if defined(__EMSCRIPTEN__)
FileLock::FileLock(const std::string&, unsigned) {}
FileLock::~FileLock() = default;
#elif defined(_WIN32)
FileLock::FileLock(const std::string& lockName, unsigned waitMs) {
    HANDLE handle = CreateFileW(NativeName(lockName).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error_ = FromSystemError(GetLastError());
        return;
    }
    const bool locked = RetryFor(waitMs, [&] {
        OVERLAPPED at{};
        return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) ? Attempt::Done
                                                                                                     : Attempt::Again;
    });
    if (locked) {
        handle_ = handle;
        return;
    }
    CloseHandle(handle);
    error_ = FileError::Busy;
}

FileLock::~FileLock() {
    if (handle_ != nullptr) {
        OVERLAPPED at{};
        UnlockFileEx(handle_, 0, 1, 0, &at);
        CloseHandle(handle_);
    }
}
#else
FileLock::FileLock(const std::string& lockName, unsigned waitMs) {
    const int fd = open(lockName.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = FromErrno(errno);
        return;
    }
    int failure = 0;
    const bool locked = RetryFor(waitMs, [&] {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Attempt::Done;
        failure = errno;
        return failure == EWOULDBLOCK || failure == EINTR ? Attempt::Again : Attempt::Failed;
    });
    if (locked) {
        fd_ = fd;
        return;
    }
    close(fd);
    error_ = failure == EWOULDBLOCK || failure == EINTR ? FileError::Busy : FromErrno(failure);
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        close(fd_);  // releases the lock
    }
}
#endif

}  // namespace brixel::fsio
