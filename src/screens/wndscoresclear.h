#pragma once
// OWndScoresClear: the question "All records will be deleted! Are you sure?"
// over the top-ten screen. "Ok" removes the records of the shown mode from
// "table.dat" and empties the top-ten screen's rows; "Cancel" changes nothing.
//
// The top-ten screen constructs it with itself as parent (400 x 350), copies
// its mode text into ModeText and runs OnCreate.

#include <cstdint>
#include <string>

#include "engine/owindow.h"

namespace brixel {

class PlayerStore;
class OButton;

class OWndScoresClear : public OWindow {
public:
    // `store` holds the player's files and outlives the screen.
    OWndScoresClear(OWindow* parent, PlayerStore& store);

    PlayerStore& Store;

    bool OnCreate() override;
    bool OnClose() override;
    void OnCommand(OControl* sender, std::uint16_t code) override;

    OButton* OkButton = nullptr;
    OButton* CancelButton = nullptr;
    std::string ModeText;

private:
    // Removes the mode's records from the file and empties the parent's rows.
    void ClearRecords();
};

}  // namespace brixel
