#pragma once
// Presentation staging, shared by the desktop backends.
//
// The engine presents on any thread while it holds its lock, and its pixels
// are valid only during the call; a native window belongs to the UI thread.
// So a present copies just the asked-for rectangles into the window's staging
// image, at the presented scale, and the UI thread shows what waits: at once
// when the present ran on it, otherwise when the request the backend posts
// arrives. Only backends include this.

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/platform.h"

namespace brixel::platform {

// The part of `rect` inside the surface; false when nothing is left.
bool ClipToSurface(const IntRect& rect, const Surface& surface, IntRect& clipped);

// The order of the staging image's rows in memory, as the backend's native
// copy wants them.
enum class RowOrder : std::uint8_t { TopDown, BottomUp };

// What waits to be shown, as the UI thread reads it.
struct StagedView {
    const std::uint8_t* Pixels = nullptr;  // blue-green-red, rows in the stage's RowOrder
    int Width = 0;                         // the surface's size times the staged scale
    int Height = 0;
    int Stride = 0;                        // bytes per row, a multiple of 4
    // Client rectangles; each shows the same rectangle of the image unscaled.
    const std::vector<IntRect>* Rects = nullptr;
    // A stretched present: the image's top-left StretchWidth x StretchHeight
    // pixels onto the client rectangle (0, 0, TargetWidth, TargetHeight).
    bool Stretch = false;
    int StretchWidth = 0;
    int StretchHeight = 0;
    int TargetWidth = 0;
    int TargetHeight = 0;
};

class PresentationStage {
public:
    explicit PresentationStage(RowOrder order) : order_(order) {}
    PresentationStage(const PresentationStage&) = delete;
    PresentationStage& operator=(const PresentationStage&) = delete;

    // What the presenting thread does after staging.
    enum class Next : std::uint8_t {
        Nothing,  // nothing new, or a request is already on its way
        ShowNow,  // the caller is the UI thread: show what waits now
        Request,  // post one request to the UI thread to show it
    };

    // PresentScaled: stages the rectangles (cut to the surface) `scale` times
    // larger. A surface of another size or scale starts a new image and
    // forgets what waited. Any thread.
    Next StageRects(const Surface& surface, const IntRect* rects, int count, int scale,
                    bool onUiThread);
    // PresentStretched: stages the top-left sourceWidth x sourceHeight image,
    // which replaces whatever waited. Any thread.
    Next StageStretched(const Surface& surface, int sourceWidth, int sourceHeight,
                        int clientWidth, int clientHeight, bool onUiThread);

    // UI thread: calls show(const StagedView&) under the stage's lock when
    // something waits; once it returns true, what waited is forgotten (false
    // keeps it for the next time).
    template <class Show>
    void ShowWaiting(Show show) {
        std::lock_guard guard(lock_);
        requestQueued_ = false;
        if (pixels_.empty() || (rects_.empty() && !stretch_)) return;
        if (!show(View())) return;
        for (const IntRect& r : rects_)
            pixelsShown_ += static_cast<std::uint64_t>(r.Width()) * r.Height();
        rects_.clear();
        stretch_ = false;
    }

    // Forgets the image and what waits (the window is going away). Any thread.
    void Clear();

    // Pixel bytes copied out of engine surfaces, and pixels shown unstretched.
    std::uint64_t BytesStaged();
    std::uint64_t PixelsShown();

private:
    // Makes the image the surface's size times `scale`; false for an
    // unusable surface or scale. Lock held.
    bool Prepare(const Surface& surface, int scale);
    void Copy(const Surface& surface, const IntRect& r, int scale);
    Next After(bool onUiThread);
    StagedView View() const;

    const RowOrder order_;
    std::mutex lock_;
    std::vector<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::vector<IntRect> rects_;
    bool stretch_ = false;
    int stretchWidth_ = 0;
    int stretchHeight_ = 0;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
    bool requestQueued_ = false;
    std::uint64_t bytesStaged_ = 0;
    std::uint64_t pixelsShown_ = 0;
};

}  // namespace brixel::platform
