// The contract suite's driver for the SDL backend on a real X server (the
// test runs in an X session of its own).

#include <cstdlib>

#include "platform/contract/driver.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/testhooks.h"

namespace brixel::contract {

// Input here is made as SDL events and pushed onto SDL's own queue, so a click or key press takes
// effect only once Pump dispatches it. Pixel reads go straight to the backend, and clipboard reads
// to SDL. StartCase must run before SDL's video starts, since SDL reads the driver name from the
// environment at that point.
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

void PressKey(platform::WindowHandle window, std::uint32_t key, std::uint32_t modifiers) {
    // Tab is the fallback: a key that is neither a letter nor F1 to F12 is sent as Tab.
    SDL_Scancode position = SDL_SCANCODE_TAB;
    SDL_Keycode symbol = SDLK_TAB;
    if (key >= platform::KeyA && key <= platform::KeyZ) {
        position = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - platform::KeyA));
        // SDL names letter keys by their unshifted symbol, so KeyA + 2 gives SDLK_c even with
        // Shift held; Shift shows only in the modifier bits.
        symbol = static_cast<SDL_Keycode>(SDLK_a + (key - platform::KeyA));
    } else if (key >= platform::KeyF1 && key <= platform::KeyF12) {
        position = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (key - platform::KeyF1));
        symbol = static_cast<SDL_Keycode>(SDLK_F1 + (key - platform::KeyF1));
    }
    std::uint16_t mod = KMOD_NONE;
    if (modifiers & platform::ModifierShift) mod |= KMOD_LSHIFT;
    if (modifiers & platform::ModifierControl) mod |= KMOD_LCTRL;
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window->SdlId;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = position;
        e.key.keysym.sym = symbol;
        // Pushing an event leaves SDL's own keyboard state alone, so the modifiers travel in the
        // event itself.
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
}

// A test cannot minimise the desktop away; the backend answers visible.
bool SetProgramVisible(bool) { return false; }

bool FixToday(int, int, int) { return false; }

bool ClipboardText(std::string& text) {
    if (!SDL_HasClipboardText()) return false;
    char* held = SDL_GetClipboardText();
    if (!held) return false;
    // The string takes a copy because SDL's buffer belongs to the caller and is freed next.
    text = held;
    SDL_free(held);
    return true;
}

}  // namespace brixel::contract
