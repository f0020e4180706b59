#include "game/boardcursor.h"

#include <algorithm>

#include "engine/owindow.h"
#include "game/paintedbitmap.h"
#include "layout/gamescreen.h"

namespace brixel {
namespace {

// In front of the pieces (lower depths are drawn on top).
constexpr double kCursorDepth = -1;

// The cursor's frame: a cell-sized canvas with a white ring two pixels wide
// between dark one-pixel rings, so that it shows on every skin; the inside
// is black, the colour key, and is not drawn.
OBitmap* MakeCursorFrame() {
    const int side = layout::CellPitch;
    OBitmap* frame = PaintedBitmap(side, side, [=](int x, int y) -> std::uint32_t {
        const int ring = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
        if (ring > 3) return 0;
        return (ring == 1 || ring == 2) ? 0xFFFFFF : 0x202020;
    });
    frame->ColourKey = 0;
    return frame;
}

bool OnBoard(int x, int y) {
    const int side = layout::CellPitch * BoardSide;
    return x >= layout::BoardLeft && x < layout::BoardLeft + side && y >= layout::BoardTop &&
           y < layout::BoardTop + side;
}

}  // namespace

int BoardCursor::CentreX() const { return column_ * layout::CellPitch + layout::BoardLeft + layout::CellPitch / 2; }

int BoardCursor::CentreY() const { return row_ * layout::CellPitch + layout::BoardTop + layout::CellPitch / 2; }

void BoardCursor::Show(bool shown) {
    if (shown && !IsLiveGraph(frame_)) {
        frame_ = MakeCursorFrame();
        frame_->SetVisible(false);
        window_.AddGraph(frame_);
    }
    shown_ = shown;
    if (!IsLiveGraph(frame_)) return;
    if (!shown) {
        frame_->SetVisible(false);
        return;
    }
    frame_->SetPosition(column_ * layout::CellPitch + layout::BoardLeft, row_ * layout::CellPitch + layout::BoardTop,
                        kCursorDepth);
    frame_->SetVisible(true);
    window_.PointerPosition(pointerX_, pointerY_);
}

void BoardCursor::Move(int dx, int dy) {
    if (shown_) {
        column_ = std::clamp(column_ + dx, 0, BoardSide - 1);
        row_ = std::clamp(row_ + dy, 0, BoardSide - 1);
    }
    Show(true);
}

bool BoardCursor::YieldsTo(int x, int y) {
    if (!shown_) return true;
    if ((x == pointerX_ && y == pointerY_) || !OnBoard(x, y)) return false;
    Show(false);
    return true;
}

}  // namespace brixel
