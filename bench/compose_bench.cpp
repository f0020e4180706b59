// Composition speed of a full game-sized scene: an 800 x 600 window with an
// 800 x 600 background bitmap (colour key 0) and 225 keyed 34 x 34 clip
// sprites on a 35-pixel grid, everything dirty. Times a full Redraw and, in
// the same run, a plain memory copy of the back buffer; then the same full
// redraw in a window at scale 2 together with the doubling copy that
// presents it. Prints the medians.
//
// Last line: full_redraw_ms=... memcpy_ms=... ratio=...

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "artformats/bmpfile.h"
#include "artformats/clipfile.h"
#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/owindow.h"
#include "platform/headless/headless.h"
#include "platform/common/scale.h"

namespace {

using namespace brixel;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRepetitions = 301;

std::string RecordBytes(const ClipBitmapRecord& r) {
    std::string out(16, '\0');
    auto put = [&out](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
    };
    put(0, static_cast<std::uint32_t>(r.Width));
    put(4, static_cast<std::uint32_t>(r.Height));
    put(8, r.ColourKey);
    out[12] = out[13] = out[14] = 8;
    out.append(r.Pixels.begin(), r.Pixels.end());
    return out;
}

// A 24-bit record filled by f(x, y) -> 0x00RRGGBB.
template <typename F>
ClipBitmapRecord Record(int w, int h, std::uint32_t key, F f) {
    ClipBitmapRecord r;
    r.Width = w;
    r.Height = h;
    r.ColourKey = key;
    const int stride = RowStride(w, 24);
    r.Pixels.assign(static_cast<std::size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = f(x, y);
            std::uint8_t* p = &r.Pixels[static_cast<std::size_t>(y) * stride + 3 * x];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The game-sized scene in a new window at `scale`; the caller destroys the
// window and releases `source`.
OWindow* BuildScene(int scale, OClip*& source) {
    WindowBackground = 0x00FFD7A7;
    WindowStyle = WindowScreenStyle;
    WindowWidth = kWidth;
    WindowHeight = kHeight;
    WindowPlacement = 0;
    WindowScale = scale;
    auto* window = new OWindow(nullptr);
    if (window->CreateFailed || !window->OnCreate()) return nullptr;

    // Background: a gradient with no black pixel, so the key skips nothing.
    auto* background = new OBitmap();
    {
        std::istringstream in(RecordBytes(Record(kWidth, kHeight, 0, [](int x, int y) {
            return 0x010101u + static_cast<std::uint32_t>(((x & 0xFF) << 16) | ((y & 0xFF) << 8) | 0x40);
        })));
        background->LoadStream(in, -1);
    }
    background->ColourKey = 0;
    background->SetPosition(0, 0, 1000);
    window->AddGraph(background);

    // One persistent source clip; the sprites are its clones.
    constexpr std::uint32_t kKey = 0xFF00FF;
    ClipFileContent content;
    content.Bitmaps.push_back(Record(34, 34, kKey, [](int x, int y) {
        const int dx = x - 17, dy = y - 17;
        return dx * dx + dy * dy > 17 * 17 ? kKey : 0x3050A0u + static_cast<std::uint32_t>(x + y);
    }));
    content.Frames.push_back({});
    source = new OClip();
    {
        const auto bytes = EncodeClipFile(content);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        source->LoadStream(in, -1);
    }
    source->SetPersistent(true);
    for (int row = 0; row < 15; ++row)
        for (int col = 0; col < 15; ++col) {
            OGraph* sprite = source->Clone();
            sprite->SetPosition(16 + 35 * col, 15 + 35 * row, 0);
            window->AddGraph(sprite);
        }
    window->Redraw();
    return window;
}

}  // namespace

int main() {
    headless::Reset();
    headless::SetScreenSize(3840, 2160);
    AutoStartTickThread = false;
    OClip* source = nullptr;
    OWindow* window = BuildScene(1, source);
    if (!window) {
        std::fprintf(stderr, "window not created\n");
        return 1;
    }

    const platform::Surface surface = window->BackSurface();
    const std::size_t bytes = static_cast<std::size_t>(surface.Stride) * surface.Height;
    std::vector<std::uint8_t> copy(bytes);

    std::vector<double> redraw, memcopy;
    for (int i = 0; i < kRepetitions; ++i) {
        headless::ClearPresented();
        const auto t0 = Clock::now();
        window->Invalidate({0, 0, static_cast<double>(kWidth), static_cast<double>(kHeight)});
        window->Redraw();
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), surface.Bits, bytes);
        const auto t2 = Clock::now();
        redraw.push_back(Ms(t1 - t0));
        memcopy.push_back(Ms(t2 - t1));
    }
    // Keep the copy observable so the compiler cannot drop it.
    volatile std::uint8_t sink = copy[bytes / 2];
    (void)sink;
    window->Destroy();
    source->SetPersistent(false);
    source->Release();

    // At scale 2 a full redraw composes the same 800 x 600 picture and
    // copies it, every pixel doubled, into the 1600 x 1200 image that the
    // desktop backend shows (its staging step, timed here with the redraw).
    window = BuildScene(2, source);
    if (!window) {
        std::fprintf(stderr, "scaled window not created\n");
        return 1;
    }
    const platform::Surface scaled = window->BackSurface();
    const std::size_t targetStride = static_cast<std::size_t>(3) * kWidth * 2;
    std::vector<std::uint8_t> target(targetStride * kHeight * 2);
    std::vector<double> redraw2;
    for (int i = 0; i < kRepetitions; ++i) {
        headless::ClearPresented();
        const auto t0 = Clock::now();
        window->Invalidate({0, 0, static_cast<double>(kWidth), static_cast<double>(kHeight)});
        window->Redraw();
        platform::CopyScaled(scaled, {0, 0, kWidth, kHeight}, 2, target.data(), targetStride);
        redraw2.push_back(Ms(Clock::now() - t0));
    }
    volatile std::uint8_t sink2 = target[target.size() / 2];
    (void)sink2;
    window->Destroy();
    source->SetPersistent(false);
    source->Release();

    const double r = Median(redraw), m = Median(memcopy), r2 = Median(redraw2);
    std::printf("scene: %dx%d background + 225 keyed 34x34 sprites, %d repetitions\n", kWidth,
                kHeight, kRepetitions);
    std::printf("back buffer: %zu bytes\n", bytes);
    std::printf("full_redraw_2x_ms=%.3f\n", r2);
    std::printf("full_redraw_ms=%.3f memcpy_ms=%.3f ratio=%.2f\n", r, m, m > 0 ? r / m : 0.0);
    return 0;
}
