#include "app/startfolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace brixel {
namespace {

namespace fs = std::filesystem;

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Creates the folder and its missing parents, each open to its owner only.
std::error_code CreateFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return {};
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder) {
        if (std::error_code parentError = CreateFolder(parent)) return parentError;
    }
    if (fs::create_directory(folder, error)) {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
    }
    return error;
}

}  // namespace

StartEnvironment ReadStartEnvironment() {
    return {Variable("XDG_DATA_HOME"), Variable("HOME"), Variable("BRIXEL_WORKDIR")};
}

StartFolders ChooseStartFolders(const std::string& executableFolder, const std::string& dataFromProgram,
                                const StartEnvironment& environment) {
    StartFolders folders;
    const fs::path data = (fs::path(executableFolder) / dataFromProgram).lexically_normal();
    std::error_code error;
    const bool installed = !dataFromProgram.empty() && fs::is_directory(data, error);
    if (installed) folders.Art = data.string();

    if (!environment.WorkFolder.empty()) {
        folders.Work = environment.WorkFolder;
    } else if (installed) {
        if (!environment.XdgDataHome.empty() && fs::path(environment.XdgDataHome).is_absolute()) {
            folders.Work = (fs::path(environment.XdgDataHome) / "brixel").string();
        } else if (!environment.Home.empty() && fs::path(environment.Home).is_absolute()) {
            folders.Work = (fs::path(environment.Home) / ".local" / "share" / "brixel").string();
        } else {
            folders.Problem = "Could not find a folder for the game's files: neither XDG_DATA_HOME nor HOME names one.";
            return folders;
        }
        folders.CreateWork = true;
    }
    return folders;
}

std::string EnterWorkFolder(const StartFolders& folders) {
    if (!folders.Problem.empty()) return folders.Problem;
    if (folders.Work.empty()) return {};
    if (folders.CreateWork) {
        if (std::error_code error = CreateFolder(folders.Work))
            return "Could not create the folder for the game's files, " + folders.Work + ": " + error.message() + ".";
    }
    std::error_code error;
    fs::current_path(folders.Work, error);
    if (error) return "Could not open the folder for the game's files, " + folders.Work + ": " + error.message() + ".";
    return {};
}

}  // namespace brixel
