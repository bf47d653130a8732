// The scenario fixture with a mouse, a clock that steps 20 ms a reading, and helpers for
// the save files and the frame-by-frame input of the modal screens.
#pragma once
#include <string>
#include <vector>

#include "tests/scenario/script_fixture.h"

struct ScreensTest : ScriptTest {
    void SetUp() override;
    void TearDown() override;

    // One frame's input: the cursor in the main window's client pixels and the buttons (1
    // left, 2 right).
    struct Frame {
        i32 x, y;
        u32 buttons;
    };
    // Mouse poll n (from 1) sees frames[n - 1]; after the last one, the last one stays.
    void PlayFrames(std::vector<Frame> frames);
    // The same from key frames: {n, frame} holds from poll n on (the first key at poll 1).
    void PlayKeyFrames(const std::vector<std::pair<int, Frame>>& keys);
    // Polls seen since PlayFrames.
    int Polls() const { return windows->looks; }

    // A file of that many bytes (each byte its offset's low byte).
    void WriteBytes(const std::string& path, size_t size);
    // Sets the file's last-write time to a local date and time.
    void SetFileTime(const std::string& path, int year, int month, int day, int hour, int minute);
};
