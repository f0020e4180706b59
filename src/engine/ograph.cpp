#include "engine/ograph.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "engine/oclip.h"
#include "engine/owindow.h"

namespace brixel {
namespace {

// The live-graph registry: the address of every graph that exists. It is
// split into shards by address, each a hash set under a small lock of its
// own, so that a test is one hash lookup and graphs made on one thread never
// wait for a test of a link on the other. A released graph leaves its shard
// in its destructor; an address reused by a new graph is inserted again by
// that graph's constructor, so it is live again only as the new graph.
constexpr std::size_t kShards = 64;

struct Shard {
    std::mutex Mutex;
    std::unordered_set<const OGraph*> Graphs;
};

struct Registry {
    Shard Shards[kShards];
    std::atomic<std::uint64_t> NextSerial{1};

    Shard& Of(const OGraph* p) {
        // Heap blocks are at least 8-byte aligned; the multiplier spreads
        // the remaining bits over the top six.
        const std::uint64_t a = reinterpret_cast<std::uintptr_t>(p) >> 3;
        return Shards[(a * 0x9E3779B97F4A7C15ull) >> 58];
    }
};
static_assert(kShards == 64, "the shard index takes the top 6 bits of the hash");

Registry& Live() {
    static Registry registry;
    return registry;
}

}  // namespace

int RoundPixel(double v) {
    // Outside the int range the result saturates; such coordinates lie far
    // outside every surface and are clipped away anyway.
    if (!(v > -2147483647.0)) return v != v ? 0 : -2147483647;
    // Both range tests precede the cast, because converting a double outside the int range is
    // undefined. NaN fails the first comparison and yields 0.
    if (v > 2147483647.0) return 2147483647;
    // The cast drops the fraction, so f keeps the sign of v: -2.6 gives n = -2 and f = -0.6, hence
    // -3.
    int n = static_cast<int>(v);
    const double f = v - n;
    if (v >= 0 && f > 0.5) ++n;
    if (v < 0 && f < -0.5) --n;
    return n;
}

// 0.6 to 1.4 is no jump, as both round to 1; 1.4 to 1.6 is one.
bool PixelJump(const OPoint3& from, const OPoint3& to) {
    return RoundPixel(from.x) != RoundPixel(to.x) || RoundPixel(from.y) != RoundPixel(to.y) ||
           RoundPixel(from.z) != RoundPixel(to.z);
}

bool IsLiveGraph(const OGraph* p) {
    if (!p) return false;
    Shard& shard = Live().Of(p);
    std::lock_guard lock(shard.Mutex);
    return shard.Graphs.count(p) != 0;
}

OGraph::OGraph() {
    Serial = Live().NextSerial.fetch_add(1, std::memory_order_relaxed);
    Shard& shard = Live().Of(this);
    std::lock_guard lock(shard.Mutex);
    shard.Graphs.insert(this);
}

OGraph::~OGraph() {
    Shard& shard = Live().Of(this);
    std::lock_guard lock(shard.Mutex);
    shard.Graphs.erase(this);
}

void OGraph::Unload() {}

void OGraph::SetPersistent(bool persistent) { Persistent = persistent; }

void OGraph::SetParent(OClip* parent) {
    if (parent == Parent) return;
    if (IsLiveGraph(Parent) && !Parent->IsDestroying()) Parent->RemoveChild(this);
    Parent = IsLiveGraph(parent) ? parent : nullptr;
    Absolute.x = Relative.x + (Parent ? Parent->Absolute.x : 0);
    Absolute.y = Relative.y + (Parent ? Parent->Absolute.y : 0);
    Absolute.z = Relative.z + (Parent ? Parent->Absolute.z : 0);
    Realign();
}

void OGraph::SetWindow(OWindow* window) {
    // A closing window is not called back: OWindow::OnClose empties its lists itself.
    if (Window && Window != window && !Window->Closing) Window->RemoveGraph(this);
    Window = window;
    Absolute = Relative;
    // Relative 5 in a parent at 10 in a grandparent at 100 gives 115. Summing afresh also drops
    // any offset left by ShiftBy.
    for (OGraph* p = Parent; IsLiveGraph(p); p = p->Parent) {
        Absolute.x += p->Relative.x;
        Absolute.y += p->Relative.y;
        Absolute.z += p->Relative.z;
    }
    Realign();
    if (Window && Visible) ReportArea(this, false, nullptr);
}

OGraph* OGraph::Clone() { return nullptr; }

// Holds one step only: the next move, resize or shift overwrites it.
void OGraph::SaveGeometry() {
    PrevAbsolute = Absolute;
    PrevRelative = Relative;
    PrevSize = Size;
}

void OGraph::RestoreGeometry() {
    Absolute = PrevAbsolute;
    Relative = PrevRelative;
    Size = PrevSize;
}

void OGraph::MoveBy(double dx, double dy, double dz) {
    SetPosition(Relative.x + dx, Relative.y + dy, Relative.z + dz);
}

bool OGraph::SetPosition(double x, double y, double z) {
    SaveGeometry();
    // Absolute moves by the difference, so an offset from ShiftBy survives: Relative 10 and
    // Absolute 115 become 12 and 117. This must run before Relative is overwritten.
    Absolute.x += x - Relative.x;
    Absolute.y += y - Relative.y;
    Absolute.z += z - Relative.z;
    Relative = {x, y, z};
    return true;
}

bool OGraph::SetSize(double w, double h, double d) {
    SaveGeometry();
    Size = {w, h, d};
    Realign();
    return true;
}

bool OGraph::ShiftBy(double dx, double dy, double dz) {
    SaveGeometry();
    Absolute.x += dx;
    Absolute.y += dy;
    Absolute.z += dz;
    return true;
}

bool OGraph::LoadFile(const char*) { return false; }

bool OGraph::LoadStream(std::istream&, std::int64_t) { return false; }

void OGraph::Tick(std::uint32_t now) { LastTick = now; }

// Paints nothing: it narrows the caller's clip in place to the graph's bounds, which OText::Draw
// builds on. Without overlap the clip comes out Empty.
void OGraph::Draw(ORECT* clip) {
    if (!clip) return;
    const ORECT b = Bounds();
    clip->left = std::max(clip->left, b.left);
    clip->top = std::max(clip->top, b.top);
    clip->right = std::min(clip->right, b.right);
    clip->bottom = std::min(clip->bottom, b.bottom);
}

void OGraph::SetVisible(bool visible) { Visible = visible; }

void OGraph::SetTransparency(int transparency) { Transparency = transparency; }

// Narrows rect in place at each level, so what reaches the window is cut to every ancestor that
// uses this method. A null rect stands for the whole bounds.
void OGraph::ReportArea(OGraph* graph, bool hidden, ORECT* rect) {
    ORECT b = Bounds();
    if (rect) {
        rect->left = std::max(rect->left, b.left);
        rect->top = std::max(rect->top, b.top);
        rect->right = std::min(rect->right, b.right);
        rect->bottom = std::min(rect->bottom, b.bottom);
        if (rect->Empty()) return;
    }
    ORECT* area = rect ? rect : &b;
    if (IsLiveGraph(Parent)) {
        Parent->ReportArea(graph, hidden, area);
    } else if (Window) {
        Window->OnGraphNotify(this, graph, hidden, area);
    }
}

void OGraph::ReleaseSource() {
    if (IsLiveGraph(Source)) {
        OGraph* source = Source;
        Source = nullptr;
        // The share is given back first, since Release spares a graph whose ShareCount is above
        // zero.
        source->ShareCount -= 1;
        source->Release();
    }
    Source = nullptr;
}

void OGraph::Release() {
    if (!Persistent && ShareCount <= 0) {
        // Set first, so that Realign does nothing from here on. Hiding comes next, while Parent
        // and Window can still carry a report.
        StateBits |= StateDestroying;
        SetVisible(false);
        if (IsLiveGraph(Parent) && !Parent->IsDestroying()) Parent->RemoveChild(this);
        if (Window && !Window->Closing) Window->RemoveGraph(this);
        // Must run before the delete: in the base destructor a virtual call would no longer reach
        // the derived class.
        Unload();
        ReleaseSource();
        delete this;
    } else if (IsLiveGraph(Parent) && Parent->IsDestroying()) {
        // A persistent or shared graph outlives its parent, so it is hidden and forgets both
        // owners.
        SetVisible(false);
        Parent = nullptr;
        Window = nullptr;
    }
}

void OGraph::Realign() {
    if ((StateBits & (StateDestroying | StateRealigning)) || Alignment == 0 || Size.x == 0 ||
        Size.y == 0)
        return;
    // Stops recursion, as SetPosition or an override of it may lead back here.
    StateBits |= StateRealigning;
    double x = Relative.x;
    double y = Relative.y;
    const bool left = Alignment & AlignLeft, right = Alignment & AlignRight;
    const bool top = Alignment & AlignTop, bottom = Alignment & AlignBottom;
    // With AnchorX 100 and width 40, left gives x = 100, right 60 and both 80. The combined cases
    // come last to override the single ones.
    if (AnchorMode) {
        if (left) x = AnchorX;
        if (top) y = AnchorY;
        if (right) x = AnchorX - Size.x;
        if (bottom) y = AnchorY - Size.y;
        if (left && right) x = AnchorX - Size.x / 2;
        if (top && bottom) y = AnchorY - Size.y / 2;
    } else {
        bool haveContainer = false;
        double w = 0, h = 0;
        if (IsLiveGraph(Parent)) {
            haveContainer = true;
            w = Parent->Size.x;
            h = Parent->Size.y;
        } else if (Window) {
            haveContainer = true;
            w = Window->LogicalWidth;
            h = Window->LogicalHeight;
        }
        if (left) x = 0;
        if (top) y = 0;
        // Without a container, right or bottom alone leaves the coordinate unchanged.
        if (haveContainer) {
            if (right) x = w - Size.x;
            if (bottom) y = h - Size.y;
            if (left && right) x = (w - Size.x) / 2;
            if (top && bottom) y = (h - Size.y) / 2;
        }
    }
    if (x != Relative.x || y != Relative.y) SetPosition(x, y, Relative.z);
    StateBits &= ~StateRealigning;
}

ORECT OGraph::Bounds() const {
    return {Absolute.x, Absolute.y, Absolute.x + Size.x, Absolute.y + Size.y};
}

bool OGraph::CloneInto(OGraph* copy) {
    copy->Unload();
    if (copy->ShareCount > 0) return false;
    // Copying the command list may fail for lack of memory: it comes first,
    // while the copy is not yet a share of its source and can simply be
    // released.
    copy->Commands = Commands;
    // A clone of a clone shares the first graph directly, so shares never form chains.
    OGraph* source = IsLiveGraph(Source) ? Source : this;
    copy->Source = source;
    source->ShareCount += 1;
    copy->SetPosition(source->Relative.x, source->Relative.y, source->Relative.z);
    copy->SetSize(source->Size.x, source->Size.y, source->Size.z);
    copy->SaveGeometry();
    copy->SetVisible(source->Visible);
    copy->ColourKey = source->ColourKey;
    copy->Transparency = source->Transparency;
    // Copied last: a fresh copy has no alignment bits, so the calls above place it without
    // realigning.
    copy->Alignment = Alignment;
    return true;
}

bool OGraph::ParentVisible() const { return !IsLiveGraph(Parent) || Parent->Visible; }

}  // namespace brixel
