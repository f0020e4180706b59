#pragma once
// Boards written as pictures: 15 rows of 15 characters, '.' empty and '1' to
// '5' a colour. Rows not given are empty rows on top of the ones given, so a
// picture of a few rows describes the floor of the board.

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "rules/cubes.h"

namespace brixel::testing {

inline Node BoardFromRows(const std::vector<std::string>& rows) {
    assert(rows.size() <= static_cast<std::size_t>(BoardSide));
    Node node;
    const std::size_t firstRow = BoardSide - rows.size();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        assert(rows[r].size() == static_cast<std::size_t>(BoardSide));
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const char ch = rows[r][c];
            node.Board[(firstRow + r) * BoardSide + c] = static_cast<std::int8_t>(ch == '.' ? 0 : ch - '0');
        }
    }
    return node;
}

inline std::vector<std::string> RowsOf(const Node& node, std::size_t lastRows) {
    std::vector<std::string> rows;
    for (std::size_t r = BoardSide - lastRows; r < static_cast<std::size_t>(BoardSide); ++r) {
        std::string row;
        for (std::size_t c = 0; c < static_cast<std::size_t>(BoardSide); ++c) {
            const int v = node.Board[r * BoardSide + c];
            row += v == 0 ? '.' : static_cast<char>('0' + v);
        }
        rows.push_back(row);
    }
    return rows;
}

// Removes the first block of two or more pieces in a row-major scan (the
// block window is not checked), booked as a move of the side to move.
inline void RemoveFirstBlock(GameState& state) {
    ClearVisitMarks();
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        state.Position.Cells.clear();
        if (state.Position.Board[cell] != 0 && FloodBlock(state.Position, cell, state.Position.Board[cell]) >= 2) break;
    }
    CreditMove(state, static_cast<std::int32_t>(state.Position.Cells.size()));
}

constexpr std::int32_t CellAt(std::int32_t row, std::int32_t column) { return row * BoardSide + column; }

}  // namespace brixel::testing
