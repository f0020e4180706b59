// The review of finished games: over random games, the solver's own lines
// and those lines with one blunder, every move's figures agree with each
// other and with the searches they came from.

#include "solver/review.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "session/session.h"

namespace brixel {
namespace {

// Small searches, which often find less than the rest of the line found a
// move before: the review must carry those lines on. A "Computer" position
// counts the moves of its play-outs, each a search of the computer's.
constexpr std::int64_t kNodes = 2000;
constexpr std::int64_t kComputerNodes = 300;

// One thread, so that the lines are the same on every machine.
SolveRequest Budgeted(SolveRequest request) {
    request.Seed = 1;
    request.Threads = 1;
    request.Budget.Nodes = request.Mode == GameMode::Computer ? kComputerNodes : kNodes;
    return request;
}

SolveResult SolveFrom(const GameSession& session) {
    const GameState& state = session.State();
    SolveRequest request;
    request.Position = state.Position;
    request.Mode = state.Mode;
    request.MovesMade = static_cast<std::int32_t>(session.History().size());
    request.ToTheEnd = state.Mode == GameMode::Computer;
    request.PlayerScore = state.PlayerScore;
    request.ComputerScore = state.ComputerScore;
    return Solve(Budgeted(request));
}

std::vector<std::int32_t> RemovableCells(const GameSession& session) {
    std::vector<std::int32_t> cells;
    for (std::int32_t cell = 0; cell < BoardCells; ++cell)
        if (session.BlockAt(cell).Removable && session.BlockAt(cell).Cells.front() == cell) cells.push_back(cell);
    return cells;
}

// How the computer picks among its equally good blocks: as the game does,
// at random, or the first of them, as the solver expects (so that a line
// can be followed to its end).
enum class Ties { Random, First };

// The computer's moves until the player is to move or the game is over,
// each recorded as the review takes it.
void ComputerMoves(GameSession& session, Ties ties, std::vector<GameReply>& replies) {
    while (!session.State().GameOver && !session.State().PlayerToMove) {
        Node probe = session.State().Position;
        probe.Children.clear();
        probe.Cells.clear();
        const std::vector<std::int32_t> cells =
            ties == Ties::First ? RankFirstBlocks(probe, probe.MaxNumDel - probe.MinNumDel + 1).Candidates.front()
                                : session.ChooseBlock();
        GameReply reply;
        std::copy(std::begin(probe.Board), std::end(probe.Board), std::begin(reply.Board));
        reply.MinNumDel = probe.MinNumDel;
        reply.MaxNumDel = probe.MaxNumDel;
        reply.Cell = cells.back();
        replies.push_back(reply);
        session.Remove(reply.Cell);
        session.EndMove();
    }
}

// The player's move at `cell`, then the computer's ("Computer" mode).
bool Move(GameSession& session, std::int32_t cell, Ties ties, std::vector<GameReply>& replies) {
    if (!session.Remove(cell)) return false;
    session.EndMove();
    ComputerMoves(session, ties, replies);
    return true;
}

struct PlayedGame {
    std::vector<PlayedMove> Moves;
    std::vector<GameReply> Replies;
    std::int32_t FinalScore = 0;
};

// Plays the game to its end, each of the player's moves the cell `choose`
// picks, and records the moves as the review takes them.
PlayedGame Play(GameSession& session, const std::function<std::int32_t(GameSession&)>& choose,
                Ties ties = Ties::Random) {
    PlayedGame game;
    while (!session.State().GameOver) {
        PlayedMove move;
        move.Position = session.State().Position;
        move.MovesMade = static_cast<std::int32_t>(session.History().size());
        move.PlayerScore = session.State().PlayerScore;
        move.ComputerScore = session.State().ComputerScore;
        move.Cell = choose(session);
        if (!Move(session, move.Cell, ties, game.Replies)) {
            ADD_FAILURE() << "an illegal move at " << move.Cell;
            break;
        }
        game.Moves.push_back(std::move(move));
    }
    // What each move earned up to the player's next: the end's bonus with the last.
    game.FinalScore = session.State().PlayerScore;
    for (std::size_t k = 0; k < game.Moves.size(); ++k) {
        const std::int32_t next = k + 1 < game.Moves.size() ? game.Moves[k + 1].PlayerScore : game.FinalScore;
        game.Moves[k].Points = next - game.Moves[k].PlayerScore;
    }
    return game;
}

// A player who follows the solver: it keeps the line it follows, searches
// again before each move and takes the new line unless the rest of the old
// one scores more. From move `blunderFrom` on (if not negative), at the
// first position where another move than its choice leads to less than its
// line promises (followed as it follows the solver), it plays that move
// once instead, drops its line and notes the move in Blundered.
class SolverPlayer {
public:
    explicit SolverPlayer(std::int32_t blunderFrom, Ties ties) : blunderFrom_(blunderFrom), ties_(ties) {}

    std::int32_t operator()(GameSession& session) {
        const SolveResult fresh = SolveFrom(session);
        if (line_.empty() || fresh.Score >= lineScore_) {
            line_ = fresh.Line;
            lineScore_ = fresh.Score;
        }
        const std::int32_t choice = line_.front();
        const std::int32_t made = made_++;
        if (blunderFrom_ >= 0 && made >= blunderFrom_ && *blundered_ < 0) {
            const std::int32_t cell = Blunder(session, choice, lineScore_, ties_);
            if (cell >= 0) {
                *blundered_ = made;
                line_.clear();
                return cell;
            }
        }
        line_.erase(line_.begin());
        lineScore_ -= session.BlockAt(choice).Points;
        return choice;
    }

    // Shared with the copies the game plays with.
    std::shared_ptr<std::int32_t> Blundered() const { return blundered_; }

private:
    // Of the moves other than `choice`, the one that leads to least when the
    // game then follows the solver, if that is below `promised`; else -1.
    static std::int32_t Blunder(const GameSession& session, std::int32_t choice, std::int32_t promised, Ties ties) {
        std::int32_t worst = -1, least = promised;
        std::vector<GameReply> replies;
        for (const std::int32_t cell : RemovableCells(session)) {
            if (SameBlock(session.State().Position, cell, choice)) continue;
            GameSession after = session;
            Move(after, cell, ties, replies);
            SolverPlayer follower(-1, ties);
            while (!after.State().GameOver) Move(after, follower(after), ties, replies);
            const std::int32_t value = after.State().PlayerScore - session.State().PlayerScore;
            if (value < least) worst = cell, least = value;
        }
        return worst;
    }

    std::int32_t blunderFrom_;
    Ties ties_;
    std::int32_t made_ = 0;  // its moves so far
    std::shared_ptr<std::int32_t> blundered_ = std::make_shared<std::int32_t>(-1);
    std::vector<std::int32_t> line_;
    std::int32_t lineScore_ = 0;  // what the rest of line_ scores
};

struct Reviewed {
    GameReview Review;
    std::vector<SolveResult> Found;  // each position's own search
};

Reviewed RunReview(const PlayedGame& game, GameMode mode) {
    Reviewed r{GameReview(game.Moves, mode, game.Replies), {}};
    while (!r.Review.Done()) {
        r.Found.push_back(Solve(Budgeted(r.Review.NextRequest())));
        r.Review.TakeAnswer(r.Found.back());
    }
    return r;
}

// The rules every review keeps, move by move.
void ExpectAgreeingValues(const Reviewed& r) {
    const std::vector<MoveValue>& values = r.Review.Values();
    const std::vector<PlayedMove>& moves = r.Review.Moves();
    ASSERT_EQ(values.size(), moves.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "move " << k << " of " << values.size());
        const MoveValue& v = values[k];
        const std::int32_t next = k + 1 < values.size() ? values[k + 1].BestFromHere : 0;
        EXPECT_EQ(v.AfterYourMove, moves[k].Points + next);
        EXPECT_GE(v.BestFromHere, v.AfterYourMove);
        EXPECT_EQ(v.GivenAway, v.BestFromHere - v.AfterYourMove);
        EXPECT_GE(v.BestFromHere, r.Found[k].Score) << "below what the search found here";
        // After the search's own choice, the rest of its line is still known.
        if (!r.Found[k].Line.empty() && SameBlock(moves[k].Position, r.Found[k].Line.front(), moves[k].Cell)) {
            EXPECT_GE(v.AfterYourMove, r.Found[k].Score);
        }
        // The solver's choice (the best line's first move) is the player's
        // move exactly when nothing was given away.
        EXPECT_EQ(SameBlock(moves[k].Position, v.BestCell, moves[k].Cell), v.GivenAway == 0);
        // "Computer": a line scores what the game, played on with the
        // computer's own moves, gives it.
        if (!r.Found[k].Line.empty() && r.Review.RequestFor(k).Mode == GameMode::Computer) {
            const SolveResult replayed = PlayComputerLine(r.Review.RequestFor(k), r.Found[k].Line);
            EXPECT_EQ(replayed.Line, r.Found[k].Line);
            EXPECT_EQ(replayed.Score, r.Found[k].Score);
        }
    }
}

const char* ModeName(GameMode mode) {
    return mode == GameMode::Simple ? "Simple" : mode == GameMode::Advanced ? "Advanced" : "Computer";
}

class ReviewTest : public testing::TestWithParam<GameMode> {};

TEST_P(ReviewTest, RandomGamesGetValuesThatAgree) {
    std::mt19937 random(7);
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        GameSession session;
        session.NewGame(GetParam(), seed);
        const PlayedGame game = Play(session, [&random](GameSession& s) {
            const std::vector<std::int32_t> cells = RemovableCells(s);
            return cells[random() % cells.size()];
        });
        const Reviewed r = RunReview(game, GetParam());
        ExpectAgreeingValues(r);
    }
}

// Following the solver gives nothing away; one blunder among its moves is
// the one move that does, and is offered first.
TEST_P(ReviewTest, TheSolversMovesGiveNothingAwayAndABlunderIsOfferedFirst) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::int32_t length = 0;
        for (const std::int32_t before : {-1, 10}) {
            SCOPED_TRACE(::testing::Message() << "a blunder from " << before << " moves before the end");
            SolverPlayer player(before < 0 ? -1 : length - before, Ties::First);
            GameSession session;
            session.NewGame(GetParam(), seed);
            const PlayedGame game = Play(session, player, Ties::First);
            const std::vector<PlayedMove>& moves = game.Moves;
            if (before < 0) length = static_cast<std::int32_t>(moves.size());
            const std::int32_t blunder = *player.Blundered();
            ASSERT_TRUE(before < 0 || blunder >= 0) << "no move to blunder with";
            const Reviewed r = RunReview(game, GetParam());
            ExpectAgreeingValues(r);
            for (std::size_t k = 0; k < moves.size(); ++k) {
                if (static_cast<std::int32_t>(k) == blunder) continue;
                EXPECT_EQ(r.Review.Values()[k].GivenAway, 0) << "move " << k;
            }
            if (blunder < 0) continue;
            EXPECT_GT(r.Review.Values()[static_cast<std::size_t>(blunder)].GivenAway, 0);
            EXPECT_EQ(r.Review.MostGivenAway(), static_cast<std::size_t>(blunder));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReviewTest, testing::Values(GameMode::Simple, GameMode::Advanced, GameMode::Computer),
                         [](const auto& info) { return ModeName(info.param); });

// The solver's "Computer" game keeps the rules: the player's moves of a
// played game, with the computer's replies as it made them (ties broken at
// random), score what the game gave the player, the end's bonus included;
// a move that the window does not allow makes no line.
TEST(ComputerLine, ThePlayersMovesOfAGameScoreWhatTheGameGave) {
    std::mt19937 random(11);
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        GameSession session;
        session.NewGame(GameMode::Computer, seed);
        const PlayedGame game = Play(session, [&random](GameSession& s) {
            const std::vector<std::int32_t> cells = RemovableCells(s);
            return cells[random() % cells.size()];
        });
        ASSERT_FALSE(game.Moves.empty());
        std::vector<std::int32_t> cells;
        for (const PlayedMove& move : game.Moves) cells.push_back(move.Cell);
        const GameReview review(game.Moves, GameMode::Computer, game.Replies);
        const SolveResult replayed = PlayComputerLine(review.RequestFor(0), cells);
        EXPECT_EQ(replayed.Line, cells);
        EXPECT_EQ(replayed.Score, game.FinalScore);
        // From a later position, the rest of the moves.
        const std::size_t half = game.Moves.size() / 2;
        const SolveResult rest =
            PlayComputerLine(review.RequestFor(half), std::vector<std::int32_t>(cells.begin() + half, cells.end()));
        EXPECT_EQ(rest.Score, game.FinalScore - game.Moves[half].PlayerScore);
        // The first move is a block of two: the window of the first turn.
        // A lone piece, or a cell of a larger block, is refused.
        const Node& first = game.Moves.front().Position;
        for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
            Node probe = first;
            ClearVisitMarks();
            const std::int32_t size = FloodBlock(probe, cell, first.Board[cell]);
            ClearVisitMarks();
            if (size == 2) continue;
            EXPECT_TRUE(PlayComputerLine(review.RequestFor(0), {cell}).Line.empty()) << "cell " << cell;
            break;
        }
    }
}

TEST(Review, AGameWithoutMovesIsDoneAtOnce) {
    const GameReview review({}, GameMode::Advanced);
    EXPECT_TRUE(review.Done());
    EXPECT_TRUE(review.Values().empty());
}

}  // namespace
}  // namespace brixel

namespace brixel {
namespace {

// Any two cells of one block are the same block; cells of two blocks of a
// colour, or an empty cell, are not.
TEST(Review, SameBlockTellsCellsOfOneBlockFromOthers) {
    Node position;
    // Bottom row: 1 1 2 1; above it: 1 . . .
    const std::int32_t floor = (BoardSide - 1) * BoardSide;
    position.Board[floor] = position.Board[floor + 1] = position.Board[floor + 3] = 1;
    position.Board[floor + 2] = 2;
    position.Board[floor - BoardSide] = 1;
    BlockScan scan;
    struct Case {
        std::int32_t a, b;
        bool same;
    };
    const Case cases[] = {
        {floor, floor + 1, true},          {floor + 1, floor - BoardSide, true}, {floor, floor, true},
        {floor, floor + 3, false},         {floor + 1, floor + 2, false},        {floor - 1, floor - 1, false},
        {floor + 4, floor, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameBlock(position, c.a, c.b, scan), c.same) << c.a << " and " << c.b;
        EXPECT_EQ(SameBlock(position, c.b, c.a), c.same) << c.b << " and " << c.a;
    }
}

}  // namespace
}  // namespace brixel
