// What the GL backend's source files share.
#pragma once
#include "platform/gfx/gl/gl_backend.h"
#include "platform/gfx/pixel_format.h"

namespace plat {

inline constexpr u32 SCRATCH_UNIT = 31;  // for uploads, away from the units draws use

// Vertex attribute locations.
enum Attribute : u32 {
    POSITION,
    BLEND,
    NORMAL,
    COLOUR,
    SPECULAR,
    TEX0
};

inline GlImage* Gl(const Image& image) { return static_cast<GlImage*>(image.gpu); }

// Colour storage: formats without alpha get none, so draws write every channel there is
// and reads (sampling, blending, copies) see alpha 1, as Direct3D has it.
inline GLenum ColourStorage(const Image& image) { return HasAlpha(image.format) ? GL_RGBA8 : GL_RGB8; }

inline bool LinearFilter(u32 filter) { return filter != D3DTEXF_NONE && filter != D3DTEXF_POINT; }

inline u32 SamplerKey(const u32* s)
{
    return (LinearFilter(s[D3DSAMP_MINFILTER]) ? 1u : 0u) | (LinearFilter(s[D3DSAMP_MAGFILTER]) ? 2u : 0u) |
           (s[D3DSAMP_ADDRESSU] & 7) << 2 | (s[D3DSAMP_ADDRESSV] & 7) << 5 | 1u << 8;
}

}  // namespace plat
