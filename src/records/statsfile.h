#pragma once
// The player's statistics per game mode, kept in the protected file
// "stats.dat" (the same container, key and atomic save as "table.dat"). The
// text is one header line and one line per mode, in mode order 1, 2, 3:
//   brixel-stats 1 LF
//   mode TAB played TAB finished TAB score sum TAB best TAB cleared TAB won
//        TAB lost TAB drawn TAB last scores LF
// with every field a decimal integer (scores may be negative) and the last
// scores separated by single spaces, oldest first (the field is empty before
// the first finished game). A text that breaks any of this, or whose figures
// contradict each other, is not the game's: it loads as fresh statistics.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "records/filekey.h"
#include "records/protectedfile.h"

namespace brixel {

// The finished scores kept per mode, newest last.
inline constexpr std::size_t LastScoresKept = 20;
// The game modes' numbers run from 1 to this.
inline constexpr int StatisticsModes = 3;
// The largest "stats.dat" a reader takes in: three full lines are some 500
// bytes, so 64 KiB is far beyond any file the game writes.
inline constexpr std::size_t MaxStatisticsFileBytes = std::size_t{64} << 10;

struct ModeStatistics {
    std::uint32_t Played = 0;    // games with at least one block removed
    std::uint32_t Finished = 0;  // games played to their end
    std::int64_t ScoreSum = 0;   // of the finished games' final scores
    std::int32_t BestScore = 0;  // the best final score; 0 while none is finished
    std::uint32_t Cleared = 0;   // boards cleared ("Simple")
    std::uint32_t Won = 0;       // games against the computer ("Computer")
    std::uint32_t Lost = 0;
    std::uint32_t Drawn = 0;
    std::vector<std::int32_t> LastScores;  // oldest first, at most LastScoresKept

    // The finished games' mean score rounded to the nearest whole point
    // (halves away from zero); 0 while none is finished.
    std::int64_t AverageScore() const;

    bool operator==(const ModeStatistics&) const = default;
};

struct PlayerStatistics {
    // Index = mode number - 1 (1 "Advanced", 2 "Simple", 3 "Computer").
    std::array<ModeStatistics, StatisticsModes> Modes{};

    // The figures of mode number `mode`; nullptr outside 1 to 3.
    ModeStatistics* ForMode(int mode);
    const ModeStatistics* ForMode(int mode) const;

    bool operator==(const PlayerStatistics&) const = default;
};

// The stored text of the statistics (the layout above).
std::string StatisticsText(const PlayerStatistics& stats);
// Reads a stored text; false, with `stats` untouched, unless every line is
// well formed and the figures agree (finished within played; cleared and
// won, lost and drawn together within finished; as many last scores as
// finished games up to LastScoresKept, none above the best).
bool ParseStatistics(const std::string& text, PlayerStatistics& stats);

// Loads the statistics. A missing file gives fresh statistics silently; a
// file whose checksum does not match writes the protected file's line
// "CRC error! <stored> != <computed>" to `report` and gives fresh
// statistics, as does any text ParseStatistics refuses.
PlayerStatistics LoadStatistics(const std::string& fileName, const FileKeyBytes& key, std::ostream& report);
// Stores the statistics with the protected file's atomic save: the file on
// disk is the old one or the new one at every moment, and an old file that
// could not be read whole (its text refused as well) is kept under its
// damaged name first. The outcome says so, or why the save failed (the old
// file is then untouched).
SaveOutcome SaveStatistics(const std::string& fileName, const PlayerStatistics& stats, const FileKeyBytes& key);

// Load, `change` and save as one step that no other game's save in the same
// folder can come between (see UpdateUnderLock).
SaveOutcome UpdateStatistics(const std::string& fileName, const FileKeyBytes& key, std::ostream& report,
                             const std::function<void(PlayerStatistics&)>& change);

}  // namespace brixel
