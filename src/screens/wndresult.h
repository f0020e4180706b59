#pragma once
// OWndResult: the screen after every finished game. It congratulates, shows
// the final score and asks for a name; "Ok" adds the record
//   date TAB name TAB mode TAB score
// to "table.dat", "Cancel" stores nothing.
//
// "Share" passes the result on as one line (screens/resultshare.h): the
// share sheet where the system has one, the clipboard otherwise; a line
// beside the button says which, or that it failed.
//
// A game played with a hint is not stored: its screen says so in one line
// under the score and has a single "Ok" (Enter and Escape close it too), with
// neither congratulation nor name field. A "Computer" game's screen says who
// won, by how much, and congratulates only a player who is not behind.
//
// The game screen constructs it with itself as parent (400 x 350), sets
// Score, Mode, HintsUsed and, for a "Computer" game, Outcome with the two
// sides' points, and runs OnCreate.

#include <cstdint>
#include <string>

#include "engine/owindow.h"
#include "game/gamelink.h"

namespace brixel {

class PlayerStore;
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

// Today's local date (platform::TodayLocalDate) as "year-month-day"
// without leading zeros.
std::string TodayText();

class OWndResult : public OWindow {
public:
    // Opens over the game screen `game`; records are stored through its
    // player's files.
    explicit OWndResult(GameLink& game);

    GameLink& Game;
    PlayerStore& Store;

    bool OnCreate() override;
    bool OnClose() override;
    void OnCommand(OControl* sender, std::uint16_t code) override;

    OButton* OkButton = nullptr;
    OButton* CancelButton = nullptr;
    OButton* ShareButton = nullptr;
    // Empty until the result is passed on: where it went, or that it failed.
    OText* SharedText = nullptr;
    OText* ScoreText = nullptr;
    OEdit* NameField = nullptr;
    // Set by the opener before OnCreate.
    std::int32_t Score = 0;
    std::int32_t Mode = 0;  // 1 "Advanced", 2 "Simple", 3 "Computer"
    // Hints the player took during the game: a game played with hints is
    // not stored, and the screen says so in one line.
    std::int32_t HintsUsed = 0;
    // Who won a "Computer" game (None in the other modes) and the points
    // each side made itself: Score adds the computer's points to the
    // player's when the player is not behind.
    ComputerOutcome Outcome = ComputerOutcome::None;
    std::int32_t PlayerPoints = 0;
    std::int32_t ComputerPoints = 0;
    OText* HintsText = nullptr;
    // "You won 4567 to 2345" and the like; none outside "Computer" mode.
    OText* OutcomeText = nullptr;
    // Stands in for the congratulation when there is nothing to
    // congratulate on: a game with hints, or one the computer won.
    OText* HeadingText = nullptr;

private:
    // A line centred on y in `font`, added to the window.
    OText* AddCentredLine(const std::string& text, const FontSpec& font, double y);
    // Fills LastPlayerName from the best record of this mode when it is empty.
    void PrefillName();
    // Adds this result under the name field's text and writes the file.
    void StoreRecord();
    // The Share button and the line beside it, added to the window.
    void AddShareButton();
    // Passes the result on and says how on the line beside the button.
    void ShareResult();
};

}  // namespace brixel
