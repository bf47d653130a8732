// The 3D part of a benchmark frame: the stage under the dancer, the user's own stage
// picture, the scene update after the cameras, the scene passes and the post effects.
#pragma once

struct ModelObject;

// The stage's root frame under the dancer's root, so that the stage follows it; and back
// under the scene root.
void HangStageUnderDancer(ModelObject* stage, ModelObject* dancer);
void ReturnStageToScene(ModelObject* stage);
// The picture file at picturePath becomes the texture of the stage's sprite "bg04.bmp".
void ReplaceStagePicture(const char* picturePath);
// World matrices under the scene root, inverse kinematics, and bone dynamics with the
// switches of the dancer's current motion.
void UpdateDemoScene(ModelObject* dancer);
// The view from g_CameraFrame and the scene passes with the bright pass, in an open scene.
void DrawDemoScene();
// The glow, the soft filter, the depth of field (its camera and the setting both on), then
// with depth test on the meshes drawn after post-processing and the draw-list reset.
void RenderDemoPostEffects();
