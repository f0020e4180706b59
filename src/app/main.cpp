// The program: the intro, then the game screen, and the message loop until
// the game screen is gone. No command line is read; in the browser the
// page's address may name the first board (BRIXEL_BOARD, below).
//
// Exit codes: 0 normal end (the quit message's code); 1 the folder for the
// data files cannot be made or entered, a screen cannot be made or its
// content cannot be read ("Could not read clip"); 2 a screen's platform
// window cannot be made (without a display: after one line on the error
// stream, "Brixel needs a graphical display: " and the reason).
//
// Where the art is read from and where the data files are kept depends on
// where the program lies (the build tree or an installation): see
// app/startfolders.h.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/startfolders.h"
#include "engine/artfolder.h"
#include "engine/owindow.h"
#include "game/game.h"
#include "platform/platform.h"
#include "screens/wndboardnumber.h"
#include "screens/wndhelp.h"
#include "screens/wndintro.h"
#include "screens/wndopen.h"
#include "uikit/store.h"

namespace brixel {
namespace {

constexpr const char* kCaption = "Brixel";
constexpr const char* kCouldNotRead = "Could not read clip";
constexpr int kGameWidth = 800;
constexpr int kGameHeight = 600;

// Test aid: BRIXEL_SEED (a decimal number) fixes the first deal and the
// computer's tie-breaks, so that end-to-end tests see a known board.
void ReadTestSeed() {
    const char* seed = std::getenv("BRIXEL_SEED");
    if (!seed || !*seed) return;
    char* end = nullptr;
    const unsigned long value = std::strtoul(seed, &end, 10);
    if (end && *end == '\0') FixedDealSeed = static_cast<std::uint32_t>(value);
}

// The first board that the web page's address asks for ("?board=N" or
// "?today", which the page hands over as BRIXEL_BOARD: the digits, or
// "today"), dealt once the game screen is up. A request that names no board
// keeps the usual deal and says so in a message: the player followed a link
// to one board to play it and compare, and a different board dealt without
// a word would look like that one.
void PlayRequestedBoard(OAssemblerWindow& game) {
    const char* request = std::getenv("BRIXEL_BOARD");
    if (!request || !*request) return;
    std::string why;
    if (const std::optional<std::uint32_t> number = ReadStartBoard(request, why)) {
        // The tick thread runs already: the deal changes the screen's sprites.
        EngineGuard guard(EngineLock());
        game.PlayBoard(*number);
        return;
    }
    platform::ShowMessage(game.Handle, why);
}

// Measurement aid: with BRIXEL_TIMING set, the wall-clock time (ms since the
// epoch) at which the intro's first frame was presented goes to the error
// stream, to be compared with the time the program was started.
void ReportIntroPresented() {
    if (!std::getenv("BRIXEL_TIMING")) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "intro presented %lld\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

// The scale of every window: BRIXEL_SCALE (a whole number from 1 to 8) when
// set, else the desktop's; reduced until the game screen fits the work area.
void ChooseWindowScale() {
    int wanted = 0;
    if (const char* forced = std::getenv("BRIXEL_SCALE"); forced && *forced) {
        char* end = nullptr;
        const long value = std::strtol(forced, &end, 10);
        if (end && *end == '\0' && value >= 1 && value <= 8) wanted = static_cast<int>(value);
    }
    if (wanted == 0) wanted = platform::DesktopScale();
    WindowScale = FittingScale(wanted, kGameWidth, kGameHeight, WindowScreenStyle);
}

void WireSecondaryScreens() {
    SecondaryScreens.Help = [](GameLink& game) -> OWindow* { return new OWndHelp(game.Window()); };
    InstallScreenOpeners(SecondaryScreens);
}

// A window could not be made. Without a display there is nowhere to show a
// message, so the reason goes to the error stream.
int WindowFailed() {
    if (const std::string reason = platform::NoDisplayReason(); !reason.empty())
        std::fprintf(stderr, "Brixel needs a graphical display: %s\n", reason.c_str());
    return 2;
}

enum class Stage { Intro, Game, Final };

// The relative path from the executable's folder to the installed data
// directory, from the build's install layout.
#ifndef BRIXEL_DATA_FROM_PROGRAM
#define BRIXEL_DATA_FROM_PROGRAM ""
#endif

int Run() {
    const StartFolders folders =
        ChooseStartFolders(platform::ExecutableDirectory(), BRIXEL_DATA_FROM_PROGRAM, ReadStartEnvironment());
    if (const std::string problem = EnterWorkFolder(folders); !problem.empty()) {
        platform::ShowMessage(nullptr, problem);
        return 1;
    }
    SetArtFolder(folders.Art);
    ReadTestSeed();
    WireSecondaryScreens();
    ChooseWindowScale();

    // The player's files: the settings are read now, before any window
    // (and so the tick thread) exists; saves run on the store's writer,
    // whose finished saves wake this loop to be told.
    PlayerStore store;
    store.SetWake([] { platform::PostWake(); });
    store.LoadSettings();

    WindowBackground = 0x000000;
    WindowWidth = 400;
    WindowHeight = 400;
    WindowStyle = WindowScreenStyle;
    auto* intro = new OWndIntro(nullptr);
    if (intro->CreateFailed) {
        intro->Destroy();
        return WindowFailed();
    }
    intro->SetCaption(kCaption);
    intro->QuitOnDestroy = false;
    if (!intro->OnCreate()) {
        platform::ShowMessage(nullptr, kCouldNotRead);
        return 1;
    }
    ReportIntroPresented();
    platform::WindowHandle introHandle = intro->Handle;

    Stage stage = Stage::Intro;
    OAssemblerWindow* game = nullptr;
    platform::WindowHandle gameHandle = nullptr;
    int quitCode = 0;
    while (platform::WaitAndDispatch(quitCode)) {
        store.Deliver();
        if (stage == Stage::Intro) {
            // A window closed by the window manager is gone already; it
            // counts as finished.
            if (!platform::IsWindow(introHandle)) {
                stage = Stage::Game;
            } else if (intro->Stopped) {
                intro->Destroy();
                stage = Stage::Game;
            }
            if (stage == Stage::Game) intro = nullptr;
        }
        if (stage == Stage::Game && !game) {
            WindowBackground = 0xFFD7A7;
            WindowWidth = kGameWidth;
            WindowHeight = kGameHeight;
            WindowStyle = WindowScreenStyle;
            game = new OAssemblerWindow(nullptr, store);
            if (game->CreateFailed) {
                game->Destroy();
                return WindowFailed();
            }
            game->SetCaption(kCaption);
            game->QuitOnDestroy = true;
            if (!game->OnCreate()) {
                platform::ShowMessage(nullptr, kCouldNotRead);
                return 1;
            }
            game->Redraw();
            gameHandle = game->Handle;
            store.SetNoticeOwner(game);
            PlayRequestedBoard(*game);
        } else if (stage == Stage::Game && game) {
            // Destroyed through the window manager: the quit message is on
            // its way and the object is gone.
            if (!platform::IsWindow(gameHandle)) {
                store.SetNoticeOwner(nullptr);
                game = nullptr;
                stage = Stage::Final;
            } else if (game->Stopped) {
                // Quitting: the saves still queued (the settings among them)
                // reach the disk, and a failure is told over the game screen.
                store.Finish();
                store.SetNoticeOwner(nullptr);
                game->Destroy();
                game = nullptr;
                stage = Stage::Final;
            }
        }
    }
    // The program ends without its screens (the system ended the session,
    // or the window manager the game screen): the saves still queued reach
    // the disk, with no box that would hold the end up.
    store.SetNoticeOwner(nullptr);
    store.WaitForSaves();
    return quitCode;
}

}  // namespace
}  // namespace brixel

#ifdef _WIN32
#include <windows.h>

// The GUI entry point: no console window; the command line and show state are
// not used.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return brixel::Run(); }
#else
int main() { return brixel::Run(); }
#endif
