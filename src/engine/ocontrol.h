#pragma once
// OControl: a group the user can point at, press, focus and type to. The
// window routes pointer and key input to controls through the operations
// below, with positions relative to the control's top-left corner.
//
// This is the routing interface the window relies on; state bits,
// notifications and the concrete controls build on it.

#include <cstdint>
#include <string>

#include "engine/ogroup.h"

namespace brixel {

class OControl : public OGroup {
public:
    OControl();
    ~OControl() override;

    // Virtual operations added by controls, in this order after those of
    // OClip.
    virtual bool HitTest(int x, int y);
    virtual void SetCaption(const std::string& text);
    virtual std::string GetCaption();
    virtual void UpdateState();
    virtual void OnCaptureChanged(OControl* control);
    virtual void OnMouseMove(int x, int y);
    virtual void OnFocusChanged(OControl* control);
    virtual void OnKeyDown(std::uint32_t key, int x, int y);
    virtual void OnKeyUp(std::uint32_t key, int x, int y);
    virtual void OnChar(std::uint8_t character);
    virtual void Notify(OControl* sender, std::uint16_t code);

    // May take the keyboard focus (a Tab stop).
    bool Focusable = false;
};

}  // namespace brixel
