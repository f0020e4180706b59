#pragma once
// Text labels: 24-bit BMP files whose first stored pixel (the bottom-left
// corner) is the colour they stand on, which the engine then treats as the
// key, so only the letters are drawn.

#include "output.h"

namespace brixel::artgen {

// Writes CLP/LABELS/*.bmp.
void WriteLabels(Output& out);

// A label's picture by file name (e.g. "score.bmp"), for the mock-ups.
Image LabelImage(const std::string& name);

}  // namespace brixel::artgen
