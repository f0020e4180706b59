// PlayWave on SDL audio. The device opens on a request and closes after
// a silence (SilenceBeforeClose): an open device keeps SDL's audio thread
// waking the process even when paused, a closed one costs nothing. A machine
// without audio (or without a usable driver) plays nothing and prints
// nothing. Each file is decoded once and converted to the device's format,
// then kept.
//
// Threads: PlayWave runs on any thread (the engine's tick thread in the
// game); the closer is this file's own thread. Both call into SDL, which
// keeps data for every thread that calls it (its error text among it) and
// frees it only for the threads SDL started itself: each of ours frees its
// share when it ends (ReleaseSdlDataAtThreadEnd).

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/backend.h"
#include "platform/sdl/testhooks.h"

namespace brixel::sdl {
namespace {

using Samples = std::shared_ptr<const std::vector<Uint8>>;
using Clock = std::chrono::steady_clock;

// How long the device stays open after the last sound ends, by default.
constexpr std::chrono::milliseconds kSilenceBeforeClose{1500};

struct SoundState {
    std::mutex Lock;  // everything below but the callback's part
    bool Failed = false;  // no device ever opened: no retry
    SDL_AudioDeviceID Device = 0;
    // The format of the first device opened, which the cache holds.
    bool HaveFormat = false;
    SDL_AudioSpec DeviceFormat{};
    // The closer: a thread that closes the device at CloseAt unless a sound
    // plays then; it waits with no timer while the device is closed. It
    // closes with Lock released (Closing set), so that a sound requested
    // meanwhile waits in Pending, for the closer to open the device again,
    // and the requesting thread does not wait for the closing.
    std::thread Closer;
    std::condition_variable CloserWake;
    bool CloserQuit = false;
    bool Closing = false;
    std::string Pending;
    Clock::time_point CloseAt{};
    std::chrono::milliseconds Silence = kSilenceBeforeClose;
    void (*WhileClosing)() = nullptr;
    std::map<std::string, Samples> Cache;
    // The callback's part, read and written with the device locked (or with
    // no device open).
    Samples Playing;
    std::size_t Position = 0;
    // From a sound's acceptance (Pending or Playing) to its last sample.
    std::atomic<bool> Busy{false};
};

// Never destroyed: the audio thread may still call Mix while the process's
// static objects are torn down.
SoundState& Sound() {
    static auto& state = *new SoundState;
    return state;
}

// Frees SDL's data for the calling thread when the thread ends.
struct SdlThreadData {
    SdlThreadData() = default;
    SdlThreadData(const SdlThreadData&) = delete;
    SdlThreadData& operator=(const SdlThreadData&) = delete;
    ~SdlThreadData() { SDL_TLSCleanup(); }
};

void ReleaseSdlDataAtThreadEnd() {
    thread_local SdlThreadData data;
    (void)data;
}

void Mix(void*, Uint8* stream, int length) {
    SoundState& s = Sound();
    std::size_t done = 0;
    if (s.Playing) {
        const std::size_t left = s.Playing->size() - s.Position;
        done = std::min(left, static_cast<std::size_t>(length));
        std::memcpy(stream, s.Playing->data() + s.Position, done);
        s.Position += done;
        if (s.Position >= s.Playing->size()) {
            s.Playing.reset();
            s.Busy = false;
        }
    }
    std::memset(stream + done, s.DeviceFormat.silence, static_cast<std::size_t>(length) - done);
}

#if defined(__linux__)
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// alsa-lib reports every step of a failed device opening on the error stream
// (eight lines on a machine without a sound card) through a process-wide
// handler. SDL loads the library itself; it is loaded here first, and kept
// loaded, so that the silent handler is in place when SDL opens a device.
void SilenceAlsa() {
#if defined(__linux__)
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaError);
#endif
}

// The file's samples in the device format, or nullptr for a missing or
// unreadable file (not cached: the file may appear later). Lock held.
Samples Load(SoundState& s, const std::string& path) {
    if (auto found = s.Cache.find(path); found != s.Cache.end()) return found->second;
    SDL_AudioSpec fileFormat{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &fileFormat, &data, &length)) return nullptr;
    SDL_AudioCVT cvt{};
    const int built = SDL_BuildAudioCVT(&cvt, fileFormat.format, fileFormat.channels, fileFormat.freq, s.DeviceFormat.format,
                                        s.DeviceFormat.channels, s.DeviceFormat.freq);
    if (built < 0) {
        SDL_FreeWAV(data);
        return nullptr;
    }
    std::vector<Uint8> samples(static_cast<std::size_t>(length) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(samples.data(), data, length);
    SDL_FreeWAV(data);
    std::size_t converted = length;
    if (built == 1) {
        cvt.buf = samples.data();
        cvt.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
        converted = static_cast<std::size_t>(cvt.len_cvt);
    }
    // Whole sample frames only.
    const std::size_t frame = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(s.DeviceFormat.format) / 8) * s.DeviceFormat.channels;
    samples.resize(converted - converted % frame);
    auto result = std::make_shared<const std::vector<Uint8>>(std::move(samples));
    s.Cache[path] = result;
    return result;
}

// Opens the device unless it is open, paused; a failure before any device
// opened is remembered so that a machine without audio does not retry on
// every request (one after that, a device gone for a while, is not). Lock
// held.
bool OpenDevice(SoundState& s) {
    if (s.Device != 0) return true;
    if (s.Failed) return false;
    SilenceAlsa();
    if (!StartSubsystem(SDL_INIT_AUDIO)) {
        s.Failed = !s.HaveFormat;
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Mix;
    // No changes allowed: SDL converts to the hardware itself, and the
    // cached sounds stay in this one format.
    SDL_AudioSpec got{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device == 0) {
        StopSubsystem(SDL_INIT_AUDIO);
        s.Failed = !s.HaveFormat;
        return false;
    }
    // A device opened again in another format cannot play the cache.
    if (s.HaveFormat && (got.freq != s.DeviceFormat.freq || got.format != s.DeviceFormat.format ||
                         got.channels != s.DeviceFormat.channels))
        s.Cache.clear();
    // Mix reads the format; no device was running while it changed.
    s.DeviceFormat = got;
    s.HaveFormat = true;
    s.Device = device;
    return true;
}

// Closes the device and the audio subsystem (ending SDL's audio thread).
void CloseDevice(SDL_AudioDeviceID device) {
    SDL_CloseAudioDevice(device);
    StopSubsystem(SDL_INIT_AUDIO);
}

// Plays the file on the open device (the device is free) and sets the
// closing for the silence after it. Lock held.
void Start(SoundState& s, const std::string& path) {
    Samples samples = Load(s, path);
    s.CloserWake.notify_all();
    if (!samples || samples->empty()) {
        s.Busy = false;
        s.CloseAt = Clock::now() + s.Silence;
        return;
    }
    const double bytesPerSecond = static_cast<double>(s.DeviceFormat.freq) * s.DeviceFormat.channels *
                                  (SDL_AUDIO_BITSIZE(s.DeviceFormat.format) / 8);
    const auto length = std::chrono::milliseconds(
        bytesPerSecond > 0 ? static_cast<std::int64_t>(1000.0 * static_cast<double>(samples->size()) / bytesPerSecond) : 0);
    SDL_LockAudioDevice(s.Device);
    s.Playing = std::move(samples);
    s.Position = 0;
    s.Busy = true;
    SDL_UnlockAudioDevice(s.Device);
    // Unpaused only now, so that the first buffer after the pause already
    // holds the sound.
    SDL_PauseAudioDevice(s.Device, 0);
    s.CloseAt = Clock::now() + length + s.Silence;
}

void CloserMain() {
    ReleaseSdlDataAtThreadEnd();
    SoundState& s = Sound();
    std::unique_lock lock(s.Lock);
    while (!s.CloserQuit) {
        if (s.Device == 0) {
            s.CloserWake.wait(lock);
            continue;
        }
        s.CloserWake.wait_until(lock, s.CloseAt);
        if (s.CloserQuit || s.Device == 0 || Clock::now() < s.CloseAt) continue;
        if (s.Busy) {
            s.CloseAt = Clock::now() + s.Silence;  // longer than its length said
            continue;
        }
        // Silent since CloseAt (Playing empty): the callback plays nothing
        // until the close.
        const SDL_AudioDeviceID device = s.Device;
        s.Device = 0;
        s.Closing = true;
        void (*const whileClosing)() = s.WhileClosing;
        lock.unlock();
        if (whileClosing) whileClosing();
        CloseDevice(device);
        lock.lock();
        s.Closing = false;
        if (!s.Pending.empty()) {
            const std::string path = std::move(s.Pending);
            s.Pending.clear();
            if (OpenDevice(s))
                Start(s, path);
            else
                s.Busy = false;
        }
    }
}

// Ends the closer thread, which finishes a closing it began. Lock not held.
void StopCloser(SoundState& s) {
    std::thread closer;
    {
        std::lock_guard lock(s.Lock);
        s.CloserQuit = true;
        closer.swap(s.Closer);
    }
    s.CloserWake.notify_all();
    if (closer.joinable()) closer.join();
    std::lock_guard lock(s.Lock);
    s.CloserQuit = false;
}

}  // namespace

bool SoundPlaying() { return Sound().Busy; }

bool SoundDeviceOpen() {
    SoundState& s = Sound();
    std::lock_guard lock(s.Lock);
    return s.Device != 0 || s.Closing;
}

void SetSilenceBeforeClose(std::chrono::milliseconds silence) {
    SoundState& s = Sound();
    std::lock_guard lock(s.Lock);
    s.Silence = silence;
}

void SetWhileClosing(void (*hook)()) {
    SoundState& s = Sound();
    std::lock_guard lock(s.Lock);
    s.WhileClosing = hook;
}

void ShutdownSound() {
    SoundState& s = Sound();
    StopCloser(s);
    std::lock_guard lock(s.Lock);
    if (s.Device != 0) CloseDevice(s.Device);
    s.Device = 0;
    s.Pending.clear();
    s.Playing.reset();
    s.Position = 0;
    s.Busy = false;
    s.Failed = false;
    s.HaveFormat = false;
    s.Cache.clear();
}

}  // namespace brixel::sdl

namespace brixel::platform {

void PlayWave(const std::string& path) {
    sdl::ReleaseSdlDataAtThreadEnd();
    sdl::SoundState& s = sdl::Sound();
    if (s.Busy) return;  // the playing sound is never cut short
    std::lock_guard lock(s.Lock);
    if (s.Busy) return;
    if (s.Closing) {
        // The closer opens the device again for it once closed. The cache
        // is in the closing device's format; a file it cannot play is
        // dropped now, as with an open device.
        const sdl::Samples samples = sdl::Load(s, path);
        if (!samples || samples->empty()) return;
        s.Pending = path;
        s.Busy = true;
        return;
    }
    if (!sdl::OpenDevice(s)) return;
    if (!s.Closer.joinable()) s.Closer = std::thread(sdl::CloserMain);
    sdl::Start(s, path);
}

}  // namespace brixel::platform
