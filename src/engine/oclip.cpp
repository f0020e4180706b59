#include "engine/oclip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <new>

#include "artformats/bytes.h"
#include "artformats/clipfile.h"
#include "budget/loadbudget.h"
#include "engine/artfolder.h"
#include "engine/bmpdecode.h"
#include "engine/obitmap.h"
#include "engine/owindow.h"
#include "platform/platform.h"

namespace brixel {
namespace {

// The bitmaps a clip load has read so far. Those that no frame took (no live
// parent) are released when the load ends, whichever way it ends.
struct LoadedBitmaps {
    std::vector<OBitmap*> List;

    LoadedBitmaps() = default;
    LoadedBitmaps(const LoadedBitmaps&) = delete;
    LoadedBitmaps& operator=(const LoadedBitmaps&) = delete;
    ~LoadedBitmaps() {
        for (OBitmap* b : List)
            if (IsLiveGraph(b) && !IsLiveGraph(b->Parent)) b->Release();
    }
};

}  // namespace

OClip::OClip() = default;

OClip::~OClip() = default;

void OClip::Unload() {
    std::vector<OGraph*> former;
    former.swap(Frames);
    Commands.clear();
    Count = 0;
    for (OGraph* g : former)
        if (IsLiveGraph(g)) g->Release();
}

void OClip::SetPersistent(bool persistent) {
    Persistent = persistent;
    for (OGraph* g : Frames)
        if (IsLiveGraph(g)) g->SetPersistent(persistent);
}

void OClip::SetParent(OClip* parent) {
    if (IsDestroying()) return;
    SaveGeometry();
    const OPoint3 before = Absolute;
    // Realignment is postponed until the frames have followed the new parent,
    // so that a realigning move shifts them from their right place.
    const bool wasRealigning = StateBits & StateRealigning;
    StateBits |= StateRealigning;
    OGraph::SetParent(parent);
    if (!wasRealigning) StateBits &= ~StateRealigning;
    Next = 1;
    Current = 0;
    const OPoint3 d{Absolute.x - before.x, Absolute.y - before.y, Absolute.z - before.z};
    for (OGraph* g : Frames)
        if (IsLiveGraph(g)) g->ShiftBy(d.x, d.y, d.z);
    Realign();
}

void OClip::SetWindowWithFrames(OWindow* window) {
    OGraph::SetWindow(window);
    for (OGraph* g : std::vector<OGraph*>(Frames))
        if (IsLiveGraph(g)) g->SetWindow(window);
}

void OClip::SetWindow(OWindow* window) {
    if (IsDestroying() || window == Window) return;
    SetWindowWithFrames(window);
    EnterFrame();
    if (!IsLiveGraph(this)) return;  // the frame's commands released the clip
    LastTick = LastStep = platform::NowMs();
}

void OClip::CloneFramesInto(OClip* copy, bool showCurrent) {
    auto* source = dynamic_cast<OClip*>(copy->Source);
    if (!source) return;
    copy->FrameRate = source->FrameRate;
    for (OGraph* g : source->Frames) {
        if (!IsLiveGraph(g)) continue;
        if (OGraph* frame = g->Clone()) copy->AddChild(frame);
    }
    // Show the frame that is current, not just the first one, so that a clone
    // of a clip at frame n looks like its source.
    if (showCurrent && copy->ValidIndex(source->Current) && source->Current != copy->Current) {
        if (copy->ValidIndex(copy->Current)) copy->Frames[copy->Current]->SetVisible(false);
        copy->Frames[source->Current]->SetVisible(true);
    }
    copy->Current = source->Current;
}

OGraph* OClip::Clone() { return CloneAs<OClip>(true); }

void OClip::CloneFrameRangeInto(OClip* copy, std::int32_t first, std::int32_t count) {
    auto* source = dynamic_cast<OClip*>(copy->Source);
    if (!source) return;
    copy->FrameRate = source->FrameRate;
    copy->Frames.reserve(source->Frames.size());
    for (std::size_t i = 0; i < source->Frames.size(); ++i) {
        OGraph* g = source->Frames[i];
        const auto index = static_cast<std::int32_t>(i);
        OGraph* frame = index >= first && index - first < count && IsLiveGraph(g) ? g->Clone() : nullptr;
        if (!frame) {
            copy->Frames.push_back(nullptr);
            copy->Count += 1;
            continue;
        }
        frame->SetVisible(false);
        copy->AppendFrame(frame);
    }
    copy->Current = source->Current;
    if (copy->ValidIndex(copy->Current) && IsLiveGraph(copy->Frames[copy->Current]))
        copy->Frames[copy->Current]->SetVisible(true);
}

OClip* OClip::CloneFrames(std::int32_t first, std::int32_t count) {
    auto* copy = new OClip();
    if (!CloneInto(copy)) {
        copy->Release();
        return nullptr;
    }
    CloneFrameRangeInto(copy, first, count);
    return copy;
}

bool OClip::SetPosition(double x, double y, double z) {
    const OPoint3 to{Absolute.x + (x - Relative.x), Absolute.y + (y - Relative.y),
                     Absolute.z + (z - Relative.z)};
    const bool jump = Visible && PixelJump(Absolute, to);
    if (jump) SetVisible(false);
    const bool result = OGraph::SetPosition(x, y, z);
    ShiftFrames();
    if (jump) SetVisible(true);
    return result;
}

bool OClip::ShiftBy(double dx, double dy, double dz) {
    OGraph::ShiftBy(dx, dy, dz);
    for (OGraph* g : Frames)
        if (IsLiveGraph(g)) g->ShiftBy(dx, dy, dz);
    return true;
}

void OClip::ShiftFrames() {
    const OPoint3 d{Absolute.x - PrevAbsolute.x, Absolute.y - PrevAbsolute.y,
                    Absolute.z - PrevAbsolute.z};
    for (OGraph* g : Frames)
        if (IsLiveGraph(g)) g->ShiftBy(d.x, d.y, d.z);
}

// An allocation failure fails the load (LoadStream below).
bool OClip::LoadFile(const char* name) try {
    std::ifstream in;
    if (!OpenArtFile(name, in)) return false;
    return LoadStream(in, -1);
} catch (const std::bad_alloc&) {
    return false;
}

// Memory: the whole stream counts as the file; the data block, every bitmap
// (each resource entry decodes its own, even when several name one record)
// and every frame are charged to one LoadBudget, and a file that needs more
// fails. An allocation failure fails the load like any other failure: the
// frames added so far stay, the untaken bitmaps are released.
bool OClip::LoadStream(std::istream& stream, std::int64_t) try {
    if (ShareCount >= 1) return true;
    Unload();
    const std::int64_t total = StreamSize(stream);
    LoadBudget memory(total);
    std::uint8_t header[ClipHeaderSize];
    stream.read(reinterpret_cast<char*>(header), ClipHeaderSize);
    if (!stream || GetU32(header) != ClipMagic) return false;

    float rate = GetF32(header + 20);
    // Truncated toward zero; negative, not-a-number and out-of-range rates
    // are clamped so that the conversion is defined.
    if (!(rate > 0)) rate = 0;
    if (rate > 1e6f) rate = 1e6f;
    FrameRate = static_cast<std::int32_t>(rate);

    const std::uint32_t dataSize = GetU32(header + 8);
    const auto resourceCount = static_cast<std::int32_t>(GetU32(header + 24));
    const auto frameCount = static_cast<std::int32_t>(GetU32(header + 28));
    if (resourceCount < 0 || frameCount < 0) return false;
    // The data block must be in the stream; reading it would fail anyway, but
    // only after allocating it.
    if (total >= 0 && static_cast<std::int64_t>(stream.tellg()) + dataSize > total) return false;
    if (!memory.Take(dataSize)) return false;
    std::vector<std::uint8_t> data(dataSize);
    if (dataSize > 0) {
        stream.read(reinterpret_cast<char*>(data.data()), dataSize);
        if (!stream) return false;
    }
    if (static_cast<std::uint64_t>(resourceCount) * ClipResourceEntrySize > dataSize) return false;

    LoadedBitmaps loaded;
    if (!memory.Take(resourceCount * static_cast<std::int64_t>(sizeof(OBitmap*)))) return false;
    loaded.List.reserve(static_cast<std::size_t>(resourceCount));
    for (std::int32_t i = 0; i < resourceCount; ++i) {
        const std::uint8_t* entry = data.data() + i * ClipResourceEntrySize;
        if (GetU16(entry + 8) != 1) continue;
        stream.clear();
        stream.seekg(static_cast<std::streamoff>(GetU32(entry)), std::ios::beg);
        if (!stream) return false;
        // In the list before it is made, so that it is released however the
        // load ends.
        loaded.List.push_back(nullptr);
        auto* bitmap = new OBitmap();
        loaded.List.back() = bitmap;
        if (!bitmap->LoadStream(stream, GetU32(entry + 4), memory)) return false;
    }

    std::size_t at = static_cast<std::size_t>(resourceCount) * ClipResourceEntrySize;
    // Room for every frame the block can hold, so that adding one allocates
    // nothing (a frame is never left outside both the list and the clip).
    const std::size_t frameRoom =
        std::min<std::size_t>(static_cast<std::size_t>(frameCount), (dataSize - at) / ClipFrameEntrySize);
    if (!memory.Take(static_cast<std::int64_t>(frameRoom * sizeof(OGraph*)))) return false;
    Frames.reserve(Frames.size() + frameRoom);
    for (std::int32_t f = 0; f < frameCount; ++f) {
        if (dataSize - at < ClipFrameEntrySize) return false;
        const std::uint8_t* entry = data.data() + at;
        const auto index = static_cast<std::int16_t>(GetU16(entry + 24));
        const std::uint16_t commandCount = GetU16(entry + 26);
        if (index < 0 || static_cast<std::size_t>(index) >= loaded.List.size() ||
            (dataSize - at - ClipFrameEntrySize) / 4 < commandCount)
            return false;
        OBitmap* b = loaded.List[static_cast<std::size_t>(index)];
        const bool clone = IsLiveGraph(b->Parent);
        if (!memory.Take((clone ? kBitmapGraphBytes : 0) + 4 * static_cast<std::int64_t>(commandCount)))
            return false;
        std::vector<std::int32_t> commands(commandCount);
        for (std::uint16_t c = 0; c < commandCount; ++c)
            commands[c] = static_cast<std::int32_t>(GetU32(entry + ClipFrameEntrySize + 4 * c));
        OGraph* frame = clone ? b->Clone() : b;
        if (!frame) return false;
        Size.x = std::max(Size.x, frame->Size.x);
        Size.y = std::max(Size.y, frame->Size.y);
        frame->Commands = std::move(commands);
        frame->SetPosition(GetF64(entry), GetF64(entry + 8), GetF64(entry + 16));
        AddChild(frame);
        at += ClipFrameEntrySize + 4u * commandCount;
    }
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

void OClip::Tick(std::uint32_t now) {
    LastTick = now;
    if (Count == 0 || Stopped || !Window) return;
    const std::uint32_t steps =
        ((now - LastStep) * static_cast<std::uint32_t>(FrameRate)) / 1000u;
    if (steps > 0) {
        GoToFrame(Next, true);
        if (!IsLiveGraph(this)) return;  // the entered frame released the clip
        if (ValidIndex(Current) && IsLiveGraph(Frames[Current])) Frames[Current]->Tick(now);
        LastStep = now;
    }
    OGraph::Tick(now);
}

void OClip::Draw(ORECT* clip) {
    if (Visible && Window && ValidIndex(Current) && ParentVisible() &&
        IsLiveGraph(Frames[Current]))
        Frames[Current]->Draw(clip);
}

void OClip::SetVisible(bool visible) {
    if (visible == Visible || !ValidIndex(Current)) {
        Visible = visible;
        return;
    }
    if (visible) Visible = true;
    OGraph* frame = Frames[Current];
    if (IsLiveGraph(frame) && frame->Visible) {
        ORECT r = frame->Bounds();
        ReportArea(frame, !visible, &r);
    }
    Visible = visible;
}

void OClip::SetTransparency(int transparency) {
    Transparency = transparency;
    for (OGraph* g : Frames)
        if (IsLiveGraph(g)) g->SetTransparency(transparency);
}

void OClip::ReportArea(OGraph* graph, bool hidden, ORECT* rect) {
    if (graph != this && Visible) OGraph::ReportArea(graph, hidden, rect);
}

void OClip::GrowToFit(const OGraph* g) {
    Size.x = std::max(Size.x, g->Relative.x + g->Size.x);
    Size.y = std::max(Size.y, g->Relative.y + g->Size.y);
    Size.z = std::max(Size.z, g->Relative.z + g->Size.z);
}

void OClip::AddChild(OGraph* graph) {
    if (!IsLiveGraph(graph)) return;
    graph->SetVisible(Frames.empty());
    AppendFrame(graph);
}

void OClip::AppendFrame(OGraph* graph) {
    GrowToFit(graph);
    Frames.push_back(graph);
    if (auto* clip = dynamic_cast<OClip*>(graph); clip && clip->FrameRate > FrameRate)
        FrameRate = clip->FrameRate;
    graph->SetParent(this);
    if (Window) graph->SetWindow(Window);
    Count += 1;
}

void OClip::RemoveChild(OGraph* graph) {
    auto it = std::find(Frames.begin(), Frames.end(), graph);
    if (it == Frames.end()) return;
    // Out of the list first: the graph's SetParent calls back here.
    Frames.erase(it);
    Count = static_cast<std::int32_t>(Frames.size());
    if (IsLiveGraph(graph) && !graph->IsDestroying()) {
        graph->SetVisible(false);
        graph->SetParent(nullptr);
        graph->SetWindow(nullptr);
    }
}

void OClip::GoToFrame(std::int32_t index, bool now) {
    Stopped = false;
    if (index < 0 || index >= Count) return;
    if (!now) {
        Next = index;
        return;
    }
    if (index != Current) {
        if (ValidIndex(Current) && IsLiveGraph(Frames[Current])) Frames[Current]->SetVisible(false);
        if (ValidIndex(index) && IsLiveGraph(Frames[index])) Frames[index]->SetVisible(true);
    }
    Current = index;
    // The step is timed from the last tick; while the ticks sleep for want
    // of work that tick is long past, and now stands for it.
    LastStep = TicksAwaitWork() ? platform::NowMs() : LastTick;
    EnterFrame();
}

void OClip::StopAtFrame(std::int32_t index, bool now) {
    if (index < 0 || index >= Count) return;
    PendingCommands = {CommandStop};
    if (now) {
        GoToFrame(index, true);
        if (IsLiveGraph(this)) Stopped = true;
    } else {
        Next = index;
    }
}

void OClip::EnterFrame() {
    if (Count == 0 || !ValidIndex(Current)) return;
    Next = Current + 1 >= Count ? 0 : Current + 1;
    std::vector<std::int32_t> words;
    if (!PendingCommands.empty())
        words = PendingCommands;
    else if (IsLiveGraph(Frames[Current]))
        words = Frames[Current]->Commands;
    PendingCommands.clear();
    for (std::size_t k = 0; k < words.size(); ++k) {
        switch (words[k]) {
            case CommandStop: Stopped = true; break;
            case CommandRelease: Release(); return;
            case CommandGoTo:
                if (k + 1 < words.size()) GoToFrame(words[++k], false);
                break;
            case CommandStopAt:
                if (k + 1 < words.size()) StopAtFrame(words[++k], false);
                break;
            default: break;
        }
    }
}

}  // namespace brixel
