/*
 * Checks which art folder and work folder ChooseStartFolders picks from the program's folder and
 * the environment, and what EnterWorkFolder then does with that choice on the real file system.
 * SetUp makes a scratch tree for the running test, and Install adds the data directory whose
 * presence turns it into an installed layout. EnterWorkFolder returns an empty string on success
 * and a message otherwise. It moves the whole process, so the tests compare the current folder
 * with previous_, and TearDown restores it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "processtag.h"
#include "app/startfolders.h"

namespace brixel {
namespace {

namespace fs = std::filesystem;

// A scratch tree with a program folder "games/" and, for an installed
// layout, the data directory "share/brixel/" beside it.
class StartFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        root_ = fs::temp_directory_path() /
                ("brixel-start-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + test::ProcessTag());
        // An earlier run that stopped before TearDown may have left a tree under this name, and a
        // leftover share/brixel would make a build-tree test see an installed layout.
        fs::remove_all(root_);
        fs::create_directories(root_ / "games");
        fs::create_directories(root_ / "home");
    }
    void TearDown() override {
        // The working folder goes back first, since a successful EnterWorkFolder leaves it inside
        // root_, which is about to be deleted.
        fs::current_path(previous_);
        fs::permissions(root_ / "home", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    void Install() { fs::create_directories(root_ / "share" / "brixel"); }
    StartFolders Choose(const StartEnvironment& environment) {
        return ChooseStartFolders((root_ / "games").string() + "/", "../share/brixel", environment);
    }
    std::string Home() const { return (root_ / "home").string(); }

    fs::path root_;
    fs::path previous_;
};

TEST_F(StartFoldersTest, TheBuildTreeKeepsArtBesideTheProgramAndTheWorkingFolder) {
    // The three values are the XDG data home, the home folder and a work folder asked for, with an
    // empty string for unset. Install was not called, so the set data home must have no effect.
    const StartFolders folders = Choose({"/xdg", Home(), ""});
    EXPECT_EQ(folders.Art, "");
    EXPECT_EQ(folders.Work, "");
    EXPECT_EQ(folders.Problem, "");
}

TEST_F(StartFoldersTest, AnInstalledProgramWorksInThePlayersDataFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "the installed layout, the XDG data folder and its modes are Linux's";
#endif
    Install();
    // Spelt without a "..", so the art folder must come back normalized, not as
    // games/../share/brixel.
    const std::string data = (root_ / "share" / "brixel").string();
    struct Case {
        const char* what;
        StartEnvironment environment;
        std::string work;
    };
    // A relative XDG data home counts as unset: "data" gives home/.local/share/brixel, not
    // data/brixel. A work folder asked for wins over both variables and gets no brixel added at
    // its end.
    const Case cases[] = {
        {"XDG_DATA_HOME set", {"/xdg/data", Home(), ""}, "/xdg/data/brixel"},
        {"XDG_DATA_HOME unset", {"", Home(), ""}, Home() + "/.local/share/brixel"},
        {"XDG_DATA_HOME relative", {"data", Home(), ""}, Home() + "/.local/share/brixel"},
        {"HOME unset", {"/xdg/data", "", ""}, "/xdg/data/brixel"},
        {"a work folder given", {"/xdg/data", Home(), "/some/folder"}, "/some/folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StartFolders folders = Choose(c.environment);
        EXPECT_EQ(folders.Art, data);
        EXPECT_EQ(folders.Work, c.work);
        // Only a folder worked out from the environment may be created; in the last case the given
        // folder has to exist already.
        EXPECT_EQ(folders.CreateWork, c.environment.WorkFolder.empty());
        EXPECT_EQ(folders.Problem, "");
    }
}

TEST_F(StartFoldersTest, AWorkFolderGivenToTheBuildTreeIsNotCreated) {
    const StartFolders folders = Choose({"", Home(), "/some/folder"});
    EXPECT_EQ(folders.Art, "");
    EXPECT_EQ(folders.Work, "/some/folder");
    EXPECT_FALSE(folders.CreateWork);
}

// Folder names are UTF-8 on every platform: a work folder named outside any
// one code page is entered.
TEST_F(StartFoldersTest, AWorkFolderNamedInAnyScriptIsEntered) {
    for (const std::u8string name : {u8"Παιχνίδια", u8"游戏", u8"été"}) {
        const fs::path folder = root_ / name;
        fs::create_directories(folder);
        const std::u8string utf8 = folder.u8string();
        // Copies the UTF-8 bytes unchanged into plain chars. folder.string() would convert to the
        // native narrow encoding, which on Windows may not hold these names.
        const std::string work(utf8.begin(), utf8.end());
        SCOPED_TRACE(work);
        EXPECT_EQ(EnterWorkFolder(Choose({"", Home(), work})), "");
        EXPECT_TRUE(fs::equivalent(fs::current_path(), folder));
        fs::current_path(previous_);
    }
}

TEST_F(StartFoldersTest, NoHomeAndNoDataHomeIsAProblem) {
    Install();
    for (const char* home : {"", "relative/home"}) {
        SCOPED_TRACE(home);
        const StartFolders folders = Choose({"", home, ""});
        EXPECT_NE(folders.Problem, "");
        EXPECT_EQ(EnterWorkFolder(folders), folders.Problem);
        EXPECT_EQ(fs::current_path(), previous_);
    }
}

TEST_F(StartFoldersTest, TheDataFolderIsCreatedWithItsParentsAndEntered) {
#ifdef _WIN32
    GTEST_SKIP() << "the installed layout, the XDG data folder and its modes are Linux's";
#endif
    Install();
    const StartFolders folders = Choose({"", Home(), ""});
    ASSERT_EQ(EnterWorkFolder(folders), "");
    const fs::path created = root_ / "home" / ".local" / "share" / "brixel";
    EXPECT_EQ(fs::current_path(), created);
    // SetUp leaves home empty, so all three levels are new here, and each must be open to its
    // owner alone.
    for (const fs::path& folder : {created, created.parent_path(), created.parent_path().parent_path()}) {
        SCOPED_TRACE(folder.string());
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    }
    // A second start enters the folder as it is.
    fs::current_path(previous_);
    EXPECT_EQ(EnterWorkFolder(folders), "");
    EXPECT_EQ(fs::current_path(), created);
}

TEST_F(StartFoldersTest, AFolderThatCannotBeMadeOrEnteredIsReportedAndNothingIsWritten) {
    Install();
    struct Case {
        const char* what;
        fs::path file;  // a file standing where a folder is wanted
        StartEnvironment environment;
    };
    // The first case passes home as the data home, so the folder wanted is home/brixel, just where
    // the file stands. In the second the file blocks .local, two levels above the wanted
    // home/.local/share/brixel.
    const Case cases[] = {
        {"a file in the data folder's place", root_ / "home" / "brixel", {Home(), Home(), ""}},
        {"a file in a parent's place", root_ / "home" / ".local", {"", Home(), ""}},
        {"a given work folder that is a file", root_ / "home" / "work", {"", Home(), Home() + "/work"}},
        {"a given work folder that is missing", {}, {"", Home(), Home() + "/missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.file.empty()) std::ofstream(c.file) << "x";
        const StartFolders folders = Choose(c.environment);
        const std::string message = EnterWorkFolder(folders);
        EXPECT_NE(message.find(folders.Work), std::string::npos) << message;
        EXPECT_EQ(fs::current_path(), previous_);
        EXPECT_FALSE(fs::exists(root_ / "home" / "missing"));
        if (!c.file.empty()) {
            EXPECT_TRUE(fs::is_regular_file(c.file));
            fs::remove(c.file);
        }
    }
}

// Permissions do not stop the superuser, so this case needs another user.
TEST_F(StartFoldersTest, AReadOnlyHomeIsReported) {
    Install();
    fs::permissions(root_ / "home", fs::perms::owner_read | fs::perms::owner_exec);
    if (fs::create_directory(root_ / "home" / "probe")) GTEST_SKIP() << "permissions are not enforced for this user";
    const StartFolders folders = Choose({"", Home(), ""});
    const std::string message = EnterWorkFolder(folders);
    EXPECT_NE(message.find("Could not create"), std::string::npos) << message;
    EXPECT_EQ(fs::current_path(), previous_);
}

}  // namespace
}  // namespace brixel
