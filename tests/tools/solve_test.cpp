// brixel-solve as a program: its input, its output lines replayed through a
// game session, numbered boards, and its answers (exit codes and messages)
// to bad options and input.

#include <gtest/gtest.h>

#include <sys/resource.h>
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

struct SolveRun {
    int Status = -1;
    std::vector<std::string> Lines;
    std::string Errors;
};

std::string ReadAll(FILE* file) {
    std::string text;
    char buffer[8192];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text;
}

// Runs the shell command `command`, which starts brixel-solve, with its
// standard error kept in a file of this process's own (CTest runs the cases
// of this program at once).
SolveRun RunShell(const std::string& command) {
    const std::string errorPath = ::testing::TempDir() + "solve_errors-" + test::ProcessTag() + ".txt";
    SolveRun run;
    FILE* pipe = popen(("{ " + command + "; } 2>" + errorPath).c_str(), "r");
    const std::string text = ReadAll(pipe);
    const int status = pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) run.Lines.push_back(line);
    if (FILE* errors = std::fopen(errorPath.c_str(), "r")) {
        run.Errors = ReadAll(errors);
        std::fclose(errors);
    }
    std::remove(errorPath.c_str());
    return run;
}

// Runs brixel-solve with `args` and `input` on its standard input (through
// a file of this process's own).
SolveRun RunSolve(const std::string& args, const std::string& input) {
    const std::string inputPath = ::testing::TempDir() + "solve_input-" + test::ProcessTag() + ".txt";
    FILE* file = std::fopen(inputPath.c_str(), "w");
    std::fputs(input.c_str(), file);
    std::fclose(file);
    SolveRun run = RunShell(std::string(SOLVE_PROGRAM) + " " + args + " < " + inputPath);
    std::remove(inputPath.c_str());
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

TEST(BrixelSolve, SolvesEachInputLineInEveryScoring) {
    const std::array<std::int8_t, BoardCells> boards[] = {DealtBoard(21), DealtBoard(22)};
    const std::string input = Digits(boards[0]) + "\n" + Digits(boards[1]) + "\r\n";
    const struct {
        const char* flag;
        GameMode mode;
    } modes[] = {{"simple", GameMode::Simple}, {"advanced", GameMode::Advanced}, {"standard", GameMode::Standard}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.flag);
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

TEST(BrixelSolve, ThreadsGiveTheSameLineEachTimeAtANodeBudget) {
    // The budgets are wide enough for the threads to share beams out and,
    // in "advanced", to search first moves side by side.
    for (const char* mode : {"simple", "advanced"}) {
        SCOPED_TRACE(mode);
        const std::string args = std::string("--ms 0 --nodes 400000 --board 9 --mode ") + mode;
        const SolveRun once = RunSolve(args + " --threads 3", "");
        const SolveRun again = RunSolve(args + " --threads 3", "");
        EXPECT_EQ(once.Status, 0);
        ASSERT_EQ(once.Lines.size(), 1u);
        EXPECT_EQ(once.Lines, again.Lines);
        ExpectLineReplays(once.Lines[0], DealtBoard(9), std::string(mode) == "simple" ? GameMode::Simple
                                                                                       : GameMode::Advanced);
        // 0 is the default, as is leaving the option out.
        EXPECT_EQ(RunSolve(args + " --threads 0", "").Lines, RunSolve(args, "").Lines);
    }
    // A board of one colour: one block of 225 and the board cleared.
    const SolveRun one = RunSolve("--ms 0 --nodes 1000 --mode standard --threads 2", std::string(225, '4') + "\n");
    EXPECT_EQ(one.Status, 0);
    ASSERT_EQ(one.Lines.size(), 1u);
    EXPECT_EQ(one.Lines[0].substr(0, one.Lines[0].find(' ', 6)), "50729 1");
}

TEST(BrixelSolve, BadLinesAreSkippedWithTheirNumbers) {
    const std::string good = Digits(DealtBoard(8));
    // A digit one past the colours is no piece.
    const char noColour = static_cast<char>('1' + ColourCount);
    const std::string input =
        good.substr(1) + "\n" + good.substr(0, 224) + noColour + "\n" + good + "\n\n" + good + "1\n";
    const SolveRun run = RunSolve("--ms 0 --nodes 500", input);
    EXPECT_EQ(run.Status, 1);
    ASSERT_EQ(run.Lines.size(), 1u) << "only the good board is solved";
    ExpectLineReplays(run.Lines[0], DealtBoard(8), GameMode::Simple);
    for (const char* number : {"1", "2", "4", "5"}) {
        EXPECT_NE(run.Errors.find(std::string("line ") + number + " is not 225 digits"), std::string::npos)
            << run.Errors;
    }
    EXPECT_EQ(run.Errors.find("line 3 "), std::string::npos) << run.Errors;
}

TEST(BrixelSolve, ALineWithoutEndIsSkippedInBoundedMemory) {
    // 256 MiB of digits without a newline, then a board: the long line is
    // reported and skipped, and the program never holds it.
    const std::string good = Digits(DealtBoard(8));
    const SolveRun run = RunShell("{ head -c 268435456 /dev/zero | tr '\\0' 1; printf '\\n%s\\n' " + good + "; } | " +
                                  SOLVE_PROGRAM + " --ms 0 --nodes 500");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Errors.find("line 1 is not 225 digits"), std::string::npos) << run.Errors;
    ASSERT_EQ(run.Lines.size(), 1u);
    ExpectLineReplays(run.Lines[0], DealtBoard(8), GameMode::Simple);
    // The largest process this test program has waited for (the programs
    // before in this process solve small budgets).
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 128 * 1024) << "kilobytes";
}

TEST(BrixelSolve, BadOptionsAndUnreadableInputAreNamedWithTheirExitCodes) {
    const std::string good = Digits(DealtBoard(8)) + "\n";
    struct Case {
        const char* args;
        int status;
        const char* message;  // part of what goes to standard error
    };
    const Case cases[] = {
        {"--mode computer", 2, "--mode is simple, advanced or standard"},
        {"--mode Standard", 2, "--mode is simple, advanced or standard"},
        {"--threads", 2, "--threads needs a value"},
        {"--threads 257", 2, "--threads takes a number from 0 to 256"},
        {"--threads -1", 2, "--threads takes a number"},
        {"--threads 2x", 2, "--threads takes a number"},
        {"--mode", 2, "--mode needs a value"},
        {"--ms", 2, "--ms needs a value"},
        {"--ms -5", 2, "--ms takes a number from 0 to 999999999"},
        {"--ms 1000000000", 2, "--ms takes a number"},
        {"--ms 9223372036855 --board 7", 2, "--ms takes a number"},
        {"--ms 99999999999999999999", 2, "--ms takes a number"},
        {"--ms 0", 2, "--ms 0 needs --nodes"},
        {"--ms 0 --nodes 0", 2, "--ms 0 needs --nodes"},
        {"--nodes 1000000000000000000", 2, "--nodes takes a number from 0 to 999999999999999999"},
        {"--nodes 5k", 2, "--nodes takes a number"},
        {"--seed x", 2, "--seed takes a number from 0 to 4294967295"},
        {"--seed 4294967296", 2, "--seed takes a number"},
        {"--board 0", 2, "--board takes a number from 1 to 999999999"},
        {"--board -1", 2, "--board takes a number"},
        {"--board -0", 2, "--board takes a number"},
        {"--board +7", 2, "--board takes a number"},
        {"--board ' 7'", 2, "--board takes a number"},
        {"--board 7x", 2, "--board takes a number"},
        {"--board ''", 2, "--board takes a number"},
        {"--board 1000000000", 2, "--board takes a number"},
        {"--board 4294967297", 2, "--board takes a number"},
        {"--board 99999999999999999999", 2, "--board takes a number"},
        {"--board 7 --frobnicate 1", 2, "unknown option '--frobnicate'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const SolveRun run = RunSolve(c.args, good);
        EXPECT_EQ(run.Status, c.status);
        EXPECT_TRUE(run.Lines.empty()) << "nothing solved";
        EXPECT_NE(run.Errors.find(std::string("brixel-solve: ") + c.message), std::string::npos) << run.Errors;
    }
    // The largest board number is taken.
    EXPECT_EQ(RunSolve("--ms 0 --nodes 100 --board 999999999", "").Status, 0);

    // Answers that cannot be written: the reason, and no more solving.
    const SolveRun full = RunShell(std::string(SOLVE_PROGRAM) + " --ms 0 --nodes 100 --board 7 --board 8 > /dev/full");
    EXPECT_EQ(full.Status, 4);
    EXPECT_NE(full.Errors.find("brixel-solve: cannot write standard output: No space left on device"), std::string::npos)
        << full.Errors;
    EXPECT_EQ(full.Errors.find("cannot write", full.Errors.find("cannot write") + 1), std::string::npos)
        << "one message: " << full.Errors;
    const SolveRun piped = RunShell("printf '%s' '" + good.substr(0, BoardCells) + "' | " + SOLVE_PROGRAM +
                                    " --ms 0 --nodes 100 > /dev/full");
    EXPECT_EQ(piped.Status, 4);

    // A folder as standard input cannot be read.
    const SolveRun folder = RunShell(std::string(SOLVE_PROGRAM) + " --ms 0 --nodes 100 < /");
    EXPECT_EQ(folder.Status, 3);
    EXPECT_TRUE(folder.Lines.empty());
    EXPECT_NE(folder.Errors.find("brixel-solve: cannot read standard input"), std::string::npos) << folder.Errors;
}

}  // namespace
}  // namespace brixel
