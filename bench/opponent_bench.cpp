// Plays whole "Computer" games from seeded deals, both sides choosing their
// blocks with ChooseMove, and times every ChooseMove call.
//   opponent_bench --games N --seed S
// Last line: games=N calls=C mean_ms=... p99_ms=... max_ms=... peak_nodes=...
// peak_nodes is the largest number of positions one call looked at; the
// search keeps one board per depth, so its memory does not grow with it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rules/cubes.h"

namespace {

bool ReadArgs(int argc, char** argv, long& games, unsigned long& seed) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--games") == 0) {
            games = std::strtol(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            seed = std::strtoul(argv[i + 1], nullptr, 10);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && games > 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brixel;
    long games = 100;
    unsigned long seed = 7;
    if (!ReadArgs(argc, argv, games, seed)) {
        std::fprintf(stderr, "usage: opponent_bench --games N --seed S\n");
        return 2;
    }
    SeedRandom(static_cast<std::uint32_t>(seed));
    std::vector<double> times;
    std::int64_t peakNodes = 0;
    for (long game = 0; game < games; ++game) {
        GameState state;
        NewGame(state, GameMode::Computer);
        std::int32_t moves = 0;
        while (!state.GameOver) {
            if (CountMoves(state.Position) == 0) {
                ResolveTurn(state, moves);
                continue;
            }
            const std::int32_t limit = state.Position.MaxNumDel - state.Position.MinNumDel + 1;
            peakNodes = std::max(peakNodes, RankFirstBlocks(state.Position, limit).NodesVisited);
            const auto start = std::chrono::steady_clock::now();
            ChooseMove(state.Position, limit);
            const auto stop = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
            CreditMove(state, static_cast<std::int32_t>(state.Position.Cells.size()));
            ResolveTurn(state, ++moves);
        }
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double t : times) sum += t;
    const double mean = times.empty() ? 0 : sum / static_cast<double>(times.size());
    const double p99 = sorted.empty() ? 0 : sorted[(sorted.size() - 1) * 99 / 100];
    const double max = sorted.empty() ? 0 : sorted.back();
    std::printf("games=%ld calls=%zu mean_ms=%.4f p99_ms=%.4f max_ms=%.4f peak_nodes=%lld\n", games, times.size(), mean,
                p99, max, static_cast<long long>(peakNodes));
    return 0;
}
