#include "scene/model_load.h"

#include <string>

#include "core/files.h"
#include "core/memory.h"
#include "platform/text/cp932.h"
#include "scene/mdt_reader.h"
#include "scene/model.h"
#include "scene/model_build.h"

i32 g_ModelFileVersion = 9;

namespace {

// The part of the path before its last separator at index 1 or later; empty without one
// (the model then lies in the current folder). A Shift-JIS trail byte is no separator.
std::string ModelFolder(const char* path)
{
    i32 last = -1;
    for (i32 i = 0; path[i]; ++i) {
        u8 c = static_cast<u8>(path[i]);
        if (plat::IsSjisLeadByte(c) && path[i + 1])
            ++i;
        else if ((c == '\\' || c == '/') && i >= 1)
            last = i;
    }
    return last < 0 ? std::string() : std::string(path, static_cast<size_t>(last));
}

// Reads the file, unscrambles it and hands the image to parse; LoadFile's result.
template <class Parse>
i32 LoadImage(const char* path, const Parse& parse)
{
    u8* data = nullptr;
    u32 size = 0;
    i32 result = LoadFile(path, &data, &size);
    if (result <= 0)
        return result;
    DescrambleData(data, size);
    parse(data, size, ModelFolder(path));
    MemFree(data);
    return result;
}

// The file's version when it is of the wanted kind; -1 otherwise.
i32 CheckMagic(const u8* image, u32 size, bool motionFile)
{
    bool motion = false;
    i32 version = ReadMdtMagic(image, size, &motion);
    if (version < 0 || motion != motionFile)
        return -1;
    g_ModelFileVersion = version;
    return version;
}

}  // namespace

i32 LoadModelFile(const char* path, ModelObject** out, ModelShading* shading)
{
    *out = nullptr;
    return LoadImage(path, [out, shading](const u8* data, u32 size, const std::string& folder) {
        *out = ParseModelImage(data, size, folder.c_str(), shading);
    });
}

i32 LoadMotionFile(const char* path, ModelObject* model, ModelShading* shading)
{
    i32 applied = 0;
    LoadImage(path, [model, shading, &applied](const u8* data, u32 size, const std::string&) {
        applied = ParseMotionImage(data, size, model, shading);
    });
    return applied;
}

ModelObject* ParseModelImage(const u8* image, u32 size, const char* folder, ModelShading* shading)
{
    MdtFile file;
    if (CheckMagic(image, size, false) < 0 || !ReadMdtFile(image, size, &file))
        return nullptr;
    return BuildModel(file, folder, shading);
}

i32 ParseMotionImage(const u8* image, u32 size, ModelObject* model, ModelShading* shading)
{
    MdtFile file;
    if (!model || CheckMagic(image, size, true) < 0 || !ReadMdtFile(image, size, &file))
        return 0;
    ApplyMotionFile(file, model, shading);
    return 1;
}
