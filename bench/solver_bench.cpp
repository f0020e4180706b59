// Solves numbered boards in "Simple" and "Advanced" mode at several time
// budgets and prints, per mode and budget, the mean score, the share of
// boards cleared, the positions valued per second, and at the end the
// process's peak memory.
//   solver_bench [--boards N] [--first F] [--ms 100,1000,10000] [--mode simple|advanced|both]
// The full run (100 boards, both modes, 0.1 s, 1 s and 10 s) takes about 37
// minutes of one processor; --boards 3 --ms 20,100 is a quick check.
// Lines: one per mode and budget
//   mode=simple ms=1000 boards=100 mean_score=... cleared=0.87 nodes_per_s=...
// then, per mode, each budget's mean against the largest budget's
//   mode=simple ms=1000 of_largest=0.985
// and last peak_rss_kb=...

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rules/deal.h"
#include "solver/solver.h"

namespace {

struct Options {
    long Boards = 100;
    long First = 1;
    std::vector<long> Budgets = {100, 1000, 10000};
    std::vector<brixel::GameMode> Modes = {brixel::GameMode::Simple, brixel::GameMode::Advanced};
};

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--boards") {
            options.Boards = std::strtol(value, nullptr, 10);
        } else if (name == "--first") {
            options.First = std::strtol(value, nullptr, 10);
        } else if (name == "--ms") {
            options.Budgets.clear();
            for (const char* p = value; *p;) {
                char* end = nullptr;
                options.Budgets.push_back(std::strtol(p, &end, 10));
                if (end == p || options.Budgets.back() <= 0) return false;
                p = *end == ',' ? end + 1 : end;
            }
        } else if (name == "--mode") {
            if (std::strcmp(value, "simple") == 0) {
                options.Modes = {brixel::GameMode::Simple};
            } else if (std::strcmp(value, "advanced") == 0) {
                options.Modes = {brixel::GameMode::Advanced};
            } else if (std::strcmp(value, "both") != 0) {
                return false;
            }
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.Boards > 0 && !options.Budgets.empty();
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

}  // namespace

int main(int argc, char** argv) {
    using namespace brixel;
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: solver_bench [--boards N] [--first F] [--ms 100,1000,10000] "
                     "[--mode simple|advanced|both]\n");
        return 2;
    }
    for (const GameMode mode : options.Modes) {
        const char* name = mode == GameMode::Simple ? "simple" : "advanced";
        std::vector<double> means;
        for (const long ms : options.Budgets) {
            double total = 0;
            long cleared = 0;
            double nodes = 0;
            double seconds = 0;
            for (long b = 0; b < options.Boards; ++b) {
                const auto board = DealtBoard(static_cast<std::uint32_t>(options.First + b));
                SolveRequest request;
                std::copy(board.begin(), board.end(), request.Position.Board);
                request.Mode = mode;
                request.Budget.Milliseconds = ms;
                const auto start = std::chrono::steady_clock::now();
                const SolveResult result = Solve(request);
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                total += result.Score;
                nodes += static_cast<double>(result.Nodes);
                if (mode == GameMode::Simple && Clears(request.Position, result.Line)) ++cleared;
            }
            const double mean = total / static_cast<double>(options.Boards);
            means.push_back(mean);
            std::printf("mode=%s ms=%ld boards=%ld mean_score=%.1f cleared=%.2f nodes_per_s=%.0f\n", name, ms,
                        options.Boards, mean, mode == GameMode::Simple ? static_cast<double>(cleared) / options.Boards : 0.0,
                        seconds > 0 ? nodes / seconds : 0.0);
            std::fflush(stdout);
        }
        for (std::size_t i = 0; i < means.size(); ++i) {
            std::printf("mode=%s ms=%ld of_largest=%.3f\n", name, options.Budgets[i],
                        means.back() > 0 ? means[i] / means.back() : 0.0);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_kb=%ld\n", usage.ru_maxrss);
    return 0;
}
