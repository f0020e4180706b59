// A BMP file of any content loaded into a bitmap and drawn into a headless
// window's back buffer: at the origin, across the top-left edges, and
// half transparent with a colour key. Property: no fault.
//
// Inputs that declare an image of more than 16 M pixels are skipped: short
// files load with their missing rows blank, so a 40-byte file can declare a
// 200 MB image, and its load costs time in proportion to that size (bounded
// by MaxBitmapBytes, and covered by the malformed-file tests); fuzzing them
// would only measure memset under the sanitizers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/obitmap.h"
#include "fuzz/enginefuzz.h"

namespace {

constexpr std::int64_t kMaxFuzzedPixels = std::int64_t{1} << 24;

std::int64_t ReadInt32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (p[1] << 8) |
                                     (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

// Width and height of the information header (file offsets 18 and 22).
bool DeclaresHugeImage(const std::uint8_t* data, std::size_t size) {
    if (size < 26) return false;
    const std::int64_t width = ReadInt32(data + 18);
    const std::int64_t height = ReadInt32(data + 22);
    return width < 0 || width * (height < 0 ? -height : height) > kMaxFuzzedPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brixel;
    if (DeclaresHugeImage(data, size)) return -1;  // -1: not added to the corpus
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
