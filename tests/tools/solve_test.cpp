// brixel-solve as a program: its input, its output lines replayed through a
// game session, numbered boards, and its answers to bad input.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "processtag.h"
#include "rules/deal.h"
#include "session/session.h"

namespace brixel {
namespace {

// Status keeps -1 unless the command exited normally, so it cannot be mistaken for one of the exit
// codes 0, 1 and 2 the tests expect.
struct SolveRun {
    int Status = -1;
    std::vector<std::string> Lines;
};

// Runs brixel-solve with `args`, `input` on its standard input (through a
// file of this process's own: CTest runs the cases of this program at once),
// standard error discarded.
SolveRun RunSolve(const std::string& args, const std::string& input) {
    const std::string inputPath = ::testing::TempDir() + "solve_input-" + test::ProcessTag() + ".txt";
    FILE* file = std::fopen(inputPath.c_str(), "w");
    std::fputs(input.c_str(), file);
    std::fclose(file);
    // The shell splits `args` into words, so "--ms -5" arrives as two arguments; a value with
    // spaces or shell characters would need quoting.
    const std::string command = std::string(SOLVE_PROGRAM) + " " + args + " < " + inputPath + " 2>/dev/null";
    SolveRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[8192];
    std::string text;
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    // The output has been read to its end by now, so the program cannot be stuck on a full pipe.
    // pclose waits for it to finish, which is why the input file is removed only afterwards.
    const int status = pclose(pipe);
    std::remove(inputPath.c_str());
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) run.Lines.push_back(line);
    return run;
}

// Writes one character per cell in index order, so cell values must lie in 0 to 9.
std::string Digits(const std::array<std::int8_t, BoardCells>& board) {
    std::string digits;
    for (std::int8_t v : board) digits += static_cast<char>('0' + v);
    return digits;
}

// SCORE MOVES CELL... replayed from `board` in a fresh session of `mode`.
void ExpectLineReplays(const std::string& output, const std::array<std::int8_t, BoardCells>& board, GameMode mode) {
    // The ASSERTs here leave only this helper; the calling test carries on with its next line of
    // output.
    std::istringstream in(output);
    std::int32_t score = 0;
    std::size_t moves = 0;
    ASSERT_TRUE(in >> score >> moves);
    std::vector<std::int32_t> line;
    for (std::int32_t cell; in >> cell;) line.push_back(cell);
    ASSERT_EQ(line.size(), moves);
    ASSERT_GT(moves, 0u);
    GameSession session;
    session.NewGame(mode, 1);
    std::int8_t cells[BoardCells];
    std::copy(board.begin(), board.end(), cells);
    // The board goes in after NewGame, so that the replay starts from the given cells and not from
    // those of the new game.
    session.SetBoard(cells);
    for (std::int32_t cell : line) {
        ASSERT_TRUE(session.Remove(cell)) << "cell " << cell;
        session.EndMove();
    }
    // The score alone is not enough: the line must also play the game to its end, so a solution
    // cut short fails here.
    EXPECT_TRUE(session.State().GameOver);
    EXPECT_EQ(session.State().PlayerScore, score);
}

TEST(BrixelSolve, SolvesEachInputLineInBothModes) {
    const std::array<std::int8_t, BoardCells> boards[] = {DealtBoard(21), DealtBoard(22)};
    // The second board ends in "\r\n", so this also checks that a carriage return before the line
    // end is accepted.
    const std::string input = Digits(boards[0]) + "\n" + Digits(boards[1]) + "\r\n";
    const struct {
        const char* flag;
        GameMode mode;
    } modes[] = {{"simple", GameMode::Simple}, {"advanced", GameMode::Advanced}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.flag);
        // With --ms 0 the search is limited by --nodes instead of the clock, which keeps the run
        // independent of machine speed. A zero time without --nodes is refused, as the last test
        // shows.
        const SolveRun run = RunSolve(std::string("--ms 0 --nodes 3000 --mode ") + m.flag, input);
        EXPECT_EQ(run.Status, 0);
        ASSERT_EQ(run.Lines.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) ExpectLineReplays(run.Lines[i], boards[i], m.mode);
    }
}

TEST(BrixelSolve, NumberedBoardsAreTheDealtBoards) {
    // "ignored" is no board, yet status 0 is expected: with --board the input lines must not count
    // as bad ones.
    const SolveRun numbered = RunSolve("--ms 0 --nodes 2000 --seed 4 --board 5 --board 6", "ignored\n");
    const SolveRun typed =
        RunSolve("--ms 0 --nodes 2000 --seed 4", Digits(DealtBoard(5)) + "\n" + Digits(DealtBoard(6)) + "\n");
    EXPECT_EQ(numbered.Status, 0);
    ASSERT_EQ(numbered.Lines.size(), 2u);
    // Whole lines can be compared because both runs share seed, node limit and board order.
    EXPECT_EQ(numbered.Lines, typed.Lines);
}

TEST(BrixelSolve, BadLinesAreSkippedAndBadOptionsRefused) {
    const std::string good = Digits(DealtBoard(8));
    // Three bad lines surround the good one: one digit short, the first 224 digits followed by a
    // 6, and empty. Status 1 reports them even though the good board is solved.
    const std::string input = good.substr(1) + "\n" + good.substr(0, 224) + "6\n" + good + "\n\n";
    const SolveRun run = RunSolve("--ms 0 --nodes 500", input);
    EXPECT_EQ(run.Status, 1);
    ASSERT_EQ(run.Lines.size(), 1u) << "only the good board is solved";
    ExpectLineReplays(run.Lines[0], DealtBoard(8), GameMode::Simple);

    // In order: a mode the program does not take, a missing value, a negative one, one that is no
    // number, a zero time without a node limit, and an unknown option. Status 2 sets these apart
    // from bad input lines.
    const char* refused[] = {"--mode computer", "--ms", "--ms -5", "--seed x", "--ms 0", "--frobnicate 1"};
    for (const char* args : refused) {
        SCOPED_TRACE(args);
        EXPECT_EQ(RunSolve(args, good + "\n").Status, 2);
    }
}

}  // namespace
}  // namespace brixel
