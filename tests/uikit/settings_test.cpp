/*
 * Checks that game mode, skin number and sound flag survive being turned into tab-separated text
 * and stored in state.dat. The settings are shared globals, so each test puts known values in with
 * Set, runs the code under test and compares the globals with ExpectSettings. Parsing is tested
 * directly on text, while the file tests go through SaveSettings, LoadSettings or a hand-made
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "records/scorestable.h"
#include "uikit/settings.h"

namespace brixel {
namespace {

struct Settings {
    GameMode Mode;
    std::int32_t Skin;
    bool Sound;
};

// The globals outlive a test, so SetUp calls this to undo what the test before left behind.
void Set(const Settings& s) {
    shared::GameMode = s.Mode;
    shared::SkinNumber = s.Skin;
    shared::SoundOn = s.Sound;
}

void ExpectSettings(const Settings& s) {
    EXPECT_EQ(shared::GameMode, s.Mode);
    EXPECT_EQ(shared::SkinNumber, s.Skin);
    EXPECT_EQ(shared::SoundOn, s.Sound);
}

// Runs each test in a fresh working directory, where "state.dat" lives.
class SavedSettings : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("brixel-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same seed and test name may have left, since an
        // old state.dat would spoil the test without a file.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        Set({GameMode::Simple, 6, true});
    }
    void TearDown() override {
        // The working directory is restored first, so that the process is not standing in the
        // folder being deleted.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

// The fields are mode, skin and sound, each closed by a tab; Simple is stored as 2.
TEST_F(SavedSettings, TextOfTheInitialSettings) { EXPECT_EQ(SettingsText(), "2\t6\t1\t"); }

TEST_F(SavedSettings, EveryCombinationRoundTripsThroughTheFile) {
    for (int mode = 1; mode <= 3; ++mode) {
        for (std::int32_t skin = 0; skin <= 6; ++skin) {
            for (bool sound : {false, true}) {
                const Settings saved{static_cast<GameMode>(mode), skin, sound};
                SCOPED_TRACE(SettingsText());
                Set(saved);
                SaveSettings();
                // Changes all three settings before loading, so none can match by chance: for
                // Simple, skin 6, sound on, it sets Computer, skin 0, sound off.
                Set({GameMode::Computer == saved.Mode ? GameMode::Simple : GameMode::Computer, (skin + 1) % 7, !sound});
                LoadSettings();
                ExpectSettings(saved);
            }
        }
    }
}

TEST_F(SavedSettings, StoredTextsAreParsedAndRangeChecked) {
    struct Case {
        const char* name;
        std::string text;
        Settings expected;
    };
    // An empty field and one without digits differ: "\t\t0\t" keeps mode and skin, while "x" reads
    // as 0, which is no valid mode and becomes Advanced.
    const Case cases[] = {
        {"out of range values get replacements, not initial values", "7\t-1\t2\t", {GameMode::Advanced, 0, true}},
        {"a single field leaves the others", "3", {GameMode::Computer, 6, true}},
        {"empty fields leave their settings", "\t\t0\t", {GameMode::Simple, 6, false}},
        {"leading white space and signs as atoi reads them", " +1\t 4x\t-0\t", {GameMode::Advanced, 4, false}},
        {"a field without digits counts as 0", "x\ty\tz\t", {GameMode::Advanced, 0, false}},
        {"anything after the third field is ignored", "1\t2\t0\t3\t9\t", {GameMode::Advanced, 2, false}},
        {"a missing last tab still reads the third field", "3\t5\t0", {GameMode::Computer, 5, false}},
        {"an empty text changes nothing", "", {GameMode::Simple, 6, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case, because skipped fields keep whatever value the case before left.
        Set({GameMode::Simple, 6, true});
        ApplySettingsText(c.text);
        ExpectSettings(c.expected);
    }
}

TEST_F(SavedSettings, NoFileOrADamagedFileKeepsTheInitialSettings) {
    LoadSettings();
    ExpectSettings({GameMode::Simple, 6, true});

    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream("state.dat", std::ios::binary) << "not a protected file at all";
    ::testing::internal::CaptureStdout();
    LoadSettings();
    ::testing::internal::GetCapturedStdout();
    ExpectSettings({GameMode::Simple, 6, true});
}

// A stored file is 12 bytes; one past 1 KiB is damaged and is not read,
// however good its content.
TEST_F(SavedSettings, AnOversizedFileIsNotRead) {
    // The sizes lie on either side of 1024 bytes: 1020 is still read, 1028 is not.
    const struct {
        std::size_t TextBytes;
        std::uintmax_t FileBytes;
        Settings Expected;
    } cases[] = {
        {1008, 1020, {GameMode::Computer, 0, false}},
        {1016, 1028, {GameMode::Simple, 6, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FileBytes);
        std::string text = "3\t0\t0\t";
        // The filler follows the third tab, where the parser ignores it, so the text still means
        // Computer, skin 0, sound off.
        text.resize(c.TextBytes, 'x');
        TScoresTable().WriteProtected("state.dat", text);
        ASSERT_EQ(std::filesystem::file_size("state.dat"), c.FileBytes);
        // Without this the second case would start from the values the first one loaded and could
        // not tell an unread file from a read one.
        Set({GameMode::Simple, 6, true});
        LoadSettings();
        ExpectSettings(c.Expected);
    }
}

}  // namespace
}  // namespace brixel
