#include "session/statistics.h"

#include <algorithm>
#include <limits>

namespace brixel {
namespace {

// Counters stop at their largest value rather than wrap to zero.
void Increment(std::uint32_t& counter) {
    if (counter < std::numeric_limits<std::uint32_t>::max()) ++counter;
}

}  // namespace

void CountGameStart(PlayerStatistics& stats, GameMode mode) {
    if (ModeStatistics* m = stats.ForMode(static_cast<int>(mode))) Increment(m->Played);
}

void CountGameEnd(PlayerStatistics& stats, const GameState& state, const MoveEnd& end) {
    ModeStatistics* m = stats.ForMode(static_cast<int>(state.Mode));
    if (!m || !end.GameOver) return;
    // A full counter: the game is left out rather than stored with figures
    // that contradict each other.
    if (m->Finished == std::numeric_limits<std::uint32_t>::max()) return;
    // Statistics that started afresh during the game (a damaged or deleted
    // file) have not counted its start.
    if (m->Finished == m->Played) ++m->Played;
    const std::int32_t score = state.PlayerScore;
    m->BestScore = m->Finished == 0 ? score : std::max(m->BestScore, score);
    ++m->Finished;
    m->ScoreSum += score;
    m->LastScores.push_back(score);
    if (m->LastScores.size() > LastScoresKept) m->LastScores.erase(m->LastScores.begin());
    if (state.Mode == GameMode::Simple && end.Won) ++m->Cleared;
    if (state.Mode == GameMode::Computer) {
        if (end.Drawn) {
            ++m->Drawn;
        } else if (end.Won) {
            ++m->Won;
        } else {
            ++m->Lost;
        }
    }
}

SaveOutcome BookGameStart(const std::string& fileName, const FileKeyBytes& key, GameMode mode, std::ostream& report) {
    return UpdateStatistics(fileName, key, report, [mode](PlayerStatistics& stats) { CountGameStart(stats, mode); });
}

SaveOutcome BookGameEnd(const std::string& fileName, const FileKeyBytes& key, const GameState& state,
                        const MoveEnd& end, std::ostream& report) {
    return UpdateStatistics(fileName, key, report,
                            [&](PlayerStatistics& stats) { CountGameEnd(stats, state, end); });
}

}  // namespace brixel
