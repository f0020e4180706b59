// The statistics file: its stored text, what a damaged or foreign file loads
// as, and the atomic save under a kill at any moment.

#include "records/statsfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/protectedfile.h"
#include "reference.h"

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace brixel {
namespace {

// Both keys need exactly seven letters, as KeyOf takes the terminating zero as the eighth byte.
const FileKeyBytes TestKey = test::KeyOf("testkey");
const FileKeyBytes OtherKey = test::KeyOf("otherky");

// The figures must keep the rules ParseStatistics enforces, since this object is stored and read
// back. In mode 1 the scores 400 and 900 add up to the sum of 1300; in mode 3 one win, one loss
// and one draw make up the three finished games. ForMode returns a pointer, and the changes made
// through it end up in the returned object.
PlayerStatistics Sample() {
    PlayerStatistics stats;
    ModeStatistics& advanced = *stats.ForMode(1);
    advanced.Played = 4;
    advanced.Finished = 2;
    advanced.ScoreSum = 1300;
    advanced.BestScore = 900;
    advanced.LastScores = {400, 900};
    ModeStatistics& simple = *stats.ForMode(2);
    simple.Played = 30;
    simple.Finished = 25;
    simple.ScoreSum = -2500;
    simple.BestScore = 52000;
    simple.Cleared = 3;
    // Twenty is the longest list a mode may carry, so 25 finished games still list twenty scores.
    // Even steps give -6000 and odd ones 52000, ten of each.
    for (int i = 0; i < 20; ++i) simple.LastScores.push_back(i % 2 ? 52000 : -6000);
    ModeStatistics& computer = *stats.ForMode(3);
    computer.Played = 3;
    computer.Finished = 3;
    computer.ScoreSum = 90;
    computer.BestScore = 60;
    computer.Won = 1;
    computer.Lost = 1;
    computer.Drawn = 1;
    computer.LastScores = {60, 0, 30};
    return stats;
}

// After the header comes a line per mode, separated by tabs: mode, played, finished, sum, best,
// cleared, the three result counts, and last the scores, which are separated by single spaces. The
// order of the scores is that of LastScores.
const std::string kSampleText =
    "brixel-stats 1\n"
    "1\t4\t2\t1300\t900\t0\t0\t0\t0\t400 900\n"
    "2\t30\t25\t-2500\t52000\t3\t0\t0\t0\t"
    "-6000 52000 -6000 52000 -6000 52000 -6000 52000 -6000 52000 "
    "-6000 52000 -6000 52000 -6000 52000 -6000 52000 -6000 52000\n"
    "3\t3\t3\t90\t60\t0\t1\t1\t1\t60 0 30\n";

TEST(StatisticsText, StoresTheDocumentedLinesAndReadsThemBack) {
    EXPECT_EQ(StatisticsText(Sample()), kSampleText);
    PlayerStatistics read;
    ASSERT_TRUE(ParseStatistics(kSampleText, read));
    EXPECT_EQ(read, Sample());
    // A mode without scores still ends in a tab, because its last field is empty but present.
    const std::string fresh = StatisticsText(PlayerStatistics{});
    EXPECT_EQ(fresh, "brixel-stats 1\n1\t0\t0\t0\t0\t0\t0\t0\t0\t\n2\t0\t0\t0\t0\t0\t0\t0\t0\t\n"
                     "3\t0\t0\t0\t0\t0\t0\t0\t0\t\n");
    // `read` still holds the sample here, so the comparison shows that parsing replaces old
    // figures and score lists instead of adding to them.
    ASSERT_TRUE(ParseStatistics(fresh, read));
    EXPECT_EQ(read, PlayerStatistics{});
}

TEST(StatisticsText, RefusesEveryBrokenOrContradictoryText) {
    const std::string header = "brixel-stats 1\n";
    const std::string empty1 = "1\t0\t0\t0\t0\t0\t0\t0\t0\t\n";
    const std::string empty2 = "2\t0\t0\t0\t0\t0\t0\t0\t0\t\n";
    const std::string empty3 = "3\t0\t0\t0\t0\t0\t0\t0\t0\t\n";
    // Puts the line between valid lines for modes 1 and 3, so a refusal can be due only to the
    // line for mode 2.
    auto withSimple = [&](const std::string& line) { return header + empty1 + line + empty3; };
    // A number has one accepted spelling, so a leading zero, a plus sign and "-0" are refused.
    // Figures must also agree: cleared games and the total of the results may not exceed finished,
    // nor finished exceed played. With 2 finished games, a single listed score is too few. The sum
    // 4294967297 would turn into a harmless 1 if it were cut to 32 bits. The three empty lines are
    // equally long, so the substr case cuts just the last line feed: 15 + 3 * 19 - 1 = 71
    // characters.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"other header", "brixel-stats 2\n" + empty1 + empty2 + empty3},
        {"a mode missing", header + empty1 + empty2},
        {"modes out of order", header + empty2 + empty1 + empty3},
        {"a line more", header + empty1 + empty2 + empty3 + empty3},
        {"no final line feed", (header + empty1 + empty2 + empty3).substr(0, header.size() + 3 * empty1.size() - 1)},
        {"carriage returns", withSimple("2\t0\t0\t0\t0\t0\t0\t0\t0\t\r\n")},
        {"a field more", withSimple("2\t0\t0\t0\t0\t0\t0\t0\t0\t\t\n")},
        {"a field less", withSimple("2\t0\t0\t0\t0\t0\t0\t0\t\n")},
        {"leading zero", withSimple("2\t01\t0\t0\t0\t0\t0\t0\t0\t\n")},
        {"plus sign", withSimple("2\t+1\t0\t0\t0\t0\t0\t0\t0\t\n")},
        {"negative count", withSimple("2\t-1\t0\t0\t0\t0\t0\t0\t0\t\n")},
        {"minus zero", withSimple("2\t1\t1\t-0\t-0\t0\t0\t0\t0\t-0\n")},
        {"count past 32 bits", withSimple("2\t4294967296\t0\t0\t0\t0\t0\t0\t0\t\n")},
        {"letters", withSimple("2\t1x\t0\t0\t0\t0\t0\t0\t0\t\n")},
        {"finished above played", withSimple("2\t1\t2\t10\t5\t0\t0\t0\t0\t5 5\n")},
        {"cleared above finished", withSimple("2\t2\t1\t5\t5\t2\t0\t0\t0\t5\n")},
        {"results above finished", withSimple("2\t2\t1\t5\t5\t0\t1\t1\t0\t5\n")},
        {"scores fewer than finished", withSimple("2\t3\t2\t10\t5\t0\t0\t0\t0\t5\n")},
        {"a score above the best", withSimple("2\t2\t2\t10\t4\t0\t0\t0\t0\t4 6\n")},
        {"21 scores", withSimple("2\t30\t30\t0\t0\t0\t0\t0\t0\t" + std::string("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0") + "\n")},
        {"double space", withSimple("2\t2\t2\t10\t5\t0\t0\t0\t0\t5  5\n")},
        {"trailing space", withSimple("2\t1\t1\t5\t5\t0\t0\t0\t0\t5 \n")},
        {"score past 32 bits", withSimple("2\t1\t1\t2147483648\t2147483648\t0\t0\t0\t0\t2147483648\n")},
        {"sum beyond its games", withSimple("2\t1\t1\t4294967297\t5\t0\t0\t0\t0\t5\n")},
        {"figures before any finish", withSimple("2\t1\t0\t7\t0\t0\t0\t0\t0\t\n")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Starting from filled statistics makes a partial write visible: a parser that fails
        // halfway must not have touched the object it was given.
        PlayerStatistics stats = Sample();
        EXPECT_FALSE(ParseStatistics(text, stats));
        EXPECT_EQ(stats, Sample()) << "a refused text left its mark";
    }
}

TEST(StatisticsFile, MissingDamagedAndForeignFilesStartFresh) {
    test::ScratchDir dir;
    const std::string file = dir.File("stats.dat");
    std::ostringstream report;
    EXPECT_EQ(LoadStatistics(file, TestKey, report), PlayerStatistics{});
    EXPECT_EQ(report.str(), "") << "a missing file is no damage";

    ASSERT_TRUE(SaveStatistics(file, Sample(), TestKey).Saved());
    EXPECT_EQ(LoadStatistics(file, TestKey, report), Sample());
    EXPECT_EQ(report.str(), "");

    // Under another key the file is damaged: the protected file's own
    // diagnostic (the one a damaged table gives), then fresh statistics.
    auto expectDamaged = [&](const FileKeyBytes& key) {
        // The expected diagnostic is taken from the protected file's own reader on the same bytes
        // and key, so no checksum values need to be written out here.
        std::ostringstream expected;
        ReadProtectedFile(file, key, expected);
        // The stream is shared by the whole test and must be emptied, or earlier messages would be
        // compared too.
        report.str("");
        EXPECT_EQ(LoadStatistics(file, key, report), PlayerStatistics{});
        EXPECT_EQ(report.str(), expected.str());
    };
    expectDamaged(OtherKey);

    // One flipped byte in the ciphertext.
    std::string bytes;
    {
        // Binary mode keeps the bytes from being translated, and the inner scope closes the stream
        // before the file is rewritten.
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes[3] = static_cast<char>(bytes[3] ^ 0x10);
    {
        // The stream must be closed before the next load, because buffered bytes may not be in the
        // file until then; the end of the scope does that.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    expectDamaged(TestKey);
    EXPECT_EQ(report.str().rfind("CRC error! ", 0), 0u) << "an early block changed: the checksum tells";

    // A well-protected text that is not statistics.
    ASSERT_TRUE(WriteProtectedFile(file, "2001-10-5\tAnna\t1\t420\n", TestKey).Saved());
    report.str("");
    EXPECT_EQ(LoadStatistics(file, TestKey, report), PlayerStatistics{});
    EXPECT_EQ(report.str(), "");
}

// Halves round away from zero on both sides: 3/2 gives 2 and -3/2 gives -2, while -5/4 gives -1.
// No finished games give 0 instead of a division by zero.
TEST(StatisticsFile, AverageRoundsToTheNearestPoint) {
    const struct {
        std::uint32_t finished;
        std::int64_t sum;
        std::int64_t average;
    } cases[] = {{0, 0, 0}, {2, 3, 2}, {3, 4, 1}, {2, -3, -2}, {4, -5, -1}, {1, 2147483647, 2147483647}};
    for (const auto& c : cases) {
        ModeStatistics m;
        m.Finished = c.finished;
        m.ScoreSum = c.sum;
        EXPECT_EQ(m.AverageScore(), c.average) << c.sum << "/" << c.finished;
    }
}

#ifndef _WIN32
// A process saving statistics over and over is killed at 200 moments spread
// over its saves: the file it leaves is always whole, the old statistics or
// newer ones, never damaged. Each moment is counted from the end of the
// process's first save, which it reports through a pipe: on a loaded machine
// a process may not run at all within the few milliseconds before its kill.
TEST(StatisticsFile, AKillDuringASaveNeverDamagesTheFile) {
    test::ScratchDir dir;
    const std::string file = dir.File("stats.dat");
    PlayerStatistics stats = Sample();
    ASSERT_TRUE(SaveStatistics(file, stats, TestKey).Saved());
    // The fixed seed repeats the same series of delays from run to run with the same library,
    // between 0 and 4 milliseconds.
    std::mt19937 moments(2026);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    // The count found after the previous round; each round must end above it.
    std::uint32_t lastPlayed = stats.ForMode(1)->Played;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        int saved[2];
        ASSERT_EQ(pipe(saved), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(saved[0]);
            PlayerStatistics counting = stats;
            // Loops until the process is killed or leaves through _exit, so the child does not
            // reach the destructor that would delete the shared folder. Only the first pass
            // reports, after its save has returned.
            for (bool first = true;; first = false) {
                ++counting.ForMode(1)->Played;
                if (!SaveStatistics(file, counting, TestKey).Saved()) _exit(1);
                if (first && (write(saved[1], "s", 1) != 1 || close(saved[1]) != 0)) _exit(1);
            }
        }
        // The parent must give up its own write end. Otherwise a child that died without writing
        // would leave the read below waiting for ever; with it closed, the read returns 0.
        close(saved[1]);
        char done = 0;
        const ssize_t got = read(saved[0], &done, 1);
        close(saved[0]);
        if (got != 1) {
            // FAIL returns from the test, so the child is stopped and collected first; it must not
            // go on writing into a folder that is being removed.
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            FAIL() << "the saving process ended before its first save was done";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(moments)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting until the child is gone ensures that nothing writes to the file while it is
        // examined.
        ASSERT_EQ(waitpid(child, &status, 0), child);

        std::ostringstream report;
        const std::string text = ReadProtectedFile(file, TestKey, report, MaxStatisticsFileBytes);
        ASSERT_EQ(report.str(), "");
        // From here on this object hides the system call of the same name used above.
        PlayerStatistics read;
        ASSERT_TRUE(ParseStatistics(text, read)) << text;
        const std::uint32_t played = read.ForMode(1)->Played;
        // The byte in the pipe was sent after one complete save, so the count has risen by at
        // least one: from 4, the file holds 5 or more.
        ASSERT_GT(played, lastPlayed) << "the first save is in the file";
        // With the count put back, one comparison covers the remaining figures of the three modes.
        read.ForMode(1)->Played = stats.ForMode(1)->Played;
        ASSERT_EQ(read, stats) << "only the count being raised may differ";
        // The next round counts on from what the file holds.
        stats.ForMode(1)->Played = lastPlayed = played;
    }
}
#endif

}  // namespace
}  // namespace brixel
