#include "shared/shared.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace brixel {
namespace {

FontSpec MakeFont(std::int32_t weight, std::uint32_t colour) {
    FontSpec font;
    std::strncpy(font.Face, "Arial", sizeof font.Face - 1);
    font.Height = 20;
    font.Weight = weight;
    font.Colour = colour;
    return font;
}

std::string NativePath(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = platform::PathSeparator();
    }
    return path;
}

}  // namespace

const FontSpec& ButtonFont() {
    static const FontSpec font = MakeFont(600, 0xF61A1A);
    return font;
}

const FontSpec& EditFont() {
    static const FontSpec font = MakeFont(400, 0xFF3434);
    return font;
}

void PlaySoundFile(const std::string& path) {
    const std::string relative = NativePath(path);
    std::error_code error;
    if (std::filesystem::is_regular_file(relative, error)) {
        platform::PlayWave(relative);
        return;
    }
    const std::string besideProgram = platform::ExecutableDirectory() + relative;
    if (std::filesystem::is_regular_file(besideProgram, error)) platform::PlayWave(besideProgram);
}

}  // namespace brixel
