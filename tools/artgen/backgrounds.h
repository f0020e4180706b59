#pragma once
// The screen backgrounds (CLP/FORMS/*.bmp). Each leaves calm, flat areas
// exactly where its screen puts buttons, labels and texts.

#include "output.h"

namespace brixel::artgen {

Image MainBackground();
Image IntroBackground();
Image HelpBackground();
Image TopTenBackground();
Image GeneralBackground();
Image StatisticsBackground();
Image OptionsBackground();

// Writes all six backgrounds.
void WriteBackgrounds(Output& out);

}  // namespace brixel::artgen
