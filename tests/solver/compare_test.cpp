// The comparison's own rules and its rollout search: the line replay must
// agree with the game's rules on every line, legal or not, in every scoring;
// the rollout search's lines must be legal, score what it says and, on small
// boards, reach the best score there is.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "nrpa.h"
#include "replay.h"
#include "rules/board_fixture.h"
#include "rules/deal.h"
#include "session/session.h"
#include "solver/solver.h"

namespace brixel {
namespace {

using research::Scoring;

struct ScoringCase {
    Scoring Research;
    GameMode Mode;
};
const ScoringCase kScorings[] = {
    {Scoring::Simple, GameMode::Simple},
    {Scoring::Advanced, GameMode::Advanced},
    {Scoring::Standard, GameMode::Standard},
};

research::Position PositionOf(const Node& node) {
    research::Position position{};
    std::copy(std::begin(node.Board), std::end(node.Board), position.begin());
    return position;
}

// A full board of `colours` colours drawn at random: few colours clear often.
Node RandomBoard(std::mt19937& random, std::int32_t colours) {
    Node node;
    for (std::int8_t& piece : node.Board) piece = static_cast<std::int8_t>(1 + random() % colours);
    return node;
}

TEST(LineReplay, AgreesWithTheGameOnRandomGamesAndEveryPrefix) {
    std::mt19937 random(3);
    for (const ScoringCase& scoring : kScorings) {
        for (std::int32_t game = 0; game < 30; ++game) {
            const std::int32_t colours = game % 3 == 0 ? 2 : game % 3 == 1 ? 3 : 5;
            const Node board = RandomBoard(random, colours);
            SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(scoring.Mode) << " game " << game);
            GameSession session;
            session.NewGame(scoring.Mode, 1);
            session.SetBoard(board.Board);
            std::vector<std::int32_t> line;
            std::vector<std::int32_t> scores;  // the player's score after each move
            while (!session.State().GameOver) {
                std::vector<std::int32_t> cells;
                for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
                    if (session.BlockAt(cell).Removable) cells.push_back(cell);
                }
                ASSERT_FALSE(cells.empty());
                line.push_back(cells[random() % cells.size()]);
                ASSERT_TRUE(session.Remove(line.back()));
                session.EndMove();
                scores.push_back(session.State().PlayerScore);
            }
            for (std::size_t length = 0; length <= line.size(); ++length) {
                const std::vector<std::int32_t> prefix(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(length));
                const research::ReplayResult replay = research::ReplayLine(PositionOf(board), scoring.Research, prefix);
                ASSERT_TRUE(replay.Legal) << replay.Error;
                EXPECT_EQ(replay.Score, length == 0 ? 0 : scores[length - 1]) << "after " << length << " moves";
                EXPECT_EQ(replay.Ended, length == line.size()) << "after " << length << " moves";
            }
            std::int32_t left = 0;
            for (const std::int8_t piece : session.State().Position.Board) left += piece != 0;
            EXPECT_EQ(research::ReplayLine(PositionOf(board), scoring.Research, line).PiecesLeft, left);
        }
    }
}

TEST(LineReplay, RefusesWhatTheGameRefuses) {
    // Floor: 1 1 2 3 3, and a lone 2 on the first 1.
    const Node board = testing::BoardFromRows({"2..............", "11233.........."});
    const std::int32_t floor = 14 * BoardSide;
    struct Case {
        const char* What;
        std::vector<std::int32_t> Line;
        std::int32_t LegalMoves;
    };
    const Case cases[] = {
        {"an empty cell", {floor + 6}, 0},
        {"a lone piece", {floor + 2}, 0},
        {"off the board", {BoardCells}, 0},
        {"below the board's first cell", {-1}, 0},
        {"a block's cell emptied by the move before", {floor + 3, floor + 4}, 1},
        {"the cell a piece fell from", {floor, 13 * BoardSide}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        GameSession session;
        session.NewGame(GameMode::Advanced, 1);
        session.SetBoard(board.Board);
        std::int32_t legal = 0;
        for (const std::int32_t cell : c.Line) {
            if (cell < 0 || cell >= BoardCells || !session.Remove(cell)) break;
            session.EndMove();
            ++legal;
        }
        EXPECT_EQ(legal, c.LegalMoves);
        const research::ReplayResult replay = research::ReplayLine(PositionOf(board), Scoring::Advanced, c.Line);
        EXPECT_FALSE(replay.Legal);
        EXPECT_NE(replay.Error.find("move " + std::to_string(c.LegalMoves + 1)), std::string::npos) << replay.Error;
        EXPECT_EQ(replay.Score, session.State().PlayerScore);
    }
}

TEST(LineReplay, EndsExactlyWhenTheGameHasNoMoveLeft) {
    // Boards whose one pair (if any) lies at an edge of the board.
    std::vector<std::string> fullColumn = {"3", "3"};
    for (int row = 2; row < BoardSide; ++row) fullColumn.push_back(row % 2 == 0 ? "1" : "2");
    const std::vector<std::vector<std::string>> boards = {
        {"121212121212133"},                        // the last two columns of the floor
        {"..............4", "121212121212124"},     // the last column
        fullColumn,                                 // the top row
        {"121212121212121"},                        // no pair
        {"3", "121212121212121"},                   // no pair
    };
    for (const std::vector<std::string>& rows : boards) {
        std::vector<std::string> cut = rows;
        for (std::string& row : cut) row.resize(BoardSide, '.');
        const Node board = testing::BoardFromRows(cut);
        GameSession session;
        session.NewGame(GameMode::Advanced, 1);
        session.SetBoard(board.Board);
        EXPECT_EQ(research::ReplayLine(PositionOf(board), Scoring::Advanced, {}).Ended, session.MovesLeft() == 0)
            << cut.front() << " / " << cut.back();
    }
}

research::NrpaSettings Playouts(std::int64_t playouts, std::int32_t level, std::uint64_t seed = 1) {
    research::NrpaSettings settings;
    settings.Level = level;
    settings.Playouts = playouts;
    settings.Seed = seed;
    return settings;
}

TEST(RolloutSearch, LinesPlayToTheEndAndScoreWhatTheySay) {
    for (const ScoringCase& scoring : kScorings) {
        for (const std::uint32_t number : {1U, 2U, 3U}) {
            SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(scoring.Mode) << " board " << number);
            const auto dealt = DealtBoard(number);
            research::Position position{};
            std::copy(dealt.begin(), dealt.end(), position.begin());
            const research::NrpaResult result = research::SolveNrpa(position, scoring.Research, Playouts(300, 2));
            EXPECT_EQ(result.Playouts, 300);
            const research::ReplayResult replay = research::ReplayLine(position, scoring.Research, result.Line);
            ASSERT_TRUE(replay.Legal) << replay.Error;
            EXPECT_EQ(replay.Score, result.Score);
            EXPECT_TRUE(replay.Ended);
            // The same seed and number of playouts give the same line.
            EXPECT_EQ(research::SolveNrpa(position, scoring.Research, Playouts(300, 2)).Line, result.Line);
        }
    }
}

TEST(RolloutSearch, LearningFindsMoreThanAsManyPlainPlayouts) {
    // Level 0 restarted is plain random playouts: the adapted policy of
    // level 2 must do far better with the same number (the policy update
    // is what makes the method; a wrong sign or step shows here first).
    const auto dealt = DealtBoard(7);
    research::Position position{};
    std::copy(dealt.begin(), dealt.end(), position.begin());
    for (const Scoring scoring : {Scoring::Advanced, Scoring::Standard}) {
        const research::NrpaResult plain = research::SolveNrpa(position, scoring, Playouts(1000, 0));
        const research::NrpaResult learnt = research::SolveNrpa(position, scoring, Playouts(1000, 2));
        EXPECT_GT(learnt.Score, plain.Score * 13 / 10) << "plain " << plain.Score << " adapted " << learnt.Score;
    }
}

TEST(RolloutSearch, ReachesTheBestScoreOnSmallBoards) {
    // Random 4 x 4 boards of three colours, each searched to the end by the
    // game's solver; without the tabu colour, which may forbid the best line.
    std::mt19937 random(17);
    for (std::int32_t i = 0; i < 12; ++i) {
        std::vector<std::string> rows(4, std::string(BoardSide, '.'));
        for (std::string& row : rows) {
            for (std::int32_t c = 0; c < 4; ++c) row[static_cast<std::size_t>(c)] = static_cast<char>('1' + random() % 3);
        }
        const Node board = testing::BoardFromRows(rows);
        for (const ScoringCase& scoring : kScorings) {
            SCOPED_TRACE(::testing::Message() << rows[0] << "/" << rows[1] << "/" << rows[2] << "/" << rows[3]
                                              << " mode " << static_cast<int>(scoring.Mode));
            SolveRequest request;
            request.Position = board;
            request.Mode = scoring.Mode;
            request.Budget.Nodes = 1000000;
            request.Threads = 1;
            const SolveResult best = Solve(request);
            ASSERT_TRUE(best.Exhaustive);
            research::NrpaSettings settings = Playouts(3000, 2);
            settings.TabuColour = research::NrpaSettings::Tabu::Off;
            const research::NrpaResult result = research::SolveNrpa(PositionOf(board), scoring.Research, settings);
            EXPECT_EQ(result.Score, best.Score);
            EXPECT_EQ(research::ReplayLine(PositionOf(board), scoring.Research, result.Line).Score, result.Score);
        }
    }
}

TEST(RolloutSearch, TheTabuColourWaitsWhileAnotherCanMove) {
    // Floor 1 1 2 2 1 1: with 1, the most numerous, kept back, every playout
    // takes the 2s first and then the four 1s at once.
    const Node board = testing::BoardFromRows({"112211........."});
    struct Case {
        Scoring Scored;
        research::NrpaSettings::Tabu Tabu;
        std::int32_t Score;
    };
    const Case cases[] = {
        {Scoring::Advanced, research::NrpaSettings::Tabu::Default, 8 / 3 + 64 / 3},
        {Scoring::Standard, research::NrpaSettings::Tabu::Default, 0 + 4 + 1000},
        {Scoring::Simple, research::NrpaSettings::Tabu::On, 200 + 400 + 50000 - 2 * 500},
    };
    for (const Case& c : cases) {
        research::NrpaSettings settings = Playouts(1, 0);
        settings.TabuColour = c.Tabu;
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            settings.Seed = seed;
            const research::NrpaResult result = research::SolveNrpa(PositionOf(board), c.Scored, settings);
            EXPECT_EQ(result.Score, c.Score) << "seed " << seed;
            EXPECT_EQ(result.Line.size(), 2U);
        }
    }
    // Without it, playouts of some seeds take a pair of 1s first (2 of the
    // 3 first moves do).
    research::NrpaSettings settings = Playouts(1, 0);
    settings.TabuColour = research::NrpaSettings::Tabu::Off;
    std::int32_t worse = 0;
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        settings.Seed = seed;
        worse += research::SolveNrpa(PositionOf(board), Scoring::Advanced, settings).Score < 23;
    }
    EXPECT_GT(worse, 0);
}

TEST(RolloutSearch, StopsAtItsTimeBudget) {
    const auto dealt = DealtBoard(4);
    research::Position position{};
    std::copy(dealt.begin(), dealt.end(), position.begin());
    research::NrpaSettings settings;
    settings.Level = 4;
    settings.Milliseconds = 50;
    const auto start = std::chrono::steady_clock::now();
    const research::NrpaResult result = research::SolveNrpa(position, Scoring::Advanced, settings);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 50);
    EXPECT_FALSE(result.Line.empty());
    EXPECT_EQ(research::ReplayLine(position, Scoring::Advanced, result.Line).Score, result.Score);
}

}  // namespace
}  // namespace brixel
