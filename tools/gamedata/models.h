// The 3D models of the demo: the benchmark's dancer in two costumes, its four stages and the
// two weather particle models, all made in code and written as MDT files.
#pragma once
#include <string>

#include "scene/mdt_model.h"
#include "tools/gamedata/game_data.h"

namespace gamedata {

// Costume 0 is "MDT\Demo\Demo.MDT", costume 1 "MDT\Demo\Demo02.MDT". texture is the name
// of the dancer's toon texture, which AddModels writes beside it.
MdtFile MakeDancer(int costume, const std::string& texture);

enum class StageKind {
    Day,
    Evening,
    Night,
    Picture
};
MdtFile MakeStage(StageKind kind);

// 0: confetti ("CHIP\p00.MDT"), 1: snow ("CHIP\p01.MDT").
MdtFile MakeWeatherModel(int kind);

// The shading values of the dance's scene, the same in the dancer and the stages (whichever
// loads last sets them): the self shadow's light about 400 units from the dancer, the glow
// and the field of view before a camera sets its own.
void SetSceneShading(MdtTrailer& t);

// The bytes of a model file; throws when the writer refuses the description.
Bytes EncodeModel(const MdtFile& file);

}  // namespace gamedata
