// The score table on any stored text and any added line.
//
// Input: one byte n, then n bytes of a record line for AddRecordLine, then the
// plain text of "table.dat" (stored as a protected file before loading).
//
// Property: the saved file is stable. Load the text, add the line and save:
// loading that file gives exactly the records it holds, and saving again
// writes the same lines. Records of equal score trade places on each save and
// load, so the second save holds the same lines (each tie group reversed) and
// a third save gives the first text back byte for byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "records/filekey.h"
#include "records/protectedfile.h"
#include "records/scorestable.h"

namespace {

constexpr brixel::FileKeyBytes Key = {'t', 'e', 's', 't', 'k', 'e', 'y', 0};

std::string ReadBack(const std::string& path) {
    std::ostringstream report;
    const std::string text = brixel::ReadProtectedFile(path, Key, report);
    brixel::fuzz::Check(report.str().empty());
    return text;
}

// The lines of a saved text, sorted.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        brixel::fuzz::Check(end != std::string::npos);  // every saved line ends with LF
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The records of a table as stored lines, sorted.
std::vector<std::string> SortedRecords(const brixel::TScoresTable& table) {
    std::vector<std::string> lines;
    for (const auto& [score, rec] : table.Descending()) {
        lines.push_back(rec.date + '\t' + rec.name + '\t' + rec.mode + '\t' + std::to_string(score));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string SaveAndRead(brixel::TScoresTable& table, const std::string& path) {
    table.Save(path);
    return ReadBack(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brixel;
    if (size == 0) return 0;
    const std::size_t lineBytes = std::min<std::size_t>(data[0], size - 1);
    const std::string line(reinterpret_cast<const char*>(data + 1), lineBytes);
    const std::string stored(reinterpret_cast<const char*>(data + 1 + lineBytes), size - 1 - lineBytes);

    const std::string path = fuzz::ScratchFolder() + "/table.dat";
    fuzz::Check(WriteProtectedFile(path, stored, Key).Saved());

    TScoresTable first(Key);
    first.Load(path);
    first.AddRecordLine(line);
    const std::string saved = SaveAndRead(first, path);

    TScoresTable second(Key);
    second.Load(path);
    fuzz::Check(SortedRecords(second) == SortedLines(saved));
    const std::string savedAgain = SaveAndRead(second, path);
    fuzz::Check(SortedLines(savedAgain) == SortedLines(saved));

    TScoresTable third(Key);
    third.Load(path);
    fuzz::Check(SaveAndRead(third, path) == saved);
    return 0;
}
