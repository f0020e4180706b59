/*
 * Turns a finished game into one line of text and passes that line on. The line grows from left to
 * right in a single string, and parts that do not apply, such as the board number, the par or the
 * hints, leave nothing behind. Passing on tries the share sheet first and the clipboard second,
 * and the route it reports selects the words shown to the player.
 */
#include "screens/resultshare.h"

#include "platform/platform.h"
#include "rules/kinds.h"

namespace brixel {

std::string ResultShareText(const FinishedGame& game, std::uint32_t board) {
    // Appended piece by piece: GCC 12 at -O3 takes a chain of "text" +
    // string for an overlapping copy and stops the build.
    std::string text = "Brixel";
    if (board != 0) text.append(" board ").append(GroupedFigure(board));
    text.append(" (").append(ModeName(game.Mode)).append("): ");
    text.append(GroupedFigure(game.Score)).append(game.Score == 1 ? " point" : " points");
    if (game.Par > 0) {
        // The game screen's own figure: the same division, rounded down.
        text.append(", ").append(std::to_string(game.Score * 100 / game.Par)).append(" % of par");
    }
    const std::string player = GroupedFigure(game.PlayerPoints);
    const std::string computer = GroupedFigure(game.ComputerPoints);
    switch (game.Outcome) {
        case ComputerOutcome::PlayerWon:
            text.append(", beat the computer ").append(player).append(" to ").append(computer);
            break;
        case ComputerOutcome::ComputerWon:
            text.append(", lost to the computer ").append(player).append(" to ").append(computer);
            break;
        case ComputerOutcome::Draw:
            text.append(", drew with the computer at ").append(player).append(" each");
            break;
        // Nothing is added without an outcome; the two totals formatted above then go unused.
        case ComputerOutcome::None: break;
    }
    if (game.HintsUsed == 1) {
        text.append(", 1 hint used");
    } else if (game.HintsUsed > 1) {
        text.append(", ").append(std::to_string(game.HintsUsed)).append(" hints used");
    }
    return text;
}

// The clipboard is written only after ShareText returns false, so a shared text leaves it as it
// was.
PassedOn PassOnText(const std::string& text) {
    if (platform::ShareText(text)) return PassedOn::ShareSheet;
    return platform::SetClipboardText(text) ? PassedOn::Clipboard : PassedOn::Failed;
}

// Failed leaves the switch for the last return, which also catches a value outside the enum.
std::string PassedOnWords(PassedOn how) {
    switch (how) {
        case PassedOn::ShareSheet: return "Sent to the share sheet";
        case PassedOn::Clipboard: return "Copied to the clipboard";
        case PassedOn::Failed: break;
    }
    return "Could not copy; try again";
}

}  // namespace brixel
