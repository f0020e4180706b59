/*
 * Picks the file key once per process, a valid environment override before the built-in text, and
 * turns its seven letters into eight bytes.
 */
#include "records/filekey.h"

#include <cstdlib>
#include <iostream>

namespace brixel {
namespace {

// Reads seven characters without checking the length, so an override must pass
// IsSevenLowercaseLetters first.
FileKeyBytes KeyFromText(const char* text) {
    FileKeyBytes key{};
    for (int i = 0; i < 7; ++i) {
        key[i] = static_cast<std::uint8_t>(text[i]);
    }
    key[7] = 0;
    return key;
}

}  // namespace

FileKeyBytes ResolveFileKey(const char* overrideText, std::ostream& errors) {
    if (overrideText != nullptr) {
        if (IsSevenLowercaseLetters(overrideText)) {
            return KeyFromText(overrideText);
        }
        errors << FileKeyVariable << " ignored: the key must be seven lowercase letters a-z\n";
    }
    return KeyFromText(DefaultFileKey);
}

const FileKeyBytes& FileKey() {
    static const FileKeyBytes key = ResolveFileKey(std::getenv(FileKeyVariable), std::cerr);
    return key;
}

}  // namespace brixel
