#pragma once
// Views into the SDL backend for its own tests. The engine never includes this.

#include <chrono>
#include <cstdint>

#include "platform/platform.h"

namespace brixel::sdl {

struct PresentStats {
    std::uint64_t BytesStaged = 0;  // bytes copied out of engine surfaces
    std::uint64_t PixelsShown = 0;  // pixels copied unstretched into the window
};
PresentStats PresentStatsOf(platform::WindowHandle window);

// Dispatches every queued event without waiting; returns how many. Main thread.
int DispatchPending();

// The pixel at a client position as the window shows it, 0x00BBGGRR. False
// outside the window. Main thread.
bool ShownPixel(platform::WindowHandle window, int x, int y, std::uint32_t& colour);

// True while a wave is being played.
bool SoundPlaying();
// True while the audio device is open (or closing): from a sound's start
// until a silence after it ends.
bool SoundDeviceOpen();
// How long the device stays open after the last sound ends (1.5 s unless
// set).
void SetSilenceBeforeClose(std::chrono::milliseconds silence);
// Called by the closing thread after the device was taken out of use and
// before it is closed, without the sound's lock held (nullptr: nothing).
void SetWhileClosing(void (*hook)());
// Closes the audio device (flushing a disk-driver file) and forgets the cache
// and any earlier failure; the next PlayWave opens the device again.
void ShutdownSound();

}  // namespace brixel::sdl
