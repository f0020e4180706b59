#pragma once
// OWndStats: the player's statistics of one game mode, opened from the
// top-ten screen. Shows the figures of "stats.dat" for the mode (games
// played and finished, best and average score, boards cleared in "Simple",
// games won, lost and drawn in "Computer") and the last finished scores as a
// bar chart, oldest on the left, the best of them in gold. "Close" (Enter
// or Escape) closes it.
//
// The top-ten screen constructs it with itself as parent (450 x 500), sets
// Mode and runs OnCreate.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/owindow.h"
#include "records/statsfile.h"

namespace brixel {

class PlayerStore;
class OBitmap;
class OButton;
class OText;

// The chart of the last scores, drawn into a blank picture of `width` x
// `height`: one bar per score, heights in proportion to the highest score
// shown (scores of 0 or less show a stub on the baseline), the bar of the
// highest score (the latest of equal ones) in gold. Returns its index in
// `scores`, or -1 when there are none.
int DrawScoreChart(OBitmap& chart, const std::vector<std::int32_t>& scores, int width, int height);

class OWndStats : public OWindow {
public:
    static constexpr int ChartWidth = 390;
    static constexpr int ChartHeight = 100;

    // `store` holds the player's files and outlives the screen.
    OWndStats(OWindow* parent, PlayerStore& store);

    PlayerStore& Store;

    bool OnCreate() override;
    bool OnClose() override;
    void OnCommand(OControl* sender, std::uint16_t code) override;

    // The mode shown: 1 "Advanced", 2 "Simple", 3 "Computer"; set before OnCreate.
    int Mode = 2;
    ModeStatistics Figures;
    OButton* CloseButton = nullptr;
    OBitmap* Chart = nullptr;
    // Index in Figures.LastScores of the bar marked as the best; -1 for none.
    int BestBar = -1;
    // The figure rows as shown: label and value.
    std::vector<std::pair<std::string, std::string>> Rows;
};

}  // namespace brixel
