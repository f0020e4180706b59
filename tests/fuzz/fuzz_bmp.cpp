// A BMP file of any content loaded into a bitmap and drawn into a headless
// window's back buffer: at the origin, across the top-left edges, and
// half transparent with a colour key. Property: no fault. A file that
// declares a huge image is refused by the loader's memory bound (short files
// load with their missing rows blank only within it), so every input is
// tried.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/obitmap.h"
#include "fuzz/enginefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brixel;
    const std::string path = fuzz::WriteScratchFile("image.bmp", data, size);
    OWindow* window = fuzz::NewHeadlessWindow();
    auto* bitmap = new OBitmap();
    if (bitmap->LoadFile(path.c_str())) {
        window->AddGraph(bitmap);
        window->Redraw();
        bitmap->SetPosition(-5, -3, 0);
        window->Redraw();
        bitmap->ColourKey = 0x00FFFFFF;
        bitmap->SetTransparency(128);
        bitmap->SetPosition(40, 30, 0);
        window->Redraw();
        (void)window->PixelAt(40, 30);
    } else {
        bitmap->Release();
    }
    window->Destroy();
    return 0;
}
