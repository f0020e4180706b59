// The art folder: where art names resolve to, and where sounds are found.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "processtag.h"
#include "engine/artfolder.h"
#include "platform/headless/headless.h"

namespace brixel {
namespace {

namespace fs = std::filesystem;

// A working directory and a program directory, each possibly holding a wave.
class ArtFolderTest : public ::testing::Test {
protected:
    // The old working directory has to be read before it is changed below, because TearDown
    // returns to it.
    void SetUp() override {
        previous_ = fs::current_path();
        // Test name and process tag together keep tests, and processes running at the same time,
        // out of each other's folders.
        root_ = fs::temp_directory_path() /
                ("brixel-artfolder-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + test::ProcessTag());
        // Files left by a run that never reached TearDown would otherwise be found by the lookups.
        fs::remove_all(root_);
        fs::create_directories(root_ / "work" / "WAV");
        fs::create_directories(root_ / "program" / "WAV");
        fs::current_path(root_ / "work");
        headless::Reset();
        // The trailing slash matters: expected paths are built by plain concatenation, base +
        // "CLP/...".
        headless::SetExecutableDirectory((root_ / "program").string() + "/");
    }
    void TearDown() override {
        // The chosen folder is set through a free function, not held by the fixture, so it is
        // cleared here to keep it from reaching the next test.
        SetArtFolder("");
        // Step out of the tree before deleting it; some platforms refuse to remove a current
        // directory.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // The parent folder must exist, as a failed open is not reported.
    void Touch(const fs::path& path) { std::ofstream(path, std::ios::binary) << "RIFF"; }
    std::vector<std::string> Played() {
        std::vector<std::string> played;
        for (const std::string& call : headless::Calls()) {
            // rfind with position 0 is a prefix test, and 9 is the length of "PlayWave ":
            // "PlayWave WAV/del.wav" yields "WAV/del.wav".
            if (call.rfind("PlayWave ", 0) == 0) played.push_back(call.substr(9));
        }
        return played;
    }
    fs::path root_;

private:
    fs::path previous_;
};

TEST_F(ArtFolderTest, NamesResolveBesideTheProgramOrInTheChosenFolder) {
    // Expected paths are written with '/' and compared in the platform's form.
    const auto native = [](std::string path) {
        for (char& c : path)
            if (c == '/') c = platform::PathSeparator();
        return path;
    };
    const std::string base = platform::ExecutableDirectory();
    EXPECT_EQ(ResolveDataPath("CLP\\SKINS\\6.clp"), base + native("CLP/SKINS/6.clp"));
    // A single leading backslash is dropped and the name stays relative to the base, while the
    // drive path below bypasses the base.
    EXPECT_EQ(ResolveDataPath("\\CLP\\a.bmp"), base + native("CLP/a.bmp"));
    EXPECT_EQ(ResolveDataPath("C:\\art\\a.bmp"), native("C:/art/a.bmp"));
    if (platform::PathSeparator() == '/') {
        EXPECT_EQ(ResolveDataPath("/abs/a.bmp"), "/abs/a.bmp");
    }
    // A one-character name resolves to an empty string, not to base + "a".
    EXPECT_EQ(ResolveDataPath("a"), "");
    // A chosen art folder takes the executable's place, with or without a
    // trailing separator.
    for (const char* folder : {"/usr/share/brixel", "/usr/share/brixel/"}) {
        SCOPED_TRACE(folder);
        SetArtFolder(native(folder));
        EXPECT_EQ(ResolveDataPath("CLP\\SKINS\\6.clp"), native("/usr/share/brixel/CLP/SKINS/6.clp"));
        if (platform::PathSeparator() == '/') {
            EXPECT_EQ(ResolveDataPath("/abs/a.bmp"), "/abs/a.bmp");
        }
    }
    SetArtFolder("");
    EXPECT_EQ(ResolveDataPath("CLP\\a.bmp"), base + native("CLP/a.bmp"));
}

TEST_F(ArtFolderTest, TheWorkingDirectoryComesFirst) {
    Touch(root_ / "work" / "WAV" / "del.wav");
    Touch(root_ / "program" / "WAV" / "del.wav");
    PlayWaveFromDataFolders("WAV\\del.wav");
    // The expected path is relative, and comparing the whole list also proves that the program's
    // copy is not played as well.
    EXPECT_EQ(Played(), (std::vector<std::string>{(fs::path("WAV") / "del.wav").string()}));
}

TEST_F(ArtFolderTest, BesideTheProgramWhenTheWorkingDirectoryHasNone) {
    Touch(root_ / "program" / "WAV" / "end.wav");
    PlayWaveFromDataFolders("WAV\\end.wav");
    EXPECT_EQ(Played(), (std::vector<std::string>{(root_ / "program" / "WAV" / "end.wav").string()}));
}

TEST_F(ArtFolderTest, InTheChosenArtFolderInsteadOfBesideTheProgram) {
    fs::create_directories(root_ / "data" / "WAV");
    Touch(root_ / "data" / "WAV" / "end.wav");
    // This copy is a decoy: playing it would mean the chosen folder had not replaced the
    // program's.
    Touch(root_ / "program" / "WAV" / "end.wav");
    SetArtFolder((root_ / "data").string());
    PlayWaveFromDataFolders("WAV\\end.wav");
    EXPECT_EQ(Played(), (std::vector<std::string>{(root_ / "data" / "WAV" / "end.wav").string()}));
}

TEST_F(ArtFolderTest, AMissingFileIsSilent) {
    PlayWaveFromDataFolders("WAV\\over.wav");
    PlayWaveFromDataFolders("");
    EXPECT_TRUE(Played().empty());
}

}  // namespace
}  // namespace brixel
