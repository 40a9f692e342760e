// The game's own reading of its screen for layout checks: menu items are
// buttons (named by their picture's frame, enabled only when the item and
// its menu take taps), panel backgrounds are panels, the rest as the engine
// sees it. Used by the script driver's `dump` and `tap @NAME`.
#pragma once

#include "engine/backend/LayoutDump.h"

namespace layout {

engine::Layout currentScreen();

}  // namespace layout
