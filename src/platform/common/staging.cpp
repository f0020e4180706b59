/*
 * Collects what presents ask to show until the UI thread shows it. A present is checked against
 * the surface, copied or borrowed, and added to the waiting client rectangles or set as one
 * stretched image; the caller then learns whether to show at once, post a request or do nothing.
 * The stage's own lock guards all of this state. Where the presentation lock is needed too, it is
 * taken first.
 */
#include "platform/common/staging.h"

#include <algorithm>

#include "platform/common/scale.h"

namespace brixel::platform {
namespace {

// Above this many waiting rectangles their bounding box is shown instead.
constexpr std::size_t kMaxWaiting = 64;

std::recursive_mutex* presentationLock = nullptr;

}  // namespace

void SetPresentationLock(std::recursive_mutex* lock) { presentationLock = lock; }

std::recursive_mutex& PresentationLock() {
    static std::recursive_mutex own;
    // Looked up on each call, so a lock set later replaces the fallback from then on.
    return presentationLock ? *presentationLock : own;
}

bool ClipToSurface(const IntRect& rect, const Surface& surface, IntRect& clipped) {
    // Right and Bottom are exclusive: on a surface 100 wide, Left -5 and Right 120 become 0 and
    // 100, while a rectangle starting at 100 has nothing left.
    clipped = {std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, surface.Width),
               std::min(rect.Bottom, surface.Height)};
    return clipped.Left < clipped.Right && clipped.Top < clipped.Bottom;
}

bool PresentationStage::Prepare(const Surface& s, int scale) {
    if (!s.Bits || s.Width <= 0 || s.Height <= 0 || s.Stride < 3 * s.Width || scale < 1)
        return false;
    if (width_ != s.Width * scale || height_ != s.Height * scale) {
        width_ = s.Width * scale;
        height_ = s.Height * scale;
        // Rounds the row up to a multiple of 4 bytes: 5 pixels take 15 bytes, so the stride is 16.
        stride_ = (width_ * 3 + 3) / 4 * 4;
        if (keeps_ == StageKeeps::Copy)
            pixels_.assign(static_cast<std::size_t>(stride_) * height_, 0);
        // The waiting rectangles are in the old image's client pixels and could reach outside the
        // new one.
        rects_.clear();
        stretch_ = false;
    }
    if (keeps_ == StageKeeps::Surface) {
        source_ = s;
        scale_ = scale;
    }
    return true;
}

void PresentationStage::Copy(const Surface& surface, const IntRect& r, int scale) {
    if (keeps_ == StageKeeps::Surface) return;  // read when shown
    std::uint8_t* top = pixels_.data();
    std::ptrdiff_t stride = stride_;
    if (order_ == RowOrder::BottomUp) {
        // Starts at the last row in memory and steps backwards, so the image's top row is stored
        // last. With 3 rows of 16 bytes, the top row is at byte 32.
        top += static_cast<std::ptrdiff_t>(height_ - 1) * stride_;
        stride = -stride;
    }
    CopyScaled(surface, r, scale, top, stride);
    // Counts the bytes read from the surface, before scaling: a 10 x 10 rectangle adds 300 at any
    // scale.
    bytesStaged_ += static_cast<std::uint64_t>(r.Width()) * 3 * r.Height();
}

PresentationStage::Next PresentationStage::After(bool onUiThread) {
    if (onUiThread) return Next::ShowNow;
    // One posted request shows everything waiting by the time it runs, so later presents add none
    // until ShowWaiting clears the flag.
    if (requestQueued_) return Next::Nothing;
    requestQueued_ = true;
    return Next::Request;
}

PresentationStage::Next PresentationStage::StageRects(const Surface& surface, const IntRect* rects,
                                                      int count, int scale, bool onUiThread) {
    std::lock_guard guard(lock_);
    if (!rects || count <= 0 || !Prepare(surface, scale)) return Next::Nothing;
    for (int i = 0; i < count; ++i) {
        IntRect r;
        if (!ClipToSurface(rects[i], surface, r)) continue;
        Copy(surface, r, scale);
        rects_.push_back({r.Left * scale, r.Top * scale, r.Right * scale, r.Bottom * scale});
    }
    // The 65th rectangle collapses the list to one box, which limits its length but also shows the
    // pixels lying between the rectangles.
    if (rects_.size() > kMaxWaiting) {
        IntRect box = rects_.front();
        for (const IntRect& r : rects_)
            box = {std::min(box.Left, r.Left), std::min(box.Top, r.Top),
                   std::max(box.Right, r.Right), std::max(box.Bottom, r.Bottom)};
        rects_.assign(1, box);
    }
    return rects_.empty() ? Next::Nothing : After(onUiThread);
}

PresentationStage::Next PresentationStage::StageStretched(const Surface& surface, int sourceWidth,
                                                          int sourceHeight, int clientWidth,
                                                          int clientHeight, bool onUiThread) {
    std::lock_guard guard(lock_);
    if (!Prepare(surface, 1)) return Next::Nothing;
    sourceWidth = std::min(sourceWidth, surface.Width);
    sourceHeight = std::min(sourceHeight, surface.Height);
    if (sourceWidth <= 0 || sourceHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return Next::Nothing;
    // Staged unscaled, since fitting the image to the client size is left to the show callback.
    Copy(surface, {0, 0, sourceWidth, sourceHeight}, 1);
    rects_.clear();
    stretch_ = true;
    stretchWidth_ = sourceWidth;
    stretchHeight_ = sourceHeight;
    targetWidth_ = clientWidth;
    targetHeight_ = clientHeight;
    return After(onUiThread);
}

// Call with lock_ held. The view points into the stage's own image and list, so it must not be
// kept after the show callback returns.
StagedView PresentationStage::View() const {
    StagedView view;
    view.Pixels = keeps_ == StageKeeps::Copy ? pixels_.data() : nullptr;
    view.Source = source_;
    view.Scale = scale_;
    view.Width = width_;
    view.Height = height_;
    view.Stride = stride_;
    view.Rects = &rects_;
    view.Stretch = stretch_;
    view.StretchWidth = stretchWidth_;
    view.StretchHeight = stretchHeight_;
    view.TargetWidth = targetWidth_;
    view.TargetHeight = targetHeight_;
    return view;
}

void PresentationStage::Clear() {
    std::lock_guard guard(lock_);
    rects_.clear();
    stretch_ = false;
    pixels_.clear();
    pixels_.shrink_to_fit();
    source_ = {};
    // Zero sizes make the next Prepare allocate again; otherwise a present of the same size would
    // copy into the emptied image.
    width_ = height_ = stride_ = 0;
}

std::uint64_t PresentationStage::BytesStaged() {
    std::lock_guard guard(lock_);
    return bytesStaged_;
}

// Counts client pixels after scaling, and only once a show has succeeded: a 10 x 10 rectangle at
// scale 2 adds 400.
std::uint64_t PresentationStage::PixelsShown() {
    std::lock_guard guard(lock_);
    return pixelsShown_;
}

}  // namespace brixel::platform
