/*
 * Shows the opening picture and ends itself by a count of ticks. One falling number,
 * IntroFadeLevel, drives both the fade and the length of the intro: OnTick lowers it, uses it as
 * the picture's transparency while it is positive, and calls Finish once it passes the end level.
 * A key listed for the intro calls Finish at once.
 */
#include "screens/wndintro.h"

#include "engine/obitmap.h"
#include "game/keytable.h"
#include "platform/platform.h"

namespace brixel {

std::int32_t IntroFadeLevel = 255;

namespace {

constexpr std::int32_t kFadeStep = 10;
// The intro ends once the level falls below this: on the 76th tick from 255.
constexpr std::int32_t kEndLevel = -500;

}  // namespace

OWndIntro::OWndIntro(OWindow* parent) : OWindow(parent) {}

OWndIntro::~OWndIntro() = default;

bool OWndIntro::OnCreate() {
    EngineGuard guard(EngineLock());
    auto* picture = new OBitmap();
    if (picture->LoadFile("CLP\\FORMS\\intro.bmp")) {
        picture->ColourKey = 0;
        picture->SetTransparency(255);
        picture->SetPosition(0, 0, 1000);
        AddGraph(picture);
        Picture = picture;
    } else {
        // Without its picture the intro still runs its full time, as the level falls on every tick
        // regardless.
        picture->Release();
    }
    TickRate = 25;
    return OWindow::OnCreate();
}

bool OWndIntro::OnClose() {
    Picture = nullptr;
    return OWindow::OnClose();
}

void OWndIntro::Finish() {
    Stopped = true;
    // Only wakes the loop, which checks Stopped after every message.
    platform::PostWake();
}

void OWndIntro::OnTick(std::uint32_t now) {
    EngineGuard guard(EngineLock());
    IntroFadeLevel -= kFadeStep;
    // The last value set is 5, on the 25th tick; from the 26th, at -5, the level only counts time.
    if (IntroFadeLevel > 0 && IsLiveGraph(Picture)) Picture->SetTransparency(IntroFadeLevel);
    if (IntroFadeLevel < kEndLevel) Finish();
    OWindow::OnTick(now);
}

void OWndIntro::OnKeyDown(std::uint32_t key, int, int) {
    if (FindKeyAction(KeyScreen::Intro, KeyEvent::Down, key) == KeyAction::SkipIntro) Finish();
}

}  // namespace brixel
