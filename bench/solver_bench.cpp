// Solves boards in "Simple" and "Advanced" mode and in the standard scoring
// at several budgets and thread counts and prints, per scoring, budget and
// thread count, the total and mean score, the share of boards cleared, the
// positions valued per second, and at the end the process's peak memory.
//   solver_bench [--boards N] [--first F] [--positions FILE]
//                [--ms 100,1000,10000 | --nodes 100000,1000000]
//                [--threads 1,2,4,8] [--mode simple|advanced|standard|both|all]
// The boards are the numbered boards F to F + N - 1, or with --positions the
// boards of FILE, one a line of 225 digits 1 to 5 as brixel-solve reads them
// (bench/standard20.txt: the 20 positions on which solvers of this game are
// compared, the standard scoring's totals over them the usual figure).
// --nodes budgets are positions a thread: a search on T threads values T
// times as many, so that thread counts compare at equal work a thread (and
// lines do not depend on the clock). "both" is simple and advanced, "all"
// adds standard.
// The full run (100 boards, both modes, 0.1 s, 1 s and 10 s, one thread)
// takes about 37 minutes; --boards 3 --ms 20,100 is a quick check.
// Lines: one per scoring, budget and thread count
//   mode=simple ms=1000 threads=1 boards=100 total_score=... mean_score=... cleared=0.87 nodes_per_s=...
// (nodes_per_thread=... in place of ms=... for --nodes), then per scoring
// and thread count each budget's mean against the largest budget's
//   mode=simple ms=1000 threads=1 of_largest=0.985
// and last peak_rss_kb=...

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "positionfile.h"
#include "rules/deal.h"
#include "solver/solver.h"

namespace {

struct Options {
    long Boards = 100;
    long First = 1;
    std::string Positions;
    // Milliseconds, or with NodeBudgets positions a thread.
    std::vector<long> Budgets = {100, 1000, 10000};
    bool NodeBudgets = false;
    std::vector<long> Threads = {1};
    std::vector<brixel::GameMode> Modes = {brixel::GameMode::Simple, brixel::GameMode::Advanced};
};

// A list of numbers above 0 separated by commas.
bool ReadList(const char* text, std::vector<long>& list) {
    list.clear();
    for (const char* p = text; *p;) {
        char* end = nullptr;
        list.push_back(std::strtol(p, &end, 10));
        if (end == p || list.back() <= 0 || (*end != ',' && *end != '\0')) return false;
        p = *end == ',' ? end + 1 : end;
    }
    return !list.empty();
}

bool ReadOptions(int argc, char** argv, Options& options) {
    using brixel::GameMode;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--boards") {
            options.Boards = std::strtol(value, nullptr, 10);
        } else if (name == "--first") {
            options.First = std::strtol(value, nullptr, 10);
        } else if (name == "--positions") {
            options.Positions = value;
        } else if (name == "--ms" || name == "--nodes") {
            options.NodeBudgets = name == "--nodes";
            if (!ReadList(value, options.Budgets)) return false;
        } else if (name == "--threads") {
            if (!ReadList(value, options.Threads)) return false;
        } else if (name == "--mode") {
            const std::string mode = value;
            if (mode == "simple") {
                options.Modes = {GameMode::Simple};
            } else if (mode == "advanced") {
                options.Modes = {GameMode::Advanced};
            } else if (mode == "standard") {
                options.Modes = {GameMode::Standard};
            } else if (mode == "all") {
                options.Modes = {GameMode::Simple, GameMode::Advanced, GameMode::Standard};
            } else if (mode != "both") {
                return false;
            }
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.Boards > 0;
}

// The boards of `path`, one a line of 225 digits 1 to 5; false (with the
// line reported) on a line that is not.
bool ReadPositions(const std::string& path, std::vector<brixel::Node>& boards) {
    std::vector<std::string> lines;
    if (!benchfiles::ReadPositionLines(path, "solver_bench", lines)) return false;
    for (const std::string& line : lines) {
        brixel::Node board;
        for (std::int32_t i = 0; i < brixel::BoardCells; ++i) board.Board[i] = static_cast<std::int8_t>(line[static_cast<std::size_t>(i)] - '0');
        boards.push_back(board);
    }
    return !boards.empty();
}

// True when playing `line` from `position` empties the board.
bool Clears(brixel::Node position, const std::vector<std::int32_t>& line) {
    for (std::int32_t cell : line) {
        brixel::ClearVisitMarks();
        position.Cells.clear();
        brixel::FloodBlock(position, cell, position.Board[cell]);
        brixel::RemoveCells(position);
    }
    return std::all_of(std::begin(position.Board), std::end(position.Board), [](std::int8_t v) { return v == 0; });
}

const char* ModeName(brixel::GameMode mode) {
    switch (mode) {
        case brixel::GameMode::Simple: return "simple";
        case brixel::GameMode::Advanced: return "advanced";
        case brixel::GameMode::Standard: return "standard";
        case brixel::GameMode::Computer: break;
    }
    return "computer";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brixel;
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: solver_bench [--boards N] [--first F] [--positions FILE] "
                     "[--ms 100,1000,10000 | --nodes 100000,1000000] [--threads 1,2,4,8] "
                     "[--mode simple|advanced|standard|both|all]\n");
        return 2;
    }
    std::vector<Node> boards;
    if (!options.Positions.empty()) {
        if (!ReadPositions(options.Positions, boards)) return 2;
    } else {
        for (long b = 0; b < options.Boards; ++b) {
            const auto board = DealtBoard(static_cast<std::uint32_t>(options.First + b));
            boards.emplace_back();
            std::copy(board.begin(), board.end(), boards.back().Board);
        }
    }
    const char* budgetName = options.NodeBudgets ? "nodes_per_thread" : "ms";
    for (const GameMode mode : options.Modes) {
        const char* name = ModeName(mode);
        for (const long threads : options.Threads) {
            std::vector<double> means;
            for (const long budget : options.Budgets) {
                double total = 0;
                long cleared = 0;
                double nodes = 0;
                double seconds = 0;
                for (const Node& board : boards) {
                    SolveRequest request;
                    request.Position = board;
                    request.Mode = mode;
                    request.Threads = static_cast<std::int32_t>(threads);
                    if (options.NodeBudgets) {
                        request.Budget.Nodes = budget * threads;
                    } else {
                        request.Budget.Milliseconds = budget;
                    }
                    const auto start = std::chrono::steady_clock::now();
                    const SolveResult result = Solve(request);
                    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    total += result.Score;
                    nodes += static_cast<double>(result.Nodes);
                    if (Clears(request.Position, result.Line)) ++cleared;
                }
                const auto count = static_cast<double>(boards.size());
                means.push_back(total / count);
                std::printf(
                    "mode=%s %s=%ld threads=%ld boards=%zu total_score=%.0f mean_score=%.1f cleared=%.2f "
                    "nodes_per_s=%.0f\n",
                    name, budgetName, budget, threads, boards.size(), total, total / count,
                    static_cast<double>(cleared) / count, seconds > 0 ? nodes / seconds : 0.0);
                std::fflush(stdout);
            }
            for (std::size_t i = 0; i < means.size(); ++i) {
                std::printf("mode=%s %s=%ld threads=%ld of_largest=%.3f\n", name, budgetName, options.Budgets[i],
                            threads, means.back() > 0 ? means[i] / means.back() : 0.0);
            }
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_kb=%ld\n", usage.ru_maxrss);
    return 0;
}
