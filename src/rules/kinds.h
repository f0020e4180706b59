#pragma once
// The game's modes and the pieces' skins, each defined once for every layer
// (the colours are ColourCount in rules/cubes.h): the numbers stored in
// "state.dat" and the records, the names shown on screens and drawn into
// the art.

#include <cstdint>
#include <optional>

#include "rules/cubes.h"

namespace brixel {

struct ModeInfo {
    GameMode Mode;
    const char* Name;
};
// The game's three modes (never the standard scoring, which is the solver's
// tools' alone), in the order the mode button steps through them.
inline constexpr ModeInfo GameModes[] = {
    {GameMode::Simple, "Simple"},
    {GameMode::Advanced, "Advanced"},
    {GameMode::Computer, "Computer"},
};

// The name shown for a game mode; "Simple" for anything else.
constexpr const char* ModeName(GameMode mode) {
    for (const ModeInfo& info : GameModes)
        if (info.Mode == mode) return info.Name;
    return GameModes[0].Name;
}

// The game mode stored as `number`; none when it is no game mode.
constexpr std::optional<GameMode> GameModeNumbered(std::int32_t number) {
    for (const ModeInfo& info : GameModes)
        if (static_cast<std::int32_t>(info.Mode) == number) return info.Mode;
    return std::nullopt;
}

// The mode after `mode` on the mode button: the next in GameModes, round
// again after the last.
constexpr GameMode NextGameMode(GameMode mode) {
    constexpr auto count = sizeof GameModes / sizeof GameModes[0];
    for (std::size_t k = 0; k < count; ++k)
        if (GameModes[k].Mode == mode) return GameModes[(k + 1) % count].Mode;
    return GameModes[0].Mode;
}

// The pieces' skins, by number: skin k is drawn from "CLP\SKINS\<k>.clp".
inline constexpr int SkinCount = 7;
inline constexpr const char* SkinNames[SkinCount] = {"Flat", "Classic", "Marbles", "Symbols", "Candy", "Gems", "Glossy"};

}  // namespace brixel
