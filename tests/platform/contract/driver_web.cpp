// The contract suite's driver for the web backend, in headless Chromium: a
// click is a pair of pointer events dispatched on the window's canvas, so
// it goes the page's way (position, window under the pointer) to the program.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>

#include "platform/contract/driver.h"
#include "platform/web/backend.h"

namespace brixel::contract {

void StartCase() {}

void Pump() { web::DispatchPending(); }

bool ShownPixel(platform::WindowHandle window, int x, int y, std::uint32_t& colour) {
    return web::ShownPixel(window, x, y, colour);
}

void Click(platform::WindowHandle window, int x, int y) {
    MAIN_THREAD_EM_ASM({ BrixelPage.click($0, $1, $2); }, web::PageId(window), x, y);
}

// Key events go to the page's window, where the page listens for them; the
// browser names a key by its place on the keyboard ("Tab", "KeyZ", "F2")
// and by what it types ("z", "Z", "F2").
void PressKey(platform::WindowHandle, std::uint32_t key, std::uint32_t modifiers) {
    std::string code = "Tab", name = "Tab";
    if (key >= platform::KeyA && key <= platform::KeyZ) {
        const char letter = static_cast<char>(key);
        code = std::string("Key") + letter;
        const bool shift = (modifiers & platform::ModifierShift) != 0;
        name = std::string(1, shift ? letter : static_cast<char>(letter - 'A' + 'a'));
    } else if (key >= platform::KeyF1 && key <= platform::KeyF12) {
        code = name = "F" + std::to_string(key - platform::KeyF1 + 1);
    }
    MAIN_THREAD_EM_ASM(
        {
            for (const type of ['keydown', 'keyup'])
                window.dispatchEvent(new KeyboardEvent(type, { code: UTF8ToString($0), key: UTF8ToString($1),
                                                               shiftKey: !!($2 & 1), ctrlKey: !!($2 & 2) }));
        },
        code.c_str(), name.c_str(), static_cast<int>(modifiers));
}

// The page's own visibility state is replaced by the one asked for and the
// page is told of the change, as the browser tells it.
// The page's Date, replaced for calls without arguments (the date "now").
bool FixToday(int year, int month, int day) {
    MAIN_THREAD_EM_ASM(
        {
            if (!window.brixelRealDate) window.brixelRealDate = Date;
            var Real = window.brixelRealDate;
            if ($0 === 0) {
                window.Date = Real;
                return;
            }
            var fixed = new Real($0, $1 - 1, $2, 12, 0, 0).getTime();
            window.Date = function() { return arguments.length ? new Real(...arguments) : new Real(fixed); };
            window.Date.now = Real.now;
        },
        year, month, day);
    return true;
}

bool SetProgramVisible(bool visible) {
    MAIN_THREAD_EM_ASM(
        {
            var state = $0 ? 'visible' : 'hidden';
            Object.defineProperty(document, 'visibilityState',
                                  { configurable: true, get: function() { return state; } });
            document.dispatchEvent(new Event('visibilitychange'));
        },
        visible ? 1 : 0);
    return true;
}

// The page's record of the last copy: a headless page has no system
// clipboard to read back.
bool ClipboardText(std::string& text) {
    char held[1024];
    const int length = MAIN_THREAD_EM_ASM_INT(
        {
            var text = BrixelPage.clipboard;
            if (text === null) return -1;
            stringToUTF8(text, $0, $1);
            return lengthBytesUTF8(text);
        },
        held, sizeof held);
    if (length < 0) return false;
    text.assign(held, static_cast<std::size_t>(std::min<int>(length, sizeof held - 1)));
    return true;
}

}  // namespace brixel::contract
