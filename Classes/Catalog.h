// The game's content lists, read once by the root scene and handed to every
// screen it creates: the stage list and the shop list (themes and cats).
// Screens ask the catalogue, never each other, for a stage file or a name.
#pragma once

#include "ProductData.h"
#include "StageListData.h"

struct Catalog {
  StageListReader stages;
  ShopListReader shop;
};
