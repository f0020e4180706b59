/*
 * Keeps an array of sprite pointers in step with the pieces of a board, one slot per cell. Rebuild
 * fills the slots through Make, which clones the skin and adds the clone to the window. The fall
 * and close-up steps then move existing sprites between slots, setting the screen position and the
 * slot together. Mismatch changes nothing and compares slots, sprites and the window's graph list
 * with a board.
 */
#include "game/boardsprites.h"

#include <algorithm>

#include "engine/oclip.h"
#include "engine/owindow.h"
#include "layout/gamescreen.h"

namespace brixel {
namespace {

int ColumnOf(std::int32_t cell) { return cell % BoardSide; }
int RowOf(std::int32_t cell) { return cell / BoardSide; }
std::int32_t CellAt(int column, int row) { return row * BoardSide + column; }

}  // namespace

void BoardSprites::Place(OClip* sprite, int column, int row) {
    sprite->SetPosition(column * layout::CellPitch + layout::BoardLeft, row * layout::CellPitch + layout::BoardTop,
                        0);
}

OClip* BoardSprites::Make(std::int32_t cell, std::int32_t value, OClip* skin) {
    if (!IsLiveGraph(skin)) return nullptr;
    // The clone is addressed by the skin's own frame numbers: value 3 takes two frames from 4 on,
    // gets Tag 2 and stops at frame 4.
    OClip* sprite = skin->CloneFrames(FramesPerColour * (value - 1), FramesPerColour);
    if (!sprite) return nullptr;
    Place(sprite, ColumnOf(cell), RowOf(cell));
    sprite->Tag = value - 1;
    window_.AddGraph(sprite);
    sprite->StopAtFrame(FramesPerColour * (value - 1), true);
    return sprite;
}

void BoardSprites::Rebuild(const std::int8_t (&board)[BoardCells], OClip* skin) {
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        // Runs for empty cells too, so a cell whose Make gives nullptr, or that gets no sprite,
        // ends with an empty slot.
        Release(cell);
        const std::int32_t value = board[cell];
        if (value >= 1 && value <= ColourCount) slots_[cell] = Make(cell, value, skin);
    }
}

void BoardSprites::ReleaseAll() {
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) Release(cell);
}

void BoardSprites::Forget() { std::fill(std::begin(slots_), std::end(slots_), nullptr); }

void BoardSprites::Release(std::int32_t cell) {
    OClip* sprite = slots_[cell];
    // Emptied whether or not the graph is still live, so no slot keeps a pointer to a dead sprite.
    slots_[cell] = nullptr;
    if (IsLiveGraph(sprite)) sprite->Release();
}

void BoardSprites::ShowFrame(std::int32_t cell, int offset) {
    OClip* sprite = slots_[cell];
    if (!IsLiveGraph(sprite)) return;
    sprite->StopAtFrame(FramesPerColour * sprite->Tag + offset, true);
}

void BoardSprites::Fade(std::int32_t cell, std::int32_t level) {
    OClip* sprite = slots_[cell];
    if (!IsLiveGraph(sprite)) return;
    const std::int32_t frame = FramesPerColour * sprite->Tag + 1;
    sprite->StopAtFrame(frame, true);
    if (frame < static_cast<std::int32_t>(sprite->Frames.size()) && IsLiveGraph(sprite->Frames[frame]))
        sprite->Frames[frame]->SetTransparency(level);
}

bool BoardSprites::DropOnto(int column, int row) {
    const std::int32_t cell = CellAt(column, row);
    // Worked out before the loop below changes the slots. On the floor row the first test
    // succeeds, so the slot below the board is never read.
    const bool lands = row > 0 && slots_[CellAt(column, row - 1)] && !slots_[cell] &&
                       (row == BoardSide - 1 || slots_[CellAt(column, row + 1)]);
    // Goes upwards, so each sprite enters a slot already vacated. With row 5 empty, sprites at 4
    // and 3 and a gap at 2, they end at 5 and 4; anything above the gap stays.
    for (int r = row - 1; r >= 0 && slots_[CellAt(column, r)]; --r) {
        OClip* sprite = slots_[CellAt(column, r)];
        sprite->SetPosition(sprite->Relative.x, (r + 1) * layout::CellPitch + layout::BoardTop, sprite->Relative.z);
        slots_[CellAt(column, r + 1)] = sprite;
        slots_[CellAt(column, r)] = nullptr;
    }
    return lands;
}

bool BoardSprites::CloseColumns() {
    // Collected apart from the slots, so columns that were moved away from end up empty after the
    // copy.
    OClip* closed[BoardCells] = {};
    bool moved = false;
    int target = 0;
    for (int column = 0; column < BoardSide; ++column) {
        if (!slots_[CellAt(column, BoardSide - 1)]) continue;
        for (int row = 0; row < BoardSide; ++row) {
            OClip* sprite = slots_[CellAt(column, row)];
            if (!sprite) continue;
            if (target != column) {
                Place(sprite, target, row);
                moved = true;
            }
            closed[CellAt(target, row)] = sprite;
        }
        // Advances only past standing columns: with column 1 empty, column 2 moves to 1 and column
        // 3 to 2.
        target += 1;
    }
    std::copy(std::begin(closed), std::end(closed), std::begin(slots_));
    return moved;
}

std::string BoardSprites::Mismatch(const std::int8_t (&board)[BoardCells], const OClip* skin) const {
    int pieces = 0;
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        const std::string where = "cell " + std::to_string(cell) + ": ";
        const std::int32_t value = board[cell];
        const OClip* sprite = slots_[cell];
        if (value == 0) {
            if (sprite) return where + "a sprite on an empty cell";
            continue;
        }
        ++pieces;
        if (!IsLiveGraph(sprite)) return where + "no sprite for a piece";
        if (sprite->Tag != value - 1) return where + "a sprite of another colour";
        // Whole division accepts both frames of a colour: 4 and 5 each give 2, for value 3.
        if (sprite->Current / FramesPerColour != value - 1) return where + "a frame of another colour";
        if (sprite->Relative.x != ColumnOf(cell) * layout::CellPitch + layout::BoardLeft ||
            sprite->Relative.y != RowOf(cell) * layout::CellPitch + layout::BoardTop)
            return where + "a sprite out of its place";
    }
    // Finds clones that are still in the window but that no slot holds, which the cell checks
    // cannot see.
    int clones = 0;
    for (const OGraph* graph : window_.Graphs)
        if (skin && graph->Source == skin) ++clones;
    if (clones != pieces)
        return "the window holds " + std::to_string(clones) + " piece sprites for " + std::to_string(pieces) +
               " pieces";
    return {};
}

}  // namespace brixel
