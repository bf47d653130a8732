// Copies and fills between surfaces and textures. Each asks the device first and falls
// back to a software copy or fill through locked surfaces, converting between the 32-bit
// (A8R8G8B8, X8R8G8B8) and 16-bit (R5G6B5, A4R4G4B4, X4R4G4B4) formats. Rectangles are in
// pixels, null for the whole surface, and clamped to the surface. Each call closes an open
// scene for its duration and opens it again afterwards.
#pragma once
#include "platform/gfx/device.h"

// 0 when copied (or when a clamped rectangle is empty). Sizes that differ are scaled:
// filtered where the device can, nearest pixel in software. A software copy between
// formats outside the conversion table succeeds without changing the destination.
HRESULT CopySurfaceRect(plat::Surface* dst, const plat::RECT* dstRect, plat::Surface* src, const plat::RECT* srcRect);
// color is A8R8G8B8; 16-bit surfaces keep the top bits of each channel.
HRESULT FillSurfaceRect(plat::Surface* surface, const plat::RECT* rect, D3DCOLOR color);

// The same between the level-0 surfaces of two textures; nothing when either is missing.
void CopyTextureRect(plat::Texture* dst, const plat::RECT* dstRect, plat::Texture* src, const plat::RECT* srcRect);
// The whole of render target 0 into level 0 of the texture; 0 when the texture or a
// surface is missing.
HRESULT CaptureBackBufferToTexture(plat::Texture* texture, const plat::RECT* dstRect);
// FillSurfaceRect on level 0; 0 when the texture or its surface is missing.
HRESULT FillTexture(plat::Texture* texture, const plat::RECT* rect, D3DCOLOR color);
// Copies a surface (typically a render target, which the device cannot copy into a
// managed texture directly) through a temporary render target and a system-memory surface.
void CopySurfaceViaSysMem(plat::Surface* dst, plat::Surface* src);
