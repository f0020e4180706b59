#pragma once
// State shared by the files of the headless backend.

#include <mutex>
#include <string>

namespace brixel::headless {

// One lock for all backend state; never held while an engine handler runs.
std::mutex& BackendMutex();
// Appends a line to the call log; the caller holds BackendMutex.
void Log(std::string line);
void ResetWindows();
// True on the thread that plays the UI thread: the one that last called Reset.
bool OnUiThread();

}  // namespace brixel::headless
