#pragma once
// The window icons: icons/large.ico (32 x 32) and icons/small.ico (16 x 16)
// for the Windows resources, and icons/icon32.bmp (32 x 32, 32-bit with
// alpha) for the SDL window icon.

#include "output.h"

namespace brixel::artgen {

void WriteIcons(Output& out);

}  // namespace brixel::artgen
