#include "screens/wndopen.h"

#include <string>

#include "game/game.h"
#include "screens/wndboardnumber.h"
#include "screens/wndexit.h"
#include "screens/wndoptions.h"
#include "screens/wndresult.h"
#include "screens/wndscores.h"
#include "uikit/settings.h"

namespace brixel {

void InstallScreenOpeners(SecondaryScreenOpeners& openers) {
    openers.Exit = [](OAssemblerWindow& parent) -> OWindow* { return new OWndExit(&parent, parent.Store); };
    openers.Options = [](OAssemblerWindow& parent) -> OWindow* {
        return new OWndOptions(&parent, parent.Store);
    };
    openers.Scores = [](OAssemblerWindow& parent) -> OWindow* {
        auto* scores = new OWndScores(&parent, parent.Store);
        scores->ModeText = std::to_string(static_cast<int>(shared::GameMode));
        return scores;
    };
    openers.BoardNumber = [](OAssemblerWindow& parent) -> OWindow* {
        return new OWndBoardNumber(&parent);
    };
    openers.Result = [](OAssemblerWindow& parent) -> OWindow* {
        auto* result = new OWndResult(&parent, parent.Store);
        result->Score = parent.Session.State().PlayerScore;
        result->Mode = static_cast<std::int32_t>(parent.Session.State().Mode);
        result->HintsUsed = parent.HintsUsed;
        result->Outcome = parent.Outcome;
        result->PlayerPoints = parent.Session.State().PlayerScore - parent.EndBonus;
        result->ComputerPoints = parent.Session.State().ComputerScore;
        return result;
    };
}

}  // namespace brixel
