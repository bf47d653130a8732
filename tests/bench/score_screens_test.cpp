/*
 * These tests drive the controls guide and score screen step functions with fixed time steps and
 * button states. Each phase is timed by stepping 0.01 s until the phase changes. ScoreNumbersFor
 * is checked apart from the steps, as a function of a given screen state and score.
 */
#include <gtest/gtest.h>

#include "bench/guide_screens.h"

TEST(ControlsGuide, WaitsForAFreshPress)
{
    // The guide starts fully covered (overlay 1) and fading in; the fade-in lasts between 0.5 and
    // 1.1 seconds.
    GuideScreen g{1.0f, GUIDE_FADE_IN};
    // A press during the fade-in does not count.
    StepGuideScreen(g, 0.5f, true);
    EXPECT_EQ(g.phase, GUIDE_FADE_IN);
    StepGuideScreen(g, 0.6f, false);
    EXPECT_EQ(g.phase, GUIDE_WAITING);
    EXPECT_EQ(g.overlayAlpha, 0.0f);
    StepGuideScreen(g, 5.0f, false);
    EXPECT_EQ(g.phase, GUIDE_WAITING);
    // A press made while waiting moves the guide to the fade-out.
    StepGuideScreen(g, 0.1f, true);
    EXPECT_EQ(g.phase, GUIDE_FADE_OUT);
    f32 seconds = 0.0f;
    while (g.phase == GUIDE_FADE_OUT) {
        StepGuideScreen(g, 0.01f, false);
        seconds += 0.01f;
    }
    // The fade-out takes about 1/0.9 s, so the overlay rises by about 0.9 per second back to 1.
    EXPECT_NEAR(seconds, 1.0f / 0.9f, 0.02f);
    EXPECT_EQ(g.overlayAlpha, 1.0f);
}

TEST(ScoreScreen, FadesInCountsPopsAndFadesOutOnRelease)
{
    // The fields are overlay alpha 1, count progress 0 and pop 0, starting in the fade-in.
    ScoreScreen s{1.0f, 0.0f, 0.0f, SCORE_FADE_IN};
    f32 seconds = 0.0f;
    while (s.phase == SCORE_FADE_IN) {
        EXPECT_FALSE(StepScoreScreen(s, 0.01f, true));  // a release counts only once shown
        seconds += 0.01f;
    }
    // The fade-in lasts two seconds and the count one second.
    EXPECT_NEAR(seconds, 2.0f, 0.02f);
    seconds = 0.0f;
    while (s.phase == SCORE_COUNTING) {
        StepScoreScreen(s, 0.01f, false);
        seconds += 0.01f;
    }
    EXPECT_NEAR(seconds, 1.0f, 0.02f);
    EXPECT_EQ(s.countProgress, 1.0f);
    StepScoreScreen(s, 0.25f, false);
    // Starting at 1 and falling about 2 per second, the pop is near 0.5 a quarter second later.
    EXPECT_NEAR(s.pop, 0.5f, 0.03f);  // the pop starts falling in the frame the count ends
    StepScoreScreen(s, 5.0f, false);
    // After a long step the pop rests at −1 rather than going further below.
    EXPECT_EQ(s.pop, -1.0f);
    EXPECT_EQ(s.phase, SCORE_SHOWN);
    EXPECT_TRUE(StepScoreScreen(s, 0.01f, true));  // the music goes to the fade thread once
    EXPECT_FALSE(StepScoreScreen(s, 0.01f, true));
    seconds = 0.0f;
    while (s.phase == SCORE_FADE_OUT) {
        StepScoreScreen(s, 0.01f, false);
        seconds += 0.01f;
    }
    // The fade-out after the release lasts four seconds before the screen is done.
    EXPECT_NEAR(seconds, 4.0f, 0.05f);
    EXPECT_EQ(s.phase, SCORE_DONE);
}

TEST(ScoreScreen, NumbersShownDuringAndAfterTheCount)
{
    struct Case {
        const char* name;
        ScoreScreen s;
        i32 score;
        ScoreNumbers want;
    };
    // Half way through a count of 57, 57 × 0.5 = 28.5 shows as 28. Once counted, previous is the
    // score minus one (56) and current is the score. A previous of −1 means none, as for a score
    // of 0, and a fading label shows as labelT rising from 0.
    const Case cases[] = {
        {"before the count", {0.5f, 0.0f, 0.0f, SCORE_FADE_IN}, 57, {-1, 0, -1, 0, 0, -1}},
        {"half way", {0, 0.5f, 0.0f, SCORE_COUNTING}, 57, {28, 0, 28, 0, 1, -1}},
        {"count ended", {0, 1.0f, 1.0f, SCORE_SHOWN}, 57, {56, 1, 57, 1, 0, -1}},
        {"popping", {0, 1.0f, 0.5f, SCORE_SHOWN}, 57, {56, 0.5f, 57, 0.5f, 0.5f, -1}},
        {"label coming", {0, 1.0f, -0.25f, SCORE_SHOWN}, 57, {56, 0, 57, 0, 1, 0.25f}},
        {"score 0 has no previous step", {0, 1.0f, -1.0f, SCORE_SHOWN}, 0, {-1, 0, 0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const ScoreNumbers n = ScoreNumbersFor(c.s, c.score);
        EXPECT_EQ(n.previous, c.want.previous) << c.name;
        // Alphas and zoom are compared only for numbers that are shown, that is, not −1.
        if (n.previous >= 0) {
            EXPECT_FLOAT_EQ(n.previousAlpha, c.want.previousAlpha) << c.name;
        }
        EXPECT_EQ(n.current, c.want.current) << c.name;
        if (n.current >= 0) {
            EXPECT_FLOAT_EQ(n.currentZoom, c.want.currentZoom) << c.name;
            EXPECT_FLOAT_EQ(n.currentAlpha, c.want.currentAlpha) << c.name;
        }
        EXPECT_FLOAT_EQ(n.labelT, c.want.labelT) << c.name;
    }
}
