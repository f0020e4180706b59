/*
 * Gives the game screen one function per secondary window, so that it can open them without
 * knowing their classes. Each function constructs its window over the given game, and those for
 * the scores and the result also fill in the fields the window shows.
 */
#include "screens/wndopen.h"

#include <string>

#include "game/gamelink.h"
#include "screens/wndboardnumber.h"
#include "screens/wndexit.h"
#include "screens/wndoptions.h"
#include "screens/wndresult.h"
#include "screens/wndscores.h"
#include "uikit/settings.h"

namespace brixel {

void InstallScreenOpeners(SecondaryScreenOpeners& openers) {
    openers.Exit = [](GameLink& game) -> OWindow* { return new OWndExit(game.Window(), game.Files()); };
    openers.Options = [](GameLink& game) -> OWindow* { return new OWndOptions(game); };
    openers.Scores = [](GameLink& game) -> OWindow* {
        auto* scores = new OWndScores(game.Window(), game.Files());
        // The mode goes as its number in text, the form in which the records hold it.
        scores->ModeText = std::to_string(static_cast<int>(shared::GameMode));
        return scores;
    };
    openers.BoardNumber = [](GameLink& game) -> OWindow* { return new OWndBoardNumber(game); };
    openers.Result = [](GameLink& game) -> OWindow* {
        // These fields must be filled before OnCreate, which chooses the layout by HintsUsed and
        // Outcome.
        auto* result = new OWndResult(game);
        const FinishedGame finished = game.Finished();
        result->Score = finished.Score;
        result->Mode = static_cast<std::int32_t>(finished.Mode);
        result->HintsUsed = finished.HintsUsed;
        result->Outcome = finished.Outcome;
        result->PlayerPoints = finished.PlayerPoints;
        result->ComputerPoints = finished.ComputerPoints;
        return result;
    };
}

}  // namespace brixel
