// The headless backend itself: message queue, default handling, quit, and
// saving a surface as an image.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "engine/obitmap.h"
#include "platform/headless/headless.h"

namespace brixel {
namespace {

using platform::Message;
using platform::MessageKind;

struct Recorder {
    std::vector<MessageKind> Kinds;
    bool Veto = false;
};

bool Record(void* context, Message& m) {
    auto* r = static_cast<Recorder*>(context);
    r->Kinds.push_back(m.Kind);
    return m.Kind == MessageKind::Close && r->Veto;
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { headless::Reset(); }
};

TEST_F(HeadlessTest, QueuedMessagesCloseAndQuit) {
    platform::WindowCreateParams params;
    params.Style = platform::StyleCaption;
    params.OuterWidth = 50;
    params.OuterHeight = 60;
    platform::WindowHandle w = platform::CreateTopWindow(params);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(platform::ClientRect(w), (platform::IntRect{0, 0, 50, 40}));
    Recorder r;
    platform::SetMessageHandler(w, &Record, &r);

    r.Veto = true;
    platform::PostClose(w);
    Message paint;
    headless::Post(w, paint);
    EXPECT_EQ(headless::DispatchPending(), 2);
    EXPECT_EQ(r.Kinds, (std::vector<MessageKind>{MessageKind::Close, MessageKind::Paint}));
    EXPECT_TRUE(platform::IsWindow(w));

    r.Veto = false;
    platform::PostClose(w);
    platform::PostQuit(3);
    int code = 0;
    EXPECT_TRUE(platform::WaitAndDispatch(code));  // the close request first
    EXPECT_FALSE(platform::IsWindow(w));
    EXPECT_EQ(r.Kinds.back(), MessageKind::Destroy);
    EXPECT_FALSE(platform::WaitAndDispatch(code));
    EXPECT_EQ(code, 3);
}

TEST_F(HeadlessTest, SavedSurfaceReadsBackAsABitmap) {
    // 3 x 2 visible rows plus one extra row below, bottom-up.
    const int stride = 12;
    std::vector<std::uint8_t> bits(stride * 3 + 4, 0);
    bits[stride * 2 + 0] = 0x11;  // top-left pixel: the highest memory row
    bits[stride * 1 + 3] = 0x22;  // second row, second pixel
    platform::Surface s{bits.data(), 3, 3, stride};
    const std::string path = ::testing::TempDir() + "brixel_surface.bmp";
    ASSERT_TRUE(headless::SaveSurface(s, 2, path));
    OBitmap b;
    ASSERT_TRUE(b.LoadFile(path.c_str()));
    ASSERT_NE(b.Data(), nullptr);
    EXPECT_EQ(b.Data()->Width, 3);
    EXPECT_EQ(b.Data()->Height, 2);
    // The file's bottom row is the surface's second visible row.
    EXPECT_EQ(b.Data()->Pixels[3], 0x22);
    EXPECT_EQ(b.Data()->Pixels[stride], 0x11);
    b.Unload();
    std::remove(path.c_str());
}

}  // namespace
}  // namespace brixel
