#include "fsio/fileio.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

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
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brixel::fsio {
namespace {

constexpr std::size_t ReadChunkSize = 10240;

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

std::filesystem::path NativeName(const std::string& fileName) {
    return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

// Opens the file to read or to write from the start, in binary mode.
std::FILE* OpenFile(const std::string& fileName, bool forWriting) {
#ifdef _WIN32
    return _wfopen(NativeName(fileName).c_str(), forWriting ? L"wb" : L"rb");
#else
    return std::fopen(fileName.c_str(), forWriting ? "wb" : "rb");
#endif
}

bool MoveOver(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return MoveFileExW(NativeName(from).c_str(), NativeName(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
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
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
#endif
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& fileName, std::size_t maxBytes) {
    // Closed however the read ends: an allocation failure while the bytes
    // grow must not leave the file open (Windows could then not replace it).
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> owner(OpenFile(fileName, false), &std::fclose);
    std::FILE* const file = owner.get();
    if (file == nullptr) {
        return std::nullopt;
    }
    if (const std::optional<std::uint64_t> size = OpenFileSize(file); size && *size > maxBytes) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, ReadChunkSize> chunk;
    bool tooLarge = false;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        if (got > maxBytes - bytes.size()) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        if (got < chunk.size()) {
            break;
        }
    }
    const bool failed = tooLarge || std::ferror(file) != 0;
    if (failed) {
        return std::nullopt;
    }
    return bytes;
}

bool AtomicReplace(const std::string& fileName, const std::string& tempName, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = OpenFile(tempName, true);
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = FlushToDisk(file) && written;
    written = std::fclose(file) == 0 && written;
    if (written && MoveOver(tempName, fileName)) {
#ifndef _WIN32
        SyncFolderOf(fileName);
#endif
        return true;
    }
    std::error_code ignored;
    std::filesystem::remove(NativeName(tempName), ignored);
    return false;
}

}  // namespace brixel::fsio
