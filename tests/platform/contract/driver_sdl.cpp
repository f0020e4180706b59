// The contract suite's driver for the SDL backend on a real X server (the
// test runs in an X session of its own).

#include <cstdlib>

#include "platform/contract/driver.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/testhooks.h"

namespace brixel::contract {

void StartCase() { setenv("SDL_VIDEODRIVER", "x11", 1); }

void Pump() { sdl::DispatchPending(); }

bool ShownPixel(platform::WindowHandle window, int x, int y, std::uint32_t& colour) {
    return sdl::ShownPixel(window, x, y, colour);
}

void Click(platform::WindowHandle window, int x, int y) {
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window->SdlId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

void PressTab(platform::WindowHandle window, bool shift) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window->SdlId;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_SCANCODE_TAB;
        e.key.keysym.sym = SDLK_TAB;
        e.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
        SDL_PushEvent(&e);
    }
}

// A test cannot minimise the desktop away; the backend answers visible.
bool SetProgramVisible(bool) { return false; }

bool ClipboardText(std::string& text) {
    if (!SDL_HasClipboardText()) return false;
    char* held = SDL_GetClipboardText();
    if (!held) return false;
    text = held;
    SDL_free(held);
    return true;
}

}  // namespace brixel::contract
