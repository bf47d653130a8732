// The timed records of a model: its motion table entries, pose cues, captions and camera
// cues. The model file fills them (scene/mdt_model.h) and the model keeps them
// (scene/model.h).
#pragma once
#include <cstddef>

#include "platform/types.h"

constexpr i32 MOTION_TABLE_SIZE = 256;
constexpr i32 MOTION_NAME_SIZE = 64;
constexpr i32 CAPTION_TEXT_SIZE = 260;

// One motion: a time range of the model's animation and what happens at its end.
struct MotionEntry {
    char name[MOTION_NAME_SIZE];
    f32 start;
    f32 end;
    f32 speed;  // time units per second; negative plays from end to start
    i32 loop;
    i32 chain;
    i32 repeatCount;  // with loop: repeats after the first run; 0 or less = endless
    i32 next;         // followed when chain is 1
    f32 blendTime;    // cross-fade when this motion is chosen, in time units
    i32 random;
    i32 randomNext;  // followed once a random repeat has run its course
    i32 dynamicsOn;
    i32 collisionsOn;
    i32 reset;  // 1 = pose and bone dynamics reset when the motion starts or restarts
    bool operator==(const MotionEntry&) const = default;
};
static_assert(sizeof(MotionEntry) == 116);
static_assert(offsetof(MotionEntry, repeatCount) == 84 && offsetof(MotionEntry, next) == 88);

// Applies preset `preset` of the cue list's group when the motion time passes `time`.
struct PoseCue {
    i32 time;
    i32 preset;
    bool operator==(const PoseCue&) const = default;
};

struct CaptionEntry {
    i32 time;
    char text[CAPTION_TEXT_SIZE];  // Shift-JIS, NUL-terminated
};
static_assert(sizeof(CaptionEntry) == 264);

struct CameraCue {
    i32 time;
    i32 camera;  // 1 to 11, the numbering of the camera list
    bool operator==(const CameraCue&) const = default;
};
