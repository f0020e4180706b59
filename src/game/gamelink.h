#pragma once
// What the screens opened over the game screen may ask of it, and no more:
// the window they open over, the player's files, the finished game's
// figures, and the two things they change (the skin, the board). The
// screens include this header, never game/game.h.

#include <cstdint>
#include <functional>
#include <string>

#include "rules/cubes.h"

namespace brixel {

class OWindow;
class PlayerStore;

// Who won a finished "Computer" game; None for a game of another mode or one
// not finished.
enum class ComputerOutcome { None, PlayerWon, ComputerWon, Draw };
// "You won", "The computer won", "A draw"; empty for None.
std::string ComputerOutcomeWords(ComputerOutcome outcome);

// A whole number in groups of three digits with spaces between: "12 345".
std::string GroupedFigure(std::int64_t value);
// A board number as the footer shows it: "Board 1 234 567" (GroupedFigure);
// empty for 0, a board without a number.
std::string BoardNumberCaption(std::uint32_t number);

// The game just finished, as the result screen takes it.
struct FinishedGame {
    std::int32_t Score = 0;  // the player's, the end's bonus included
    GameMode Mode = GameMode::Simple;
    std::int32_t HintsUsed = 0;
    ComputerOutcome Outcome = ComputerOutcome::None;
    // "Computer": each side's points from its blocks.
    std::int32_t PlayerPoints = 0;
    std::int32_t ComputerPoints = 0;
    // The board's par once the solver has found it; -1 until then and in
    // "Computer" mode.
    std::int32_t Par = -1;
};

class GameLink {
public:
    // The game screen, the parent of every screen opened over it.
    virtual OWindow* Window() = 0;
    // The player's files (uikit/store.h); they outlive every screen.
    virtual PlayerStore& Files() = 0;
    virtual FinishedGame Finished() const = 0;
    // The skin setting changed: the board takes the new skin.
    virtual void SkinChosen() = 0;
    // The number of the board in play; 0 for a board without one.
    virtual std::uint32_t BoardNumber() const = 0;
    // Deals board `number` as a new game; false for a number out of range.
    virtual bool PlayBoard(std::uint32_t number) = 0;

protected:
    ~GameLink() = default;
};

// Builds one secondary screen over the game screen: constructs it (the
// window settings are already set) with the game's Window() as its parent
// and hands it its inputs. Returns the constructed window, or nullptr when
// none could be made. The game screen then runs its OnCreate and destroys
// it when CreateFailed is set or OnCreate fails.
using ScreenOpener = std::function<OWindow*(GameLink& game)>;

// The secondary screens build on the game screen, so the program fills these
// in. An empty opener opens nothing: the request is simply dropped.
struct SecondaryScreenOpeners {
    ScreenOpener Help;         // 700 x 500
    ScreenOpener Exit;         // 400 x 350
    ScreenOpener Options;      // 400 x 500
    ScreenOpener Scores;       // 450 x 500; shows the records of shared::GameMode
    ScreenOpener Result;       // 400 x 350; takes the finished game
    ScreenOpener BoardNumber;  // 400 x 350; asks for a board number to play
};
extern SecondaryScreenOpeners SecondaryScreens;

}  // namespace brixel
