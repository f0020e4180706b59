#pragma once
// A finished game as one line a player can pass on, and passing it on: the
// system's share sheet where there is one, the clipboard otherwise.
//
// The line names the board (its number grouped in threes with spaces, as
// the game's footer shows it), the mode and the score, then what the game
// adds to it: the share of the par as the game screen gives it (a whole
// percent, rounded down) when a par is known, who won a "Computer" game,
// and the hints taken. For example
//   Brixel board 123 456 789 (Advanced): 12 345 points, 96 % of par
//   Brixel board 42 (Computer): 6 912 points, beat the computer 4 567 to 2 345
// A board without a number is "Brixel" alone.

#include <cstdint>
#include <string>

#include "game/gamelink.h"

namespace brixel {

// The line for `game` on board `board` (0: a board without a number).
std::string ResultShareText(const FinishedGame& game, std::uint32_t board);

// How a text was passed on.
enum class PassedOn { ShareSheet, Clipboard, Failed };

// Offers `text` to the share sheet, else puts it on the clipboard. UI
// thread, while reacting to the player's click.
PassedOn PassOnText(const std::string& text);

// The confirmation the screen shows for each outcome, in a few words.
std::string PassedOnWords(PassedOn how);

}  // namespace brixel
