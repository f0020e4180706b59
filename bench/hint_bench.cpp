// Hint latency under load: the game screen's way of asking for a hint (its
// SolverWorker thread, whose answer wakes the tick that takes it), with busy
// threads taking the processors the whole time.
//   hint_bench [--hints N] [--load L] [--seed S]
// A tick thread stands for the engine's while the board is at rest: it
// sleeps with no timer and the answer wakes it (a tick still due at the
// game screen's pace, 12 a second, comes too). Hints are asked for
// positions along seeded games of all three modes, each a random part of a
// tick after the tick before. Latency is from the request to the tick that
// takes the answer; a tick is late by the time it starts after its due time.
// Last line: hints=N asked=A load=L p50_ms=... p99_ms=... max_ms=... late_ticks=... worst_tick_late_ms=...
// hints counts the answers taken, asked the requests; late_ticks counts
// ticks that started more than one tick period late.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "game/solverworker.h"
#include "session/session.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::microseconds(1000000 / 12);
// The hint budget the game screen uses.
constexpr std::int64_t kHintMilliseconds = 30;

}  // namespace

int main(int argc, char** argv) {
    using namespace brixel;
    long hints = 200;
    long load = 2;
    unsigned long seed = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--hints") == 0) {
            hints = std::strtol(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--load") == 0) {
            load = std::strtol(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            seed = std::strtoul(argv[i + 1], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: hint_bench [--hints N] [--load L] [--seed S]\n");
            return 2;
        }
    }
    std::atomic<bool> done{false};
    std::vector<std::thread> busy;
    for (long i = 0; i < load; ++i) {
        busy.emplace_back([&done] {
            volatile std::uint64_t x = 0;
            while (!done.load(std::memory_order_relaxed)) x = x + 1;
        });
    }

    std::mutex wakeMutex;
    std::condition_variable wakeEvent;
    bool woken = false;
    SolverWorker worker([&] {
        std::lock_guard<std::mutex> lock(wakeMutex);
        woken = true;
        wakeEvent.notify_all();
    });
    std::mutex mutex;  // the engine lock's part: requests and ticks never interleave
    std::uint64_t wanted = 0;
    std::uint64_t answered = 0;
    Clock::time_point askedAt;
    std::vector<double> latencies;
    double worstLate = 0;
    long lateTicks = 0;
    std::atomic<bool> ticking{true};
    std::thread tick([&] {
        auto due = Clock::now() + kTick;
        while (ticking.load()) {
            bool byAnswer = false;
            {
                std::unique_lock<std::mutex> wake(wakeMutex);
                byAnswer = wakeEvent.wait_until(wake, due, [&] { return woken; });
                woken = false;
            }
            const auto start = Clock::now();
            const double late = std::chrono::duration<double, std::milli>(start - due).count();
            std::lock_guard<std::mutex> lock(mutex);
            if (!byAnswer) worstLate = std::max(worstLate, late);
            if (!byAnswer && start - due > kTick) ++lateTicks;
            if (auto answer = worker.Take(); answer && answer->Ticket == wanted) {
                latencies.push_back(std::chrono::duration<double, std::milli>(start - askedAt).count());
                answered = answer->Ticket;
            }
            due += kTick;
            // A tick that overran starts the next period from now, as the tick thread does.
            if (due < start) due = start + kTick;
        }
    });

    std::mt19937 random(static_cast<std::uint32_t>(seed));
    GameSession session;
    const GameMode modes[] = {GameMode::Simple, GameMode::Advanced, GameMode::Computer};
    std::uint64_t ticket = 0;
    for (long h = 0; h < hints; ++h) {
        if (h % 20 == 0) session.NewGame(modes[(h / 20) % 3], static_cast<std::uint32_t>(seed + h));
        // Move on along the game: the computer's blocks or the first removable one.
        for (int step = 0; step < 3 && !session.State().GameOver; ++step) {
            if (session.MovesLeft() == 0) {
                session.EndMove();
                continue;
            }
            const std::vector<std::int32_t> block = session.ChooseBlock();
            session.Remove(block.front());
            session.EndMove();
        }
        if (session.State().GameOver || !session.State().PlayerToMove) continue;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 83000));
        SolveRequest request;
        request.Position = session.State().Position;
        request.Mode = session.State().Mode;
        request.MovesMade = static_cast<std::int32_t>(session.HistoryPos());
        request.Budget.Milliseconds = kHintMilliseconds;
        // As the game screen asks: the hint on the worker's thread alone.
        request.Threads = 1;
        {
            std::lock_guard<std::mutex> lock(mutex);
            wanted = ++ticket;
            askedAt = Clock::now();
            worker.Start(std::move(request), ticket);
        }
        // Wait for the tick to take it (or give up after a second).
        for (int wait = 0; wait < 100; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::lock_guard<std::mutex> lock(mutex);
            if (answered == ticket) break;
        }
    }
    ticking.store(false);
    tick.join();
    done.store(true);
    for (std::thread& t : busy) t.join();

    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&sorted](double q) {
        return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
    };
    std::printf("hints=%zu asked=%llu load=%ld p50_ms=%.1f p99_ms=%.1f max_ms=%.1f late_ticks=%ld worst_tick_late_ms=%.1f\n",
                sorted.size(), static_cast<unsigned long long>(ticket), load, at(0.5), at(0.99),
                sorted.empty() ? 0.0 : sorted.back(), lateTicks, worstLate);
    return 0;
}
