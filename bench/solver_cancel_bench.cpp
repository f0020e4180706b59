// How fast the solver stops when cancelled, and how much memory a search
// holds at its widest beam.
//   solver_cancel_bench [--cancels 200] [--seed 1] [--min-ms 1] [--max-ms 5000]
//                       [--most-removed 40] [--memory-boards 3] [--threads 1] [--memory-ms 0]
// Each cancel: a search without a budget on a thread of its own, from a
// numbered board with 0 to 40 (--most-removed) of its largest blocks already
// removed (the fewer pieces, the sooner the search reaches its widest beams),
// cancelled after a delay drawn log-uniformly from --min-ms to --max-ms; a
// full board reaches its widest beam after some 15 s (--most-removed 0
// --min-ms 15000 --max-ms 28000 cancels there); the latency is the
// time from setting the flag to Solve returning. Then, per board, the heap
// bytes one unbudgeted search from the dealt board ("Simple" for odd boards,
// "Advanced" for even ones) holds at its peak (it ends after its first run at
// the widest beam), counted by a replaced operator new.
// Lines:
//   cancel delay_ms=... removed=... latency_ms=...      (one per cancel)
//   memory board=... mode=... peak_heap_mb=... seconds=...  (one per board)
// and last
//   cancels=N p50_ms=... p99_ms=... max_ms=... wide_max_ms=... peak_heap_mb=...
// where wide_max_ms is the worst latency among cancels after 1 s or more.
// --threads: the threads each search runs on (0: the solver's default); the
// latency is then until every one of them has stopped. --memory-ms gives
// the memory searches a time budget (0: none, as above), so that the
// budgeted "Advanced" search, whose first moves run side by side on
// threads, is measured too.
// Every cancelled search's answer is replayed: the exit code is 1 if one is
// not a legal line scoring what it says.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "heapmeter.h"
#include "rules/deal.h"
#include "solver/solver.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    long Cancels = 200;
    long Seed = 1;
    long MinMs = 1;
    long MaxMs = 5000;
    long MostRemoved = 40;
    long MemoryBoards = 3;
    long Threads = 1;
    long MemoryMs = 0;
};

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (name == "--cancels") {
            options.Cancels = value;
        } else if (name == "--seed") {
            options.Seed = value;
        } else if (name == "--min-ms") {
            options.MinMs = value;
        } else if (name == "--most-removed") {
            options.MostRemoved = value;
        } else if (name == "--max-ms") {
            options.MaxMs = value;
        } else if (name == "--memory-boards") {
            options.MemoryBoards = value;
        } else if (name == "--threads") {
            options.Threads = value;
        } else if (name == "--memory-ms") {
            options.MemoryMs = value;
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.Cancels > 0 && options.MinMs >= 1 && options.MaxMs >= options.MinMs &&
           options.MostRemoved >= 0 && options.MemoryBoards >= 0 && options.MemoryMs >= 0 &&
           options.Threads >= 0 &&
           options.Threads <= brixel::MostSolveThreads;
}

// Board `number` with its largest block (the first in scan order among
// equals) removed `moves` times, or fewer if the game ends first.
brixel::Node Position(std::uint32_t number, int moves) {
    using namespace brixel;
    Node node;
    const auto cells = DealtBoard(number);
    std::copy(cells.begin(), cells.end(), node.Board);
    for (int m = 0; m < moves; ++m) {
        std::vector<std::int32_t> best;
        ClearVisitMarks();
        for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
            node.Cells.clear();
            if (node.Board[cell] == 0 || FloodBlock(node, cell, node.Board[cell]) < 2) continue;
            if (node.Cells.size() > best.size()) best = node.Cells;
        }
        if (best.empty()) break;
        node.Cells = best;
        RemoveCells(node);
    }
    node.Cells.clear();
    ClearVisitMarks();
    return node;
}

// Whether `result` is a legal line from the request's position that scores
// what it says: a search stopped in the middle of its work must still answer
// with a whole line.
bool Sound(const brixel::SolveRequest& request, const brixel::SolveResult& result) {
    using namespace brixel;
    Node node = request.Position;
    std::int32_t score = 0;
    for (std::int32_t cell : result.Line) {
        ClearVisitMarks();
        node.Cells.clear();
        if (cell < 0 || cell >= BoardCells || node.Board[cell] == 0) return false;
        const std::int32_t size = FloodBlock(node, cell, node.Board[cell]);
        if (size < 2) return false;
        score += ScoreForBlock(size, request.Mode);
        RemoveCells(node);
    }
    ClearVisitMarks();
    const bool cleared = std::all_of(std::begin(node.Board), std::end(node.Board), [](std::int8_t v) { return v == 0; });
    const auto moves = request.MovesMade + static_cast<std::int32_t>(result.Line.size());
    if (request.Mode == GameMode::Simple && cleared) score += ClearBonus(moves);
    return score == result.Score;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brixel;
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: solver_cancel_bench [--cancels N] [--seed S] [--min-ms MS] [--max-ms MS] "
                     "[--most-removed M] [--memory-boards B] [--threads T] [--memory-ms MS]\n");
        return 2;
    }
    std::mt19937 random(static_cast<std::uint32_t>(options.Seed));
    std::uniform_real_distribution<double> logDelay(std::log(static_cast<double>(options.MinMs)),
                                                    std::log(static_cast<double>(options.MaxMs)));
    std::uniform_int_distribution<int> removed(0, static_cast<int>(options.MostRemoved));
    std::vector<double> latencies;
    long unsound = 0;
    double wideMax = 0;
    for (long i = 0; i < options.Cancels; ++i) {
        SolveRequest request;
        const int moves = removed(random);
        request.Position = Position(static_cast<std::uint32_t>(1 + i % 20), moves);
        request.Mode = i % 2 == 0 ? GameMode::Simple : GameMode::Advanced;
        request.MovesMade = moves;
        request.Threads = static_cast<std::int32_t>(options.Threads);
        std::atomic<bool> cancel{false};
        request.Budget.Cancel = &cancel;
        std::atomic<std::int64_t> returned{0};
        SolveResult result;
        const auto delay = std::chrono::microseconds(static_cast<std::int64_t>(1000 * std::exp(logDelay(random))));
        const Clock::time_point start = Clock::now();
        std::thread worker([&] {
            result = Solve(request);
            returned = (Clock::now() - start).count();
        });
        std::this_thread::sleep_until(start + delay);
        const Clock::time_point cancelled = Clock::now();
        cancel = true;
        worker.join();
        if (!Sound(request, result)) {
            std::printf("cancel delay_ms=%.1f removed=%d: the answer is not a legal line of its score\n",
                        std::chrono::duration<double, std::milli>(delay).count(), moves);
            unsound += 1;
        }
        const Clock::duration sinceStart(returned.load());
        // A search that ended by itself before the cancel has no latency.
        if (start + sinceStart < cancelled) continue;
        const double ms = std::chrono::duration<double, std::milli>(start + sinceStart - cancelled).count();
        const double delayMs = std::chrono::duration<double, std::milli>(delay).count();
        latencies.push_back(ms);
        if (delayMs >= 1000) wideMax = std::max(wideMax, ms);
        std::printf("cancel delay_ms=%.1f removed=%d latency_ms=%.3f\n", delayMs, moves, ms);
        std::fflush(stdout);
    }
    double peakMb = 0;
    for (long b = 1; b <= options.MemoryBoards; ++b) {
        SolveRequest request;
        request.Position = Position(static_cast<std::uint32_t>(b), 0);
        request.Mode = b % 2 == 1 ? GameMode::Simple : GameMode::Advanced;
        request.Threads = static_cast<std::int32_t>(options.Threads);
        request.Budget.Milliseconds = options.MemoryMs;
        const Clock::time_point start = Clock::now();
        const test::HeapPeak peak;
        Solve(request);
        const double mb = static_cast<double>(peak.Bytes()) / (1024.0 * 1024.0);
        peakMb = std::max(peakMb, mb);
        std::printf("memory board=%ld mode=%s peak_heap_mb=%.1f seconds=%.1f\n", b,
                    request.Mode == GameMode::Simple ? "simple" : "advanced", mb,
                    std::chrono::duration<double>(Clock::now() - start).count());
        std::fflush(stdout);
    }
    std::printf("cancels=%zu p50_ms=%.3f p99_ms=%.3f max_ms=%.3f wide_max_ms=%.3f peak_heap_mb=%.1f\n", latencies.size(),
                Percentile(latencies, 0.5), Percentile(latencies, 0.99),
                latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()), wideMax, peakMb);
    return unsound == 0 ? 0 : 1;
}
