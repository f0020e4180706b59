#pragma once
// Presentation staging, shared by the desktop backends.
//
// The engine presents on any thread while it holds the presentation lock; a
// native window belongs to the UI thread. So a present notes the asked-for
// rectangles, and the UI thread shows what waits: at once when the present
// ran on it, otherwise when the request the backend posts arrives. A stage
// that copies (StageKeeps::Copy) takes the rectangles' pixels into an image
// of its own, at the presented scale, during the call; one that borrows
// (StageKeeps::Surface) keeps the engine's surface and the UI thread reads it
// when it shows, under the presentation lock, so no second full-window image
// is held. Only backends include this.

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

// What a stage holds between a present and its showing.
enum class StageKeeps : std::uint8_t { Copy, Surface };

// The presentation lock (SetPresentationLock), or the backends' own when the
// engine set none.
std::recursive_mutex& PresentationLock();

// What waits to be shown, as the UI thread reads it.
struct StagedView {
    // A copying stage: its image, blue-green-red, rows in the stage's
    // RowOrder. A borrowing stage: nullptr, and Source is the surface.
    const std::uint8_t* Pixels = nullptr;
    Surface Source;
    int Scale = 1;   // client pixels a surface pixel, each way (borrowed)
    int Width = 0;   // the surface's size times the staged scale
    int Height = 0;
    int Stride = 0;  // bytes per row of Pixels, a multiple of 4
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
    explicit PresentationStage(RowOrder order, StageKeeps keeps = StageKeeps::Copy)
        : order_(order), keeps_(keeps) {}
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

    // UI thread: calls show(const StagedView&) under the stage's lock (and,
    // for a borrowing stage, the presentation lock first) when something
    // waits; once it returns true, what waited is forgotten (false keeps it
    // for the next time). A copying stage never waits for the engine.
    template <class Show>
    void ShowWaiting(Show show) {
        std::unique_lock<std::recursive_mutex> presentation;
        if (keeps_ == StageKeeps::Surface)
            presentation = std::unique_lock<std::recursive_mutex>(PresentationLock());
        std::lock_guard guard(lock_);
        requestQueued_ = false;
        if (!Holding() || (rects_.empty() && !stretch_)) return;
        if (!show(View())) return;
        for (const IntRect& r : rects_)
            pixelsShown_ += static_cast<std::uint64_t>(r.Width()) * r.Height();
        rects_.clear();
        stretch_ = false;
    }

    // Forgets the image or the surface and what waits (the window is going
    // away, or its handler is detached). Any thread.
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
    bool Holding() const {
        return keeps_ == StageKeeps::Surface ? source_.Bits != nullptr : !pixels_.empty();
    }

    const RowOrder order_;
    const StageKeeps keeps_;
    std::mutex lock_;
    std::vector<std::uint8_t> pixels_;
    Surface source_;  // a borrowing stage's surface
    int scale_ = 1;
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
