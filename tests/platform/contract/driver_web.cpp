// The contract suite's driver for the web backend, in headless Chromium: a
// click is a pair of pointer events dispatched on the window's canvas, so
// it goes the page's way (position, window under the pointer) to the program.

#include <emscripten/emscripten.h>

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

}  // namespace brixel::contract
