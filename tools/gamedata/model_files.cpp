// Writes the model files and the pictures they are textured with.
#include <stdexcept>

#include "tools/gamedata/models.h"
#include "tools/gamedata/pictures.h"
#include "tools/gamedata/stage_pictures.h"
#include "tools/gamedata/toon_texture.h"
#include "tools/mdt/mdt_writer.h"

namespace gamedata {

// Sets the shadow, HDR and field-of-view fields of a trailer to fixed values. The other trailer
// fields are left as they are.
void SetSceneShading(MdtTrailer& t)
{
    t.shadowFov = 0.55f;
    t.shadowNear = 50;
    t.shadowFar = 900;
    t.shadowBias = 0.002f;
    t.hdrPower = 2.0f;
    t.fieldOfView = 0.6f;
}

Bytes EncodeModel(const MdtFile& file)
{
    Bytes bytes;
    std::string error;
    // A failed encode becomes an exception carrying the writer's message. main catches it, prints
    // it and exits with 1.
    if (!WriteMdtFile(file, &bytes, &error))
        throw std::logic_error("model: " + error);
    return bytes;
}

void AddModels(GameData& data)
{
    const char* dancers[2] = {"Demo", "Demo02"};
    // Each costume writes its toon texture and its model under MDT\Demo. The model is given the
    // texture's file name, so it names the picture written beside it.
    for (int costume = 0; costume < 2; ++costume) {
        std::string texture = std::string(dancers[costume]) + "_toon.bmp";
        AddPicture(data, "MDT\\Demo\\" + texture, DrawToonTexture(costume));
        data.Add("MDT\\Demo\\" + std::string(dancers[costume]) + ".MDT", EncodeModel(MakeDancer(costume, texture)));
    }
    // The dance as a motion file of its own, for the story's "AOBJ" statement.
    MdtFile dance = MakeDancer(0, "Demo_toon.bmp");
    dance.motionFile = true;
    data.Add("MDT\\Demo\\Dance.MDA", EncodeModel(dance));
    // Only the Day, Evening and Night stages get a sky picture.
    AddPicture(data, "MDT\\bg\\bg_sky01.bmp", DrawSky(StageKind::Day));
    AddPicture(data, "MDT\\bg\\bg_sky02.bmp", DrawSky(StageKind::Evening));
    AddPicture(data, "MDT\\bg\\bg_sky03.bmp", DrawSky(StageKind::Night));
    AddPicture(data, "MDT\\bg\\bg_floor.bmp", DrawStageFloor());
    // The paths are kept exactly as written. Find compares them exactly, so case differences make
    // separate paths.
    data.Add("MDT\\bg\\bg_01.MDT", EncodeModel(MakeStage(StageKind::Day)));
    data.Add("MDT\\bg\\BG_02.mdt", EncodeModel(MakeStage(StageKind::Evening)));
    data.Add("MDT\\bg\\BG_03.mdt", EncodeModel(MakeStage(StageKind::Night)));
    data.Add("MDT\\bg\\BG_04.mdt", EncodeModel(MakeStage(StageKind::Picture)));
    // Weather models 0 and 1 go under CHIP.
    data.Add("CHIP\\p00.MDT", EncodeModel(MakeWeatherModel(0)));
    data.Add("CHIP\\p01.MDT", EncodeModel(MakeWeatherModel(1)));
}

}  // namespace gamedata
