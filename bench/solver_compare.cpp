// The game's solver beside nested rollout policy adaptation (nrpa.h), the
// method of the research literature, at equal time on one thread each:
//   solver_compare [--positions bench/standard20.txt] [--first F] [--count N]
//                  [--mode advanced,standard] [--seconds 1,10,60] [--jobs 5]
//                  [--level 3] [--seed S]
// For each budget and scoring, every position of FILE (one a line of 225
// digits 1 to 5; F to F + N - 1 of them, counted from 1) is searched by both:
// `Solve` with one thread and the budget in milliseconds, and a search of
// the given level restarted until the same budget ends. --jobs searches run
// at once, each on a thread of its own, ours and the other taken in turn so
// that both see the same load. Every line is replayed by replay.h, which
// shares no code with either; an illegal line, or a score that differs from
// the replay's, is reported and the program exits with 1 after printing.
// --mode takes simple, advanced and standard; --seconds numbers above 0 (0.5
// is half a second).
// Per budget and scoring it prints each position's two scores and then
//   mode=advanced seconds=1 positions=20 ours_total=... nrpa_total=... lead_pct=... nrpa_playouts=...
// and last
//   positions=20 jobs=5 level=3 searches=... illegal=0 wrong_scores=0 worst_overrun_ms=...

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "nrpa.h"
#include "positionfile.h"
#include "replay.h"
#include "solver/solver.h"

namespace {

using research::Scoring;

struct Options {
    std::string Positions = "bench/standard20.txt";
    long First = 1;
    long Count = 0;
    std::vector<Scoring> Modes = {Scoring::Advanced, Scoring::Standard};
    std::vector<double> Seconds = {1, 10, 60};
    long Jobs = 5;
    long Level = 3;
    unsigned long Seed = 1;
};

const char* Name(Scoring scoring) {
    switch (scoring) {
        case Scoring::Simple: return "simple";
        case Scoring::Advanced: return "advanced";
        case Scoring::Standard: return "standard";
    }
    return "?";
}

brixel::GameMode ModeOf(Scoring scoring) {
    switch (scoring) {
        case Scoring::Simple: return brixel::GameMode::Simple;
        case Scoring::Advanced: return brixel::GameMode::Advanced;
        case Scoring::Standard: return brixel::GameMode::Standard;
    }
    return brixel::GameMode::Simple;
}

// Splits `text` at commas; false for an empty piece.
bool Pieces(const std::string& text, std::vector<std::string>& pieces) {
    pieces.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (pieces.back().empty()) return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

bool Number(const char* text, long low, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low;
}

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        std::vector<std::string> pieces;
        long number = 0;
        if (name == "--positions") {
            options.Positions = value;
        } else if (name == "--first" || name == "--count" || name == "--jobs" || name == "--level" ||
                   name == "--seed") {
            if (!Number(value.c_str(), name == "--count" || name == "--level" || name == "--seed" ? 0 : 1, number))
                return false;
            if (name == "--first") options.First = number;
            if (name == "--count") options.Count = number;
            if (name == "--jobs") options.Jobs = number;
            if (name == "--level") options.Level = number;
            if (name == "--seed") options.Seed = static_cast<unsigned long>(number);
        } else if (name == "--mode") {
            if (!Pieces(value, pieces)) return false;
            options.Modes.clear();
            for (const std::string& mode : pieces) {
                if (mode == "simple") {
                    options.Modes.push_back(Scoring::Simple);
                } else if (mode == "advanced") {
                    options.Modes.push_back(Scoring::Advanced);
                } else if (mode == "standard") {
                    options.Modes.push_back(Scoring::Standard);
                } else {
                    return false;
                }
            }
        } else if (name == "--seconds") {
            if (!Pieces(value, pieces)) return false;
            options.Seconds.clear();
            for (const std::string& piece : pieces) {
                char* end = nullptr;
                const double seconds = std::strtod(piece.c_str(), &end);
                if (*end != '\0' || !(seconds > 0) || seconds > 86400) return false;
                options.Seconds.push_back(seconds);
            }
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

bool ReadPositions(const Options& options, std::vector<research::Position>& positions) {
    std::vector<std::string> lines;
    if (!benchfiles::ReadPositionLines(options.Positions, "solver_compare", lines)) return false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto number = static_cast<long>(k) + 1;
        if (number < options.First || (options.Count > 0 && number >= options.First + options.Count)) continue;
        research::Position position{};
        for (std::size_t i = 0; i < position.size(); ++i) position[i] = static_cast<std::int8_t>(lines[k][i] - '0');
        positions.push_back(position);
    }
    if (positions.empty()) std::fprintf(stderr, "solver_compare: no positions chosen from %s\n", options.Positions.c_str());
    return !positions.empty();
}

struct Outcome {
    std::vector<std::int32_t> Line;
    std::int32_t Score = 0;
    std::int64_t Work = 0;  // positions valued (ours) or playouts
    double Milliseconds = 0;
};

Outcome SolveOurs(const research::Position& position, Scoring scoring, std::int64_t ms) {
    brixel::SolveRequest request;
    std::copy(position.begin(), position.end(), request.Position.Board);
    request.Mode = ModeOf(scoring);
    request.Threads = 1;
    request.Budget.Milliseconds = ms;
    const brixel::SolveResult result = brixel::Solve(request);
    return {result.Line, result.Score, result.Nodes, 0};
}

Outcome SolveOther(const research::Position& position, Scoring scoring, std::int64_t ms, const Options& options,
                   std::size_t index) {
    research::NrpaSettings settings;
    settings.Level = static_cast<std::int32_t>(options.Level);
    settings.Milliseconds = ms;
    settings.Seed = options.Seed * 1000003ULL + index;
    const research::NrpaResult result = research::SolveNrpa(position, scoring, settings);
    return {result.Line, result.Score, result.Playouts, 0};
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: solver_compare [--positions FILE] [--first F] [--count N] "
                     "[--mode simple,advanced,standard] [--seconds 1,10,60] [--jobs J] [--level L] [--seed S]\n");
        return 2;
    }
    std::vector<research::Position> positions;
    if (!ReadPositions(options, positions)) return 2;
    long illegal = 0;
    long wrong = 0;
    long searches = 0;
    double worstOverrun = 0;
    for (const double seconds : options.Seconds) {
        const auto ms = static_cast<std::int64_t>(std::llround(seconds * 1000));
        for (const Scoring scoring : options.Modes) {
            // Search 2k is ours on position k, 2k + 1 the other.
            std::vector<Outcome> outcomes(2 * positions.size());
            std::atomic<std::size_t> next{0};
            const auto work = [&] {
                for (std::size_t task; (task = next.fetch_add(1)) < outcomes.size();) {
                    const research::Position& position = positions[task / 2];
                    const auto start = std::chrono::steady_clock::now();
                    outcomes[task] = task % 2 == 0 ? SolveOurs(position, scoring, ms)
                                                   : SolveOther(position, scoring, ms, options, task / 2);
                    outcomes[task].Milliseconds =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                }
            };
            std::vector<std::thread> workers;
            for (long j = 1; j < std::min<long>(options.Jobs, static_cast<long>(outcomes.size())); ++j)
                workers.emplace_back(work);
            work();
            for (std::thread& worker : workers) worker.join();

            double totals[2] = {0, 0};
            std::int64_t playouts = 0;
            std::printf("%s, %g s a position (ours | nrpa level %ld):\n", Name(scoring), seconds, options.Level);
            for (std::size_t task = 0; task < outcomes.size(); ++task) {
                const Outcome& outcome = outcomes[task];
                const char* who = task % 2 == 0 ? "ours" : "nrpa";
                const research::ReplayResult replay = research::ReplayLine(positions[task / 2], scoring, outcome.Line);
                ++searches;
                if (!replay.Legal) {
                    ++illegal;
                    std::fprintf(stderr, "solver_compare: %s %g s position %zu: the line of %s is illegal: %s\n", Name(scoring),
                                 seconds, task / 2 + static_cast<std::size_t>(options.First), who, replay.Error.c_str());
                } else if (replay.Score != outcome.Score) {
                    ++wrong;
                    std::fprintf(stderr, "solver_compare: %s %g s position %zu: %s claims %d, the replay gives %d\n",
                                 Name(scoring), seconds, task / 2 + static_cast<std::size_t>(options.First), who,
                                 outcome.Score, replay.Score);
                }
                worstOverrun = std::max(worstOverrun, outcome.Milliseconds - static_cast<double>(ms));
                totals[task % 2] += replay.Score;
                if (task % 2 == 1) {
                    playouts += outcome.Work;
                    std::printf("  position %2zu: %8d | %8d  (%lld playouts)\n",
                                task / 2 + static_cast<std::size_t>(options.First), outcomes[task - 1].Score,
                                outcome.Score, static_cast<long long>(outcome.Work));
                }
            }
            const double lead = totals[1] > 0 ? 100.0 * (totals[0] - totals[1]) / totals[1] : 0.0;
            std::printf("mode=%s seconds=%g positions=%zu ours_total=%.0f nrpa_total=%.0f lead_pct=%.2f "
                        "nrpa_playouts=%lld\n",
                        Name(scoring), seconds, positions.size(), totals[0], totals[1], lead,
                        static_cast<long long>(playouts));
            std::fflush(stdout);
        }
    }
    std::printf("positions=%zu jobs=%ld level=%ld searches=%ld illegal=%ld wrong_scores=%ld worst_overrun_ms=%.1f\n",
                positions.size(), options.Jobs, options.Level, searches, illegal, wrong, worstOverrun);
    return illegal > 0 || wrong > 0 ? 1 : 0;
}
