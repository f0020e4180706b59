/*
 * Builds both control fonts through one helper that fixes face and height, and forwards sound
 * requests to the data folder player.
 */
#include "shared/shared.h"

#include <cstring>

#include "engine/artfolder.h"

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

}  // namespace

const FontSpec& ButtonFont() {
    // Built on the first call and kept until exit, so callers may hold the reference.
    static const FontSpec font = MakeFont(600, 0xF61A1A);
    return font;
}

const FontSpec& EditFont() {
    static const FontSpec font = MakeFont(400, 0xFF3434);
    return font;
}

void PlaySoundFile(const std::string& path) { PlayWaveFromDataFolders(path); }

}  // namespace brixel
