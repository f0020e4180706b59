// OWindow: composition of graphs into the back buffer and presentation.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/obitmap.h"
#include "engine/ocontrol.h"
#include "engine/owindow.h"

namespace brixel {
namespace {

// Keeps a window's picture current by repainting just the areas that changed. Graphs queue shown
// and hidden reports through OnGraphNotify; Redraw condenses them into WorkList, updates Scene
// from that, sorts the visible entries back to front, repaints the dirty rectangles and presents
// them. These steps hand data on through member lists, so their order in Redraw matters.
// BackBuffer stores its rows bottom-up and has one row more than LogicalHeight, which is why
// FillBackground, BlitBitmap and PixelAt flip y before touching memory.
bool Overlap(const ORECT& a, const ORECT& b) {
    return a.bottom > b.top && b.right > a.left && b.bottom > a.top && a.right > b.left;
}

// Appends the pieces of p outside e: zero to four disjoint rectangles.
void Subtract(const ORECT& p, const ORECT& e, std::vector<ORECT>& out) {
    // Rectangles that merely share an edge count as apart, so p survives whole instead of being
    // cut into empty slivers.
    if (p.top >= e.bottom || p.right <= e.left || p.bottom <= e.top || p.left >= e.right) {
        out.push_back(p);
        return;
    }
    // w is what remains of p after each cut, which keeps the pieces from overlapping. With p =
    // {0,0,10,10} and e = {4,4,6,6} the pieces are {0,0,10,4}, {6,4,10,10}, {0,6,6,10} and
    // {0,4,4,6}: area 96, which is 100 less the 4 covered by e.
    ORECT w = p;
    if (w.top < e.top) {
        out.push_back({w.left, w.top, w.right, e.top});
        w.top = e.top;
    }
    if (w.right > e.right) {
        out.push_back({e.right, w.top, w.right, w.bottom});
        w.right = e.right;
    }
    if (w.bottom > e.bottom) {
        out.push_back({w.left, e.bottom, w.right, w.bottom});
        w.bottom = e.bottom;
    }
    if (w.left < e.left) out.push_back({w.left, w.top, e.left, w.bottom});
}

// Marks a graph in LastReport as already dealt with; a vector index cannot reach this value.
constexpr std::size_t kHandled = std::numeric_limits<std::size_t>::max();

// The back buffer's pixel format: blue, green, red bytes.
constexpr int kBufferBits = 24;

}  // namespace

void OWindow::AddGraph(OGraph* graph) {
    EngineGuard guard(EngineLock());
    if (!IsLiveGraph(graph)) return;
    if (auto* control = dynamic_cast<OControl*>(graph)) {
        Controls.push_back(control);
        // Controls count from 10001 and plain graphs from 1, so at equal depth a control covers
        // graphs as long as fewer than 10001 graphs are listed.
        control->OrderNumber = 10000 + static_cast<std::int32_t>(Controls.size());
        TickRate = std::max(TickRate, control->FrameRate);
    } else {
        Graphs.push_back(graph);
        graph->OrderNumber = static_cast<std::int32_t>(Graphs.size());
        if (auto* clip = dynamic_cast<OClip*>(graph)) TickRate = std::max(TickRate, clip->FrameRate);
    }
    // Comes last, so that the graph is already listed and numbered when it learns of its window.
    graph->SetWindow(this);
}

void OWindow::RemoveGraph(OGraph* graph) {
    EngineGuard guard(EngineLock());
    if (!Closing) {
        // The test for null matters: without it a null graph would equal an absent capture or
        // focus control.
        if (graph && graph == static_cast<OGraph*>(CaptureControl)) SetCaptureControl(nullptr);
        if (graph && graph == static_cast<OGraph*>(FocusControl)) SetFocusControl(nullptr);
        auto it = std::find(Graphs.begin(), Graphs.end(), graph);
        if (it != Graphs.end()) {
            if (Ticking == TickingList::Graphs) KeepTickingList();
            const auto at = it - Graphs.begin();
            Graphs.erase(it);
            if (IsLiveGraph(graph) && !graph->IsDestroying()) graph->SetWindow(nullptr);
            // Closes the gap in the numbering: after removing number 2 of 4, the former 3 and 4
            // become 2 and 3. Dead entries are passed over because their memory must not be
            // written.
            for (auto i = static_cast<std::size_t>(at); i < Graphs.size(); ++i)
                if (IsLiveGraph(Graphs[i])) Graphs[i]->OrderNumber -= 1;
        }
        auto c = std::find_if(Controls.begin(), Controls.end(),
                              [graph](OControl* x) { return static_cast<OGraph*>(x) == graph; });
        if (c != Controls.end()) {
            if (Ticking == TickingList::Controls) KeepTickingList();
            const auto at = c - Controls.begin();
            Controls.erase(c);
            for (auto i = static_cast<std::size_t>(at); i < Controls.size(); ++i)
                if (IsLiveGraph(Controls[i])) Controls[i]->OrderNumber -= 1;
        }
    }
    // Runs even while Closing, so that no queued report or scene entry keeps a pointer to the
    // graph. Its reports are squeezed out in place with the others keeping their order, and their
    // areas are repainted because its pixels may still be there.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < PendingNotifies.size(); ++i) {
        if (PendingNotifies[i].graph == graph) {
            Invalidate(PendingNotifies[i].rect);
        } else {
            PendingNotifies[kept++] = PendingNotifies[i];
        }
    }
    PendingNotifies.resize(kept);
    auto entry = Scene.find(graph);
    if (entry != Scene.end()) {
        Invalidate(entry->second.rect);
        Scene.erase(entry);
    }
}

void OWindow::OnGraphNotify(OGraph* owner, OGraph* graph, int hidden, ORECT* rect) {
    EngineGuard guard(EngineLock());
    if ((hidden != 0 && hidden != 1) || !rect || rect->Empty() || !graph) return;
    // Owner order and depth are copied at this moment; later changes to the graph or its owner do
    // not reach a queued report or the scene entry made from it. A report without an owner gets 0,
    // below the numbers AddGraph gives out.
    PendingNotifies.push_back({owner, owner ? owner->OrderNumber : 0, graph, *rect,
                               graph->Absolute.z, static_cast<std::uint8_t>(hidden)});
}

void OWindow::Invalidate(const ORECT& r) {
    if (r.Empty()) return;
    if (DirtyRects.empty()) {
        DirtyRects.push_back(r);
        return;
    }
    // Cuts the new rectangle by each one already listed and adds what is left, so the list stays
    // disjoint and an area is not composed twice. With {0,0,10,10} listed, {5,5,15,15} adds
    // {10,5,15,15} and {5,10,10,15}; a rectangle already covered adds nothing. No lock is taken
    // here: callers in this file hold it.
    Pieces.clear();
    Pieces.push_back(r);
    for (const ORECT& e : DirtyRects) {
        NextPieces.clear();
        for (const ORECT& p : Pieces) Subtract(p, e, NextPieces);
        Pieces.swap(NextPieces);
        if (Pieces.empty()) return;
    }
    DirtyRects.insert(DirtyRects.end(), Pieces.begin(), Pieces.end());
}

void OWindow::Redraw() {
    if (Closing) return;
    EngineGuard guard(EngineLock());
    CoalesceReports();
    // Safe to empty now because WorkList holds copies. Clearing before composing also means that a
    // report queued during drawing waits for the next Redraw.
    PendingNotifies.clear();
    if (WorkList.empty() && DirtyRects.empty()) return;
    // The frame's time, where a backend reports it, covers what follows:
    // composing the changed areas and presenting them.
    if (Handle) platform::FrameBegins(Handle);
    ApplyReports();
    SortScene();
    ComposeDirtyAreas();
    // The list points into Scene, whose entries may be erased before the next frame.
    DrawList.clear();
    if (!DirtyRects.empty() && Handle) PresentDirtyAreas();
    DirtyRects.clear();
}

void OWindow::CoalesceReports() {
    WorkList.clear();
    LastReport.clear();
    // Later reports overwrite earlier ones, leaving the index of each graph's last report.
    for (std::size_t i = 0; i < PendingNotifies.size(); ++i)
        LastReport[PendingNotifies[i].graph] = i;
    for (const OGraphNotify& first : PendingNotifies) {
        auto it = LastReport.find(first.graph);
        if (it->second == kHandled) continue;
        const OGraphNotify& last = PendingNotifies[it->second];
        it->second = kHandled;
        // Only the first and last report of a graph count. The first tells what the scene held
        // before: a hide names the area to clear. The last tells how the graph ends up. Hide at A,
        // show at B, hide at B, show at C thus becomes hide at A, show at C.
        const bool alike = first.rect == last.rect && first.hidden == last.hidden;
        if (alike) {
            WorkList.push_back(first);
        } else if (first.hidden && !last.hidden) {
            WorkList.push_back(first);
            WorkList.push_back(last);
        } else if (first.hidden) {
            // Ends hidden: clearing the area it first left is enough, since whatever was shown in
            // between was never drawn.
            WorkList.push_back(first);
        } else if (!last.hidden) {
            // When the first report shows and the last hides, nothing is listed: the graph came
            // and went between two frames.
            WorkList.push_back(last);
        }
    }
}

void OWindow::ApplyReports() {
    for (const OGraphNotify& w : WorkList) {
        // emplace leaves an existing entry untouched, so a moved graph needs its hide applied
        // before its show, the order CoalesceReports lists them in.
        if (w.hidden)
            Scene.erase(w.graph);
        else
            Scene.emplace(w.graph, w);
        Invalidate(w.rect);
    }
}

void OWindow::SortScene() {
    DrawList.clear();
    for (auto it = Scene.begin(); it != Scene.end();) {
        // A graph can only leave without RemoveGraph once it has lost its
        // window; its stale entry is dropped here rather than drawn.
        if (!IsLiveGraph(it->first)) {
            // Adds to the dirty list, so this pass has to finish before ComposeDirtyAreas walks
            // that list.
            Invalidate(it->second.rect);
            it = Scene.erase(it);
            continue;
        }
        DrawList.push_back(&it->second);
        ++it;
    }
    // At equal depth the smaller order number first, so that later graphs
    // and controls cover earlier ones.
    std::sort(DrawList.begin(), DrawList.end(), [](const OGraphNotify* a, const OGraphNotify* b) {
        // Greater depth is drawn first: an entry at depth 5 is covered by one at depth 0.
        if (a->depth != b->depth) return a->depth > b->depth;
        if (a->ownerOrder != b->ownerOrder) return a->ownerOrder < b->ownerOrder;
        // std::sort does not keep the order of equal elements, so the serial settles ties and
        // overlapping graphs do not swap places between frames.
        return a->graph->Serial < b->graph->Serial;
    });
}

void OWindow::ComposeDirtyAreas() {
    for (const ORECT& d : DirtyRects) {
        // FillBackground clamps its argument and Draw receives a pointer, so both work on copies
        // and d stays intact for the next graph. Draw must not change DirtyRects or DrawList, as
        // both are being walked here.
        ORECT fill = d;
        FillBackground(fill);
        for (const OGraphNotify* s : DrawList) {
            if (!Overlap(s->rect, d)) continue;
            ORECT clip = d;
            s->graph->Draw(&clip);
        }
    }
}

void OWindow::PresentDirtyAreas() {
    const platform::Surface surface = BackSurface();
    // Unless the client area is exactly Scale times the logical size, the whole picture is
    // stretched. At 640x480 and Scale 2, only a 1280x960 client takes the path by rectangles
    // below.
    if (ClientWidth != LogicalWidth * Scale || ClientHeight != LogicalHeight * Scale) {
        platform::PresentStretched(Handle, surface, static_cast<int>(LogicalWidth),
                                   static_cast<int>(LogicalHeight), ClientWidth, ClientHeight);
        return;
    }
    PresentList.clear();
    const int w = static_cast<int>(LogicalWidth), h = static_cast<int>(LogicalHeight);
    for (const ORECT& d : DirtyRects) {
        platform::IntRect r{RoundPixel(d.left), RoundPixel(d.top), RoundPixel(d.right),
                            RoundPixel(d.bottom)};
        // Clamps to the visible picture, leaving out the buffer's extra row; areas wholly outside
        // become empty and are dropped.
        r.Left = std::max(r.Left, 0);
        r.Top = std::max(r.Top, 0);
        r.Right = std::min(r.Right, w);
        r.Bottom = std::min(r.Bottom, h);
        if (r.Left < r.Right && r.Top < r.Bottom) PresentList.push_back(r);
    }
    if (!PresentList.empty())
        platform::PresentScaled(Handle, surface, PresentList.data(), static_cast<int>(PresentList.size()),
                                Scale);
}

void OWindow::FillBackground(ORECT& r) {
    if (BackBuffer.empty()) return;
    const double width = static_cast<int>(LogicalWidth);
    const double height = static_cast<int>(LogicalHeight) + 1;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    const int left = RoundPixel(r.left), top = RoundPixel(r.top);
    const int right = RoundPixel(r.right), bottom = RoundPixel(r.bottom);
    if (right <= left || bottom <= top) return;
    const int rows = static_cast<int>(height);
    // Screen rows top to bottom - 1 become memory rows counted from the other end. With 481 rows,
    // top 10 and bottom 12 give memory rows 469 and 470. One stored row serves for all, so the
    // background varies only from left to right.
    for (int row = rows - bottom; row <= rows - top - 1; ++row)
        std::memcpy(BackBuffer.data() + static_cast<std::size_t>(row) * BufferStride + 3 * left,
                    BackgroundRow.data() + 3 * left, static_cast<std::size_t>(right - left) * 3);
}

void OWindow::BlitBitmap(OBitmap* bitmap, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                         int sh) {
    EngineGuard guard(EngineLock());
    if (!bitmap || BackBuffer.empty()) return;
    const BitmapData* data = bitmap->Data();
    // The pixel block must hold the rows its header describes in a format
    // the blend understands; anything else draws nothing.
    if (!data || data->Pixels.empty() || !BlendableData(*data)) return;
    // 64-bit arithmetic: the coordinates come from doubles and may be extreme.
    long long dl = dx, dt = dy, dr = static_cast<long long>(dx) + dw,
              db = static_cast<long long>(dy) + dh;
    long long sl = sx, st = sy, sr = static_cast<long long>(sx) + sw,
              sb = static_cast<long long>(sy) + sh;
    const long long W = static_cast<long long>(LogicalWidth);
    const long long H = static_cast<long long>(LogicalHeight) + 1;
    // Height may be negative for top-down bitmaps; widening before abs keeps the smallest 32-bit
    // value from overflowing.
    const long long BW = std::abs(static_cast<long long>(data->Width));
    const long long BH = std::abs(static_cast<long long>(data->Height));
    if (static_cast<long long>(BufferStride) < W * (kBufferBits / 8) ||
        static_cast<long long>(BufferStride) * H > static_cast<long long>(BackBuffer.size()))
        return;
    // What is cut from one rectangle is cut from the other by the same number of pixels, so the
    // picture is clipped and not shifted. With W 640, dx 630 and both widths 20, dr falls from 650
    // to 640 and sr from 20 to 10. The last four lines do the same for the bitmap's edges.
    if (dr > W) { sr -= dr - W; dr = W; }
    if (dl < 0) { sl += -dl; dl = 0; }
    if (db > H) { sb -= db - H; db = H; }
    if (dt < 0) { st += -dt; dt = 0; }
    if (sr > BW) { dr -= sr - BW; sr = BW; }
    if (sl < 0) { dl += -sl; sl = 0; }
    if (sb > BH) { db -= sb - BH; sb = BH; }
    if (st < 0) { dt += -st; st = 0; }
    // Rejects rectangles that clipping left empty or that came in with a zero or negative size.
    if (!(0 <= dl && dl < dr && dr <= W && 0 <= dt && dt < db && db <= H)) return;
    if (!(0 <= sl && sl < sr && sr <= BW && 0 <= st && st < sb && sb <= BH)) return;
    // Bottom-up rows.
    const long long dTop = H - db;
    // Nothing is scaled: if the sizes differ, the smaller one wins, with the left and bottom edges
    // aligned.
    const long long width = std::min(dr - dl, sr - sl);
    const long long rows = std::min(db - dt, sb - st);
    const std::uint8_t* source = data->Pixels.data();
    int sourceStride = data->Stride;
    if (data->Height > 0) {
        // Turns top-based source rows into memory rows: for a bitmap 32 high, rows 0 to 9 lie in
        // memory rows 22 to 31.
        const long long oldBottom = sb;
        sb = BH - st;
        st = BH - oldBottom;
    } else {
        // Top-down rows are walked from the lowest one upwards, like the
        // buffer rows, so that the picture keeps its orientation.
        source += (sb - 1) * static_cast<long long>(data->Stride);
        sourceStride = -data->Stride;
        st = 0;
    }
    // BlendPixels does no clipping itself; the checks above supply the bounds it relies on. The
    // masked transparency lies in 0 to 255, where 0 copies the source as it is.
    BlendPixels(BackBuffer.data(), source, static_cast<int>(dl), static_cast<int>(dTop),
                static_cast<int>(sl), static_cast<int>(st), static_cast<int>(sl + width),
                static_cast<int>(st + rows), BufferStride, sourceStride,
                bitmap->Transparency & 0xFF, bitmap->ColourKey, data->BitCount, kBufferBits);
}

int OWindow::TextWidth(std::string_view text, const FontSpec& font) {
    platform::TextExtent extent;
    // A failed measurement counts as 0, which makes DrawTextRun skip that stretch of text.
    return platform::MeasureText(text, font, extent) ? extent.Width : 0;
}

int OWindow::TextHeight(std::string_view text, const FontSpec& font) {
    platform::TextExtent extent;
    return platform::MeasureText(text, font, extent) ? extent.Height : 0;
}

void OWindow::DrawTextRun(std::string_view text, const FontSpec& font, int x, int y,
                          const ORECT& clip, int a, int b) {
    const int n = static_cast<int>(text.size());
    if (n == 0 || BackBuffer.empty()) return;
    const platform::IntRect box{RoundPixel(clip.left), RoundPixel(clip.top),
                                RoundPixel(clip.right), RoundPixel(clip.bottom)};
    // The highlighted range may be given in either order and counts bytes. For 10 bytes with a = 7
    // and b = 3, the runs are 0-3 plain, 3-7 highlighted and 7-10 plain.
    int s = std::min(a, b), e = std::max(a, b);
    if (s >= n) s = n - 1;
    if (e > n) e = n;
    if (s < 0) s = 0;
    if (e < 0) e = 0;
    const std::uint32_t colour = font.Colour & 0xFFFFFF;
    const std::uint32_t inverted = ~colour & 0xFFFFFF;
    platform::Surface surface = BackSurface();
    auto run = [&](int from, int to, bool highlight) {
        if (to <= from) return;
        const std::string_view part = text.substr(static_cast<std::size_t>(from),
                                                  static_cast<std::size_t>(to - from));
        const int width = TextWidth(part, font);
        if (width <= 0) return;
        platform::DrawTextRun(surface, part, font, x, y, box, highlight, colour,
                              highlight ? inverted : colour);
        // Moves x to where the next run starts, so the three calls must go in text order.
        x += width;
    };
    run(0, s, false);
    run(s, e, true);
    run(e, n, false);
}

platform::Surface OWindow::BackSurface() {
    platform::Surface s;
    // The surface borrows the buffer and is valid only until BackBuffer is resized or freed.
    s.Bits = BackBuffer.empty() ? nullptr : BackBuffer.data();
    s.Width = static_cast<int>(LogicalWidth);
    s.Height = static_cast<int>(LogicalHeight) + 1;
    s.Stride = BufferStride;
    return s;
}

std::uint32_t OWindow::PixelAt(int x, int y) const {
    const int h = static_cast<int>(LogicalHeight) + 1;
    if (BackBuffer.empty() || x < 0 || y < 0 || x >= static_cast<int>(LogicalWidth) || y >= h)
        return 0;
    const std::uint8_t* p =
        BackBuffer.data() + static_cast<std::size_t>(h - 1 - y) * BufferStride + 3 * x;
    // Packs the stored blue, green, red bytes as 0x00RRGGBB: bytes 1, 2, 3 give 0x030201. A result
    // of 0 can mean black as well as a point outside the buffer.
    return (p[2] << 16) | (p[1] << 8) | p[0];
}

}  // namespace brixel
