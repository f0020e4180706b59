#pragma once
// Shared fixture of the screen tests: a temporary directory that is both the
// program directory (test art under CLP/) and the working directory (where
// "table.dat", "state.dat" and WAV/ live), fixed text metrics, the real game
// screen as the parent of every screen, and functions that click controls
// and read the records file back.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "processtag.h"
#include "screens/buildscreen.h"
#include "artformats/bmpfile.h"
#include "artformats/bytes.h"
#include "artformats/clipfile.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "engine/owindow.h"
#include "engine/enginetest.h"
#include "game/game.h"
#include "records/scorestable.h"
#include "screens/wndresult.h"
#include "uikit/savenotice.h"
#include "uikit/settings.h"
#include "uikit/store.h"

namespace brixel::test {

class ScreenTest : public EngineTest {
protected:
    // Every character is kCharW wide and every text kCellH high.
    static constexpr int kCharW = 9;
    static constexpr int kCellH = 20;
    // The test button art: 3 frames of kButtonW x kButtonH.
    static constexpr int kButtonW = 80;
    static constexpr int kButtonH = 40;
    static constexpr std::uint32_t kLeft = 1;

    void SetUp() override {
        EngineTest::SetUp();
        headless::SetFixedTextMetrics(kCharW, kCellH);
        shared::SoundOn = true;
        shared::SkinNumber = 6;
        shared::GameMode = GameMode::Simple;
        LastPlayerName.clear();
        ForgetToldSaveFailures();
        FixedDealSeed = 4242;
        previous_ = std::filesystem::current_path();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               (std::string("brixel_screens_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + ProcessTag());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        headless::SetExecutableDirectory(dir_.string() + "/");
        WriteClip("CLP/BUTTONS/button.clp", 3, kButtonW, kButtonH);
        WriteFile("WAV/over.wav", "RIFF");
        for (int k = 0; k < 7; ++k) WriteSkin(k);
        WindowWidth = 800;
        WindowHeight = 600;
        game_ = NewWindow<OAssemblerWindow>(nullptr, store_);
        store_.SetNoticeOwner(game_);
        headless::ClearCalls();
    }

    void TearDown() override {
        // Screens that closed themselves are freed already: only their
        // handles may be looked at.
        for (auto it = opened_.rbegin(); it != opened_.rend(); ++it)
            if (headless::Exists(it->second)) it->first->Destroy();
        EngineTest::TearDown();
        store_.SetNoticeOwner(nullptr);
        // The saves still queued go to this test's folder, not the next one's.
        store_.WaitForSaves();
        FixedDealSeed.reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    // A clip of `frames` solid frames (frame i in colour 0x101010 * (i + 1)).
    void WriteClip(const std::string& name, int frames, int w, int h) {
        ClipFileContent content;
        content.FrameRate = 10;
        for (int i = 0; i < frames; ++i) {
            content.Bitmaps.push_back(SolidRecord(w, h, 0x101010u * static_cast<std::uint32_t>(i + 1)));
            ClipFrameEntry entry;
            entry.Bitmap = static_cast<std::int16_t>(i);
            content.Frames.push_back(entry);
        }
        Write(name, EncodeClipFile(content));
    }

    // The options screen's art beyond the push buttons: the wide sound
    // button (160 x 40) and the two looks of a skin box (side x side).
    void WriteOptionsArt(int side = 24) {
        WriteClip("CLP/BUTTONS/widebtn.clp", 3, 160, 40);
        WriteClip("CLP/BUTTONS/check1.clp", 3, side, side);
        WriteClip("CLP/BUTTONS/check2.clp", 3, side, side);
    }

    // Skin k: two frames a colour of 34 x 34; frame i is SkinColour(k, i).
    static std::uint32_t SkinColour(int k, int i) {
        return 0x200000u * static_cast<std::uint32_t>(k + 1) + 0x10u * static_cast<std::uint32_t>(i + 1);
    }
    void WriteSkin(int k, int frames = 2 * ColourCount) {
        ClipFileContent content;
        content.FrameRate = 10;
        for (int i = 0; i < frames; ++i) {
            content.Bitmaps.push_back(SolidRecord(34, 34, SkinColour(k, i)));
            ClipFrameEntry entry;
            entry.Bitmap = static_cast<std::int16_t>(i);
            content.Frames.push_back(entry);
        }
        Write("CLP/SKINS/" + std::to_string(k) + ".clp", EncodeClipFile(content));
    }

    // A solid 24-bit BMP of w x h.
    void WriteBmp(const std::string& name, int w, int h) {
        const ClipBitmapRecord r = SolidRecord(w, h, 0x808080);
        Write(name, EncodeBmp24(w, h, r.Pixels));
    }

    void WriteFile(const std::string& name, const std::string& bytes) {
        Write(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(WriteBinaryFile(path.string(), bytes));
    }

    // 300 bytes of noise that pass the records file's length checks and fail
    // its checksum, so that reading reports the damage.
    static std::string Noise() {
        std::string noise;
        for (int i = 0; i < 300; ++i) noise.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
        return noise;
    }

    static std::string ReadBytes(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Stores records "date TAB name TAB mode TAB score" in "table.dat".
    static void StoreRecords(const std::vector<std::string>& lines) {
        TScoresTable table;
        for (const std::string& line : lines) table.AddRecordLine(line);
        table.Save("table.dat");
    }

    // The records of "table.dat", best first, as "name/mode/score", once the
    // saves queued so far are written.
    std::vector<std::string> StoredRecords() {
        store_.WaitForSaves();
        TScoresTable table;
        table.Load("table.dat");
        std::vector<std::string> out;
        for (const auto& [score, rec] : table.Descending())
            out.push_back(rec.name + "/" + rec.mode + "/" + std::to_string(score));
        return out;
    }

    // Opens a screen over the game screen the way every opener does;
    // `setup` hands over the screen's inputs before OnCreate.
    template <typename W, typename Setup>
    W* Open(int width, int height, Setup setup, OWindow* parent = nullptr) {
        W* w = BuildScreen<W>(*game_, store_, width, height, setup, parent);
        EXPECT_FALSE(w->CreateFailed);
        EXPECT_TRUE(w->OnCreate());
        opened_.emplace_back(w, w->Handle);
        return w;
    }

    // Moves the pointer onto the control's middle, presses and releases the
    // left button there, then lets queued messages (close requests) run and
    // the saves the click queued finish and be told.
    // The pointer arrives in two moves, as from a real mouse: the first move
    // over a new control only takes the capture from the control it left.
    void Click(OWindow* w, const OGraph* control) {
        const int x = static_cast<int>(control->Absolute.x + control->Size.x / 2);
        const int y = static_cast<int>(control->Absolute.y + control->Size.y / 2);
        headless::MovePointer(w->Handle, x - 1, y);
        headless::MovePointer(w->Handle, x, y);
        headless::Button(w->Handle, kLeft, true, x, y);
        headless::Button(w->Handle, kLeft, false, x, y);
        headless::DispatchPending();
        store_.Finish();
    }

    static void Hover(OWindow* w, const OGraph* control) {
        const int x = static_cast<int>(control->Absolute.x + 2);
        const int y = static_cast<int>(control->Absolute.y + 2);
        headless::MovePointer(w->Handle, x, y);
        headless::MovePointer(w->Handle, x + 1, y);
    }

    // Number of sounds played since the log was last cleared.
    static int SoundsPlayed() {
        int n = 0;
        for (const std::string& call : headless::Calls())
            if (call.rfind("PlayWave", 0) == 0) ++n;
        return n;
    }

    // Whether the window of a handle still exists; a screen that closed
    // itself is freed, so tests keep its handle to ask.
    static bool IsOpen(platform::WindowHandle handle) { return headless::Exists(handle); }

    // The middle of a graph's bounds.
    static std::pair<double, double> Centre(const OGraph* g) {
        return {g->Absolute.x + g->Size.x / 2, g->Absolute.y + g->Size.y / 2};
    }

    // Before the windows, which hold it.
    PlayerStore store_;
    std::vector<std::pair<OWindow*, platform::WindowHandle>> opened_;
    std::filesystem::path previous_;
    std::filesystem::path dir_;
    OAssemblerWindow* game_ = nullptr;
};

}  // namespace brixel::test
