#pragma once
// OWndHelp: the rules of the game as a wrapped text and, below them, the
// line of keys (HelpKeysLine, from the key table), with a "Play" button that
// closes the screen. Opened by the game screen's help button as its modal
// child.

#include <cstdint>

#include "engine/owindow.h"

namespace brixel {

class OButton;

// The rules text, one paragraph.
extern const char* const HelpRulesText;
// The reading card of the help picture ends at y = 492; no text of the
// screen ends below this line, 6 px above its edge.
inline constexpr std::int32_t HelpTextFoot = 486;

class OWndHelp : public OWindow {
public:
    explicit OWndHelp(OWindow* parent);
    ~OWndHelp() override;

    bool OnCreate() override;
    bool OnClose() override;
    void OnCommand(OControl* sender, std::uint16_t code) override;

    OButton* PlayButton = nullptr;
};

}  // namespace brixel
