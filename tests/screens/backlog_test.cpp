/*
 * Exercises the backlog view through its public steps. Fill writes numbered entries into
 * state.backlog and Open starts a view over them with no slide or fade running, so each
 * StepBacklogView call can be checked alone for position, hover and closing. The thumb and
 * last-index helpers are checked against the same filled entries. The full screen is driven with
 * timed key frames and counted presents. End and Home are checked through PollBacklogKeys, whose
 * latch holds between calls.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "render/sprite.h"
#include "screens/backlog.h"
#include "sound/sound_object.h"
#include "tests/scenario/keys_fixture.h"
#include "tests/screens/screens_fixture.h"

namespace {

struct Backlog : ScreensTest {
    void Fill(int entries)
    {
        // Every entry is zeroed first, so the entries past the count have an empty text and count
        // as absent.
        std::memset(state.backlog, 0, sizeof state.backlog);
        for (int i = 0; i < entries; ++i)
            std::snprintf(state.backlog[i].text, BACKLOG_ENTRY_SIZE, ",,entry %d", i);
    }
    // A settled, fully shown view over that many entries at position p.
    BacklogView Open(int entries, i32 p = 0)
    {
        Fill(entries);
        BacklogView view;
        StartBacklogView(view, state);
        // Equal position and settled mean no slide is running at the start of a step.
        view.position = view.settled = p;
        // Slide and fade at 1 mean the view is fully shown, so no opening animation interferes
        // with the input.
        view.slide = view.fade = 1.0f;
        return view;
    }
    static BacklogInput Mouse(i32 x, i32 y, i32 buttons = 0, i32 prevButtons = 0, i32 wheel = 0)
    {
        // A press is a bit in buttons that is missing from prevButtons. The trailing fields start
        // at zero.
        return {x, y, wheel, buttons, prevButtons, 0, 0.0f};
    }
};

// Bit masks for the buttons and prevButtons fields.
constexpr i32 LEFT = 1, RIGHT = 2;

}  // namespace

TEST_F(Backlog, LastIndexFollowsThePresentEntries)
{
    // Each pair is {entries, expected last index}. Zero and five entries both give 1, six gives 5,
    // and 51 is held at 49 just as 50 is.
    const int counts[][2] = {{0, 1}, {5, 1}, {6, 5}, {30, 29}, {50, 49}, {51, 49}};
    for (const auto& c : counts) {
        Fill(c[0]);
        EXPECT_EQ(BacklogLastIndex(state), c[1]) << c[0] << " entries";
    }
}

TEST_F(Backlog, StepsWheelAndKeys)
{
    struct Case {
        const char* name;
        int entries;
        i32 start;
        BacklogInput in;
        i32 position;
        i32 hover;
        bool closing;
    } cases[] = {
        {"one older by its button", 20, 3, Mouse(760, 60, LEFT), 4, BACKLOG_ONE_OLDER, false},
        {"button held, no new press", 20, 3, Mouse(760, 60, LEFT, LEFT), 3, BACKLOG_ONE_OLDER, false},
        {"five older", 20, 3, Mouse(760, 30, LEFT), 8, BACKLOG_FIVE_OLDER, false},
        {"five older stops where five must follow", 20, 13, Mouse(760, 30, LEFT), 15, BACKLOG_FIVE_OLDER, false},
        {"one newer", 20, 3, Mouse(760, 480, LEFT), 2, BACKLOG_ONE_NEWER, false},
        {"five newer stops at 0", 20, 3, Mouse(760, 500, LEFT), 0, BACKLOG_FIVE_NEWER, false},
        {"older steps need six entries", 5, 0, Mouse(760, 60, LEFT), 0, BACKLOG_ONE_OLDER, false},
        {"the last position with all entries", 51, 45, Mouse(760, 60, LEFT), 45, BACKLOG_ONE_OLDER, false},
        {"wheel away anywhere", 20, 3, Mouse(100, 300, 0, 0, 1), 4, BACKLOG_ONE_OLDER, false},
        {"wheel towards at 3", 20, 3, Mouse(100, 300, 0, 0, -1), 2, BACKLOG_ONE_NEWER, false},
        {"wheel towards at 0 closes", 20, 0, Mouse(100, 300, 0, 0, -1), 0, BACKLOG_BACK, true},
        {"wheel away over the back band", 20, 3, Mouse(100, 560, 0, 0, 1), 3, BACKLOG_BACK, false},
        {"back button drawn, not its column", 20, 3, Mouse(740, 560, LEFT), 3, BACKLOG_HOVER_NONE, false},
        {"back button's column", 20, 3, Mouse(760, 560, LEFT), 3, BACKLOG_BACK, true},
        {"right press", 20, 3, Mouse(100, 300, RIGHT), 3, BACKLOG_BACK, true},
        {"column edge", 20, 3, Mouse(750, 60, LEFT), 3, BACKLOG_HOVER_NONE, false},
    };
    // Each case opens a fresh view, so no case inherits a slide or a drag from the one before.
    for (const Case& c : cases) {
        BacklogView view = Open(c.entries, c.start);
        StepBacklogView(view, state, c.in);
        EXPECT_EQ(view.position, c.position) << c.name;
        EXPECT_EQ(view.hover, c.hover) << c.name;
        EXPECT_EQ(view.closing, c.closing) << c.name;
    }
}

// The press at 0.02 s moves the slide to 0.1, so a slide lasts 0.2 s. Four idle steps of 0.05 s
// add up to that 0.2 s.
TEST_F(Backlog, ArrowKeysStepOncePerPressAndSlidesRestart)
{
    BacklogView view = Open(20, 3);
    BacklogInput up = Mouse(100, 300);
    up.arrow = 1;
    up.dt = 0.02f;
    StepBacklogView(view, state, up);
    EXPECT_EQ(view.position, 4);
    EXPECT_EQ(view.slide, 0.0f);
    EXPECT_EQ(view.settled, 3);
    // The arrow is unchanged from the last call, so it does not count as a new press.
    StepBacklogView(view, state, up);  // still held
    EXPECT_EQ(view.position, 4);
    EXPECT_NEAR(view.slide, 0.1f, 1e-5f);
    // A step while the slide runs starts it again; the rows settle 0.2 s after the last step.
    BacklogInput older = Mouse(760, 60, LEFT);
    older.dt = 0.02f;
    StepBacklogView(view, state, older);
    EXPECT_EQ(view.position, 5);
    EXPECT_EQ(view.slide, 0.0f);
    BacklogInput idle = Mouse(100, 300);
    idle.dt = 0.05f;
    for (int i = 0; i < 4; ++i)
        StepBacklogView(view, state, idle);
    EXPECT_EQ(view.settled, 5);
    EXPECT_EQ(view.slide, 1.0f);
}

// The thumb's top runs from 80 (oldest) to 440 (newest). With four entries nothing scrolls, but a
// press on the bar still starts a drag.
TEST_F(Backlog, ScrollBarDragAndThumb)
{
    BacklogView few = Open(4);
    EXPECT_EQ(BacklogThumbTop(few), 80.0f);
    StepBacklogView(few, state, Mouse(760, 300, LEFT));
    EXPECT_EQ(few.position, 0);  // nothing to scroll
    EXPECT_TRUE(few.dragging);

    BacklogView view = Open(51);
    EXPECT_EQ(BacklogThumbTop(view), 440.0f);  // newest at the bottom
    StepBacklogView(view, state, Mouse(760, 85, LEFT));
    EXPECT_EQ(view.position, 45);
    EXPECT_EQ(BacklogThumbTop(view), 80.0f);
    EXPECT_TRUE(view.dragging);
    // While the button stays held, the drag follows the pointer even off the bar. Y 700 is below
    // the track, so the position clamps to 0.
    StepBacklogView(view, state, Mouse(300, 700, LEFT, LEFT));  // dragged off the bar, held
    EXPECT_EQ(view.position, 0);
    EXPECT_EQ(view.hover, BACKLOG_SCROLL_BAR);
    StepBacklogView(view, state, Mouse(300, 85, 0, LEFT));
    EXPECT_FALSE(view.dragging);
    EXPECT_EQ(view.position, 0);
}

// Without script text the screen returns before presenting any frame.
TEST_F(Backlog, WithoutAScriptNothingIsDrawn)
{
    MemFree(state.scriptText);
    state.scriptText = nullptr;
    RunBacklogScreen(state);
    EXPECT_EQ(recorder->CountCalls("Present"), 0u);
}

TEST_F(Backlog, RowsShowTheirEntriesAndClosingFadesOut)
{
    // The rows are given Shift-JIS text. Entry 0 names voice v01, and v01.wav exists so that a
    // click on its row has a sound to play.
    LoadScript("v01,名前,一行目\n\n");
    Fill(0);
    std::snprintf(state.backlog[0].text, BACKLOG_ENTRY_SIZE, "%s", Sjis("v01,名前,こんにちは").c_str());
    std::snprintf(state.backlog[1].text, BACKLOG_ENTRY_SIZE, "%s", Sjis(",,前の行").c_str());
    WriteWave("v01.wav");
    // Click the bottom row (its voice), then the row above (no voice), then Esc.
    PlayKeyFrames({{1, {300, 550, 0}},
                   {11, {300, 550, 1}},
                   {12, {300, 550, 0}},
                   {13, {300, 420, 1}},
                   {14, {300, 420, 0}},
                   {15, {300, 420, 2}},
                   {16, {300, 420, 0}}});
    PresentFramesUntilFailure(1000);
    RunBacklogScreen(state);
    // Opened (0.2 s) and closed (0.2 s) at 20 ms a frame.
    EXPECT_GE(Polls(), 20);
    EXPECT_LT(Polls(), 40);
    EXPECT_GT(recorder->CountCalls("DrawPrimitiveUP"), 100u);  // the frame, the veil and the rows each frame
}

namespace {

using namespace plat;

// The End and Home keys on their own, with the window fixture's keys.
class BacklogKeysTest : public scenariotest::KeysTest {};

// The entries are counted by their first byte only.
TEST_F(BacklogKeysTest, BacklogEndScrollsWhileEntriesHaveText)
{
    for (int i = 0; i < 10; ++i)
        state->backlog[i].text[0] = 'a';
    struct Case {
        int mode;
        i32 expected;
    } cases[] = {{0, 5}, {1, 9}, {2, 45}};
    for (const Case& c : cases) {
        u32 latch = 0;
        i32 scroll = 0;
        Hold({VK_END});
        PollBacklogKeys(*state, &latch, &scroll, c.mode);
        EXPECT_EQ(scroll, c.expected) << c.mode;
        // Home while End is still latched leaves scroll alone. Releasing every key clears the
        // latch, and Home then returns to 0.
        Hold({VK_HOME});
        PollBacklogKeys(*state, &latch, &scroll, c.mode);
        EXPECT_EQ(scroll, c.expected) << "latched";
        Hold({});
        PollBacklogKeys(*state, &latch, &scroll, c.mode);
        Hold({VK_HOME});
        PollBacklogKeys(*state, &latch, &scroll, c.mode);
        EXPECT_EQ(scroll, 0);
    }
}

}  // namespace
