// The real program under X: a whole game played by reading the board from
// screenshots, the result stored and listed; options, quitting and the saved
// settings in effect at the next start; the hint, and a short game to its
// par and its review; a game with a hint to its result screen, and a whole
// "Computer" game with the sizes it allows and its winner.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "processtag.h"
#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "game/game.h"
#include "layout/gamescreen.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "records/filekey.h"
#include "records/scorestable.h"
#include "records/statsfile.h"
#include "rules/cubes.h"
#include "rules/deal.h"
#include "solver/solver.h"
#include "uikit/settings.h"
#include "uikit/store.h"

namespace brixel::test {
namespace {

using namespace std::chrono_literals;

constexpr int kBoardSide = 15;
constexpr int kPitch = 35;
constexpr int kBoardLeft = 16;
constexpr int kBoardTop = 15;

std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// A screenshot region as 0xRRGGBB pixels.
struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height) return 0xFFFFFFFF;
        return Pixels[static_cast<std::size_t>(y) * Width + x];
    }
};

Image Screenshot(int x, int y, int w, int h) {
    const std::string ppm = Capture("import -window root -crop " + std::to_string(w) + "x" +
                                    std::to_string(h) + "+" + std::to_string(x) + "+" +
                                    std::to_string(y) + " -depth 8 ppm:- 2>/dev/null");
    Image image;
    std::istringstream in(ppm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.Width >> image.Height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255) return {};
    image.Pixels.resize(static_cast<std::size_t>(image.Width) * image.Height);
    for (auto& p : image.Pixels) {
        unsigned char rgb[3];
        in.read(reinterpret_cast<char*>(rgb), 3);
        p = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    }
    return image;
}

struct Rect {
    int X = 0, Y = 0, W = 0, H = 0;
};

// The visible windows with this exact title and client size.
std::optional<Rect> FindWindow(const std::string& title, int w, int h) {
    std::istringstream ids(Capture("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
    std::string id;
    while (ids >> id) {
        std::istringstream geometry(Capture("xdotool getwindowgeometry --shell " + id + " 2>/dev/null"));
        Rect r;
        std::string line;
        while (std::getline(geometry, line)) {
            if (line.rfind("X=", 0) == 0) r.X = std::atoi(line.c_str() + 2);
            if (line.rfind("Y=", 0) == 0) r.Y = std::atoi(line.c_str() + 2);
            if (line.rfind("WIDTH=", 0) == 0) r.W = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0) r.H = std::atoi(line.c_str() + 7);
        }
        if (r.W == w && r.H == h) return r;
    }
    return std::nullopt;
}

// Moves the pointer there in small steps, as a hand would, and clicks.
void ClickAt(int x, int y) {
    Shell("xdotool mousemove " + std::to_string(x - 3) + " " + std::to_string(y) + " sleep 0.05 " +
        "mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.05 click 1");
    std::this_thread::sleep_for(150ms);
}

void MoveTo(int x, int y) {
    Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

// Size of a clip or bitmap of the generated art beside the program.
OPoint3 ArtSize(const char* file, bool clip) {
    OGraph* g = clip ? static_cast<OGraph*>(new OClip()) : new OBitmap();
    g->LoadFile(file);
    const OPoint3 size = g->Size;
    g->Release();
    return size;
}

// The colour (0xRRGGBB) at the middle of each frame of a skin.
std::vector<std::uint32_t> SkinPalette(int skin) {
    auto* clip = new OClip();
    const std::string file = "CLP\\SKINS\\" + std::to_string(skin) + ".clp";
    clip->LoadFile(file.c_str());
    std::vector<std::uint32_t> out;
    for (OGraph* frame : clip->Frames) {
        const auto* b = dynamic_cast<OBitmap*>(frame);
        const BitmapData* d = b ? b->Data() : nullptr;
        if (!d) {
            out.push_back(0xFFFFFFFF);
            continue;
        }
        const int x = 17 - static_cast<int>(frame->Relative.x);
        const int y = 17 - static_cast<int>(frame->Relative.y);
        const int row = d->Height > 0 ? d->Height - 1 - y : y;
        const std::uint8_t* p = &d->Pixels[static_cast<std::size_t>(row) * d->Stride + 3 * x];
        out.push_back((p[2] << 16) | (p[1] << 8) | p[0]);
    }
    clip->Release();
    return out;
}

// Keys go to the focused window; the window manager focuses each new one.
void Keys(const std::string& keys) { Shell("xdotool key --delay 40 " + keys); }

// The cells of the block at `cell` on `board` (0 empty, 1 to 5 a colour; row
// by row from the top), ascending.
std::vector<int> BlockAt(const std::vector<int>& board, int cell) {
    Node node;
    std::copy(board.begin(), board.end(), node.Board);
    ClearVisitMarks();
    FloodBlock(node, cell, node.Board[cell]);
    ClearVisitMarks();
    std::vector<int> cells(node.Cells.begin(), node.Cells.end());
    std::sort(cells.begin(), cells.end());
    return cells;
}

// `board` after its block at `cell` is removed, as the rules remove it.
std::vector<int> AfterMove(const std::vector<int>& board, int cell) {
    Node node;
    std::copy(board.begin(), board.end(), node.Board);
    ClearVisitMarks();
    FloodBlock(node, cell, node.Board[cell]);
    RemoveCells(node);
    ClearVisitMarks();
    return std::vector<int>(std::begin(node.Board), std::end(node.Board));
}

// The colour of the solver's outline bars and of the bar under the board
// it writes on (0xRRGGBB).
constexpr std::uint32_t kGold = layout::SolverOutline;
constexpr std::uint32_t kSolverBar = layout::SolverBar;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        for (const char* tool : {"xdotool", "import"})
            if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0)
                GTEST_SKIP() << tool << " missing";
        program_ = BRIXEL_PROGRAM;
        headless::Reset();
        headless::SetExecutableDirectory(std::filesystem::path(program_).parent_path().string() + "/");
        button_ = ArtSize("CLP\\BUTTONS\\button.clp", true);
        previous_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("brixel-e2e-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + ProcessTag());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }

    void TearDown() override {
        Kill();
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Starts the program in the test's directory and waits for the game screen.
    // `audioFile`: where SDL's disk audio driver writes what the program
    // plays (in the test's directory); empty: sound goes nowhere.
    // `scale`: the window scale asked for through BRIXEL_SCALE, or, with
    // `fromDesktop`, the one the desktop's settings should give.
    void Start(const std::string& audioFile = "", int scale = 1, bool fromDesktop = false) {
        // The window of a program that has just ended may still be listed
        // for a moment; it must not be taken for the new one.
        ASSERT_TRUE(WaitWindow("Brixel", 800, 600, false).has_value()) << "an old game screen";
        scale_ = scale;
        ended_.clear();
        pid_ = fork();
        if (pid_ == 0) {
            AllowCore();
            if (audioFile.empty()) {
                setenv("SDL_AUDIODRIVER", "dummy", 1);
            } else {
                setenv("SDL_AUDIODRIVER", "disk", 1);
                setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
            }
            setenv("BRIXEL_SEED", "20261215", 1);
            if (fromDesktop)
                unsetenv("BRIXEL_SCALE");
            else
                setenv("BRIXEL_SCALE", std::to_string(scale).c_str(), 1);
            unsetenv("GDK_SCALE");
            execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::optional<Rect> game = WaitWindow("Brixel", 800 * scale, 600 * scale);
        ASSERT_TRUE(game.has_value()) << "no game screen";
        game_ = *game;
        // Leave the pointer where it highlights nothing.
        MoveTo(game_.X + 700 * scale, game_.Y + 250 * scale);
    }

    // In the forked child: a crash leaves a core file in the test's
    // directory where the system writes them to the working directory.
    static void AllowCore() {
        rlimit limit{};
        if (getrlimit(RLIMIT_CORE, &limit) == 0) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_CORE, &limit);
        }
    }

    // Whether the program still runs. Once it has ended it is reaped:
    // ended_ says how ("exited with status 1", "was killed by signal SEGV")
    // and exitCode_ holds its exit code, or -1 after a signal.
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        const pid_t got = waitpid(pid_, &status, WNOHANG);
        if (got == 0) return true;
        pid_ = -1;
        exitCode_ = -1;
        if (got < 0) {
            ended_ = "is gone (" + std::string(std::strerror(errno)) + ")";
        } else if (WIFEXITED(status)) {
            exitCode_ = WEXITSTATUS(status);
            ended_ = "exited with status " + std::to_string(exitCode_);
        } else {
            ended_ = "was killed by signal " + std::string(sigabbrev_np(WTERMSIG(status))) +
                     (WCOREDUMP(status) ? " (core dumped)" : "");
        }
        return false;
    }

    // For a failure message: how the program stands, the window tree, and
    // the stacks of its threads if it still runs or of the core it left.
    std::string Report() {
        const bool running = Running();
        std::string out = running ? "the program still runs"
                                  : "the program " + (ended_.empty() ? std::string("was not started") : ended_);
        out += "\n" + Capture("bash '" BRIXEL_E2E_REPORT "' '" + program_ + "' '" +
                              (running ? std::to_string(pid_) : "") + "' '" + dir_.string() + "' 2>&1");
        return out;
    }

    // Polls `done` until it holds or `limit` has passed; whether it held.
    // The program must keep running meanwhile: when it ends, or when `done`
    // never holds, the test fails with a report (see Report) naming `what`
    // it waited for.
    template <class Condition>
    bool WaitUntil(Condition done, std::chrono::seconds limit, const std::string& what = "a change") {
        const bool watched = pid_ > 0;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (watched && !Running()) {
                ADD_FAILURE() << "the program " << ended_ << " while the test waited for " << what << "\n"
                              << Report();
                return false;
            }
            if (std::chrono::steady_clock::now() >= end) {
                ADD_FAILURE() << "waited " << limit.count() << " s in vain for " << what << "\n" << Report();
                return false;
            }
            std::this_thread::sleep_for(30ms);
        }
        return true;
    }

    // Waits up to 20 s for a visible window with this title and client size
    // (or, with `present` false, for none to be left); its place.
    std::optional<Rect> WaitWindow(const std::string& title, int w, int h, bool present = true) {
        std::optional<Rect> found;
        const std::string what = (present ? "a " : "the end of the ") + std::to_string(w) + "x" + std::to_string(h) +
                                 " window named " + title;
        if (!WaitUntil([&] { return (found = FindWindow(title, w, h)).has_value() == present; }, 20s, what))
            return std::nullopt;
        return found ? found : Rect{};
    }

    // Waits up to 10 s for the program to end; its exit code, or -1 (ended
    // by a signal, or still running: the test fails with a report then).
    int WaitExit() {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (Running()) {
            if (std::chrono::steady_clock::now() >= end) {
                ADD_FAILURE() << "the program did not end within 10 s\n" << Report();
                return -1;
            }
            std::this_thread::sleep_for(100ms);
        }
        if (exitCode_ < 0) ADD_FAILURE() << "the program " << ended_;
        return exitCode_;
    }

    // Ends the program at once. It must still run: a program that has
    // ended by itself (a sanitizer's report ends it so) fails the test.
    void Kill() {
        if (pid_ <= 0) return;
        if (!Running()) {
            ADD_FAILURE() << "the program " << ended_ << " before the test ended it";
            return;
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // Cells as colour values 1 to 5 by the skin's frames (normal or
    // highlighted), 0 for anything else. With `lit`: whether each piece shows
    // its highlighted frame.
    std::vector<int> ReadBoard(const std::vector<std::uint32_t>& palette, std::vector<bool>* lit = nullptr) {
        const int side = (kBoardLeft + kPitch * kBoardSide) * scale_;
        const Image image = Screenshot(game_.X, game_.Y, side, side);
        std::vector<int> cells(kBoardSide * kBoardSide, 0);
        if (lit) lit->assign(cells.size(), false);
        for (int r = 0; r < kBoardSide; ++r)
            for (int c = 0; c < kBoardSide; ++c) {
                const std::uint32_t p = image.At((kBoardLeft + kPitch * c + 17) * scale_,
                                                 (kBoardTop + kPitch * r + 17) * scale_);
                for (std::size_t f = 0; f < palette.size(); ++f)
                    if (palette[f] == p) {
                        cells[r * kBoardSide + c] = static_cast<int>(f / 2) + 1;
                        if (lit) (*lit)[r * kBoardSide + c] = f % 2 == 1;
                    }
            }
        return cells;
    }

    // The cells with any gold outline pixel in their square, ascending.
    std::vector<int> GoldCells() {
        const int side = kBoardLeft + kPitch * kBoardSide;
        const Image image = Screenshot(game_.X, game_.Y, side, side);
        std::vector<int> cells;
        for (int cell = 0; cell < kBoardSide * kBoardSide; ++cell) {
            const int left = kBoardLeft + kPitch * (cell % kBoardSide), top = kBoardTop + kPitch * (cell / kBoardSide);
            bool gold = false;
            for (int y = top; y < top + kPitch && !gold; ++y)
                for (int x = left; x < left + kPitch && !gold; ++x) gold = image.At(x, y) == kGold;
            if (gold) cells.push_back(cell);
        }
        return cells;
    }

    // The right end of the first text line on the bar under the board (window
    // x), or -1 while the bar is hidden. Lines of different lengths end at
    // different places; the line is not read. The board number stands
    // right-aligned at the bar's right end (short for a small number): only
    // what lies left of x = 440 counts.
    int BarTextRight() {
        constexpr int kBarLeft = 142, kBarTop = 550, kTextEnd = 440;
        const Image image = Screenshot(game_.X + kBarLeft, game_.Y + kBarTop, kTextEnd - kBarLeft, 21);
        if (image.At(2, 2) != kSolverBar) return -1;
        int right = 0;
        for (int y = 1; y < image.Height; ++y)
            for (int x = 1; x < image.Width; ++x)
                if (image.At(x, y) != kSolverBar) right = std::max(right, kBarLeft + x);
        return right;
    }

    // Ctrl+G, the number typed over the selected one, Enter: that board is
    // shown in place of `shown`, as the rules deal it. Its cells.
    void DealNumbered(std::uint32_t number, const std::vector<std::uint32_t>& palette, const std::vector<int>& shown,
                      std::vector<int>& board) {
        Keys("ctrl+g");
        ASSERT_TRUE(WaitWindow("Dialog window", 400, 350).has_value()) << "no board number screen";
        Shell("xdotool type --delay 40 '" + std::to_string(number) + "'");
        Keys("Return");
        ASSERT_TRUE(WaitWindow("Dialog window", 400, 350, false).has_value()) << "the screen stays";
        // The window manager hands the keyboard back to the game in its own
        // time; keys sent before that go nowhere.
        ASSERT_TRUE(WaitUntil([] { return Capture("xdotool getactivewindow getwindowname 2>/dev/null") == "Brixel\n"; },
                              10s))
            << "the game did not get the keyboard back";
        const std::array<std::int8_t, BoardCells> cells = DealtBoard(number);
        board.assign(cells.begin(), cells.end());
        ASSERT_NE(board, shown);
        ASSERT_EQ(SettledBoard(palette, &shown), board);
    }

    // Starts the program and deals board `number` (its cells in `board`).
    void StartOnBoard(std::uint32_t number, const std::vector<std::uint32_t>& palette, std::vector<int>& board) {
        Start();
        ASSERT_TRUE(WaitFullBoard(palette)) << "the dealt board is not full";
        DealNumbered(number, palette, SettledBoard(palette), board);
    }

    // A line from `board` to the end of a "Simple" game, the one the solver
    // finds with a fixed position budget: the same line every run.
    static SolveResult ShortGame(const std::vector<int>& board) {
        SolveRequest request;
        std::copy(board.begin(), board.end(), request.Position.Board);
        request.Mode = GameMode::Simple;
        request.Budget.Nodes = 20000;
        return Solve(request);
    }

    // The board once nothing moves any more: the same reading for at least
    // 300 ms, several ticks (pieces fade and fall a step every tick, 1/12 s,
    // and a loaded machine may stretch a tick), so that two readings within
    // one animation step are not taken for the end. With `before`, the
    // readings start counting once the board differs from it.
    std::vector<int> SettledBoard(const std::vector<std::uint32_t>& palette,
                                  const std::vector<int>* before = nullptr) {
        std::vector<int> last = ReadBoard(palette);
        for (int i = 0; before && last == *before && i < 40; ++i) last = ReadBoard(palette);
        int unchanged = 0;
        for (int i = 0; i < 200 && unchanged < 5; ++i) {
            std::this_thread::sleep_for(60ms);
            std::vector<int> now = ReadBoard(palette);
            if (now == last) {
                ++unchanged;
            } else {
                unchanged = 0;
                last = std::move(now);
            }
        }
        return last;
    }

    // The pointer enters the "New" button a few times (its hover sound) and
    // leaves it again.
    void HoverNewButton() {
        for (int i = 0; i < 3; ++i) {
            MoveTo(game_.X + 700, game_.Y + 250);
            std::this_thread::sleep_for(100ms);
            MoveTo(game_.X + 556 + static_cast<int>(button_.x / 2) - 2, game_.Y + 32 + 10);
            MoveTo(game_.X + 556 + static_cast<int>(button_.x / 2), game_.Y + 32 + 10);
            std::this_thread::sleep_for(400ms);
        }
        MoveTo(game_.X + 700, game_.Y + 250);
    }

    // Whether the disk audio output holds anything but silence.
    static bool Heard(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return raw.find_first_not_of('\0') != std::string::npos;
    }

    // Share of the label's drawn pixels (those not of its key colour, black)
    // that the game screen (or `window`) shows where the label is centred on
    // (x, y).
    double LabelShown(const char* file, double x, double y, const Rect* window = nullptr) {
        const Rect& in = window ? *window : game_;
        auto* label = new OBitmap();
        label->LoadFile(file);
        const BitmapData* d = label->Data();
        double share = 0;
        if (d) {
            const int w = d->Width, h = std::abs(d->Height);
            const int left = RoundPixel(x - w / 2.0), top = RoundPixel(y - h / 2.0);
            const Image image = Screenshot(in.X + left, in.Y + top, w, h);
            int drawn = 0, same = 0;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    const int row = d->Height > 0 ? h - 1 - j : j;
                    const std::uint8_t* p = &d->Pixels[static_cast<std::size_t>(row) * d->Stride + 3 * i];
                    const std::uint32_t rgb = (p[2] << 16) | (p[1] << 8) | p[0];
                    if (rgb == 0) continue;
                    ++drawn;
                    if (image.At(i, j) == rgb) ++same;
                }
            share = drawn ? static_cast<double>(same) / drawn : 0;
        }
        label->Release();
        return share;
    }

    // Waits up to 10 s for every cell to show a piece of the skin; on failure
    // the screen is kept as /tmp/brixel-e2e-<test>.png for a look.
    bool WaitFullBoard(const std::vector<std::uint32_t>& palette) {
        if (WaitUntil([&] {
                const std::vector<int> board = ReadBoard(palette);
                return std::count(board.begin(), board.end(), 0) == 0;
            }, 10s, "a full board"))
            return true;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::system(("import -window root /tmp/brixel-e2e-" + name + ".png").c_str());
        return false;
    }

    // A cell of a block of two or more, or -1. The lowest found first: the
    // fewer rows above it, the shorter the pieces' fall.
    static int RemovableCell(const std::vector<int>& cells) {
        for (int i = kBoardSide * kBoardSide - 1; i >= 0; --i) {
            if (cells[i] == 0) continue;
            const int r = i / kBoardSide, c = i % kBoardSide;
            if ((c > 0 && cells[i - 1] == cells[i]) || (r > 0 && cells[i - kBoardSide] == cells[i]))
                return i;
        }
        return -1;
    }

    void ClickGame(double x, double y) {
        ClickAt(game_.X + static_cast<int>(x), game_.Y + static_cast<int>(y));
    }
    void ClickButtonAt(const Rect& window, double left, double top, const OPoint3& size) {
        ClickAt(window.X + static_cast<int>(left + size.x / 2),
                window.Y + static_cast<int>(top + size.y / 2));
    }
    // The left and right buttons of a dialog's bottom pair.
    void ClickPair(const Rect& dialog, bool left) {
        ClickButtonAt(dialog, left ? dialog.W / 2.0 - button_.x - 10 : dialog.W / 2.0 + 10,
                      dialog.H - button_.y - 14, button_);
    }

    // Close, then Yes: the program must end with code 0.
    // At the window scale, so the positions are the 1x ones times it.
    void Quit() {
        const int k = scale_;
        const OPoint3 close = ArtSize("CLP\\BUTTONS\\close.clp", true);
        ClickAt(game_.X + static_cast<int>(k * (800 - close.x - 6 + close.x / 2)),
                game_.Y + static_cast<int>(k * (6 + close.y / 2)));
        std::optional<Rect> question = WaitWindow("Dialog window", 400 * k, 350 * k);
        ASSERT_TRUE(question.has_value()) << "no quit question";
        ClickAt(question->X + static_cast<int>(k * (200 - 10 - button_.x / 2)),
                question->Y + static_cast<int>(k * (350 - 14 - button_.y / 2)));
        EXPECT_EQ(WaitExit(), 0);
    }

    // Once the answered result screen has closed, "table.dat" holds one
    // record of a "Simple" game with points, under this name. The record is
    // on disk by then: the program is killed at once.
    void ExpectTheOnlyRecord(const std::string& name) {
        ASSERT_TRUE(WaitWindow("Dialog window", 400, 350, false).has_value())
            << "result stays open";
        Kill();
        TScoresTable table;
        table.Load("table.dat");
        ASSERT_EQ(table.AllRecords().size(), 1u);
        const auto& [score, rec] = *table.AllRecords().begin();
        EXPECT_EQ(rec.name, name);
        EXPECT_EQ(rec.mode, "2");
        EXPECT_GT(score, 0);
    }

    std::string program_;
    pid_t pid_ = -1;
    std::string ended_;
    int exitCode_ = -1;
    int scale_ = 1;
    Rect game_;
    OPoint3 button_;
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

TEST_F(ProgramTest, AWholeGameIsStoredAndListed) {
    Start();
    const std::vector<std::uint32_t> palette = SkinPalette(6);
    ASSERT_TRUE(WaitFullBoard(palette)) << "the dealt board is not full";
    std::vector<int> board = SettledBoard(palette);
    int moves = 0;
    for (int cell = RemovableCell(board); cell >= 0 && moves < 200; cell = RemovableCell(board)) {
        ClickGame(kBoardLeft + kPitch * (cell % kBoardSide) + 17,
                  kBoardTop + kPitch * (cell / kBoardSide) + 17);
        MoveTo(game_.X + 700, game_.Y + 250);
        std::vector<int> after = SettledBoard(palette, &board);
        ASSERT_NE(after, board) << "a click on cell " << cell << " removed nothing";
        board = std::move(after);
        ++moves;
    }
    ASSERT_GT(moves, 0);

    // The next pointer move over the finished game opens the result screen.
    MoveTo(game_.X + 300, game_.Y + 300);
    MoveTo(game_.X + 310, game_.Y + 300);
    std::optional<Rect> result = WaitWindow("Dialog window", 400, 350);
    ASSERT_TRUE(result.has_value()) << "no result screen";
    const OPoint3 label = ArtSize("CLP\\LABELS\\yourname.bmp", false);
    const OPoint3 field = ArtSize("CLP\\EDIT\\edit.clp", true);
    ClickAt(result->X + 200, result->Y + static_cast<int>(160 + label.y / 2 + 5 + field.y / 2));
    Shell("xdotool key End "
        "BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
        "BackSpace BackSpace BackSpace BackSpace");
    Shell("xdotool type --delay 40 'Eve Tester'");
    ClickPair(*result, true);
    ExpectTheOnlyRecord("Eve Tester");

    // At the next start Scores lists it: the first row holds text in the
    // list's colour, the second none.
    Start();
    ClickButtonAt(game_, 664, 128, button_);
    std::optional<Rect> scores = WaitWindow("Dialog window", 450, 500);
    ASSERT_TRUE(scores.has_value()) << "no top-ten screen";
    std::this_thread::sleep_for(300ms);
    const Image list = Screenshot(scores->X, scores->Y, 450, 500);
    auto inkInRow = [&list](int row) {
        int n = 0;
        for (int y = 100 + 33 * row - 12; y < 100 + 33 * row + 12; ++y)
            for (int x = 170 - 83; x < 318 + 48; ++x) {
                const std::uint32_t p = list.At(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (r < 60 && g < 60 && b > 150) ++n;
            }
        return n;
    };
    EXPECT_GT(inkInRow(0), 20);
    EXPECT_EQ(inkInRow(1), 0);
    ClickButtonAt(*scores, (450 - button_.x) / 2 - button_.x - 10, 500 - button_.y - 14, button_);
    ASSERT_TRUE(WaitWindow("Dialog window", 450, 500, false).has_value());
    Quit();
}

TEST_F(ProgramTest, AWholeGameFromTheKeyboardAloneIsStored) {
    // Start parks the pointer; from here on only keys.
    Start();
    const std::vector<std::uint32_t> palette = SkinPalette(6);
    ASSERT_TRUE(WaitFullBoard(palette)) << "the dealt board is not full";
    std::vector<int> board = SettledBoard(palette);
    Keys("Right");  // shows the cursor in the middle of the board
    int column = kBoardSide / 2, row = kBoardSide / 2;
    int moves = 0;
    for (int cell = RemovableCell(board); cell >= 0 && moves < 200; cell = RemovableCell(board)) {
        std::string path;
        for (; column < cell % kBoardSide; ++column) path += "Right ";
        for (; column > cell % kBoardSide; --column) path += "Left ";
        for (; row < cell / kBoardSide; ++row) path += "Down ";
        for (; row > cell / kBoardSide; --row) path += "Up ";
        Keys(path + (moves % 2 ? "Return" : "space"));
        std::vector<int> after = SettledBoard(palette, &board);
        ASSERT_NE(after, board) << "the keys removed nothing at cell " << cell;
        board = std::move(after);
        ++moves;
    }
    ASSERT_GT(moves, 0);

    // The next key opens the result screen with the suggested name
    // selected: typing replaces it and Enter stores the record.
    Keys("Down");
    ASSERT_TRUE(WaitWindow("Dialog window", 400, 350).has_value()) << "no result screen";
    std::this_thread::sleep_for(300ms);
    Shell("xdotool type --delay 40 'Kay Board'");
    Keys("Return");
    ExpectTheOnlyRecord("Kay Board");
}

// Games played in all modes, as "stats.dat" holds them.
std::uint32_t GamesPlayed() {
    std::ostringstream report;
    const PlayerStatistics stats = LoadStatistics(StatisticsFile, FileKey(), report);
    EXPECT_EQ(report.str(), "");
    std::uint32_t played = 0;
    for (const ModeStatistics& m : stats.Modes) played += m.Played;
    return played;
}

TEST_F(ProgramTest, ANumberedBoardIsDealtCopiedAndCountedAcrossARestart) {
    if (std::system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "xclip missing";
    Start();
    const std::vector<std::uint32_t> palette = SkinPalette(6);
    ASSERT_TRUE(WaitFullBoard(palette)) << "the dealt board is not full";
    const std::vector<int> dealt = SettledBoard(palette);

    // Ctrl+G, the number typed over the selected one, Enter: that board.
    constexpr std::uint32_t kNumber = 1234567;
    std::vector<int> expected;
    DealNumbered(kNumber, palette, dealt, expected);
    if (HasFatalFailure()) return;

    // A number out of range is refused in the screen; Escape keeps the game.
    Keys("ctrl+g");
    ASSERT_TRUE(WaitWindow("Dialog window", 400, 350).has_value());
    Keys("BackSpace 0 Return");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(FindWindow("Dialog window", 400, 350).has_value()) << "the bad number was taken";
    Keys("Escape");
    ASSERT_TRUE(WaitWindow("Dialog window", 400, 350, false).has_value());
    EXPECT_EQ(SettledBoard(palette), expected);

    // Ctrl+C puts the board on the X clipboard.
    Keys("ctrl+c");
    std::string clip;
    for (int i = 0; i < 20 && clip.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        clip = Capture("timeout 5 xclip -o -selection clipboard 2>/dev/null");
    }
    EXPECT_EQ(clip, "Brixel board " + std::to_string(kNumber));

    // A removed block makes a played game; the count survives quitting and
    // the next program counts on from it.
    for (std::uint32_t expectedPlayed = 1; expectedPlayed <= 2; ++expectedPlayed) {
        SCOPED_TRACE(expectedPlayed);
        if (expectedPlayed == 2) {
            Start();
            ASSERT_TRUE(WaitFullBoard(palette));
        }
        const std::vector<int> board = SettledBoard(palette);
        const int cell = RemovableCell(board);
        ASSERT_GE(cell, 0);
        ClickGame(kBoardLeft + kPitch * (cell % kBoardSide) + 17, kBoardTop + kPitch * (cell / kBoardSide) + 17);
        MoveTo(game_.X + 700, game_.Y + 250);
        ASSERT_NE(SettledBoard(palette, &board), board);
        Quit();
        EXPECT_EQ(GamesPlayed(), expectedPlayed);
    }
}

TEST_F(ProgramTest, AHintOutlinesAWholeBlockInGoldAndThatBlockCanBeRemoved) {
    Start();
    const std::vector<std::uint32_t> palette = SkinPalette(6);
    ASSERT_TRUE(WaitFullBoard(palette)) << "the dealt board is not full";
    std::vector<int> board;
    DealNumbered(1234567, palette, SettledBoard(palette), board);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(GoldCells().empty()) << "an outline before any hint";

    Keys("h");
    std::vector<int> gold;
    ASSERT_TRUE(WaitUntil([&] { return !(gold = GoldCells()).empty(); }, 20s)) << "no gold outline";
    // The outline runs round one whole block of two or more: exactly the
    // cells of that block with a side on its border carry gold.
    const std::vector<int> block = BlockAt(board, gold.front());
    ASSERT_GE(block.size(), 2u);
    std::vector<int> border;
    const auto in = [&block](int column, int row) {
        return column >= 0 && column < kBoardSide && row >= 0 && row < kBoardSide &&
               std::binary_search(block.begin(), block.end(), row * kBoardSide + column);
    };
    for (int cell : block) {
        const int column = cell % kBoardSide, row = cell / kBoardSide;
        if (!in(column - 1, row) || !in(column + 1, row) || !in(column, row - 1) || !in(column, row + 1))
            border.push_back(cell);
    }
    EXPECT_EQ(gold, border);
    EXPECT_GE(BarTextRight(), 0) << "the bar does not count the hint";

    // A click inside the outline removes that block as the rules do, and the
    // outline goes with it.
    const int cell = gold.front();
    ClickGame(kBoardLeft + kPitch * (cell % kBoardSide) + 17, kBoardTop + kPitch * (cell / kBoardSide) + 17);
    MoveTo(game_.X + 700, game_.Y + 250);
    EXPECT_EQ(SettledBoard(palette, &board), AfterMove(board, cell));
    EXPECT_TRUE(GoldCells().empty()) << "the outline outlived its block";
}

// A short "Simple" game played to its end along a line the solver finds with
// a fixed position budget (the same line every run): the par is searched and
// shown, and the review steps through the game's positions.
TEST_F(ProgramTest, AFinishedGameShowsItsParAndItsReviewStepsThroughItsPositions) {
    const std::vector<std::uint32_t> palette = SkinPalette(6);
    std::vector<int> board;
    StartOnBoard(277, palette, board);
    if (HasFatalFailure()) return;

    const SolveResult line = ShortGame(board);
    ASSERT_GE(line.Line.size(), 2u);
    std::vector<std::vector<int>> positions = {board};
    for (int cell : line.Line) positions.push_back(AfterMove(positions.back(), cell));
    ASSERT_LT(RemovableCell(positions.back()), 0) << "the line does not end the game";

    // Each click waits for the board of its move and for the block under the
    // pointer to light up: the game takes input again once it does.
    const std::size_t moves = line.Line.size();
    for (std::size_t i = 0; i < moves; ++i) {
        SCOPED_TRACE("move " + std::to_string(i + 1) + " of " + std::to_string(moves));
        const int cell = line.Line[i];
        const int x = kBoardLeft + kPitch * (cell % kBoardSide) + 17, y = kBoardTop + kPitch * (cell / kBoardSide) + 17;
        MoveTo(game_.X + x, game_.Y + y);
        std::vector<bool> lit;
        ASSERT_TRUE(WaitUntil([&] { return ReadBoard(palette, &lit) == positions[i] && lit[cell]; }, 20s));
        ClickGame(x, y);
    }
    ASSERT_TRUE(WaitUntil([&] { return ReadBoard(palette) == positions.back(); }, 20s)) << "the game did not end";

    // The par's search writes its progress on the bar; the par's own line,
    // written once the search is done, is longer: it ends some 50 pixels
    // right of the progress line.
    int progress = -1;
    ASSERT_TRUE(WaitUntil([&] { return (progress = BarTextRight()) >= 0; }, 20s)) << "no par search";
    MoveTo(game_.X + 300, game_.Y + 300);
    MoveTo(game_.X + 310, game_.Y + 300);
    ASSERT_TRUE(WaitWindow("Dialog window", 400, 350).has_value()) << "no result screen";
    Keys("Return");
    ASSERT_TRUE(WaitWindow("Dialog window", 400, 350, false).has_value()) << "result stays open";
    MoveTo(game_.X + 700, game_.Y + 250);
    int right = -1;
    ASSERT_TRUE(WaitUntil([&] { right = BarTextRight(); return right > progress + 15; }, 20s))
        << "no par line after the search: the progress line ends at x " << progress << ", the last line at " << right;

    // R: the review searches every position, then shows the board before one
    // of the moves; Left and Right step to the neighbouring positions.
    Keys("r");
    std::size_t at = moves;
    ASSERT_TRUE(WaitUntil([&] {
        const auto it = std::find(positions.begin(), positions.end() - 1, ReadBoard(palette));
        at = static_cast<std::size_t>(it - positions.begin());
        return at < moves;
    }, 30s)) << "no review";
    const bool forward = at + 1 < moves;
    const std::size_t next = forward ? at + 1 : at - 1;
    Keys(forward ? "Right" : "Left");
    EXPECT_TRUE(WaitUntil([&] { return ReadBoard(palette) == positions[next]; }, 10s)) << "no step from " << at;
    Keys(forward ? "Left" : "Right");
    EXPECT_TRUE(WaitUntil([&] { return ReadBoard(palette) == positions[at]; }, 10s)) << "no step back to " << at;
    // Escape: the finished board again.
    Keys("Escape");
    EXPECT_TRUE(WaitUntil([&] { return ReadBoard(palette) == positions.back(); }, 10s)) << "the review stays";
}

TEST_F(ProgramTest, AtScaleTwoTheGameScreenIsItsPictureDoubledAndPlaysAtDoubledPositions) {
    int screenWidth = 0, screenHeight = 0;
    std::istringstream(Capture("xdotool getdisplaygeometry")) >> screenWidth >> screenHeight;
    if (screenWidth < 1600 || screenHeight < 1200) GTEST_SKIP() << "the screen is too small";
    const std::vector<std::uint32_t> palette = SkinPalette(6);

    Start();
    ASSERT_TRUE(WaitFullBoard(palette));
    SettledBoard(palette);
    const Image single = Screenshot(game_.X, game_.Y, 800, 600);
    const std::vector<int> dealt = ReadBoard(palette);
    Quit();

    Start("", 2);
    ASSERT_TRUE(WaitFullBoard(palette));
    ASSERT_EQ(SettledBoard(palette), dealt);
    const Image doubled = Screenshot(game_.X, game_.Y, 1600, 1200);
    ASSERT_EQ(doubled.Width, 1600);
    int differ = 0;
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            if (doubled.At(x, y) != single.At(x / 2, y / 2)) ++differ;
    EXPECT_EQ(differ, 0) << "pixels that are not their 1x pixel doubled";

    // A click at the doubled centre of a cell removes that cell's block.
    const int cell = RemovableCell(dealt);
    ASSERT_GE(cell, 0);
    ClickGame(2 * (kBoardLeft + kPitch * (cell % kBoardSide) + 17),
              2 * (kBoardTop + kPitch * (cell / kBoardSide) + 17));
    MoveTo(game_.X + 1400, game_.Y + 500);
    const std::vector<int> after = SettledBoard(palette, &dealt);
    EXPECT_NE(after, dealt);
    const auto pieces = [](const std::vector<int>& b) { return b.size() - std::count(b.begin(), b.end(), 0); };
    EXPECT_LE(pieces(after) + 2, pieces(dealt)) << "no block of two or more went";
    // Quitting through the doubled close button and Yes works as at 1x.
    Quit();
}

TEST_F(ProgramTest, A192DpiDesktopGetsTheDoubledWindow) {
    int screenWidth = 0, screenHeight = 0;
    std::istringstream(Capture("xdotool getdisplaygeometry")) >> screenWidth >> screenHeight;
    if (screenWidth < 1600 || screenHeight < 1200) GTEST_SKIP() << "the screen is too small";
    if (std::system("command -v xprop >/dev/null") != 0) GTEST_SKIP() << "xprop missing";
    // The desktop's font resolution, as desktops publish it for their scale
    // setting; removed again whatever happens below.
    Shell("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t192\n'");
    struct Restore {
        ~Restore() { std::system("xprop -root -remove RESOURCE_MANAGER"); }
    } restore;
    Start("", 2, true);
    Quit();
}

// The intro window fades in from black at once: its first ticks never wait
// for a tick thread that looked before the window joined it. Each start is
// timed from the program's "intro presented" line (BRIXEL_TIMING) to the start
// of the last screenshot of the window that is still black: the window was
// black then, whatever the screenshots cost (hundreds of milliseconds each on
// a loaded machine, which timing the first coloured one would count against
// the program). A start that waits for such a thread stays black for a
// second, and screenshots taken every 100 to 200 ms find it black after half
// of one.
TEST_F(ProgramTest, TheIntroFadesInAtOnceWithAndWithoutSavedSettings) {
    using Clock = std::chrono::system_clock;
    const auto msNow = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   Clock::now().time_since_epoch())
            .count();
    };
    for (int run = 0; run < 6; ++run) {
        const bool saved = run % 2 == 1;
        SCOPED_TRACE(std::string(saved ? "with" : "without") + " state.dat, run " +
                     std::to_string(run));
        std::filesystem::remove(dir_ / "state.dat");
        if (saved) {
            SaveSettings();
            ASSERT_TRUE(std::filesystem::exists(dir_ / "state.dat"));
        }
        ASSERT_TRUE(WaitWindow("Brixel", 400, 400, false).has_value()) << "an old intro";
        const std::filesystem::path timing = dir_ / "timing.txt";
        ended_.clear();
        pid_ = fork();
        if (pid_ == 0) {
            AllowCore();
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("BRIXEL_TIMING", "1", 1);
            setenv("BRIXEL_SCALE", "1", 1);
            if (!std::freopen(timing.c_str(), "w", stderr)) _exit(126);
            execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::optional<Rect> intro = WaitWindow("Brixel", 400, 400);
        ASSERT_TRUE(intro.has_value()) << "no intro";
        bool coloured = false;
        long long lastBlack = 0;
        for (int i = 0; i < 100 && !coloured; ++i) {
            const long long started = msNow();
            const Image shot = Screenshot(intro->X, intro->Y, intro->W, intro->H);
            coloured = std::any_of(shot.Pixels.begin(), shot.Pixels.end(),
                                   [](std::uint32_t p) { return p != 0; });
            if (!coloured) lastBlack = started;
        }
        ASSERT_TRUE(coloured) << "the intro stayed black";
        std::ifstream in(timing);
        std::string word1, word2;
        long long presented = 0;
        in >> word1 >> word2 >> presented;
        ASSERT_EQ(word2, "presented");
        // The first fade step is due 40 ms after the first frame.
        if (lastBlack != 0) {
            EXPECT_LT(lastBlack - presented, 500);
        }
        Kill();
    }
}

TEST_F(ProgramTest, OptionsAndModeAreStoredOnQuitAndInEffectAtTheNextStart) {
    Start((dir_ / "first.raw").string());
    ASSERT_TRUE(WaitFullBoard(SkinPalette(6)));
    HoverNewButton();  // heard: sound is on

    ClickButtonAt(game_, 618, 80, button_);
    std::optional<Rect> options = WaitWindow("Dialog window", 400, 500);
    ASSERT_TRUE(options.has_value()) << "no options screen";
    const OPoint3 wide = ArtSize("CLP\\BUTTONS\\widebtn.clp", true);
    ClickButtonAt(*options, (400 - wide.x) / 2, 75, wide);  // sound off
    const OPoint3 box = ArtSize("CLP\\BUTTONS\\check1.clp", true);
    ClickButtonAt(*options, 90 - 35, 130 + 42 * 3 + (35 - box.y) / 2, box);  // skin 3
    ClickPair(*options, true);
    ASSERT_TRUE(WaitWindow("Dialog window", 400, 500, false).has_value());
    MoveTo(game_.X + 700, game_.Y + 250);
    EXPECT_TRUE(WaitFullBoard(SkinPalette(3))) << "the board is not in skin 3";

    // Mode: "Simple" -> "Advanced" -> "Computer".
    ClickButtonAt(game_, layout::ModeButton.X, layout::ModeButton.Y, wide);
    ClickButtonAt(game_, layout::ModeButton.X, layout::ModeButton.Y, wide);
    Quit();

    ApplySettingsText(TScoresTable().ReadProtected("state.dat"));
    EXPECT_EQ(SettingsText(), "3\t3\t0\t");

    EXPECT_TRUE(Heard((dir_ / "first.raw").string())) << "no sound while it was on";

    Start((dir_ / "second.raw").string());
    EXPECT_TRUE(WaitFullBoard(SkinPalette(3))) << "the skin was not kept";
    const auto shown = [this](const char* file, layout::Place at) { return LabelShown(file, at.X, at.Y); };
    EXPECT_GT(shown("CLP\\LABELS\\y_score.bmp", layout::ScoreLabel), 0.98) << "not in Computer mode";
    EXPECT_GT(shown("CLP\\LABELS\\c_score.bmp", layout::PointsLabel), 0.98) << "not in Computer mode";
    EXPECT_LT(shown("CLP\\LABELS\\score.bmp", layout::ScoreLabel), 0.9) << "the other modes' label";
    HoverNewButton();
    Quit();
    EXPECT_FALSE(Heard((dir_ / "second.raw").string())) << "sound was switched off";
}

// The result screen of a game played with a hint, and what "Computer" mode
// tells the player: the sizes it may remove, and who won.

// With KEEP_SCREENS=DIR the window's picture is kept there as NAME.png.
void KeepScreen(const Rect& window, const std::string& name) {
    const char* dir = std::getenv("KEEP_SCREENS");
    if (!dir || !*dir) return;
    std::system(("import -window root -crop " + std::to_string(window.W) + "x" + std::to_string(window.H) + "+" +
                 std::to_string(window.X) + "+" + std::to_string(window.Y) + " +repage '" + dir + "/" + name +
                 ".png'")
                    .c_str());
}

// The width of a line in Arial of this height and weight, as the game's
// text service measures it.
int LineWidth(const std::string& text, int height, int weight) {
    FontSpec font;
    font.Height = height;
    font.Weight = weight;
    platform::TextExtent extent;
    platform::MeasureText(text, font, extent);
    return extent.Width;
}

// The first and last column of `image` holding a pixel that `ink` accepts;
// (-1, -1) when none does.
template <class Ink>
std::pair<int, int> InkSpan(const Image& image, Ink ink) {
    int left = -1, right = -1;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            if (ink(image.At(x, y))) {
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
            }
    return {left, right};
}

bool DarkInk(std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300; }
// The result screen's orange lines (0xFF6400) on its pale card.
bool OrangeInk(std::uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 180 && (p & 0xFF) < 120; }

// Pixels darker than the screens' pale cards and backgrounds: text, the
// outlines of buttons and fields.
int DarkPixels(const Rect& window, int x, int y, int w, int h) {
    const Image image = Screenshot(window.X + x, window.Y + y, w, h);
    return static_cast<int>(std::count_if(image.Pixels.begin(), image.Pixels.end(), [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 450;
    }));
}

// The centre and the width of the orange ink in the rows y - 8 to y + 8 of
// the result screen; a width of 0 when there is none.
std::pair<double, int> OrangeLine(const Rect& result, int y) {
    const auto [left, right] = InkSpan(Screenshot(result.X, result.Y + y - 8, 400, 17), OrangeInk);
    if (left < 0) return {0, 0};
    return {(left + right) / 2.0, right - left + 1};
}

// The pointer moves over the board, as a player's hand would, until the
// finished game's result screen opens: the game ends once its last removal
// has been shown, a little after the board is seen in its last position.
// The result screen once it has drawn itself; none within 20 s.
std::optional<Rect> PointUntilTheResult(const Rect& game) {
    for (int i = 0; i < 100; ++i) {
        MoveTo(game.X + 300 + 10 * (i % 2), game.Y + 300);
        if (std::optional<Rect> result = FindWindow("Dialog window", 400, 350)) {
            std::this_thread::sleep_for(500ms);
            return result;
        }
        std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
}

// Nothing stored in "table.dat" (which may not even exist).
void ExpectNoRecords() {
    TScoresTable table;
    table.Load("table.dat");
    EXPECT_TRUE(table.AllRecords().empty());
}

TEST_F(ProgramTest, AGameWithAHintEndsOnAScreenThatStoresNothingAndHasOneOk) {
    const std::vector<std::uint32_t> palette = SkinPalette(6);
    std::vector<int> board;
    StartOnBoard(277, palette, board);
    if (HasFatalFailure()) return;
    Keys("h");
    ASSERT_TRUE(WaitUntil([&] { return !GoldCells().empty(); }, 20s)) << "no hint";
    // Undo (no move yet) and Hint (one shown) cannot act: both look unavailable.
    KeepScreen(game_, "simple_hint_shown");

    const SolveResult line = ShortGame(board);
    std::vector<int> position = board;
    for (std::size_t i = 0; i < line.Line.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i + 1));
        const int cell = line.Line[i];
        const int x = kBoardLeft + kPitch * (cell % kBoardSide) + 17, y = kBoardTop + kPitch * (cell / kBoardSide) + 17;
        MoveTo(game_.X + x, game_.Y + y);
        std::vector<bool> lit;
        ASSERT_TRUE(WaitUntil([&] { return ReadBoard(palette, &lit) == position && lit[cell]; }, 20s));
        ClickGame(x, y);
        position = AfterMove(position, cell);
    }
    ASSERT_LT(RemovableCell(position), 0) << "the line does not end the game";
    ASSERT_TRUE(WaitUntil([&] { return ReadBoard(palette) == position; }, 20s)) << "the game did not end";
    const std::optional<Rect> result = PointUntilTheResult(game_);
    ASSERT_TRUE(result.has_value()) << "no result screen";
    KeepScreen(*result, "result_hinted");

    // The line under the score, centred; the card where the name and Cancel
    // would be shows nothing but the background; one Ok in the middle.
    const auto [centre, width] = OrangeLine(*result, 175);
    EXPECT_NEAR(centre, 200, 3);
    EXPECT_NEAR(width, LineWidth("Not entered in the records: a hint was used", 16, 700), 4);
    // The label's pixels that happen to match the card stay: half of them.
    EXPECT_LT(LabelShown("CLP\\LABELS\\congrat.bmp", 200, 50, &*result), 0.8) << "a congratulation";
    const int bw = static_cast<int>(button_.x), bh = static_cast<int>(button_.y), top = 350 - bh - 14;
    // Right of the centred Ok, where Cancel stands beside Ok otherwise.
    EXPECT_EQ(DarkPixels(*result, 200 + bw / 2 + 2, top, 10 + bw / 2 - 2, bh), 0) << "a Cancel button";
    // Where the name field would be, down to the Share button (from y 222).
    EXPECT_EQ(DarkPixels(*result, 60, 190, 280, 30), 0) << "a name field";
    EXPECT_GT(DarkPixels(*result, 40, 222, bw, bh), 50) << "no Share button";
    EXPECT_GT(DarkPixels(*result, 200 - bw / 2, top, bw, bh), 50) << "no Ok in the middle";

    // Escape closes it like Ok, and nothing is stored.
    Keys("Escape");
    ASSERT_TRUE(WaitWindow("Dialog window", 400, 350, false).has_value()) << "the result screen stays";
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    ExpectNoRecords();
}

// A whole "Computer" game on the fixed deal, the player ending each of its
// turns as soon as it may: at each of its turns the line under the board
// names the sizes the rules allow, worked out here from the board as seen;
// the computer wins, and its result screen says so without congratulating.
TEST_F(ProgramTest, AComputerGameNamesTheAllowedSizesAndALossSaysTheComputerWon) {
    shared::GameMode = GameMode::Computer;
    ASSERT_TRUE(SaveSettings().Saved());
    Start();
    const std::vector<std::uint32_t> palette = SkinPalette(6);
    ASSERT_TRUE(WaitFullBoard(palette)) << "the dealt board is not full";
    std::vector<int> board = SettledBoard(palette);
    const auto pieces = [](const std::vector<int>& b) {
        return static_cast<int>(b.size() - std::count(b.begin(), b.end(), 0));
    };
    // The smallest block within [from, to], lowest cell first; -1 if none.
    const auto smallest = [](const std::vector<int>& b, int from, int to, int& size) {
        int found = -1;
        size = 0;
        for (int cell = kBoardSide * kBoardSide - 1; cell >= 0; --cell) {
            if (b[cell] == 0) continue;
            const int n = static_cast<int>(BlockAt(b, cell).size());
            if (n >= from && n <= to && (found < 0 || n < size)) {
                found = cell;
                size = n;
            }
        }
        return found;
    };
    // The player's choice: the smallest block within [from, to] after which
    // no larger one fits, so that its turn ends at once; else the smallest.
    const auto shortestTurn = [&smallest](const std::vector<int>& b, int from, int to, int& size) {
        for (int n = from; n <= to; ++n)
            for (int cell = kBoardSide * kBoardSide - 1; cell >= 0; --cell) {
                if (b[cell] == 0 || static_cast<int>(BlockAt(b, cell).size()) != n) continue;
                int next = 0;
                if (smallest(AfterMove(b, cell), n + 1, to, next) < 0) {
                    size = n;
                    return cell;
                }
            }
        return smallest(b, from, to, size);
    };
    // The line under the board: its left end, as far left of the board's
    // right edge as the expected text is wide.
    constexpr int kRight = kBoardLeft + kPitch * kBoardSide;
    const auto footerLeft = [&] {
        constexpr int kFrom = static_cast<int>(layout::FooterSwatchesRight) + 1;
        const int left = InkSpan(Screenshot(game_.X + kFrom, game_.Y + 576, kRight - kFrom, 20), DarkInk).first;
        return left < 0 ? -1 : kFrom + left;
    };

    const auto sizes = [](int from, int to) {
        return "blocks of " + std::to_string(from) + (from == to ? "" : " to " + std::to_string(to));
    };
    const auto footerShows = [&](const std::string& text) {
        return std::abs(footerLeft() - (kRight - LineWidth(text, 16, 700))) <= 3;
    };
    // The points of the computer's removals that turn `b` into `seen`, found
    // by search: a run of strictly growing blocks within [from, to] after
    // which none larger fits (the end of its turn); -1 when none does.
    std::function<int(const std::vector<int>&, int, int, const std::vector<int>&)> computerRun =
        [&](const std::vector<int>& b, int from, int to, const std::vector<int>& seen) {
            int next = 0;
            if (b == seen) return smallest(b, from, to, next) < 0 ? 0 : -1;
            const int missing = pieces(b) - pieces(seen);
            for (int cell = 0; cell < kBoardSide * kBoardSide; ++cell) {
                if (b[cell] == 0) continue;
                const std::vector<int> block = BlockAt(b, cell);
                const int n = static_cast<int>(block.size());
                if (block.front() != cell || n < from || n > to || n > missing) continue;
                const int rest = computerRun(AfterMove(b, cell), n + 1, to, seen);
                if (rest >= 0) return rest + n * n * n / 3;
            }
            return -1;
        };

    // The rules' turns, followed from the board as seen: a side goes on while
    // a block larger than its last one fits its window; then the other side
    // gets the next window, and when that side has no block the game is over.
    int turns = 0, mine = 0, theirs = 0, next = 0;
    for (bool over = false; !over;) {
        const int to = turns / 2 + 2;
        for (int from = 2; smallest(board, from, to, next) >= 0;) {
            const std::string expected = "Your turn: " + sizes(from, to);
            SCOPED_TRACE(expected);
            ASSERT_TRUE(WaitUntil([&] { return footerShows(expected); }, 20s))
                << "the line under the board starts at x " << footerLeft();
            if (turns == 0 && from == 2) KeepScreen(game_, "computer_first_turn");
            if (turns == 2 && from == 2) KeepScreen(game_, "computer_second_turn");
            int size = 0;
            const int cell = shortestTurn(board, from, to, size);
            const int x = kBoardLeft + kPitch * (cell % kBoardSide) + 17, y = kBoardTop + kPitch * (cell / kBoardSide) + 17;
            // The game takes the click once the block lights under the pointer;
            // after a removal only the pointer's next move lights it.
            std::vector<bool> lit;
            int nudge = 0;
            ASSERT_TRUE(WaitUntil([&] {
                MoveTo(game_.X + x + nudge++ % 2, game_.Y + y);
                return ReadBoard(palette, &lit) == board && lit[cell];
            }, 20s)) << "the block at cell " << cell << " does not light";
            ClickGame(x, y);
            MoveTo(game_.X + 700, game_.Y + 250);
            board = AfterMove(board, cell);
            mine += size * size * size / 3;
            from = size + 1;
            // While the player goes on, the board waits for its next click.
            if (smallest(board, from, to, next) >= 0) {
                ASSERT_TRUE(WaitUntil([&] { return ReadBoard(palette) == board; }, 20s)) << "cell " << cell << " stays";
            }
        }
        turns += 1;
        const int theirTo = turns / 2 + 2;
        if (smallest(board, 2, theirTo, next) < 0) break;
        // The line names the computer's window from the end of the player's
        // last removal through the computer's whole turn (two seconds at
        // least: each of its blocks blinks for 16 ticks first). The turn is
        // over once the board has changed and the line names the player's
        // next window or the winner.
        ASSERT_TRUE(WaitUntil([&] { return footerShows("Computer's turn: " + sizes(2, theirTo)); }, 20s))
            << "the line under the board starts at x " << footerLeft() << " in the computer's turn " << turns;
        turns += 1;
        const std::string yours = "Your turn: " + sizes(2, turns / 2 + 2);
        const std::vector<int> before = board;
        ASSERT_TRUE(WaitUntil([&] {
            return ReadBoard(palette) != before &&
                   (footerShows(yours) || footerShows("The computer won") || footerShows("You won") ||
                    footerShows("A draw"));
        }, 120s)) << "the computer's turn " << turns - 1 << " does not end";
        board = SettledBoard(palette);
        const int points = computerRun(before, 2, theirTo, board);
        ASSERT_GE(points, 0) << "no run of the computer's turn leads to the board seen";
        theirs += points;
        over = smallest(board, 2, turns / 2 + 2, next) < 0;
    }
    ASSERT_LT(RemovableCell(board), 0) << "the game did not end";
    ASSERT_GT(theirs, mine) << "the player did not lose";
    EXPECT_TRUE(WaitUntil([&] { return footerShows("The computer won"); }, 10s)) << "no winner under the board";
    KeepScreen(game_, "computer_lost");

    const std::optional<Rect> result = PointUntilTheResult(game_);
    ASSERT_TRUE(result.has_value()) << "no result screen";
    KeepScreen(*result, "result_computer_lost");
    const auto [centre, width] = OrangeLine(*result, 135);
    EXPECT_NEAR(centre, 200, 3);
    EXPECT_NEAR(width, LineWidth("The computer won " + std::to_string(theirs) + " to " + std::to_string(mine), 16, 700), 4);
    EXPECT_LT(LabelShown("CLP\\LABELS\\congrat.bmp", 200, 50, &*result), 0.8) << "a lost game congratulated";
    // A lost game is still stored.
    Keys("Return");
    ASSERT_TRUE(WaitWindow("Dialog window", 400, 350, false).has_value()) << "the result screen stays";
}

}  // namespace
}  // namespace brixel::test
