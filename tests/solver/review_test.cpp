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
// move before: the review must carry those lines on.
constexpr std::int64_t kNodes = 2000;

// One thread, so that the lines are the same on every machine.
SolveRequest Budgeted(SolveRequest request) {
    request.Seed = 1;
    request.Threads = 1;
    request.Budget.Nodes = kNodes;
    return request;
}

SolveResult SolveFrom(const GameSession& session) {
    SolveRequest request;
    request.Position = session.State().Position;
    request.Mode = session.State().Mode;
    request.MovesMade = static_cast<std::int32_t>(session.History().size());
    return Solve(Budgeted(request));
}

std::vector<std::int32_t> RemovableCells(const GameSession& session) {
    std::vector<std::int32_t> cells;
    for (std::int32_t cell = 0; cell < BoardCells; ++cell)
        if (session.BlockAt(cell).Removable && session.BlockAt(cell).Cells.front() == cell) cells.push_back(cell);
    return cells;
}

// Plays the game to its end, each move the cell `choose` picks, and records
// the moves as the review takes them.
std::vector<PlayedMove> Play(GameSession& session, const std::function<std::int32_t(GameSession&)>& choose) {
    std::vector<PlayedMove> moves;
    while (!session.State().GameOver) {
        PlayedMove move;
        move.Position = session.State().Position;
        move.MovesMade = static_cast<std::int32_t>(session.History().size());
        move.Cell = choose(session);
        const std::optional<Removal> removal = session.Remove(move.Cell);
        if (!removal) {
            ADD_FAILURE() << "an illegal move at " << move.Cell;
            break;
        }
        move.Points = removal->Points + session.EndMove().Bonus;
        moves.push_back(std::move(move));
    }
    return moves;
}

// A player who follows the solver: it keeps the line it follows, searches
// again before each move and takes the new line unless the rest of the old
// one scores more. From move `blunderFrom` on (if not negative), at the
// first position where another move than its choice leads to less than its
// line promises (followed as it follows the solver), it plays that move
// once instead, drops its line and notes the move in Blundered.
class SolverPlayer {
public:
    explicit SolverPlayer(std::int32_t blunderFrom) : blunderFrom_(blunderFrom) {}

    std::int32_t operator()(GameSession& session) {
        const SolveResult fresh = SolveFrom(session);
        if (line_.empty() || fresh.Score >= lineScore_) {
            line_ = fresh.Line;
            lineScore_ = fresh.Score;
        }
        const std::int32_t choice = line_.front();
        const auto made = static_cast<std::int32_t>(session.History().size());
        if (blunderFrom_ >= 0 && made >= blunderFrom_ && *blundered_ < 0) {
            const std::int32_t cell = Blunder(session, choice, lineScore_);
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
    static std::int32_t Blunder(const GameSession& session, std::int32_t choice, std::int32_t promised) {
        std::int32_t worst = -1, least = promised;
        for (const std::int32_t cell : RemovableCells(session)) {
            if (SameBlock(session.State().Position, cell, choice)) continue;
            GameSession after = session;
            std::int32_t value = after.Remove(cell)->Points + after.EndMove().Bonus;
            SolverPlayer follower(-1);
            while (!after.State().GameOver)
                value += after.Remove(follower(after))->Points + after.EndMove().Bonus;
            if (value < least) worst = cell, least = value;
        }
        return worst;
    }

    std::int32_t blunderFrom_;
    std::shared_ptr<std::int32_t> blundered_ = std::make_shared<std::int32_t>(-1);
    std::vector<std::int32_t> line_;
    std::int32_t lineScore_ = 0;  // what the rest of line_ scores
};

struct Reviewed {
    GameReview Review;
    std::vector<SolveResult> Found;  // each position's own search
};

Reviewed RunReview(const std::vector<PlayedMove>& moves, GameMode mode) {
    Reviewed r{GameReview(moves, mode), {}};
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
    }
}

class ReviewTest : public testing::TestWithParam<GameMode> {};

TEST_P(ReviewTest, RandomGamesGetValuesThatAgree) {
    std::mt19937 random(7);
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        GameSession session;
        session.NewGame(GetParam(), seed);
        const auto moves = Play(session, [&random](GameSession& s) {
            const std::vector<std::int32_t> cells = RemovableCells(s);
            return cells[random() % cells.size()];
        });
        const Reviewed r = RunReview(moves, GetParam());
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
            SolverPlayer player(before < 0 ? -1 : length - before);
            GameSession session;
            session.NewGame(GetParam(), seed);
            const auto moves = Play(session, player);
            if (before < 0) length = static_cast<std::int32_t>(moves.size());
            const std::int32_t blunder = *player.Blundered();
            ASSERT_TRUE(before < 0 || blunder >= 0) << "no move to blunder with";
            const Reviewed r = RunReview(moves, GetParam());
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

INSTANTIATE_TEST_SUITE_P(Modes, ReviewTest, testing::Values(GameMode::Simple, GameMode::Advanced),
                         [](const auto& info) { return info.param == GameMode::Simple ? "Simple" : "Advanced"; });

TEST(Review, AGameWithoutMovesIsDoneAtOnce) {
    const GameReview review({}, GameMode::Advanced);
    EXPECT_TRUE(review.Done());
    EXPECT_TRUE(review.Values().empty());
}

}  // namespace
}  // namespace brixel
