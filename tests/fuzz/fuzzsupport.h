#pragma once
// Shared parts of the fuzz targets: a private scratch folder for the files a
// target must write (never the source tree or the working directory the
// fuzzer was started in), and a way to stop on a broken property.

#include <cstddef>
#include <cstdint>
#include <string>

namespace brixel::fuzz {

// A folder made once per process (mkdtemp under TMPDIR, else /dev/shm when
// writable, else /tmp) and removed with its content when the process exits
// normally.
const std::string& ScratchFolder();

// Writes `size` bytes to ScratchFolder()/name, replacing the file, and
// returns its path. Stops the process when the file cannot be written.
std::string WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size);

// Stops the process so that the fuzzer records the input: a property that
// must hold for every input did not.
[[noreturn]] inline void Fail() { __builtin_trap(); }

inline void Check(bool holds) {
    if (!holds) Fail();
}

}  // namespace brixel::fuzz
