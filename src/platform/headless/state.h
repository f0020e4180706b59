#pragma once
// State shared by the files of the headless backend.

#include <mutex>
#include <string>

#include "platform/platform.h"

namespace brixel::headless {

// One lock for all backend state; never held while an engine handler runs.
std::mutex& BackendMutex();
// Appends a line to the call log; the caller holds BackendMutex.
void Log(std::string line);
void ResetWindows();
// True on the thread that plays the UI thread: the one that last called Reset.
bool OnUiThread();
// Shows presented pixels in the window's client image; the caller holds
// BackendMutex.
void ShowScaled(platform::WindowHandle window, const platform::Surface& surface,
                const platform::IntRect* rects, int count, int scale);
void ShowStretched(platform::WindowHandle window, const platform::Surface& surface,
                   int sourceWidth, int sourceHeight, int clientWidth, int clientHeight);

}  // namespace brixel::headless
