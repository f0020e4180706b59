// How finished games count in the player's statistics.

#include <gtest/gtest.h>

#include <sstream>

#include "session/statistics.h"

namespace brixel {
namespace {

// Each row runs one start and one end on fresh statistics. The rows show that a Simple game books
// only whether it was cleared, never a win or a loss, and that in Computer mode a draw outranks a
// win: the row with both flags set expects 0 wins and 1 draw.
TEST(CountGameEnd, BooksScoreAndOutcomeInTheGamesMode) {
    struct Case {
        const char* name;
        GameMode mode;
        std::int32_t score;
        bool won;
        bool drawn;
        std::uint32_t cleared, wins, losses, draws;
    };
    const Case cases[] = {
        {"simple, cleared", GameMode::Simple, 52000, true, false, 1, 0, 0, 0},
        {"simple, pieces left", GameMode::Simple, 1800, false, false, 0, 0, 0, 0},
        {"simple, cleared late: negative bonus", GameMode::Simple, -3000, true, false, 1, 0, 0, 0},
        {"advanced", GameMode::Advanced, 420, false, false, 0, 0, 0, 0},
        {"computer, won", GameMode::Computer, 90, true, false, 0, 1, 0, 0},
        {"computer, drawn", GameMode::Computer, 60, true, true, 0, 0, 0, 1},
        {"computer, lost", GameMode::Computer, 12, false, false, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerStatistics stats;
        CountGameStart(stats, c.mode);
        GameState state;
        state.Mode = c.mode;
        state.PlayerScore = c.score;
        MoveEnd end;
        end.GameOver = true;
        end.Won = c.won;
        end.Drawn = c.drawn;
        CountGameEnd(stats, state, end);
        const ModeStatistics& m = *stats.ForMode(static_cast<int>(c.mode));
        EXPECT_EQ(m.Played, 1u);
        EXPECT_EQ(m.Finished, 1u);
        // The row with -3000 needs the first finished game to set the best score outright. A plain
        // maximum against a starting 0 would leave 0 here.
        EXPECT_EQ(m.BestScore, c.score);
        EXPECT_EQ(m.ScoreSum, c.score);
        EXPECT_EQ(m.LastScores, std::vector<std::int32_t>{c.score});
        EXPECT_EQ(m.Cleared, c.cleared);
        EXPECT_EQ(m.Won, c.wins);
        EXPECT_EQ(m.Lost, c.losses);
        EXPECT_EQ(m.Drawn, c.draws);
        // Mode numbers run from 1 up to and including StatisticsModes, so this compares every mode
        // except the played one with an untouched record.
        for (int other = 1; other <= StatisticsModes; ++other) {
            if (other != static_cast<int>(c.mode)) {
                EXPECT_EQ(*stats.ForMode(other), ModeStatistics{});
            }
        }
        // What was counted is a text the loader takes back.
        PlayerStatistics read;
        EXPECT_TRUE(ParseStatistics(StatisticsText(stats), read));
    }
}

TEST(CountGameEnd, KeepsTheLastTwentyScoresAndTheBestOfAll) {
    PlayerStatistics stats;
    GameState state;
    state.Mode = GameMode::Advanced;
    MoveEnd end;
    end.GameOver = true;
    for (std::int32_t game = 1; game <= 25; ++game) {
        CountGameStart(stats, state.Mode);
        // Each score but the third equals its game's number, so the scores left in the list tell
        // which games were kept.
        state.PlayerScore = game == 3 ? 1000 : game;
        CountGameEnd(stats, state, end);
    }
    const ModeStatistics& m = *stats.ForMode(1);
    EXPECT_EQ(m.Finished, 25u);
    EXPECT_EQ(m.BestScore, 1000) << "the best game fell out of the last twenty but stays the best";
    ASSERT_EQ(m.LastScores.size(), LastScoresKept);
    // Of 25 games the last twenty are 6 to 25, stored oldest first, so game 3 with its 1000 is
    // gone from the list.
    EXPECT_EQ(m.LastScores.front(), 6);
    EXPECT_EQ(m.LastScores.back(), 25);
    // The sum covers all 25 games, not just the kept ones: 1 to 25 add up to 325, less the 3 that
    // game 3 would have scored, plus its 1000, gives 1322.
    EXPECT_EQ(m.ScoreSum, 25 * 26 / 2 - 3 + 1000);
    PlayerStatistics read;
    EXPECT_TRUE(ParseStatistics(StatisticsText(stats), read));
}

TEST(CountGameEnd, AnEndWithoutItsStartStillCountsAsPlayed) {
    // The file was damaged or deleted during the game: it starts fresh, and
    // the finished game is played as well.
    PlayerStatistics stats;
    GameState state;
    state.Mode = GameMode::Simple;
    state.PlayerScore = 700;
    MoveEnd end;
    end.GameOver = true;
    // With no start counted, the end has to raise Played itself, yet after a normal start it must
    // not: the table test expects 1 there too.
    CountGameEnd(stats, state, end);
    EXPECT_EQ(stats.ForMode(2)->Played, 1u);
    EXPECT_EQ(stats.ForMode(2)->Finished, 1u);
    PlayerStatistics read;
    EXPECT_TRUE(ParseStatistics(StatisticsText(stats), read));
}

}  // namespace
}  // namespace brixel
