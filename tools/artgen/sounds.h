#pragma once
// The four sound effects, synthesised from tones and noise with smooth
// envelopes and written as 16-bit mono PCM wave files at 22050 Hz.

#include <cstdint>
#include <vector>

#include "output.h"

namespace brixel::artgen {

inline constexpr int kSampleRate = 22050;

// Writes WAV/over.wav, WAV/del.wav, WAV/congr.wav and WAV/end.wav.
void WriteSounds(Output& out);

}  // namespace brixel::artgen
