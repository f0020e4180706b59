#pragma once
// The game screen's drawn pictures (the cursor's frame, the outlines, the
// solver's bars): a bitmap painted pixel by pixel.

#include <cstddef>
#include <cstdint>

#include "engine/obitmap.h"
#include "layout/gamescreen.h"

namespace brixel {

// A new width x height bitmap whose pixel (x, y), y counted from the top,
// is paint(x, y) as 0xRRGGBB; 0, black, is what the callers make their
// colour key. The bitmap is blank when its pixels cannot be written.
template <typename Paint>
OBitmap* PaintedBitmap(int width, int height, Paint paint) {
    auto* bitmap = new OBitmap();
    bitmap->CreateBlank(width, height);
    BitmapData* data = bitmap->MutableData();
    if (!data) return bitmap;
    for (int y = 0; y < height; ++y) {
        // Rows of a positive height are stored bottom-up.
        const int row = data->Height > 0 ? height - 1 - y : y;
        std::uint8_t* line = data->Pixels.data() + static_cast<std::size_t>(row) * data->Stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = paint(x, y);
            line[3 * x] = layout::Blue(colour);
            line[3 * x + 1] = layout::Green(colour);
            line[3 * x + 2] = layout::Red(colour);
        }
    }
    return bitmap;
}

}  // namespace brixel
