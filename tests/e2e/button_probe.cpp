// A real engine window with one button, for the end-to-end script: a
// 300 x 200 window at (100, 100) on a grey background, with a 120 x 40
// button at (90, 80) whose looks are solid colours (normal red, hover green,
// pressed blue). Writes one line per notification reaching OnCommand
// ("command CODE"), and "ready" once the window is on the screen. Escape
// closes the window and ends the program with code 0.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "artformats/bmpfile.h"
#include "artformats/bytes.h"
#include "artformats/clipfile.h"
#include "engine/ocontrol.h"
#include "engine/owindow.h"
#include "platform/platform.h"

namespace {

using namespace brixel;

class ProbeWindow : public OWindow {
public:
    using OWindow::OWindow;
    void OnCommand(OControl*, std::uint16_t code) override {
        std::printf("command %d\n", code);
        std::fflush(stdout);
    }
    void OnKeyDown(std::uint32_t key, int x, int y) override {
        if (key == platform::KeyEscape) {
            Close();
            return;
        }
        OWindow::OnKeyDown(key, x, y);
    }
};

// One solid 24-bit frame of w x h in 0x00RRGGBB.
ClipBitmapRecord Solid(int w, int h, std::uint32_t rgb) {
    ClipBitmapRecord r;
    r.Width = w;
    r.Height = h;
    r.ColourKey = 0;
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

}  // namespace

int main(int argc, char** argv) {
    const std::string artPath =
        argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "brixel_probe_button.clp").string();
    ClipFileContent art;
    art.FrameRate = 10;
    for (std::uint32_t rgb : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
        art.Bitmaps.push_back(Solid(120, 40, rgb));
        ClipFrameEntry frame;
        frame.Bitmap = static_cast<std::int16_t>(art.Frames.size());
        art.Frames.push_back(frame);
    }
    if (!WriteBinaryFile(artPath, EncodeClipFile(art))) return 3;

    WindowBackground = 0x808080;
    WindowStyle = WindowScreenStyle;
    WindowWidth = 300;
    WindowHeight = 200;
    WindowPlacement = 0;
    auto* window = new ProbeWindow(nullptr);
    if (window->CreateFailed) return 2;
    window->QuitOnDestroy = true;
    window->SetCaption("Brixel button probe");
    platform::MoveWindow(window->Handle, 100, 100);
    window->OnCreate();
    {
        EngineGuard guard(EngineLock());
        auto* button = new OButton("Go", artPath.c_str(), 0, 1, 2, true, nullptr);
        button->SetPosition(90, 80, -1);
        window->AddGraph(button);
        window->Redraw();
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int code = 0;
    while (platform::WaitAndDispatch(code)) {
    }
    std::filesystem::remove(artPath);
    return code;
}
