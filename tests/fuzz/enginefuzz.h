#pragma once
// A headless engine window for the engine's fuzz targets, made fresh for each
// input: the platform state is reset first, so nothing builds up between
// inputs, and no tick thread runs (the target drives ticks itself).

#include "engine/owindow.h"
#include "fuzz/fuzzsupport.h"
#include "platform/headless/headless.h"

namespace brixel::fuzz {

inline OWindow* NewHeadlessWindow() {
    headless::Reset();
    AutoStartTickThread = false;
    WindowBackground = 0x00302010;
    WindowStyle = WindowScreenStyle;
    WindowWidth = 96;
    WindowHeight = 64;
    WindowPlacement = 0;
    auto* window = new OWindow(nullptr);
    Check(!window->CreateFailed && window->OnCreate());
    return window;
}

}  // namespace brixel::fuzz
