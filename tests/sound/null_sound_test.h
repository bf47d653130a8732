// Tests on the null sound device with a clock the test moves by hand.
#pragma once
#include <gtest/gtest.h>

#include <atomic>

#include "platform/time/clock.h"
#include "sound/sound_device.h"

class NullSoundTest : public ::testing::Test {
protected:
    static inline std::atomic<u32> now{1000};
    static u32 Now() { return now.load(); }

    void SetUp() override
    {
        now = 1000;
        plat::SetMillisecondSource(Now);
        plat::SetSoundDeviceFactory(plat::CreateNullSoundDevice);
        ASSERT_EQ(InitSound(nullptr), 1);
    }
    void TearDown() override
    {
        ShutdownSound();
        plat::SetSoundDeviceFactory(nullptr);
        plat::SetMillisecondSource(nullptr);
    }
    static void Advance(u32 ms) { now += ms; }
};
