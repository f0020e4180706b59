// artgen OUTPUT_DIR [--preview PREVIEW_DIR]
//
// Writes every art and sound file the game reads below OUTPUT_DIR (CLP/,
// WAV/) and the window icons (icons/). With --preview it also writes PNG
// previews of every picture and mock-ups of the screens into PREVIEW_DIR.
// The output depends on nothing but the program and the installed fonts:
// two runs write identical bytes.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

#include "backgrounds.h"
#include "buttons.h"
#include "canvas.h"
#include "icons.h"
#include "labels.h"
#include "mockups.h"
#include "output.h"
#include "skins.h"
#include "sounds.h"

int main(int argc, char** argv) {
    using namespace brixel::artgen;
    std::string root;
    std::string preview;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--preview" && i + 1 < argc) {
            preview = argv[++i];
        } else if (root.empty() && !arg.starts_with("--")) {
            root = arg;
        } else {
            root.clear();
            break;
        }
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: artgen OUTPUT_DIR [--preview PREVIEW_DIR]\n");
        return 2;
    }
    // A missing face falls back silently in fontconfig; say so, since the
    // pictures then differ from the intended ones (scripts/deps.sh lists the
    // font packages).
    for (Face face : {Face::Display, Face::Sans}) {
        const std::string supplied = SuppliedFamily(face);
        if (!supplied.empty() && supplied != WantedFamily(face))
            std::fprintf(stderr, "artgen: warning: font \"%s\" is not installed, using \"%s\"\n", WantedFamily(face),
                         supplied.c_str());
    }
    Output out(root, preview);
    WriteBackgrounds(out);
    WriteLabels(out);
    WriteButtons(out);
    WriteSkins(out);
    WriteSounds(out);
    WriteIcons(out);
    WriteMockups(out);
    // Release the font caches that Cairo and fontconfig keep for the
    // process, so leak checkers see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    return out.Ok() ? 0 : 1;
}
