// PlayWave through SDL's disk audio driver, which writes what the device
// plays into a file in the device format (44100 Hz, 16-bit, stereo).

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/testhooks.h"

namespace brixel::platform {
namespace {

namespace fs = std::filesystem;

void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A PCM wave file.
std::string Wave(int rate, int channels, int bits, const std::string& data) {
    std::string out = "RIFF";
    Put32(out, static_cast<std::uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(rate));
    Put32(out, static_cast<std::uint32_t>(rate * channels * bits / 8));
    Put16(out, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(out, static_cast<std::uint16_t>(bits));
    out += "data";
    Put32(out, static_cast<std::uint32_t>(data.size()));
    return out + data;
}

// Stereo 16-bit frames in the device format, no sample zero, so that the
// played sound stands out from the silence around it.
std::string Frames(int count, int base) {
    std::string data;
    for (int i = 0; i < count; ++i) {
        const auto left = static_cast<std::int16_t>(base + (i % 200));
        const auto right = static_cast<std::int16_t>(-base - (i % 300));
        Put16(data, static_cast<std::uint16_t>(left));
        Put16(data, static_cast<std::uint16_t>(right));
    }
    return data;
}

class SdlSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("brixel_sound_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        output_ = (dir_ / "played.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        sdl::ShutdownSound();
    }
    void TearDown() override {
        sdl::ShutdownSound();
        sdl::SetWhileClosing(nullptr);
        sdl::SetSilenceBeforeClose(std::chrono::milliseconds(1500));
        fs::remove_all(dir_);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static void WaitUntilClosed() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sdl::SoundDeviceOpen() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(sdl::SoundDeviceOpen());
    }

    static void WaitUntilQuiet() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sdl::SoundPlaying() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(sdl::SoundPlaying());
    }

    // What the device played, silent frames left out.
    std::string Played() {
        sdl::ShutdownSound();  // closes the device and its output file
        std::ifstream in(output_, std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string sound;
        for (std::size_t i = 0; i + 4 <= raw.size(); i += 4)
            if (raw.compare(i, 4, std::string(4, '\0')) != 0) sound.append(raw, i, 4);
        return sound;
    }

    fs::path dir_;
    std::string output_;
};

TEST_F(SdlSoundTest, ARequestDuringPlaybackIsDroppedAndDoesNotCutTheSound) {
    const std::string first = Frames(11025, 1000);   // a quarter of a second
    const std::string second = Frames(2205, 9000);
    const std::string a = Write("a.wav", Wave(44100, 2, 16, first));
    const std::string b = Write("b.wav", Wave(44100, 2, 16, second));

    PlayWave(a);
    EXPECT_TRUE(sdl::SoundPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PlayWave(b);  // dropped
    WaitUntilQuiet();
    PlayWave(b);  // the device is free again
    WaitUntilQuiet();
    EXPECT_TRUE(Played() == first + second);
}

// The device closes after a short silence and the next sound opens it
// again, played from its first sample (the disk driver starts its file anew
// on opening, so the file holds the second sound alone).
TEST_F(SdlSoundTest, TheDeviceClosesWhenSilentAndReopensForTheNextSound) {
    const std::string first = Frames(2205, 1000);
    const std::string second = Frames(4410, 7000);
    const std::string a = Write("a.wav", Wave(44100, 2, 16, first));
    const std::string b = Write("b.wav", Wave(44100, 2, 16, second));
    PlayWave(a);
    EXPECT_TRUE(sdl::SoundDeviceOpen());
    WaitUntilQuiet();
    EXPECT_TRUE(sdl::SoundDeviceOpen()) << "closed at once, not after a silence";
    WaitUntilClosed();
    PlayWave(b);
    EXPECT_TRUE(sdl::SoundPlaying());
    WaitUntilQuiet();
    EXPECT_TRUE(Played() == second);
}

// A sound requested while the device is being closed is neither dropped nor
// cut: the device opens again for it, and it plays whole; a further request
// meanwhile is dropped as during any sound.
std::string closingRequest;
std::string closingExtra;
std::atomic<bool> acceptedWhileClosing{false};
std::atomic<int> closings{0};
// Set once the first closing's requests are made and judged: until then
// acceptedWhileClosing is not yet known.
std::atomic<bool> closingHandled{false};

void RequestWhileClosing() {
    if (closings++ > 0) return;
    PlayWave(closingRequest);
    acceptedWhileClosing = sdl::SoundPlaying();
    PlayWave(closingExtra);
    closingHandled = true;
}

TEST_F(SdlSoundTest, ASoundRequestedWhileTheDeviceClosesPlaysWhole) {
    const std::string first = Frames(2205, 1000);
    const std::string second = Frames(8820, 5000);
    const std::string a = Write("a.wav", Wave(44100, 2, 16, first));
    closingRequest = Write("b.wav", Wave(44100, 2, 16, second));
    closingExtra = a;
    closings = 0;
    acceptedWhileClosing = false;
    closingHandled = false;
    sdl::SetSilenceBeforeClose(std::chrono::milliseconds(50));
    sdl::SetWhileClosing(&RequestWhileClosing);
    PlayWave(a);
    WaitUntilQuiet();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!closingHandled && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(closingHandled) << "the device never closed";
    EXPECT_TRUE(acceptedWhileClosing);
    WaitUntilQuiet();
    // The device opened again writes its file anew: the second sound alone.
    EXPECT_TRUE(Played() == second);
}

// SDL keeps data for each thread that calls it; a thread of the program that
// played a sound (the tick thread) leaves none behind when it ends.
TEST_F(SdlSoundTest, AThreadThatPlayedLeavesNoSdlDataWhenItEnds) {
    const std::string path = Write("a.wav", Wave(44100, 2, 16, Frames(441, 1000)));
    PlayWave(path);  // SDL's lasting state and this thread's own data
    WaitUntilQuiet();
    sdl::ShutdownSound();
    const int before = SDL_GetNumAllocations();
    std::thread([&] { PlayWave(path); }).join();
    WaitUntilQuiet();
    sdl::ShutdownSound();  // ends the closing thread too
    EXPECT_EQ(SDL_GetNumAllocations(), before);
}

TEST_F(SdlSoundTest, OtherFormatsAreConvertedToTheDevice) {
    std::string mono8;
    for (int i = 0; i < 2205; ++i) mono8 += static_cast<char>(160 + i % 60);  // 0.1 s at 22050 Hz
    const std::string path = Write("mono8.wav", Wave(22050, 1, 8, mono8));
    PlayWave(path);
    WaitUntilQuiet();
    PlayWave(path);  // from the cache
    WaitUntilQuiet();
    const std::size_t expected = 2 * 4410 * 4;  // twice 0.1 s of 44100 Hz stereo 16-bit
    const std::size_t played = Played().size();
    EXPECT_NEAR(static_cast<double>(played), static_cast<double>(expected), expected * 0.05);
}

TEST_F(SdlSoundTest, BadFilesAreSilentAndLeaveTheDeviceFree) {
    const std::string good = Frames(2205, 500);
    const std::string wave = Wave(44100, 2, 16, good);
    const std::string bad[] = {
        (dir_ / "missing.wav").string(),
        Write("text.wav", "this is not a wave file at all, just some words\n"),
        Write("header.wav", wave.substr(0, 20)),
        Write("empty.wav", ""),
        dir_.string(),
    };
    for (const std::string& path : bad) {
        SCOPED_TRACE(path);
        PlayWave(path);
        EXPECT_FALSE(sdl::SoundPlaying());
    }
    PlayWave(Write("good.wav", wave));
    WaitUntilQuiet();
    EXPECT_TRUE(Played() == good);
}

TEST_F(SdlSoundTest, NoAudioDevicePlaysNothing) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    sdl::ShutdownSound();
    const std::string path = Write("a.wav", Wave(44100, 2, 16, Frames(100, 1000)));
    PlayWave(path);
    PlayWave(path);
    EXPECT_FALSE(sdl::SoundPlaying());
}

// The ALSA driver on a card that does not exist fails the way it does on a
// machine without sound; alsa-lib's reports of that must not reach the
// error stream.
TEST_F(SdlSoundTest, AFailedAlsaDevicePrintsNothing) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CARD", "NoSuchCard", 1);
    sdl::ShutdownSound();
    const std::string path = Write("a.wav", Wave(44100, 2, 16, Frames(100, 1000)));
    ::testing::internal::CaptureStderr();
    PlayWave(path);
    WaitUntilQuiet();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    unsetenv("ALSA_CARD");
    EXPECT_EQ(printed, "");
}

}  // namespace
}  // namespace brixel::platform
