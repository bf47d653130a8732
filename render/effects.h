// The five compiled effects of the shading and the screen effects. Each is null while not
// loaded; every user tests it at each use. They are compiled again after every device
// reset (LoadEffects after the reset, ReleaseEffects before it).
#pragma once
#include "platform/types.h"

namespace plat {
class Effect;
}

extern plat::Effect* g_ToonEffect;           // "Ef\EF01.ef": toon shading with outlines
extern plat::Effect* g_ToonHighlightEffect;  // "Ef\EF02.ef": toon shading with back highlight
extern plat::Effect* g_ShadowEffect;         // "Ef\EF03.ef": self-shadow map and shadowed drawing
extern plat::Effect* g_PostEffect;           // "Ef\EF04.ef": glow and star, soft filter, depth of field
extern plat::Effect* g_FilterEffect;         // "Ef\EF05.ef": script screen filters and transitions

// Reads the effect file (archive or loose, unscrambled) and compiles it into *out: 1, or
// 0 with *out null when the file is missing or does not compile (*out is left alone
// when the file cannot be read). A failure touches no other effect.
int LoadEffect(const char* path, plat::Effect** out);
// The five, each on its own; nothing when g_ToonEffect is already loaded. Returns 1.
int LoadEffects();
// Releases and clears the five. Returns 1.
int ReleaseEffects();
