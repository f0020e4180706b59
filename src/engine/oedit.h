#pragma once
// OEdit: the single-line text entry. A button whose caption is the edited
// text: the art frames the field, the caption sits at its left edge and
// scrolls horizontally, and a blinking caret (a 3-pixel black bar at two
// frames a second) marks the insertion point while the field has the focus.
// Every character code from 32 upwards is typed; there is no length limit.

#include <cstdint>
#include <string_view>

#include "engine/ocontrol.h"

namespace brixel {

class OEdit : public OButton {
public:
    // The button's art form, then the caption anchored at the left edge and
    // the (hidden, still empty) caret clip as the fifth child.
    OEdit(std::string_view caption, const char* artFile, std::int32_t normalFrame,
          std::int32_t hoverFrame, std::int32_t pressedFrame, bool focusable,
          const char* defaultFile);
    ~OEdit() override;

    void Unload() override;
    OGraph* Clone() override;
    void ReportArea(OGraph* graph, bool hidden, ORECT* rect) override;
    void UpdateState() override;
    void OnKeyDown(std::uint32_t key, int x, int y) override;
    void OnChar(std::uint8_t character) override;

    // Moves the insertion point (clamped to 0..length), scrolling the caption
    // so that the caret stays inside the field.
    void SetCaretPos(std::int32_t index);
    std::int32_t GetCaretPos() const { return CaretIndex; }
    // Removes the character at index; nothing outside the text.
    void DeleteAt(std::int32_t index);
    // Selects the whole text with the caret at its end: the next typed
    // character replaces it, Backspace or Delete removes it, a caret move
    // or a click drops the selection.
    void SelectAll();

    // Fields, in the order of the object model (the engine's classes and
    // fields as first laid down: ARCHITECTURE.md, Glossary).
    std::int32_t CaretIndex = 0;
    bool CaretDirty = true;
    OClip* CaretClip = nullptr;

private:
    // Makes the caret frames for the caption's line height and places the
    // caret; runs whenever the caption reports a change.
    void BuildCaret();
    // Removes the selected characters and puts the caret where they began;
    // false when nothing is selected.
    bool DeleteSelection();
    bool PlacingCaret = false;
};

}  // namespace brixel
