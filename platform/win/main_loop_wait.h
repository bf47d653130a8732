// Both real backends run on GLib's default main context (GTK's own, plus SDL's X connection
// added as a watch), so one blocking iteration waits for either.
#pragma once
#include "platform/types.h"

namespace plat::win {

// Returns after one dispatch of the default main context or when the time is up.
void WaitOnMainContext(u32 timeoutMs);

}  // namespace plat::win
