// Clock, paths, the message box, the web browser and the clipboard.

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "platform/sdl/backend.h"
#include "platform/sdl/charset.h"

extern char** environ;

namespace brixel::platform {

std::uint32_t NowMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

LocalDate TodayLocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void ThreadStarted() {}

// The system's timers are fine already.
void PreciseTimerWanted(bool) {}

// A minimised window keeps its animations: the desktop may show it in a
// preview.
bool AppVisible() { return true; }

bool EndsWithoutNotice() { return false; }

std::string ExecutableDirectory() {
    std::string directory;
    if (char* base = SDL_GetBasePath()) {
        directory = base;
        SDL_free(base);
    }
    if (directory.empty()) directory = "./";
    if (directory.back() != '/') directory += '/';
    return directory;
}

char PathSeparator() { return '/'; }

void ShowMessage(WindowHandle owner, std::string_view text) {
    const std::string utf8 = sdl::Windows1252ToUtf8(text);
    SDL_Window* parent = sdl::IsLive(owner) ? owner->Sdl : nullptr;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "", utf8.c_str(), parent) != 0) {
        // No display to show it on: the text still reaches the user.
        std::fprintf(stderr, "%s\n", utf8.c_str());
    }
}

bool OpenWebAddress(const std::string& address) {
    // The address is handed to the desktop's opener as one argument; one
    // that starts with '-' would be read as an option of the opener.
    if (address.empty() || address.front() == '-') return false;
#if SDL_VERSION_ATLEAST(2, 0, 14)
    return SDL_OpenURL(address.c_str()) == 0;
#else
    char opener[] = "xdg-open";
    std::string argument = address;
    char* argv[] = {opener, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) != 0) return false;
    // The opener may live as long as the browser: reap it without waiting.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
#endif
}

bool SetClipboardText(std::string_view utf8) {
    const std::string text(utf8);
    return SDL_SetClipboardText(text.c_str()) == 0;
}

// A Linux desktop has no share sheet that SDL reaches.
bool ShareText(std::string_view) { return false; }

}  // namespace brixel::platform
