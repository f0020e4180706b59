/*
 * Builds the player's messages about saves from a SaveOutcome and decides which of them are shown.
 * SaveNoticeText only composes words, SaveNoticeToTell puts a filter for repeated failures in
 * front of it, and TellSaveOutcome hands what passes to the window's UI thread. The filter's
 * memory is one set for the whole process, kept under its own mutex.
 */
#include "uikit/savenotice.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "engine/owindow.h"
#include "platform/platform.h"

namespace brixel {
namespace {

using fsio::FileError;

std::mutex toldLock;
// Guarded by toldLock. The kind of data is part of the key, not the file: a full disk met by
// Record and later by Clearing gives two notices, though both concern the same file.
std::set<std::pair<SavedData, FileError>> told;

// Where the file lies, as a player would look for it.
std::string FolderOf(const std::string& fileName) {
#ifdef __EMSCRIPTEN__
    (void)fileName;
    return "this browser's storage for the game";
#else
    std::error_code error;
    // The overload with an error code reports a failure here instead of throwing, so a notice can
    // still be made with a vaguer place name.
    const std::filesystem::path absolute = std::filesystem::absolute(platform::FilePath(fileName), error);
    if (error) return "the game's folder";
    return "the folder " + platform::Utf8Path(absolute.parent_path());
#endif
}

std::string BaseName(const std::string& fileName) {
    return platform::Utf8Path(platform::FilePath(fileName).filename());
}

const char* WhatFile(SavedData what) {
    switch (what) {
        case SavedData::Record:
        case SavedData::Clearing: return "your records";
        case SavedData::Statistics: return "your statistics";
        case SavedData::Settings: return "your settings";
    }
    return "";
}

const char* FailureLead(SavedData what) {
    switch (what) {
        case SavedData::Record: return "Your record could not be saved";
        case SavedData::Clearing: return "The records could not be cleared";
        case SavedData::Statistics: return "Your statistics could not be saved";
        case SavedData::Settings: return "Your settings could not be saved";
    }
    return "";
}

std::string Reason(FileError error, const std::string& name, const std::string& folder) {
    switch (error) {
        case FileError::DiskFull: return "the disk is full.";
        case FileError::NotAllowed: return "the game may not write in " + folder + ".";
        case FileError::Folder: return "a folder named \"" + name + "\" stands in its place in " + folder + ".";
        case FileError::NotAFile: return "something that is not a file stands at \"" + name + "\" in " + folder + ".";
        case FileError::Busy: return "another Brixel game kept \"" + name + "\" busy.";
        default: return "the system refused to write \"" + name + "\" in " + folder + ".";
    }
}

}  // namespace

std::string SaveNoticeText(SavedData what, const std::string& fileName, const SaveOutcome& outcome) {
    const std::string name = BaseName(fileName);
    const std::string folder = FolderOf(fileName);
    std::string text;
    // The two parts are independent: a damaged copy followed by a failed save yields both, the
    // failure on a line of its own after the damage.
    if (!outcome.DamagedCopy.empty()) {
        text = "The file of " + std::string(WhatFile(what)) + ", \"" + name +
               "\", was damaged and could not be read whole.\nIt is kept as \"" + BaseName(outcome.DamagedCopy) +
               "\" in " + folder + ".";
        if (outcome.Saved()) text += "\nA new \"" + name + "\" was started.";
    }
    if (!outcome.Saved()) {
        if (!text.empty()) text += "\n";
        text += std::string(FailureLead(what)) + ": " + Reason(outcome.Error, name, folder);
    }
    return text;
}

std::string SaveNoticeToTell(SavedData what, const std::string& fileName, const SaveOutcome& outcome) {
    if (outcome.Saved() && outcome.DamagedCopy.empty()) return {};
    // Only a plain failure is filtered. One that comes with a damaged copy skips the set, so it is
    // told and not counted as told.
    if (!outcome.Saved() && outcome.DamagedCopy.empty()) {
        const std::lock_guard<std::mutex> lock(toldLock);
        // The insertion is test and mark in one step under the lock, so of two threads reporting
        // the same failure just one gets the text.
        if (!told.emplace(what, outcome.Error).second) return {};
    }
    return SaveNoticeText(what, fileName, outcome);
}

void TellSaveOutcome(OWindow& owner, SavedData what, const std::string& fileName, const SaveOutcome& outcome) {
    std::string text = SaveNoticeToTell(what, fileName, outcome);
    if (text.empty()) return;
    // The text moves into the closure, but the window is captured by reference, so it must still
    // exist when the closure runs.
    owner.RunOnUiThread([&owner, text = std::move(text)] { platform::ShowMessage(owner.Handle, text); });
}

void ForgetToldSaveFailures() {
    const std::lock_guard<std::mutex> lock(toldLock);
    told.clear();
}

}  // namespace brixel
