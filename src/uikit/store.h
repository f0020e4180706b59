#pragma once
// The player's store: "state.dat", "table.dat" and "stats.dat" behind one
// object, which the program makes at start and hands to the game screen and
// from there to the screens that read or save them.
//
// Saves run on a writer thread of the store's own, never on the tick thread
// nor under the engine lock: each save is queued with what it stores, in the
// order given, and performed there with the protected-file code (the lock
// between processes, the temporary name, the damaged file kept aside, the
// old file whole on failure). A settings save still waiting replaces the
// older one in its place in the queue (it stores the whole file); every other
// save changes the file read under its lock and is kept.
//
// A finished save waits in the store until the UI side takes it: Deliver, on
// the UI thread, tells the player what went wrong (savenotice.h: the same
// texts, a failure once a run per kind and reason) and then runs the save's
// own follow-up. The writer wakes the UI thread's loop for that
// (platform::PostWake), and the program's loop calls Deliver after every
// message.
//
// Reads are synchronous on the caller's thread, after every queued save of
// the same file has been written, so that a screen always shows what was
// saved before it opened.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "records/protectedfile.h"
#include "records/scorestable.h"
#include "records/statsfile.h"
#include "uikit/savenotice.h"

namespace brixel {

class OWindow;

// The data files, in the working directory: the names used everywhere.
inline constexpr const char* SettingsFile = "state.dat";
inline constexpr const char* RecordsFile = "table.dat";
inline constexpr const char* StatisticsFile = "stats.dat";

// The file of a kind of data.
const char* FileOf(SavedData what);

// Where the store's saves meet the disk, on the writer thread. The program's
// disk runs each save as it is; tests put a slow or failing one in its place.
class StoreDisk {
public:
    virtual ~StoreDisk() = default;
    // Stores `fileName`: `save` is the whole protected read-change-write of it.
    virtual SaveOutcome Save(const std::string& fileName, const std::function<SaveOutcome()>& save);
};

class PlayerStore {
public:
    // What a save does once it is told, on the UI thread under the engine lock.
    using Done = std::function<void(const SaveOutcome&)>;

    // `disk` outlives the store; by default the protected files as they are.
    PlayerStore();
    explicit PlayerStore(StoreDisk& disk);
    // Waits for the queued saves (see Finish) and ends the writer.
    ~PlayerStore();
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    // The window that owns the save notices (the game screen) while it
    // lives; with none they are shown without an owner. UI thread.
    void SetNoticeOwner(OWindow* owner);
    // Run by the writer after each save, from its thread: the program's wakes
    // the UI thread's loop. Set before the first save.
    void SetWake(std::function<void()> wake);

    // Queues a save of "state.dat" with the shared settings as they are now
    // (read here, on the caller's thread).
    void SaveSettings(Done done = {});
    // The same where the program may end without its exit screen (a browser
    // page), else nothing: see platform::EndsWithoutNotice.
    void SaveSettingsEarly();
    // Queues a new record line "date TAB name TAB mode TAB score".
    void AddRecord(const std::string& line, Done done = {});
    // Queues the removal of every record of `mode` (its decimal text).
    void ClearRecords(const std::string& mode, Done done = {});
    // Queues a change of the statistics: `update` is the read-count-save of
    // "stats.dat" (records/statsfile.h) as the game counts it.
    void UpdateStatistics(std::function<SaveOutcome(const std::string& fileName)> update, Done done = {});

    // Reads "state.dat" into the shared settings (settings.h).
    void LoadSettings();
    // The records of "table.dat".
    TScoresTable LoadRecords();
    // The statistics of "stats.dat"; a checksum line goes to the standard output.
    PlayerStatistics LoadStatistics();

    // Tells the finished saves and runs their follow-ups, in order, under the
    // engine lock. UI thread.
    void Deliver();
    // Waits until every queued save is written (any thread), without telling.
    void WaitForSaves();
    // What quitting does: waits for every queued save and tells them.
    void Finish();

private:
    struct Job {
        SavedData What = SavedData::Settings;
        std::function<SaveOutcome()> Work;
        Done Follow;
    };
    struct Told {
        SavedData What = SavedData::Settings;
        SaveOutcome Outcome;
        Done Follow;
    };

    // A record file save: "table.dat" read, changed and saved under its lock.
    void ChangeRecords(SavedData what, std::function<void(TScoresTable&)> change, Done done);
    void Queue(Job job, bool replaces);
    void WaitForFile(const std::string& fileName);
    void Run();

    StoreDisk& disk_;
    OWindow* owner_ = nullptr;
    std::function<void()> wake_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    // The file of the job being written; empty while none is.
    std::string writing_;
    std::vector<Told> finished_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace brixel
