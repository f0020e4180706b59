// Headless clock, presentation, text, sound, paths and the call log.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "artformats/bmpfile.h"
#include "artformats/bytes.h"
#include "platform/text/textservice.h"
#include "platform/headless/headless.h"
#include "platform/headless/state.h"

namespace brixel::headless {
namespace {

// Replaces the system around a window (clock, date, drawing output, text, sound, clipboard,
// sharing) with one record in memory. Tests script that record through the headless functions in
// the first half, the engine uses it through the platform functions in the second, and the tests
// then read back what happened. Both halves reach it through S() under BackendMutex, which is not
// recursive, so code that holds the lock must not call a function that takes it. Presented pixels
// go on to the window code, which keeps the image of each window.
struct SystemState {
    std::vector<std::string> Calls;
    std::vector<Presentation> Presented;
    std::uint32_t Now = 0;
    std::string ExeDir;
    bool ExeDirSet = false;
    int CharWidth = 0;
    int CellHeight = 0;
    std::string Clipboard;
    bool ClipboardAvailable = true;
    platform::LocalDate Today{2001, 10, 5};
    bool ShareSheet = false;
    std::string Shared;
};

// Built at the first call and takes no lock itself: callers hold BackendMutex for as long as they
// use the reference.
SystemState& S() {
    static SystemState state;
    return state;
}

// The separator of the platform the tests run on, as the desktop backend
// built there uses it.
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// A folder name in the platform's form, ending with its separator.
std::string NativeFolder(std::string directory) {
    // With a backslash as separator, "C:/game" becomes "C:\game\"; where the separator is '/',
    // this loop changes nothing.
    for (char& c : directory)
        if (c == '/') c = kSeparator;
    // An empty name stays empty instead of turning into the root folder; ExecutableDirectory
    // relies on this to notice that it got no directory.
    if (!directory.empty() && directory.back() != kSeparator) directory += kSeparator;
    return directory;
}

}  // namespace

// Shared with the window code, so that Reset can clear both states in one locked step.
std::mutex& BackendMutex() {
    static std::mutex mutex;
    return mutex;
}

void Log(std::string line) { S().Calls.push_back(std::move(line)); }

void Reset() {
    std::lock_guard lock(BackendMutex());
    ResetWindows();
    // Assigning a fresh record gives each field its initial value again, so a new field with an
    // initializer needs no line here.
    S() = SystemState{};
}

void SetNow(std::uint32_t ms) {
    std::lock_guard lock(BackendMutex());
    S().Now = ms;
}

void Advance(std::uint32_t ms) {
    std::lock_guard lock(BackendMutex());
    // Unsigned arithmetic wraps: 0xFFFFFFFF advanced by 2 gives 1, so a test can step the clock
    // over its end.
    S().Now += ms;
}

void SetExecutableDirectory(const std::string& directory) {
    std::lock_guard lock(BackendMutex());
    S().ExeDir = NativeFolder(directory);
    // Kept apart from ExeDir, so that a directory set to an empty string still counts as set and
    // is not replaced by the current one.
    S().ExeDirSet = true;
}

void SetFixedTextMetrics(int charWidth, int cellHeight) {
    std::lock_guard lock(BackendMutex());
    // A width above 0 is what switches fixed metrics on in MeasureText and DrawTextRun; the height
    // plays no part in that choice.
    S().CharWidth = charWidth;
    S().CellHeight = cellHeight;
}

std::vector<std::string> Calls() {
    std::lock_guard lock(BackendMutex());
    return S().Calls;
}

std::vector<std::string> MessagesShown() {
    const std::string prefix = "ShowMessage ";
    std::vector<std::string> texts;
    // Calls locks and returns a copy, so the lock must not be held here. The prefix has to match
    // the line that ShowMessage logs: "ShowMessage Saved" yields "Saved".
    for (const std::string& call : Calls())
        if (call.rfind(prefix, 0) == 0) texts.push_back(call.substr(prefix.size()));
    return texts;
}

void ClearCalls() {
    std::lock_guard lock(BackendMutex());
    S().Calls.clear();
}

std::string ClipboardText() {
    std::lock_guard lock(BackendMutex());
    return S().Clipboard;
}

void SetClipboardAvailable(bool available) {
    std::lock_guard lock(BackendMutex());
    S().ClipboardAvailable = available;
}

void SetToday(int year, int month, int day) {
    std::lock_guard lock(BackendMutex());
    S().Today = {year, month, day};
}

void SetShareSheet(bool available) {
    std::lock_guard lock(BackendMutex());
    S().ShareSheet = available;
}

std::string SharedText() {
    std::lock_guard lock(BackendMutex());
    return S().Shared;
}

std::vector<Presentation> Presented() {
    std::lock_guard lock(BackendMutex());
    return S().Presented;
}

void ClearPresented() {
    std::lock_guard lock(BackendMutex());
    S().Presented.clear();
}

bool SaveSurface(const platform::Surface& surface, int height, const std::string& path) {
    if (!surface.Bits || surface.Width <= 0 || height <= 0 || height > surface.Height)
        return false;
    // The lowest `height` rows of memory are not the visible ones: the visible
    // image is the top of a bottom-up buffer, so skip the rows below it.
    const int skip = surface.Height - height;
    const auto rowBytes = static_cast<std::size_t>(RowStride(surface.Width, 24));
    // The sign is tested first, because a negative stride cast to size_t would become huge and
    // pass. A stride shorter than a file row is refused, as each copy below reads a whole file
    // row.
    if (surface.Stride < 0 || static_cast<std::size_t>(surface.Stride) < rowBytes) return false;
    std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(height));
    // Rows keep their bottom-up order. With a surface 101 rows high and height 100, skip is 1 and
    // memory rows 1 to 100 are copied.
    for (int row = 0; row < height; ++row)
        std::memcpy(&rows[row * rowBytes], surface.Bits + static_cast<std::size_t>(skip + row) * surface.Stride,
                    rowBytes);
    return WriteBinaryFile(path, EncodeBmp24(surface.Width, height, rows));
}

}  // namespace brixel::headless

namespace brixel::platform {

using headless::BackendMutex;
using headless::Log;
using headless::S;

void PresentScaled(WindowHandle window, const Surface& surface, const IntRect* rects, int count,
                   int scale) {
    std::lock_guard lock(BackendMutex());
    for (int i = 0; i < count; ++i) {
        const IntRect& r = rects[i];
        // Records the rectangle as passed, before any clipping: {10, 0, 20, 5} at scale 2 gets the
        // destination {20, 0, 40, 10}.
        S().Presented.push_back({window, false, r,
                                 {r.Left * scale, r.Top * scale, r.Right * scale, r.Bottom * scale},
                                 scale});
    }
    headless::ShowScaled(window, surface, rects, count, scale);
}

void FrameBegins(WindowHandle) {}

void PresentStretched(WindowHandle window, const Surface& surface, int sourceWidth,
                      int sourceHeight, int clientWidth, int clientHeight) {
    std::lock_guard lock(BackendMutex());
    S().Presented.push_back(
        {window, true, {0, 0, sourceWidth, sourceHeight}, {0, 0, clientWidth, clientHeight}});
    headless::ShowStretched(window, surface, sourceWidth, sourceHeight, clientWidth, clientHeight);
}

bool MeasureText(std::string_view text, const FontSpec& font, TextExtent& extent) {
    {
        std::lock_guard lock(BackendMutex());
        // Fixed metrics count bytes: three bytes at width 8 measure 24. The inner block ends the
        // lock before the font service is called.
        if (S().CharWidth > 0) {
            extent.Width = S().CharWidth * static_cast<int>(text.size());
            extent.Height = S().CellHeight;
            return true;
        }
    }
    // Real fonts, as on the desktop, so that layouts measured in tests are the
    // ones a player sees.
    extent = SharedFontCache().Measure(text, font);
    // A height of 0 means that no font could be made, which is the only failure reported.
    return extent.Height > 0;
}

void DrawTextRun(Surface& surface, std::string_view text, const FontSpec& font, int x, int y,
                 const IntRect& clip, bool opaque, std::uint32_t background,
                 std::uint32_t foreground) {
    std::lock_guard lock(BackendMutex());
    // Logged before the checks below, so a run shows up in the log even when the surface has no
    // pixels.
    Log("DrawTextRun " + std::string(text) + " " + std::to_string(x) + " " + std::to_string(y) +
        (opaque ? " opaque" : " transparent"));
    if (!surface.Bits) return;
    if (S().CharWidth <= 0) {
        SharedFontCache().DrawRun(surface, text, font, x, y, clip, opaque, background, foreground);
        return;
    }
    const int visible = surface.Height - 1;  // the engine's buffer has one extra row
    // The cell is cut to the clip rectangle and the surface. If nothing remains, left reaches
    // right or top reaches bottom and the loops do not run.
    const int left = std::max({x, clip.Left, 0});
    const int right = std::min({x + S().CharWidth * static_cast<int>(text.size()), clip.Right,
                                surface.Width});
    const int top = std::max({y, clip.Top, 0});
    const int bottom = std::min({y + S().CellHeight, clip.Bottom, visible});
    const std::uint32_t c = opaque ? background : foreground;  // 0x00BBGGRR
    for (int row = top; row < bottom; ++row) {
        // Rows lie bottom-up in memory. With Height 101, row 0 is memory row 100 and row 99 is
        // memory row 1; memory row 0 is the extra one and stays untouched.
        std::uint8_t* p = surface.Bits +
                          static_cast<std::size_t>(surface.Height - 1 - row) * surface.Stride;
        for (int col = left; col < right; ++col) {
            // Pixels are stored blue, green, red, so the colour 0x00112233 is written as the bytes
            // 11, 22, 33.
            p[3 * col] = static_cast<std::uint8_t>(c >> 16);
            p[3 * col + 1] = static_cast<std::uint8_t>(c >> 8);
            p[3 * col + 2] = static_cast<std::uint8_t>(c);
        }
    }
}

std::uint32_t NowMs() {
    std::lock_guard lock(BackendMutex());
    return S().Now;
}

platform::LocalDate TodayLocalDate() {
    std::lock_guard lock(BackendMutex());
    return S().Today;
}

void PlayWave(const std::string& path) {
    std::lock_guard lock(BackendMutex());
    Log("PlayWave " + path);
}

std::string ExecutableDirectory() {
    std::lock_guard lock(BackendMutex());
    if (S().ExeDirSet) return S().ExeDir;
    std::error_code ec;
    const std::string dir = headless::NativeFolder(Utf8Path(std::filesystem::current_path(ec)));
    // current_path returns an empty path on failure; the answer is then a lone separator, so it
    // still ends with one.
    return dir.empty() ? std::string(1, headless::kSeparator) : dir;
}

char PathSeparator() { return headless::kSeparator; }

void ShowMessage(WindowHandle, std::string_view text) {
    std::lock_guard lock(BackendMutex());
    Log("ShowMessage " + std::string(text));
}

bool OpenWebAddress(const std::string& address) {
    std::lock_guard lock(BackendMutex());
    Log("OpenWebAddress " + address);
    return true;
}

bool SetClipboardText(std::string_view utf8) {
    std::lock_guard lock(BackendMutex());
    Log("SetClipboardText " + std::string(utf8));
    // The attempt is already logged, and a refusal leaves the earlier clipboard text in place.
    // ShareText follows the same order.
    if (!S().ClipboardAvailable) return false;
    S().Clipboard = utf8;
    return true;
}

bool ShareText(std::string_view utf8) {
    std::lock_guard lock(BackendMutex());
    Log("ShareText " + std::string(utf8));
    if (!S().ShareSheet) return false;
    S().Shared = utf8;
    return true;
}

}  // namespace brixel::platform
