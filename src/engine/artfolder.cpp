#include "engine/artfolder.h"

#include <filesystem>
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

void PlayWaveFromDataFolders(const std::string& name) {
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\') c = platform::PathSeparator();
    std::error_code error;
    if (std::filesystem::is_regular_file(platform::FilePath(relative), error)) {
        platform::PlayWave(relative);
        return;
    }
    const std::string inArtFolder = ArtFolder() + relative;
    if (std::filesystem::is_regular_file(platform::FilePath(inArtFolder), error)) platform::PlayWave(inArtFolder);
}

}  // namespace brixel
