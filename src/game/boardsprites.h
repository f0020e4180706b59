#pragma once
// BoardSprites: the board's pieces as clip sprites, one per occupied cell,
// indexed like Node::Board (cell = row * BoardSide + column). A sprite is a
// clone of the skin clip that carries its colour index k (0 to 4, the cell's
// value minus 1) in its Tag and shows frame 2k (normal) or 2k + 1
// (highlighted); it never animates by itself.
//
// The slots change only here: Rebuild makes them from a board; during a
// removal, whose board has already changed, the steps release, drop and
// close up the sprites until they show that board again; Mismatch says
// where they differ from a board, which is what the removal's end and the
// tests check.
//
// The sprites are graphs of the window given at construction, which owns
// them with its other graphs. Used under the engine lock only.

#include <cstdint>
#include <string>

#include "rules/cubes.h"

namespace brixel {

class OClip;
class OWindow;

class BoardSprites {
public:
    // A skin clip holds this many frames per colour, 2k normal, 2k + 1
    // highlighted: 10 in all.
    static constexpr int FramesPerColour = 2;

    explicit BoardSprites(OWindow& window) : window_(window) {}
    BoardSprites(const BoardSprites&) = delete;
    BoardSprites& operator=(const BoardSprites&) = delete;

    // The sprite of `cell` (0 to BoardCells - 1), or nullptr.
    OClip* operator[](std::int32_t cell) const { return slots_[cell]; }
    OClip* const* begin() const { return slots_; }
    OClip* const* end() const { return slots_ + BoardCells; }

    // Releases every sprite and makes one per piece of `board` (values 1 to
    // 5; any other value leaves its cell empty), cloned from `skin`, each
    // showing its normal frame. Without a live skin the board stays empty.
    void Rebuild(const std::int8_t (&board)[BoardCells], OClip* skin);
    // Releases every sprite.
    void ReleaseAll();
    // Empties the slots without releasing: the window releases its graphs
    // itself when it closes.
    void Forget();

    // Frame 2k + offset on the sprite of `cell`, if any.
    void ShowFrame(std::int32_t cell, int offset);
    // The highlighted frame, drawn with the background's weight `level` in
    // 256ths (0 opaque), on the sprite of `cell`, if any.
    void Fade(std::int32_t cell, std::int32_t level);
    // Releases the sprite of `cell`, if any, and empties its slot.
    void Release(std::int32_t cell);

    // One fall step of `column` at `row`, whose piece is gone: the sprites
    // standing on it, from row - 1 up to the first empty slot, move down one
    // row. True when a piece above is about to land on a support (the floor
    // or a sprite below), the moment the landing sounds.
    bool DropOnto(int column, int row);
    // Closes up the columns that stand on the floor to the left, each into
    // its final column at once, so that no column is ever seen between two.
    // True when a sprite moved. Pieces always rest on a column that reaches
    // the floor, so a column without a floor piece is empty.
    bool CloseColumns();

    // Empty when the slots show `board`: a sprite of the piece's colour in
    // its place for every piece, showing one of the colour's frames, none on
    // an empty cell, and the window holds no other clone of `skin`.
    // Otherwise the first difference, in words.
    std::string Mismatch(const std::int8_t (&board)[BoardCells], const OClip* skin) const;

private:
    OClip* Make(std::int32_t cell, std::int32_t value, OClip* skin);
    static void Place(OClip* sprite, int column, int row);

    OWindow& window_;
    OClip* slots_[BoardCells] = {};
};

}  // namespace brixel
