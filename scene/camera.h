// Cameras taken from a scene model: its camera frames, numbered 1 to 11 in the order of
// a text key from their names, with the frames they aim at and follow. The view always
// comes from g_CameraFrame, which ApplySceneCamera puts on camera 1.
#pragma once
#include "platform/math/types.h"

struct FrameObject;
struct ModelObject;
struct ScenarioState;

constexpr i32 CAMERA_ENTRIES = 20;
constexpr i32 MAX_CAMERAS = 11;  // entries 1..11; entry 0 stays empty

// None of the pointers are counted: the list is valid while its model is loaded, and its
// users clear it before that model goes.
struct CameraList {
    FrameObject* cameras[CAMERA_ENTRIES];  // the first empty entry after 0 ends the list
    i32 current;                           // the camera in use; the next free entry while building
    i32 previous;
    FrameObject* aimFrames[CAMERA_ENTRIES];
    FrameObject* followFrames[CAMERA_ENTRIES];
    D3DXVECTOR3 manualOffset;
    D3DXVECTOR3 followOffsets[CAMERA_ENTRIES];  // camera minus follow frame at motion time 0
};

extern CameraList g_CameraList;

// Empties the entries, the numbers and the manual offset; the follow offsets stay.
void ClearCameraList();
// Collects the model's camera frames at motion time 0, takes the follow offsets, puts the
// motion back and sorts the cameras by their name keys; current ends at 0. A null model
// only empties the entries.
void BuildCameraList(ModelObject* model);
// Depth first, the frame before its children: each camera frame while entries remain.
void CollectCameraFrames(FrameObject* searchRoot, FrameObject* frame);
