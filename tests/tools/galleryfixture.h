#pragma once
// A small art folder for the gallery's tests: solid blocks of known colours,
// so that a test finds each picture on the screen by its colour.
//
//   red.bmp        60 x 40 red
//   sub/blue.bmp   40 x 40 blue         (a subfolder)
//   Green.BMP      80 x 50 green        (upper-case extension)
//   steps.clp      three 30 x 30 frames yellow, magenta, cyan, looping at
//                  4 frames per second (only when withClip)
//   notes.txt      not art: never shown
// Every bitmap's first stored pixel (its bottom-left corner) is black, the
// colour key, so the rest of the block is drawn.

#include <cstdint>
#include <string>

namespace brixel::testing {

// Colours as 0x00RRGGBB, the way screenshots and OWindow::PixelAt give them.
inline constexpr std::uint32_t FixtureRed = 0xFF0000;
inline constexpr std::uint32_t FixtureGreen = 0x00FF00;
inline constexpr std::uint32_t FixtureBlue = 0x0000FF;
inline constexpr std::uint32_t FixtureFrames[3] = {0xFFFF00, 0xFF00FF, 0x00FFFF};

// Writes the folder (created if needed); false when a file cannot be written.
bool WriteGalleryFixture(const std::string& folder, bool withClip);

}  // namespace brixel::testing
