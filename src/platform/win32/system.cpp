// Clock, sound, paths, the message box and the web browser.

#include "platform/win32/backend.h"

// After <windows.h> (backend.h), which these need.
#include <mmsystem.h>
#include <shellapi.h>

namespace brixel::win32 {
namespace {

// A wide path as bytes that the C runtime's narrow file functions (which use
// the ANSI code page) open again. When some character has no ANSI form, the
// short (8.3) form of the path is used, whose names are plain ASCII.
std::string NarrowPath(const std::wstring& path) {
    const auto convert = [](const std::wstring& wide, std::string& out) {
        BOOL defaulted = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(),
                                          static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                          &defaulted);
        if (n <= 0 || defaulted) return false;
        out.assign(static_cast<std::size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(),
                            static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
        return true;
    };
    std::string narrow;
    if (convert(path, narrow)) return narrow;
    std::wstring shortPath(MAX_PATH, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        shortPath.resize(length);
        if (convert(shortPath, narrow)) return narrow;
    }
    return {};
}

}  // namespace
}  // namespace brixel::win32

namespace brixel::platform {

std::uint32_t NowMs() { return timeGetTime(); }

void PlayWave(const std::string& path) {
    // Asynchronous; SND_NOSTOP drops the request while a sound plays, and
    // SND_NODEFAULT keeps a missing file silent.
    PlaySoundA(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP);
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
    std::string directory = win32::NarrowPath(path);
    if (directory.empty()) return ".\\";
    return directory + '\\';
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

}  // namespace brixel::platform
