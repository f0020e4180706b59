#pragma once
// Independent references for the records tests: the block cipher built on
// nettle's DES, a bit-at-a-time CRC, the reading rules of the protected file
// written against those, and a scratch folder per test.

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "records/filekey.h"
#include "records/scorestable.h"

namespace brixel::test {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& text);
std::string ToText(const Bytes& bytes);

// Standard DES of one block through nettle.
Bytes NettleDesEncipher(const std::uint8_t key[8], const Bytes& block);
Bytes NettleDesDecipher(const std::uint8_t key[8], const Bytes& block);

// G o DES o G through nettle, and its inverse.
Bytes ReferenceE(const std::uint8_t key[8], Bytes block);
Bytes ReferenceD(const std::uint8_t key[8], Bytes block);

// Chained decipherment of the whole blocks of `cipher`.
Bytes ReferenceDecipher(const std::uint8_t key[8], const Bytes& cipher);

// MSB-first CRC-32, one bit at a time.
std::uint32_t ReferenceCrc(const Bytes& bytes);

struct ReadOutcome {
    std::string Text;
    std::string Report;
    bool operator==(const ReadOutcome&) const = default;
};

void PrintTo(const ReadOutcome& outcome, std::ostream* out);

// What reading a protected file with these bytes must give.
ReadOutcome ReferenceRead(const Bytes& file, const FileKeyBytes& key);

Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string File(const std::string& name) const { return (Path / name).string(); }

    std::filesystem::path Path;
};

// Collects what is written to the standard output stream while it lives.
class CapturedOutput {
public:
    CapturedOutput() : original_(std::cout.rdbuf(text_.rdbuf())) {}
    ~CapturedOutput() { std::cout.rdbuf(original_); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    std::string Text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* original_;
};

// Loads the table from the file; returns what the load wrote to the standard
// output stream (the checksum line of a damaged file).
inline std::string LoadCapturingOutput(TScoresTable& table, const std::string& file) {
    CapturedOutput captured;
    table.Load(file);
    return captured.Text();
}

inline FileKeyBytes KeyOf(const char (&text)[8]) {
    FileKeyBytes key{};
    for (int i = 0; i < 8; ++i) {
        key[i] = static_cast<std::uint8_t>(text[i]);
    }
    return key;
}

}  // namespace brixel::test
