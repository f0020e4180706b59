#pragma once
// The window icons: icons/large.ico (32 x 32) and icons/small.ico (16 x 16)
// for the Windows resources, and icons/icon32.bmp (32 x 32, 32-bit with
// alpha) for the SDL window icon; and the desktop's application icon
// icons/hicolor/NxN/apps/brixel.png (PNG with transparency) at each of
// kDesktopIconSizes, laid out as the hicolor icon theme's folders; and the
// web site's icons icons/web/brixel-N.png at each of kWebIconSizes (a home
// screen's launcher icon: the pieces on the page's background, opaque).

#include "output.h"

namespace brixel::artgen {

inline constexpr int kDesktopIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr int kWebIconSizes[] = {192, 512};

void WriteIcons(Output& out);

}  // namespace brixel::artgen
