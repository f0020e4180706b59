#include "game/removalanimation.h"

#include "game/boardsprites.h"
#include "rules/cubes.h"

namespace brixel {
namespace {

// The fade ends once the background's weight reaches this (in 256ths).
constexpr std::int32_t kFadeGone = 200;
constexpr int kBlinkTicksPerPhase = 4;
constexpr int kBlinkPhases = 4;

}  // namespace

void RemovalAnimation::StartBlink() {
    Stop();
    phase_ = Phase::Blink;
}

void RemovalAnimation::StartVanish() {
    Stop();
    phase_ = Phase::Vanish;
}

void RemovalAnimation::Stop() {
    phase_ = Phase::Idle;
    blinkPhase_ = blinkTick_ = 0;
    fadeLevel_ = 0;
    fallingRow_ = kNoFallingRow;
    slidMark_ = false;
}

void RemovalAnimation::Tick(BoardSprites& sprites, std::vector<std::int32_t>& cells, Host& host) {
    Phase stepped = Phase::Idle;
    while (phase_ > stepped) {
        stepped = phase_;
        switch (phase_) {
            case Phase::Blink: BlinkStep(sprites, cells, host); break;
            case Phase::Vanish: VanishStep(sprites, cells); break;
            case Phase::Fall: FallStep(sprites, cells, host); break;
            case Phase::Slide: SlideStep(sprites, host); break;
            case Phase::Idle: break;
        }
    }
}

void RemovalAnimation::BlinkStep(BoardSprites& sprites, const std::vector<std::int32_t>& cells, Host& host) {
    const int offset = (blinkPhase_ % 2 == 1) ? 1 : 0;
    for (std::int32_t cell : cells) sprites.ShowFrame(cell, offset);
    blinkTick_ += 1;
    if (blinkTick_ % kBlinkTicksPerPhase == 0) blinkPhase_ += 1;
    if (blinkPhase_ < kBlinkPhases) return;
    Stop();
    // The host starts the fade, whose first step runs in this tick.
    if (!host.RemoveBlinkedBlock()) Stop();
}

void RemovalAnimation::VanishStep(BoardSprites& sprites, const std::vector<std::int32_t>& cells) {
    fadeLevel_ = 2 * fadeLevel_ + 10;
    for (std::int32_t cell : cells) sprites.Fade(cell, fadeLevel_);
    if (fadeLevel_ < kFadeGone) return;
    fadeLevel_ = 0;
    for (std::int32_t cell : cells) sprites.Release(cell);
    phase_ = Phase::Fall;
}

void RemovalAnimation::FallStep(BoardSprites& sprites, std::vector<std::int32_t>& cells, Host& host) {
    // The cells are sorted: the first is on the topmost removed row.
    if (fallingRow_ == kNoFallingRow && !cells.empty()) fallingRow_ = cells.front() / BoardSide;
    bool any = false;
    for (std::int32_t cell : cells) {
        if (cell / BoardSide != fallingRow_) continue;
        any = true;
        if (sprites.DropOnto(cell % BoardSide, fallingRow_)) host.PiecesLanded();
    }
    if (any) {
        fallingRow_ += 1;
        return;
    }
    cells.clear();
    fallingRow_ = kNoFallingRow;
    phase_ = Phase::Slide;
}

void RemovalAnimation::SlideStep(BoardSprites& sprites, Host& host) {
    // Every column reaches its final place in the first step; the next one
    // finds nothing to move and ends the phase.
    if (sprites.CloseColumns()) {
        slidMark_ = true;
        return;
    }
    if (slidMark_) host.PiecesLanded();
    Stop();
    host.RemovalShown();
}

}  // namespace brixel
