#pragma once
// SDL keys as the Windows virtual-key numbers the engine uses.

#include <SDL_keyboard.h>

#include <cstdint>

namespace brixel::sdl {

// The virtual-key code of a key, or 0 for keys the engine has no number for.
// Letters follow the keyboard layout (the key's symbol); keys whose symbol is
// no Latin letter or digit fall back to their position.
std::uint32_t VirtualKeyOf(SDL_Keycode key, SDL_Scancode position);

// The character a key produces by itself on Windows (Backspace 8, Tab 9,
// Enter 13, Escape 27; with Ctrl held, a letter types its control character,
// A 1 to Z 26); 0 for every other key, whose characters arrive as text.
std::uint8_t ControlCharacterOf(std::uint32_t virtualKey, bool ctrl = false);

}  // namespace brixel::sdl
