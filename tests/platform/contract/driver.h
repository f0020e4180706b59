#pragma once
// What the platform contract suite needs from a backend beyond platform.h:
// one small driver per backend (driver_headless.cpp, driver_sdl.cpp,
// driver_win32.cpp). A new backend passes the suite with a driver of its own.

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace brixel::contract {

// Readies the backend before each case (a fresh state where it has one).
void StartCase();
// Dispatches every message queued now, the requests other threads posted
// included, without waiting for more.
void Pump();
// The colour the window's client area shows at (x, y), 0x00BBGGRR; false
// when it cannot be read.
bool ShownPixel(platform::WindowHandle window, int x, int y, std::uint32_t& colour);
// A left button press and release at a client position, as the system
// delivers them (queued; Pump dispatches them).
void Click(platform::WindowHandle window, int x, int y);
// A key pressed and released on the window with the modifier keys
// (platform::Modifier* bits) held, as the system delivers them (queued; Pump
// dispatches them). `key` is Tab, a letter or a function key
// (platform::VirtualKey).
void PressKey(platform::WindowHandle window, std::uint32_t key, std::uint32_t modifiers);
// Hides (false) or shows the program as its system would: a page's tab put
// in the background or brought back. False where a test cannot do that
// (the program is then always visible).
bool SetProgramVisible(bool visible);
// The text the system clipboard holds, as UTF-8; false when it holds none or
// cannot be read.
bool ClipboardText(std::string& text);
// Sets the date the system's clock gives the program, where a test can (a
// year of 0 gives the clock back); false where it cannot, and the program
// then has the real date.
bool FixToday(int year, int month, int day);

}  // namespace brixel::contract
