#pragma once
// OClip: an animated picture made of frames (child graphs, normally bitmaps).
// One frame is current; at the frame rate the clip steps to the next frame
// and runs the command words of the frame it enters:
//   1 stop, 2 release the clip, 3 N go to frame N, 4 N play to frame N and stop.

#include <cstdint>
#include <vector>

#include "engine/ograph.h"

namespace brixel {

class OClip : public OGraph {
public:
    static constexpr std::int32_t CommandStop = 1;
    static constexpr std::int32_t CommandRelease = 2;
    static constexpr std::int32_t CommandGoTo = 3;
    static constexpr std::int32_t CommandStopAt = 4;

    OClip();
    ~OClip() override;

    void Unload() override;
    void SetPersistent(bool persistent) override;
    void SetParent(OClip* parent) override;
    void SetWindow(OWindow* window) override;
    OGraph* Clone() override;
    // A copy that holds clones of frames first .. first + count - 1 alone:
    // the other frames keep their numbers as empty places (nullptr in
    // Frames), which show nothing. For copies that only ever show a few of
    // their source's frames (a piece of the board shows two frames of its
    // colour out of all the skin's): each frame cloned is a graph of its own.
    // nullptr when the copy fails.
    OClip* CloneFrames(std::int32_t first, std::int32_t count);
    bool SetPosition(double x, double y, double z) override;
    bool ShiftBy(double dx, double dy, double dz) override;
    bool LoadFile(const char* name) override;
    bool LoadStream(std::istream& stream, std::int64_t budget) override;
    void Tick(std::uint32_t now) override;
    void Draw(ORECT* clip) override;
    void SetVisible(bool visible) override;
    void SetTransparency(int transparency) override;
    void ReportArea(OGraph* graph, bool hidden, ORECT* rect) override;
    virtual void AddChild(OGraph* graph);
    virtual void RemoveChild(OGraph* graph);

    // now: switch at once; otherwise only the next step goes to the frame.
    void GoToFrame(std::int32_t index, bool now);
    // Reaches the frame and stops there.
    void StopAtFrame(std::int32_t index, bool now);
    void Stop() { Stopped = true; }
    // Runs when a frame becomes current.
    void EnterFrame();

    std::uint32_t LastStep = 0;
    std::vector<OGraph*> Frames;
    std::int32_t Current = 0;
    std::int32_t Next = -1;
    std::vector<std::int32_t> PendingCommands;
    std::int32_t Count = 0;
    bool Stopped = false;
    std::int32_t FrameRate = 0;

protected:
    bool ValidIndex(std::int32_t i) const { return i >= 0 && i < Count && i < static_cast<std::int32_t>(Frames.size()); }
    // Clip part of Clone: frame rate, cloned frames and the current index.
    // `copy` has had the common copy already. showCurrent: make the current
    // frame the visible one (clips; a group's children keep their flags).
    void CloneFramesInto(OClip* copy, bool showCurrent);
    // The clip part of CloneFrames.
    void CloneFrameRangeInto(OClip* copy, std::int32_t first, std::int32_t count);
    // The whole Clone of a clip class: a new Clip with the common copy and
    // the clip part; nullptr when the copy fails.
    template <typename Clip>
    OGraph* CloneAs(bool showCurrent) {
        auto* copy = new Clip();
        if (!CloneInto(copy)) {
            copy->Release();
            return nullptr;
        }
        CloneFramesInto(copy, showCurrent);
        return copy;
    }
    // The window of the clip and of every frame.
    void SetWindowWithFrames(OWindow* window);
    // Takes a live graph as the last frame: the clip grows to hold it and
    // runs at least at its frame rate; it joins the clip's parent and window.
    void AppendFrame(OGraph* graph);
    // Raises width, height and depth to reach the graph's relative extent.
    void GrowToFit(const OGraph* graph);
    // Moves every frame by (absolute - previous absolute).
    void ShiftFrames();
};

}  // namespace brixel
