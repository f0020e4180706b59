#pragma once
// Fixture of the game screen tests: the real OAssemblerWindow on the headless
// backend with the generated art (BRIXEL_ART_DIR), a fresh working directory
// (no "state.dat"), no tick thread (ticks are stepped), fixed deals, and
// secondary screens that only record that they were asked for.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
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
#include "uikit/store.h"

namespace brixel::test {

// The store's disk in these tests: each save passes through as the program's
// does, unless the test holds saves (a save then waits on the writer thread
// until Release) or makes them fail with a reason, the file untouched.
class ScriptedDisk : public StoreDisk {
public:
    SaveOutcome Save(const std::string& fileName, const std::function<SaveOutcome()>& save) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++started_;
        changed_.notify_all();
        if (holdFor_.count() > 0)
            changed_.wait_for(lock, holdFor_, [this] { return !held_; });
        else
            changed_.wait(lock, [this] { return !held_; });
        SaveOutcome outcome;
        outcome.Error = failure_;
        lock.unlock();
        if (outcome.Saved()) outcome = StoreDisk::Save(fileName, save);
        lock.lock();
        ++finished_;
        changed_.notify_all();
        return outcome;
    }

    // Holds each save until Release, or for `most` when given.
    void Hold(std::chrono::milliseconds most = std::chrono::milliseconds(0)) {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
        holdFor_ = most;
    }
    void Release() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    void FailWith(fsio::FileError error) {
        const std::lock_guard<std::mutex> lock(mutex_);
        failure_ = error;
    }
    // Waits until `count` saves have begun.
    void WaitStarted(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return started_ >= count; });
    }
    int Finished() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return finished_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    std::chrono::milliseconds holdFor_{0};
    fsio::FileError failure_ = fsio::FileError::None;
    int started_ = 0;
    int finished_ = 0;
};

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
            return [this, name](GameLink& game) -> OWindow* {
                requests_.push_back(std::string(name) + " " + std::to_string(WindowWidth) + "x" +
                                    std::to_string(WindowHeight));
                lastResultScore_ = game.Finished().Score;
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
        store_.SetNoticeOwner(nullptr);
        // The saves still queued go to this test's folder, not the next one's.
        disk_.Release();
        store_.WaitForSaves();
        SecondaryScreens = {};
        FixedDealSeed.reset();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    OAssemblerWindow* Open(GameMode mode = GameMode::Simple) {
        shared::GameMode = mode;
        w_ = new OAssemblerWindow(nullptr, store_);
        store_.SetNoticeOwner(w_);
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
        w_->Game().SetBoard(board);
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
    // A key pressed and released with `modifiers` held, as every backend
    // delivers it: going down, the control character that Ctrl with a letter
    // types (Ctrl+Z 26), coming up.
    void PressChord(std::uint32_t key, std::uint32_t modifiers) {
        headless::Key(w_->Handle, key, true, modifiers);
        if ((modifiers & platform::ModifierControl) && key >= platform::KeyA && key <= platform::KeyZ)
            headless::Char(w_->Handle, static_cast<std::uint8_t>(key - platform::KeyA + 1));
        headless::Key(w_->Handle, key, false, modifiers);
    }
    // Ctrl with a letter key (platform::KeyA ... KeyZ).
    void PressCtrl(std::uint32_t letter) { PressChord(letter, platform::ModifierControl); }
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
        while ((w_->Vanishing() || w_->Falling() || w_->Sliding()) && n < limit) {
            Tick();
            ++n;
        }
        return n;
    }

    // Every piece of the board has its sprite in the right place showing the
    // colour's normal or highlighted frame, no empty cell has one, and the
    // window holds no other piece sprites.
    void ExpectSpritesMatchBoard() {
        EXPECT_EQ(w_->Sprites.Mismatch(w_->Game().State().Position.Board, w_->SkinTemplate), "");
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

    // Writes the saves queued so far and tells them, as the program's loop does.
    void Settle() { store_.Finish(); }

    ScriptedDisk disk_;
    PlayerStore store_{disk_};
    OAssemblerWindow* w_ = nullptr;
    std::uint32_t now_ = 1000;
    std::vector<std::string> requests_;
    std::int32_t lastResultScore_ = -1;
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

}  // namespace brixel::test
