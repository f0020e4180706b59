// brixel-solve: solves boards from the command line.
//
//   brixel-solve [--mode simple|advanced|standard] [--ms BUDGET] [--nodes N] [--seed S]
//                [--threads T] [--board N]...
//
// Boards come from standard input, one a line of 225 digits 1 to 5 (row by
// row from the top-left cell), or with --board N (repeatable, 1 to
// 999 999 999) as numbered boards, in which case standard input is not read.
// For each board one line goes to standard output:
//
//   SCORE MOVES CELL CELL ...
//
// the score of the line found (the clear bonus included in "simple" mode and
// in "standard", the scoring by which solvers of this game are compared:
// (n - 2)^2 points for a block of n, 1 000 for a cleared board),
// its number of moves and for each move the cell clicked: row * 15 + column
// of any piece of the block, in the position before that move. BUDGET is in
// milliseconds (default 1000, at most 999 999 999); --nodes caps the
// positions valued (at most 18 digits), and with --ms 0 it alone ends the
// search, which makes the answer the same on every machine for the same
// --threads (in "simple" mode for any). T is the threads the search runs on
// (1 to 256; default, or 0: the machine's processors less one, at least 1).
//
// Exit codes: 1 when an input line is malformed (it is reported on standard
// error with its number and skipped; a line longer than a board is not kept
// whole); 2 for wrong options (reported, nothing solved); 3 when standard
// input cannot be read (reported; the boards before are solved); 4 when an
// answer cannot be written to standard output (reported; nothing more is
// solved).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "rules/deal.h"
#include "solver/solver.h"

namespace {

constexpr const char* Usage =
    "usage: brixel-solve [--mode simple|advanced|standard] [--ms BUDGET] [--nodes N] [--seed S]\n"
    "                    [--threads T] [--board N]...\n"
    "  --mode standard   (n - 2)^2 points a block of n, 1000 for a cleared board\n"
    "  --threads T       threads to search on, 1 to 256 (default: the processors less one)\n";

struct Options {
    brixel::GameMode Mode = brixel::GameMode::Simple;
    std::int64_t Milliseconds = 1000;
    std::int64_t Nodes = 0;
    std::uint32_t Seed = 1;
    // 0: the solver's default.
    std::int32_t Threads = 0;
    std::vector<std::uint32_t> Boards;
};

// The options that take a number: the numbers each takes, and where it goes.
struct NumberOption {
    const char* Name;
    std::int64_t Least;
    std::int64_t Most;
    void (*Set)(Options&, std::int64_t);
};
constexpr NumberOption NumberOptions[] = {
    {"--ms", 0, 999'999'999, [](Options& o, std::int64_t n) { o.Milliseconds = n; }},
    {"--nodes", 0, 999'999'999'999'999'999, [](Options& o, std::int64_t n) { o.Nodes = n; }},
    {"--seed", 0, 0xFFFFFFFF, [](Options& o, std::int64_t n) { o.Seed = static_cast<std::uint32_t>(n); }},
    {"--threads", 0, brixel::MostSolveThreads,
     [](Options& o, std::int64_t n) { o.Threads = static_cast<std::int32_t>(n); }},
    {"--board", brixel::MinBoardNumber, brixel::MaxBoardNumber,
     [](Options& o, std::int64_t n) { o.Boards.push_back(static_cast<std::uint32_t>(n)); }},
};

// `text` as a number of `option` if it is decimal digits alone (no sign or
// space) from its least to its most.
std::optional<std::int64_t> ParseNumber(const char* text, const NumberOption& option) {
    if (*text == '\0') return std::nullopt;
    std::int64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return std::nullopt;
        const int digit = *c - '0';
        if (value > (option.Most - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (value < option.Least) return std::nullopt;
    return value;
}

// Reads the options into `options`; on a wrong one, reports it on standard
// error and returns false.
bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        const NumberOption* option = nullptr;
        for (const NumberOption& o : NumberOptions) {
            if (name == o.Name) option = &o;
        }
        if (option == nullptr && name != "--mode") {
            std::fprintf(stderr, "brixel-solve: unknown option '%s'\n", name.c_str());
            return false;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "brixel-solve: %s needs a value\n", name.c_str());
            return false;
        }
        const char* value = argv[i + 1];
        if (option != nullptr) {
            const std::optional<std::int64_t> number = ParseNumber(value, *option);
            if (!number) {
                std::fprintf(stderr, "brixel-solve: %s takes a number from %s to %s, not '%s'\n", option->Name,
                             std::to_string(option->Least).c_str(), std::to_string(option->Most).c_str(), value);
                return false;
            }
            option->Set(options, *number);
        } else if (std::strcmp(value, "simple") == 0) {
            options.Mode = brixel::GameMode::Simple;
        } else if (std::strcmp(value, "advanced") == 0) {
            options.Mode = brixel::GameMode::Advanced;
        } else if (std::strcmp(value, "standard") == 0) {
            options.Mode = brixel::GameMode::Standard;
        } else {
            std::fprintf(stderr, "brixel-solve: --mode is simple, advanced or standard, not '%s'\n", value);
            return false;
        }
    }
    if (options.Milliseconds == 0 && options.Nodes == 0) {
        std::fprintf(stderr, "brixel-solve: --ms 0 needs --nodes above 0\n");
        return false;
    }
    return true;
}

// Reads standard input a line at a time, keeping at most `Kept` characters
// of each, so that a line without end takes no more memory than a board.
class LineReader {
public:
    static constexpr std::size_t Kept = brixel::BoardCells + 1;  // a carriage return allowed

    // The next line without its newline, and whether it was longer than
    // `Kept`; false at the end of the input or on a read error (see Error).
    bool Next(std::string& line, bool& tooLong) {
        line.clear();
        tooLong = false;
        bool any = false;
        for (int c; (c = std::getc(stdin)) != EOF;) {
            if (c == '\n') return true;
            any = true;
            if (line.size() < Kept) {
                line += static_cast<char>(c);
            } else {
                tooLong = true;
            }
        }
        // A line cut short by a read error is not given.
        if (std::ferror(stdin)) {
            error_ = errno != 0 ? errno : EIO;
            return false;
        }
        return any;
    }

    // The error that ended the input, 0 when it ended at its end.
    int Error() const { return error_; }

private:
    int error_ = 0;
};

// A line of exactly 225 digits 1 to 5 (a trailing carriage return allowed).
bool ParseBoard(std::string line, brixel::Node& position) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() != static_cast<std::size_t>(brixel::BoardCells)) return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] < '1' || line[i] > '0' + brixel::ColourCount) return false;
        position.Board[i] = static_cast<std::int8_t>(line[i] - '0');
    }
    return true;
}

// False, with the reason on standard error, when the line could not be
// written (a full disk, a closed pipe): nothing more can reach the reader.
bool SolveAndPrint(const brixel::Node& position, const Options& options) {
    brixel::SolveRequest request;
    request.Position = position;
    request.Mode = options.Mode;
    request.Seed = options.Seed;
    request.Budget.Milliseconds = options.Milliseconds;
    request.Budget.Nodes = options.Nodes;
    request.Threads = options.Threads;
    const brixel::SolveResult result = brixel::Solve(request);
    std::string out = std::to_string(result.Score) + " " + std::to_string(result.Line.size());
    for (std::int32_t cell : result.Line) {
        out += ' ';
        out += std::to_string(cell);
    }
    out += '\n';
    errno = 0;
    const bool written = std::fputs(out.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written) {
        std::fprintf(stderr, "brixel-solve: cannot write standard output: %s\n",
                     std::strerror(errno != 0 ? errno : EIO));
    }
    return written;
}

// Exit code when the answers cannot be written.
constexpr int kWriteFailed = 4;

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (!options.Boards.empty()) {
        for (const std::uint32_t number : options.Boards) {
            brixel::Node position;
            const auto board = brixel::DealtBoard(number);
            std::copy(board.begin(), board.end(), position.Board);
            if (!SolveAndPrint(position, options)) return kWriteFailed;
        }
        return 0;
    }
    int status = 0;
    LineReader reader;
    std::string line;
    bool tooLong = false;
    for (long number = 1; reader.Next(line, tooLong); ++number) {
        brixel::Node position;
        if (tooLong || !ParseBoard(line, position)) {
            std::fprintf(stderr, "brixel-solve: line %ld is not 225 digits 1 to 5\n", number);
            status = 1;
            continue;
        }
        if (!SolveAndPrint(position, options)) return kWriteFailed;
    }
    if (reader.Error() != 0) {
        std::fprintf(stderr, "brixel-solve: cannot read standard input: %s\n", std::strerror(reader.Error()));
        return 3;
    }
    return status;
}
