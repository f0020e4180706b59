// Plays whole "Computer" games in a game session from seeded deals, both
// sides choosing their blocks with the computer's search, and times every
// search.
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

#include "session/session.h"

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
    std::vector<double> times;
    std::int64_t peakNodes = 0;
    GameSession session;
    for (long game = 0; game < games; ++game) {
        // One seed for the whole run: each deal goes on from the last.
        if (game == 0) {
            session.NewGame(GameMode::Computer, static_cast<std::uint32_t>(seed));
        } else {
            session.NewGame(GameMode::Computer);
        }
        while (!session.State().GameOver) {
            // A dealt board without a pair passes the turn at once.
            if (session.MovesLeft() == 0) {
                session.EndMove();
                continue;
            }
            const Node& position = session.State().Position;
            const std::int32_t limit = position.MaxNumDel - position.MinNumDel + 1;
            peakNodes = std::max(peakNodes, RankFirstBlocks(position, limit).NodesVisited);
            const auto start = std::chrono::steady_clock::now();
            const std::vector<std::int32_t> block = session.ChooseBlock();
            const auto stop = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
            session.Remove(block.front());
            session.EndMove();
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
