/*
 * Pure functions that compute the benchmark run's per-frame values from the settings and the
 * dancer's motion time. They cover table lookups for the light set, HDR power and model files, and
 * the fade overlay's step. They also give the credits' alpha and keyframed offsets, the banner and
 * logo alphas, the camera icon, and glyph positions. The camera functions share one DemoCameras.
 * StartDemoCameras is called once per run. Each frame, PressCameraKey runs before the cues may set
 * current, and ApplyCameraChange runs after them to compare current with previous.
 */
#include "bench/bench_timeline.h"

#include <algorithm>

#include "scene/frame.h"

// Example: lighting 1 and timeOfDay 2 give 1 + 4 = 5. Out-of-range sums are clamped, so lookups
// into the six-entry tables stay within bounds.
i32 LightSetIndex(i32 lighting, i32 timeOfDay) { return std::clamp(lighting + 2 * timeOfDay, 0, 5); }

f32 HdrPowerForLightSet(i32 lightSet)
{
    static const f32 kPower[6] = {2.15f, 2.05f, 2.33f, 1.7f, 0.99f, 0.51f};
    // The index is clamped again, so any value a caller passes reads inside the table.
    return kPower[std::clamp(lightSet, 0, 5)];
}

bool UsesDayLightOverlay(i32 lightSet) { return lightSet == 0 || lightSet == 1; }

const char* DancerFileName(i32 costume)
{
    if (costume == 0)
        return "Demo.MDT";
    if (costume >= 1 && costume <= 4)
        return "Demo02.MDT";
    return "";
}

const char* StageFileName(bool useDefaultStage, i32 timeOfDay)
{
    if (!useDefaultStage)
        return "MDT\\bg\\BG_04.mdt";
    if (timeOfDay == 0)
        return "MDT\\bg\\bg_01.MDT";
    if (timeOfDay == 1)
        return "MDT\\bg\\BG_02.mdt";
    // Any time of day other than 0 or 1 falls through to the third stage.
    return "MDT\\bg\\BG_03.mdt";
}

void StepFadeOverlay(i32& phase, f32& alpha, f32 dt)
{
    if (phase == FADE_IN) {
        // Fading in lowers the black overlay's alpha by 0.2 per unit of dt, so going from 1 to 0
        // takes 5 units. Fading out raises it by 0.5, so it takes 2 units. The running and done
        // phases leave the alpha unchanged.
        alpha -= 0.2f * dt;
        if (alpha <= 0.0f) {
            alpha = 0.0f;
            phase = FADE_RUNNING;
        }
    } else if (phase == FADE_OUT) {
        alpha += 0.5f * dt;
        if (alpha >= 1.0f) {
            alpha = 1.0f;
            phase = FADE_DONE;
        }
    }
}

// Example: T 625 gives 0, and T 1050 gives 425 / 85 / 5 = 1.
f32 CreditProgress(f32 motionTime) { return (motionTime - 625.0f) / 85.0f / 5.0f; }

f32 CreditPanelAlpha(f32 motionTime, bool slot0Loaded)
{
    if (CreditProgress(motionTime) < 0.0f || !slot0Loaded)
        return 0.0f;
    // This ramp runs from 0 to 5 over T 625..1050, and the result is clamped to 0..1. The alpha
    // rises over the first fifth, holds at 1, and past 4 is mirrored as 5 - a. Example: T 990
    // gives a = 365 / 85 ≈ 4.29, so the alpha is ≈ 0.71.
    f32 alpha = (motionTime - 625.0f) / 85.0f;
    if (alpha > 4.0f)
        alpha = 5.0f - alpha;
    return std::clamp(alpha, 0.0f, 1.0f);
}

namespace {

// A key is a panel's x offset at one progress value. Between neighbouring keys the offset is
// interpolated linearly.
struct CreditKey {
    f32 x, time;
};

// Ten keys per panel; unlisted keys are (0, 0).
const CreditKey kCreditKeys[6][10] = {
    {{-125, 0}, {-125, 1}, {-125, 1}, {-125, 1}, {-125, 0}},
    {{-185, 0}, {-125, 0.25f}, {-125, 0.8f}, {-100, 0.9f}, {-70, 1.0f}, {0, 1.0f}},
    {{-85, 0}, {-125, 0.25f}, {-125, 0.8f}, {-100, 0.9f}, {-70, 1.0f}, {0, 1.0f}},
    {{130, 0}, {0, 0.21f}, {0, 0.8f}, {-20, 0.9f}, {-50, 1.0f}, {-50, 1.0f}},
    {{250, 0}, {70, 0.21f}, {70, 0.8f}, {90, 0.9f}, {110, 1.0f}, {110, 1.0f}},
    {{-155, 0}, {-5, 0.205f}, {-5, 0.8f}, {15, 0.9f}, {35, 1.0f}, {35, 1.0f}},
};
// The fixed y offset of each panel, in layout units. It is added to the panels' shared anchor.
const f32 kCreditOffsetY[6] = {0, 45, -15, 5, 80, 60};

}  // namespace

bool CreditPanelOffsetX(int panel, f32 progress, f32* x)
{
    if (panel < 0 || panel > 5)
        return false;
    const CreditKey* keys = kCreditKeys[panel];
    // A span matches only when a.time <= p < b.time. Spans whose times fall or repeat never match,
    // including the zero-filled keys, so the division never sees a zero span. Progress below 0 or
    // at 1 and above therefore gives false. Example: panel 1 at p 0.85 uses (-125, 0.8)..(-100,
    // 0.9), giving x = -125 + 0.05 × 25 / 0.1 = -112.5.
    for (int k = 0; k < 9; ++k) {
        const CreditKey& a = keys[k];
        const CreditKey& b = keys[k + 1];
        if (a.time <= progress && progress < b.time) {
            *x = a.x + (progress - a.time) * (b.x - a.x) / (b.time - a.time);
            return true;
        }
    }
    return false;
}

f32 CreditPanelOffsetY(int panel) { return panel >= 0 && panel <= 5 ? kCreditOffsetY[panel] : 0.0f; }

f32 BannerAlpha(f32 motionTime)
{
    // The banner rises to 1 at T 212.5 and is capped at 1 until T 425. It then falls (3 - a) to 0
    // at T 637.5, and after that it is negative and not drawn.
    f32 alpha = motionTime / 212.5f;
    if (alpha > 1.0f)
        alpha = 3.0f - alpha;
    return alpha < 0.0f ? -1.0f : std::min(alpha, 1.0f);
}

f32 MakerLogoAlpha(f32 motionTime)
{
    // The logo starts at T 956.25 (4.5 × 212.5), reaches full alpha 212.5 later, and then stays at
    // 1.
    const f32 alpha = motionTime / 212.5f - 4.5f;
    return alpha < 0.0f ? -1.0f : std::min(alpha, 1.0f);
}

f32 StepCameraIconTimer(f32& timer, f32 dt)
{
    timer = std::max(timer - dt, 0.0f);
    // Example: after a press sets the timer to 3, the alpha is 0.5 when 2.5 remains and capped at
    // 1 between 2 and 1. It then follows the timer down to 0.
    const f32 alpha = timer > 2.0f ? 3.0f - timer : timer;
    return std::min(alpha, 1.0f);
}

CellRect CameraIconCell(bool manual, i32 camera)
{
    if (!manual)
        return {0, 0, 128, 32};
    // Cells are 128 × 32, eight per column. Camera 9 falls in column 1, row 1, which is (128,
    // 32)-(256, 64). The automatic icon is the first cell.
    const i32 left = camera / 8 * 128;
    const i32 top = camera % 8 * 32;
    return {left, top, left + 128, top + 32};
}

void CaptionGlyphPosition(i32 k, i32 textBytes, f32 backBufferHeight, f32 wideShift, f32* x, f32* y)
{
    // Positions scale with the back-buffer height from 600 units, and glyphs are 30.33 units
    // apart. The textBytes / 4 term shifts the text by half its glyph count. Example: height 600,
    // k 0 and 20 bytes give x = 30.33 × 8.65 ≈ 262.4 plus wideShift, and y = 525.
    const f32 unit = backBufferHeight / 600.0f;
    *x = unit * 30.33f * (13.65f + static_cast<f32>(k) - static_cast<f32>(textBytes) / 4.0f) + wideShift;
    *y = unit * 525.0f;
}

i32 FirstHeldCameraKey(const bool held[10])
{
    // The lowest index wins when several keys are held, so numpad 0 beats any camera key.
    for (i32 key = 0; key < 10; ++key)
        if (held[key])
            return key;
    return -1;
}

void ClampManualOffset(f32 offset[3])
{
    offset[0] = std::clamp(offset[0], -50.0f, 50.0f);
    offset[1] = std::clamp(offset[1], -100.0f, 100.0f);
    offset[2] = std::clamp(offset[2], -25.0f, 25.0f);
}

void StartDemoCameras(DemoCameras& c)
{
    // Value-initialising zeroes every field: automatic mode, no offset, no icon and no fade. Both
    // cameras start at 1, so the first ApplyCameraChange sees no change.
    c = DemoCameras{};
    c.current = c.previous = 1;
}

void PressCameraKey(DemoCameras& c, i32 key)
{
    if (key == 0) {
        // Going back to automatic shows the icon only when leaving manual mode. Key -1 (nothing
        // held) changes nothing.
        if (c.manual)
            c.iconTimer = 3.0f;
        c.manual = 0;
    } else if (key >= 1 && key <= 9) {
        c.current = key;
        c.manual = 1;
    }
}

bool ApplyCameraChange(DemoCameras& c, u32 cameraFlags)
{
    c.current = std::clamp(c.current, 1, 11);
    const bool changed = c.current != c.previous;
    // The old camera's fade-out flag is checked before the flags are replaced, and the new
    // camera's fade-in flag after. Either one therefore asks for the cross-fade on a change.
    if (changed && c.fadeOut)
        c.crossFade = 1.0f;
    c.fadeIn = (cameraFlags & FRAME_FLAG_CAMERA_FADE_IN) != 0;
    c.fadeOut = (cameraFlags & FRAME_FLAG_CAMERA_FADE_OUT) != 0;
    if (changed && c.fadeIn)
        c.crossFade = 1.0f;
    // A manual switch shows the icon and drops the offset built up for the previous camera.
    if (changed && c.manual) {
        c.iconTimer = 3.0f;
        c.offset[0] = c.offset[1] = c.offset[2] = 0.0f;
    }
    c.previous = c.current;
    return (cameraFlags & FRAME_FLAG_CAMERA_DOF) != 0;
}
