#pragma once
// OWndResult: the screen after every finished game. It congratulates, shows
// the final score and asks for a name; "Ok" adds the record
//   date TAB name TAB mode TAB score
// to "table.dat", "Cancel" stores nothing.
//
// The game screen constructs it with itself as parent (400 x 350), sets
// Score, Mode and HintsUsed and runs OnCreate.

#include <cstdint>
#include <string>

#include "engine/owindow.h"

namespace brixel {

class OButton;
class OEdit;
class OText;

// The name confirmed last on a result screen since the program started;
// never stored on disk. Empty at start, and again after a confirmed empty
// name, so that the next result screen prefills from the records.
extern std::string LastPlayerName;

// The name field's text when neither LastPlayerName nor a record of the
// mode offers one.
inline constexpr const char* DefaultPlayerName = "Your Name";

// Today's local date as "year-month-day" without leading zeros.
std::string TodayText();

class OWndResult : public OWindow {
public:
    explicit OWndResult(OWindow* parent);

    bool OnCreate() override;
    bool OnClose() override;
    void OnCommand(OControl* sender, std::uint16_t code) override;

    OButton* OkButton = nullptr;
    OButton* CancelButton = nullptr;
    OText* ScoreText = nullptr;
    OEdit* NameField = nullptr;
    // Set by the opener before OnCreate.
    std::int32_t Score = 0;
    std::int32_t Mode = 0;  // 1 "Advanced", 2 "Simple", 3 "Computer"
    // Hints the player took during the game: a game played with hints is
    // not stored, and the screen says so in one line.
    std::int32_t HintsUsed = 0;
    OText* HintsText = nullptr;

private:
    // Fills LastPlayerName from the best record of this mode when it is empty.
    void PrefillName();
    // Adds this result under the name field's text and writes the file.
    void StoreRecord();
};

}  // namespace brixel
