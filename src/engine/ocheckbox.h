#pragma once
// OCheckbox: a multi-state control. It holds one complete control per state
// (normally two buttons, an unchecked and a checked look) and shows only the
// current one. Input goes to the current state control, which ends up
// holding the window's capture and focus itself; its notifications reach
// the check box, which passes them on as its own. Every click advances the
// state by one, wrapping around, after the click has been passed on.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ocontrol.h"

namespace brixel {

class OCheckbox : public OControl {
public:
    // Given-states form: the two state controls become the children (the
    // first shown). When either is not a live graph, the check box is built
    // from the default art file instead.
    OCheckbox(OControl* first, OControl* second, bool focusable, const char* defaultFile);
    // Art form: two state buttons from frames 0, 1, 2 and 3, 4, 5 of the art
    // (the last frame repeated when the art runs out); a missing art file
    // falls back to the default file, and without any art there are no
    // states.
    OCheckbox(std::string_view caption, const char* artFile, bool focusable,
              const char* defaultFile);
    ~OCheckbox() override;

    OGraph* Clone() override;
    void ReportArea(OGraph* graph, bool hidden, ORECT* rect) override;
    bool HitTest(int x, int y) override;
    void SetCaption(const std::string& text) override;
    std::string GetCaption() override;
    void OnCaptureChanged(OControl* control) override;
    void OnMouseMove(int x, int y) override;
    void OnFocusChanged(OControl* control) override;
    void OnKeyDown(std::uint32_t key, int x, int y) override;
    void OnKeyUp(std::uint32_t key, int x, int y) override;
    void OnChar(std::uint8_t character) override;
    void Notify(OControl* sender, std::uint16_t code) override;

    // Makes state `index` current (0 when out of range); the focus and the
    // capture move to the new state control.
    void SetCheck(std::int32_t index);
    // The current state, or 0 when the current index is out of range.
    std::int32_t GetCheck() const;

private:
    void BuildFromArt(std::string_view caption, const char* artFile, const char* defaultFile);
    // The current child when it is a control.
    OControl* Current() const;
    // Offset of a child inside the check box, for handing positions on.
    int OffsetX(const OControl* c) const;
    int OffsetY(const OControl* c) const;
};

}  // namespace brixel
