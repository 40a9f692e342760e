// Review pictures: the generated frames laid out as the screens place them,
// so sizes, spacings and shadow/face pairs can be judged together.
#pragma once

#include <string>

#include "Generator.h"

namespace assetgen::ui {

bool writePreviews(Generator& gen, const std::string& dir, std::string* error);

}  // namespace assetgen::ui
