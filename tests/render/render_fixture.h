// The render tests' device: a recording device installed as the engine's g_Device, with
// the object registry, and frame-end hooks that stand in for the shell's.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "render/sprite.h"
#include "tests/platform/gfx/recording_fixture.h"

// What the frame-end hooks answer, and what they saw.
struct ScreenModeStandIn {
    int pumpResult = 0;
    int switchResult = 0;
    int pumps = 0;
    std::vector<int> switches;  // the mode of each switch
};
extern ScreenModeStandIn g_ScreenModeStandIn;

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the device with one of this back-buffer size.
    void UseDevice(u32 width, u32 height, const plat::RecordingOptions& options = {});
    void DropDevice();

    // The names of the calls recorded since the last ClearLog, optionally only those named.
    std::vector<std::string> CallNames(const std::vector<std::string>& only = {}) const;
    std::vector<plat::RecordedCall> CallsNamed(const std::string& name) const;

    // Texture or surface pixels (any pool) as 32-bit values (16-bit formats widened raw).
    std::vector<u32> Pixels(plat::Surface* surface);
    std::vector<u32> Pixels(plat::Texture* texture);
    void SetPixels(plat::Surface* surface, const std::vector<u32>& pixels);

    plat::Texture* MakeTexture(u32 width, u32 height, u32 format, u32 pool, u32 usage = 0);
    plat::Surface* Level(plat::Texture* texture);

    plat::Recorder* recorder = nullptr;
};

// Holds a sprite for a test's length.
struct SpriteHolder {
    SpriteObject* sprite = nullptr;
    ~SpriteHolder() { ReleaseObject(sprite); }
};
