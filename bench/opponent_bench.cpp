// Plays whole "Computer" games in a game session from seeded deals, both
// sides choosing their blocks with the computer's search, and times the
// search behind every choice twice: the packed search that ChooseMove runs
// and the plain exhaustive search it replaced, on the same position.
//   opponent_bench --games N --seed S [--repeat R]
// Each search is timed R times (default 3) and its fastest run counts, so
// that another process taking the processor does not count as search time.
// Lines: the figures of each search, then
//   games=N calls=C mean_ms=... p99_ms=... max_ms=... plain_max_ms=... speedup=... differing=... peak_nodes=...
// speedup is the plain search's worst call over ours; differing counts the
// positions where the two rank different first blocks (it must be 0).
// peak_nodes is the largest number of positions one call of ours looked at;
// the search keeps one board per depth, so its memory does not grow with it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "session/session.h"

namespace {

struct Figures {
    double Mean = 0;
    double P99 = 0;
    double Max = 0;
};

Figures Summarise(std::vector<double> times) {
    Figures f;
    if (times.empty()) return f;
    double sum = 0;
    for (double t : times) sum += t;
    std::sort(times.begin(), times.end());
    f.Mean = sum / static_cast<double>(times.size());
    f.P99 = times[(times.size() - 1) * 99 / 100];
    f.Max = times.back();
    return f;
}

// The fastest of `repeat` runs of `search`, in milliseconds; `result` keeps the last answer.
template <typename Search>
double Fastest(long repeat, const Search& search, brixel::FirstBlockRanking& result) {
    double best = 1e300;
    for (long r = 0; r < repeat; ++r) {
        const auto start = std::chrono::steady_clock::now();
        result = search();
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(stop - start).count());
    }
    return best;
}

bool ReadArgs(int argc, char** argv, long& games, unsigned long& seed, long& repeat) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--games") == 0) {
            games = std::strtol(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            seed = std::strtoul(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--repeat") == 0) {
            repeat = std::strtol(argv[i + 1], nullptr, 10);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && games > 0 && repeat > 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brixel;
    long games = 100;
    unsigned long seed = 7;
    long repeat = 3;
    if (!ReadArgs(argc, argv, games, seed, repeat)) {
        std::fprintf(stderr, "usage: opponent_bench --games N --seed S [--repeat R]\n");
        return 2;
    }
    std::vector<double> times;
    std::vector<double> plainTimes;
    std::int64_t peakNodes = 0;
    long differing = 0;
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
            FirstBlockRanking ours;
            FirstBlockRanking plain;
            times.push_back(Fastest(repeat, [&] { return RankFirstBlocks(position, limit); }, ours));
            plainTimes.push_back(Fastest(repeat, [&] { return RankFirstBlocksPlain(position, limit); }, plain));
            if (ours.Best != plain.Best || ours.Candidates != plain.Candidates) ++differing;
            peakNodes = std::max(peakNodes, ours.NodesVisited);
            const std::vector<std::int32_t> block = session.ChooseBlock();
            session.Remove(block.front());
            session.EndMove();
        }
    }
    const Figures f = Summarise(times);
    const Figures p = Summarise(plainTimes);
    std::printf("ours:  mean_ms=%.4f p99_ms=%.4f max_ms=%.4f\n", f.Mean, f.P99, f.Max);
    std::printf("plain: mean_ms=%.4f p99_ms=%.4f max_ms=%.4f\n", p.Mean, p.P99, p.Max);
    std::printf("games=%ld calls=%zu mean_ms=%.4f p99_ms=%.4f max_ms=%.4f plain_max_ms=%.4f speedup=%.1f differing=%ld "
                "peak_nodes=%lld\n",
                games, times.size(), f.Mean, f.P99, f.Max, p.Max, f.Max > 0 ? p.Max / f.Max : 0.0, differing,
                static_cast<long long>(peakNodes));
    return differing == 0 ? 0 : 1;
}
