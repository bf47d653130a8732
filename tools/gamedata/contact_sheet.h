// One PNG that shows every demo picture with its name, for a person to check at a glance.
#pragma once
#include "tools/gamedata/game_data.h"

namespace gamedata {

Canvas MakeContactSheet(const std::vector<DrawnPicture>& pictures);

}  // namespace gamedata
