/*
 * Synthesises the game's four sound effects and writes them as WAV files. Each builder makes a
 * Track of fixed length, mixes notes, sweeps and noise into its sample buffer by addition, and
 * ends with Finish, which turns the sum into 16-bit samples. Since Finish rescales the mix, the
 * amplitudes given to the voices matter only relative to each other within one track.
 */
#include "sounds.h"

#include "artformats/wavfile.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace brixel::artgen {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Times are in seconds. Voices may overlap and sum beyond 1.0 without harm, as limiting happens in
// Finish; whatever runs past the end of the buffer is cut off.
class Track {
public:
    explicit Track(double seconds) : samples_(static_cast<std::size_t>(seconds * kSampleRate), 0.0) {}

    // A note: partials (relative amplitudes of the harmonics), a linear
    // attack, an exponential decay with time constant tau, and a raised-cosine
    // release over the last `release` seconds so it ends at zero.
    void Note(double start, double length, double freq, double amp, std::initializer_list<double> partials,
              double attack, double tau, double release, double vibrato = 0) {
        const std::size_t first = static_cast<std::size_t>(start * kSampleRate);
        const std::size_t count = static_cast<std::size_t>(length * kSampleRate);
        double phase = 0;
        for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // attack and tau must be above zero; an attack of 0 would give 0 / 0 at the first
            // sample.
            double env = std::min(1.0, t / attack) * std::exp(-t / tau);
            const double left = length - t;
            // The release gain is 1 with the full release time left, 0.5 at half of it and 0 at
            // the end.
            if (left < release) env *= 0.5 - 0.5 * std::cos(std::numbers::pi * left / release);
            // Vibrato swings the pitch 5.5 times a second and builds up over 0.2 s; 0.004 means
            // 0.4 percent either way. Adding up the phase step by step keeps the wave continuous
            // while the frequency changes.
            const double f = freq * (1 + vibrato * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.2));
            phase += kTwoPi * f / kSampleRate;
            double v = 0;
            int h = 1;
            // The n-th partial sounds at n times the frequency: {1.0, 0.0, 0.18} is the
            // fundamental plus a faint third harmonic.
            for (double p : partials) v += p * std::sin(phase * h++);
            samples_[first + i] += amp * env * v;
        }
    }

    // A tone whose pitch glides exponentially from f0 to f1.
    void Sweep(double start, double length, double f0, double f1, double amp, double attack, double tau) {
        const std::size_t first = static_cast<std::size_t>(start * kSampleRate);
        const std::size_t count = static_cast<std::size_t>(length * kSampleRate);
        double phase = 0;
        for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // Equal times give equal pitch ratios, so 620 to 170 Hz passes about 325 Hz halfway,
            // not 395. Both frequencies must be above zero.
            const double f = f0 * std::pow(f1 / f0, t / length);
            phase += kTwoPi * f / kSampleRate;
            const double env = std::min(1.0, t / attack) * std::exp(-t / tau);
            samples_[first + i] += amp * env * std::sin(phase);
        }
    }

    // Low-passed noise from a fixed-seed generator, so the output is repeatable.
    void Noise(double start, double length, double amp, double tau, double smoothing) {
        const std::size_t first = static_cast<std::size_t>(start * kSampleRate);
        const std::size_t count = static_cast<std::size_t>(length * kSampleRate);
        // The seed restarts with each call, so two calls use the same random sequence.
        std::uint32_t state = 0x2545F491u;
        double low = 0;
        for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            // Drops the low 8 bits, the least random ones of such a generator, and maps the other
            // 24 to -1 up to just below 1.
            const double white = static_cast<double>(state >> 8) / (1u << 24) * 2 - 1;
            // Moves part of the way to each new value: a smoothing of 1 leaves the noise
            // unfiltered, smaller values make it duller.
            low += (white - low) * smoothing;
            const double t = static_cast<double>(i) / kSampleRate;
            samples_[first + i] += amp * std::min(1.0, t / 0.001) * std::exp(-t / tau) * low;
        }
    }

    // Scales to the given peak (of full scale), fades both ends over a few
    // milliseconds so playback starts and stops without a click.
    std::vector<std::int16_t> Finish(double peak) const {
        // The tiny floor avoids dividing by zero, so a silent track stays silent.
        double max = 1e-9;
        for (double v : samples_) max = std::max(max, std::abs(v));
        const std::size_t fade = kSampleRate * 3 / 1000;
        std::vector<std::int16_t> out(samples_.size());
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            // A loudest value of 1.4 and a peak of 0.28 give a gain of 0.2. If the loudest sample
            // lies within a fade, the result stays below the peak.
            double gain = peak / max;
            if (i < fade) gain *= static_cast<double>(i) / fade;
            if (samples_.size() - 1 - i < fade) gain *= static_cast<double>(samples_.size() - 1 - i) / fade;
            out[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples_[i] * gain, -1.0, 1.0) * 32767));
        }
        return out;
    }

private:
    std::vector<double> samples_;
};

// Note frequencies (equal temperament, A4 = 440 Hz).
constexpr double C4 = 261.63, G4 = 392.00, Ab4 = 415.30, C5 = 523.25, E5 = 659.26, G5 = 783.99,
                 C6 = 1046.50, Eb4 = 311.13;

std::vector<std::int16_t> Hover() {
    Track t(0.040);
    t.Note(0, 0.040, 2100, 1.0, {1.0, 0.0, 0.18}, 0.0015, 0.008, 0.010);
    t.Noise(0, 0.010, 0.25, 0.002, 0.35);
    return t.Finish(0.28);
}

std::vector<std::int16_t> Pop() {
    Track t(0.085);
    t.Sweep(0, 0.085, 620, 170, 1.0, 0.002, 0.022);
    t.Noise(0, 0.020, 0.35, 0.004, 0.25);
    return t.Finish(0.55);
}

// The run's notes start 0.12 s apart but last 0.16 s, so they overlap. The chord starts as the
// pickup note ends, at 0.62, and its 0.93 s fill the track exactly to 1.55. The sparkle alternates
// between about 2093 and 2637 Hz.
std::vector<std::int16_t> Fanfare() {
    Track t(1.55);
    const std::initializer_list<double> brass = {1.0, 0.55, 0.38, 0.22, 0.12, 0.06};
    const double run[] = {C5, E5, G5, C6};
    for (int i = 0; i < 4; ++i) t.Note(0.02 + i * 0.12, 0.16, run[i], 0.55, brass, 0.008, 0.25, 0.05);
    t.Note(0.50, 0.12, G5, 0.45, brass, 0.008, 0.25, 0.04);
    // The closing chord, held with a gentle vibrato and a long fade.
    for (double f : {C5, E5, G5, C6}) t.Note(0.62, 0.93, f, 0.32, brass, 0.015, 0.7, 0.45, 0.004);
    // A sparkle on top.
    for (int i = 0; i < 4; ++i) t.Note(0.66 + i * 0.07, 0.25, C6 * 2 * (i % 2 ? 1.26 : 1.0), 0.08, {1.0}, 0.002, 0.08, 0.1);
    return t.Finish(0.62);
}

// Three falling notes overlap by 0.02 s each, so no gap is heard. The last has a quieter low note
// under it, and both end with the track at 0.44 + 0.61 = 1.05.
std::vector<std::int16_t> GameOver() {
    Track t(1.05);
    const std::initializer_list<double> soft = {1.0, 0.0, 0.11, 0.0, 0.04};
    t.Note(0.00, 0.24, G4, 0.6, soft, 0.01, 0.35, 0.06);
    t.Note(0.22, 0.24, Eb4, 0.6, soft, 0.01, 0.35, 0.06);
    t.Note(0.44, 0.61, C4, 0.65, soft, 0.012, 0.45, 0.35, 0.006);
    t.Note(0.44, 0.61, Ab4 / 2, 0.25, soft, 0.02, 0.45, 0.35);
    return t.Finish(0.5);
}

}  // namespace

// Samples are generated and encoded at the same kSampleRate; a mismatch would shift pitch and
// length.
void WriteSounds(Output& out) {
    out.Raw("WAV/over.wav", EncodeWav(Hover(), kSampleRate));
    out.Raw("WAV/del.wav", EncodeWav(Pop(), kSampleRate));
    out.Raw("WAV/congr.wav", EncodeWav(Fanfare(), kSampleRate));
    out.Raw("WAV/end.wav", EncodeWav(GameOver(), kSampleRate));
}

}  // namespace brixel::artgen
