// The intro: the fade of its picture, its end after 76 ticks, and its end at
// once on any key or mouse button.

#include <gtest/gtest.h>

#include "engine/obitmap.h"
#include "platform/headless/headless.h"
#include "screens/wndintro.h"

namespace brixel {
namespace {

// Runs the intro on a simulated clock, once with its picture and once from a folder without art,
// and expects the same ending in both cases. The fixture creates the window, and Tick moves the
// clock on and runs one pass. Checks on the fade apply only when Picture is not null.
class Intro : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        headless::Reset();
        // With the art, or from a folder without it.
        headless::SetExecutableDirectory(GetParam() ? BRIXEL_ART_DIR : "/nonexistent/");
        AutoStartTickThread = false;
        WindowBackground = 0;
        WindowWidth = WindowHeight = 400;
        WindowStyle = WindowScreenStyle;
        WindowPlacement = 0;
        // The fade level is a global, so a value left by an earlier test would shift the expected
        // transparencies.
        IntroFadeLevel = 255;
        intro_ = new OWndIntro(nullptr);
        ASSERT_FALSE(intro_->CreateFailed);
        ASSERT_TRUE(intro_->OnCreate());
    }
    void TearDown() override {
        if (intro_) intro_->Destroy();
    }
    void Tick() {
        // At a TickRate of 25 a tick lasts 1000 / 25 = 40 ms, so each call makes one tick due.
        now_ += 40;
        headless::SetNow(now_);
        RunTickPass(now_);
    }

    OWndIntro* intro_ = nullptr;
    std::uint32_t now_ = 0;
};

TEST_P(Intro, FadesInAndEndsOnThe76thTick) {
    EXPECT_EQ(intro_->Picture != nullptr, GetParam());
    EXPECT_EQ(intro_->TickRate, 25);
    if (intro_->Picture) {
        EXPECT_EQ(intro_->Picture->Transparency, 255);
    }
    for (int t = 1; t <= 75; ++t) {
        Tick();
        ASSERT_FALSE(intro_->Stopped) << "tick " << t;
        if (intro_->Picture) {
            // Tick 1 gives 245 and tick 25 gives 5, which then holds up to tick 75.
            const int expected = t <= 25 ? 255 - 10 * t : 5;
            ASSERT_EQ(intro_->Picture->Transparency, expected) << "tick " << t;
        }
    }
    Tick();
    EXPECT_TRUE(intro_->Stopped);
}

TEST_P(Intro, KeyOrButtonEndsItAtOnce) {
    for (int t = 0; t < 5; ++t) Tick();
    headless::Key(intro_->Handle, platform::KeySpace, true);
    EXPECT_TRUE(intro_->Stopped);
    if (intro_->Picture) {
        EXPECT_GT(intro_->Picture->Transparency, 5);
    }

    // The same window serves again, so the fade level and Stopped are set back and only the mouse
    // button can end it.
    IntroFadeLevel = 255;
    intro_->Stopped = false;
    headless::Button(intro_->Handle, platform::KeyLeftButton, true, 10, 10);
    EXPECT_TRUE(intro_->Stopped);
}

INSTANTIATE_TEST_SUITE_P(Art, Intro, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithPicture" : "WithoutPicture"; });

}  // namespace
}  // namespace brixel
