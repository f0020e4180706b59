#pragma once
// STAND-IN for the numbered boards of the game (DealBoard in the session):
// until those arrive here, board N is the board the seeded deal gives from
// seed N. Replace the body with the session's DealBoard(number) and delete
// this file; brixel-solve and the solver benchmark call nothing else.

#include <array>
#include <cstdint>

#include "rules/cubes.h"

namespace brixel {

inline std::array<std::int8_t, BoardCells> DealBoard(std::uint32_t number) {
    SeedRandom(number);
    GameState state;
    NewGame(state, GameMode::Simple);
    std::array<std::int8_t, BoardCells> board{};
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) board[cell] = state.Position.Board[cell];
    return board;
}

}  // namespace brixel
