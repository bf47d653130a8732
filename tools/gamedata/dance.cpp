// The dance: a pose for every moment of the tune, sampled four times a beat into keys of
// every body bone. The feet are placed first (planted, stepping or jumping) and the legs are
// solved to reach them, so that the keys keep the feet on the floor; the IK targets are keyed
// on the same places, and the program's IK mends what the key interpolation loses.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "scene/motion_table.h"
#include "tools/gamedata/dancer.h"
#include "tools/gamedata/dancer_rig.h"
#include "tools/gamedata/song.h"
#include "tools/gamedata/timeline.h"

namespace gamedata {
namespace {

using timeline::kUnitsPerBeat;

D3DXQUATERNION Conj(const D3DXQUATERNION& q) { return {-q.x, -q.y, -q.z, q.w}; }

// The shortest turn that takes direction u onto v.
D3DXQUATERNION Align(V3 u, V3 v)
{
    V3 axis = Cross(u, v);
    float s = Length(axis), c = Dot(u, v);
    if (s < 1e-5f)
        return {0, 0, 0, 1};
    float degrees = std::atan2(s, c) * 180 / kPi;
    D3DXQUATERNION q = Turn(axis * (1 / s), degrees);
    if (Length(Rotate(u, q) - v) > 1e-3f)
        q = Turn(axis * (1 / s), -degrees);
    return q;
}

struct Pose {
    V3 centre{0, 84.5f, 0};
    D3DXQUATERNION centreTurn{0, 0, 0, 1};
    std::map<std::string, D3DXQUATERNION> turns;  // local turns of the upper body
    V3 foot[2] = {{8, rig::kAnkleHeight, 0}, {-8, rig::kAnkleHeight, 0}};
    float footYaw[2] = {0, 0};

    void Add(const std::string& bone, const D3DXQUATERNION& q)
    {
        auto it = turns.find(bone);
        turns[bone] = it == turns.end() ? q : Then(it->second, q);
    }
    // Arms by side: sideways raise (degrees, 0 hanging, 90 level), forward raise, elbow bend.
    void Arm(int side, float out, float forward, float elbow, float twist = 0)
    {
        float sx = side == 0 ? 1.0f : -1.0f;
        std::string s = side == 0 ? "_L" : "_R";
        Add("Arm" + s, Then(Then(Turn({0, 1, 0}, twist * sx), Turn({1, 0, 0}, forward)), Turn({0, 0, 1}, out * sx)));
        Add("Elbow" + s, Turn({1, 0, 0}, elbow));
    }
};

float Wave(float beat, float period, float phase = 0) { return std::sin(2 * kPi * (beat / period + phase)); }
float Ease(float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}
// 1 on the beat, 0 half a beat later: the dip of a bounce.
float Dip(float beat) { return 0.5f + 0.5f * std::cos(2 * kPi * beat); }

// Where the music is: the section and the beat inside it.
song::Part PartAt(float beat, float* inPart)
{
    for (const song::Section& s : song::Sections()) {
        float first = float(s.firstBar * timeline::kBeatsPerBar), beats = float(s.bars * timeline::kBeatsPerBar);
        if (beat < first + beats || &s == &song::Sections().back()) {
            *inPart = beat - first;
            return s.part;
        }
    }
    *inPart = beat;
    return song::Part::Ending;
}

// Before the music: standing, a little breathing, a wave to the audience near the end.
void Greeting(Pose& p, float t)
{
    float breath = std::sin(t / 30 * 2 * kPi * 0.4f);
    p.centre.y += 0.3f * breath;
    p.Add("Spine2", Turn({1, 0, 0}, -1.5f * breath));
    float wave = Ease((t - 70) / 25) * (1 - Ease((t - 135) / 18));
    p.Arm(0, 12, 0, 5);
    p.Arm(1, 12 + 135 * wave, 0, 10 + 40 * wave, 0);
    p.Add("Wrist_R", Turn({0, 0, 1}, 25 * wave * std::sin(t / 30 * 2 * kPi * 1.5f)));
    p.Add("Head", Turn({0, 0, 1}, 6 * wave));
}

// Side to side with the weight, arms swinging: the intro.
void Sway(Pose& p, float b)
{
    float s = Wave(b, 2);
    p.centre.x += 3.5f * s;
    p.centre.y -= 2.0f * Dip(b);
    p.Add("Spine1", Turn({0, 0, 1}, -3 * s));
    p.Add("Head", Turn({0, 0, 1}, 5 * s));
    p.Arm(0, 15 + 8 * s, 10 * s, 20);
    p.Arm(1, 15 - 8 * s, -10 * s, 20);
}

// Step-touch: a step to one side on every other beat, the other foot closing; arms pump.
void StepTouch(Pose& p, float b)
{
    float cycle = std::fmod(b, 4.0f);  // right, close, left, close
    float shift = 0;
    for (int side = 0; side < 2; ++side) {
        // The stepping foot moves out over the first half beat of its step, back over the close.
        float start = side == 0 ? 2.0f : 0.0f;
        float out = Ease((cycle - start) * 2) * (1 - Ease((cycle - start - 1) * 2));
        float sx = side == 0 ? 1.0f : -1.0f;
        p.foot[side].x += 10 * out * sx;
        p.foot[side].y += 4 * std::sin(kPi * std::clamp((cycle - start) * 2, 0.0f, 1.0f)) +
                          4 * std::sin(kPi * std::clamp((cycle - start - 1) * 2, 0.0f, 1.0f));
        shift += 5 * out * sx;
    }
    p.centre.x += shift;
    p.centre.y -= 2.5f * Dip(b);
    float pump = Wave(b, 2);
    p.Arm(0, 25, 35 + 30 * pump, 70 - 25 * pump);
    p.Arm(1, 25, 35 - 30 * pump, 70 + 25 * pump);
    p.Add("Spine1", Turn({0, 1, 0}, 8 * pump));
    p.Add("Head", Turn({1, 0, 0}, -4 * Dip(b)));
}

// Arms up waving over the head, the body turning to each side; a spin at the end.
void Chorus(Pose& p, float b, float beats)
{
    float s = Wave(b, 4);
    p.centre.x += 3 * s;
    p.centre.y -= 2.2f * Dip(b);
    p.Arm(0, 150 + 12 * s, 10, 15);
    p.Arm(1, 150 - 12 * s, 10, 15);
    p.Add("Spine1", Turn({0, 0, 1}, -6 * s));
    p.Add("Head", Turn({0, 0, 1}, 8 * s));
    // Turn to the left for two bars, to the right for two, facing front in between.
    float bar = std::floor(b / 4);
    float facing = int(bar) % 4 == 1 ? 1.0f : int(bar) % 4 == 3 ? -1.0f : 0.0f;
    float yaw = 25 * facing;
    // The spin: one whole turn over the last two beats.
    float spin = 360 * Ease((b - (beats - 2)) / 2);
    yaw += spin;
    p.centreTurn = Turn({0, 1, 0}, yaw);
    for (int side = 0; side < 2; ++side) {
        p.foot[side] = Rotate(p.foot[side] - V3{0, p.foot[side].y, 0}, Turn({0, 1, 0}, yaw)) + V3{0, p.foot[side].y, 0};
        p.footYaw[side] = yaw;
    }
}

// Claps on the beat in front of the chest.
void Claps(Pose& p, float b)
{
    float clap = 1 - Dip(b);
    p.centre.y -= 1.5f * Dip(b);
    p.Arm(0, 12 + 10 * clap, 55, 70, -30 * (1 - clap));
    p.Arm(1, 12 + 10 * clap, 55, 70, -30 * (1 - clap));
    p.Add("Head", Turn({1, 0, 0}, -6 * Dip(b)));
}

// Jumps on every beat with the arms in a V.
void Jumps(Pose& p, float b)
{
    float f = b - std::floor(b);
    float air = f < 0.5f ? std::sin(kPi * f * 2) : 0.0f;
    float crouch = f >= 0.5f ? std::sin(kPi * (f - 0.5f) * 2) : 0.0f;
    p.centre.y += 7 * air - 4 * crouch;
    for (V3& foot : p.foot)
        foot.y += 7 * air;
    float s = Wave(b, 2);
    p.Arm(0, 135 + 15 * air, 15, 10);
    p.Arm(1, 135 + 15 * air, 15, 10);
    p.Add("Spine1", Turn({0, 0, 1}, 4 * s));
    p.Add("Head", Turn({1, 0, 0}, 8 * air));
}

// The closing pose: the right arm up to the sky, the left hand on the hip.
void Finale(Pose& p, float b)
{
    float in = Ease(b / 2);
    p.centre.x -= 3 * in;
    p.foot[1].x -= 4 * in;
    p.Arm(1, 12 + 140 * in, 20 * in, 10);
    p.Arm(0, 12 + 35 * in, -10 * in, 10 + 80 * in, 20 * in);
    p.Add("Spine1", Turn({0, 0, 1}, 6 * in));
    p.Add("Head", Then(Turn({1, 0, 0}, 12 * in), Turn({0, 0, 1}, -8 * in)));
}

Pose DanceAt(float t)
{
    Pose p;
    float beat = (t - timeline::kMusicStart) / kUnitsPerBeat;
    if (beat < 0) {
        Greeting(p, t);
        return p;
    }
    float in = 0;
    switch (PartAt(beat, &in)) {
    case song::Part::Intro:
        Sway(p, beat);
        break;
    case song::Part::Verse:
        StepTouch(p, in);
        break;
    case song::Part::Chorus:
        Chorus(p, in, 32);
        break;
    case song::Part::Break:
        Claps(p, in);
        break;
    case song::Part::FinalChorus:
        Jumps(p, in);
        break;
    case song::Part::Ending:
        Finale(p, in);
        break;
    }
    return p;
}

// Sections change over half a beat: the pose after a change starts as a mix of both.
Pose Blend(const Pose& a, const Pose& b, float w)
{
    Pose r = a;
    r.centre = Lerp(a.centre, b.centre, w);
    D3DXQuaternionSlerp(&r.centreTurn, &a.centreTurn, &b.centreTurn, w);
    for (int i = 0; i < 2; ++i) {
        r.foot[i] = Lerp(a.foot[i], b.foot[i], w);
        r.footYaw[i] = a.footYaw[i] + (b.footYaw[i] - a.footYaw[i]) * w;
    }
    for (auto& [bone, q] : b.turns) {
        D3DXQUATERNION from = a.turns.count(bone) ? a.turns.at(bone) : D3DXQUATERNION{0, 0, 0, 1};
        D3DXQuaternionSlerp(&r.turns[bone], &from, &q, w);
    }
    const D3DXQUATERNION rest{0, 0, 0, 1};
    for (auto& [bone, q] : a.turns)
        if (!b.turns.count(bone))
            D3DXQuaternionSlerp(&r.turns[bone], &q, &rest, w);
    return r;
}

Pose SmoothDanceAt(float t)
{
    // Half a beat after each section start (and after the music starts), the old move fades.
    float beat = (t - timeline::kMusicStart) / kUnitsPerBeat;
    for (const song::Section& s : song::Sections()) {
        float first = float(s.firstBar * timeline::kBeatsPerBar);
        if (beat >= first && beat < first + 1) {
            float w = Ease(beat - first);
            return Blend(DanceAt(timeline::kMusicStart + (first - 0.001f) * kUnitsPerBeat), DanceAt(t), w);
        }
    }
    return DanceAt(t);
}

struct LegTurns {
    D3DXQUATERNION hip, knee, ankle;
};

// Two-bone leg reaching the ankle target from the hip, knee forward, foot flat on its yaw.
LegTurns SolveLeg(const Pose& p, int side)
{
    const std::string s = side == 0 ? "_L" : "_R";
    V3 hipOffset = rig::BindPosition("Leg" + s) - rig::BindPosition("Center");
    V3 hip = p.centre + Rotate(hipOffset, p.centreTurn);
    V3 reach = Rotate(p.foot[side] - hip, Conj(p.centreTurn));
    const float l1 = rig::kThigh, l2 = rig::kShin;
    float d = std::clamp(Length(reach), 5.0f, l1 + l2 - 0.05f);
    float alpha = std::acos(std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f));
    float beta = kPi - std::acos(std::clamp((l1 * l1 + l2 * l2 - d * d) / (2 * l1 * l2), -1.0f, 1.0f));
    LegTurns legs;
    legs.hip = Then(Turn({1, 0, 0}, alpha * 180 / kPi), Align({0, -1, 0}, Normalized(reach)));
    legs.knee = Turn({1, 0, 0}, -beta * 180 / kPi);
    D3DXQUATERNION kneeWorld = Then(legs.knee, Then(legs.hip, p.centreTurn));
    legs.ankle = Then(Turn({0, 1, 0}, p.footYaw[side]), Conj(kneeWorld));
    return legs;
}

std::vector<float> KeyTimes()
{
    std::vector<float> times = {0};
    const float step = kUnitsPerBeat / 4;
    for (float t = timeline::kMusicStart - std::floor(timeline::kMusicStart / step) * step; t < timeline::kMotionEnd;
         t += step)
        if (t > 0)
            times.push_back(t);
    times.push_back(timeline::kMotionEnd);
    return times;
}

}  // namespace

void AddDance(MdtFile& file, const DancerFrames& frames)
{
    const float end = timeline::kMotionEnd;
    std::map<std::string, MdtTrack> tracks;
    auto track = [&](const std::string& name) -> MdtTrack& {
        MdtTrack& t = tracks[name];
        t.name = name;
        t.frameId = frames.Id(name);
        return t;
    };
    auto offset = [](const std::string& name) {
        for (const rig::Bone& b : rig::Bones())
            if (b.name == name)
                return b.offset;
        return V3{0, 0, 0};
    };
    static const char* kUpper[] = {"Spine1", "Spine2", "Neck",    "Head",    "Shoulder_L", "Shoulder_R",
                                   "Arm_L",  "Arm_R",  "Elbow_L", "Elbow_R", "Wrist_L",    "Wrist_R"};
    for (float t : KeyTimes()) {
        Pose p = SmoothDanceAt(t);
        track("Center").keys.push_back(PoseKey(t, p.centre, p.centreTurn));
        for (const char* bone : kUpper) {
            D3DXQUATERNION q = p.turns.count(bone) ? p.turns.at(bone) : D3DXQUATERNION{0, 0, 0, 1};
            track(bone).keys.push_back(PoseKey(t, offset(bone), q));
        }
        for (int side = 0; side < 2; ++side) {
            const std::string s = side == 0 ? "_L" : "_R";
            LegTurns legs = SolveLeg(p, side);
            track("Leg" + s).keys.push_back(PoseKey(t, offset("Leg" + s), legs.hip));
            track("Knee" + s).keys.push_back(PoseKey(t, offset("Knee" + s), legs.knee));
            track("Ankle" + s).keys.push_back(PoseKey(t, offset("Ankle" + s), legs.ankle));
            track(rig::kFootTarget[side]).keys.push_back(PoseKey(t, p.foot[side]));
        }
    }
    file.motion.name = "Dance";
    file.motion.length = end;
    for (auto& [name, t] : tracks)
        file.motion.tracks.push_back(std::move(t));
    // Every other frame of the body holds still, so that the spring bones and the colliders
    // have a track to swing from.
    std::function<void(const MdtFrame&)> still = [&](const MdtFrame& f) {
        if (&f != frames.root && !tracks.count(f.name) && !(f.flags & 0x2))
            file.motion.tracks.push_back(StillTrack(f, end));
        for (const MdtFrame& c : f.children)
            still(c);
    };
    still(*frames.root);

    MotionEntry dance{};
    std::snprintf(dance.name, sizeof dance.name, "Dance");
    dance.start = 0;
    dance.end = end;
    dance.speed = timeline::kUnitsPerSecond;
    dance.dynamicsOn = 1;
    dance.collisionsOn = 1;
    dance.reset = 1;
    MotionEntry idle = dance;
    std::snprintf(idle.name, sizeof idle.name, "Idle");
    idle.end = 60;
    idle.loop = 1;
    idle.blendTime = 10;
    idle.reset = 0;
    file.trailer.motions = {dance, idle};
}

}  // namespace gamedata
