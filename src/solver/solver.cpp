#include "solver/solver.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "rules/packedboard.h"

namespace brixel {
namespace {

using Clock = std::chrono::steady_clock;

// Widest beam: its candidate list, states and line records stay within 35 MB
// together (see Beam).
constexpr std::int32_t WidestBeam = 8192;
// A position has at most this many blocks to remove, and a game at most this
// many moves left: each removes two pieces or more.
constexpr std::size_t MostBlocks = BoardCells / 2;
// Positions one end repair may look at: it keeps a record of each (about
// 40 bytes), so that its memory stays within 10 MB.
constexpr std::int64_t MostRepairNodes = 250000;

// The threads of one search beside the calling one, started when work is
// first shared out and joined when the search ends. Work is shared out as
// numbered pieces, which the threads (the calling one among them) take in
// turn; each piece writes to places of its own, so what the pieces make
// together depends neither on which thread ran which nor on their number.
class Crew {
public:
    // `onStart`, if set, runs first on each thread started.
    Crew(std::int32_t threads, std::function<void()> onStart) : wanted_(threads - 1), onStart_(std::move(onStart)) {}
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    ~Crew() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    // The threads work is shared among, the calling one among them: those
    // asked for, less any that could not be started (they are started at
    // the first call).
    std::int32_t Count() {
        if (!started_) Start();
        return static_cast<std::int32_t>(threads_.size()) + 1;
    }
    // True when there are other threads to share work with.
    bool Shared() { return wanted_ > 0 && Count() > 1; }

    // Runs work(piece) for every piece from 0 to count - 1 and returns once
    // all have run. A thread that could not be started leaves its share to
    // the others: the calling thread alone runs every piece if need be.
    void Run(std::int32_t count, const std::function<void(std::int32_t)>& work) {
        if (!Shared()) {
            for (std::int32_t piece = 0; piece < count; ++piece) work(piece);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work_ = &work;
            count_ = count;
            next_.store(0, std::memory_order_relaxed);
            ++generation_;
        }
        wake_.notify_all();
        for (std::int32_t piece; (piece = next_.fetch_add(1, std::memory_order_relaxed)) < count;) work(piece);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        // A thread that wakes from now on finds no work and waits again.
        work_ = nullptr;
    }

private:
    void Start() {
        started_ = true;
        for (std::int32_t i = 0; i < wanted_; ++i) {
            try {
                threads_.emplace_back([this] { Loop(); });
            } catch (const std::system_error&) {
                // No more threads to be had (a browser without them among
                // others): the search goes on with those it has.
                break;
            }
        }
    }

    void Loop() {
        if (onStart_) onStart_();
        std::unique_lock<std::mutex> lock(mutex_);
        std::uint64_t seen = 0;
        while (true) {
            wake_.wait(lock, [this, &seen] { return quit_ || generation_ != seen; });
            if (quit_) return;
            seen = generation_;
            if (work_ == nullptr) continue;
            const std::function<void(std::int32_t)>& work = *work_;
            const std::int32_t count = count_;
            ++busy_;
            lock.unlock();
            for (std::int32_t piece; (piece = next_.fetch_add(1, std::memory_order_relaxed)) < count;) work(piece);
            lock.lock();
            if (--busy_ == 0) done_.notify_all();
        }
    }

    const std::int32_t wanted_;
    const std::function<void()> onStart_;
    bool started_ = false;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(std::int32_t)>* work_ = nullptr;
    std::int32_t count_ = 0;
    std::atomic<std::int32_t> next_{0};
    std::int32_t busy_ = 0;
    std::uint64_t generation_ = 0;
    bool quit_ = false;
};

// Threads a request asks for in effect: the default for 0, at most
// `MostSolveThreads`.
std::int32_t ThreadsFor(const SolveRequest& request) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads, where starting one would abort.
    static_cast<void>(request);
    return 1;
#else
    if (request.Threads <= 0) return DefaultSolveThreads();
    return std::min(request.Threads, MostSolveThreads);
#endif
}

// Keeps the budget and the best line; every valued position passes here.
class Search {
public:
    explicit Search(const SolveRequest& request)
        : request_(request),
          start_(Clock::now()),
          timeLimit_(TimeLimit(request.Budget.Milliseconds)),
          crew_(ThreadsFor(request), request.OnThreadStart) {}

    // The threads to share work with.
    Crew& Threads() { return crew_; }

    // True once the search is cancelled or out of time; unlike Step and
    // Poll it changes nothing, so that any thread may ask. `clock` false
    // skips the clock (reading it costs more than a position).
    bool Halted(bool clock) const {
        const SolveBudget& budget = request_.Budget;
        if (budget.Cancel && budget.Cancel->load(std::memory_order_relaxed)) return true;
        return clock && budget.Milliseconds > 0 && Clock::now() - start_ >= timeLimit_;
    }

    // False once the budget is spent or the search cancelled; counts one position.
    bool Step() {
        ++result_.Nodes;
        if (stopped_) return false;
        const SolveBudget& budget = request_.Budget;
        if (budget.Nodes > 0 && result_.Nodes >= budget.Nodes) stopped_ = true;
        if (budget.Cancel && budget.Cancel->load(std::memory_order_relaxed)) stopped_ = true;
        if ((result_.Nodes & 63) == 0) OutOfTime();
        return !stopped_;
    }

    // The same without counting a position, for long stretches of work
    // between positions (ordering and advancing a wide beam): false once the
    // time is up or the search cancelled. A budget of positions alone never
    // stops here, so such searches stay deterministic.
    bool Poll() {
        if (stopped_) return false;
        const SolveBudget& budget = request_.Budget;
        if (budget.Cancel && budget.Cancel->load(std::memory_order_relaxed)) stopped_ = true;
        OutOfTime();
        return !stopped_;
    }

    bool Stopped() const { return stopped_; }
    std::int64_t Nodes() const { return result_.Nodes; }
    std::int64_t Microseconds() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
    }
    void Stop() { stopped_ = true; }

    // Counts `count` positions at once, as many calls of Step would, where
    // none of them could stop the search (see CanTake).
    void Take(std::int64_t count) { result_.Nodes += count; }
    // True when `count` more positions leave the budget of positions
    // unspent and the search is neither stopped, cancelled nor out of time:
    // Step would count them all without stopping.
    bool CanTake(std::int64_t count) const {
        if (stopped_ || Halted(true)) return false;
        const std::int64_t nodes = request_.Budget.Nodes;
        return nodes <= 0 || result_.Nodes + count < nodes;
    }

    // The search goes on in parts, each from a position of its own along
    // the lines (see Solve); a line is offered when it is the best of its
    // part so far, and becomes the answer when it is the best of all.
    bool Improves(std::int32_t score) const { return !partFound_ || score > partScore_; }

    void Offer(std::int32_t score, const std::vector<std::int32_t>& line) {
        if (!Improves(score)) return;
        partFound_ = true;
        partScore_ = score;
        partLine_ = line;
        if (found_ && score <= result_.Score) return;
        found_ = true;
        result_.Score = score;
        result_.Line = line;
        if (request_.OnBetter) request_.OnBetter(result_);
    }

    // Forgets the best line of the part before.
    void BeginPart() {
        partFound_ = false;
        partScore_ = 0;
        partLine_.clear();
    }
    // The best line of this part, from the search's position; empty before
    // the first.
    const std::vector<std::int32_t>& PartLine() const { return partLine_; }
    // Its score; 0 before the first.
    std::int32_t PartScore() const { return partScore_; }

    SolveResult& Result() { return result_; }
    const SolveRequest& Request() const { return request_; }

private:
    // `ms` milliseconds on the clock's scale; a budget longer than the clock
    // counts (about 292 years) is the longest it counts, which never ends the
    // search.
    static Clock::duration TimeLimit(std::int64_t ms) {
        using Milliseconds = std::chrono::milliseconds;
        const auto longest = std::chrono::duration_cast<Milliseconds>(Clock::duration::max()).count();
        if (ms > longest) return Clock::duration::max();
        return std::chrono::duration_cast<Clock::duration>(Milliseconds(ms));
    }

    void OutOfTime() {
        if (request_.Budget.Milliseconds > 0 && Clock::now() - start_ >= timeLimit_) stopped_ = true;
    }

    const SolveRequest& request_;
    Clock::time_point start_;
    Clock::duration timeLimit_;
    Crew crew_;
    SolveResult result_;
    bool found_ = false;
    bool stopped_ = false;
    std::vector<std::int32_t> partLine_;
    std::int32_t partScore_ = 0;
    bool partFound_ = false;
};

std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// The bits of every colour give the whole board: where each piece is and
// its colour.
std::uint64_t HashBits(const std::uint64_t (&bits)[ColourCount][BoardSide / 4 + 1]) {
    // A chain of its own for each colour, so that the processor works on the
    // five at once.
    constexpr std::uint64_t Odd = 0x632be59bd9b4e019ULL;
    std::uint64_t h = 0;
    for (std::int32_t k = 0; k < ColourCount; ++k) {
        std::uint64_t chain = 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(k + 1);
        for (const std::uint64_t word : bits[k]) chain = std::rotl((chain ^ word) * Odd, 29);
        h = std::rotl(h, 13) ^ chain;
    }
    return Mix(h);
}

std::uint64_t HashBoard(const PackedBoard& board) { return HashBits(board.Bits); }

bool HasMove(const BlockMap& map) { return map.Count > map.Singles; }

// "Advanced" and the standard scoring: points grow faster than a block's
// size, so a line keeps one colour for a last block of all its pieces (see
// Promise). "Simple" pays for clearing the board instead.
bool KeepsAColour(GameMode mode) { return mode == GameMode::Advanced || mode == GameMode::Standard; }
bool HasMove(const BoardFigures& figures) { return figures.HasMove; }

// How positions are valued in one search.
struct Valuation {
    GameMode Mode = GameMode::Simple;
    // "Advanced" and standard ("Advanced" below stands for both where it
    // speaks of the kept colour): what each block of the kept colour beyond its first costs
    // (see Promise), fixed for the search from the position it starts at.
    std::int64_t StrayCharge = 0;
    // "Advanced": the pieces of the other colours at the start, at least 1.
    std::int64_t OtherPieces = 1;
    // "Advanced": a colour never kept (see Plan), or -1.
    std::int32_t PassedOver = -1;
};

// "Advanced": an offset of up to 2 048 points either way (the low
// `JitterBits` of a position's tie-break, centred), added to its value; in
// the standard scoring, whose scores are some twenty times smaller, up to 64
// (measured over the 20 standard positions at 1, 2 and 5 million positions:
// 1.5 % above an offset of 1 on the whole, 8 and 256 lower). A beam's result hangs much on
// which of nearly equal positions it keeps early, so beams that break such
// near-ties differently (another salt, another opening) find different lines,
// and the search keeps the best of them. The same board, the same offset.
// Measured at fixed position budgets over numbered boards: 3.7 % higher at
// 0.2 million positions, 0.7 % at 7 million; 1 000 to 4 000 points are
// alike, 12 000 lower. (A mask, not a remainder: 1.5 % faster searches.)
std::int64_t Jittered(GameMode mode, std::int64_t value, std::uint64_t tieBreak) {
    if (!KeepsAColour(mode)) return value;
    const std::int32_t jitterBits = mode == GameMode::Advanced ? 12 : 7;
    const std::uint64_t Mask = (std::uint64_t{1} << jitterBits) - 1;
    return value + static_cast<std::int64_t>((tieBreak >> 11) & Mask) - static_cast<std::int64_t>(Mask / 2 + 1);
}

// "Advanced": which colour a search keeps for the last block. The most
// numerous is best on most boards, but on about a quarter of numbered boards
// another colour does better, often by far (its pieces join where the most
// numerous colour's never do).
enum class Plan {
    // The most numerous colour of each position.
    KeepMost,
    // The same among the colours other than the most numerous at the start.
    KeepAnother,
};
constexpr std::int32_t PlanCount = 2;

// The most numerous colour but `passedOver` (the first of equals).
std::int32_t MostNumerous(const std::int32_t (&colourPieces)[ColourCount], std::int32_t passedOver = -1) {
    std::int32_t most = passedOver == 0 ? 1 : 0;
    for (std::int32_t k = most + 1; k < ColourCount; ++k) {
        if (k != passedOver && colourPieces[k] > colourPieces[most]) most = k;
    }
    return most;
}

Valuation ValuationFor(GameMode mode, const PackedBoard& root, Plan plan) {
    const std::int32_t passedOver = plan == Plan::KeepAnother ? MostNumerous(root.ColourPieces) : -1;
    const std::int64_t kept = root.ColourPieces[MostNumerous(root.ColourPieces, passedOver)];
    // Measured: from 40 to 100 % the lines are alike; from about 150 % the
    // search gives up pieces of the kept colour to be rid of its blocks.
    // The charge is that share of what one more piece adds to the kept
    // colour's last block: about kept^2 in "Advanced", 2 kept in standard.
    constexpr std::int64_t StrayWeightPercent = 60;
    const std::int64_t margin = mode == GameMode::Standard ? 2 * kept : kept * kept;
    return {mode, StrayWeightPercent * margin / 100, std::max<std::int64_t>(root.PieceCount - kept, 1), passedOver};
}

// "Advanced": the colour kept for the last block, the most numerous but the
// one passed over (the first of equals).
std::int32_t KeptColour(const Valuation& valuation, const BoardBits& board) {
    return MostNumerous(board.ColourPieces, valuation.PassedOver);
}

// What Promise needs of a board: in "Advanced" the regions of the kept
// colour alone. Returns the kept colour in "Advanced", else -1.
std::int32_t CountFigures(const Valuation& valuation, const BoardBits& board, BoardFigures& figures) {
    if (valuation.Mode == GameMode::Simple) {
        CountFigures(board, figures);
        return -1;
    }
    const std::int32_t kept = KeptColour(valuation, board);
    CountFigures(board, kept, figures);
    return kept;
}

// What a position promises beyond the points already made; only positions
// after the same number of moves are compared. The weights were found by
// measurement over numbered boards at fixed position budgets.
// `kept` as CountFigures returns it.
std::int64_t Promise(const Valuation& valuation, const BoardBits& board, std::int32_t kept,
                     const BoardFigures& figures) {
    if (valuation.Mode == GameMode::Simple) {
        // Clearing the board is worth far more than any piece, and every move
        // costs 500 of the clear bonus: each block still on the board needs
        // a move unless it is joined to another first, a lone piece makes
        // clearing harder and a colour down to one piece makes it impossible.
        constexpr std::int64_t PerBlock = 1000;
        constexpr std::int64_t PerLonePiece = 400;
        constexpr std::int64_t PerLastPiece = 20000;
        std::int64_t value = -PerLonePiece * figures.Singles;
        for (std::int32_t k = 0; k < ColourCount; ++k) {
            value -= PerBlock * figures.Regions[k];
            if (board.ColourPieces[k] == 1) value -= PerLastPiece;
        }
        return value;
    }
    // "Advanced": points grow with the cube of a block, so the best lines
    // keep the most numerous colour for one last block of all its pieces,
    // which the other colours' removal joins: each of its pieces is worth
    // about the square of its count there, far more than any other block.
    // Its blocks still apart and the other colours' lone pieces (which may
    // never leave and keep it apart) are charged at fixed prices, so that no
    // line gains by giving up pieces of the kept colour to lower a charge.
    // Late in the game blocks of the kept colour still apart seldom join:
    // once more than `LateShare` of the other colours' pieces are gone, its
    // worth moves from one block of all its pieces towards the points of its
    // blocks as they stand, all the way when the other colours are gone.
    // Measured at fixed position budgets: best from 60 to 70 % (2 to 3 %
    // above the fixed worth), 1 % lower at half and 3 % at 80 %.
    // The standard scoring takes the same shape at its own scale: a lone
    // piece costs the same share (a thirtieth) of a typical last block.
    // Measured over the 20 standard positions at 2 million positions: 60 and
    // a stray charge of 60 % the best of those tried (20 to 150; 30 to
    // 250 %).
    const bool standard = valuation.Mode == GameMode::Standard;
    const std::int64_t PerOtherLonePiece = standard ? 60 : 1000;
    constexpr double LateShare = 0.7;
    const std::int64_t n = board.ColourPieces[kept];
    auto keptWorth = static_cast<double>(ScoreForBlock(n, valuation.Mode));
    if (figures.Regions[kept] > 1) {
        const double gone = 1.0 - static_cast<double>(board.PieceCount - n) / static_cast<double>(valuation.OtherPieces);
        if (gone > LateShare) {
            const double late = (gone - LateShare) / (1.0 - LateShare);
            const double asTheyStand =
                standard ? StandardOfBlocks(board.Colours[kept]) : CubesOfBlocks(board.Colours[kept]);
            keptWorth += late * (asTheyStand - keptWorth);
        }
    }
    return static_cast<std::int64_t>(keptWorth) - valuation.StrayCharge * (figures.Regions[kept] - 1) -
           PerOtherLonePiece * (figures.Singles - figures.ColourSingles[kept]);
}

// Paces the beams to the budget. A wider beam finds better lines, and a run
// cut short by the budget is lost, so the widths double (an answer early,
// and the cost of a width measured) until the rest of the budget no longer
// holds much more than the next doubling; the last run then takes as wide a
// beam as the rest is expected to hold. The cost of a run grows about as its
// width, but not exactly, and the speed varies: a run narrows its beam for
// its remaining moves when, by the moves of the run before it, it would not
// end within the budget.
// With a budget of positions alone the widths depend only on positions
// counted, so the search stays deterministic; with a time budget they follow
// the speed measured.
class Pace {
public:
    // `widest`: the widest beam it paces to, WidestBeam or less.
    Pace(const Search& search, const SolveRequest& request, std::int32_t widest = WidestBeam)
        : search_(search), budget_(request.Budget), simple_(request.Mode == GameMode::Simple), widest_(widest) {}

    std::int32_t Widest() const { return widest_; }

    bool Bounded() const { return budget_.Nodes > 0 || budget_.Milliseconds > 0; }

    // Paces to the first `share` (0 to 1) of the whole budget: the rest is
    // kept for later work.
    void Limit(double share) { share_ = share; }

    // Positions the rest of the budget is expected to hold, at the speed so
    // far; very many without a limit.
    std::int64_t NodesLeft() const {
        const std::int64_t nodes = search_.Nodes();
        std::int64_t left = VeryMany;
        if (budget_.Nodes > 0) left = Count(share_ * static_cast<double>(budget_.Nodes)) - nodes;
        if (budget_.Milliseconds > 0) {
            const auto spent = std::max<std::int64_t>(search_.Microseconds(), 1);
            const double perMicrosecond = static_cast<double>(nodes) / static_cast<double>(spent);
            const double microsecondsLeft = share_ * (static_cast<double>(budget_.Milliseconds) * 1000.0) -
                                            static_cast<double>(spent);
            left = std::min(left, Count(perMicrosecond * microsecondsLeft));
        }
        return std::max<std::int64_t>(left, 0);
    }

    // The width after a run of `width` that valued `runNodes` positions; 0
    // ends the search.
    std::int32_t Next(std::int32_t width, std::int64_t runNodes) const {
        const std::int32_t doubled = std::min(width * 2, widest_);
        // Without a limit of nodes or time the search ends after the first
        // run of the widest beam.
        if (!Bounded()) return width == widest_ ? 0 : doubled;
        std::int64_t left = NodesLeft();
        if (left <= 0 || runNodes <= 0) return doubled;
        // In "Simple" mode some of the rest is kept for the end repair of
        // the last run's line.
        if (simple_) left -= std::min(left / 10, MostRepairNodes);
        const double fits = static_cast<double>(left) * 0.95 * width / static_cast<double>(runNodes);
        // While the rest holds the next doubling and three times more after
        // it, doubling loses little of the last run's width.
        if (fits >= 8.0 * width || fits >= 2.0 * widest_) return doubled;
        return static_cast<std::int32_t>(std::clamp(fits, 1.0, static_cast<double>(widest_)));
    }

private:
    static constexpr std::int64_t VeryMany = std::numeric_limits<std::int64_t>::max() / 2;

    // `positions` as a count, at most VeryMany (budgets near the largest
    // count give more than it holds).
    static std::int64_t Count(double positions) {
        return positions < static_cast<double>(VeryMany) ? static_cast<std::int64_t>(positions) : VeryMany;
    }

    const Search& search_;
    const SolveBudget& budget_;
    bool simple_;
    std::int32_t widest_;
    double share_ = 1.0;
};

// Where a beam starts: the search's position after `Moves` (cells, as in a
// line) that made `Points`.
struct Opening {
    PackedBoard Board;
    std::vector<std::int32_t> Moves;
    std::int32_t Points = 0;
};

// `base` followed by the moves of `line` (from the search's position, so
// beginning with base's moves) up to the first `count`.
Opening OpeningOf(const Opening& base, const std::vector<std::int32_t>& line, std::size_t count, GameMode mode) {
    Opening opening = base;
    PackedBoard next;
    for (std::size_t i = base.Moves.size(); i < count && i < line.size(); ++i) {
        const std::int32_t cell = line[i];
        const std::int32_t size = RemoveBlockAt(opening.Board, cell % BoardSide, BoardSide - 1 - cell / BoardSide, next);
        opening.Points += ScoreForBlock(size, mode);
        opening.Board = next;
        opening.Moves.push_back(cell);
    }
    return opening;
}

// The positions a run valued at each move, for each position its beam kept
// before that move (its width then).
struct RunProfile {
    std::vector<double> NodesPerWidth;
};

// One beam search over the rest of the game: after each move only the
// `width` most promising distinct positions are kept.
class Beam {
public:
    // From `opening` of the search's position `root` (which the valuation
    // follows); `previous`, the run before this one from the same opening,
    // if any: its moves pace this one.
    Beam(Search& search, const Pace& pace, const RunProfile* previous, const PackedBoard& root,
         const Opening& opening, std::int32_t width, std::uint64_t salt, Plan plan)
        : search_(search),
          pace_(pace),
          previous_(previous),
          opening_(opening),
          valuation_(ValuationFor(search.Request().Mode, root, plan)),
          width_(width),
          salt_(salt) {
        // Each vector gets its bound at once, so that none outgrows it by
        // doubling: at the widest beam 21 MB of candidates (24 bytes each),
        // 7 MB of line records and 7 MB of states (MB of 2^20 bytes).
        const auto kept = static_cast<std::size_t>(width);
        candidates_.reserve(kept * MostBlocks);
        lines_.reserve(kept * MostBlocks);
        states_.reserve(kept);
        next_.reserve(kept);
        states_.push_back({opening.Board, opening.Points, -1});
    }

    // True after a run that kept every distinct position: it has seen every
    // line, so a wider beam finds nothing better.
    bool Complete() const { return complete_ && !search_.Stopped(); }

    // The positions it valued at each move.
    RunProfile& Profile() { return profile_; }

    // The best score of the lines it ended, 0 before the first.
    std::int32_t Best() const { return best_; }

    void Run() {
        const auto movesBefore = search_.Request().MovesMade + static_cast<std::int32_t>(opening_.Moves.size());
        auto scratch = std::make_unique<Scratch>();
        std::int32_t moves = 0;
        while (!states_.empty() && !search_.Stopped()) {
            ++moves;
            candidates_.clear();
            const std::int64_t nodesBefore = search_.Nodes();
            const std::int32_t movesAfter = movesBefore + moves;
            if (search_.Threads().Shared() && states_.size() >= SharedStates) {
                ExpandShared(movesAfter);
            } else {
                for (std::int32_t s = 0; s < static_cast<std::int32_t>(states_.size()); ++s) {
                    const bool whole = Expand(
                        s, movesAfter, *scratch, [this] { return search_.Step(); },
                        [this, s](std::int32_t total, std::uint8_t cell) { End(s, total, cell); },
                        [this](const Candidate& c) { candidates_.push_back(c); });
                    if (!whole || search_.Stopped()) break;
                }
            }
            if (search_.Stopped()) break;
            profile_.NodesPerWidth.push_back(static_cast<double>(search_.Nodes() - nodesBefore) / width_);
            KeepPace(profile_.NodesPerWidth.size());
            try {
                Select();
            } catch (const Interrupted&) {
                break;
            }
            Advance();
        }
    }

private:
    struct State {
        PackedBoard Board;
        std::int32_t Score;
        // Index of the last move's record in lines_; -1 at the root.
        std::int32_t Line;
    };
    // 24 bytes: the widest beam writes and orders some hundred thousand a
    // move.
    struct Candidate {
        // Left unset: a shared expansion makes room for a move's candidates
        // at once, which every piece then writes.
        Candidate() {}  // not "= default", which resize() would zero
        Candidate(std::int64_t value, std::uint64_t tieBreak, std::int32_t parent, std::uint8_t block,
                  std::uint8_t firstCell)
            : Value(value), TieBreak(tieBreak), Parent(parent), Block(block), FirstCell(firstCell) {}
        std::int64_t Value;
        // Mixed from the board's hash with the run's salt, one to one: the
        // same board, the same tie-break.
        std::uint64_t TieBreak;
        std::int32_t Parent;
        std::uint8_t Block;
        // As BlockMap::Block: the parent's board need not be labelled again.
        std::uint8_t FirstCell;
    };
    struct LineRecord {
        std::int32_t Previous;
        std::uint8_t Cell;
    };
    // What valuing the children of a state works in, one for each thread.
    struct Scratch {
        BlockMap Map;
        BoardFigures Figures;
        BoardBits Child;
    };
    // A line that ended (no move left) among a piece's positions: the
    // position's number in the piece, the line's score, its parent state and
    // last move.
    struct Ending {
        std::int32_t Node;
        std::int32_t Total;
        std::int32_t State;
        std::uint8_t Cell;
    };
    // What one piece of a shared expansion made: its candidates in a place
    // of their own in candidates_ (PieceStates * MostBlocks from the
    // piece's first), in the order one thread would have made them.
    struct Piece {
        // Positions valued.
        std::int32_t Nodes = 0;
        std::int32_t Candidates = 0;
        // Stopped by a cancel or the clock before its last state.
        bool Cut = false;
        std::vector<Ending> Endings;
    };
    // States in one piece of a shared expansion, and the fewest states for
    // which the work is shared out (fewer are valued in some microseconds).
    static constexpr std::int32_t PieceStates = 16;
    static constexpr std::size_t SharedStates = 4 * PieceStates;
    // Positions between two looks at the clock in a piece.
    static constexpr std::int32_t kNodesPerClock = 64;
    // Thrown out of an ordering of the candidates when the search stops in
    // its middle: ordering the widest beam's candidates takes milliseconds,
    // longer than a cancel may wait. The candidates are left in some order;
    // the beam ends without using them.
    struct Interrupted {};
    // Comparisons between two looks at the cancel flag and the clock: some
    // tens of microseconds.
    static constexpr std::uint32_t kComparisonsPerPoll = 4096;
    // Candidates advanced between two looks (about a microsecond each).
    static constexpr std::size_t kAdvancesPerPoll = 256;

    // The `width` best candidates with distinct boards, chosen by a total
    // order so that the choice does not depend on the algorithm; they are
    // left in no particular order.
    void Select() {
        std::uint32_t comparisons = 0;
        const auto better = [this, &comparisons](const Candidate& a, const Candidate& b) {
            if (++comparisons % kComparisonsPerPoll == 0 && !search_.Poll()) throw Interrupted{};
            if (a.Value != b.Value) return a.Value > b.Value;
            if (a.TieBreak != b.TieBreak) return a.TieBreak < b.TieBreak;
            if (a.Parent != b.Parent) return a.Parent < b.Parent;
            return a.Block < b.Block;
        };
        // A wide beam has tens of times more candidates than it keeps: those
        // below a value that about four times the width reach are set apart
        // first, at one comparison each, and looked at only if the front
        // holds too few distinct boards.
        const auto width = static_cast<std::ptrdiff_t>(width_);
        const auto spare = 4 * width;
        const auto all = static_cast<std::ptrdiff_t>(candidates_.size());
        const auto begin = candidates_.begin();
        std::ptrdiff_t front = all;
        if (all > spare) {
            const std::int64_t threshold = ValueReachedBy(spare);
            front = std::partition(begin, candidates_.end(),
                                   [threshold](const Candidate& c) { return c.Value >= threshold; }) -
                    begin;
            // A sample that missed (or many equal values): the best `spare`
            // by the order, so that the table of boards stays small.
            if (front < 2 * width || front > 2 * spare) {
                const auto among = front < 2 * width ? candidates_.end() : begin + front;
                std::nth_element(begin, begin + spare, among, better);
                front = spare;
            }
        }
        // The same board reached by two orders of the same moves counts once,
        // by its best candidate: with the same board the same value means the
        // same score. A candidate set apart is worse than every one in front.
        StartBoards(front);
        std::ptrdiff_t kept = 0;
        std::ptrdiff_t scanned = 0;
        const auto keep = [&](std::ptrdiff_t end) {
            for (; scanned < end; ++scanned) {
                if (2 * (kept + 1) > static_cast<std::ptrdiff_t>(seen_.size())) GrowBoards(2 * (kept + 1), kept);
                const Candidate c = candidates_[static_cast<std::size_t>(scanned)];
                std::uint32_t& index = BoardSlot(c.TieBreak);
                if (index == 0) {
                    candidates_[static_cast<std::size_t>(kept)] = c;
                    index = static_cast<std::uint32_t>(++kept);
                } else if (better(c, candidates_[index - 1])) {
                    candidates_[index - 1] = c;
                }
            }
        };
        keep(front);
        // Too many duplicates in front: the best `spare` of the rest next,
        // each worse than every candidate before it.
        while (kept < width && scanned < all) {
            const std::ptrdiff_t next = std::min(scanned + spare, all);
            std::nth_element(begin + scanned, begin + next, candidates_.end(), better);
            keep(next);
        }
        if (kept > width) {
            // A distinct position left out makes the run no longer cover
            // every line.
            complete_ = false;
            std::nth_element(candidates_.begin(), candidates_.begin() + width, candidates_.begin() + kept, better);
            kept = width;
        }
        // Candidates never looked at may hold boards not kept.
        for (std::ptrdiff_t i = scanned; i < all && complete_; ++i) {
            if (BoardSlot(candidates_[static_cast<std::size_t>(i)].TieBreak) == 0) complete_ = false;
        }
        candidates_.resize(static_cast<std::size_t>(kept));
    }

    // A table of boards (by tie-break, one to one with the board) for
    // `count` candidates: each slot holds the board's key and the index + 1
    // of its candidate, 0 while free.
    void StartBoards(std::ptrdiff_t count) {
        std::size_t slots = 16;
        while (slots < 2 * static_cast<std::size_t>(count)) slots *= 2;
        seen_.assign(slots, 0);
        seenIndex_.assign(slots, 0);
    }

    // The table made larger for `count` boards, holding the first `kept`.
    void GrowBoards(std::ptrdiff_t count, std::ptrdiff_t kept) {
        StartBoards(count);
        for (std::ptrdiff_t i = 0; i < kept; ++i) {
            BoardSlot(candidates_[static_cast<std::size_t>(i)].TieBreak) = static_cast<std::uint32_t>(i + 1);
        }
    }

    // The index slot of a board's key; a free slot is claimed for the key.
    std::uint32_t& BoardSlot(std::uint64_t tieBreak) {
        const std::uint64_t key = tieBreak | 1;
        const std::size_t mask = seen_.size() - 1;
        std::size_t slot = key & mask;
        while (seen_[slot] != 0 && seen_[slot] != key) slot = (slot + 1) & mask;
        seen_[slot] = key;
        return seenIndex_[slot];
    }

    // A value that about `reach` of the candidates (fewer than half) have or
    // pass, from an even sample of them.
    std::int64_t ValueReachedBy(std::ptrdiff_t reach) {
        const std::size_t count = candidates_.size();
        const std::size_t taken = std::min<std::size_t>(count, 1024);
        sample_.resize(taken);
        for (std::size_t i = 0; i < taken; ++i) sample_[i] = candidates_[i * count / taken].Value;
        const std::size_t rank = std::min(taken - 1, static_cast<std::size_t>(reach) * taken / count);
        std::nth_element(sample_.begin(), sample_.begin() + static_cast<std::ptrdiff_t>(rank), sample_.end(),
                         std::greater<>());
        return sample_[rank];
    }

    // Narrows the beam for the moves after the `movesDone` first when, by
    // the positions the run before valued at those moves (as many more as
    // this run is wider), they would not end within the budget.
    void KeepPace(std::size_t movesDone) {
        if (previous_ == nullptr || !pace_.Bounded()) return;
        double perWidth = 0;
        for (std::size_t m = movesDone; m < previous_->NodesPerWidth.size(); ++m) {
            perWidth += previous_->NodesPerWidth[m];
        }
        const double expected = perWidth * width_;
        const double left = static_cast<double>(pace_.NodesLeft());
        if (expected > left) width_ = std::max(1, static_cast<std::int32_t>(width_ * (left / expected)));
    }

    // Values each child of state `s` after `movesAfter` moves of the game:
    // for each block of two pieces or more, visit() first (false ends the
    // state there: false is returned), then end(total, cell) for a child
    // without a move, else keep(candidate).
    template <typename Visit, typename Ended, typename Keep>
    bool Expand(std::int32_t s, std::int32_t movesAfter, Scratch& scratch, Visit&& visit, Ended&& end,
                Keep&& keep) const {
        const GameMode mode = search_.Request().Mode;
        const State& state = states_[s];
        BlockMap& map = scratch.Map;
        FindBlocks(state.Board, map);
        for (std::int32_t b = 0; b < map.Count; ++b) {
            const BlockMap::Block& block = map.Blocks[b];
            if (block.Size < 2) continue;
            if (!visit()) return false;
            RemoveBlockBits(state.Board, map, b, scratch.Child);
            const std::int32_t kept = CountFigures(valuation_, scratch.Child, scratch.Figures);
            const std::int32_t score = state.Score + ScoreForBlock(block.Size, mode);
            if (!HasMove(scratch.Figures)) {
                end(score + EndBonus(mode, scratch.Child.PieceCount, movesAfter), block.FirstCell);
                continue;
            }
            const std::uint64_t tieBreak = Mix(HashBits(scratch.Child.Colours) ^ salt_);
            keep(Candidate{Jittered(mode, score + Promise(valuation_, scratch.Child, kept, scratch.Figures), tieBreak),
                           tieBreak, s, static_cast<std::uint8_t>(b), block.FirstCell});
        }
        return true;
    }

    // A line of state `s` ended with `cell`, scoring `total`.
    void End(std::int32_t s, std::int32_t total, std::uint8_t cell) {
        best_ = std::max(best_, total);
        if (search_.Improves(total)) search_.Offer(total, LineOf(states_[s].Line, cell));
    }

    // The expansion of every state shared out among the search's threads in
    // pieces of PieceStates states, then taken in as one thread would have
    // made it: the same candidates in the same order, each position counted
    // by Step and each ended line offered where that thread would have, so
    // that a budget of positions stops at the same position and the line
    // found is the same whatever the number of threads. (A piece runs on
    // past the budget: at most one move's work is lost.)
    void ExpandShared(std::int32_t movesAfter) {
        const auto stateCount = static_cast<std::int32_t>(states_.size());
        const std::int32_t pieceCount = (stateCount + PieceStates - 1) / PieceStates;
        const std::size_t room = static_cast<std::size_t>(PieceStates) * MostBlocks;
        // Within the reserve: there are never more states than the width
        // the beam started with.
        candidates_.resize(static_cast<std::size_t>(stateCount) * MostBlocks);
        if (pieces_.size() < static_cast<std::size_t>(pieceCount)) pieces_.resize(static_cast<std::size_t>(pieceCount));
        const std::function<void(std::int32_t)> work = [&](std::int32_t p) {
            Piece& piece = pieces_[static_cast<std::size_t>(p)];
            piece.Endings.clear();
            Candidate* out = candidates_.data() + static_cast<std::size_t>(p) * room;
            // Counted here and stored once: the pieces' records share cache
            // lines, which the threads would otherwise pass to and fro.
            std::int32_t nodes = 0;
            std::int32_t made = 0;
            bool cut = false;
            Scratch scratch;
            const std::int32_t last = std::min(stateCount, (p + 1) * PieceStates);
            for (std::int32_t s = p * PieceStates; s < last && !cut; ++s) {
                Expand(
                    s, movesAfter, scratch,
                    [&] {
                        cut = search_.Halted(nodes % kNodesPerClock == 0);
                        if (!cut) ++nodes;
                        return !cut;
                    },
                    [&](std::int32_t total, std::uint8_t cell) {
                        piece.Endings.push_back({nodes - 1, total, s, cell});
                    },
                    [&](const Candidate& c) { out[made++] = c; });
            }
            piece.Nodes = nodes;
            piece.Candidates = made;
            piece.Cut = cut;
        };
        search_.Threads().Run(pieceCount, work);
        std::size_t count = 0;
        for (std::int32_t p = 0; p < pieceCount && !search_.Stopped(); ++p) {
            const Piece& piece = pieces_[static_cast<std::size_t>(p)];
            const std::size_t from = static_cast<std::size_t>(p) * room;
            if (!piece.Cut && search_.CanTake(piece.Nodes)) {
                // No position of the piece can stop the search: its
                // positions counted and its candidates moved at once, each
                // ended line offered after the positions before it.
                std::int32_t counted = 0;
                for (const Ending& e : piece.Endings) {
                    search_.Take(e.Node + 1 - counted);
                    counted = e.Node + 1;
                    End(e.State, e.Total, e.Cell);
                }
                search_.Take(piece.Nodes - counted);
                // Never ahead of its source: earlier pieces made no more
                // than their room.
                const auto begin = candidates_.begin() + static_cast<std::ptrdiff_t>(from);
                std::copy(begin, begin + piece.Candidates, candidates_.begin() + static_cast<std::ptrdiff_t>(count));
                count += static_cast<std::size_t>(piece.Candidates);
                continue;
            }
            std::size_t taken = 0;
            std::size_t ending = 0;
            for (std::int32_t n = 0; n < piece.Nodes; ++n) {
                if (!search_.Step()) break;
                if (ending < piece.Endings.size() && piece.Endings[ending].Node == n) {
                    const Ending& e = piece.Endings[ending++];
                    End(e.State, e.Total, e.Cell);
                } else {
                    candidates_[count++] = candidates_[from + taken++];
                }
            }
            if (piece.Cut) search_.Stop();
        }
        candidates_.resize(count);
    }

    // Makes the kept candidates the next states.
    void Advance() {
        // The children of one parent together: its board is read from cache.
        std::sort(candidates_.begin(), candidates_.end(),
                  [](const Candidate& a, const Candidate& b) { return a.Parent < b.Parent || (a.Parent == b.Parent && a.Block < b.Block); });
        next_.clear();
        const std::size_t count = candidates_.size();
        if (search_.Threads().Shared() && count >= SharedStates) {
            // Shared out in pieces of kAdvancesPerPoll, each state and line
            // record in its place: the same states in the same order.
            const std::size_t firstLine = lines_.size();
            for (const Candidate& c : candidates_) lines_.push_back({states_[c.Parent].Line, c.FirstCell});
            next_.resize(count);
            std::atomic<bool> cut{false};
            const auto pieces = static_cast<std::int32_t>((count + kAdvancesPerPoll - 1) / kAdvancesPerPoll);
            search_.Threads().Run(pieces, [&](std::int32_t p) {
                if (search_.Halted(true)) {
                    cut.store(true, std::memory_order_relaxed);
                    return;
                }
                const std::size_t end = std::min(count, (static_cast<std::size_t>(p) + 1) * kAdvancesPerPoll);
                for (std::size_t i = static_cast<std::size_t>(p) * kAdvancesPerPoll; i < end; ++i) {
                    next_[i] = Child(candidates_[i], static_cast<std::int32_t>(firstLine + i));
                }
            });
            // A stop leaves the beam half advanced; it is not run further.
            if (cut.load(std::memory_order_relaxed)) {
                search_.Stop();
                return;
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                if (i % kAdvancesPerPoll == kAdvancesPerPoll - 1 && !search_.Poll()) return;
                const Candidate& c = candidates_[i];
                lines_.push_back({states_[c.Parent].Line, c.FirstCell});
                next_.push_back(Child(c, static_cast<std::int32_t>(lines_.size()) - 1));
            }
        }
        states_.swap(next_);
    }

    // The state candidate `c` leads to, its last move at `line` of lines_.
    State Child(const Candidate& c, std::int32_t line) const {
        const State& parent = states_[c.Parent];
        State state;
        const std::int32_t size =
            RemoveBlockAt(parent.Board, c.FirstCell % BoardSide, BoardSide - 1 - c.FirstCell / BoardSide, state.Board);
        state.Score = parent.Score + ScoreForBlock(size, search_.Request().Mode);
        state.Line = line;
        return state;
    }

    std::vector<std::int32_t> LineOf(std::int32_t last, std::int32_t finalCell) const {
        std::vector<std::int32_t> line;
        line.push_back(finalCell);
        for (std::int32_t i = last; i >= 0; i = lines_[i].Previous) line.push_back(lines_[i].Cell);
        line.insert(line.end(), opening_.Moves.rbegin(), opening_.Moves.rend());
        std::reverse(line.begin(), line.end());
        return line;
    }

    Search& search_;
    const Pace& pace_;
    const RunProfile* previous_;
    const Opening& opening_;
    RunProfile profile_;
    Valuation valuation_;
    std::int32_t width_;
    std::uint64_t salt_;
    std::vector<State> states_;
    std::vector<State> next_;
    std::vector<Candidate> candidates_;
    std::vector<LineRecord> lines_;
    std::vector<std::uint64_t> seen_;
    std::vector<std::uint32_t> seenIndex_;
    std::vector<std::int64_t> sample_;
    std::vector<Piece> pieces_;
    std::int32_t best_ = 0;
    bool complete_ = true;
};

// The first answer, at once and whatever the budget: each move takes the
// largest block (the first in scan order among equals).
void LargestFirst(Search& search, const PackedBoard& root) {
    const GameMode mode = search.Request().Mode;
    auto map = std::make_unique<BlockMap>();
    PackedBoard board = root;
    PackedBoard next;
    std::vector<std::int32_t> line;
    std::int32_t score = 0;
    while (true) {
        FindBlocks(board, *map);
        std::int32_t pick = -1;
        for (std::int32_t b = 0; b < map->Count; ++b) {
            const BlockMap::Block& block = map->Blocks[b];
            if (block.Size < 2) continue;
            if (pick < 0 || block.Size > map->Blocks[pick].Size ||
                (block.Size == map->Blocks[pick].Size && block.FirstCell < map->Blocks[pick].FirstCell)) {
                pick = b;
            }
        }
        if (pick < 0) break;
        line.push_back(map->Blocks[pick].FirstCell);
        score += ScoreForBlock(map->Blocks[pick].Size, mode);
        RemoveBlock(board, *map, pick, next);
        board = next;
    }
    const auto moves = static_cast<std::int32_t>(line.size());
    search.Offer(score + EndBonus(mode, board.PieceCount, search.Request().MovesMade + moves), line);
}

// "Simple": a best line that leaves pieces often misses clearing the board
// by a few moves near its end, which the beam's valuation sees too late. Its
// last positions, from one move before its end back to where at most
// `MostPieces` pieces were left, are searched exhaustively for a line that
// clears the board; the first found is offered. Each search looks at most
// at `nodes` positions, and the search's budget and cancel still hold.
class EndRepair {
public:
    static constexpr std::int32_t MostPieces = 60;
    // Positions one repair looks at, at least (MostRepairNodes at most).
    static constexpr std::int64_t FewestNodes = 20000;

    EndRepair(Search& search, const PackedBoard& root, std::int64_t nodes)
        : search_(search), root_(root), nodesLeft_(nodes) {}

    void Run() {
        const std::vector<std::int32_t> line = search_.Result().Line;
        // The positions along the line and the points before each.
        std::vector<PackedBoard> boards{root_};
        std::vector<std::int32_t> points{0};
        auto map = std::make_unique<BlockMap>();
        for (const std::int32_t cell : line) {
            FindBlocks(boards.back(), *map);
            const std::int32_t block = map->Label[cell % BoardSide][BoardSide - 1 - cell / BoardSide];
            PackedBoard next;
            RemoveBlock(boards.back(), *map, block, next);
            points.push_back(points.back() + ScoreForBlock(map->Blocks[block].Size, GameMode::Simple));
            boards.push_back(next);
        }
        if (boards.back().PieceCount == 0) return;
        for (auto from = static_cast<std::int32_t>(line.size()) - 1; from >= 0; --from) {
            const PackedBoard& start = boards[from];
            if (start.PieceCount > MostPieces || search_.Stopped() || nodesLeft_ <= 0) return;
            path_.assign(line.begin(), line.begin() + from);
            if (Clears(start, 0)) {
                const auto moves = static_cast<std::int32_t>(path_.size());
                const std::int32_t score = points[from] + ScoreForBlock(start.PieceCount, GameMode::Simple) +
                                           ClearBonus(search_.Request().MovesMade + moves);
                if (search_.Improves(score)) search_.Offer(score, path_);
                return;
            }
        }
    }

private:
    // True when `board` can be cleared; path_ then ends with the moves that
    // clear it.
    bool Clears(const PackedBoard& board, std::size_t depth) {
        if (board.PieceCount == 0) return true;
        for (const std::int32_t count : board.ColourPieces) {
            if (count == 1) return false;
        }
        if (--nodesLeft_ < 0 || !search_.Step()) return false;
        const std::uint64_t hash = HashBoard(board);
        if (dead_.count(hash) != 0) return false;
        if (levels_.size() <= depth) levels_.push_back(std::make_unique<Level>());
        Level& level = *levels_[depth];
        FindBlocks(board, level.Map);
        // Larger blocks first: they leave fewer pieces to clear.
        std::int32_t order = 0;
        for (std::int32_t b = 0; b < level.Map.Count; ++b) {
            if (level.Map.Blocks[b].Size >= 2) level.Order[order++] = static_cast<std::uint8_t>(b);
        }
        std::stable_sort(level.Order, level.Order + order, [&level](std::uint8_t a, std::uint8_t b) {
            return level.Map.Blocks[a].Size > level.Map.Blocks[b].Size;
        });
        for (std::int32_t i = 0; i < order; ++i) {
            const std::int32_t b = level.Order[i];
            const BlockMap::Block& block = level.Map.Blocks[b];
            RemoveBlock(board, level.Map, b, level.Child);
            path_.push_back(block.FirstCell);
            if (Clears(level.Child, depth + 1)) return true;
            path_.pop_back();
            if (nodesLeft_ < 0 || search_.Stopped()) return false;
        }
        dead_.insert(hash);
        return false;
    }

    struct Level {
        BlockMap Map;
        PackedBoard Child;
        std::uint8_t Order[BoardCells];
    };

    Search& search_;
    const PackedBoard& root_;
    std::int64_t nodesLeft_;
    std::vector<std::int32_t> path_;
    std::vector<std::unique_ptr<Level>> levels_;
    // Positions found not to clear, whichever start they were reached from;
    // at most one per position looked at.
    std::unordered_set<std::uint64_t> dead_;
};

// The rest of a "Computer" turn: the opponent's search, one block at a time,
// taking the first of equally good blocks.
void SolveTurn(Search& search) {
    Node position = search.Request().Position;
    std::vector<std::int32_t> line;
    std::int32_t score = 0;
    while (true) {
        const FirstBlockRanking ranking =
            RankFirstBlocks(position, position.MaxNumDel - position.MinNumDel + 1);
        search.Result().Nodes += ranking.NodesVisited + 1;
        if (ranking.Candidates.empty()) break;
        const std::vector<std::int32_t>& cells = ranking.Candidates.front();
        const auto size = static_cast<std::int32_t>(cells.size());
        line.push_back(cells.front());
        score += ScoreForBlock(size, GameMode::Computer);
        position.Cells = cells;
        RemoveCells(position);
        position.Cells.clear();
        position.MinNumDel = size + 1;
    }
    search.Offer(score, line);
    search.Result().Exhaustive = true;
}

// A "Computer" game as the rules play it (rules/cubes.h: CreditMove and
// ResolveTurn), on the packed board, so that it runs on any thread.
struct ComputerGame {
    PackedBoard Board;
    std::int32_t MinSize = 2;
    std::int32_t MaxSize = 2;
    std::uint32_t TurnCount = 0;
    bool PlayerToMove = true;
    std::int32_t PlayerScore = 0;
    std::int32_t ComputerScore = 0;
    bool Over = false;
};

bool HasBlockIn(const PackedBoard& board, std::int32_t minSize, std::int32_t maxSize) {
    BlockMap map;
    FindBlocks(board, map);
    for (std::int32_t b = 0; b < map.Count; ++b) {
        if (map.Blocks[b].Size >= minSize && map.Blocks[b].Size <= maxSize) return true;
    }
    return false;
}

// The game at the request's position, the player to move.
ComputerGame ComputerGameAt(const SolveRequest& request) {
    ComputerGame game;
    const Node& position = request.Position;
    game.Board = PackBoard(position.Board);
    game.MinSize = position.MinNumDel;
    game.MaxSize = position.MaxNumDel;
    // The player moves in the even turns: MaxNumDel = TurnCount / 2 + 2.
    game.TurnCount = static_cast<std::uint32_t>(2 * std::max(0, position.MaxNumDel - 2));
    game.PlayerScore = request.PlayerScore;
    game.ComputerScore = request.ComputerScore;
    game.Over = !HasBlockIn(game.Board, game.MinSize, game.MaxSize);
    return game;
}

// The side to move removes the block holding `cell`; then the same side
// goes on, the turn passes, or the game ends (the computer's score added to
// the player's unless the player is behind). False, with nothing changed,
// when that is no block the window allows.
bool PlayAt(ComputerGame& game, std::int32_t cell) {
    if (game.Over || cell < 0 || cell >= BoardCells) return false;
    const std::int32_t column = cell % BoardSide;
    const std::int32_t height = BoardSide - 1 - cell / BoardSide;
    if (column >= game.Board.Width || height >= game.Board.Height[column]) return false;
    PackedBoard next;
    const std::int32_t size = RemoveBlockAt(game.Board, column, height, next);
    if (size < game.MinSize || size > game.MaxSize) return false;
    game.Board = next;
    (game.PlayerToMove ? game.PlayerScore : game.ComputerScore) += ScoreForBlock(size, GameMode::Computer);
    game.MinSize = size + 1;
    if (HasBlockIn(game.Board, game.MinSize, game.MaxSize)) return true;
    game.TurnCount += 1;
    game.MinSize = 2;
    game.MaxSize = static_cast<std::int32_t>(game.TurnCount / 2 + 2);
    game.PlayerToMove = !game.PlayerToMove;
    if (HasBlockIn(game.Board, game.MinSize, game.MaxSize)) return true;
    game.Over = true;
    if (game.ComputerScore <= game.PlayerScore) game.PlayerScore += game.ComputerScore;
    return true;
}

// The computer's moves of the game under review (SolveRequest::Replies),
// found by their position.
class ReplyBook {
public:
    explicit ReplyBook(const std::vector<GameReply>& replies) {
        for (const GameReply& reply : replies) {
            if (IsSettled(reply.Board)) entries_.push_back({PackBoard(reply.Board), reply.MinNumDel, reply.MaxNumDel, reply.Cell});
        }
    }

    // The cell the computer removed at `game`'s position in the game; -1
    // when the game never had the computer move there.
    std::int32_t Find(const ComputerGame& game) const {
        for (const Entry& entry : entries_) {
            if (entry.Board.PieceCount != game.Board.PieceCount || entry.MinSize != game.MinSize ||
                entry.MaxSize != game.MaxSize || entry.Board.Width != game.Board.Width)
                continue;
            if (std::memcmp(entry.Board.Pieces, game.Board.Pieces, sizeof entry.Board.Pieces) == 0) return entry.Cell;
        }
        return -1;
    }

private:
    struct Entry {
        PackedBoard Board;
        std::int32_t MinSize;
        std::int32_t MaxSize;
        std::int32_t Cell;
    };
    std::vector<Entry> entries_;
};

// The block the side to move removes next: the computer's from the game
// where `book` has the position, else the first of the equally good ones as
// the computer's search ranks them (a cell of it); -1 when none is removable.
std::int32_t TurnChoice(const ComputerGame& game, const ReplyBook* book) {
    if (book && !game.PlayerToMove) {
        const std::int32_t cell = book->Find(game);
        if (cell >= 0) return cell;
    }
    Node node;
    UnpackBoard(game.Board, node.Board);
    node.MinNumDel = game.MinSize;
    node.MaxNumDel = game.MaxSize;
    const FirstBlockRanking ranking = RankFirstBlocks(node, game.MaxSize - game.MinSize + 1);
    return ranking.Candidates.empty() ? -1 : ranking.Candidates.front().front();
}

// Plays `game` on to its end: the player's moves `moves` while they last,
// then both sides as the computer's search plays. The player's moves played
// are appended to `played`. False when a move of `moves` is not removable
// where it comes (or comes after the end), or when `search`, if given, stops:
// each move counts one of its positions (the computer's search within a
// move is not counted, so that a budget of positions gives the same line
// whether or not `book` knows the move). The computer moves as `book` and
// TurnChoice say.
bool PlayOn(ComputerGame& game, const std::vector<std::int32_t>& moves, std::vector<std::int32_t>& played,
            const ReplyBook& book, Search* search) {
    std::size_t next = 0;
    while (!game.Over) {
        if (search && !search->Step()) return false;
        std::int32_t cell = -1;
        if (game.PlayerToMove && next < moves.size()) {
            cell = moves[next++];
        } else {
            cell = TurnChoice(game, &book);
        }
        const bool player = game.PlayerToMove;
        if (!PlayAt(game, cell)) return false;
        if (player) played.push_back(cell);
    }
    return next == moves.size();
}

// A "Computer" game to its end (SolveRequest::ToTheEnd): nested rollouts of
// one level. At each of the player's moves along the best line known, every
// block the window allows is tried and the game played out from it; a
// better line is kept, and its next move followed. The first line is the
// play-out from the position itself, so an answer exists after one game.
void SolveComputerGame(Search& search) {
    const SolveRequest& request = search.Request();
    const ComputerGame root = ComputerGameAt(request);
    if (root.Over) {
        search.Result().Exhaustive = true;
        return;
    }
    const ReplyBook book(request.Replies);
    const auto playOut = [&](ComputerGame game, std::vector<std::int32_t> line) {
        const bool whole = PlayOn(game, {}, line, book, &search);
        if (whole) search.Offer(game.PlayerScore - request.PlayerScore, line);
        return whole;
    };
    if (!playOut(root, {})) return;
    ComputerGame game = root;
    std::vector<std::int32_t> prefix;  // the player's moves made along the best line
    while (!game.Over) {
        if (!game.PlayerToMove) {
            if (!search.Step()) return;
            PlayAt(game, TurnChoice(game, &book));
            continue;
        }
        BlockMap map;
        FindBlocks(game.Board, map);
        for (std::int32_t b = 0; b < map.Count; ++b) {
            const std::int32_t size = map.Blocks[b].Size;
            if (size < game.MinSize || size > game.MaxSize) continue;
            ComputerGame trial = game;
            const std::int32_t cell = map.Blocks[b].FirstCell;
            PlayAt(trial, cell);
            std::vector<std::int32_t> line = prefix;
            line.push_back(cell);
            if (!playOut(trial, std::move(line))) return;
        }
        const std::vector<std::int32_t>& best = search.Result().Line;
        if (best.size() <= prefix.size()) return;
        prefix.push_back(best[prefix.size()]);
        PlayAt(game, prefix.back());
    }
}

// The lines that begin with `base`, searched with the part of the budget
// from share `begin` to share `end` (0 to 1; see Pace::Limit): beams of
// doubling width from base's position, then in "Advanced" the stages along
// the part's best line. True when a beam saw every line after base, so that
// no budget finds a better one.
bool SearchFrom(Search& search, Pace& pace, const Opening& base, double begin, double end, std::uint64_t salt) {
    const SolveRequest& request = search.Request();
    const PackedBoard& root = base.Board;
    search.BeginPart();
    const auto part = [begin, end](double share) { return begin + share * (end - begin); };
    pace.Limit(end);
    // "Advanced": lines differ most in how many pieces of the kept colour
    // their last large block joins, which the end of the game decides. The
    // beams from the position take `RootShare` of the budget; then each
    // stage of `Finishes` searches the best line so far again from further
    // along it, where fewer moves are left and beams are wider for the same
    // positions: from the position after its first `Opening` (a share of its
    // moves) until `EndShare` of the budget is spent.
    // Measured at fixed position budgets over numbered boards: 2.0 % higher
    // than beams from the position alone at 5 million positions (two seeds;
    // 1.1 % with one stage from a fifth of the line), 3.8 % at 40 million.
    struct Finish {
        double Opening;
        double EndShare;
    };
    constexpr double RootShare = 0.6;
    constexpr Finish Finishes[] = {{0.2, 0.8}, {0.4, 0.9}, {0.6, 1.0}};
    const bool finish = KeepsAColour(request.Mode) && pace.Bounded();
    if (finish) pace.Limit(part(RootShare));
    // "Advanced": each width runs for both plans while another colour than
    // the most numerous may be the better to keep: below `TrialWidth`, or
    // while its plan has the better line; then the leading plan runs alone.
    // Measured at fixed position budgets: about 2 % higher than keeping the
    // most numerous colour alone, both at 5 and at 40 million positions.
    constexpr std::int32_t TrialWidth = 64;
    const Plan plans[PlanCount] = {Plan::KeepMost, Plan::KeepAnother};
    RunProfile previous[PlanCount];
    std::int32_t best[PlanCount] = {};
    bool trial = KeepsAColour(request.Mode) &&
                 root.ColourPieces[MostNumerous(root.ColourPieces, MostNumerous(root.ColourPieces))] > 1;
    std::int32_t plan = 0;
    std::int32_t repaired = -1;
    for (std::int32_t width = 1; !search.Stopped();) {
        bool complete = false;
        std::int64_t runNodes[PlanCount] = {};
        for (std::int32_t p = 0; p < PlanCount && !search.Stopped(); ++p) {
            if (!trial && p != plan) continue;
            const std::int64_t nodesBefore = search.Nodes();
            Beam beam(search, pace, previous[p].NodesPerWidth.empty() ? nullptr : &previous[p], root, base, width,
                      salt, plans[p]);
            beam.Run();
            complete = complete || beam.Complete();
            previous[p] = std::move(beam.Profile());
            best[p] = std::max(best[p], beam.Best());
            runNodes[p] = search.Nodes() - nodesBefore;
        }
        if (complete) return true;
        // Once the beam's memory is freed, a best line not looked at yet is
        // repaired, with at most an eighth of the positions valued so far.
        // ("Simple" searches have one part, from the search's position.)
        if (request.Mode == GameMode::Simple && search.Result().Score != repaired) {
            repaired = search.Result().Score;
            EndRepair(search, root, std::clamp<std::int64_t>(search.Nodes() / 8, EndRepair::FewestNodes,
                                                             MostRepairNodes))
                .Run();
        }
        // The share of these beams spent (known once a run has measured the
        // speed).
        if (finish && pace.NodesLeft() <= 0) break;
        std::int32_t next = pace.Next(width, runNodes[0] + runNodes[1]);
        const bool doubling = next == std::min(width * 2, pace.Widest());
        if (trial && (!doubling || (width >= TrialWidth && best[1] <= best[0]))) {
            trial = false;
            plan = best[1] > best[0] ? 1 : 0;
            next = pace.Next(width, runNodes[plan]);
        }
        if (next == 0) break;
        // A run no wider than the last breaks ties differently.
        if (next <= width) salt = Mix(salt + 1);
        width = next;
    }
    if (!finish || search.Stopped()) return false;
    if (trial) plan = best[1] > best[0] ? 1 : 0;
    for (const Finish& stage : Finishes) {
        pace.Limit(part(stage.EndShare));
        const std::vector<std::int32_t>& line = search.PartLine();
        const auto movesAfter = static_cast<double>(line.size() - std::min(line.size(), base.Moves.size()));
        const Opening opening = OpeningOf(
            base, line, base.Moves.size() + static_cast<std::size_t>(stage.Opening * movesAfter), request.Mode);
        RunProfile last;
        for (std::int32_t width = 1; !search.Stopped();) {
            const std::int64_t nodesBefore = search.Nodes();
            Beam beam(search, pace, last.NodesPerWidth.empty() ? nullptr : &last, root, opening, width, salt,
                      plans[plan]);
            beam.Run();
            // Every line after the opening seen: nothing better follows it.
            if (beam.Complete()) break;
            last = std::move(beam.Profile());
            if (part(stage.EndShare) < 1.0 && pace.NodesLeft() <= 0) break;
            const std::int32_t next = pace.Next(width, search.Nodes() - nodesBefore);
            if (next <= width) salt = Mix(salt + 1);
            width = next;
        }
    }
    return false;
}

// What the search of one first move found (see Solve).
struct FirstMove {
    // Its best line from the search's position and that line's score.
    std::int32_t Score = 0;
    std::vector<std::int32_t> Line;
    // True when it saw every line after the move.
    bool Complete = false;
    // Positions valued, when it ran as a search of its own.
    std::int64_t Nodes = 0;
};

// Searches the lines that begin with first move `cell` from `start` (the
// search's position) with the budget's shares `from` to `to`.
FirstMove SearchFirst(Search& search, Pace& pace, const Opening& start, std::int32_t cell, double from, double to,
                      std::uint64_t salt) {
    const SolveRequest& request = search.Request();
    std::vector<std::int32_t> moves = start.Moves;
    moves.push_back(cell);
    const Opening opening = OpeningOf(start, moves, moves.size(), request.Mode);
    auto map = std::make_unique<BlockMap>();
    FindBlocks(opening.Board, *map);
    FirstMove move;
    move.Complete = true;
    if (HasMove(*map)) {
        move.Complete = SearchFrom(search, pace, opening, from, to, salt);
    } else {
        search.BeginPart();
        search.Offer(opening.Points + EndBonus(request.Mode, opening.Board.PieceCount,
                                               request.MovesMade + static_cast<std::int32_t>(moves.size())),
                     opening.Moves);
    }
    move.Score = search.PartScore();
    move.Line = search.PartLine();
    return move;
}

// The same as a search of its own, on the calling thread alone, with
// `nodes` positions (0: no limit), `milliseconds` (0: no limit) and beams
// at most `widest` wide, so that searches side by side stay within the
// memory of one; it shares the search's cancel flag.
FirstMove SearchFirstAlone(const Search& search, const Opening& start, std::int32_t cell, std::int64_t nodes,
                           std::int64_t milliseconds, std::int32_t widest, std::uint64_t salt) {
    SolveRequest request = search.Request();
    request.Threads = 1;
    request.OnBetter = nullptr;
    request.OnThreadStart = nullptr;
    request.Budget.Nodes = nodes;
    request.Budget.Milliseconds = milliseconds;
    Search alone(request);
    Pace pace(alone, request, widest);
    FirstMove move = SearchFirst(alone, pace, start, cell, 0.0, 1.0, salt);
    move.Nodes = alone.Nodes();
    return move;
}

// "Advanced" and the standard scoring, with a budget: the lines from
// `start` (the search's position after start's moves) searched with the
// part of the budget from share `from` to share `to` (0 to 1). True when
// every line after start's moves was seen, so that no budget finds a better
// one.
// A search's result hangs much on its first moves (given the first move of
// a line found with ten times the positions, a search mostly finds that
// line's score), and a beam, whose positions soon all descend from a few
// first moves, explores few of them. So after `SplitShare` of the part from
// the position, each first move gets a search of its own with an equal
// share, up to `RepeatShare`, if the rest holds at least `SplitNodes`
// positions a first move; then the `RepeatMoves` first moves whose searches
// found most are searched again with other tie-breaks, sharing the rest.
// With fewer positions a move's search finds less than one more search from
// the position, which then takes the rest, with other tie-breaks (as good as
// one search with the whole budget at 0.2 and 0.4 million positions).
// Measured at fixed position budgets over numbered boards (before the
// jitter): the split 3 % higher at 0.7, 7 and 70 million positions, 2 %
// lower at 0.4 million; searching the best four again 0.6 % higher at 7
// million (two to six moves, a third to a half of the rest alike).
bool SearchSplit(Search& search, Pace& pace, const Opening& start, double from, double to, std::uint64_t salt) {
    const SolveRequest& request = search.Request();
    constexpr double SplitShare = 0.2;
    constexpr std::int64_t SplitNodes = 12000;
    constexpr double RepeatShare = 0.6;
    constexpr std::size_t RepeatMoves = 4;
    const auto part = [from, to](double share) { return from + share * (to - from); };
    if (SearchFrom(search, pace, start, from, part(SplitShare), salt)) return true;
    auto map = std::make_unique<BlockMap>();
    FindBlocks(start.Board, *map);
    std::vector<std::int32_t> firsts;
    for (std::int32_t b = 0; b < map->Count; ++b) {
        if (map->Blocks[b].Size >= 2) firsts.push_back(map->Blocks[b].FirstCell);
    }
    pace.Limit(to);
    const auto moves = static_cast<std::int64_t>(firsts.size());
    if (search.Stopped() || pace.NodesLeft() < moves * SplitNodes) {
        SearchFrom(search, pace, start, part(SplitShare), to, Mix(salt + 1));
        return false;
    }
    // The share after `done` of `count` equal parts from `begin` to `end`.
    const auto after = [](double begin, double end, std::size_t done, std::size_t count) {
        return begin + (end - begin) * static_cast<double>(done) / static_cast<double>(count);
    };
    // Searches the first moves firsts[which[i]], each with an equal part of
    // the budget's shares `begin` to `end`; what each found, for those
    // searched before the search stopped.
    // On one thread they run in turn with the search's own budget, a move
    // leaving what it did not use to the next. With threads to share, they
    // run side by side, each a search of its own on one thread with its
    // part of the positions and of the time left, as many at once as there
    // are threads; their lines are offered in the order of the moves, so
    // that with a budget of positions the answer is the same each time.
    Crew& crew = search.Threads();
    const auto searchFirsts = [&](const std::vector<std::size_t>& which, double begin, double end,
                                  std::uint64_t runSalt) {
        std::vector<FirstMove> found;
        const std::size_t count = which.size();
        if (!crew.Shared()) {
            for (std::size_t i = 0; i < count && !search.Stopped(); ++i) {
                found.push_back(SearchFirst(search, pace, start, firsts[which[i]], after(begin, end, i, count),
                                            after(begin, end, i + 1, count), runSalt));
            }
            return found;
        }
        // The positions up to share `end` not valued yet, in equal parts, so
        // that the whole stays within the budget.
        const auto budget = request.Budget;
        std::int64_t nodes = 0;
        if (budget.Nodes > 0) {
            const double left = end * static_cast<double>(budget.Nodes) - static_cast<double>(search.Nodes());
            nodes = static_cast<std::int64_t>(left / static_cast<double>(count));
            if (nodes < 1) {
                search.Stop();
                return found;
            }
        }
        // Rounds of searches side by side in the time left for the parts.
        const auto atOnce = std::min<std::size_t>(count, static_cast<std::size_t>(crew.Count()));
        const std::size_t rounds = (count + atOnce - 1) / atOnce;
        std::int64_t milliseconds = 0;
        if (budget.Milliseconds > 0) {
            const double left = end * static_cast<double>(budget.Milliseconds) -
                                static_cast<double>(search.Microseconds()) / 1000.0;
            milliseconds = std::max<std::int64_t>(1, static_cast<std::int64_t>(left / static_cast<double>(rounds)));
        }
        const auto widest = static_cast<std::int32_t>(WidestBeam / static_cast<std::int32_t>(atOnce));
        found.resize(count);
        crew.Run(static_cast<std::int32_t>(count), [&](std::int32_t i) {
            const auto at = static_cast<std::size_t>(i);
            found[at] = SearchFirstAlone(search, start, firsts[which[at]], nodes, milliseconds, widest, runSalt);
        });
        for (const FirstMove& move : found) {
            search.Result().Nodes += move.Nodes;
            search.BeginPart();
            if (!move.Line.empty()) search.Offer(move.Score, move.Line);
        }
        search.Poll();
        return found;
    };
    std::vector<std::size_t> every(firsts.size());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
    const std::vector<FirstMove> searched = searchFirsts(every, part(SplitShare), part(RepeatShare), salt);
    // Scores (negated, best first) and indices of the first moves whose
    // searches did not see every line.
    std::vector<std::pair<std::int32_t, std::size_t>> open;
    for (std::size_t i = 0; i < searched.size(); ++i) {
        if (!searched[i].Complete) open.push_back({-searched[i].Score, i});
    }
    if (open.empty() && !search.Stopped()) return true;
    std::sort(open.begin(), open.end());
    std::vector<std::size_t> repeats;
    for (std::size_t i = 0; i < std::min(RepeatMoves, open.size()); ++i) repeats.push_back(open[i].second);
    if (!search.Stopped()) searchFirsts(repeats, part(RepeatShare), to, Mix(salt + 2));
    return false;
}

}  // namespace

std::int32_t DefaultSolveThreads() {
    const auto processors = static_cast<std::int32_t>(std::min(std::thread::hardware_concurrency(), 1024u));
    return std::clamp(processors - 1, 1, MostSolveThreads);
}

SolveResult Solve(const SolveRequest& request) {
    Search search(request);
    const Node& position = request.Position;
    if (!IsSettled(position.Board)) return search.Result();
    if (request.Mode == GameMode::Computer) {
        if (request.ToTheEnd) {
            SolveComputerGame(search);
        } else {
            SolveTurn(search);
        }
        return search.Result();
    }
    const PackedBoard root = PackBoard(position.Board);
    BlockMap map;
    FindBlocks(root, map);
    if (!HasMove(map)) {
        search.Result().Exhaustive = true;
        return search.Result();
    }
    LargestFirst(search, root);
    Pace pace(search, request);
    const Opening start{root, {}, 0};
    const std::uint64_t salt = Mix(request.Seed);
    if (!KeepsAColour(request.Mode) || !pace.Bounded()) {
        if (SearchFrom(search, pace, start, 0.0, 1.0, salt)) search.Result().Exhaustive = true;
        return search.Result();
    }
    // Long budgets (from `LongMilliseconds`, or `LongNodes` positions, about
    // as many on one thread): points are lost in the opening, and from
    // about 30 s the search from the position often ends with the same line
    // whatever the time, its beams held by the widest beam. So it takes the
    // first `FirstShare` of the budget; then each of `Stages` in turn takes
    // the first moves of the best line so far (`StageMoves` more each time)
    // as played and searches the rest from the position after them the same
    // way, with an equal share of what is left. Each stage keeps the lines
    // found before, so the answer never gets worse.
    // Measured at 60 s on one thread over the 20 standard positions: higher
    // in every run, 0.4 to 1.3 % in "Advanced" (three runs), 0.2 and 2.0 %
    // in standard; from 30 % of the budget, or one move a stage, or rounds
    // of 8, 4 and 2 first moves searched again instead, no higher or lower.
    // At 10 s no better than without (-0.4 % and +0.6 %), so shorter budgets
    // search as before.
    constexpr std::int64_t LongMilliseconds = 30000;
    constexpr std::int64_t LongNodes = 240000000;
    constexpr double FirstShare = 0.6;
    constexpr std::size_t Stages = 4;
    constexpr std::size_t StageMoves = 3;
    const SolveBudget& budget = request.Budget;
    const bool staged = (budget.Milliseconds == 0 || budget.Milliseconds >= LongMilliseconds) &&
                        (budget.Nodes == 0 || budget.Nodes >= LongNodes);
    if (SearchSplit(search, pace, start, 0.0, staged ? FirstShare : 1.0, salt)) {
        search.Result().Exhaustive = true;
        return search.Result();
    }
    for (std::size_t k = 1; staged && k <= Stages && !search.Stopped(); ++k) {
        const auto share = [](std::size_t stages) {
            return FirstShare + (1.0 - FirstShare) * static_cast<double>(stages) / static_cast<double>(Stages);
        };
        // A copy: the stage's own lines replace the best line as it runs.
        const std::vector<std::int32_t> best = search.Result().Line;
        if (best.size() <= k * StageMoves) break;
        const Opening opening = OpeningOf(start, best, k * StageMoves, request.Mode);
        auto after = std::make_unique<BlockMap>();
        FindBlocks(opening.Board, *after);
        // Every line after the moves taken seen: the later stages would
        // search within them.
        const std::uint64_t stageSalt = Mix(salt + 16 + static_cast<std::uint64_t>(k));
        if (!HasMove(*after) || SearchSplit(search, pace, opening, share(k - 1), share(k), stageSalt)) break;
    }
    return search.Result();
}

SolveResult PlayComputerLine(const SolveRequest& request, const std::vector<std::int32_t>& line) {
    SolveResult result;
    if (!IsSettled(request.Position.Board)) return result;
    ComputerGame game = ComputerGameAt(request);
    const ReplyBook book(request.Replies);
    if (!PlayOn(game, line, result.Line, book, nullptr)) {
        result.Line.clear();
        return result;
    }
    result.Score = game.PlayerScore - request.PlayerScore;
    return result;
}

}  // namespace brixel
