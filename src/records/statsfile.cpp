/*
 * Turns per-mode game statistics into a strict text and back, and stores it through the protected
 * file functions. Saving passes the output of StatisticsText to WriteProtectedFile; loading passes
 * the text from ReadProtectedFile to ParseStatistics, which takes it line by line, splits each
 * into fields and cross-checks the figures. The parser accepts one spelling per number and a fixed
 * order of lines, so writer and parser have to change together. Damaged or refused text yields
 * default statistics.
 */
#include "records/statsfile.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <ostream>
#include <sstream>
#include <string_view>

#include "records/protectedfile.h"

namespace brixel {
namespace {

constexpr std::string_view kHeader = "brixel-stats 1";
constexpr int kFieldsPerLine = 10;

// A whole decimal field: an optional '-' (only where negatives are allowed)
// and 1 to 19 digits, nothing else, within the type's range.
template <typename T>
bool ReadNumber(std::string_view field, T& value) {
    if (field.empty() || field.size() > 20 || field.front() == '+') return false;
    if constexpr (std::numeric_limits<T>::is_signed) {
        if (field.size() > 1 && field[0] == '-' && field[1] == '0') return false;  // "-0", "-01"
    } else if (field.front() == '-') {
        return false;
    }
    const std::string_view digits = field.front() == '-' ? field.substr(1) : field;
    if (digits.size() > 1 && digits.front() == '0') return false;  // one spelling per value
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // Both tests are needed: "12x" gives no error but ends early, while 4294967296 in an unsigned
    // 32-bit field is consumed to its end but reports a range error.
    return error == std::errc() && end == field.data() + field.size();
}

// Splits at single spaces: "5 -7" gives 5, then -7. A doubled, leading or trailing space leaves an
// empty piece, which ReadNumber refuses. At the last score `space` is npos, and substr clips the
// oversized length to the rest of the field.
bool ReadScores(std::string_view field, std::vector<std::int32_t>& scores) {
    scores.clear();
    if (field.empty()) return true;
    std::size_t start = 0;
    for (;;) {
        if (scores.size() == LastScoresKept) return false;
        const std::size_t space = field.find(' ', start);
        std::int32_t score = 0;
        if (!ReadNumber(field.substr(start, space - start), score)) return false;
        scores.push_back(score);
        if (space == std::string_view::npos) return true;
        start = space + 1;
    }
}

bool Consistent(const ModeStatistics& m) {
    if (m.Finished > m.Played) return false;
    if (m.Cleared > m.Finished) return false;
    // Summed in 64 bits: in 32 bits, 4294967295 won and 1 lost would wrap to 0 and pass.
    if (std::uint64_t{m.Won} + m.Lost + m.Drawn > m.Finished) return false;
    const std::size_t expected = std::min<std::size_t>(m.Finished, LastScoresKept);
    if (m.LastScores.size() != expected) return false;
    if (m.Finished == 0) return m.ScoreSum == 0 && m.BestScore == 0;
    // BestScore may lie above all the kept scores, since the best game can be older than the last
    // LastScoresKept.
    for (const std::int32_t score : m.LastScores)
        if (score > m.BestScore) return false;
    // Every finished score lies within the 32-bit range, so the sum does too
    // times the number of games.
    const std::int64_t bound = static_cast<std::int64_t>(m.Finished) * (std::int64_t{1} << 31);
    // Finished is below 2^32, so `bound` stays below 2^63 and neither it nor its negation
    // overflows.
    return m.ScoreSum <= bound && m.ScoreSum >= -bound;
}

bool ReadLine(std::string_view line, int mode, ModeStatistics& m) {
    std::string_view fields[kFieldsPerLine];
    int count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // Must come before the store, or an eleventh field would be written past the array. Too
        // few fields are caught by the count test after the loop.
        if (count == kFieldsPerLine) return false;
        fields[count++] = line.substr(start, tab - start);
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    int storedMode = 0;
    // The stored mode must match the line's position. Evaluation stops at the first failure and
    // can leave `m` partly filled, so ParseStatistics passes in a scratch object.
    return count == kFieldsPerLine && ReadNumber(fields[0], storedMode) && storedMode == mode &&
           ReadNumber(fields[1], m.Played) && ReadNumber(fields[2], m.Finished) &&
           ReadNumber(fields[3], m.ScoreSum) && ReadNumber(fields[4], m.BestScore) &&
           ReadNumber(fields[5], m.Cleared) && ReadNumber(fields[6], m.Won) &&
           ReadNumber(fields[7], m.Lost) && ReadNumber(fields[8], m.Drawn) &&
           ReadScores(fields[9], m.LastScores) && Consistent(m);
}

}  // namespace

std::int64_t ModeStatistics::AverageScore() const {
    if (Finished == 0) return 0;
    return std::llround(static_cast<long double>(ScoreSum) / Finished);
}

ModeStatistics* PlayerStatistics::ForMode(int mode) {
    return mode >= 1 && mode <= StatisticsModes ? &Modes[static_cast<std::size_t>(mode - 1)] : nullptr;
}

const ModeStatistics* PlayerStatistics::ForMode(int mode) const {
    return mode >= 1 && mode <= StatisticsModes ? &Modes[static_cast<std::size_t>(mode - 1)] : nullptr;
}

std::string StatisticsText(const PlayerStatistics& stats) {
    std::string text(kHeader);
    text += '\n';
    for (int mode = 1; mode <= StatisticsModes; ++mode) {
        const ModeStatistics& m = *stats.ForMode(mode);
        // Each of these nine values is followed by a TAB, so a mode without finished scores still
        // has its tenth field, an empty one, as ReadLine requires.
        for (const std::int64_t value :
             {std::int64_t{mode}, std::int64_t{m.Played}, std::int64_t{m.Finished}, m.ScoreSum,
              std::int64_t{m.BestScore}, std::int64_t{m.Cleared}, std::int64_t{m.Won},
              std::int64_t{m.Lost}, std::int64_t{m.Drawn}}) {
            text += std::to_string(value);
            text += '\t';
        }
        for (std::size_t i = 0; i < m.LastScores.size(); ++i) {
            if (i > 0) text += ' ';
            text += std::to_string(m.LastScores[i]);
        }
        text += '\n';
    }
    return text;
}

bool ParseStatistics(const std::string& text, PlayerStatistics& stats) try {
    std::string_view rest(text);
    auto nextLine = [&rest](std::string_view& line) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) return false;
        line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != kHeader) return false;
    PlayerStatistics read;
    for (int mode = 1; mode <= StatisticsModes; ++mode)
        if (!nextLine(line) || !ReadLine(line, mode, *read.ForMode(mode))) return false;
    if (!rest.empty()) return false;
    stats = std::move(read);
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

PlayerStatistics LoadStatistics(const std::string& fileName, const FileKeyBytes& key, std::ostream& report) {
    std::ostringstream damage;
    const std::string text = ReadProtectedFile(fileName, key, damage, MaxStatisticsFileBytes);
    PlayerStatistics stats;
    // The report is caught in a buffer first, because any output there is what tells a damaged
    // file from a missing one.
    if (!damage.str().empty()) {
        report << damage.str();
        return stats;
    }
    ParseStatistics(text, stats);
    return stats;
}

SaveOutcome SaveStatistics(const std::string& fileName, const PlayerStatistics& stats, const FileKeyBytes& key) {
    const TextCheck readable = [](const std::string& text) {
        PlayerStatistics ignored;
        return ParseStatistics(text, ignored);
    };
    return WriteProtectedFile(fileName, StatisticsText(stats), key, MaxStatisticsFileBytes, readable);
}

SaveOutcome UpdateStatistics(const std::string& fileName, const FileKeyBytes& key, std::ostream& report,
                             const std::function<void(PlayerStatistics&)>& change) {
    // The load belongs inside the lock: figures read before it could be outdated by another game's
    // save, which this save would then overwrite.
    return UpdateUnderLock(fileName, [&] {
        PlayerStatistics stats = LoadStatistics(fileName, key, report);
        change(stats);
        return SaveStatistics(fileName, stats, key);
    });
}

}  // namespace brixel
