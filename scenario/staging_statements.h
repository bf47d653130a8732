// The staging statements, made in scenario/staging.cpp: camera, objects, cue keys, animation
// layers and the scene. The keyword table (scenario/statements.cpp) names them, their
// parsers (scenario/statement_dispatch.cpp) call these with the values read; object numbers
// are 0 to 9, layers 0 to 9, times in seconds.
#pragma once
#include "platform/types.h"

struct ScenarioState;

void SetCameraSpeed(ScenarioState& state, f32 speed);                                    // "CAMERASPEED="
void MoveCamera(ScenarioState& state, f32 x, f32 y, f32 z);                              // "CAMERAPOS="
void TurnCamera(ScenarioState& state, f32 a, f32 b);                                     // "CAMERAROT="
void SelectSceneCamera(ScenarioState& state, i32 number);                                // "SCENECAMERA="
void PlaceObject(ScenarioState& state, int object, f32 x, f32 y, f32 z);                 // "OBJPOS"
void TurnObject(ScenarioState& state, int object, f32 degrees);                          // "OBJROT"
void ChangeObjectFace(ScenarioState& state, int object, i32 face);                       // "OBJFACE"
void ChangeObjectMotion(ScenarioState& state, int object, i32 motion);                   // "OBJKEY"
void ChangeObjectEyeMode(ScenarioState& state, int object, i32 mode);                    // "OBJEYEMODE": 0 on, 1 off
void KeyObjectMove(ScenarioState& state, int object, f32 seconds, f32 x, f32 y, f32 z);  // "OBJMPOS"
void KeyObjectTurn(ScenarioState& state, int object, f32 seconds, f32 degrees);          // "OBJMROT"
void KeyObjectFace(ScenarioState& state, int object, f32 seconds, i32 face);             // "OBJWFACE"
void KeyObjectMotion(ScenarioState& state, int object, f32 seconds, i32 motion);         // "OBJWKEY"
void KeyObjectEyeMode(ScenarioState& state, int object, f32 seconds, i32 mode);          // "OBJWEYEMODE"
void SetLayerRange(ScenarioState& state, int object, int layer, f32 start, f32 end);     // "BLRNGE"
void SetLayerSpeed(ScenarioState& state, int object, int layer, f32 speed);              // "BLSPEED"
void SetLayerWeight(ScenarioState& state, int object, int layer, f32 weight);            // "BLPOW"
void SetLayerLoop(ScenarioState& state, int object, int layer, i32 loop);                // "BLLOOP"
void SetLayerTime(ScenarioState& state, int object, int layer, f32 time);                // "BLTIME"
void LoadObjectModel(ScenarioState& state, int object, const char* name);                // "OBJ"
void LoadObjectMotion(ScenarioState& state, int object, const char* name);               // "AOBJ"
void LoadStage(ScenarioState& state, const char* name);                                  // "SCENE="
