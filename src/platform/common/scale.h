#pragma once
// Integer scaling of presented areas, shared by the backends that copy
// pixels themselves and by the benchmarks.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace brixel::platform {

// Copies the rectangle r (top-down image coordinates, inside the surface) of
// a bottom-up 24-bit surface into a 24-bit image `scale` times the surface's
// size, each pixel becoming a scale x scale square at scale times its
// position. `target` points at the image's top row; the next row down starts
// `targetStride` bytes further (negative for an image stored bottom-up).
inline void CopyScaled(const Surface& surface, const IntRect& r, int scale, std::uint8_t* target,
                       std::ptrdiff_t targetStride) {
    const std::size_t rowBytes = static_cast<std::size_t>(r.Width()) * 3 * scale;
    for (int y = r.Top; y < r.Bottom; ++y) {
        const std::uint8_t* from = surface.Bits +
                                   static_cast<std::size_t>(surface.Height - 1 - y) * surface.Stride +
                                   static_cast<std::size_t>(3) * r.Left;
        std::uint8_t* first = target + static_cast<std::ptrdiff_t>(y) * scale * targetStride +
                              static_cast<std::ptrdiff_t>(3) * r.Left * scale;
        if (scale == 1) {
            std::memcpy(first, from, rowBytes);
            continue;
        }
        std::uint8_t* to = first;
        for (int x = r.Left; x < r.Right; ++x, from += 3) {
            for (int k = 0; k < scale; ++k, to += 3) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        }
        for (int k = 1; k < scale; ++k) std::memcpy(first + k * targetStride, first, rowBytes);
    }
}

}  // namespace brixel::platform
