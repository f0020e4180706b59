#pragma once
// Wave files of 16-bit mono PCM samples, the sounds the game plays.

#include <cstdint>
#include <vector>

namespace brixel {

// A whole RIFF/WAVE file: the "fmt " chunk (PCM, one channel, 16 bits at
// sampleRate samples a second) and the "data" chunk with the samples.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate);

}  // namespace brixel
