#pragma once
// OWndIntro: the splash screen shown first. Its picture fades in over one
// second, stays, and after about three seconds (or at once on any key or
// mouse button) the screen sets Stopped and wakes the program's message
// loop, which then replaces it with the game screen.

#include <cstdint>

#include "engine/owindow.h"

namespace brixel {

class OBitmap;

// The fade level: 255 at program start, lowered by 10 on every intro tick and
// never reset (there is one intro per run). Tests set it back themselves.
extern std::int32_t IntroFadeLevel;

class OWndIntro : public OWindow {
public:
    explicit OWndIntro(OWindow* parent);
    ~OWndIntro() override;

    bool OnCreate() override;
    bool OnClose() override;
    void OnTick(std::uint32_t now) override;
    // The fade steps on every tick until it ends the intro.
    bool HasTickWork() override { return !Stopped; }
    void OnKeyDown(std::uint32_t key, int x, int y) override;

    // "CLP\FORMS\intro.bmp", or nullptr when it could not be read.
    OBitmap* Picture = nullptr;

private:
    // Marks the intro finished and wakes the message loop.
    void Finish();
};

}  // namespace brixel
