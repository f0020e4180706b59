#pragma once
// The check backends make in the contract functions reserved to the UI
// thread: a debug build stops at a call from any other thread, so that the
// tests find such a call before a player meets its race.

#include <cassert>

#define BRIXEL_UI_THREAD_ONLY(onUiThread) \
    assert((onUiThread) && "a UI-thread platform function was called from another thread")
