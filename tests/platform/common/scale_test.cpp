// Integer scaling of presented areas: every pixel becomes a square.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/common/scale.h"

namespace brixel::platform {
namespace {

TEST(CopyScaled, EachPixelBecomesASquareAtTheScaledPlace) {
    // A 3 x 2 bottom-up surface; pixel (x, y) holds blue x, green y, red 7.
    constexpr int kW = 3, kH = 2, kStride = 12;
    std::vector<std::uint8_t> bits(kStride * kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = &bits[(kH - 1 - y) * kStride + 3 * x];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 7;
        }
    const Surface surface{bits.data(), kW, kH, kStride};
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        const std::size_t stride = 3 * kW * scale;
        std::vector<std::uint8_t> target(stride * kH * scale, 0xEE);
        // Only columns 1..2 of row 1: everything else stays as it was.
        CopyScaled(surface, {1, 1, 3, 2}, scale, target.data(), stride);
        for (int ty = 0; ty < kH * scale; ++ty)
            for (int tx = 0; tx < kW * scale; ++tx) {
                const std::uint8_t* p = &target[ty * stride + 3 * tx];
                const int x = tx / scale, y = ty / scale;
                if (x >= 1 && y == 1) {
                    EXPECT_EQ(p[0], x);
                    EXPECT_EQ(p[1], y);
                    EXPECT_EQ(p[2], 7);
                } else {
                    EXPECT_EQ(p[0], 0xEE) << tx << "," << ty;
                }
            }
    }
}

}  // namespace
}  // namespace brixel::platform
