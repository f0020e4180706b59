#pragma once
// Shared fixture of the control tests: test art written with the engine's
// clip writer into a temporary program directory, fixed text metrics, and a
// window that records the notifications reaching OnCommand.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "processtag.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "enginetest.h"

namespace brixel::test {

// Frame i of the test art is one solid colour (0x00RRGGBB as PixelAt reads it).
inline constexpr std::uint32_t kFrameColours[] = {0xC00000, 0x00C000, 0x0000C0, 0xC0C000,
                                                  0x00C0C0, 0xC000C0};

// The notification codes by name, for the sequences the tests expect.
namespace notify {
inline constexpr std::uint16_t Enter = OControl::NotifyEnter;
inline constexpr std::uint16_t Leave = OControl::NotifyLeave;
inline constexpr std::uint16_t Focus = OControl::NotifyFocus;
inline constexpr std::uint16_t Unfocus = OControl::NotifyUnfocus;
inline constexpr std::uint16_t Capture = OControl::NotifyCapture;
inline constexpr std::uint16_t Uncapture = OControl::NotifyUncapture;
inline constexpr std::uint16_t Press = OControl::NotifyPress;
inline constexpr std::uint16_t Release = OControl::NotifyRelease;
inline constexpr std::uint16_t EnterKeyDown = OControl::NotifyEnterKeyDown;
inline constexpr std::uint16_t EnterKeyUp = OControl::NotifyEnterKeyUp;
inline constexpr std::uint16_t Click = OControl::NotifyClick;
}  // namespace notify

// A window that records every notification as (sender, code).
class RecordingWindow : public OWindow {
public:
    using OWindow::OWindow;
    void OnCommand(OControl* sender, std::uint16_t code) override {
        Commands.emplace_back(sender, code);
        Codes.push_back(code);
    }
    // The codes received since the last call, then forgets them.
    std::vector<int> Take() {
        std::vector<int> out = Codes;
        Codes.clear();
        Commands.clear();
        return out;
    }
    std::vector<std::pair<OControl*, std::uint16_t>> Commands;
    std::vector<int> Codes;
};

class ControlTest : public EngineTest {
protected:
    static constexpr int kCharW = 8;
    static constexpr int kCellH = 12;

    void SetUp() override {
        EngineTest::SetUp();
        WindowWidth = 200;
        WindowHeight = 100;
        headless::SetFixedTextMetrics(kCharW, kCellH);
        dir_ = std::filesystem::path(::testing::TempDir()) /
               (std::string("brixel_controls_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + ProcessTag());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "CLP");
        headless::SetExecutableDirectory(dir_.string() + "/");
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(dir_);
    }

    // Writes a clip of `frames` solid frames of w x h at the frame rate into
    // the program directory; returns its absolute path.
    std::string WriteArt(const std::string& name, int frames, int w = 40, int h = 20,
                         float rate = 10) {
        ClipFileContent content;
        content.FrameRate = rate;
        for (int i = 0; i < frames; ++i) {
            content.Bitmaps.push_back(SolidRecord(w, h, kFrameColours[i % 6]));
            ClipFrameEntry entry;
            entry.Bitmap = static_cast<std::int16_t>(i);
            content.Frames.push_back(entry);
        }
        const std::filesystem::path path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(WriteBinaryFile(path.string(), EncodeClipFile(content)));
        return path.string();
    }

    // The colour of each frame of a state clip, as indexes into kFrameColours.
    static std::vector<int> FrameIndexes(const OClip* clip) {
        std::vector<int> out;
        if (!clip) return out;
        for (OGraph* g : clip->Frames) {
            const auto* b = dynamic_cast<OBitmap*>(g);
            const BitmapData* d = b ? b->Data() : nullptr;
            if (!d) {
                out.push_back(-1);
                continue;
            }
            const std::uint32_t rgb =
                (d->Pixels[2] << 16) | (d->Pixels[1] << 8) | d->Pixels[0];
            int index = -1;
            for (int i = 0; i < 6; ++i)
                if (kFrameColours[i] == rgb) index = i;
            out.push_back(index);
        }
        return out;
    }

    RecordingWindow* NewRecordingWindow() { return NewWindow<RecordingWindow>(); }

    std::filesystem::path dir_;
};

}  // namespace brixel::test
