#pragma once
// Writes the generated files below one output folder and, when asked,
// preview PNGs of the same pictures below a second folder.

#include <string>
#include <vector>

#include "canvas.h"
#include "artformats/clipfile.h"

namespace brixel::artgen {

class Output {
public:
    // previewRoot empty: no previews.
    Output(std::string root, std::string previewRoot);

    // Relative paths use '/' (for example "CLP/FORMS/main.bmp").
    void Bmp(const std::string& relative, const Image& image);
    // frames: the pictures of the clip's bitmap records, for the preview strip,
    // shown on the colour they are meant to stand on.
    void Clip(const std::string& relative, const ClipFileContent& clip, const std::vector<Image>& frames,
              Rgb previewMatte);
    void Raw(const std::string& relative, const std::vector<std::uint8_t>& bytes);
    // The canvas as a PNG file with its transparency.
    void Png(const std::string& relative, const Canvas& canvas);
    void Preview(const std::string& name, const Image& image);

    bool Previewing() const { return !previewRoot_.empty(); }
    // False once any file could not be written.
    bool Ok() const { return ok_; }

private:
    std::string Prepare(const std::string& root, const std::string& relative);

    std::string root_;
    std::string previewRoot_;
    bool ok_ = true;
};

// The frames side by side with a 4-pixel gap, key pixels shown as the matte.
Image Strip(const std::vector<Image>& frames, Rgb8 key, Rgb matte);

}  // namespace brixel::artgen
