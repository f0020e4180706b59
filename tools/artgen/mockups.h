#pragma once
// Preview-only mock-ups: each screen composed from the generated files the way
// the game places them (keys honoured), with stand-in texts in the game's
// fonts and colours, so the art can be judged in context.

#include "output.h"

namespace brixel::artgen {

void WriteMockups(Output& out);

}  // namespace brixel::artgen
