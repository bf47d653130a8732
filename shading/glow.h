// The glow: the bright meshes captured beside the finished scene while it is drawn, then
// down-scaled, blurred, given four star streaks and added onto the frame, all through
// g_PostEffect ("Ef\EF04.ef") on 8-bit targets.
#pragma once
#include "platform/math/types.h"
#include "platform/rect.h"

namespace plat {
class Texture;
}

// 1 once the power keys have been read since the last capture.
extern i32 g_HdrKeysPolled;

// Inside DrawScene: mode 0 readies the bright pass over black against the scene's depth,
// any other mode ends it with the bright image in work texture 2 and the scene in render
// target 0. The bright meshes go straight into work texture 2 where the depth surface can
// serve it; over a multisampled frame the scene is put aside and back around them. 1 when
// it acted, 0 when the glow is off or a target it needs is missing (skip the bright pass).
int CaptureHdrScene(int mode);
// Once per frame: the glow source from the frame and the bright image, the bloom chain,
// and the sum onto render target 0. Ends the open scene and leaves one begun; depth test
// and depth writes stay off.
void RenderHdrPostProcess();

// The steps of the glow. The chain does nothing unless every target it draws into exists.
void RenderBloomChain();
void RenderDownScale4x4(plat::Texture* source, plat::Texture* destination);
void RenderGaussBlur5x5(plat::Texture* source, plat::Texture* destination);
void RenderStarStreaks();

// 13 offsets and normalised weights of a 5 x 5 Gaussian over a texture of the size.
void GetSampleOffsetsGaussBlur5x5(u32 width, u32 height, D3DXVECTOR2* offsets, D3DXVECTOR4* weights);
// Texture coordinates that map the source onto the rectangle (left, top, right, bottom) of
// the destination. 0, or -1 with the outputs untouched when either texture is null.
int GetTextureCoords(plat::Texture* source, plat::Texture* destination, plat::RECT rect, f32* uLeft, f32* vTop,
                     f32* uRight, f32* vBottom);
