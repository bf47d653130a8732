/*
 * Reads a shipped effect file from the source tree's data/Ef folder into memory and compiles it
 * for the given device, giving null when compilation fails.
 */
#include "tests/shading/source_effect.h"

#include <fstream>
#include <sstream>
#include <string>

#include "platform/fx/effect.h"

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
