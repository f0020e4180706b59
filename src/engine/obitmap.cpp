/*
 * Manages a bitmap's pixels from loading to drawing. Every way of filling it empties the bitmap
 * first, then installs the pixel block, size and colour key together. Clones point at the same
 * pixel block, so Unload, the loads and CreateBlank do nothing while ShareCount is above zero.
 * Changes of place or size go through SetVisible, hiding before and showing after, so that both
 * the old and the new area are reported. Draw then hands the visible part to the window.
 */
#include "engine/obitmap.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>

#include "artformats/bmpfile.h"
#include "budget/loadbudget.h"
#include "engine/artfolder.h"
#include "engine/bmpdecode.h"
#include "engine/owindow.h"

namespace brixel {

OBitmap::OBitmap() = default;

OBitmap::~OBitmap() = default;

// Hiding comes first because SetVisible builds its rectangle from Size, which is cleared next. The
// visible flag is restored afterwards, so a later load shows without a further call.
void OBitmap::Unload() {
    if (ShareCount > 0) return;
    const bool wasVisible = Visible;
    SetVisible(false);
    Size = {};
    PrevSize = {};
    ReleaseSource();
    // Drops this bitmap's reference only; another bitmap holding the same block keeps it alive.
    Pixels.reset();
    InfoSize = 0;
    if (wasVisible) SetVisible(true);
}

OGraph* OBitmap::Clone() {
    auto* copy = new OBitmap();
    bool cloned = false;
    try {
        cloned = CloneInto(copy);
    } catch (const std::bad_alloc&) {
        // Not yet a share of its source: CloneInto allocates before it links.
    }
    if (!cloned) {
        copy->Release();
        return nullptr;
    }
    // Assigning the shared pointer copies no pixels: source and copy now refer to one BitmapData.
    if (auto* source = dynamic_cast<OBitmap*>(copy->Source)) {
        copy->Pixels = source->Pixels;
        copy->InfoSize = source->InfoSize;
    }
    return copy;
}

template <typename Change>
bool OBitmap::MoveReported(const OPoint3& to, Change change) {
    // A move within the same pixel skips the hide and show, so this function reports no area for
    // it.
    if (Visible && PixelJump(Absolute, to)) {
        SetVisible(false);
        const bool result = change();
        SetVisible(true);
        return result;
    }
    return change();
}

bool OBitmap::SetPosition(double x, double y, double z) {
    // Works out the absolute target before the base class moves anything. With Absolute.x 110,
    // Relative.x 10 and a requested x of 25, the target is 125.
    const OPoint3 to{Absolute.x + (x - Relative.x), Absolute.y + (y - Relative.y),
                     Absolute.z + (z - Relative.z)};
    return MoveReported(to, [&] { return OGraph::SetPosition(x, y, z); });
}

bool OBitmap::ShiftBy(double dx, double dy, double dz) {
    const OPoint3 to{Absolute.x + dx, Absolute.y + dy, Absolute.z + dz};
    return MoveReported(to, [&] { return OGraph::ShiftBy(dx, dy, dz); });
}

bool OBitmap::SetSize(double w, double h, double d) {
    const bool wasVisible = Visible;
    // The old rectangle must be reported before the size changes. For a bitmap that was already
    // hidden, both SetVisible calls return at once.
    SetVisible(false);
    const bool result = OGraph::SetSize(w, h, d);
    SetVisible(wasVisible);
    return result;
}

void OBitmap::RestoreGeometry() {
    const bool wasVisible = Visible;
    SetVisible(false);
    OGraph::RestoreGeometry();
    SetVisible(wasVisible);
}

void OBitmap::Adopt(DecodedBitmap decoded) {
    Pixels = std::move(decoded.Data);
    InfoSize = decoded.InfoSize;
    // Read through Pixels because decoded.Data was emptied by the move above. Height may be
    // negative for top-down rows, so only its magnitude becomes the size.
    Size.x = Pixels->Width;
    Size.y = std::abs(Pixels->Height);
    PrevSize = Size;
    ColourKey = decoded.ColourKey;
}

// An allocation failure fails the load; the content is only adopted at the
// end, so a failed load leaves the bitmap empty.
bool OBitmap::LoadFile(const char* name) try {
    if (ShareCount > 0) return false;
    Unload();
    std::ifstream in;
    if (!OpenArtFile(name, in)) return false;
    LoadBudget memory(BytesLeft(in));
    DecodedBitmap decoded = DecodeBmp(in, memory);
    if (!decoded.Data) return false;
    Adopt(std::move(decoded));
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

bool OBitmap::LoadStream(std::istream& stream, std::int64_t budget) {
    // The whole stream counts as the file.
    LoadBudget memory(StreamSize(stream));
    return LoadStream(stream, budget, memory);
}

// As LoadFile: an allocation failure fails the load and leaves the bitmap empty.
bool OBitmap::LoadStream(std::istream& stream, std::int64_t budget, LoadBudget& memory) try {
    if (ShareCount > 0) return false;
    Unload();
    DecodedBitmap decoded = DecodeBitmapRecord(stream, budget, memory);
    if (!decoded.Data) return false;
    Adopt(std::move(decoded));
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

void OBitmap::CreateBlank(double width, double height) {
    if (ShareCount > 0) return;
    Unload();
    const double wt = std::trunc(width), ht = std::trunc(height);
    // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
    // The limits also keep the integer casts below defined. A refused size leaves the bitmap
    // empty, since Unload has already run.
    if (!(wt >= 0 && wt <= MaxBitmapSide && ht >= -MaxBitmapSide && ht <= MaxBitmapSide)) return;
    const auto w = static_cast<std::int32_t>(wt);
    const auto h = static_cast<std::int32_t>(ht);
    const std::int64_t stride = RowStride(w, 24);
    const std::int64_t imageSize = stride * std::abs(h);
    auto data = std::make_shared<BitmapData>();
    data->Info = MakeInfo(w, h, 24, static_cast<std::uint32_t>(imageSize));
    data->Width = w;
    data->Height = h;
    data->BitCount = 24;
    data->Stride = static_cast<std::int32_t>(stride);
    data->Pixels.assign(static_cast<std::size_t>(imageSize) + 4, 0);
    Pixels = std::move(data);
    InfoSize = InfoHeaderSize + BitmapInfoRoom;
    Size.x = w;
    Size.y = std::abs(h);
    PrevSize = Size;
    // The pixels were filled with zero, so every untouched pixel of a new canvas equals this key.
    ColourKey = 0;
}

void OBitmap::Draw(ORECT* clip) {
    if (!Visible || !Window || !Pixels || !ParentVisible()) return;
    if (clip) OGraph::Draw(clip);
    const double tw = std::trunc(Size.x), th = std::trunc(Size.y);
    const int left = RoundPixel(Absolute.x);
    const int top = RoundPixel(Absolute.y);
    int targetLeft = left, targetTop = top;
    int targetRight = RoundPixel(Absolute.x + tw), targetBottom = RoundPixel(Absolute.y + th);
    if (clip) {
        targetLeft = RoundPixel(clip->left);
        targetTop = RoundPixel(clip->top);
        targetRight = RoundPixel(clip->right);
        targetBottom = RoundPixel(clip->bottom);
    }
    // Widened before subtracting, since the difference of two int edges can overflow int.
    long long cw = static_cast<long long>(targetRight) - targetLeft;
    long long ch = static_cast<long long>(targetBottom) - targetTop;
    if (cw <= 0 || ch <= 0) return;
    cw = std::min<long long>(cw, static_cast<long long>(tw));
    ch = std::min<long long>(ch, static_cast<long long>(th));
    // The offset into the bitmap is the distance from its own corner to the target corner. For a
    // 64-wide bitmap at x 100 and a clip from 120 to 150, 30 columns are drawn starting at bitmap
    // column 20.
    Window->BlitBitmap(this, targetLeft, targetTop, static_cast<int>(cw), static_cast<int>(ch),
                       targetLeft - left, targetTop - top, static_cast<int>(cw),
                       static_cast<int>(ch));
}

// The rectangle comes from the current position and size, so callers must hide before changing
// either. Setting the same value again reports nothing.
void OBitmap::SetVisible(bool visible) {
    if (visible == Visible) return;
    Visible = visible;
    ORECT r{Absolute.x, Absolute.y, Absolute.x + std::trunc(Size.x),
            Absolute.y + std::trunc(Size.y)};
    ReportArea(this, !visible, &r);
}

void OBitmap::SetTransparency(int transparency) {
    Transparency = transparency;
    if (Visible) ReportArea(this, false, nullptr);
}

}  // namespace brixel
