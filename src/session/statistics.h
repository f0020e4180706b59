#pragma once
// How games count in the player's statistics (records/statsfile.h). A game
// counts as played from its first removal (Removal::FirstOfGame) and as
// finished at its first end (MoveEnd::FirstEnd); a game left before its end
// stays played and unfinished. Only these two moments change the file: a
// game in progress is never stored.

#include <iosfwd>
#include <string>

#include "records/filekey.h"
#include "records/statsfile.h"
#include "session/session.h"

namespace brixel {

// One more game played in `mode`.
void CountGameStart(PlayerStatistics& stats, GameMode mode);
// The finished game: `state` after its end, `end` as EndMove gave it.
void CountGameEnd(PlayerStatistics& stats, const GameState& state, const MoveEnd& end);

// The same on the file: loads it (a damaged one starts fresh, its checksum
// line going to `report`), counts and saves it, as one step no other game's
// save can come between. The outcome tells a damaged old file kept aside or
// a failed save.
SaveOutcome BookGameStart(const std::string& fileName, const FileKeyBytes& key, GameMode mode, std::ostream& report);
SaveOutcome BookGameEnd(const std::string& fileName, const FileKeyBytes& key, const GameState& state,
                 const MoveEnd& end, std::ostream& report);

}  // namespace brixel
