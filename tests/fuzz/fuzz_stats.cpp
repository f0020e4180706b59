// The statistics file on any stored text, and the counting of one more game
// into whatever it held.
//
// Input: one byte (bits 0-1 the mode, 1 to 3; bit 2 won; bit 3 drawn), four
// bytes of a final score (little-endian, signed), then the plain text of
// "stats.dat" (stored as a protected file before loading).
//
// Properties: a text the parser takes is the one its figures are written as
// (one spelling per file), and the file loads as exactly what it parsed to;
// any text it refuses loads as fresh statistics. Counting a started and a
// finished game into the loaded figures always gives figures that the
// parser takes back, and the save and load of them round-trip.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "records/protectedfile.h"
#include "records/statsfile.h"
#include "session/statistics.h"

namespace {

constexpr brixel::FileKeyBytes Key = {'t', 'e', 's', 't', 'k', 'e', 'y', 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brixel;
    if (size < 5) return 0;
    const int mode = data[0] % 3 + 1;
    const bool won = (data[0] & 4) != 0;
    const bool drawn = (data[0] & 8) != 0;
    const auto score = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[1]) |
                                                 static_cast<std::uint32_t>(data[2]) << 8 |
                                                 static_cast<std::uint32_t>(data[3]) << 16 |
                                                 static_cast<std::uint32_t>(data[4]) << 24);
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);

    PlayerStatistics parsed;
    const bool accepted = ParseStatistics(text, parsed);
    if (accepted) fuzz::Check(StatisticsText(parsed) == text);

    const std::string path = fuzz::ScratchFolder() + "/stats.dat";
    fuzz::Check(WriteProtectedFile(path, text, Key).Saved());
    std::ostringstream report;
    PlayerStatistics loaded = LoadStatistics(path, Key, report);
    fuzz::Check(report.str().empty());
    // The stored file: whole blocks of the text and its count, then the CRC.
    const bool fits = 8 * (text.size() / 8 + 1) + 4 <= MaxStatisticsFileBytes;
    fuzz::Check(loaded == (accepted && fits ? parsed : PlayerStatistics{}));

    GameState state;
    state.Mode = static_cast<GameMode>(mode);
    state.PlayerScore = score;
    MoveEnd end;
    end.GameOver = true;
    end.Won = won;
    end.Drawn = drawn;
    CountGameStart(loaded, state.Mode);
    CountGameEnd(loaded, state, end);
    PlayerStatistics counted;
    fuzz::Check(ParseStatistics(StatisticsText(loaded), counted));
    fuzz::Check(counted == loaded);
    fuzz::Check(SaveStatistics(path, loaded, Key).Saved());
    fuzz::Check(LoadStatistics(path, Key, report) == loaded);
    fuzz::Check(report.str().empty());
    return 0;
}
