// What a sound costs the thread that asks for it on SDL: PlayWave with the
// audio device closed (the audio subsystem and the device opened again, the
// samples from the cache) and with it open, with the driver SDL_AUDIODRIVER
// names (dummy unless set; "disk" writes to SDL_DISKAUDIOFILE).
//   sound_bench [ROUNDS]
// ROUNDS (20) of each: a 50 ms sound played and its silence waited out (the
// device closes 20 ms after it), then the next one timed.
// Last line: rounds=N reopen_p50_ms=... reopen_max_ms=... open_p50_ms=... open_max_ms=...

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "artformats/wavfile.h"
#include "platform/platform.h"
#include "platform/sdl/testhooks.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void WaitWhile(bool (*condition)()) {
    while (condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

double TimedPlay(const std::string& path) {
    const auto start = Clock::now();
    brixel::platform::PlayWave(path);
    return Milliseconds(Clock::now() - start);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brixel;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    const auto dir = std::filesystem::temp_directory_path() / ("brixel_sound_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "beep.wav").string();
    std::vector<std::int16_t> samples(2205);  // 50 ms at 44100 Hz
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(1000 + i % 100);
    const std::vector<std::uint8_t> wave = EncodeWav(samples, 44100);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wave.data()),
                                                static_cast<std::streamsize>(wave.size()));

    sdl::SetSilenceBeforeClose(std::chrono::milliseconds(20));
    platform::PlayWave(path);  // the file decoded into the cache
    WaitWhile(&sdl::SoundPlaying);
    if (!sdl::SoundDeviceOpen()) {
        std::printf("no audio device\n");
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::vector<double> reopen, open;
    for (int i = 0; i < rounds; ++i) {
        WaitWhile(&sdl::SoundDeviceOpen);
        reopen.push_back(TimedPlay(path));
        WaitWhile(&sdl::SoundPlaying);
    }
    sdl::SetSilenceBeforeClose(std::chrono::milliseconds(10000));
    for (int i = 0; i < rounds; ++i) {
        open.push_back(TimedPlay(path));
        WaitWhile(&sdl::SoundPlaying);
    }
    sdl::ShutdownSound();
    std::filesystem::remove_all(dir);

    const double reopenMax = *std::max_element(reopen.begin(), reopen.end());
    const double openMax = *std::max_element(open.begin(), open.end());
    std::printf("PlayWave over %d rounds: device closed p50 %.3f ms, max %.3f ms; open p50 %.3f ms, max %.3f ms\n",
                rounds, Median(reopen), reopenMax, Median(open), openMax);
    std::printf("rounds=%d reopen_p50_ms=%.3f reopen_max_ms=%.3f open_p50_ms=%.3f open_max_ms=%.3f\n", rounds,
                Median(reopen), reopenMax, Median(open), openMax);
    return 0;
}
