/*
 * Puts finished artwork on disk. Bmp and Clip encode their data and pass it to Raw, then offer a
 * PNG to Preview, which does nothing without a preview folder. Prepare builds each path and
 * creates its folders before the write. Failures are printed and clear ok_, which nothing sets
 * back to true, so a caller can write a whole batch and ask Ok once at the end.
 */
#include "output.h"

#include "artformats/bytes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace brixel::artgen {

Output::Output(std::string root, std::string previewRoot)
    : root_(std::move(root)), previewRoot_(std::move(previewRoot)) {}

// Returns the path even when its folders could not be created, so the caller still attempts its
// write. relative must not start with '/', because joining an absolute path would discard root.
std::string Output::Prepare(const std::string& root, const std::string& relative) {
    const std::filesystem::path path = std::filesystem::path(root) / relative;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "artgen: cannot create %s: %s\n", path.parent_path().c_str(), ec.message().c_str());
        ok_ = false;
    }
    return path.string();
}

void Output::Raw(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    const std::string path = Prepare(root_, relative);
    if (!WriteBinaryFile(path, bytes)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        ok_ = false;
    }
}

void Output::Png(const std::string& relative, const Canvas& canvas) {
    const std::string path = Prepare(root_, relative);
    // Completes pending drawing before the surface's pixels are read.
    cairo_surface_flush(canvas.Surface());
    if (cairo_surface_write_to_png(canvas.Surface(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        ok_ = false;
    }
}

void Output::Bmp(const std::string& relative, const Image& image) {
    Raw(relative, EncodeBmp24(image.Width, image.Height, BottomUpRows(image)));
    Preview(relative, image);
}

void Output::Clip(const std::string& relative, const ClipFileContent& clip, const std::vector<Image>& frames,
                  Rgb previewMatte) {
    Raw(relative, EncodeClipFile(clip));
    if (Previewing() && !clip.Bitmaps.empty()) {
        // The key is packed as 0xRRGGBB: 0xFF00FF unpacks to 255, 0, 255. The first record's key
        // serves for the whole strip.
        const std::uint32_t key = clip.Bitmaps.front().ColourKey;
        const Rgb8 key8{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                        static_cast<std::uint8_t>(key)};
        Preview(relative, Strip(frames, key8, previewMatte));
    }
}

void Output::Preview(const std::string& name, const Image& image) {
    if (!Previewing()) return;
    // CLP/SKINS/0.clp becomes CLP_SKINS_0.clp.png, directly in the preview folder. Names that
    // differ only in '/' and '_' would overwrite each other.
    std::string flat = name;
    std::replace(flat.begin(), flat.end(), '/', '_');
    const std::string path = Prepare(previewRoot_, flat + ".png");
    if (!WritePng(image, path)) {
        std::fprintf(stderr, "artgen: cannot write preview %s\n", path.c_str());
        ok_ = false;
    }
}

Image Strip(const std::vector<Image>& frames, Rgb8 key, Rgb matte) {
    constexpr int kGap = 4;
    Image out;
    // Ten 34-pixel frames give a width of 10 * 38 + 4 = 384 and a height of 34 + 8 = 42.
    for (const Image& f : frames) {
        out.Width += f.Width + kGap;
        out.Height = std::max(out.Height, f.Height + 2 * kGap);
    }
    out.Width += kGap;
    const Rgb8 m = ToRgb8(matte);
    out.Rgb.resize(3 * static_cast<std::size_t>(out.Width) * out.Height);
    for (std::size_t i = 0; i < out.Rgb.size(); i += 3) {
        out.Rgb[i] = m.R;
        out.Rgb[i + 1] = m.G;
        out.Rgb[i + 2] = m.B;
    }
    int x0 = kGap;
    for (const Image& f : frames) {
        for (int y = 0; y < f.Height; ++y) {
            for (int x = 0; x < f.Width; ++x) {
                const std::uint8_t* s = f.At(x, y);
                if (Rgb8{s[0], s[1], s[2]} == key) continue;
                std::uint8_t* d = out.At(x0 + x, kGap + y);
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
        x0 += f.Width + kGap;
    }
    return out;
}

}  // namespace brixel::artgen
