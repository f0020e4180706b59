#pragma once
// The `FileKey` setting: the 8-byte key of the protected data files
// ("table.dat" and "state.dat"). It is seven lowercase ASCII letters followed
// by one zero byte. A file written under one key reads back only under the
// same key, so every installation that shares data files must use one value.
//
// The value is the built-in default below unless the environment variable
// BRIXEL_FILE_KEY holds seven lowercase letters a-z; any other override is
// ignored with one line on the standard error stream. The setting is read
// once per process, on first use.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace brixel {

using FileKeyBytes = std::array<std::uint8_t, 8>;

// The one place where the built-in key lives. Changing it makes every
// existing data file unreadable (it loads as damaged).
inline constexpr char DefaultFileKey[] = "brixelk";
inline constexpr char FileKeyVariable[] = "BRIXEL_FILE_KEY";

// True for exactly seven lowercase ASCII letters.
constexpr bool IsSevenLowercaseLetters(std::string_view text) {
    if (text.size() != 7) {
        return false;
    }
    for (const char c : text) {
        if (c < 'a' || c > 'z') {
            return false;
        }
    }
    return true;
}
static_assert(sizeof(DefaultFileKey) == 8 &&
              IsSevenLowercaseLetters(std::string_view(DefaultFileKey, sizeof(DefaultFileKey) - 1)));

// The key for an override text (null when no override is set). An invalid
// override gives the default and writes one line to `errors`.
FileKeyBytes ResolveFileKey(const char* overrideText, std::ostream& errors);

// The process-wide setting: resolved from the environment on the first call,
// the same value afterwards.
const FileKeyBytes& FileKey();

}  // namespace brixel
