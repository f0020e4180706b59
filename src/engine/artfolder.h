#pragma once
// The folder the program's art and sounds are read from. It is the
// executable's folder unless the program chose another before making its
// first window (an installed game keeps them under its data directory).

#include <iosfwd>
#include <string>

namespace brixel {

// The art folder with a trailing separator.
std::string ArtFolder();

// Chooses the art folder; an empty value goes back to the executable's
// folder. Called before the first window is made, while no other thread
// reads it.
void SetArtFolder(std::string folder);

// Resolves an art file name: names with a double backslash or a colon, or
// starting with the platform's separator, are used as they are; others are
// relative to the art folder (a leading backslash is dropped). Backslashes
// become the platform's separator. Empty when the name is missing or shorter
// than 2 characters.
std::string ResolveDataPath(const char* name);

// Opens the art file a name resolves to (ResolveDataPath) for reading bytes.
// False when the name resolves to nothing or the file cannot be opened.
bool OpenArtFile(const char* name, std::ifstream& in);

// Plays a wave file without waiting: the name (backslashes as separators,
// "WAV\\del.wav") relative to the working directory first, then relative to
// the art folder. A missing file plays nothing and nothing is reported; a
// sound already playing is not cut off (the platform drops the request).
void PlayWaveFromDataFolders(const std::string& name);

}  // namespace brixel
