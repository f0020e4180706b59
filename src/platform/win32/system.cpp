// Clock, sound, paths, the message box, the web browser and the clipboard. Paths are UTF-8
// (platform.h) and reach the system as UTF-16.

#include "platform/win32/backend.h"

// After <windows.h> (backend.h), which these need.
#include <mmsystem.h>
#include <shellapi.h>

namespace brixel::win32 {

}  // namespace brixel::win32

namespace brixel::platform {

std::uint32_t NowMs() { return timeGetTime(); }

LocalDate TodayLocalDate() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return {local.wYear, local.wMonth, local.wDay};
}

void ThreadStarted() {}

// The system timer at 1 ms while the ticks run at a pace, so that their
// waits end on time instead of at the next 15.6 ms step; back to the
// system's own rate while the game rests (on older Windows the setting
// holds for the whole system, and a fine timer keeps it from sleeping).
void PreciseTimerWanted(bool wanted) {
    static std::mutex mutex;
    static bool set = false;
    std::lock_guard lock(mutex);
    if (wanted == set) return;
    if (wanted) {
        set = timeBeginPeriod(1) == TIMERR_NOERROR;
    } else {
        timeEndPeriod(1);
        set = false;
    }
}

// A minimised window keeps its animations: the task bar may show it in a
// preview.
bool AppVisible() { return true; }

bool EndsWithoutNotice() { return false; }

void PlayWave(const std::string& path) {
    // Asynchronous; SND_NOSTOP drops the request while a sound plays, and
    // SND_NODEFAULT keeps a missing file silent.
    PlaySoundW(FilePath(path).c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP);
}

std::string ExecutableDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return ".\\";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    path.resize(slash == std::wstring::npos ? 0 : slash);
    return Utf8Path(std::filesystem::path(path)) + '\\';
}

char PathSeparator() { return '\\'; }

void ShowMessage(WindowHandle owner, std::string_view text) {
    const std::wstring wide = win32::Widen(text);
    MessageBoxW(win32::IsLive(owner) ? owner->Hwnd : nullptr, wide.c_str(), L"", MB_OK);
}

bool OpenWebAddress(const std::string& address) {
    if (address.empty()) return false;
    const std::wstring wide = win32::Widen(address);
    // Values above 32 mean success.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

bool SetClipboardText(std::string_view utf8) {
    const int units =
        utf8.empty() ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (units < 0 || (units == 0 && !utf8.empty())) return false;
    // The clipboard takes a movable global block holding the text and its
    // terminating zero; once handed over, it belongs to the system.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (static_cast<SIZE_T>(units) + 1) * sizeof(wchar_t));
    if (!block) return false;
    auto* wide = static_cast<wchar_t*>(GlobalLock(block));
    if (!wide) {
        GlobalFree(block);
        return false;
    }
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide, units);
    wide[units] = L'\0';
    GlobalUnlock(block);
    // An owner window is needed: with none, EmptyClipboard leaves the
    // clipboard without an owner and SetClipboardData fails.
    win32::ClaimUiThreadIfFree();
    if (!OpenClipboard(win32::MessageWindow())) {
        GlobalFree(block);
        return false;
    }
    const bool placed = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    if (!placed) GlobalFree(block);
    return placed;
}

// The system's share sheet is a Windows Runtime interface, out of this
// backend's reach: the caller copies instead.
bool ShareText(std::string_view) { return false; }

}  // namespace brixel::platform
