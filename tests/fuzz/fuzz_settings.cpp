// The saved settings on any stored text and on any "state.dat" file.
// Properties: whatever is read, every setting ends in its range (mode 1 to 3,
// skin 0 to 6); settings applied from a text survive a save and a load.
//
// The settings file lives in the working directory, so each input is run in
// the target's scratch folder, and the fuzzer's own working directory (where
// its relative paths lead) is restored afterwards.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "uikit/settings.h"

namespace {

void CheckRanges() {
    using namespace brixel;
    const int mode = static_cast<int>(shared::GameMode);
    fuzz::Check(mode >= 1 && mode <= 3);
    fuzz::Check(shared::SkinNumber >= 0 && shared::SkinNumber <= 6);
}

// Runs in the scratch folder for its lifetime.
class InScratchFolder {
public:
    InScratchFolder() {
        brixel::fuzz::Check(Started() >= 0);
        brixel::fuzz::Check(chdir(brixel::fuzz::ScratchFolder().c_str()) == 0);
    }
    ~InScratchFolder() { brixel::fuzz::Check(fchdir(Started()) == 0); }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    // The working directory the process started in, opened on first use.
    static int Started() {
        static const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return folder;
    }
};

void ResetSettings() {
    using namespace brixel;
    shared::GameMode = GameMode::Simple;
    shared::SkinNumber = 6;
    shared::SoundOn = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brixel;
    const InScratchFolder inScratch;
    // A damaged file writes its checksum line to the standard output, which
    // would flood the fuzzer's log; without a buffer the stream drops it.
    std::cout.rdbuf(nullptr);

    // The bytes as the file itself.
    ResetSettings();
    fuzz::WriteScratchFile("state.dat", data, size);
    LoadSettings();
    CheckRanges();

    // The bytes as the stored text.
    ResetSettings();
    ApplySettingsText(std::string(reinterpret_cast<const char*>(data), size));
    CheckRanges();
    const GameMode mode = shared::GameMode;
    const std::int32_t skin = shared::SkinNumber;
    const bool sound = shared::SoundOn;
    SaveSettings();
    shared::GameMode = mode == GameMode::Computer ? GameMode::Advanced : GameMode::Computer;
    shared::SkinNumber = (skin + 1) % 7;
    shared::SoundOn = !sound;
    LoadSettings();
    fuzz::Check(shared::GameMode == mode && shared::SkinNumber == skin && shared::SoundOn == sound);
    return 0;
}
