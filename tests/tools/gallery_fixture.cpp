// Writes the gallery's test art folder: gallery_fixture FOLDER [--bitmaps-only]
#include <cstdio>
#include <cstring>

#include "galleryfixture.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gallery_fixture FOLDER [--bitmaps-only]\n");
        return 2;
    }
    const bool withClip = !(argc > 2 && std::strcmp(argv[2], "--bitmaps-only") == 0);
    return brixel::testing::WriteGalleryFixture(argv[1], withClip) ? 0 : 1;
}
