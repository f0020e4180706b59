#pragma once
// The three settings every screen shares (game mode, skin and sound switch)
// and their saving. They are kept between runs in the protected file
// "state.dat" (SettingsFile, store.h) as three decimal numbers, each
// followed by one tab, e.g. "2\t6\t1\t".

#include <cstdint>
#include <string>

#include "records/protectedfile.h"
#include "rules/cubes.h"

namespace brixel {
namespace shared {

// Plain values without a lock: they are touched only on the UI thread or
// under the engine lock.
inline bool SoundOn = true;
// The piece skin, 0 to 6.
inline std::int32_t SkinNumber = 6;
// The mode of the next game; "Simple" until a saved setting is read.
inline brixel::GameMode GameMode = brixel::GameMode::Simple;

}  // namespace shared

// The text stored for the current shared settings.
std::string SettingsText();

// Applies a stored text to the shared settings. An empty text or an empty
// field leaves settings unchanged; a mode outside 1 to 3 becomes 1
// ("Advanced") and a skin outside 0 to 6 becomes 0; any nonzero sound value
// means on.
void ApplySettingsText(const std::string& text);

// Writes `text` as "state.dat" (under its lock: see UpdateUnderLock); a
// failed write keeps the previous file, and a damaged one is kept under its
// damaged name. The outcome says which, for telling the player. The game
// saves through its store (store.h), which runs this on its writer.
SaveOutcome StoreSettingsText(const std::string& text);
// The same for the current shared settings, on the caller's thread.
SaveOutcome SaveSettings();
// Reads "state.dat" into the shared settings; no file or a damaged one keeps
// what cannot be read.
void LoadSettings();

}  // namespace brixel
