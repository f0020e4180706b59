/*
 * Treats the frames of a clip as parts shown together: ticks, drawing and visibility reports go to
 * the live children in list order. Children are tested before use, because a tick may release
 * them.
 */
#include "engine/ogroup.h"

#include <algorithm>

#include "engine/owindow.h"

namespace brixel {

OGroup::OGroup() = default;

OGroup::~OGroup() = default;

void OGroup::SetWindow(OWindow* window) {
    if (IsDestroying() || window == Window) return;
    SetWindowWithFrames(window);
}

OGraph* OGroup::Clone() { return CloneAs<OGroup>(false); }

void OGroup::Tick(std::uint32_t now) {
    LastTick = now;
    if (Frames.empty()) return;
    // At FrameRate 10, 99 ms give 0 steps and 100 ms give 1; 250 ms give 2, yet each child ticks
    // once. Unsigned subtraction survives a wrap of the clock.
    const std::uint32_t steps =
        ((now - LastStep) * static_cast<std::uint32_t>(FrameRate)) / 1000u;
    if (steps > 0) {
        for (OGraph* g : std::vector<OGraph*>(Frames)) {
            if (!IsLiveGraph(this)) return;
            if (IsLiveGraph(g)) g->Tick(now);
        }
        if (!IsLiveGraph(this)) return;
        LastStep = now;
    }
    OGraph::Tick(now);
}

void OGroup::Draw(ORECT* clip) {
    if (!Visible || !Window || !ParentVisible() || Frames.empty()) return;
    for (OGraph* g : Frames) {
        if (!IsLiveGraph(g) || !g->Visible) continue;
        if (clip) {
            // Draw may narrow its clip, so each child gets its own copy.
            ORECT copy = *clip;
            g->Draw(&copy);
        } else {
            g->Draw(nullptr);
        }
    }
}

void OGroup::SetVisible(bool visible) {
    if (visible == Visible) return;
    // Visible stays true during the reports: set before them when showing, cleared after them when
    // hiding.
    if (visible) Visible = true;
    for (OGraph* g : Frames) {
        if (!IsLiveGraph(g) || !g->Visible) continue;
        ORECT r = g->Bounds();
        ReportArea(g, !visible, &r);
    }
    Visible = visible;
}

void OGroup::AddChild(OGraph* graph) {
    if (IsLiveGraph(graph)) AppendFrame(graph);
}

}  // namespace brixel
