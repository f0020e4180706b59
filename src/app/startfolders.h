#pragma once
// Where the program reads its art and sounds and where it keeps "state.dat"
// and "table.dat", chosen once at start.
//
// The program counts as installed when its data directory exists at a fixed
// relative path from the executable's folder ("../share/brixel" for the
// usual layouts; the path is fixed when the build is configured, so a moved
// installation still finds it). An installed program reads its art and
// sounds from there and works in the player's data folder:
// $XDG_DATA_HOME/brixel, or ~/.local/share/brixel when that variable is
// unset, empty or not an absolute path; the folder is created on first
// start. Any other copy of the program (the build tree) reads its art beside
// the executable and works in the folder it was started from. BRIXEL_WORKDIR
// names a folder to work in instead, for either kind; it is not created.

#include <string>

namespace brixel {

// The environment variables the choice reads; empty when unset.
struct StartEnvironment {
    std::string XdgDataHome;
    std::string Home;
    std::string WorkFolder;  // BRIXEL_WORKDIR
};

StartEnvironment ReadStartEnvironment();

struct StartFolders {
    // The art folder; empty: beside the executable.
    std::string Art;
    // The folder to work in; empty: the folder the program was started from.
    std::string Work;
    // Work is the player's data folder, to be created when missing.
    bool CreateWork = false;
    // When not empty, no work folder can be chosen; the text tells the player why.
    std::string Problem;
};

// executableFolder: the program's folder with a trailing separator;
// dataFromProgram: the relative path from there to the installed data directory.
StartFolders ChooseStartFolders(const std::string& executableFolder, const std::string& dataFromProgram,
                                const StartEnvironment& environment);

// Creates the work folder when asked (missing parents too, each new folder
// open to its owner only) and makes it the working directory. Returns an
// empty text on success, else the message for the player; the working
// directory is then unchanged.
std::string EnterWorkFolder(const StartFolders& folders);

}  // namespace brixel
