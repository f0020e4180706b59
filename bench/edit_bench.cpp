// Times typing into an edit field that already holds 200 characters, with
// the real FreeType text service: one keystroke is OnChar (insert, measure,
// place the caret, scroll), then the repaint of the field.
//
// The program carries its own minimal platform layer: windows are plain
// records without a screen, and the text functions are those of the shared
// font cache, timed as they are called. Prints key=value lines; the last one
// is the figure of record, the median microseconds of text measuring per
// keystroke.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/oedit.h"
#include "engine/otext.h"
#include "engine/owindow.h"
#include "platform/text/textservice.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double MeasureUs = 0;
long long MeasureCalls = 0;

}  // namespace

// ---------------------------------------------------------------------------
// A platform layer without a screen.

namespace brixel::platform {

struct PlatformWindow {
    WindowCreateParams Params;
};

WindowHandle CreateTopWindow(const WindowCreateParams& params) {
    return new PlatformWindow{params};
}
bool AdjustOuterSize(std::uint32_t, int w, int h, int& ow, int& oh) {
    ow = w;
    oh = h;
    return true;
}
void ScreenSize(int& w, int& h) {
    w = 1920;
    h = 1080;
}
IntRect WorkArea() { return {0, 0, 1920, 1080}; }
int DesktopScale() { return 1; }
void ShowWindow(WindowHandle, ShowMode) {}
void MoveWindow(WindowHandle, int, int) {}
bool SetCaption(WindowHandle, std::string_view, std::uint32_t) { return true; }
void EnableWindow(WindowHandle, bool) {}
bool IsWindowEnabled(WindowHandle) { return true; }
void ActivateWindow(WindowHandle) {}
void PlaceBehind(WindowHandle, WindowHandle) {}
bool IsWindow(WindowHandle w) { return w != nullptr; }
IntRect ClientRect(WindowHandle w) { return {0, 0, w->Params.OuterWidth, w->Params.OuterHeight}; }
IntRect WindowRect(WindowHandle w) { return ClientRect(w); }
void ScreenToClient(WindowHandle, int&, int&) {}
void PostClose(WindowHandle) {}
void PostTask(WindowHandle) {}
void DestroyWindow(WindowHandle w) { delete w; }
void SetMessageHandler(WindowHandle, MessageHandler, void*) {}
bool WaitAndDispatch(int& code) {
    code = 0;
    return false;
}
void PostWake() {}
void PostQuit(int) {}
bool PointerPosition(WindowHandle, int& x, int& y) {
    x = y = 0;
    return true;
}
void SetCapture(WindowHandle) {}
void ReleaseCapture() {}
bool HasCapture(WindowHandle) { return false; }
void PresentScaled(WindowHandle, const Surface&, const IntRect*, int, int) {}
void PresentStretched(WindowHandle, const Surface&, int, int, int, int) {}
void SetPresentationLock(std::recursive_mutex*) {}
void FrameBegins(WindowHandle) {}
void ThreadStarted() {}
void PreciseTimerWanted(bool) {}
bool AppVisible() { return true; }

bool MeasureText(std::string_view text, const FontSpec& font, TextExtent& extent) {
    const auto start = Clock::now();
    extent = SharedFontCache().Measure(text, font);
    MeasureUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    MeasureCalls += 1;
    return extent.Height > 0;
}

void DrawTextRun(Surface& surface, std::string_view text, const FontSpec& font, int x, int y,
                 const IntRect& clip, bool opaque, std::uint32_t background,
                 std::uint32_t foreground) {
    SharedFontCache().DrawRun(surface, text, font, x, y, clip, opaque, background, foreground);
}

std::uint32_t NowMs() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          Clock::now().time_since_epoch())
                                          .count());
}
void PlayWave(const std::string&) {}
std::string ExecutableDirectory() { return "./"; }
char PathSeparator() { return '/'; }
void ShowMessage(WindowHandle, std::string_view) {}
bool OpenWebAddress(const std::string&) { return false; }

}  // namespace brixel::platform

// ---------------------------------------------------------------------------

int main() {
    using namespace brixel;
    AutoStartTickThread = false;
    WindowWidth = 800;
    WindowHeight = 600;
    WindowStyle = WindowScreenStyle;
    auto* window = new OWindow(nullptr);
    window->OnCreate();

    // No art: a bare 60 x 30 field would hold three characters; widen it to
    // the result screen's 300 pixels.
    auto* edit = new OEdit("", nullptr, 0, 0, 0, true, nullptr);
    edit->SetSize(300, 30, 0);
    edit->Caption->SetSize(298, 28, 0);
    FontSpec font;
    font.Height = 20;
    font.Colour = 0xFF3434;
    edit->Caption->SetFontSpec(font);
    window->AddGraph(edit);
    window->SetFocusControl(edit);

    const std::string pattern = "The quick brown fox jumps over the lazy dog 0123456789 ";
    std::string text;
    while (text.size() < 200) text += pattern;
    text.resize(200);
    edit->SetCaption(text);
    edit->SetCaretPos(100);
    window->Redraw();

    // Each keystroke types one character in the middle and takes it away
    // again, so the text stays at 200 and 201 characters.
    constexpr int kKeys = 400;
    std::vector<double> total, measuring;
    std::vector<long long> calls;
    for (int i = 0; i < kKeys; ++i) {
        MeasureUs = 0;
        MeasureCalls = 0;
        const auto start = Clock::now();
        if (i % 2 == 0)
            window->OnChar(static_cast<std::uint8_t>('a' + i % 26));
        else
            window->OnKeyDown(platform::KeyBack, 0, 0);
        window->Redraw();
        total.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        measuring.push_back(MeasureUs);
        calls.push_back(MeasureCalls);
    }
    const std::string after = edit->GetCaption();
    window->OnClose();
    window->Destroy();

    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::sort(calls.begin(), calls.end());
    std::printf("text_intact=%d\n", after == text ? 1 : 0);
    std::printf("measure_calls_per_key_median=%lld\n", calls[calls.size() / 2]);
    std::printf("keystroke_total_us_median=%.1f\n", median(total));
    std::vector<double> sorted = total;
    std::sort(sorted.begin(), sorted.end());
    std::printf("keystroke_total_us_p99=%.1f\n", sorted[sorted.size() * 99 / 100]);
    // The slowest key is the first one that draws a glyph not yet rendered.
    std::printf("keystroke_total_us_max=%.1f\n", sorted.back());
    std::printf("keystroke_measure_us_median=%.1f\n", median(measuring));
    return 0;
}
