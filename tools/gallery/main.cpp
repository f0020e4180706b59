// The art gallery: opens a window that shows every BMP and clip file under a
// folder, for reviewing art as the engine draws it.
//
//   gallery [--report] [FOLDER]
//
// FOLDER defaults to the CLP folder beside the program. --report writes the
// layout and the pointer-to-screen times to the standard output stream (see
// gallerywindow.h). Exit codes: 0 closed by the user, 2 no window could be made.

#include <cstdio>
#include <cstring>
#include <string>

#include "gallerywindow.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    using namespace brixel;
    bool report = false;
    std::string folder = platform::ExecutableDirectory() + "CLP";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0)
            report = true;
        else
            folder = argv[i];
    }

    WindowBackground = gallery::BackgroundColour;
    WindowStyle = WindowScreenStyle;
    WindowWidth = 1000;
    WindowHeight = 720;
    WindowPlacement = 5;  // centred on the screen
    auto* window = new gallery::OGalleryWindow(folder, report ? stdout : nullptr);
    if (window->CreateFailed) {
        window->Destroy();
        std::fprintf(stderr, "gallery: no window could be made\n");
        return 2;
    }
    window->QuitOnDestroy = true;
    window->SetCaption("Brixel gallery");
    window->OnCreate();
    if (report) std::printf("ready\n"), std::fflush(stdout);

    int code = 0;
    while (platform::WaitAndDispatch(code)) {
    }
    return code;
}
