// A clip file of any content loaded and played in a headless window: the
// clip and a clone of it are stepped through their frames by tick passes on
// a fake clock (frame commands run as they are entered, a release command
// included), and every pass redraws. Property: no fault.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/oclip.h"
#include "fuzz/enginefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brixel;
    const std::string path = fuzz::WriteScratchFile("clip.clp", data, size);
    OWindow* window = fuzz::NewHeadlessWindow();
    auto* clip = new OClip();
    if (!clip->LoadFile(path.c_str())) {
        clip->Release();
        window->Destroy();
        return 0;
    }
    clip->SetPosition(-4, 2, 0);
    window->AddGraph(clip);
    // Attaching runs the current frame's commands: a release command frees
    // the clip at once.
    if (!IsLiveGraph(clip)) {
        window->Destroy();
        return 0;
    }
    if (OGraph* copy = clip->Clone()) {
        copy->SetPosition(30, 20, 1);
        copy->SetTransparency(100);
        window->AddGraph(copy);
    }
    window->Redraw();
    // Uneven steps, some shorter and some longer than a frame at any rate.
    std::uint32_t now = 0;
    for (int pass = 0; pass < 24; ++pass) {
        now += 7 + 61 * static_cast<std::uint32_t>(pass % 5);
        headless::SetNow(now);
        RunTickPass(now);
    }
    if (IsLiveGraph(clip)) {
        clip->GoToFrame(clip->Count - 1, true);
        if (IsLiveGraph(clip)) clip->StopAtFrame(0, false);
        RunTickPass(now + 1000);
    }
    window->Destroy();
    return 0;
}
