// The board's sprites and the removal's phases on their own: a plain window
// on the headless backend holds the sprites, a recording host stands in for
// the game screen, and the rules alone say what the board becomes.

#include <memory>
#include <string>
#include <vector>

#include "engine/oclip.h"
#include "game/boardsprites.h"
#include "game/removalanimation.h"
#include "plainwindow.h"
#include "rules/cubes.h"

namespace brixel::test {
namespace {

// Rows listed top to bottom and aligned to the floor, as in the screen's
// tests ('.' empty, '1'..'5' colours).
Node BoardOf(const std::vector<std::string>& rows) {
    Node node;
    const int top = BoardSide - static_cast<int>(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] != '.')
                node.Board[(top + static_cast<int>(r)) * BoardSide + static_cast<int>(c)] =
                    static_cast<std::int8_t>(rows[r][c] - '0');
    return node;
}

std::int32_t Cell(int column, int row) { return row * BoardSide + column; }

class Removal : public PlainWindowTest, public RemovalAnimation::Host {
protected:
    void SetUp() override {
        PlainWindowTest::SetUp();
        skin_ = new OClip();
        ASSERT_TRUE(skin_->LoadFile("CLP\\SKINS\\6.clp"));
        skin_->SetPersistent(true);
        sprites_ = std::make_unique<BoardSprites>(*window_);
    }
    void TearDown() override {
        sprites_.reset();
        skin_->SetPersistent(false);
        skin_->Release();
        PlainWindowTest::TearDown();
    }

    // The host's side: what the screen would do.
    bool RemoveBlinkedBlock() override {
        events_ += "removed ";
        if (!removable_) return false;
        Remove();
        return true;
    }
    void RemovalShown() override {
        events_ += "shown ";
        if (blinkAgain_) {
            blinkAgain_ = false;
            animation_.StartBlink();
        }
    }
    void PiecesLanded() override { events_ += "landed "; }

    // Shows `rows` and lists the block at (column, row), as a pointer on it would.
    void Show(const std::vector<std::string>& rows, int column, int row) {
        board_ = BoardOf(rows);
        sprites_->Rebuild(board_.Board, skin_);
        ClearVisitMarks();
        const std::int32_t cell = Cell(column, row);
        FloodBlock(board_, cell, board_.Board[cell]);
        ClearVisitMarks();
        cells_ = board_.Cells;
    }
    // The board changes at once (the rules sort the cells); the sprites follow.
    void Remove() {
        RemoveCells(board_);
        cells_ = board_.Cells;
        animation_.StartVanish();
    }
    int TickUntilIdle() {
        int ticks = 0;
        while (animation_.Running() && ticks < 100) {
            animation_.Tick(*sprites_, cells_, *this);
            ++ticks;
        }
        return ticks;
    }

    OClip* skin_ = nullptr;
    std::unique_ptr<BoardSprites> sprites_;
    RemovalAnimation animation_;
    Node board_;
    std::vector<std::int32_t> cells_;
    std::string events_;
    bool removable_ = true;
    bool blinkAgain_ = false;
};

// After the phases the sprites show the board the rules made, in five fade
// ticks, one fall tick per removed row, one that ends the fall, and one more
// when columns closed up.
TEST_F(Removal, ThePhasesBringTheSpritesToTheBoardAfterTheMove) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int column, row;
        int ticks;
        const char* events;
    };
    const Case cases[] = {
        {"pair under two pieces", {"23", "11"}, 0, 14, 6, "landed landed shown "},
        {"pair emptying two columns", {"..4", "112"}, 0, 14, 7, "landed shown "},
        {"column of three", {"313", "212", "414"}, 1, 14, 9, "landed shown "},
        {"L of four under a tower", {"5.", "4.", "1.", "11", "12"}, 0, 12, 8, "landed shown "},
        {"two columns emptied apart", {"111.", "1213"}, 0, 14, 8, "landed shown "},
        {"the last pieces", {"11"}, 0, 14, 6, "shown "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        Show(c.rows, c.column, c.row);
        Remove();
        EXPECT_EQ(TickUntilIdle(), c.ticks);
        EXPECT_EQ(events_, c.events);
        EXPECT_TRUE(cells_.empty());
        EXPECT_EQ(sprites_->Mismatch(board_.Board, skin_), "");
    }
}

// The blink's end hands the block over and the fade's first step runs in
// the same tick; a blink started by the end of a move waits for the next
// tick, so each blink takes its full 16 ticks.
TEST_F(Removal, TheBlinkShowsItsFramesAndHandsOverInItsLastTick) {
    Show({"1.", "11", "22"}, 0, 13);
    blinkAgain_ = true;
    animation_.StartBlink();
    for (int tick = 1; tick <= 16; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        animation_.Tick(*sprites_, cells_, *this);
        if (tick < 16) {
            ASSERT_EQ(animation_.Current(), RemovalAnimation::Phase::Blink);
            const int highlighted = ((tick - 1) / 4) % 2;
            for (std::int32_t cell : cells_) EXPECT_EQ((*sprites_)[cell]->Current, highlighted);
        }
    }
    EXPECT_EQ(events_, "removed ");
    EXPECT_EQ(animation_.Current(), RemovalAnimation::Phase::Vanish);
    EXPECT_EQ(animation_.FadeLevel(), 10);
    for (int tick = 0; tick < 20 && animation_.Current() != RemovalAnimation::Phase::Blink; ++tick)
        animation_.Tick(*sprites_, cells_, *this);
    ASSERT_EQ(events_, "removed shown ");
    // The second blink, over the 2 2 now on the floor.
    ClearVisitMarks();
    FloodBlock(board_, Cell(0, 14), board_.Board[Cell(0, 14)]);
    ClearVisitMarks();
    cells_ = board_.Cells;
    int ticks = 0;
    while (animation_.Current() == RemovalAnimation::Phase::Blink && ticks < 20) {
        animation_.Tick(*sprites_, cells_, *this);
        ++ticks;
    }
    EXPECT_EQ(ticks, 16);
    EXPECT_EQ(events_, "removed shown removed ");
}

TEST_F(Removal, ABlockTheHostRefusesEndsTheBlinkWithoutAFade) {
    Show({"11"}, 0, 14);
    removable_ = false;
    animation_.StartBlink();
    EXPECT_EQ(TickUntilIdle(), 16);
    EXPECT_EQ(events_, "removed ");
    EXPECT_EQ(sprites_->Mismatch(board_.Board, skin_), "");
}

TEST_F(Removal, TheSpritesTellWhereTheyDifferFromABoard) {
    struct Case {
        const char* name;
        std::vector<std::string> shown, board;
        const char* difference;
    };
    const Case cases[] = {
        {"the same board", {"12"}, {"12"}, ""},
        {"another colour", {"12"}, {"13"}, "cell 211: a sprite of another colour"},
        {"a piece without a sprite", {"1."}, {"11"}, "cell 211: no sprite for a piece"},
        {"a sprite on an empty cell", {"11"}, {"1."}, "cell 211: a sprite on an empty cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprites_->Rebuild(BoardOf(c.shown).Board, skin_);
        EXPECT_EQ(sprites_->Mismatch(BoardOf(c.board).Board, skin_), c.difference);
    }
    // A sprite that fell out of step with its slot.
    sprites_->Rebuild(BoardOf({"1"}).Board, skin_);
    OClip* sprite = (*sprites_)[Cell(0, 14)];
    sprite->SetPosition(sprite->Relative.x + 35, sprite->Relative.y, 0);
    EXPECT_EQ(sprites_->Mismatch(BoardOf({"1"}).Board, skin_), "cell 210: a sprite out of its place");
    // A piece sprite the slots lost count of.
    sprites_->Forget();
    EXPECT_EQ(sprites_->Mismatch(Node().Board, skin_), "the window holds 1 piece sprites for 0 pieces");
    // Values outside 1 to ColourCount and a missing skin leave the cells
    // empty.
    Node odd = BoardOf({std::string{'1', static_cast<char>('0' + ColourCount + 1)}});
    sprites_->Rebuild(odd.Board, skin_);
    EXPECT_NE((*sprites_)[Cell(0, 14)], nullptr);
    EXPECT_EQ((*sprites_)[Cell(1, 14)], nullptr);
    sprites_->Rebuild(odd.Board, nullptr);
    EXPECT_EQ((*sprites_)[Cell(0, 14)], nullptr);
}

}  // namespace
}  // namespace brixel::test
