// The score table's load under the memory bound, measured by counting every
// allocation (heapmeter), and the protected file reader and the table when
// an allocation fails: the read gives nothing, the load adds nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "budget/loadbudget.h"
#include "heapmeter.h"
#include "processtag.h"
#include "records/protectedfile.h"
#include "records/scorestable.h"

namespace brixel {
namespace {

constexpr FileKeyBytes Key = {'t', 'e', 's', 't', 'k', 'e', 'y', 0};

std::string Repeat(const std::string& line, int count) {
    std::string text;
    text.reserve(line.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

class TableMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = std::filesystem::temp_directory_path() / ("brixel-memory-" + name + "-" + test::ProcessTag());
        std::filesystem::create_directories(folder);
        file = (folder / "table.dat").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::string file;
};

TEST_F(TableMemoryTest, LoadsStayWithinTheBound) {
    const struct {
        const char* name;
        std::string text;
        std::size_t records;
    } cases[] = {
        {"a thousand records", Repeat("2026-12-16\tplayer\t2\t1234\n", 1000), 1000},
        {"one record with a name of a megabyte", "2026-12-16\t" + std::string(1 << 20, 'n') + "\t2\t5\n", 1},
        // Lines of three tabs alone: some hundred bytes of record per four
        // bytes of text, more than the bound gives: the file is rejected.
        {"600 000 empty records", Repeat("\t\t\t\n", 600000), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteProtectedFile(file, c.text, Key).Saved());
        const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(file));
        TScoresTable table(Key);
        const test::HeapPeak peak;
        table.Load(file);
        EXPECT_LE(peak.Bytes(), LoadMemoryBound(fileBytes));
        EXPECT_EQ(table.AllRecords().size(), c.records);
    }
}

TEST_F(TableMemoryTest, AnAllocationFailureReadsAsADamagedFile) {
    const std::string text = "2026-12-16\tplayer with a long name\t2\t1234\n2026-12-15\tb\t1\t7\nx\ty\t3\t9\n";
    ASSERT_TRUE(WriteProtectedFile(file, text, Key).Saved());
    for (std::int64_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        std::ostringstream report;
        TScoresTable table(Key);
        std::string read;
        bool failed = false;
        {
            const test::FailAllocation failure(n);
            read = ReadProtectedFile(file, Key, report);
            table.Load(file);
            failed = failure.Happened();
        }
        EXPECT_TRUE(read.empty() || read == text);
        // Whole or nothing: a failed load adds no record.
        EXPECT_TRUE(table.AllRecords().empty() || table.AllRecords().size() == 3);
        if (!failed) {
            EXPECT_EQ(read, text);
            EXPECT_EQ(table.AllRecords().size(), 3u);
            break;
        }
    }
}

}  // namespace
}  // namespace brixel
