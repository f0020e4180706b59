/*
 * Checks a scores table from the outside, as strings: which lines it takes in, what it writes to a
 * protected file, what a load brings back and what a removal leaves. Load cases go from text
 * through WriteProtectedFile and Load to Walk; save cases go from AddRecordLine through Save to
 * ReadProtectedFile, so both directions are judged against the plain text in the file. Files are
 * written and read under the same TestKey and live in a ScratchDir, which must outlive their use.
 * Equal scores stand newest first, so several expected lists depend on the order in which lines
 * were added.
 */
#include "records/scorestable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "records/protectedfile.h"
#include "reference.h"

#ifdef __linux__
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace brixel {
namespace {

// KeyOf takes an array of exactly eight chars, so the text must be seven letters; the terminating
// zero is the eighth key byte.
const FileKeyBytes TestKey = test::KeyOf("testkey");

// The records from the top down, one "score|date|name|mode" text each.
std::vector<std::string> Walk(const TScoresTable& table) {
    // The score comes first here although it is the last field of a stored line: "d\tn\t1\t42" is
    // walked as "42|d|n|1".
    std::vector<std::string> lines;
    for (const auto& [score, rec] : table.Descending()) {
        lines.push_back(std::to_string(score) + "|" + rec.date + "|" + rec.name + "|" + rec.mode);
    }
    return lines;
}

// The text goes through a real protected file because Load takes a file name, not text. EXPECT is
// used since gtest's ASSERT macros return without a value and do not compile in a function that
// returns one.
std::vector<std::string> LoadText(const std::string& text) {
    test::ScratchDir dir;
    EXPECT_TRUE(WriteProtectedFile(dir.File("table.dat"), text, TestKey).Saved());
    TScoresTable table(TestKey);
    table.Load(dir.File("table.dat"));
    return Walk(table);
}

// Reads the file back with ReadProtectedFile instead of Load, so that line order, tabs and line
// feeds are seen as stored. An empty report means the reader found no damage in what Save wrote.
std::string SavedText(TScoresTable& table) {
    test::ScratchDir dir;
    table.Save(dir.File("table.dat"));
    std::ostringstream report;
    std::string text = ReadProtectedFile(dir.File("table.dat"), TestKey, report);
    EXPECT_EQ(report.str(), "");
    return text;
}

using Lines = std::vector<std::string>;

TEST(ScoresTableLoad, ParsesLinesByTheFieldRules) {
    struct Case {
        const char* What;
        std::string Text;
        Lines Expected;
    };
    // A line needs exactly three tabs, or it is dropped without stopping the lines after it. A TAB
    // that is the very last byte of the text does not count as a separator: "d\tn\t1\t42\t" still
    // gives 42, while "d\tn\t1\t" is left with two tabs and gives nothing. With a line feed after
    // it the TAB does count, so "\t\t\t\n" is a record with score 0. The zero-byte case passes
    // explicit lengths because a string built from a bare literal would end at the first zero.
    const Case cases[] = {
        {"one line", "d\tn\t1\t42\n", {"42|d|n|1"}},
        {"last line without LF", "a\tx\t1\t7\nd\tn\t1\t42", {"42|d|n|1", "7|a|x|1"}},
        {"two tabs", "d\tn\t42\n", {}},
        {"four tabs", "d\tn\t1\t42\tx\n", {}},
        {"short line then a good one", "a\tb\nd\tn\t1\t42\n", {"42|d|n|1"}},
        {"CR anywhere is dropped", "d\r\tn\t1\t4\r2\r\n", {"42|d|n|1"}},
        {"last byte TAB after three tabs", "d\tn\t1\t42\t", {"42|d|n|1"}},
        {"last byte TAB after two tabs", "d\tn\t1\t", {}},
        {"last byte CR", "d\tn\t1\t8\r", {"8|d|n|1"}},
        {"empty fields", "\t\t\t\n", {"0|||"}},
        {"score with space, sign and junk", "d\tn\t1\t  -7xyz\n", {"-7|d|n|1"}},
        {"score with plus", "d\tn\t1\t+5\n", {"5|d|n|1"}},
        {"score not a number", "d\tn\t1\tabc\n", {"0|d|n|1"}},
        {"score beyond 32 bits", "d\tn\t1\t99999999999\nd\tn\t1\t-99999999999\n",
         {"2147483647|d|n|1", "-2147483648|d|n|1"}},
        {"blank lines", "\n\n\n", {}},
        {"single byte", "x", {}},
        {"empty text", "", {}},
        {"bytes kept as they are", "2001-10-5\tJo Ann\xe9\t2\t3\n", {"3|2001-10-5|Jo Ann\xe9|2"}},
        {"zero byte in a name", std::string("d\tn\0m\t1\t3\n", 11), {std::string("3|d|n\0m|1", 9)}},
        {"equal scores, newest first", "a\tx\t1\t5\nb\ty\t1\t5\nc\tz\t1\t6\n", {"6|c|z|1", "5|b|y|1", "5|a|x|1"}},
    };
    for (const Case& c : cases) {
        // The cases share one EXPECT line, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.What);
        EXPECT_EQ(LoadText(c.Text), c.Expected);
    }
}

// Load adds to the table instead of replacing its content. The loaded record ties with the held
// one at 42 and stands above it, because it was added later.
TEST(ScoresTableLoad, KeepsRecordsAlreadyHeldAndSkipsAMissingFile) {
    test::ScratchDir dir;
    ASSERT_TRUE(WriteProtectedFile(dir.File("table.dat"), "d\tn\t1\t42\n", TestKey).Saved());
    TScoresTable table(TestKey);
    table.AddRecordLine("e\tm\t2\t42");
    // A missing file must leave the table as it was; had this load cleared it, "42|e|m|2" would be
    // absent below.
    table.Load(dir.File("missing.dat"));
    table.Load(dir.File("table.dat"));
    EXPECT_EQ(Walk(table), (Lines{"42|d|n|1", "42|e|m|2"}));
}

TEST(ScoresTableLoad, ADamagedFileStillLoadsWhatItDeciphersTo) {
    test::ScratchDir dir;
    const std::string name = dir.File("table.dat");
    ASSERT_TRUE(WriteProtectedFile(name, "d\tn\t1\t42\n", TestKey).Saved());
    test::Bytes file = test::ReadFileBytes(name);
    // XOR with 0xFF turns over all eight bits, so the byte differs whatever it was. The record
    // still deciphers as before, but the checksum no longer agrees.
    file.back() ^= 0xFF;
    test::WriteFileBytes(name, file);

    TScoresTable table(TestKey);
    const std::string output = test::LoadCapturingOutput(table, name);

    EXPECT_EQ(Walk(table), (Lines{"42|d|n|1"}));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the message is left open.
    EXPECT_EQ(output.rfind("CRC error! ", 0), 0u) << output;
}

// Unlike Load, AddRecordLine turns a line with the wrong number of tabs into a record too. The
// last field is the score, and the fields before it fill date, name and mode from the left. So
// "d\tn\t1" gives score 1, date d, name n and no mode, and in "d\tn\t1\t4\t5" the score is 5 and
// the 4 is lost.
TEST(ScoresTableAddRecordLine, AddsARecordWhateverTheLineHolds) {
    struct Case {
        std::string Line;
        std::string Expected;
    };
    const Case cases[] = {
        {"2001-10-5\tAnna\t1\t420", "420|2001-10-5|Anna|1"},
        {"420", "420|||"},
        {"", "0|||"},
        {"d\tn", "0|d||"},
        {"d\tn\t1", "1|d|n|"},
        {"d\tn\t1\t4\t5", "5|d|n|1"},
        {"d\tn\t1\t42\r\n", "42|d|n|1"},
        // Line breaks cannot be stored inside a field, so they are dropped.
        {"d\tn\r\t1\t3", "3|d|n|1"},
        {"d\r\n\tA\rn\nn\r\n\t\r1\n\t3", "3|d|Ann|1"},
        {"d\tn\t1\t-2147483648", "-2147483648|d|n|1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        TScoresTable table(TestKey);
        table.AddRecordLine(c.Line);
        // Comparing with a list of one also shows that a line feed inside the line does not split
        // it into two records.
        EXPECT_EQ(Walk(table), Lines{c.Expected});
    }
}

// Dan and Cleo tie at 0, and Dan, added later, is written first. Bob's -5 comes after both, so
// scores are ordered as signed numbers.
TEST(ScoresTableSave, WritesTheLinesInDescendingOrder) {
    TScoresTable table(TestKey);
    table.AddRecordLine("2001-10-6\tBob\t2\t-5");
    table.AddRecordLine("2001-10-5\tAnna\t1\t420");
    table.AddRecordLine("2001-10-7\tCleo\t3\t0");
    table.AddRecordLine("2001-10-8\tDan\t3\t0");
    EXPECT_EQ(SavedText(table),
              "2001-10-5\tAnna\t1\t420\n"
              "2001-10-8\tDan\t3\t0\n"
              "2001-10-7\tCleo\t3\t0\n"
              "2001-10-6\tBob\t2\t-5\n");
}

// GCC 12 at -O3 reports -Wrestrict inside the inlined copy of std::string's
// operator+ on a literal and a temporary (the concatenations below): a known
// false positive of that version (GCC bug 105329); nothing overlaps.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
TEST(ScoresTableSave, KeepsTenRecordsPerNameAndMode) {
    struct Case {
        const char* What;
        std::vector<std::string> Added;  // "name mode score date" parts, tab-joined by the test
        std::size_t Saved;
        std::string Dropped;  // a line that must not be saved ("" when none)
    };
    // The cap is applied to name and mode together, in descending order, so what falls out is the
    // tail of each group.
    std::vector<std::string> eleven;
    std::vector<std::string> elevenEqual;
    std::vector<std::string> groups;
    for (int i = 0; i < 11; ++i) {
        // Scores run from 100 down to 90, which makes d10 the lowest. In the equal list d0 is the
        // oldest and therefore stands last, so it is the one dropped.
        eleven.push_back("d" + std::to_string(i) + "\tAnna\t1\t" + std::to_string(100 - i));
        elevenEqual.push_back("d" + std::to_string(i) + "\tAnna\t1\t5");
        // Four groups of eleven make 44 records, of which 40 may be saved. Ann is the beginning of
        // Anna and 1 the beginning of 11, so the last group would be miscounted if names or modes
        // were compared by prefix.
        for (const char* group : {"Anna\t1", "Anna\t2", "Bob\t1", "Ann\t11"}) {
            groups.push_back("d\t" + std::string(group) + "\t" + std::to_string(i));
        }
    }
    const Case cases[] = {
        {"eleven: the lowest goes", eleven, 10, "d10\tAnna\t1\t90\n"},
        {"eleven equal: the earliest goes", elevenEqual, 10, "d0\tAnna\t1\t5\n"},
        {"each name and mode capped on its own", groups, 40, "d\tAnna\t1\t0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TScoresTable table(TestKey);
        for (const std::string& line : c.Added) {
            table.AddRecordLine(line);
        }
        const std::string text = SavedText(table);
        // Each saved record ends in one line feed, so counting them counts records.
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.Saved);
        // The searched line includes the tab before the score and the line feed after it, so a
        // score of 0 is not found inside 10.
        EXPECT_EQ(text.find(c.Dropped), std::string::npos);
        // The table itself keeps everything, and a second save writes the same.
        EXPECT_EQ(table.AllRecords().size(), c.Added.size());
        EXPECT_EQ(SavedText(table), text);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(ScoresTableSave, RecordLinesRoundTripThroughSaveAndLoad) {
    // Expected from the top down, not in the order of adding. The scores differ on purpose of the
    // comparison: records that tie would come back in swapped order. The extremes of the 32-bit
    // range, bytes above ASCII and empty fields must all survive.
    const Lines lines = {
        "2147483647|2026-12-15|Zoe|3", "420|2001-10-5|Jo Ann\xe9\x7f|1", "0|2001-1-1||2", "-2147483648|||",
    };
    TScoresTable table(TestKey);
    for (const char* line : {"2001-10-5\tJo Ann\xe9\x7f\t1\t420", "2001-1-1\t\t2\t0",
                                    "2026-12-15\tZoe\t3\t2147483647", "\t\t\t-2147483648"}) {
        table.AddRecordLine(line);
    }
    test::ScratchDir dir;
    table.Save(dir.File("table.dat"));
    TScoresTable loaded(TestKey);
    loaded.Load(dir.File("table.dat"));
    EXPECT_EQ(Walk(loaded), lines);
}

// Names that differ only by line-break bytes are one name from the start, so
// the cap of ten applies at the first save and the file is stable afterwards
// (were they kept apart in memory, twenty would be written, read back as one
// name and cut to ten by the next save).
TEST(ScoresTableSave, NamesWithLineBreakBytesRoundTripStably) {
    test::ScratchDir dir;
    const std::string name = dir.File("table.dat");
    TScoresTable table(TestKey);
    // Both spellings become Anna in mode 1, giving one group of twenty with scores 0 to 9 and 100
    // to 109.
    for (int i = 0; i < 10; ++i) {
        table.AddRecordLine("d\tAnna\t1\t" + std::to_string(i));
        table.AddRecordLine("d\tAn\rna\r\n\t1\t" + std::to_string(100 + i));
    }
    // Walk still shows all twenty, since the cap affects what is saved and not what the table
    // holds.
    const Lines walked = Walk(table);
    EXPECT_EQ(walked.front(), "109|d|Anna|1");
    table.Save(name);
    std::ostringstream report;
    const std::string first = ReadProtectedFile(name, TestKey, report);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 10);
    EXPECT_EQ(first.find('\r'), std::string::npos);

    TScoresTable loaded(TestKey);
    loaded.Load(name);
    // The first ten walked records are 109 down to 100, the ones that fit under the cap. Their
    // scores are distinct, so loading keeps their order and the second save can be compared byte
    // for byte.
    EXPECT_EQ(Walk(loaded), Lines(walked.begin(), walked.begin() + 10));
    loaded.Save(name);
    EXPECT_EQ(ReadProtectedFile(name, TestKey, report), first);
    EXPECT_EQ(report.str(), "");
}

// Save writes from the top down, b before a. Load adds in file order, so a is now the newest of
// the tie and moves to the top; a second round would swap them back.
TEST(ScoresTableSave, EqualScoresSwapPlacesOnEachSaveAndLoad) {
    test::ScratchDir dir;
    TScoresTable table(TestKey);
    table.AddRecordLine("a\tx\t1\t5");
    table.AddRecordLine("b\ty\t1\t5");
    EXPECT_EQ(Walk(table), (Lines{"5|b|y|1", "5|a|x|1"}));
    table.Save(dir.File("table.dat"));
    TScoresTable loaded(TestKey);
    loaded.Load(dir.File("table.dat"));
    EXPECT_EQ(Walk(loaded), (Lines{"5|a|x|1", "5|b|y|1"}));
}

TEST(ScoresTableSave, AnEmptyTableIsATwelveByteFileThatLoadsEmpty) {
    test::ScratchDir dir;
    TScoresTable table(TestKey);
    table.Save(dir.File("table.dat"));
    // file_size throws when there is no file, so this also shows that saving an empty table does
    // create one.
    EXPECT_EQ(std::filesystem::file_size(dir.File("table.dat")), 12u);
    TScoresTable loaded(TestKey);
    loaded.Load(dir.File("table.dat"));
    EXPECT_TRUE(loaded.AllRecords().empty());
}

// The mode must match as a whole: "2 " with a space and the empty text remove nothing. The tie at
// 7 between d and e checks that the newest-first order survives the removal around it.
TEST(ScoresTableRemoveMode, RemovesOnlyThatModeAndKeepsTheOrder) {
    struct Case {
        std::string Mode;
        Lines Expected;
    };
    const Case cases[] = {
        {"2", {"9|c|x|1", "7|e|x|3", "7|d|x|1", "5|a|x|3"}},
        {"1", {"8|b|x|2", "7|e|x|3", "6|f|x|2", "5|a|x|3"}},
        {"2 ", {"9|c|x|1", "8|b|x|2", "7|e|x|3", "7|d|x|1", "6|f|x|2", "5|a|x|3"}},
        {"", {"9|c|x|1", "8|b|x|2", "7|e|x|3", "7|d|x|1", "6|f|x|2", "5|a|x|3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode \"" + c.Mode + "\"");
        TScoresTable table(TestKey);
        for (const char* line : {"a\tx\t3\t5", "b\tx\t2\t8", "c\tx\t1\t9", "d\tx\t1\t7", "e\tx\t3\t7", "f\tx\t2\t6"}) {
            table.AddRecordLine(line);
        }
        table.RemoveMode(c.Mode);
        EXPECT_EQ(Walk(table), c.Expected);
    }
}

// Leading white space and a single sign are accepted, then digits up to the first other character,
// so "+-1" and "- 1" give 0. Values out of range stop at the nearest 32-bit limit, where atoi's
// result would be undefined, and leading zeros do not count towards overflow. The lowest value is
// spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit int before the minus is
// applied.
TEST(LeadingInteger, ReadsLikeAtoiAndSaturates) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"42", 42},          {" \t\n\v\f\r42", 42},   {"-0", 0},          {"+-1", 0},
        {"- 1", 0},          {"12ab3", 12},           {"", 0},            {"2147483647", 2147483647},
        {"2147483648", 2147483647}, {"-2147483648", -2147483647 - 1}, {"-2147483649", -2147483647 - 1},
        {"00000000000000000000042", 42},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(LeadingInteger(text), value) << '"' << text << '"';
    }
}

#ifdef __linux__
// Two games storing records in one folder at the same time lose none of
// them, and a reader never meets a half-written file.
TEST(ScoresTable, TwoProcessesStoringAtOnceKeepEveryRecord) {
    constexpr int PerProcess = 1000;
    test::ScratchDir dir;
    const std::string name = dir.File("table.dat");
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        ASSERT_GE(children[p], 0);
        // The parent goes on to fork the next child; what follows in this loop body runs in a
        // child, which leaves through _exit and so does not fork again.
        if (children[p] != 0) continue;
        int damagedReads = 0;
        for (int i = 0; i < PerProcess; ++i) {
            // A new table each time holds just one record of its own, so the earlier ones survive
            // only if Update takes them from the file before it stores.
            TScoresTable table(TestKey);
            // Names differ: a table keeps at most ten records per name and mode.
            const std::string line = "2027-1-4\t" + std::string(1, static_cast<char>('a' + p)) +
                                     std::to_string(i) + "\t1\t" + std::to_string(i);
            if (!table.Update(name, [&] { table.AddRecordLine(line); }).Saved()) _exit(2);
            std::ostringstream report;
            if (ReadProtectedText(name, TestKey, report).Health != FileHealth::Whole) ++damagedReads;
        }
        // _exit skips destructors, so the child does not remove the scratch folder the other
        // processes still use. Status 2 stands for a failed update and 3 for a read that was not
        // whole.
        _exit(damagedReads == 0 ? 0 : 3);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    TScoresTable table(TestKey);
    table.Load(name);
    // Two children with 1000 different names each must leave 2000 records; fewer would mean that
    // one process overwrote the other's update.
    EXPECT_EQ(table.AllRecords().size(), 2u * PerProcess);
}
#endif

}  // namespace
}  // namespace brixel
