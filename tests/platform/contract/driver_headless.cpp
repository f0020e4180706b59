// The contract suite's driver for the headless backend.

#include <ctime>

#include "platform/contract/driver.h"
#include "platform/headless/headless.h"

namespace brixel::contract {

// Forwards the driver calls to the headless backend, where a click becomes two posted messages
// that wait in its queue until they are dispatched.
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
    // The same message is posted again with just its kind changed, so the release keeps the
    // position of the press.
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

// The backend has no clock of its own: its date is always a test's, and
// giving the clock back sets the C library's local date.
bool FixToday(int year, int month, int day) {
    if (year == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
#ifdef _WIN32
        localtime_s(&local, &now);
#else
        localtime_r(&now, &local);
#endif
        year = local.tm_year + 1900;
        month = local.tm_mon + 1;
        day = local.tm_mday;
    }
    headless::SetToday(year, month, day);
    return true;
}

}  // namespace brixel::contract
