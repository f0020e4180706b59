// The SDL backend's browser opener and message box fallback.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace brixel::platform {
namespace {

namespace fs = std::filesystem;

// A stand-in for the desktop's opener that records its arguments, one per line.
class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("brixel_opener_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        record_ = dir_ / "arguments";
        {
            std::ofstream script(dir_ / "xdg-open");
            // The script writes to a ".tmp" name and renames it at the end, so once the record
            // exists it is complete and Recorded can read it at once.
            script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                   << record_.string() << ".tmp'\nmv '" << record_.string() << ".tmp' '"
                   << record_.string() << "'\n";
        }
        fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        // The directory goes first so that its xdg-open is found before an installed one. The old
        // path stays behind it because the script itself needs mv.
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }

    // The recorded arguments, once the opener has run (it runs detached).
    std::string Recorded() {
        // After ten seconds the file is read anyway. If it is still missing the result is an empty
        // string, so the comparison fails and the test does not hang.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(record_) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record_);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
    fs::path record_;
    std::string oldPath_;
};

TEST_F(FakeOpener, AddressReachesTheOpenerAsOneArgumentWithoutAShell) {
    // Splitting at the blanks would record several lines, and a shell would act on the semicolon,
    // the quotes and both substitutions.
    const std::string address = "https://example.invalid/a b?x=1&y=$(touch pwned);`id` 'q'";
    EXPECT_TRUE(OpenWebAddress(address));
    EXPECT_EQ(Recorded(), address + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(FakeOpener, AddressesTheOpenerWouldMisreadAreRefused) {
    EXPECT_FALSE(OpenWebAddress(""));
    EXPECT_FALSE(OpenWebAddress("--help"));
    // A refusal gives no event to wait for, so a wrongly started opener gets 200 ms to leave its
    // record.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(record_));
}

// Without a display the message still reaches the user, on the error stream.
TEST(SdlMessage, WithoutDisplayTheTextGoesToStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's error stream is matched against the UTF-8 form: byte E9 goes in and C3 A9 must
    // come out.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_VIDEODRIVER", "x11", 1);
            ShowMessage(nullptr, "Could not read clip \xE9");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Could not read clip \xC3\xA9");
}

}  // namespace
}  // namespace brixel::platform
