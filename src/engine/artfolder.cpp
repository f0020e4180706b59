/*
 * Turns the names of art and sound files into paths and opens or plays what they lead to.
 * ChosenFolder holds the one shared setting: SetArtFolder replaces it, and ArtFolder reads it
 * afresh on each call, so a change affects later lookups only. No lock guards it.
 */
#include "engine/artfolder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace brixel {
namespace {

std::string& ChosenFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

std::string ArtFolder() {
    const std::string& chosen = ChosenFolder();
    if (chosen.empty()) return platform::ExecutableDirectory();
    if (chosen.back() == platform::PathSeparator()) return chosen;
    return chosen + platform::PathSeparator();
}

void SetArtFolder(std::string folder) { ChosenFolder() = std::move(folder); }

std::string ResolveDataPath(const char* name) {
    if (!name || std::strlen(name) < 2) return {};
    std::string n(name);
    const char sep = platform::PathSeparator();
    std::string path;
    // A drive colon or a double backslash makes a name absolute; so does a
    // leading '/' where that is the separator (a POSIX absolute path). A
    // single leading backslash is dropped below.
    if (n.find("\\\\") != std::string::npos || n.find(':') != std::string::npos ||
        (sep == '/' && n.front() == '/')) {
        path = n;
    } else {
        // Only one backslash goes, because ArtFolder already ends in a separator: "\a.bmp" becomes
        // the folder plus "a.bmp".
        if (n.front() == '\\') n.erase(0, 1);
        path = ArtFolder() + n;
    }
    for (char& c : path)
        if (c == '\\') c = sep;
    return path;
}

bool OpenArtFile(const char* name, std::ifstream& in) {
    const std::string path = ResolveDataPath(name);
    if (path.empty()) return false;
    in.open(platform::FilePath(path), std::ios::binary);
    return static_cast<bool>(in);
}

void PlayWaveFromDataFolders(const std::string& name) {
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\') c = platform::PathSeparator();
    std::error_code error;
    // With the error_code overload a missing or unreadable path gives false instead of throwing,
    // so the search moves on to the art folder.
    if (std::filesystem::is_regular_file(platform::FilePath(relative), error)) {
        platform::PlayWave(relative);
        return;
    }
    const std::string inArtFolder = ArtFolder() + relative;
    if (std::filesystem::is_regular_file(platform::FilePath(inArtFolder), error)) platform::PlayWave(inArtFolder);
}

}  // namespace brixel
