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

void PressKey(platform::WindowHandle window, std::uint32_t key, std::uint32_t modifiers) {
    platform::Message m;
    m.Key = key;
    m.Modifiers = modifiers;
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
