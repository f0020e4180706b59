#include "platform/text/facematch.h"

#include <fontconfig/fontconfig.h>

namespace brixel::fonts {

namespace {

// Family names reach fontconfig as UTF-8; the bytes are Latin-1 characters.
std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Latin-1 needs at most two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// fontconfig's configuration with its list of fonts, loaded for one match
// and let go after it. Kept, it held about 175 kB of the heap for the
// program's life, while a program matches a handful of faces, each the first
// time it is used (the text service keeps what it found); loading it takes
// a few milliseconds.
struct Configuration {
    FcConfig* Config = FcInitLoadConfigAndFonts();

    Configuration() = default;
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;
    ~Configuration() {
        if (Config != nullptr) {
            FcConfigDestroy(Config);
        }
    }
};

}  // namespace

bool FaceMatcher::Match(std::string_view family, bool bold, bool italic, FaceFile& out) {
    const Configuration configuration;
    FcConfig* const config = configuration.Config;
    if (config == nullptr) {
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return false;
    }
    const std::string name = Latin1ToUtf8(family);
    if (!name.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    }
    // Unknown families then fall through to the configured default, which is sans-serif.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return false;
    }

    bool found = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        found = true;
        out.Path = reinterpret_cast<const char*>(file);
        int index = 0;
        out.Index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        FcBool embolden = FcFalse;
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        out.Embolden = bold && (embolden == FcTrue || weight < FC_WEIGHT_DEMIBOLD);
        out.Oblique = italic && slant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace brixel::fonts
