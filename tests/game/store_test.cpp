// The player's store behind the game screen: saves on the store's writer,
// never holding up the removal's ticks; failures told once; quitting
// waiting for what is queued; one file's saves in order.

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "gametest.h"
#include "records/statsfile.h"

namespace brixel::test {
namespace {

using Store = GameTest;

std::uint32_t StoredPlays(int mode) {
    std::ostringstream report;
    return LoadStatistics(StatisticsFile, FileKey(), report).ForMode(mode)->Played;
}

// A board whose first removal ("11") starts a game of one pair left.
const std::vector<std::string> kBoard = {"11.3", "2233"};

TEST_F(Store, AHeldSaveLeavesTheRemovalAtItsPace) {
    Open();
    SetBoard(kBoard);
    ClickCell(0, 13);
    const int freeTicks = TickUntilRemoved();
    Settle();
    ASSERT_EQ(StoredPlays(2), 1u);

    // The next game's first removal meets a disk that holds its save and
    // then finds it full: the click returns, the removal takes as many
    // ticks as before, and only then does the save end and get told. (The
    // hold ends with Release; its bound only turns a save made on this
    // thread into a failure instead of a hang.)
    disk_.Hold(std::chrono::seconds(30));
    disk_.FailWith(fsio::FileError::DiskFull);
    w_->NewGame();
    SetBoard(kBoard);
    headless::ClearCalls();
    ClickCell(0, 13);
    disk_.WaitStarted(2);
    EXPECT_EQ(TickUntilRemoved(), freeTicks);
    EXPECT_FALSE(w_->Animating());
    EXPECT_EQ(disk_.Finished(), 1) << "the save ended before the removal";
    store_.Deliver();
    EXPECT_TRUE(headless::MessagesShown().empty());

    disk_.Release();
    Settle();
    EXPECT_EQ(disk_.Finished(), 2);
    EXPECT_EQ(headless::MessagesShown(),
              std::vector<std::string>{"Your statistics could not be saved: the disk is full."});
    EXPECT_EQ(StoredPlays(2), 1u) << "the old file stays whole";
}

// A failure is told once a run for each kind of data and reason, however
// many saves meet it.
TEST_F(Store, AFailedSaveIsToldOncePerKindAndReason) {
    Open();
    const auto firstRemoval = [this] {
        w_->NewGame();
        SetBoard(kBoard);
        ClickCell(0, 13);
        TickUntilIdle();
    };
    const auto endSession = [this] {
        platform::Message m;
        m.Kind = platform::MessageKind::EndSession;
        headless::Send(w_->Handle, m);
    };
    headless::ClearCalls();
    disk_.FailWith(fsio::FileError::DiskFull);
    firstRemoval();
    firstRemoval();
    endSession();
    endSession();
    Settle();
    disk_.FailWith(fsio::FileError::Busy);
    firstRemoval();
    firstRemoval();
    Settle();
    EXPECT_EQ(headless::MessagesShown(),
              (std::vector<std::string>{
                  "Your statistics could not be saved: the disk is full.",
                  "Your settings could not be saved: the disk is full.",
                  "Your statistics could not be saved: another Brixel game kept \"stats.dat\" busy.",
              }));
}

// Quitting (the end of the session, then the program's wait on its store)
// returns only once the settings are on the disk, though the disk holds the
// write for two seconds.
TEST_F(Store, QuittingWaitsForAPendingSave) {
    Open();
    shared::SkinNumber = 3;
    disk_.Hold(std::chrono::seconds(2));
    platform::Message m;
    m.Kind = platform::MessageKind::EndSession;
    headless::Send(w_->Handle, m);
    store_.Finish();
    EXPECT_EQ(disk_.Finished(), 1);
    EXPECT_EQ(TScoresTable().ReadProtected(SettingsFile), SettingsText());
}

// Saves of one file keep their order; a settings save still waiting gives
// way to a later one, which stores the settings as they were then.
TEST_F(Store, SavesKeepTheirOrderAndALaterSettingsSaveReplacesAWaitingOne) {
    disk_.Hold();
    store_.AddRecord("2027-1-4\tAnn\t2\t10");
    disk_.WaitStarted(1);
    store_.ClearRecords("2");
    store_.AddRecord("2027-1-4\tBo\t2\t10");
    shared::SkinNumber = 1;
    store_.SaveSettings();
    shared::SkinNumber = 4;
    store_.SaveSettings();
    const std::string expected = SettingsText();
    shared::SkinNumber = 5;
    disk_.Release();
    store_.Finish();
    EXPECT_EQ(disk_.Finished(), 4);
    EXPECT_EQ(TScoresTable().ReadProtected(SettingsFile), expected);
    std::vector<std::string> names;
    const TScoresTable table = store_.LoadRecords();
    for (const auto& [score, rec] : table.Descending()) names.push_back(rec.name);
    EXPECT_EQ(names, std::vector<std::string>{"Bo"}) << "the clearing came between the two records";
}

// A screen's read comes after the saves of its file queued before it.
TEST_F(Store, AReadWaitsForTheQueuedSavesOfItsFile) {
    disk_.Hold(std::chrono::milliseconds(300));
    store_.AddRecord("2027-1-4\tAnn\t2\t10");
    const TScoresTable table = store_.LoadRecords();
    ASSERT_EQ(table.AllRecords().size(), 1u);
    EXPECT_EQ(table.AllRecords().begin()->second.name, "Ann");
}

}  // namespace
}  // namespace brixel::test
