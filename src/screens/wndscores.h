#pragma once
// OWndScores: the top-ten screen. Lists the ten best records of one game mode
// from "table.dat", best first, and offers "Close" and "Clear" (which asks
// through OWndScoresClear before removing that mode's records), and "Stats"
// between them, which opens the mode's statistics (OWndStats).
//
// The opener sets the window settings (450 x 500), constructs the screen
// with the game screen as its parent, sets ModeText and runs OnCreate.

#include <array>
#include <cstdint>
#include <string>

#include "engine/owindow.h"
#include "records/scorestable.h"

namespace brixel {

class PlayerStore;
class OButton;
class OText;

class OWndScores : public OWindow {
public:
    static constexpr int Rows = 10;
    // Widths beyond which a name or a score is narrowed (cut) on its row.
    static constexpr double NameWidth = 166;
    static constexpr double ScoreWidth = 95;

    // `store` holds the player's files and outlives the screen.
    OWndScores(OWindow* parent, PlayerStore& store);

    PlayerStore& Store;

    bool OnCreate() override;
    bool OnClose() override;
    void OnCommand(OControl* sender, std::uint16_t code) override;

    // Empties the text of every row; the mode label and buttons stay.
    void ClearRows();

    OButton* CloseButton = nullptr;
    OButton* ClearButton = nullptr;
    // In the middle slot: the statistics of the shown mode (OWndStats).
    OButton* StatsButton = nullptr;
    // The shown mode as decimal text ("1", "2" or "3"); set before OnCreate.
    std::string ModeText;
    TScoresTable Table;
    std::array<OText*, Rows> NameTexts{};
    std::array<OText*, Rows> ScoreTexts{};
};

}  // namespace brixel
