#pragma once
// Fixture of the tests of the game screen's parts: a plain 800 x 600 window
// on the headless backend with the generated art (BRIXEL_ART_DIR) and no
// tick thread, to hold the parts' graphs; no game screen.

#include <gtest/gtest.h>

#include "engine/owindow.h"
#include "platform/headless/headless.h"

namespace brixel::test {

class PlainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        headless::SetExecutableDirectory(BRIXEL_ART_DIR);
        AutoStartTickThread = false;
        WindowWidth = 800;
        WindowHeight = 600;
        window_ = new OWindow(nullptr);
        ASSERT_FALSE(window_->CreateFailed);
    }
    void TearDown() override { window_->Destroy(); }

    OWindow* window_ = nullptr;
};

}  // namespace brixel::test
