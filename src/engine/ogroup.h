#pragma once
// OGroup: a clip whose children are parts, not alternatives: every visible
// child is drawn and ticked, in the order the children were added (later
// children lie on top). The base of every control.

#include "engine/oclip.h"

namespace brixel {

class OGroup : public OClip {
public:
    OGroup();
    ~OGroup() override;

    void SetWindow(OWindow* window) override;
    OGraph* Clone() override;
    void Tick(std::uint32_t now) override;
    void Draw(ORECT* clip) override;
    void SetVisible(bool visible) override;
    void AddChild(OGraph* graph) override;
};

}  // namespace brixel
