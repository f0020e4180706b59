// Clips: loading, frame stepping and frame commands; groups.

#include "enginetest.h"

namespace brixel::test {
namespace {

class ClipTest : public EngineTest {
protected:
    // A clip of n frames, frame i showing a 2 x 2 bitmap of colour i + 1,
    // with the given command lists.
    static ClipFileContent Frames(int n, float rate,
                                  std::vector<std::vector<std::int32_t>> commands = {}) {
        ClipFileContent c;
        c.FrameRate = rate;
        for (int i = 0; i < n; ++i) {
            c.Bitmaps.push_back(SolidRecord(2, 2, static_cast<std::uint32_t>(i + 1)));
            ClipFrameEntry f;
            f.Bitmap = static_cast<std::int16_t>(i);
            if (i < static_cast<int>(commands.size())) f.Commands = commands[i];
            c.Frames.push_back(f);
        }
        return c;
    }

    static std::string Bytes(const ClipFileContent& c) {
        const auto v = EncodeClipFile(c);
        return std::string(v.begin(), v.end());
    }

    // Attaches a clip to a window at time 0.
    OClip* Attached(const ClipFileContent& c) {
        headless::SetNow(0);
        window_ = NewWindow();
        OClip* clip = MakeClip(c);
        window_->AddGraph(clip);
        return clip;
    }

    OWindow* window_ = nullptr;
};

TEST_F(ClipTest, LoadsFramesAndSizes) {
    ClipFileContent c = Frames(3, 12.9f);
    // Frame 1 is placed at (5, 1), so its 2 x 2 bitmap ends at x 5 + 2 = 7 and y 1 + 2 = 3, and
    // the clip's size has to cover that. The rate of 12.9 loses its fraction and becomes 12.
    c.Frames[1].X = 5;
    c.Frames[1].Y = 1;
    OClip* clip = MakeClip(c);
    EXPECT_EQ(clip->FrameRate, 12);
    EXPECT_EQ(clip->Count, 3);
    EXPECT_EQ(clip->Size.x, 7);
    EXPECT_EQ(clip->Size.y, 3);
    EXPECT_TRUE(clip->Frames[0]->Visible);
    EXPECT_FALSE(clip->Frames[1]->Visible);
    EXPECT_EQ(clip->Frames[1]->Relative.x, 5);
    clip->Release();
}

TEST_F(ClipTest, HeaderChecks) {
    std::string bad = Bytes(Frames(1, 5));
    bad[0] = static_cast<char>(0x88);
    OClip clip;
    std::istringstream in(bad);
    EXPECT_FALSE(clip.LoadStream(in, -1));

    OClip* slow = MakeClip(Frames(2, -3.0f));
    EXPECT_EQ(slow->FrameRate, 0);
    slow->Release();

    EXPECT_FALSE(clip.LoadFile("CLP\\nowhere.clp"));
    clip.Unload();
}

TEST_F(ClipTest, SharedBitmapsAndSkippedResources) {
    ClipFileContent c = Frames(2, 0);
    c.Frames.push_back(c.Frames[0]);  // a third frame naming bitmap 0 again
    OClip* clip = MakeClip(c);
    ASSERT_EQ(clip->Count, 3);
    // The repeated bitmap does not become an independent frame: frame 2 has frame 0 as its source,
    // and frame 0 counts one share for it.
    EXPECT_EQ(clip->Frames[2]->Source, clip->Frames[0]);
    EXPECT_EQ(clip->Frames[0]->ShareCount, 1);
    clip->Release();

    // Resource 0 turned into type 2: it takes no index, so frame 1's bitmap
    // index 1 is out of range and the load fails; frame 0 then shows what
    // was resource 1.
    std::string bytes = Bytes(Frames(2, 0));
    bytes[32 + 8] = 2;
    OClip partial;
    std::istringstream in(bytes);
    EXPECT_FALSE(partial.LoadStream(in, -1));
    // A failed load keeps the frame built before the failure, so Count is 1 and not 0. The pixel
    // is 2 because resource 1 was made with colour i + 1 = 2.
    ASSERT_EQ(partial.Count, 1);
    auto* frame = static_cast<OBitmap*>(partial.Frames[0]);
    EXPECT_EQ(frame->Data()->Pixels[0], 2);
    partial.Unload();
}

TEST_F(ClipTest, StepsAtItsFrameRateAndWraps) {
    OClip* clip = Attached(Frames(3, 10));
    // At 10 frames a second a step is due 100 ms after the last one, so 50, 150 and 1150 come too
    // early. The tick at 1000 moves a single frame, from 1 to 2, although 900 ms have passed: lost
    // time is not caught up. 1100 then wraps from 2 to 0.
    const struct {
        std::uint32_t now;
        int current;
    } steps[] = {{50, 0}, {100, 1}, {150, 1}, {1000, 2}, {1100, 0}, {1150, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.now);
        clip->Tick(s.now);
        EXPECT_EQ(clip->Current, s.current);
        EXPECT_TRUE(clip->Frames[s.current]->Visible);
    }
}

TEST_F(ClipTest, FrameCommands) {
    // [4, 2] on frame 0 of 5: step to frame 2 and stop; frame 2's own
    // commands (a release) never run.
    OClip* clip = Attached(Frames(5, 10, {{4, 2}, {}, {2}}));
    clip->Tick(100);
    EXPECT_EQ(clip->Current, 2);
    EXPECT_TRUE(clip->Stopped);
    clip->Tick(500);
    EXPECT_EQ(clip->Current, 2);

    clip->StopAtFrame(7, true);  // invalid: nothing
    EXPECT_EQ(clip->Current, 2);
    // The jump clears Stopped, and Next becomes 0 because frame 4 is the last of five. The
    // following jump to frame 1 passes false and so waits for a tick, here the one at 700.
    clip->GoToFrame(4, true);
    EXPECT_FALSE(clip->Stopped);
    EXPECT_EQ(clip->Next, 0);
    clip->GoToFrame(1, false);
    clip->Tick(700);
    EXPECT_EQ(clip->Current, 1);
    // [3] with no operand does nothing; [3, 0] jumps.
    clip->Frames[1]->Commands = {1};
    clip->GoToFrame(1, true);
    EXPECT_TRUE(clip->Stopped);
}

TEST_F(ClipTest, ReleaseCommandRemovesTheClipFromItsWindow) {
    OClip* clip = Attached(Frames(2, 10, {{}, {2}}));
    window_->Redraw();
    // Frame 1 carries the release command {2}, and false leaves the frame change to the coming
    // tick, so the command runs inside the window's own pass over its graphs. After that pass the
    // clip is gone: its pointer may be looked up but not followed.
    clip->GoToFrame(1, false);
    RunTickPass(100);  // the window ticks the clip, which releases itself
    EXPECT_FALSE(IsLiveGraph(clip));
    EXPECT_TRUE(window_->Graphs.empty());
    EXPECT_TRUE(window_->Scene.empty());
    EXPECT_EQ(window_->PixelAt(0, 0), kBackground);
}

TEST_F(ClipTest, AttachingRunsTheCurrentFramesCommands) {
    // The list {3, 2} on frame 0 runs when the clip is attached and names frame 2 as the next one,
    // so the first tick goes from 0 to 2 and skips 1.
    OClip* clip = Attached(Frames(3, 10, {{3, 2}}));
    EXPECT_EQ(clip->Next, 2);
    clip->Tick(100);
    EXPECT_EQ(clip->Current, 2);
}

TEST_F(ClipTest, ClonesShareFramesAndShowTheCurrentOne) {
    OClip* source = MakeClip(Frames(3, 10));
    // Releasing the last clone otherwise takes its source along, as the group clone test shows.
    // Being persistent keeps the source alive, so that its share counts can still be checked after
    // the copy has gone.
    source->SetPersistent(true);
    source->GoToFrame(2, true);
    auto* copy = static_cast<OClip*>(source->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Count, 3);
    EXPECT_EQ(copy->Current, 2);
    EXPECT_TRUE(copy->Frames[2]->Visible);
    EXPECT_FALSE(copy->Frames[0]->Visible);
    EXPECT_EQ(static_cast<OBitmap*>(copy->Frames[1])->Data(),
              static_cast<OBitmap*>(source->Frames[1])->Data());
    EXPECT_EQ(source->ShareCount, 1);
    copy->Release();
    EXPECT_TRUE(IsLiveGraph(source));
    EXPECT_EQ(source->ShareCount, 0);
    for (OGraph* f : source->Frames) EXPECT_EQ(f->ShareCount, 0);
    source->SetPersistent(false);
    source->Release();
}

// A copy of some frames keeps every frame's number: the frames left out
// are empty places that show nothing, and stepping, stopping and the
// shares of the source behave as in a whole clone.
TEST_F(ClipTest, ACopyOfSomeFramesKeepsTheirNumbers) {
    OClip* source = MakeClip(Frames(4, 10));
    source->SetPersistent(true);
    source->GoToFrame(2, true);
    // The copy starts at frame 2 and takes two frames, so 2 and 3 have graphs while places 0 and 1
    // hold null. Count stays 4, and code that walks the copy's Frames must allow for the null
    // entries.
    OClip* copy = source->CloneFrames(2, 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Count, 4);
    ASSERT_EQ(copy->Frames.size(), 4u);
    EXPECT_EQ(copy->Frames[0], nullptr);
    EXPECT_EQ(copy->Frames[1], nullptr);
    EXPECT_EQ(copy->FrameRate, 10);
    EXPECT_EQ(copy->Size.x, 2);
    EXPECT_EQ(copy->Current, 2);
    EXPECT_TRUE(copy->Frames[2]->Visible);
    EXPECT_FALSE(copy->Frames[3]->Visible);
    for (int i : {2, 3})
        EXPECT_EQ(static_cast<OBitmap*>(copy->Frames[i])->Data(),
                  static_cast<OBitmap*>(source->Frames[i])->Data());
    EXPECT_EQ(source->Frames[0]->ShareCount, 0);
    EXPECT_EQ(source->Frames[3]->ShareCount, 1);

    window_ = NewWindow();
    window_->AddGraph(copy);
    copy->SetPosition(10, 0, 0);
    struct Step {
        std::int32_t frame;
        std::uint32_t shown;
    };
    // Frame i has colour i + 1, so frame 3 shows 4 and frame 2 shows 3, while the empty places
    // show the background. Alternating the two kinds proves that an empty place clears what the
    // frame before it drew.
    for (const Step& step : {Step{3, 4u}, Step{0, kBackground}, Step{2, 3u}, Step{1, kBackground}}) {
        SCOPED_TRACE("frame " + std::to_string(step.frame));
        copy->StopAtFrame(step.frame, true);
        window_->Redraw();
        EXPECT_EQ(copy->Current, step.frame);
        EXPECT_EQ(window_->PixelAt(10, 0), step.shown);
    }
    // Ticks step through the empty places like any frame.
    copy->GoToFrame(2, true);
    // At 10 frames a second, 100 ms after LastStep is the first moment at which a step is due,
    // whatever time the calls above left there.
    copy->Tick(copy->LastStep + 100);
    EXPECT_EQ(copy->Current, 3);
    copy->Tick(copy->LastStep + 100);
    EXPECT_EQ(copy->Current, 0);

    copy->Release();
    window_->Redraw();
    EXPECT_EQ(window_->PixelAt(10, 0), kBackground);
    for (OGraph* f : source->Frames) EXPECT_EQ(f->ShareCount, 0);
    EXPECT_EQ(source->ShareCount, 0);
    source->SetPersistent(false);
    source->Release();
}

TEST_F(ClipTest, GroupTicksChildrenAtItsFastestChildsRate) {
    headless::SetNow(0);
    OWindow* w = NewWindow();
    auto* group = new OGroup();
    OClip* slow = MakeClip(Frames(2, 2));
    OClip* fast = MakeClip(Frames(2, 10));
    group->AddChild(slow);
    group->AddChild(fast);
    EXPECT_EQ(group->FrameRate, 10);
    w->AddGraph(group);
    int ticks = 0;
    std::uint32_t last = fast->LastTick;
    // Ticking every 20 ms for a second makes 50 passes. At the group's rate of 10 the children are
    // ticked once in 100 ms, so the fast child's LastTick changes 10 times.
    for (std::uint32_t t = 20; t <= 1000; t += 20) {
        group->Tick(t);
        if (fast->LastTick != last) ++ticks;
        last = fast->LastTick;
    }
    EXPECT_EQ(ticks, 10);
}

TEST_F(ClipTest, HidingAGroupReportsOnlyItsVisibleChildren) {
    OWindow* w = NewWindow();
    auto* group = new OGroup();
    OBitmap* a = SolidBitmap(2, 2, 1, 0, 0);
    OBitmap* b = SolidBitmap(2, 2, 2, 10, 0);
    OBitmap* c = SolidBitmap(2, 2, 3, 20, 0);
    // This child is hidden before the first drawing, so hiding the group leaves two pending
    // entries, for a and c. Its own flag survives the group being hidden and shown again: the
    // pixel at x 10 is still background at the end.
    b->SetVisible(false);
    for (OBitmap* x : {a, b, c}) group->AddChild(x);
    w->AddGraph(group);
    w->Redraw();
    group->SetVisible(false);
    ASSERT_EQ(w->PendingNotifies.size(), 2u);
    EXPECT_EQ(w->PendingNotifies[0].graph, a);
    EXPECT_EQ(w->PendingNotifies[1].graph, c);
    EXPECT_TRUE(w->PendingNotifies[0].hidden);

    // A child added to the hidden group keeps its flag and shows with it.
    OBitmap* d = SolidBitmap(2, 2, 4, 30, 0);
    group->AddChild(d);
    EXPECT_TRUE(d->Visible);
    group->SetVisible(true);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(30, 0), 4u);
    EXPECT_EQ(w->PixelAt(10, 0), kBackground);
}

}  // namespace
}  // namespace brixel::test

namespace brixel::test {
namespace {

TEST_F(ClipTest, GroupClonesKeepTheirChildrensFlags) {
    auto* group = new OGroup();
    group->AddChild(SolidBitmap(2, 2, 1, 0, 0));
    group->AddChild(SolidBitmap(2, 2, 2, 4, 0));
    group->AddChild(SolidBitmap(2, 2, 3, 8, 0));
    group->Frames[1]->SetVisible(false);
    // Current is set to show that a group does not use it to choose a visible child. The flags
    // true, false, true must come through cloning as they were, whereas a cloned clip shows just
    // its current frame.
    group->Current = 2;
    auto* copy = static_cast<OGroup*>(group->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Count, 3);
    EXPECT_TRUE(copy->Frames[0]->Visible);
    EXPECT_FALSE(copy->Frames[1]->Visible);
    EXPECT_TRUE(copy->Frames[2]->Visible);
    EXPECT_EQ(copy->Frames[2]->Relative.x, 8);
    copy->Release();  // the last clone takes its source along
    EXPECT_FALSE(IsLiveGraph(group));
}

}  // namespace
}  // namespace brixel::test
