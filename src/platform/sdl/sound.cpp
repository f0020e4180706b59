// PlayWave on SDL audio. The device opens on the first request; a machine
// without audio (or without a usable driver) plays nothing and prints
// nothing. Each file is decoded once and converted to the device's format,
// then kept.

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sdl/backend.h"
#include "platform/sdl/testhooks.h"

namespace brixel::sdl {
namespace {

using Samples = std::shared_ptr<const std::vector<Uint8>>;

struct SoundState {
    std::mutex Lock;  // device opening, the cache
    bool Tried = false;
    SDL_AudioDeviceID Device = 0;
    SDL_AudioSpec DeviceFormat{};
    std::map<std::string, Samples> Cache;
    // Read by the audio callback, which runs with the device locked.
    Samples Playing;
    std::size_t Position = 0;
    std::atomic<bool> Busy{false};
};

// Never destroyed: the audio thread may still call Mix while the process's
// static objects are torn down.
SoundState& Sound() {
    static auto& state = *new SoundState;
    return state;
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

// Opens the device once; a failure is remembered so that a machine without
// audio does not retry on every request. The caller holds Lock.
bool OpenDevice(SoundState& s) {
    if (s.Tried) return s.Device != 0;
    s.Tried = true;
    SilenceAlsa();
    if (!StartSubsystem(SDL_INIT_AUDIO)) return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Mix;
    // No changes allowed: SDL converts to the hardware itself, and the
    // cached sounds stay in this one format.
    s.Device = SDL_OpenAudioDevice(nullptr, 0, &want, &s.DeviceFormat, 0);
    if (s.Device == 0) {
        StopSubsystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(s.Device, 0);
    return true;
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

}  // namespace

bool SoundPlaying() { return Sound().Busy; }

void ShutdownSound() {
    SoundState& s = Sound();
    std::lock_guard lock(s.Lock);
    if (s.Device != 0) {
        SDL_CloseAudioDevice(s.Device);
        StopSubsystem(SDL_INIT_AUDIO);
    }
    s.Device = 0;
    s.Tried = false;
    s.Cache.clear();
    s.Playing.reset();
    s.Position = 0;
    s.Busy = false;
}

}  // namespace brixel::sdl

namespace brixel::platform {

void PlayWave(const std::string& path) {
    sdl::SoundState& s = sdl::Sound();
    if (s.Busy) return;  // the playing sound is never cut short
    std::lock_guard lock(s.Lock);
    if (!sdl::OpenDevice(s)) return;
    sdl::Samples samples = sdl::Load(s, path);
    if (!samples || samples->empty()) return;
    SDL_LockAudioDevice(s.Device);
    if (!s.Busy) {
        s.Playing = std::move(samples);
        s.Position = 0;
        s.Busy = true;
    }
    SDL_UnlockAudioDevice(s.Device);
}

}  // namespace brixel::platform
