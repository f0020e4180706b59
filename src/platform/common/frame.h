#pragma once
// The frame widths of the backends that draw window frames themselves
// (headless, web). Only backends include this.

#include <cstdint>

#include "platform/platform.h"

namespace brixel::platform {

// Frame widths of a style: `side` on the left, right and bottom, `top` above
// the client area (a caption adds 20 to the side width).
inline void FrameWidths(std::uint32_t style, int& side, int& top) {
    side = (style & StyleSizingBorder)  ? 4
           : (style & StyleDialogFrame) ? 3
           : (style & StyleThinBorder)  ? 1
                                        : 0;
    top = side + ((style & StyleCaption) ? 20 : 0);
}

// The outer size of a window of `style` around a client area: what
// AdjustOuterSize answers on these backends (always true).
inline bool OuterSizeWithFrames(std::uint32_t style, int clientWidth, int clientHeight, int& outerWidth,
                                int& outerHeight) {
    int side = 0, top = 0;
    FrameWidths(style, side, top);
    outerWidth = clientWidth + 2 * side;
    outerHeight = clientHeight + top + side;
    return true;
}

}  // namespace brixel::platform
