#pragma once
// Values every screen shares: the three saved settings and the two standard
// font descriptions for controls, and the one sound routine. The settings are
// plain values without a lock: they are touched only on the UI thread or under
// the engine lock.

#include <cstdint>
#include <string>

#include "platform/fontdescription.h"
#include "rules/cubes.h"

namespace brixel {
namespace shared {

inline bool SoundOn = true;
// The piece skin, 0 to 6.
inline std::int32_t SkinNumber = 6;
// The mode of the next game; "Simple" until a saved setting is read.
inline brixel::GameMode GameMode = brixel::GameMode::Simple;

}  // namespace shared

// Button captions: Arial 20, weight 600, colour 0xF61A1A (0x00BBGGRR).
const FontSpec& ButtonFont();
// Edit field text: Arial 20, weight 400, colour 0xFF3434.
const FontSpec& EditFont();

// Plays a wave file asynchronously. The path is relative to the working
// directory, with backslashes as separators ("WAV\\del.wav"); when it is not
// there, the same path in the art folder (beside the executable, or the
// installed game's data directory) is tried. A request while a
// sound plays is dropped, a missing file is silent, and nothing is reported.
// Callers check shared::SoundOn first.
void PlaySoundFile(const std::string& path);


}  // namespace brixel
