#include "platform/sdl/keys.h"

#include "platform/platform.h"

namespace brixel::sdl {

std::uint32_t VirtualKeyOf(SDL_Keycode key, SDL_Scancode position) {
    if (key >= SDLK_a && key <= SDLK_z)
        return platform::KeyA + static_cast<std::uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<std::uint32_t>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return platform::KeyF1 + static_cast<std::uint32_t>(key - SDLK_F1);
    switch (key) {
        case SDLK_BACKSPACE: return platform::KeyBack;
        case SDLK_TAB: return platform::KeyTab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return platform::KeyReturn;
        case SDLK_ESCAPE: return platform::KeyEscape;
        case SDLK_SPACE: return platform::KeySpace;
        case SDLK_PAGEUP: return 33;
        case SDLK_PAGEDOWN: return 34;
        case SDLK_END: return platform::KeyEnd;
        case SDLK_HOME: return platform::KeyHome;
        case SDLK_LEFT: return platform::KeyLeft;
        case SDLK_UP: return platform::KeyUp;
        case SDLK_RIGHT: return platform::KeyRight;
        case SDLK_DOWN: return platform::KeyDown;
        case SDLK_INSERT: return 45;
        case SDLK_DELETE: return platform::KeyDelete;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return 16;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return 17;
        case SDLK_LALT:
        case SDLK_RALT: return 18;
        case SDLK_PAUSE: return 19;
        case SDLK_CAPSLOCK: return 20;
        case SDLK_KP_0: return 96;
        case SDLK_KP_MULTIPLY: return 106;
        case SDLK_KP_PLUS: return 107;
        case SDLK_KP_MINUS: return 109;
        case SDLK_KP_PERIOD: return 110;
        case SDLK_KP_DIVIDE: return 111;
        default: break;
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + static_cast<std::uint32_t>(key - SDLK_KP_1);
    // Layouts whose letter keys carry other scripts still give the engine
    // the letter printed at that position on a Latin keyboard.
    if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z)
        return platform::KeyA + static_cast<std::uint32_t>(position - SDL_SCANCODE_A);
    if (position >= SDL_SCANCODE_1 && position <= SDL_SCANCODE_9)
        return '1' + static_cast<std::uint32_t>(position - SDL_SCANCODE_1);
    if (position == SDL_SCANCODE_0) return '0';
    return 0;
}

std::uint8_t ControlCharacterOf(std::uint32_t virtualKey, bool ctrl) {
    if (ctrl && virtualKey >= platform::KeyA && virtualKey <= platform::KeyZ)
        return static_cast<std::uint8_t>(virtualKey - platform::KeyA + 1);
    switch (virtualKey) {
        case platform::KeyBack: return 8;
        case platform::KeyTab: return 9;
        case platform::KeyReturn: return 13;
        case platform::KeyEscape: return 27;
        default: return 0;
    }
}

}  // namespace brixel::sdl
