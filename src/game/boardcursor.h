#pragma once
// BoardCursor: the keyboard's cursor over the board, a cell (column, row)
// framed by a ring in front of the pieces. The arrow keys move it (the first
// one only shows it, where it was); the pointer takes over again only when
// it really moves over the board. It starts in the middle of the board.
//
// The frame is a graph of the window given at construction, made the first
// time the cursor shows. Used under the engine lock only.

#include "rules/cubes.h"

namespace brixel {

class OBitmap;
class OWindow;

class BoardCursor {
public:
    explicit BoardCursor(OWindow& window) : window_(window) {}
    BoardCursor(const BoardCursor&) = delete;
    BoardCursor& operator=(const BoardCursor&) = delete;

    bool Shown() const { return shown_; }
    int Column() const { return column_; }
    int Row() const { return row_; }
    // The frame's graph; nullptr until the cursor first shows.
    OBitmap* Frame() const { return frame_; }
    // The middle of the cursor's cell in window units.
    int CentreX() const;
    int CentreY() const;

    // Shows or hides the frame. Showing notes where the pointer is, so
    // that only a real move of it hides the cursor again.
    void Show(bool shown);
    // Shows the cursor; when it already showed, moves it first by (dx, dy)
    // cells, staying on the board.
    void Move(int dx, int dy);
    // A pointer move to (x, y): false while the cursor stays (it is shown,
    // and the pointer did not move or moved off the board); true when the
    // pointer has the board (the cursor was hidden, or is hidden now).
    bool YieldsTo(int x, int y);

private:
    OWindow& window_;
    int column_ = BoardSide / 2;
    int row_ = BoardSide / 2;
    bool shown_ = false;
    OBitmap* frame_ = nullptr;
    // Where the pointer was when the cursor last showed.
    int pointerX_ = 0;
    int pointerY_ = 0;
};

}  // namespace brixel
