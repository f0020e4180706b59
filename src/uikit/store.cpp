/*
 * Queues saves as jobs and performs them one at a time on a writer thread, then holds each outcome
 * until Deliver takes it. A job goes from queue_ to writing_ (its file name) to finished_, and
 * each step happens under mutex_. The single condition variable changed_ serves both the writer
 * waiting for work and the readers waiting for a file to be written. Disk work, the wake call,
 * notices and follow-ups all run with mutex_ released.
 */
#include "uikit/store.h"

#include <cassert>
#include <iostream>
#include <utility>

#include "engine/owindow.h"
#include "platform/platform.h"
#include "uikit/settings.h"

namespace brixel {
namespace {

StoreDisk& ProtectedDisk() {
    static StoreDisk disk;
    return disk;
}

}  // namespace

const char* FileOf(SavedData what) {
    switch (what) {
        case SavedData::Record:
        case SavedData::Clearing: return RecordsFile;
        case SavedData::Statistics: return StatisticsFile;
        case SavedData::Settings: return SettingsFile;
    }
    return SettingsFile;
}

SaveOutcome StoreDisk::Save(const std::string&, const std::function<SaveOutcome()>& save) { return save(); }

PlayerStore::PlayerStore() : PlayerStore(ProtectedDisk()) {}

PlayerStore::PlayerStore(StoreDisk& disk) : disk_(disk) {
    // Started in the body, when every other member is already initialised, because Run uses the
    // mutex, the queue and the disk at once.
    writer_ = std::thread([this] { Run(); });
}

// Outcomes not yet delivered are dropped with the store, their follow-ups unrun; call Finish first
// where they matter.
PlayerStore::~PlayerStore() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The writer empties the queue before it ends.
    writer_.join();
}

// Takes no lock: owner_ is read only in Deliver, which runs on the same UI thread.
void PlayerStore::SetNoticeOwner(OWindow* owner) { owner_ = owner; }

void PlayerStore::SetWake(std::function<void()> wake) {
    const std::lock_guard<std::mutex> lock(mutex_);
    wake_ = std::move(wake);
}

void PlayerStore::SaveSettings(Done done) {
    // The capture's initialiser builds the text now, so settings changed later do not alter this
    // job.
    Queue({SavedData::Settings, [text = SettingsText()] { return StoreSettingsText(text); }, std::move(done)}, true);
}

void PlayerStore::SaveSettingsEarly() {
    if (platform::EndsWithoutNotice()) SaveSettings();
}

void PlayerStore::AddRecord(const std::string& line, Done done) {
    // The line is captured by value, since the job runs after the caller has returned.
    ChangeRecords(SavedData::Record, [line](TScoresTable& table) { table.AddRecordLine(line); }, std::move(done));
}

void PlayerStore::ClearRecords(const std::string& mode, Done done) {
    ChangeRecords(SavedData::Clearing, [mode](TScoresTable& table) { table.RemoveMode(mode); }, std::move(done));
}

void PlayerStore::ChangeRecords(SavedData what, std::function<void(TScoresTable&)> change, Done done) {
    Queue({what,
           [change = std::move(change)] {
               TScoresTable table;
               return table.Update(RecordsFile, [&] { change(table); });
           },
           std::move(done)},
          false);
}

void PlayerStore::UpdateStatistics(std::function<SaveOutcome(const std::string&)> update, Done done) {
    Queue({SavedData::Statistics, [update = std::move(update)] { return update(StatisticsFile); }, std::move(done)},
          false);
}

void PlayerStore::LoadSettings() {
    WaitForFile(SettingsFile);
    brixel::LoadSettings();
}

TScoresTable PlayerStore::LoadRecords() {
    WaitForFile(RecordsFile);
    TScoresTable table;
    table.Load(RecordsFile);
    return table;
}

PlayerStatistics PlayerStore::LoadStatistics() {
    WaitForFile(StatisticsFile);
    return brixel::LoadStatistics(StatisticsFile, FileKey(), std::cout);
}

void PlayerStore::Queue(Job job, bool replaces) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        assert(!stopping_ && "a save queued while the store ends");
        bool replaced = false;
        if (replaces) {
            // A job being written has already left the queue, so it is never replaced: a settings
            // save arriving meanwhile is queued behind it. A replaced job's follow-up is discarded
            // with it.
            for (Job& waiting : queue_) {
                if (waiting.What != job.What) continue;
                waiting = std::move(job);
                replaced = true;
                break;
            }
        }
        if (!replaced) queue_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void PlayerStore::WaitForFile(const std::string& fileName) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Compares files, not kinds: a waiting Clearing job holds back LoadRecords just as a Record
    // job does. The writer pops a job and sets writing_ under one hold of the mutex, so no job is
    // missed between the two checks.
    changed_.wait(lock, [&] {
        if (writing_ == fileName) return false;
        for (const Job& job : queue_)
            if (FileOf(job.What) == fileName) return false;
        return true;
    });
}

void PlayerStore::WaitForSaves() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && writing_.empty(); });
}

void PlayerStore::Deliver() {
    std::vector<Told> told;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Taking the whole list lets mutex_ go before any notice or follow-up runs, so a follow-up
        // may queue another save without deadlock. Saves that finish meanwhile wait for the next
        // Deliver.
        told.swap(finished_);
    }
    if (told.empty()) return;
    EngineGuard guard(EngineLock());
    for (Told& item : told) {
        if (owner_) {
            TellSaveOutcome(*owner_, item.What, FileOf(item.What), item.Outcome);
        } else if (const std::string text = SaveNoticeToTell(item.What, FileOf(item.What), item.Outcome);
                   !text.empty()) {
            platform::ShowMessage(nullptr, text);
        }
        if (item.Follow) item.Follow(item.Outcome);
    }
}

void PlayerStore::Finish() {
    WaitForSaves();
    Deliver();
}

void PlayerStore::Run() {
    platform::ThreadStarted();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // Reached with an empty queue only when stopping; while jobs remain, stopping_ does not
        // end the loop.
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        const std::string fileName = FileOf(job.What);
        writing_ = fileName;
        // Released for the disk work, so callers can queue saves without waiting for a slow write.
        lock.unlock();
        const SaveOutcome outcome = disk_.Save(fileName, job.Work);
        lock.lock();
        writing_.clear();
        // Stored under the same hold of the lock that clears writing_, so once WaitForSaves
        // returns, the Deliver in Finish finds this outcome.
        finished_.push_back({job.What, outcome, std::move(job.Follow)});
        // Copied under the lock and called without it: SetWake may replace the original meanwhile,
        // and the callback may itself call into the store.
        const std::function<void()> wake = wake_;
        changed_.notify_all();
        if (wake) {
            lock.unlock();
            wake();
            lock.lock();
        }
    }
}

}  // namespace brixel
