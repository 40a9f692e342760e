// Layout terms of the play screen: the visible area every screen uses, with
// `inset` the name the play screen gives to how far the top and bottom rows
// move in on taller screens.
#pragma once

#include "ScreenGeometry.h"

struct PlayLayout : ScreenGeometry {
  float inset = TI;
};
