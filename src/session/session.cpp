/*
 * Carries a game from the deal through its moves to its end, with undo and redo. Remove saves the
 * state before a move and applies the move; EndMove then settles the turn or the game. The history
 * holds only states before moves, and historyPos_ marks the one shown, or the end of the list when
 * nothing is undone. Colour counts are not stored there, so they are recounted whenever a board is
 * replaced or restored.
 */
#include "session/session.h"

#include <algorithm>
#include <cstring>

#include "rules/deal.h"

namespace brixel {
namespace {

// A copy of the board and block window of `position`, for the floods that
// only look.
Node Probe(const Node& position) {
    // Children and Cells are not copied. The floods write to the probe, which lets the const
    // queries leave the live position alone.
    Node probe;
    std::memcpy(probe.Board, position.Board, sizeof probe.Board);
    probe.MinNumDel = position.MinNumDel;
    probe.MaxNumDel = position.MaxNumDel;
    return probe;
}

}  // namespace

void GameSession::SeedDeals(std::uint32_t seed) { Random().Seed(seed); }

// Clearing ended_ lets the next deal report a first end again; an undo leaves it set.
void GameSession::ForgetGame() {
    history_.clear();
    historyPos_ = 0;
    started_ = ended_ = false;
}

void GameSession::NewGame(GameMode mode) {
    // The qualifier is needed: inside the class a plain NewGame would find the member functions.
    brixel::NewGame(state_, mode, Random());
    ForgetGame();
}

bool GameSession::PlayBoard(GameMode mode, std::uint32_t boardNumber) {
    // Checked before anything changes, so a refused number leaves the running game and its history
    // intact.
    if (!ValidBoardNumber(boardNumber)) return false;
    brixel::NewGame(state_, mode, boardNumber);
    ForgetGame();
    return true;
}

void GameSession::NewGame(GameMode mode, std::uint32_t seed) {
    SeedDeals(seed);
    NewGame(mode);
}

void GameSession::SetBoard(const std::int8_t (&board)[BoardCells]) {
    std::memcpy(state_.Position.Board, board, sizeof state_.Position.Board);
    // The children and listed cells belonged to the old board.
    state_.Position.Children.clear();
    state_.Position.Cells.clear();
    state_.BoardNumber = 0;
    Recount();
}

void GameSession::SetScores(std::int32_t player, std::int32_t computer) {
    state_.PlayerScore = player;
    state_.ComputerScore = computer;
}

void GameSession::Recount() {
    std::fill(std::begin(state_.ColourCounts), std::end(state_.ColourCounts), 0);
    for (std::int8_t& v : state_.Position.Board) {
        if (v < 1 || v > ColourCount) {
            // Writes through the reference, so the board itself is corrected; the count index v -
            // 1 then stays within the array.
            v = 0;
            continue;
        }
        state_.ColourCounts[v - 1] += 1;
    }
}

BlockInfo GameSession::BlockAt(std::int32_t cell) const {
    BlockInfo block;
    if (cell < 0 || cell >= BoardCells) return block;
    const std::int32_t colour = state_.Position.Board[cell];
    if (colour == 0) return block;
    Node probe = Probe(state_.Position);
    // Marks left by an earlier flood would hide cells from this one.
    Scan().Clear();
    const std::int32_t n = FloodBlock(probe, cell, colour, Scan());
    block.Cells = std::move(probe.Cells);
    block.Removable = n >= probe.MinNumDel && n <= probe.MaxNumDel;
    block.Points = ScoreForBlock(n, state_.Mode);
    return block;
}

std::int32_t GameSession::MovesLeft() const {
    Node probe = Probe(state_.Position);
    return CountMoves(probe, Scan());
}

std::optional<Removal> GameSession::Remove(std::int32_t cell) {
    BlockInfo block = BlockAt(cell);
    if (!block.Removable) return std::nullopt;
    // After three moves and two undos the position is 1: entries 1 and 2 are dropped, and the
    // state shown is stored as the new entry 1.
    if (historyPos_ < history_.size()) history_.resize(historyPos_);
    history_.push_back({state_.Position, state_.PlayerScore, state_.ComputerScore, state_.PlayerToMove});
    history_.back().Position.Children.clear();
    history_.back().Position.Cells.clear();
    historyPos_ += 1;

    Node& position = state_.Position;
    Removal removal;
    // Read before CreditMove, which changes the board.
    removal.Colour = position.Board[cell];
    removal.Points = block.Points;
    removal.ByPlayer = state_.PlayerToMove;
    removal.FirstOfGame = !started_;
    started_ = true;
    // The size is taken before the cells are moved away, as it is needed for both the scoring and
    // the colour count.
    const auto n = static_cast<std::int32_t>(block.Cells.size());
    position.Cells = std::move(block.Cells);
    CreditMove(state_, n, Scan());
    state_.ColourCounts[removal.Colour - 1] -= n;
    removal.Cells = std::move(position.Cells);
    position.Cells.clear();
    return removal;
}

MoveEnd GameSession::EndMove() {
    MoveEnd end;
    if (MovesLeft() > 0) return end;
    const bool computer = state_.Mode == GameMode::Computer;
    // Compared before ResolveTurn, which may add the computer's points to the player's score.
    const bool behind = state_.ComputerScore > state_.PlayerScore;
    const bool cleared = std::all_of(std::begin(state_.ColourCounts), std::end(state_.ColourCounts),
                                     [](std::int32_t count) { return count == 0; });
    const std::int32_t scoreBefore = state_.PlayerScore;
    ResolveTurn(state_, static_cast<std::int32_t>(history_.size()), Scan());
    end.GameOver = state_.GameOver;
    end.TurnPassed = computer && !end.GameOver;
    end.Won = end.GameOver && (computer ? !behind : state_.Mode == GameMode::Simple && cleared);
    end.Bonus = state_.PlayerScore - scoreBefore;
    // Uses the player's score from before the bonus: a 300 to 300 game may now show 600 for the
    // player, yet it is a draw, and Won is true as well.
    end.Drawn = end.GameOver && computer && state_.ComputerScore == scoreBefore;
    end.FirstEnd = end.GameOver && !ended_;
    if (end.GameOver) ended_ = true;
    return end;
}

std::vector<std::int32_t> GameSession::ChooseBlock() {
    Node& position = state_.Position;
    // The search runs on the live position with the number of sizes in the window; 2 to 4 gives 3.
    // Its choice is moved out of Cells and its children are dropped, so no search data stays
    // behind.
    ChooseMove(position, position.MaxNumDel - position.MinNumDel + 1, Random());
    position.Children.clear();
    std::vector<std::int32_t> cells = std::move(position.Cells);
    position.Cells.clear();
    return cells;
}

bool GameSession::Undo() {
    if (state_.Mode == GameMode::Computer || history_.empty()) return false;
    // At entry 0 there is no earlier position, so only the scores are restored and the call still
    // succeeds.
    const bool back = historyPos_ > 0;
    if (back) historyPos_ -= 1;
    Restore(history_[historyPos_], back);
    return true;
}

bool GameSession::Redo() {
    // With three entries, redo stops at index 2, the position before the third move.
    if (historyPos_ + 1 >= history_.size()) return false;
    historyPos_ += 1;
    Restore(history_[historyPos_], true);
    return true;
}

void GameSession::Restore(const HistoryEntry& entry, bool position) {
    if (position) {
        state_.Position = entry.Position;
        state_.Position.Children.clear();
        state_.Position.Cells.clear();
        Recount();
    }
    state_.PlayerScore = entry.PlayerScore;
    state_.ComputerScore = entry.ComputerScore;
    // Every stored position had a block to remove.
    state_.GameOver = false;
}

}  // namespace brixel
