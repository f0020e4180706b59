// brixel-solve: solves boards from the command line.
//
//   brixel-solve [--mode simple|advanced] [--ms BUDGET] [--nodes N] [--seed S] [--board N]...
//
// Boards come from standard input, one a line of 225 digits 1 to 5 (row by
// row from the top-left cell), or with --board N (repeatable) as numbered
// boards, in which case standard input is not read. For each board one line
// goes to standard output:
//
//   SCORE MOVES CELL CELL ...
//
// the score of the line found (the clear bonus included in "simple" mode),
// its number of moves and for each move the cell clicked: row * 15 + column
// of any piece of the block, in the position before that move. BUDGET is in
// milliseconds (default 1000); --nodes caps the positions valued, and with
// --ms 0 it alone ends the search, which makes the answer the same on every
// machine. A malformed input line is reported on standard error with its
// number and skipped; the exit code is then 1. Wrong options: exit code 2.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "rules/deal.h"
#include "solver/solver.h"

namespace {

struct Options {
    brixel::GameMode Mode = brixel::GameMode::Simple;
    long long Milliseconds = 1000;
    long long Nodes = 0;
    unsigned long Seed = 1;
    std::vector<unsigned long> Boards;
};

bool ParseNumber(const char* text, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return *text != '\0' && *end == '\0' && value >= 0;
}

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return false;
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        long long number = 0;
        if (name == "--mode") {
            if (std::strcmp(value, "simple") == 0) {
                options.Mode = brixel::GameMode::Simple;
            } else if (std::strcmp(value, "advanced") == 0) {
                options.Mode = brixel::GameMode::Advanced;
            } else {
                return false;
            }
        } else if (name == "--ms" && ParseNumber(value, number)) {
            options.Milliseconds = number;
        } else if (name == "--nodes" && ParseNumber(value, number)) {
            options.Nodes = number;
        } else if (name == "--seed" && ParseNumber(value, number) && number <= 0xFFFFFFFFLL) {
            options.Seed = static_cast<unsigned long>(number);
        } else if (name == "--board" && ParseNumber(value, number) && number <= 0xFFFFFFFFLL) {
            options.Boards.push_back(static_cast<unsigned long>(number));
        } else {
            return false;
        }
    }
    return true;
}

// A line of exactly 225 digits 1 to 5 (a trailing carriage return allowed).
bool ParseBoard(std::string line, brixel::Node& position) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() != static_cast<std::size_t>(brixel::BoardCells)) return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] < '1' || line[i] > '5') return false;
        position.Board[i] = static_cast<std::int8_t>(line[i] - '0');
    }
    return true;
}

void SolveAndPrint(const brixel::Node& position, const Options& options) {
    brixel::SolveRequest request;
    request.Position = position;
    request.Mode = options.Mode;
    request.Seed = static_cast<std::uint32_t>(options.Seed);
    request.Budget.Milliseconds = options.Milliseconds;
    request.Budget.Nodes = options.Nodes;
    const brixel::SolveResult result = brixel::Solve(request);
    std::string out = std::to_string(result.Score) + " " + std::to_string(result.Line.size());
    for (std::int32_t cell : result.Line) {
        out += ' ';
        out += std::to_string(cell);
    }
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options) || (options.Milliseconds == 0 && options.Nodes == 0)) {
        std::fprintf(stderr,
                     "usage: brixel-solve [--mode simple|advanced] [--ms BUDGET] [--nodes N] [--seed S] "
                     "[--board N]...\n(--ms 0 needs --nodes)\n");
        return 2;
    }
    if (!options.Boards.empty()) {
        for (unsigned long number : options.Boards) {
            brixel::Node position;
            const auto board = brixel::DealtBoard(static_cast<std::uint32_t>(number));
            std::copy(board.begin(), board.end(), position.Board);
            SolveAndPrint(position, options);
        }
        return 0;
    }
    int status = 0;
    std::string line;
    for (long number = 1; std::getline(std::cin, line); ++number) {
        brixel::Node position;
        if (!ParseBoard(line, position)) {
            std::fprintf(stderr, "brixel-solve: line %ld is not 225 digits 1 to 5\n", number);
            status = 1;
            continue;
        }
        SolveAndPrint(position, options);
    }
    return status;
}
