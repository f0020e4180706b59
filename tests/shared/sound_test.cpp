/*
 * Checks where PlaySoundFile looks for a wave and in which order: the working directory, then the
 * chosen art folder or, without one, the program's directory. The fixture builds a fresh folder
 * tree for each test, points the process and the headless platform at it, and the tests place
 * small files there. What was played is read back from the calls the headless platform recorded,
 * so no sound device is needed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "processtag.h"
#include "engine/artfolder.h"
#include "uikit/wndlayout.h"
#include "platform/headless/headless.h"

namespace brixel {
namespace {

namespace fs = std::filesystem;

// A working directory and a program directory, each possibly holding a wave.
class PlaySoundFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        // The test's name and the process tag keep tests that run at the same time out of each
        // other's folders.
        root_ = fs::temp_directory_path() /
                ("brixel-sound-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + test::ProcessTag());
        fs::remove_all(root_);
        fs::create_directories(root_ / "work" / "WAV");
        fs::create_directories(root_ / "program" / "WAV");
        fs::current_path(root_ / "work");
        headless::Reset();
        headless::SetExecutableDirectory((root_ / "program").string() + "/");
    }
    void TearDown() override {
        SetArtFolder("");
        // The working directory belongs to the whole process, so it is put back for later tests,
        // and before the removal because Windows refuses to delete a current directory.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    void Touch(const fs::path& path) { std::ofstream(path, std::ios::binary) << "RIFF"; }
    std::vector<std::string> Played() {
        std::vector<std::string> played;
        for (const std::string& call : headless::Calls()) {
            // rfind with position 0 matches only at the start of the text, and 9 is the length of
            // the prefix with its space, which leaves the bare path.
            if (call.rfind("PlayWave ", 0) == 0) played.push_back(call.substr(9));
        }
        return played;
    }
    fs::path root_;

private:
    fs::path previous_;
};

TEST_F(PlaySoundFileTest, TheWorkingDirectoryComesFirst) {
    Touch(root_ / "work" / "WAV" / "del.wav");
    Touch(root_ / "program" / "WAV" / "del.wav");
    PlaySoundFile("WAV\\del.wav");
    EXPECT_EQ(Played(), (std::vector<std::string>{(fs::path("WAV") / "del.wav").string()}));
}

TEST_F(PlaySoundFileTest, BesideTheProgramWhenTheWorkingDirectoryHasNone) {
    Touch(root_ / "program" / "WAV" / "end.wav");
    PlaySoundFile("WAV\\end.wav");
    EXPECT_EQ(Played(), (std::vector<std::string>{(root_ / "program" / "WAV" / "end.wav").string()}));
}

TEST_F(PlaySoundFileTest, InTheChosenArtFolderInsteadOfBesideTheProgram) {
    fs::create_directories(root_ / "data" / "WAV");
    Touch(root_ / "data" / "WAV" / "end.wav");
    Touch(root_ / "program" / "WAV" / "end.wav");
    SetArtFolder((root_ / "data").string());
    PlaySoundFile("WAV\\end.wav");
    EXPECT_EQ(Played(), (std::vector<std::string>{(root_ / "data" / "WAV" / "end.wav").string()}));
}

TEST_F(PlaySoundFileTest, AMissingFileIsSilent) {
    PlaySoundFile("WAV\\over.wav");
    PlaySoundFile("");
    EXPECT_TRUE(Played().empty());
}

}  // namespace
}  // namespace brixel
