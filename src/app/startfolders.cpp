/*
 * Decides where art is read from and where the program works, then makes that folder the working
 * directory. The environment is read into a plain struct first, so the choice itself depends on
 * its arguments and on whether the data directory exists. Choosing changes nothing on disk: it
 * records a folder, a request to create it or a problem text, and EnterWorkFolder acts on these.
 */
#include "app/startfolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace brixel {
namespace {

namespace fs = std::filesystem;

// The variable's value as UTF-8. Windows keeps the environment as UTF-16;
// its narrow copy would be in the ANSI code page.
std::string Variable(const char* name) {
#ifdef _WIN32
    const std::wstring wideName(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wideName.c_str());
    return value ? platform::Utf8Path(fs::path(value)) : "";
#else
    const char* value = std::getenv(name);
    return value ? value : "";
#endif
}

// Creates the folder and its missing parents, each open to its owner only.
std::error_code CreateFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return {};
    // The recursion ends at an existing folder, at the first name of a relative path, whose parent
    // is empty, or at the root, which is its own parent.
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder) {
        if (std::error_code parentError = CreateFolder(parent)) return parentError;
    }
    // True only for a folder made by this call, so one that already existed keeps its permissions.
    // A failed permission change is not reported as an error.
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
    const fs::path data = (platform::FilePath(executableFolder) / dataFromProgram).lexically_normal();
    std::error_code error;
    // An empty relative path would name the executable's own folder, so it is ruled out first.
    // With the error argument, a directory that cannot be examined counts as not installed instead
    // of throwing.
    const bool installed = !dataFromProgram.empty() && fs::is_directory(data, error);
    if (installed) folders.Art = platform::Utf8Path(data);

    if (!environment.WorkFolder.empty()) {
        folders.Work = environment.WorkFolder;
    } else if (installed) {
        const fs::path dataHome = platform::FilePath(environment.XdgDataHome);
        const fs::path home = platform::FilePath(environment.Home);
        if (!environment.XdgDataHome.empty() && dataHome.is_absolute()) {
            folders.Work = platform::Utf8Path(dataHome / "brixel");
        } else if (!environment.Home.empty() && home.is_absolute()) {
            folders.Work = platform::Utf8Path(home / ".local" / "share" / "brixel");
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
        if (std::error_code error = CreateFolder(platform::FilePath(folders.Work)))
            return "Could not create the folder for the game's files, " + folders.Work + ": " + error.message() + ".";
    }
    std::error_code error;
    fs::current_path(platform::FilePath(folders.Work), error);
    if (error) return "Could not open the folder for the game's files, " + folders.Work + ": " + error.message() + ".";
    return {};
}

}  // namespace brixel
