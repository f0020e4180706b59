#pragma once
// Fills the game screen's hooks for the top-ten, result, options and exit
// screens with openers that construct them and hand over their inputs: the
// top-ten screen shows the records of shared::GameMode, the result screen
// takes the game's player score and mode.

namespace brixel {

struct SecondaryScreenOpeners;

void InstallScreenOpeners(SecondaryScreenOpeners& openers);

}  // namespace brixel
