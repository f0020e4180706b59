// Windows shown at an integer scale: the picture, the pointer, placement,
// and the scale chosen for a screen.

#include <string>
#include <vector>

#include "enginetest.h"
#include "platform/common/scale.h"

namespace brixel::test {
namespace {

class ScaleTest : public EngineTest {};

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
    const platform::Surface surface{bits.data(), kW, kH, kStride};
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        const std::size_t stride = 3 * kW * scale;
        std::vector<std::uint8_t> target(stride * kH * scale, 0xEE);
        // Only columns 1..2 of row 1: everything else stays as it was.
        platform::CopyScaled(surface, {1, 1, 3, 2}, scale, target.data(), stride);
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

TEST_F(ScaleTest, AScaledWindowComposesAtItsSizeAndShowsEveryPixelAsASquare) {
    WindowScale = 2;
    WindowWidth = 120;
    WindowHeight = 90;
    auto* w = NewWindow();
    EXPECT_EQ(w->ClientWidth, 240);
    EXPECT_EQ(w->ClientHeight, 180);
    EXPECT_EQ(w->LogicalWidth, 120);
    EXPECT_EQ(w->LogicalHeight, 90);
    EXPECT_EQ(w->BackSurface().Width, 120);

    headless::ClearPresented();
    w->AddGraph(SolidBitmap(10, 6, 0xFF0000, 20, 30));
    w->Redraw();
    const auto shown = headless::Presented();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Scale, 2);
    EXPECT_EQ(shown[0].Source, (platform::IntRect{20, 30, 30, 36}));
    EXPECT_EQ(shown[0].Destination, (platform::IntRect{40, 60, 60, 72}));
}

// Records where the pointer arrives, in window units.
class PointerWindow : public OWindow {
public:
    using OWindow::OWindow;
    void OnMouseMove(int x, int y) override {
        X = x;
        Y = y;
    }
    int X = -1;
    int Y = -1;
};

TEST_F(ScaleTest, PointerPositionsAndDragAreasAreInWindowUnits) {
    WindowScale = 3;
    WindowWidth = 100;
    WindowHeight = 80;
    auto* w = NewWindow<PointerWindow>();
    // Client pixels map down to window units; one pixel outside the window
    // (left or above) stays outside, at -1.
    struct Case {
        int clientX, clientY, x, y;
    };
    const Case cases[] = {
        {299, 29, 99, 9}, {0, 0, 0, 0}, {2, 2, 0, 0}, {-1, -1, -1, -1}, {-3, 5, -1, 1}, {-4, -4, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clientX) + "," + std::to_string(c.clientY));
        headless::MovePointer(w->Handle, c.clientX, c.clientY);
        EXPECT_EQ(w->X, c.x);
        EXPECT_EQ(w->Y, c.y);
    }

    w->DragArea = {0, 0, 100, 20};
    platform::Message hit;
    hit.Kind = platform::MessageKind::FrameHitTest;
    int x = 150, y = 50;  // client (150, 50): window units (50, 16)
    headless::ClientToScreen(w->Handle, x, y);
    hit.X = x;
    hit.Y = y;
    headless::Send(w->Handle, hit);
    EXPECT_EQ(hit.Hit, platform::HitResult::Caption);
    hit.Hit = platform::HitResult::Default;
    y += 20;  // window units (50, 23): below the drag area
    hit.Y = y;
    headless::Send(w->Handle, hit);
    EXPECT_EQ(hit.Hit, platform::HitResult::Default);
}

TEST_F(ScaleTest, ChildrenOpenCentredOverTheirOpenerAtTheSameScale) {
    headless::SetScreenSize(2000, 1600);
    WindowScale = 2;
    WindowPlacement = 15;
    WindowWidth = 400;
    WindowHeight = 300;
    auto* top = NewWindow();
    WindowWidth = 100;
    WindowHeight = 50;
    auto* child = NewWindow(top);
    EXPECT_EQ(child->ClientWidth, 200);
    const platform::IntRect outer = platform::WindowRect(top->Handle);
    const platform::IntRect inner = platform::WindowRect(child->Handle);
    EXPECT_EQ(inner.Left, outer.Left + (outer.Width() - 200) / 2);
    EXPECT_EQ(inner.Top, outer.Top + (outer.Height() - 100) / 2);
}

TEST_F(ScaleTest, TheScaleShrinksUntilTheWorkAreaHoldsTheFramedWindow) {
    // The headless frames: style 7 a 3-pixel dialog frame; style 0 a 4-pixel
    // sizing border under a 20-pixel caption.
    struct Case {
        int areaWidth, areaHeight, wanted;
        std::uint32_t style;
        int expected;
    };
    const Case cases[] = {
        {3840, 2160, 2, 7, 2}, {3840, 2160, 4, 7, 3}, {1920, 1080, 2, 7, 1},
        {1606, 1206, 2, 7, 2}, {1605, 1206, 2, 7, 1}, {1606, 1205, 2, 7, 1},
        {1608, 1228, 2, 0, 2}, {1608, 1227, 2, 0, 1}, {640, 480, 1, 7, 1}, {3840, 2160, 0, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.areaWidth << "x" << c.areaHeight << " wanted "
                                        << c.wanted << " style " << c.style);
        headless::SetScreenSize(4000, 3000);
        // A panel along the top: only the area below it counts.
        headless::SetWorkArea({0, 40, c.areaWidth, 40 + c.areaHeight});
        EXPECT_EQ(FittingScale(c.wanted, 800, 600, c.style), c.expected);
    }
}

}  // namespace
}  // namespace brixel::test
