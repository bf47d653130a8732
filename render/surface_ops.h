// Copies and fills between surfaces and textures, with software fallbacks.
#pragma once
#include "platform/types.h"

namespace plat { class Texture; }

struct RectI {
    i32 left, top, right, bottom;
};

HRESULT FillTexture(plat::Texture* texture, const RectI* rect, u32 color);
void CopyTextureRect(plat::Texture* dst, const RectI* dstRect, plat::Texture* src, const RectI* srcRect);
