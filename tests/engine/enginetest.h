#pragma once
// Shared fixture of the engine tests: a fresh headless backend, no tick
// thread (tests drive RunTickPass and OnTick themselves), and functions that
// build bitmaps and windows.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "processtag.h"
#include "artformats/bmpfile.h"
#include "artformats/bytes.h"
#include "artformats/clipfile.h"
#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/ocontrol.h"
#include "engine/ogroup.h"
#include "engine/owindow.h"
#include "platform/headless/headless.h"

namespace brixel::test {

// A fresh folder of the running test under the test temporary folder, named
// by the prefix and the test's name; the caller removes it.
inline std::filesystem::path TestFolder(const std::string& prefix) {
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                       ProcessTag());
    std::filesystem::create_directories(path);
    return path;
}

// 24-bit pixel value as stored (0x00RRGGBB read little-endian from B, G, R).
inline std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (static_cast<std::uint32_t>(r) << 16) | (g << 8) | b;
}

// A solid 24-bit bitmap record of one colour (0x00RRGGBB).
inline ClipBitmapRecord SolidRecord(int w, int h, std::uint32_t rgb, std::uint32_t key = 0) {
    ClipBitmapRecord r;
    r.Width = w;
    r.Height = h;
    r.ColourKey = key;
    const int stride = RowStride(w, 24);
    r.Pixels.assign(static_cast<std::size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &r.Pixels[static_cast<std::size_t>(y) * stride + 3 * x];
            p[0] = rgb & 0xFF;
            p[1] = (rgb >> 8) & 0xFF;
            p[2] = (rgb >> 16) & 0xFF;
        }
    return r;
}

// A 16-bit (5-6-5) record whose row bytes are all `fill`.
inline ClipBitmapRecord SixteenBitRecord(int w, int h, std::uint8_t fill = 0) {
    ClipBitmapRecord r;
    r.Width = w;
    r.Height = h;
    r.ChannelBits[0] = 5;
    r.ChannelBits[1] = 6;
    r.ChannelBits[2] = 5;
    r.Pixels.assign(static_cast<std::size_t>(RowStride(w, 16)) * h, fill);
    return r;
}

// A small clip of every kind of part: a 24-bit and a 16-bit record, frames
// with command words, and a frame that reuses bitmap 0 (built as a clone).
inline ClipFileContent MixedClipContent() {
    ClipFileContent content;
    content.FrameRate = 5;
    content.Bitmaps.push_back(SolidRecord(3, 2, 0x123456));
    content.Bitmaps.push_back(SixteenBitRecord(2, 2));
    content.Frames.push_back({1, 2, 3, 0, {3, 1}});
    content.Frames.push_back({0, 0, 0, 1, {4}});
    content.Frames.push_back({0, 0, 0, 0, {}});
    return content;
}

// One clip bitmap record as bytes (16-byte header and rows).
inline std::string RecordBytes(const ClipBitmapRecord& r) {
    std::string out(16, '\0');
    auto put = [&out](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
    };
    put(0, static_cast<std::uint32_t>(r.Width));
    put(4, static_cast<std::uint32_t>(r.Height));
    put(8, r.ColourKey);
    out[12] = static_cast<char>(r.ChannelBits[0]);
    out[13] = static_cast<char>(r.ChannelBits[1]);
    out[14] = static_cast<char>(r.ChannelBits[2]);
    out.append(r.Pixels.begin(), r.Pixels.end());
    return out;
}

// A new bitmap loaded from a record.
inline OBitmap* MakeBitmap(const ClipBitmapRecord& r) {
    auto* b = new OBitmap();
    std::istringstream in(RecordBytes(r));
    EXPECT_TRUE(b->LoadStream(in, 1 << 30));
    return b;
}

inline OBitmap* SolidBitmap(int w, int h, std::uint32_t rgb, double x = 0, double y = 0,
                            double z = 0) {
    OBitmap* b = MakeBitmap(SolidRecord(w, h, rgb));
    b->SetPosition(x, y, z);
    return b;
}

// A clip loaded from clip file content.
inline OClip* MakeClip(const ClipFileContent& content) {
    auto* c = new OClip();
    const std::vector<std::uint8_t> bytes = EncodeClipFile(content);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(c->LoadStream(in, -1));
    return c;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        AutoStartTickThread = false;
        WindowBackground = 0x00302010;  // red 0x10, green 0x20, blue 0x30
        WindowStyle = WindowScreenStyle;
        WindowWidth = 100;
        WindowHeight = 80;
        WindowPlacement = 0;
        WindowScale = 1;
    }

    void TearDown() override {
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
            if (*it && headless::Exists((*it)->Handle)) (*it)->Destroy();
    }

    // A created window; destroyed at the end of the test unless the test did.
    template <typename W = OWindow>
    W* NewWindow(OWindow* parent = nullptr, auto&... more) {
        auto* w = new W(parent, more...);
        EXPECT_FALSE(w->CreateFailed);
        EXPECT_TRUE(w->OnCreate());
        windows_.push_back(w);
        return w;
    }

    void Forget(OWindow* w) {
        for (auto& x : windows_)
            if (x == w) x = nullptr;
    }

    static constexpr std::uint32_t kBackground = 0x102030;  // as PixelAt returns it

    std::vector<OWindow*> windows_;
};

}  // namespace brixel::test
