// The reader lives in the layer, which parses image files too; engine code may include either.
#pragma once
#include "platform/byte_reader.h"
