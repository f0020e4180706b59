#pragma once
// Telling the player what became of a save of one of the data files: a
// damaged old file kept under another name, or a save that failed and why.
// The game goes on either way; only the player's message is made here.

#include <cstdint>
#include <string>

#include "records/protectedfile.h"

namespace brixel {

class OWindow;

// What a save was storing, for the message's first words.
enum class SavedData : std::uint8_t {
    Record,      // a new record in "table.dat"
    Clearing,    // "table.dat" with a mode's records removed
    Statistics,  // "stats.dat"
    Settings,    // "state.dat"
};

// The message for the save of `fileName`, or an empty text when there is
// nothing to tell. It names the file and its folder (absolute); a failure's
// reason is in plain words ("Your record could not be saved: the disk is
// full."). Sentences are on lines of their own, since not every message box
// breaks lines.
std::string SaveNoticeText(SavedData what, const std::string& fileName, const SaveOutcome& outcome);

// The message to show now for that save, or an empty text: a damaged file
// kept aside is told every time, a failure once a run for each kind of data
// and reason (the first call for one counts it as told).
std::string SaveNoticeToTell(SavedData what, const std::string& fileName, const SaveOutcome& outcome);

// Shows that message in a box owned by `owner`, from the UI thread (from any
// thread the box is queued to it). A damaged file kept aside is told every
// time; a failure once a run for each kind of data and reason, so that a full
// disk does not ask for a click after every move.
void TellSaveOutcome(OWindow& owner, SavedData what, const std::string& fileName, const SaveOutcome& outcome);

// Forgets which failures were told (for tests, which start many runs in one).
void ForgetToldSaveFailures();

}  // namespace brixel
