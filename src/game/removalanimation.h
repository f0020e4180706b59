#pragma once
// RemovalAnimation: the board's sprites catching up with a removal that the
// session has already made. One phase value runs the removal through its
// steps, one per tick: the computer's blink (its moves only), the fade, the
// fall (one row per tick) and the slide of emptied columns, then done.
//
//   Blink --(the block removed)--> Vanish --> Fall --> Slide --> Idle
//
// A step that ends its phase starts the next, whose first step runs in the
// same tick; phases only go forward within a tick, so a blink started by the
// end of a move waits for the next one. Used under the engine lock only.

#include <cstdint>
#include <vector>

namespace brixel {

class BoardSprites;

class RemovalAnimation {
public:
    enum class Phase { Idle, Blink, Vanish, Fall, Slide };

    // What the animation asks of the screen that runs it.
    class Host {
    public:
        // The blink is over: the blinked block leaves the session and the
        // fade starts (StartVanish). False when it may not be removed.
        virtual bool RemoveBlinkedBlock() = 0;
        // The sprites show the board again: the session ends the move.
        virtual void RemovalShown() = 0;
        // A piece is about to land on a support, or columns closed up.
        virtual void PiecesLanded() = 0;

    protected:
        ~Host() = default;
    };

    Phase Current() const { return phase_; }
    bool Running() const { return phase_ != Phase::Idle; }

    // The computer's block blinks: normal, highlighted, normal,
    // highlighted, 4 ticks each, then the host removes it.
    void StartBlink();
    // The block just removed from the board fades out, falls and slides.
    void StartVanish();
    // Back to idle from any phase, every counter reset.
    void Stop();

    // One tick. `cells` is the block the phases act on, sorted ascending
    // once removed; the fall empties it when it ends.
    void Tick(BoardSprites& sprites, std::vector<std::int32_t>& cells, Host& host);

    // The fade's weight of the background in 256ths: 10, 30, 70, 150, then
    // gone at 310 (0 outside the fade).
    std::int32_t FadeLevel() const { return fadeLevel_; }

private:
    void BlinkStep(BoardSprites& sprites, const std::vector<std::int32_t>& cells, Host& host);
    void VanishStep(BoardSprites& sprites, const std::vector<std::int32_t>& cells);
    void FallStep(BoardSprites& sprites, std::vector<std::int32_t>& cells, Host& host);
    void SlideStep(BoardSprites& sprites, Host& host);

    // The falling row while no fall runs.
    static constexpr std::int32_t kNoFallingRow = 1000;

    Phase phase_ = Phase::Idle;
    std::int32_t blinkPhase_ = 0;
    std::int32_t blinkTick_ = 0;
    std::int32_t fadeLevel_ = 0;
    std::int32_t fallingRow_ = kNoFallingRow;
    // Something moved during the current slide.
    bool slidMark_ = false;
};

}  // namespace brixel
