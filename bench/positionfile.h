#pragma once
// The files of positions the solver benchmarks read: one position a line,
// 225 digits 1 to 5 row by row from the top-left cell, as brixel-solve reads
// them.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace benchfiles {

constexpr std::size_t PositionDigits = 225;

// Every line of `path` into `lines`; false, with the fault reported on
// standard error after "`tool`: ", for a file that cannot be read or a line
// that is not 225 digits 1 to 5 (a final carriage return is dropped).
inline bool ReadPositionLines(const std::string& path, const char* tool, std::vector<std::string>& lines) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, path.c_str());
        return false;
    }
    long number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool digits = std::all_of(line.begin(), line.end(), [](char c) { return c >= '1' && c <= '5'; });
        if (line.size() != PositionDigits || !digits) {
            std::fprintf(stderr, "%s: %s line %ld is not 225 digits 1 to 5\n", tool, path.c_str(), number);
            return false;
        }
        lines.push_back(line);
    }
    return true;
}

}  // namespace benchfiles
