#include "engine/ocontrol.h"

namespace brixel {

// Controls lie in front of graphs at depth 0.
OControl::OControl() { Relative.z = -1.0; Absolute.z = -1.0; }

OControl::~OControl() = default;

bool OControl::HitTest(int x, int y) {
    return Visible && x >= 0 && x < Size.x && y >= 0 && y < Size.y;
}

void OControl::SetCaption(const std::string&) {}

std::string OControl::GetCaption() { return {}; }

void OControl::UpdateState() {}

void OControl::OnCaptureChanged(OControl*) {}

void OControl::OnMouseMove(int, int) {}

void OControl::OnFocusChanged(OControl*) {}

void OControl::OnKeyDown(std::uint32_t, int, int) {}

void OControl::OnKeyUp(std::uint32_t, int, int) {}

void OControl::OnChar(std::uint8_t) {}

void OControl::Notify(OControl*, std::uint16_t) {}

}  // namespace brixel
