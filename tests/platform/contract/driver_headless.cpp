// The contract suite's driver for the headless backend.

#include "platform/contract/driver.h"
#include "platform/headless/headless.h"

namespace brixel::contract {

void StartCase() { headless::Reset(); }

void Pump() { headless::DispatchPending(); }

bool ShownPixel(platform::WindowHandle window, int x, int y, std::uint32_t& colour) {
    return headless::ShownPixel(window, x, y, colour);
}

void Click(platform::WindowHandle window, int x, int y) {
    platform::Message m;
    m.X = x;
    m.Y = y;
    m.Kind = platform::MessageKind::LeftButtonDown;
    headless::Post(window, m);
    m.Kind = platform::MessageKind::LeftButtonUp;
    headless::Post(window, m);
}

void PressTab(platform::WindowHandle window, bool shift) {
    platform::Message m;
    m.Key = platform::KeyTab;
    m.Modifiers = shift ? platform::ModifierShift : 0;
    m.Kind = platform::MessageKind::KeyDown;
    headless::Post(window, m);
    m.Kind = platform::MessageKind::KeyUp;
    headless::Post(window, m);
}

bool SetProgramVisible(bool visible) {
    headless::SetAppVisible(visible);
    return true;
}

bool ClipboardText(std::string& text) {
    text = headless::ClipboardText();
    return true;
}

}  // namespace brixel::contract
