#pragma once
// OWndExit: the question whether to quit. "Yes" writes the saved settings to
// "state.dat" and stops the game screen (its parent), which ends the program;
// "No" closes the question and the game goes on where it was.
//
// The game screen constructs it with itself as parent (400 x 350) and runs
// OnCreate.

#include <cstdint>

#include "engine/owindow.h"

namespace brixel {

class PlayerStore;
class OButton;

class OWndExit : public OWindow {
public:
    // `store` holds the player's files and outlives the screen.
    OWndExit(OWindow* parent, PlayerStore& store);

    PlayerStore& Store;

    bool OnCreate() override;
    bool OnClose() override;
    void OnCommand(OControl* sender, std::uint16_t code) override;

    OButton* YesButton = nullptr;
    OButton* NoButton = nullptr;
};

}  // namespace brixel
