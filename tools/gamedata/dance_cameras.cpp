// The dance's eleven cameras and the cues that cut between them. Every camera aims at a
// bone of the dancer, so that the picture keeps her in frame while she moves; one follows her
// hips, two travel (an orbit and a crane), and the wide shots cross-fade in.
#include <cmath>
#include <cstdio>

#include "scene/frame.h"
#include "tools/gamedata/dancer.h"
#include "tools/gamedata/timeline.h"

namespace gamedata {
namespace {

using timeline::BeatToMotionTime;

enum class Travel {
    None,
    Dolly,
    Orbit,
    Crane
};

struct CameraPlan {
    V3 position;
    const char* aim;
    const char* follow;  // null: stands where its keys put it
    float fov;           // radians
    u32 flags;
    Travel travel;
};

constexpr u32 kDof = FRAME_FLAG_CAMERA_DOF, kFadeIn = FRAME_FLAG_CAMERA_FADE_IN, kFadeOut = FRAME_FLAG_CAMERA_FADE_OUT;

// Cam_01 .. Cam_11.
const CameraPlan kCameras[] = {
    {{0, 105, -400}, "Spine2", nullptr, 0.50f, kFadeIn, Travel::Dolly},  // wide front
    {{22, 140, -150}, "Head", nullptr, 0.30f, kDof, Travel::None},       // face
    {{-150, 115, -260}, "Spine1", nullptr, 0.50f, 0, Travel::None},      // left, waist high
    {{130, 35, -250}, "Spine2", nullptr, 0.55f, kDof, Travel::None},     // right, low
    {{0, 340, -250}, "Center", nullptr, 0.55f, kFadeIn, Travel::None},   // from above
    {{45, 118, -170}, "Spine2", "Center", 0.45f, 0, Travel::None},       // follows the hips
    {{70, 150, 260}, "Head", nullptr, 0.50f, kFadeOut, Travel::None},    // from behind
    {{-45, 22, -160}, "Knee_L", nullptr, 0.60f, kDof, Travel::None},     // the steps
    {{0, 120, -270}, "Spine2", nullptr, 0.50f, 0, Travel::Orbit},        // circling
    {{-90, 40, -250}, "Head", nullptr, 0.45f, 0, Travel::Crane},         // rising
    {{0, 160, -430}, "Spine1", nullptr, 0.62f, kFadeIn, Travel::None},   // the closing wide shot
};
constexpr int kCameraCount = int(sizeof(kCameras) / sizeof(kCameras[0]));

std::string CameraName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "Cam_%02d", i + 1);
    return name;
}

// Cuts, in beats of the tune (negative: before the music), to camera numbers.
struct Cut {
    float beat;
    int camera;
};
const Cut kCuts[] = {
    {-10.333f, 1}, {-5, 2},  {0, 1},  {8, 9},   {16, 3}, {24, 8}, {28, 6},  {32, 4},
    {40, 2},       {44, 10}, {48, 5}, {52, 1},  {56, 9}, {64, 7}, {68, 2},  {72, 4},
    {76, 1},       {80, 6},  {84, 8}, {88, 10}, {92, 3}, {96, 9}, {100, 2}, {104, 11},
};

V3 TravelAt(const CameraPlan& c, float t)
{
    float beat = (t - timeline::kMusicStart) / timeline::kUnitsPerBeat;
    switch (c.travel) {
    case Travel::Dolly:
        return c.position + V3{0, 0, 40 * std::sin(2 * kPi * beat / 32)};
    case Travel::Orbit: {
        float a = 2 * kPi * beat / 32, r = -c.position.z;
        return {r * std::sin(a), c.position.y + 20 * std::sin(a * 2), -r * std::cos(a)};
    }
    case Travel::Crane: {
        float phase = std::fmod(std::fabs(beat) / 16, 2.0f);
        float up = phase < 1 ? phase : 2 - phase;
        return c.position + V3{60 * up, 180 * up, 0};
    }
    case Travel::None:
        break;
    }
    return c.position;
}

}  // namespace

std::vector<MdtFrame> MakeCameraFrames()
{
    std::vector<MdtFrame> out;
    for (int i = 0; i < kCameraCount; ++i) {
        MdtFrame f = MakeFrame(0, CameraName(i), kCameras[i].position);
        f.flags = FRAME_FLAG_CAMERA | kCameras[i].flags;
        f.fieldOfView = kCameras[i].fov;
        out.push_back(f);
    }
    return out;
}

void AddCameras(MdtFile& file, const DancerFrames& frames)
{
    const float end = timeline::kMotionEnd;
    for (int i = 0; i < kCameraCount; ++i) {
        const CameraPlan& c = kCameras[i];
        MdtFrame* f = FindFrame(*frames.root, CameraName(i));
        f->aimFrameId = frames.Id(c.aim);
        f->followFrameId = c.follow ? frames.Id(c.follow) : 0;
        // Each key already looks at where the aim bone stands in the bind pose, so that the
        // program's aiming only corrects the view and never has to guess an up direction.
        const V3 aim = frames.bind.at(FindFrame(*frames.root, c.aim));
        auto key = [&](float t) {
            V3 p = TravelAt(c, t);
            return PoseKey(t, p, RotationOf(Facing(p, aim - p)));
        };
        f->local = Facing(c.position, aim - c.position);
        MdtTrack track{f->name, f->id, {}};
        const float step = c.travel == Travel::None ? end : timeline::kUnitsPerBeat / 2;
        for (float t = 0; t < end; t += step)
            track.keys.push_back(key(t));
        track.keys.push_back(key(end));
        file.motion.tracks.push_back(track);
    }
    for (const Cut& cut : kCuts)
        file.trailer.cameraCues.push_back({int(std::lround(BeatToMotionTime(cut.beat))), cut.camera});
}

}  // namespace gamedata
