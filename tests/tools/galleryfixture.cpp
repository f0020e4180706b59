/*
 * Builds the art folder on disk that the gallery tests read. Pixel rows are made in memory as
 * solid blocks, passed through the bitmap or clip encoder and written as binary files. All steps
 * feed one success flag, and the first failure skips the writes that remain.
 */
#include "galleryfixture.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "artformats/bmpfile.h"
#include "artformats/bytes.h"
#include "artformats/clipfile.h"

namespace brixel::testing {

namespace {

// Bottom-up rows of one colour (0x00RRGGBB) with a black first pixel.
std::vector<std::uint8_t> SolidRows(int width, int height, std::uint32_t rgb, bool keyCorner) {
    const int stride = RowStride(width, 24);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are addressed by stride rather than 3 * width, so any padding at a row's end
            // keeps its zero fill.
            std::uint8_t* p = rows.data() + static_cast<std::size_t>(y) * stride + 3 * x;
            // Bytes are stored blue, green, red: 0xFFFF00 becomes 00, FF, FF.
            p[0] = static_cast<std::uint8_t>(rgb);
            p[1] = static_cast<std::uint8_t>(rgb >> 8);
            p[2] = static_cast<std::uint8_t>(rgb >> 16);
        }
    // Rows run bottom-up, so the first three bytes are the bottom-left pixel. Clip frames leave it
    // coloured, since their record states its colour key separately.
    if (keyCorner) rows[0] = rows[1] = rows[2] = 0;
    return rows;
}

bool WriteBmp(const std::filesystem::path& path, int width, int height, std::uint32_t rgb) {
    return WriteBinaryFile(path.string(),
                           EncodeBmp24(width, height, SolidRows(width, height, rgb, true)));
}

}  // namespace

bool WriteGalleryFixture(const std::string& folder, bool withClip) {
    namespace fs = std::filesystem;
    const fs::path root(folder);
    std::error_code ec;
    // Creating "sub" also creates the root above it, and folders that already exist are no error.
    fs::create_directories(root / "sub", ec);
    if (ec) return false;
    bool ok = WriteBmp(root / "red.bmp", 60, 40, FixtureRed) &&
              WriteBmp(root / "sub" / "blue.bmp", 40, 40, FixtureBlue) &&
              WriteBmp(root / "Green.BMP", 80, 50, FixtureGreen) &&
              WriteBinaryFile((root / "notes.txt").string(), {'n', 'o', '\n'});
    if (withClip) {
        ClipFileContent clip;
        clip.FrameRate = 4;
        for (std::int16_t i = 0; i < 3; ++i) {
            ClipBitmapRecord record;
            record.Width = 30;
            record.Height = 30;
            record.ColourKey = 0;
            record.Pixels = SolidRows(30, 30, FixtureFrames[i], false);
            clip.Bitmaps.push_back(std::move(record));
            ClipFrameEntry frame;
            // The entry refers to its bitmap by index, which matches because each pass appends one
            // bitmap and one frame.
            frame.Bitmap = i;
            clip.Frames.push_back(frame);
        }
        ok = ok && WriteBinaryFile((root / "steps.clp").string(), EncodeClipFile(clip));
    }
    return ok;
}

}  // namespace brixel::testing
