#include "draw_stand_in.h"

#include <fstream>
#include <sstream>
#include <string>

#include "platform/fx/effect.h"
#include "render/effects.h"
#include "render/render_targets.h"
#include "render/transforms.h"
#include "scene/draw_render_entries.h"

plat::Effect* g_ToonEffect = nullptr;
plat::Texture* g_WhiteTexture = nullptr;
plat::Texture* g_ScreenWorkTexture1 = nullptr;
f32 g_FieldOfView = 0.25f;
i32 g_StandInSceneOpen = 1;
i32 g_StandInSurfaceCopies = 0;

int IsInScene()
{
    return g_StandInSceneOpen;
}

HRESULT CopySurfaceRect(plat::Surface* dst, const plat::RECT* dstRect, plat::Surface* src, const plat::RECT* srcRect)
{
    // Counted before the surfaces are checked, so tests also see attempts that fail.
    ++g_StandInSurfaceCopies;
    return src && dst ? S_OK : E_FAIL;
}

plat::Effect* LoadSourceEffect(plat::Device* device, const char* name)
{
    std::ifstream file(std::string(ALDERVALE_SOURCE_DIR) + "/data/Ef/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    plat::Effect* effect = nullptr;
    std::string errors;
    if (FAILED(plat::CreateEffect(device, source.data(), source.size(), &effect, &errors)))
        return nullptr;
    return effect;
}
