#pragma once
// OWndBoardNumber: asks for a board number to play. A field of digits (the
// current board's number in it, selected, so typing replaces it), "Ok" and
// "Cancel". Ok with a number from 1 to 999 999 999 deals that board in the
// current mode as a new game and closes; an empty field or a number outside
// the range is refused with a line saying why, and the game in progress
// stays. "Today" deals today's board (rules/daily.h, from the player's
// local date) in the current mode and closes. Enter is Ok and Escape
// Cancel, as in the other dialogs.
//
// The game screen opens it through SecondaryScreens.BoardNumber (400 x 350),
// as its child.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/owindow.h"
#include "game/gamelink.h"

namespace brixel {

class OButton;
class OEdit;
class OText;

// The field's text as a board number: a valid number, or nullopt for an
// empty field or one out of range. `why` receives the line that says so.
std::optional<std::uint32_t> ReadBoardNumber(const std::string& digits, std::string& why);

// Today's board number from the platform's local date; 0 when the system
// gives no valid date.
std::uint32_t TodaysBoardNumber();

// The board a request at the program's start names (a web address's
// "?board=N" or "?today"): "today" for today's board, else the digits of a
// board number. For one that names no board, nullopt, and `why` receives
// the message telling the player so, the request quoted in it.
std::optional<std::uint32_t> ReadStartBoard(const std::string& request, std::string& why);

class OWndBoardNumber : public OWindow {
public:
    // The longest text the field takes: one digit more than the largest
    // number, so that a number too large is seen and refused, not cut.
    static constexpr std::size_t MaxDigits = 10;

    // Opens over the game screen `game`, whose board a confirmed number
    // replaces.
    explicit OWndBoardNumber(GameLink& game);

    bool OnCreate() override;
    bool OnClose() override;
    void OnCommand(OControl* sender, std::uint16_t code) override;
    // Digits reach the field; other characters that would type are dropped.
    void OnChar(std::uint8_t character) override;

    OButton* OkButton = nullptr;
    OButton* CancelButton = nullptr;
    OButton* TodayButton = nullptr;
    OEdit* NumberField = nullptr;
    // Empty until a number is refused.
    OText* ProblemText = nullptr;

private:
    // Deals the typed board and closes, or shows why not.
    void Confirm();
    // Deals today's board and closes, or shows why not.
    void PlayToday();
    // Closes, then deals board `number` on the game screen.
    void CloseAndPlay(std::uint32_t number);

    GameLink& game_;
};

}  // namespace brixel
