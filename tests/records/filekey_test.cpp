/*
 * Checks how the file key is chosen: the default when no override is given, an override when it is
 * valid, and a one-line report when it is refused. The first two tests hand the override and the
 * error stream straight to the resolving function. The last goes through the environment and the
 * value kept for the process, which needs a separate process per case.
 */
#include "records/filekey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "testenv.h"

namespace brixel {
namespace {

// Reads seven characters, so the string must have that many; the eighth byte stays zero from the
// initializer.
FileKeyBytes KeyText(const std::string& sevenLetters) {
    FileKeyBytes key{};
    for (std::size_t i = 0; i < 7; ++i) {
        key[i] = static_cast<std::uint8_t>(sevenLetters[i]);
    }
    return key;
}

TEST(FileKeySetting, DefaultIsSevenLowercaseLettersAndAZeroByte) {
    std::ostringstream errors;
    // A null override stands for an unset variable and is not reported, unlike the empty string in
    // the next test.
    const FileKeyBytes key = ResolveFileKey(nullptr, errors);
    EXPECT_EQ(key, KeyText(DefaultFileKey));
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(key[i] >= 'a' && key[i] <= 'z') << "byte " << i;
    }
    EXPECT_EQ(key[7], 0);
    EXPECT_EQ(errors.str(), "");
}

TEST(FileKeySetting, OverrideIsTakenOnlyWhenItIsSevenLowercaseLetters) {
    struct Case {
        const char* Override;
        const char* Expected;
        bool Reported;
    };
    // The last literal is split because a hex escape would otherwise take in the f as a further
    // digit. It is seven bytes long, so its non-ASCII byte is what gets it refused.
    const Case cases[] = {
        {"abcdefg", "abcdefg", false},
        {"zzzzzzz", "zzzzzzz", false},
        {"", DefaultFileKey, true},
        {"abcdef", DefaultFileKey, true},
        {"abcdefgh", DefaultFileKey, true},
        {"Abcdefg", DefaultFileKey, true},
        {"abc1efg", DefaultFileKey, true},
        {"abc efg", DefaultFileKey, true},
        {"abcd\xe9" "fg", DefaultFileKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("override \"") + c.Override + "\"");
        std::ostringstream errors;
        EXPECT_EQ(ResolveFileKey(c.Override, errors), KeyText(c.Expected));
        const std::string report = errors.str();
        if (c.Reported) {
            EXPECT_NE(report.find(FileKeyVariable), std::string::npos) << report;
            // The first newline must be the last character. For an empty report both sides equal
            // npos, so the check above is what demands a text.
            EXPECT_EQ(report.find('\n'), report.size() - 1) << "one line: " << report;
        } else {
            EXPECT_EQ(report, "");
        }
    }
}

// The setting is read once per process, so each case runs in a fresh copy of
// the test program (the "threadsafe" death-test style re-executes it).
TEST(FileKeySetting, IsReadFromTheEnvironmentOnceOnFirstUse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto exitWhenKeyIs = [](const char* expected) {
        const FileKeyBytes first = FileKey();
        // Another valid key is set after the first read, so a second look at the environment would
        // change the result and the exit code.
        test::SetEnvironment(FileKeyVariable, "zzzzzzz");
        std::exit(first == KeyText(expected) && FileKey() == first ? 0 : 1);
    };

    test::SetEnvironment(FileKeyVariable, "qwertyu");
    // The pattern ^$ demands an empty standard error: a valid override is taken silently.
    EXPECT_EXIT(exitWhenKeyIs("qwertyu"), testing::ExitedWithCode(0), "^$");
    test::SetEnvironment(FileKeyVariable, "QWERTYU");
    EXPECT_EXIT(exitWhenKeyIs(DefaultFileKey), testing::ExitedWithCode(0), "BRIXEL_FILE_KEY ignored");
    test::UnsetEnvironment(FileKeyVariable);
    EXPECT_EXIT(exitWhenKeyIs(DefaultFileKey), testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace brixel
