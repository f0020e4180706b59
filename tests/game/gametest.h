#pragma once
// Fixture of the game screen tests: the real OAssemblerWindow on the headless
// backend with the generated art (BRIXEL_ART_DIR), a fresh working directory
// (no "state.dat"), no tick thread (ticks are stepped), fixed deals, and
// secondary screens that only record that they were asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "processtag.h"
#include "engine/oclip.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "uikit/savenotice.h"
#include "uikit/settings.h"

namespace brixel::test {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("brixel-game-") + info->test_suite_name() + "-" + info->name() + "-" +
                ProcessTag());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);

        headless::Reset();
        ForgetToldSaveFailures();
        headless::SetExecutableDirectory(BRIXEL_ART_DIR);
        AutoStartTickThread = false;
        WindowBackground = 0xFFD7A7;
        WindowStyle = WindowScreenStyle;
        WindowWidth = 800;
        WindowHeight = 600;
        WindowPlacement = 0;
        WindowScale = 1;
        shared::SoundOn = true;
        shared::SkinNumber = 6;
        shared::GameMode = GameMode::Simple;
        FixedDealSeed = 12345;
        requests_.clear();
        SecondaryScreens = {};
        auto record = [this](const char* name) {
            return [this, name](OAssemblerWindow& parent) -> OWindow* {
                requests_.push_back(std::string(name) + " " + std::to_string(WindowWidth) + "x" +
                                    std::to_string(WindowHeight));
                lastResultScore_ = parent.Session.State().PlayerScore;
                return nullptr;
            };
        };
        SecondaryScreens.Help = record("help");
        SecondaryScreens.Exit = record("exit");
        SecondaryScreens.Options = record("options");
        SecondaryScreens.Scores = record("scores");
        SecondaryScreens.Result = record("result");
        SecondaryScreens.BoardNumber = record("board");
    }

    void TearDown() override {
        if (w_ && headless::Exists(w_->Handle)) w_->Destroy();
        w_ = nullptr;
        SecondaryScreens = {};
        FixedDealSeed.reset();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    OAssemblerWindow* Open(GameMode mode = GameMode::Simple) {
        shared::GameMode = mode;
        w_ = new OAssemblerWindow(nullptr);
        EXPECT_FALSE(w_->CreateFailed);
        EXPECT_TRUE(w_->OnCreate());
        headless::ClearCalls();
        return w_;
    }

    // Replaces the board: rows are listed top to bottom and aligned to the
    // floor ('.' empty, '1'..'5' colours, shorter rows padded with empty
    // cells on the right). Sprites and texts follow.
    void SetBoard(const std::vector<std::string>& rows) {
        std::int8_t board[BoardCells] = {};
        const int top = BoardSide - static_cast<int>(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] != '.')
                    board[(top + static_cast<int>(r)) * BoardSide + static_cast<int>(c)] =
                        static_cast<std::int8_t>(rows[r][c] - '0');
        w_->Session.SetBoard(board);
        w_->RebuildSprites();
        w_->UpdateStatus();
    }

    // Centre of cell (column, row) in window units.
    static int CellX(int column) { return column * 35 + 16 + 17; }
    static int CellY(int row) { return row * 35 + 15 + 17; }

    void MoveTo(int x, int y) { headless::MovePointer(w_->Handle, x, y); }
    void ClickAt(int x, int y) {
        // Two moves, as a real pointer makes: the first may only end the
        // capture of the control the pointer left.
        MoveTo(x, y);
        MoveTo(x, y);
        headless::Button(w_->Handle, platform::KeyLeftButton, true, x, y);
        headless::Button(w_->Handle, platform::KeyLeftButton, false, x, y);
    }
    // Pointer over a cell, then a click there.
    void ClickCell(int column, int row) { ClickAt(CellX(column), CellY(row)); }
    void ClickButton(OControl* b) {
        ClickAt(static_cast<int>(b->Absolute.x + b->Size.x / 2),
                static_cast<int>(b->Absolute.y + b->Size.y / 2));
    }

    // One pass of the tick thread, 1/12 s after the last.
    void Tick() {
        now_ += 84;
        headless::SetNow(now_);
        LastWait = RunTickPass(now_);
    }
    // What the last Tick told the thread to wait (TickWaitForWork: sleep).
    std::uint32_t LastWait = 0;
    // Ticks until no phase runs; returns how many it took (at most `limit`).
    int TickUntilIdle(int limit = 200) {
        int n = 0;
        while (w_->Animating() && n < limit) {
            Tick();
            ++n;
        }
        return n;
    }

    // Ticks until the fade, fall and slide of one removal are over.
    int TickUntilRemoved(int limit = 200) {
        int n = 0;
        while ((w_->Vanishing || w_->Falling || w_->Sliding) && n < limit) {
            Tick();
            ++n;
        }
        return n;
    }

    // Every piece of the board has its sprite in the right place showing the
    // colour's normal frame, no empty cell has one, and the window holds no
    // other piece sprites.
    void ExpectSpritesMatchBoard() {
        int pieces = 0;
        for (int cell = 0; cell < BoardCells; ++cell) {
            SCOPED_TRACE("cell " + std::to_string(cell));
            const int v = w_->Session.State().Position.Board[cell];
            OClip* s = w_->Sprites[cell];
            if (v == 0) {
                EXPECT_EQ(s, nullptr);
                continue;
            }
            ++pieces;
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->Tag, v - 1);
            // Normal, or highlighted under the pointer.
            EXPECT_EQ(s->Current / 2, v - 1);
            EXPECT_EQ(s->Relative.x, (cell % BoardSide) * 35 + 16);
            EXPECT_EQ(s->Relative.y, (cell / BoardSide) * 35 + 15);
        }
        int sprites = 0;
        for (OGraph* g : w_->Graphs)
            if (g->Source == w_->SkinTemplate && w_->SkinTemplate) ++sprites;
        EXPECT_EQ(sprites, pieces);
    }

    std::string Text(OText* t) const { return t ? t->GetText() : "<none>"; }

    // Sounds played since the last ClearCalls, as file names.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (const std::string& call : headless::Calls())
            if (call.rfind("PlayWave ", 0) == 0) {
                const auto slash = call.find_last_of("/\\");
                out.push_back(call.substr(slash + 1));
            }
        return out;
    }

    OAssemblerWindow* w_ = nullptr;
    std::uint32_t now_ = 1000;
    std::vector<std::string> requests_;
    std::int32_t lastResultScore_ = -1;
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

}  // namespace brixel::test
