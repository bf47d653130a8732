/*
 * These tests call the benchmark timeline's pure helpers directly with chosen inputs; no scene is
 * loaded. They cover the light-set and file tables, the overlay fade, the alphas of timed
 * overlays, the credit panel slide, the camera icon, cue lookup, caption placement and keys. A
 * DemoCameras sequence checks how cues and key presses change the camera, the icon timer and the
 * cross-fade.
 */
#include <gtest/gtest.h>

#include <string>

#include "bench/bench_timeline.h"
#include "scene/frame.h"

TEST(BenchTables, LightSetHdrAndFiles)
{
    struct Case {
        i32 lighting, timeOfDay, lightSet;
        f32 hdr;
        bool dayLight;
    };
    // From these cases, the light set is lighting + 2 × timeOfDay, with time of day clamped to 2,
    // so (1, 7) gives 5. Only sets 0 and 1 use the day-light overlay.
    const Case cases[] = {
        {0, 0, 0, 2.15f, true},  {1, 0, 1, 2.05f, true},  {0, 1, 2, 2.33f, false}, {1, 1, 3, 1.7f, false},
        {0, 2, 4, 0.99f, false}, {1, 2, 5, 0.51f, false}, {1, 7, 5, 0.51f, false},  // clamped
    };
    for (const Case& c : cases) {
        const i32 set = LightSetIndex(c.lighting, c.timeOfDay);
        EXPECT_EQ(set, c.lightSet) << c.lighting << " " << c.timeOfDay;
        EXPECT_FLOAT_EQ(HdrPowerForLightSet(set), c.hdr) << set;
        EXPECT_EQ(UsesDayLightOverlay(set), c.dayLight) << set;
    }
    // Costume 0 and costumes 1 and 4 have dancer files; 5, 7, 9, 10 and −1 give an empty name.
    EXPECT_STREQ(DancerFileName(0), "Demo.MDT");
    for (i32 costume : {1, 4})
        EXPECT_STREQ(DancerFileName(costume), "Demo02.MDT");
    for (i32 costume : {5, 7, 9, 10, -1})
        EXPECT_STREQ(DancerFileName(costume), "") << costume;
    // The expected stage names are exact strings, letter case included.
    EXPECT_STREQ(StageFileName(true, 0), "MDT\\bg\\bg_01.MDT");
    EXPECT_STREQ(StageFileName(true, 1), "MDT\\bg\\BG_02.mdt");
    EXPECT_STREQ(StageFileName(true, 5), "MDT\\bg\\BG_03.mdt");
    EXPECT_STREQ(StageFileName(false, 0), "MDT\\bg\\BG_04.mdt");
}

TEST(BenchTimeline, FadeInOverFiveSecondsOutOverTwo)
{
    // The fade-in takes alpha from 1 to 0 over five seconds; the fade-out takes it back to 1 over
    // two.
    i32 phase = FADE_IN;
    f32 alpha = 1.0f;
    f32 seconds = 0.0f;
    while (phase == FADE_IN) {
        StepFadeOverlay(phase, alpha, 0.01f);
        seconds += 0.01f;
    }
    EXPECT_NEAR(seconds, 5.0f, 0.02f);
    EXPECT_EQ(alpha, 0.0f);
    StepFadeOverlay(phase, alpha, 1.0f);
    EXPECT_EQ(phase, FADE_RUNNING);  // running holds until the motion nears its end
    // The fade-out is entered by hand, since running does not end on time alone.
    phase = FADE_OUT;
    seconds = 0.0f;
    while (phase == FADE_OUT) {
        StepFadeOverlay(phase, alpha, 0.01f);
        seconds += 0.01f;
    }
    EXPECT_NEAR(seconds, 2.0f, 0.02f);
    EXPECT_EQ(phase, FADE_DONE);
    EXPECT_EQ(alpha, 1.0f);
}

TEST(BenchTimeline, CreditBannerAndLogoAlphasStayWithinZeroToOne)
{
    struct Case {
        f32 t;
        f32 panels, banner, logo;
    };
    // From these cases, the banner and the logo both move by 1/212.5 per time unit: 106.25 gives
    // 0.5. The logo starts at 956.25, so 1007.5 gives 51.25/212.5 ≈ 0.241176, and by 1200 it is
    // clamped to 1. A −1 is expected outside an element's span.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, -1.0f},         {106.25f, 0.0f, 0.5f, -1.0f},      {300.0f, 0.0f, 1.0f, -1.0f},
        {531.25f, 0.0f, 0.5f, -1.0f},      {667.5f, 0.5f, -1.0f, -1.0f},      {800.0f, 1.0f, -1.0f, -1.0f},
        {1007.5f, 0.5f, -1.0f, 0.241176f}, {1050.0f, 0.0f, -1.0f, 0.441176f}, {1200.0f, 0.0f, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CreditPanelAlpha(c.t, true), c.panels, 1e-5f) << c.t;
        EXPECT_NEAR(BannerAlpha(c.t), c.banner, 1e-5f) << c.t;
        EXPECT_NEAR(MakerLogoAlpha(c.t), c.logo, 1e-5f) << c.t;
    }
    EXPECT_EQ(CreditPanelAlpha(800.0f, false), 0.0f);  // without panel 0 no panel shows
    EXPECT_NEAR(CreditProgress(1050.0f), 1.0f, 1e-6f);
}

TEST(BenchTimeline, CreditPanelsSlideBetweenKeys)
{
    struct Case {
        int panel;
        f32 progress;
        bool drawn;
        f32 x;
    };
    // Panel 1 slides 240 units per unit of progress between its first keys, so 0.125 moves it from
    // −185 to −155. At progress 1 or below 0 a panel is not drawn.
    const Case cases[] = {
        {0, 0.0f, true, -125.0f},   {0, 0.99f, true, -125.0f}, {0, 1.0f, false, 0.0f},   {1, 0.0f, true, -185.0f},
        {1, 0.125f, true, -155.0f}, {1, 0.85f, true, -112.5f}, {1, 0.95f, true, -85.0f}, {1, 1.0f, false, 0.0f},
        {3, 0.105f, true, 65.0f},   {5, 0.5f, true, -5.0f},    {4, -0.1f, false, 0.0f},
    };
    for (const Case& c : cases) {
        f32 x = 0.0f;
        EXPECT_EQ(CreditPanelOffsetX(c.panel, c.progress, &x), c.drawn) << c.panel << " " << c.progress;
        if (c.drawn) {
            EXPECT_NEAR(x, c.x, 1e-3f) << c.panel << " " << c.progress;
        }
    }
    EXPECT_EQ(CreditPanelOffsetY(4), 80.0f);
}

TEST(BenchTimeline, CameraIconShowsForThreeSeconds)
{
    // Over a 3-second timer stepped by 0.5 s, the alpha is 0.5 on the first and fifth steps, 1
    // between them and 0 at the end.
    f32 timer = 3.0f;
    const f32 expected[] = {0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f};
    for (f32 want : expected)
        EXPECT_FLOAT_EQ(StepCameraIconTimer(timer, 0.5f), want);
    EXPECT_EQ(timer, 0.0f);

    struct Case {
        bool manual;
        i32 camera;
        CellRect cell;
    };
    // Icon cells are 128 by 32 pixels; cameras 3 and 9 under manual control and an automatic
    // camera each get their own cell.
    for (const Case& c :
         {Case{false, 5, {0, 0, 128, 32}}, Case{true, 3, {0, 96, 128, 128}}, Case{true, 9, {128, 32, 256, 64}}}) {
        const CellRect r = CameraIconCell(c.manual, c.camera);
        EXPECT_EQ(r.left, c.cell.left) << c.camera;
        EXPECT_EQ(r.top, c.cell.top) << c.camera;
        EXPECT_EQ(r.right, c.cell.right) << c.camera;
        EXPECT_EQ(r.bottom, c.cell.bottom) << c.camera;
    }
}

TEST(BenchTimeline, CuesFireOnceInTheirWindow)
{
    struct Cue {
        i32 time;
        i32 value;
    };
    // Two cues share time 12. The cases show that the later one in the array wins, that a window
    // starting at 12.7 still catches them while one starting at 13.0 does not, and that 9.9 does
    // not yet reach time 10.
    const Cue cues[] = {{10, 1}, {12, 2}, {12, 3}, {20, 4}};
    struct Case {
        f32 prev, now;
        i32 value;  // 0: none
    };
    const Case cases[] = {{0.0f, 9.9f, 0},   {9.5f, 10.2f, 1},  {10.9f, 12.5f, 3},
                          {12.7f, 19.9f, 3}, {13.0f, 19.9f, 0}, {19.0f, 25.0f, 4}};
    for (const Case& c : cases) {
        const Cue* cue = LastCueInWindow(cues, 4, c.prev, c.now);
        EXPECT_EQ(cue ? cue->value : 0, c.value) << c.prev << " " << c.now;
    }
}

TEST(BenchTimeline, CaptionGlyphsAndKeys)
{
    f32 x, y;
    // Glyph 0 at height 600 sits at x = 30.33 × 8.65 and y = 525. Each further glyph adds 1 to the
    // factor, so glyph 3 uses 11.65.
    CaptionGlyphPosition(0, 20, 600.0f, 0.0f, &x, &y);
    EXPECT_NEAR(x, 30.33f * 8.65f, 1e-3f);
    EXPECT_FLOAT_EQ(y, 525.0f);
    // Twice the height doubles both; the wide-screen shift moves x only.
    CaptionGlyphPosition(3, 20, 1200.0f, 90.0f, &x, &y);
    EXPECT_NEAR(x, 2.0f * 30.33f * 11.65f + 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(y, 1050.0f);

    bool held[10] = {};
    // Keys are searched in index order; −1 means none is held.
    EXPECT_EQ(FirstHeldCameraKey(held), -1);
    held[5] = held[3] = true;
    EXPECT_EQ(FirstHeldCameraKey(held), 3);
    held[0] = true;
    EXPECT_EQ(FirstHeldCameraKey(held), 0);

    f32 offset[3] = {-80.0f, 150.0f, 30.0f};
    // The cases bound x below at −50, y above at 100 and z above at 25.
    ClampManualOffset(offset);
    EXPECT_EQ(offset[0], -50.0f);
    EXPECT_EQ(offset[1], 100.0f);
    EXPECT_EQ(offset[2], 25.0f);
}

TEST(BenchCameras, ManualKeysIconAndCrossFade)
{
    DemoCameras c;
    StartDemoCameras(c);
    // With no flags and no camera change, nothing fades.
    EXPECT_FALSE(ApplyCameraChange(c, 0));
    EXPECT_EQ(c.crossFade, 0.0f);

    // A cue to a camera with the fade-in flag starts the cross-fade; no icon for cues.
    c.current = 4;
    EXPECT_TRUE(ApplyCameraChange(c, FRAME_FLAG_CAMERA_FADE_IN | FRAME_FLAG_CAMERA_DOF));
    EXPECT_EQ(c.crossFade, 1.0f);
    EXPECT_EQ(c.iconTimer, 0.0f);
    c.crossFade = 0.0f;

    // Leaving a camera with the fade-out flag fades too; a manual change shows the icon
    // and drops the offset.
    c.fadeOut = 1;
    c.offset[0] = 12.0f;
    PressCameraKey(c, 7);
    ApplyCameraChange(c, 0);
    EXPECT_EQ(c.current, 7);
    EXPECT_EQ(c.previous, 7);
    EXPECT_EQ(c.crossFade, 1.0f);
    EXPECT_EQ(c.iconTimer, 3.0f);
    EXPECT_EQ(c.offset[0], 0.0f);

    // Back to automatic cameras: the icon shows again; a second press of 0 shows nothing.
    c.iconTimer = 0.0f;
    PressCameraKey(c, 0);
    EXPECT_EQ(c.manual, 0);
    EXPECT_EQ(c.iconTimer, 3.0f);
    c.iconTimer = 0.0f;
    PressCameraKey(c, 0);
    EXPECT_EQ(c.iconTimer, 0.0f);

    // A cue value of 40 is clamped to camera 11.
    c.current = 40;  // out-of-range cue values are clamped
    ApplyCameraChange(c, 0);
    EXPECT_EQ(c.current, 11);
}
